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
