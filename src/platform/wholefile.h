// Files that are only ever read and written whole. A file is replaced by writing the new
// content to a temporary file beside it, syncing that, and renaming it over the old one:
// at every moment the file is either wholly the old or wholly the new, so a crash or a
// full disk never leaves it torn or empty. Where an operation fails, its result says why
// and nothing has changed.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_result.h"

// The whole content of a regular file.
FileResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

enum class ReplaceMode : uint8_t {
    NewOnly,  // the file must not exist: one that has appeared meanwhile is never written over
    Any,      // the file is replaced, or made when it is not there
};

// Puts bytes in the file's place. A new file gets what the umask leaves of 0666, as any
// program's new file does, so that a board whose nodes run as several users of one group
// (umask 002) can share it. An existing file keeps its mode and, where the door may give
// it, its group; a door run as root keeps its owner too. One the door may not write to
// is left alone even where the directory would allow the rename.
FileResult ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, ReplaceMode mode);

// Removes the file; a read-only one is kept.
FileResult DeleteFile(const std::string& path);

// The temporary name ReplaceFile writes to before the rename, beside the file: hidden,
// never equal, in any letter case, to the name of a file the door keeps, and naming the
// host and the process that writes it (.VORN7.DAT.<host>.<process>.tmp), so that doors
// of several machines sharing a directory never take each other's.
std::string TemporaryNameFor(const std::string& path);

// The host's name as it stands in temporary names: letters, digits, '-' and '_' only
// (anything else becomes '_'), at most 64 of them.
std::string HostNameForFiles(std::string_view host);

// Removes the temporary files in directory (empty: the current one) that a process of
// this host left when it died in the middle of a replace: those of processes that no
// longer run. Those of running processes and of other hosts stay. With only set, only
// the temporary files of the file of that name go.
void RemoveStaleTemporaries(const std::string& directory, std::string_view only = {});

// A temporary file of ReplaceFile's form, as it lies in a directory.
struct TemporaryFile {
    std::string Name;     // its own name
    std::string File;     // the name of the file it was to replace
    std::string Host;
    pid_t Process = 0;
    bool OfThisHost = false;
    bool ProcessGone = false;  // of this host, and its process no longer runs
};

// The regular files in directory (empty: the current one) whose names have the form of a
// temporary file, in the order the directory lists them.
std::vector<TemporaryFile> FindTemporaries(const std::string& directory);
