#include "platform/dirlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

namespace {

struct HeldLock {
    int Fd = -1;
    int Depth = 0;
    LockMode Mode = LockMode::Shared;
};

HeldLock Held;

// The lock file, made when it is not there yet. A node that may only read it can still
// share it with the others; a FIFO or a device in its place is never opened in a way
// that could block, and is refused.
int OpenLockFile(LockMode mode) {
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = open(LockFileTitle, O_RDWR | O_CREAT | flags, 0666);
    if (fd < 0 && mode == LockMode::Shared && (errno == EACCES || errno == EROFS))
        fd = open(LockFileTitle, O_RDONLY | flags);
    if (fd < 0) return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

struct flock WholeFile(short type) {
    struct flock region{};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = 0;
    region.l_len = 0;  // to the end, however long the file ever grows
    return region;
}

short LockType(LockMode mode) { return mode == LockMode::Exclusive ? F_WRLCK : F_RDLCK; }

}  // namespace

LockTry TryLockDirectory(LockMode mode) {
    if (Held.Depth > 0) {
        if (mode == LockMode::Exclusive && Held.Mode == LockMode::Shared) {
            errno = EDEADLK;
            return LockTry::Unusable;
        }
        ++Held.Depth;
        return LockTry::Taken;
    }
    const int fd = OpenLockFile(mode);
    if (fd < 0) return LockTry::Unusable;
    struct flock region = WholeFile(LockType(mode));
    if (fcntl(fd, F_SETLK, &region) == 0) {
        Held = {fd, 1, mode};
        return LockTry::Taken;
    }
    const int error = errno;
    close(fd);
    errno = error;
    // EINTR: a signal came in the middle; the next try will tell.
    if (error == EAGAIN || error == EACCES || error == EINTR) return LockTry::HeldElsewhere;
    return LockTry::Unusable;  // EBADF (a lock file this node may only read), ENOLCK ...
}

void UnlockDirectory() {
    assert(Held.Depth > 0);
    if (Held.Depth <= 0 || --Held.Depth > 0) return;
    struct flock region = WholeFile(F_UNLCK);
    fcntl(Held.Fd, F_SETLK, &region);
    close(Held.Fd);
    Held = {};
}

bool DirectoryLocked() { return Held.Depth > 0; }

bool DirectoryLockedExclusive() { return Held.Depth > 0 && Held.Mode == LockMode::Exclusive; }

pid_t DirectoryLockHolder(LockMode mode) {
    // A second descriptor closed would drop a lock this process holds.
    if (Held.Depth > 0) return 0;
    const int fd = open(LockFileTitle, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock region = WholeFile(LockType(mode));
    pid_t holder = 0;
    if (fcntl(fd, F_GETLK, &region) == 0 && region.l_type != F_UNLCK) holder = region.l_pid;
    close(fd);
    return holder;
}
