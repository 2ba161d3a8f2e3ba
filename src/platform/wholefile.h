// Files that are only ever read and written whole. A file is replaced by writing the new
// content to a temporary file beside it, syncing that, and renaming it over the old one:
// at every moment the file is either wholly the old or wholly the new, so a crash or a
// full disk never leaves it torn or empty. Where an operation fails, errno says why and
// nothing has changed.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The whole content of a regular file.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes);

enum class ReplaceMode : uint8_t {
    NewOnly,  // the file must not exist: one that has appeared meanwhile is never written over
    Any,      // the file is replaced, or made when it is not there
};

// Puts bytes in the file's place. An existing file keeps its permissions, and one the
// door may not write to is left alone even where the directory would allow the rename.
bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, ReplaceMode mode);

// Removes the file; a read-only one is kept.
bool DeleteFile(const std::string& path);

// The temporary name ReplaceFile writes to before the rename: hidden, and never equal,
// in any letter case, to the name of a file the door keeps.
std::string TemporaryNameFor(const std::string& path);
