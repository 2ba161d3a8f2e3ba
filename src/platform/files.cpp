#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

std::string Join(std::string_view directory, std::string_view name) {
    if (directory.empty()) return std::string(name);
    std::string path(directory);
    if (path.back() != '/') path += '/';
    path += name;
    return path;
}

// Only a regular file can be read without the risk of blocking (a FIFO) or of touching a
// device.
bool IsFile(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// A name is one file of the directory, never a path elsewhere.
bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::string UpperCaseName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return upper;
}

std::string JoinPath(std::string_view directory, std::string_view name) { return Join(directory, name); }

std::string FindFile(std::string_view directory, std::string_view name) {
    if (!PlainName(name)) return {};
    std::string exact = Join(directory, name);
    if (IsFile(exact)) return exact;
    std::string dir = directory.empty() ? "." : std::string(directory);
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) return {};
    while (dirent* entry = readdir(d.get())) {
        if (SameIgnoringCase(entry->d_name, name)) {
            std::string path = Join(directory, entry->d_name);
            if (IsFile(path)) return path;
        }
    }
    return {};
}

std::string PathForWriting(std::string_view directory, std::string_view name) {
    if (!PlainName(name)) return {};
    std::string found = FindFile(directory, name);
    return found.empty() ? Join(directory, UpperCaseName(name)) : found;
}

DataFileLookup LookUpDataFile(std::string_view directory, std::string_view name) {
    DataFileLookup lookup;
    if (!PlainName(name)) return lookup;
    std::string dir = directory.empty() ? "." : std::string(directory);
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    int names = 0;
    if (d) {
        while (dirent* entry = readdir(d.get())) {
            if (!SameIgnoringCase(entry->d_name, name)) continue;
            if (++names == 1) lookup.Path = Join(directory, entry->d_name);
        }
    } else {
        // A directory that may be searched but not listed: only the name itself is seen.
        lookup.Path = Join(directory, name);
        names = 1;
    }
    if (names == 0) return lookup;
    if (names > 1) {
        lookup.State = DataFileState::Damaged;
        lookup.Problem = "two files whose names differ only in letter case";
        return lookup;
    }
    struct stat st{};
    if (stat(lookup.Path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            lookup.Path.clear();
            return lookup;  // gone since the directory was read, or never there
        }
        lookup.State = DataFileState::Damaged;
        lookup.Problem = std::string("cannot be examined: ") + std::strerror(errno);
        return lookup;
    }
    if (!S_ISREG(st.st_mode)) {
        lookup.State = DataFileState::Damaged;
        lookup.Problem = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file";
        return lookup;
    }
    lookup.State = DataFileState::Present;
    return lookup;
}
