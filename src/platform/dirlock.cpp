#include "platform/dirlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>

namespace {

constexpr off_t LockByte = 0;
constexpr off_t LineByte = 1;

struct HeldLock {
    int Fd = -1;
    bool ReadOnly = false;  // a lock file this node may only read: shared locks only
    bool InLine = false;
    int Depth = 0;
    LockMode Mode = LockMode::Shared;
    int MarkedSlot = 0;  // the game whose turn is marked in progress, 0 for none
};

HeldLock Held;

// The lock file, made when it is not there yet. A node that may only read it can still
// share it with the others; a FIFO or a device in its place is never opened in a way
// that could block, and is refused.
int OpenLockFile(bool& readOnly) {
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    readOnly = false;
    int fd = open(LockFileTitle, O_RDWR | O_CREAT | flags, 0666);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        const int refused = errno;  // the reason that matters when there is no file at all
        fd = open(LockFileTitle, O_RDONLY | flags);
        if (fd < 0) errno = refused;
        readOnly = true;
    }
    if (fd < 0) return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool OpenIfNeeded() {
    if (Held.Fd < 0) Held.Fd = OpenLockFile(Held.ReadOnly);
    return Held.Fd >= 0;
}

// The descriptor goes once nothing is held in the file any more: closing it while
// anything were held would drop that too.
void CloseIfUnused() {
    if (Held.Fd < 0 || Held.Depth > 0 || Held.InLine || Held.MarkedSlot != 0) return;
    close(Held.Fd);
    Held = {};
}

struct flock Region(short type, off_t byte) {
    struct flock region{};
    region.l_type = type;
    region.l_whence = SEEK_SET;
    region.l_start = byte;
    region.l_len = 1;
    return region;
}

bool SetLock(short type, off_t byte) {
    struct flock region = Region(type, byte);
    return fcntl(Held.Fd, F_SETLK, &region) == 0;
}

short LockType(LockMode mode) { return mode == LockMode::Exclusive ? F_WRLCK : F_RDLCK; }

// A try that failed: another node is in the way, or the lock cannot be had at all.
LockTry Unusable(int error, int* why) {
    if (why) *why = error != 0 ? error : EIO;
    return LockTry::Unusable;
}

LockTry Refused(int* why) {
    const int error = errno;
    // EINTR: a signal came in the middle; the next try will tell.
    if (error == EAGAIN || error == EACCES || error == EINTR) return LockTry::HeldElsewhere;
    AbandonLockTry();
    return Unusable(error, why);  // EBADF (a lock file this node may only read), ENOLCK ...
}

// Who holds byte against a lock of the given type. The descriptor this process holds
// its locks by serves the question when it is open; another one would be closed after.
pid_t ByteHolder(off_t byte, short type) {
    const bool own = Held.Fd >= 0;
    const int fd = own ? Held.Fd : open(LockFileTitle, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct flock region = Region(type, byte);
    pid_t holder = 0;
    if (fcntl(fd, F_GETLK, &region) == 0 && region.l_type != F_UNLCK) holder = region.l_pid;
    if (!own) close(fd);
    return holder;
}

off_t TurnMarkByte(int slot) { return TurnMarkFirstByte + slot; }

}  // namespace

LockTry TryLockDirectory(LockMode mode, int* why) {
    if (Held.Depth > 0) {
        if (mode == LockMode::Exclusive && Held.Mode == LockMode::Shared) return Unusable(EDEADLK, why);
        ++Held.Depth;
        return LockTry::Taken;
    }
    if (!OpenIfNeeded()) return Unusable(errno, why);
    if (Held.ReadOnly && mode == LockMode::Exclusive) {
        CloseIfUnused();
        return Unusable(EACCES, why);  // as opening it for writing said
    }
    // A node that may only read the file cannot stand in the line; it only ever shares.
    if (!Held.InLine && !Held.ReadOnly) {
        if (!SetLock(F_WRLCK, LineByte)) return Refused(why);
        Held.InLine = true;
    }
    if (!SetLock(LockType(mode), LockByte)) return Refused(why);
    if (Held.InLine) SetLock(F_UNLCK, LineByte);
    Held.InLine = false;
    Held.Depth = 1;
    Held.Mode = mode;
    return LockTry::Taken;
}

void AbandonLockTry() {
    if (Held.Depth > 0 || Held.Fd < 0) return;
    if (Held.InLine) SetLock(F_UNLCK, LineByte);
    Held.InLine = false;
    CloseIfUnused();
}

void UnlockDirectory() {
    assert(Held.Depth > 0);
    if (Held.Depth <= 0 || --Held.Depth > 0) return;
    SetLock(F_UNLCK, LockByte);
    CloseIfUnused();
}

bool DirectoryLocked() { return Held.Depth > 0; }

bool DirectoryLockedExclusive() { return Held.Depth > 0 && Held.Mode == LockMode::Exclusive; }

bool DirectoryLockInUse() { return Held.Depth > 0 || Held.InLine; }

pid_t DirectoryLockHolder(LockMode mode) { return ByteHolder(LockByte, LockType(mode)); }

pid_t LockLineHolder() { return ByteHolder(LineByte, F_WRLCK); }

bool MarkTurnInProgress(int slot) {
    EndTurnInProgress();
    if (slot <= 0 || !OpenIfNeeded()) return false;
    // A lock file this node may only read takes a shared mark, which shows all the same.
    if (!SetLock(Held.ReadOnly ? F_RDLCK : F_WRLCK, TurnMarkByte(slot))) {
        CloseIfUnused();
        return false;
    }
    Held.MarkedSlot = slot;
    return true;
}

void EndTurnInProgress() {
    if (Held.MarkedSlot == 0) return;
    SetLock(F_UNLCK, TurnMarkByte(Held.MarkedSlot));
    Held.MarkedSlot = 0;
    CloseIfUnused();
}

pid_t TurnInProgressHolder(int slot) { return ByteHolder(TurnMarkByte(slot), F_WRLCK); }
