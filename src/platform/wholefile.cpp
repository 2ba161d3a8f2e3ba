#include "platform/wholefile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/filefaults.h"
#include "platform/recordfile.h"

namespace {

// errno as the failure left it, whatever the clean-up after it does.
struct KeepErrno {
    int Error = errno;
    ~KeepErrno() { errno = Error; }
};

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The rename itself is only lasting once the directory is on disk too. Whether that
// succeeds changes nothing: the new file is in place and cannot be taken back.
void SyncDirectoryOf(const std::string& path) {
    int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A temporary file left by a door that died with the same process number is taken over.
int CreateTemporary(const std::string& name, mode_t permissions) {
    if (FileStepFails(FileStep::Create)) return -1;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int fd = open(name.c_str(), flags, permissions);
    if (fd < 0 && errno == EEXIST && unlink(name.c_str()) == 0) fd = open(name.c_str(), flags, permissions);
    return fd;
}

bool MoveIntoPlace(const std::string& from, const std::string& to, ReplaceMode mode) {
    if (FileStepFails(FileStep::Rename)) return false;
    if (mode == ReplaceMode::Any) return rename(from.c_str(), to.c_str()) == 0;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot refuse to replace: a hard link can.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

}  // namespace

std::string TemporaryNameFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return directory + "." + name + "." + std::to_string(getpid()) + ".tmp";
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (FileStepFails(FileStep::Read)) return false;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool ok = fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        errno = EINVAL;
        ok = false;
    }
    uint8_t buffer[4096];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    KeepErrno keep;
    close(fd);
    return ok;
}

bool ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, ReplaceMode mode) {
    mode_t permissions = 0644;
    struct stat st{};
    if (stat(path.c_str(), &st) == 0) {
        if (mode == ReplaceMode::NewOnly) {
            errno = EEXIST;
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            errno = EINVAL;
            return false;
        }
        if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
        permissions = st.st_mode & 07777;
    }
    const std::string temporary = TemporaryNameFor(path);
    int fd = CreateTemporary(temporary, permissions);
    if (fd < 0) return false;
    size_t written = 0;
    bool ok = WriteAllAt(fd, 0, bytes, written);
    if (ok && FileStepFails(FileStep::Sync)) ok = false;
    if (ok && fsync(fd) != 0) ok = false;
    if (ok) fchmod(fd, permissions);  // the umask must not narrow an existing file's permissions
    {
        KeepErrno keep;
        if (close(fd) != 0 && ok) {
            keep.Error = errno;
            ok = false;
        }
    }
    if (ok && MoveIntoPlace(temporary, path, mode)) {
        SyncDirectoryOf(path);
        return true;
    }
    KeepErrno keep;
    unlink(temporary.c_str());
    return false;
}

bool DeleteFile(const std::string& path) {
    if (FileStepFails(FileStep::Delete)) return false;
    // A read-only file is kept, as DOS keeps it, though the directory would let it go.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return false;
    if (unlink(path.c_str()) != 0) return false;
    SyncDirectoryOf(path);
    return true;
}
