#include "platform/files.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/cp437.h"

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
        if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
    }
    return true;
}

// A name is one file of the directory, never a path elsewhere.
bool PlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

const char* const TwoNames = "two files whose names differ only in letter case";

std::string NotAFile(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file";
}

// The number of entries of the directory called name in any letter case, whatever they
// are (a dangling link too); first gets the path of the first of them. A directory that
// may be searched but not listed shows only the name itself.
int NamesInAnyCase(std::string_view directory, std::string_view name, std::string& first) {
    std::string dir = directory.empty() ? "." : std::string(directory);
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(dir.c_str()), closedir);
    if (!d) {
        first = Join(directory, name);
        return 1;
    }
    int names = 0;
    while (dirent* entry = readdir(d.get())) {
        if (!SameIgnoringCase(entry->d_name, name)) continue;
        if (++names == 1) first = Join(directory, entry->d_name);
    }
    return names;
}

// The directory part of a path, with its slash; empty for a name alone.
std::string DirectoryPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

std::string UpperCaseName(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) c = AsciiUpper(c);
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
    const int names = NamesInAnyCase(directory, name, lookup.Path);
    if (names == 0) return lookup;
    if (names > 1) {
        lookup.State = DataFileState::Damaged;
        lookup.Problem = TwoNames;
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
        lookup.Problem = NotAFile(st);
        return lookup;
    }
    lookup.State = DataFileState::Present;
    return lookup;
}

LinkedFileLookup LookUpLinkedFile(std::string_view directory, std::string_view name) {
    LinkedFileLookup lookup;
    auto fail = [&](std::string problem, int error) {
        lookup.Path.clear();
        lookup.Problem = std::move(problem);
        lookup.Error = error;
        return lookup;
    };
    if (!PlainName(name)) return fail("not a name of a file in the directory", 0);
    std::string path;
    const int names = NamesInAnyCase(directory, name, path);
    if (names > 1) return fail(TwoNames, 0);
    if (names == 0) path = Join(directory, UpperCaseName(name));
    for (int links = 0;; ++links) {
        struct stat st{};
        if (lstat(path.c_str(), &st) != 0) {
            const int error = errno;
            // A new file, or the one a dangling link names: it is made.
            if (error == ENOENT) break;
            return fail("cannot be examined", error);
        }
        if (S_ISREG(st.st_mode)) break;
        if (!S_ISLNK(st.st_mode)) return fail(NotAFile(st), 0);
        if (st.st_uid != geteuid() && st.st_uid != 0)
            return fail("a symbolic link owned by user " + std::to_string(st.st_uid) + ", left alone", 0);
        if (links == MaxLinksFollowed) return fail("more symbolic links in a row than are followed", ELOOP);
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        const int error = length < 0 ? errno : ENAMETOOLONG;
        if (length < 0 || static_cast<size_t>(length) >= target.size())
            return fail("the symbolic link cannot be read", error);
        target.resize(static_cast<size_t>(length));
        // A relative target is relative to the link's own directory.
        path = target.starts_with('/') ? target : DirectoryPart(path) + target;
        lookup.ThroughLink = true;
    }
    lookup.Path = path;
    return lookup;
}
