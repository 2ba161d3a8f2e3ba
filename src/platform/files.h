// File names as DOS knows them: letter case carries no meaning. An existing file is found
// whatever the case of its name; a new file gets its name in upper case.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The path of the regular file called name in directory (empty: the current directory),
// in whatever case it exists, or an empty text when there is none.
std::string FindFile(std::string_view directory, std::string_view name);

// The path to write the file called name to: the existing file, or else the name in
// upper case.
std::string PathForWriting(std::string_view directory, std::string_view name);

std::string UpperCaseName(std::string_view name);

// name in directory (empty: the current directory), as a path.
std::string JoinPath(std::string_view directory, std::string_view name);

// A file the door keeps its data in, as it lies in the directory. Such a file is only
// usable when exactly one name matches it and it is a regular file: two names that
// differ only in letter case would each be taken for the file by somebody, and a
// directory, a FIFO or a device cannot hold records (a FIFO would block whoever opens it).
enum class DataFileState : uint8_t { Missing, Present, Damaged };

struct DataFileLookup {
    DataFileState State = DataFileState::Missing;
    std::string Path;     // Present: the file's path
    std::string Problem;  // Damaged: what is wrong with it, in words for the error log
};

// Looks the data file up without opening it.
DataFileLookup LookUpDataFile(std::string_view directory, std::string_view name);

// A file the door writes for others to show (the tables), which the operator may have
// made a symbolic link into the directory the BBS shows it from. It is written where its
// links lead, so that the links stay and a dangling one gets its file. Only links owned
// by the door's user or by root are followed, at most MaxLinksFollowed in a row: a link
// that somebody else owns may lead anywhere, and is left alone.
constexpr int MaxLinksFollowed = 8;

struct LinkedFileLookup {
    std::string Path;          // where to write: the file, or the end of its links
    bool ThroughLink = false;  // Path is the end of links
    std::string Problem;       // not empty: the file is not to be written, in words for the error log
    int Error = 0;             // the system's reason for the problem, where there is one
};

// Looks the file up (in any letter case; a new one in upper case) and follows its links.
LinkedFileLookup LookUpLinkedFile(std::string_view directory, std::string_view name);
