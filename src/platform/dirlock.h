// The data directory's one lock: a POSIX record lock (fcntl) on the lock file VORN.LCK,
// which every node that shares the directory takes before it touches the data files.
// Shared while a node reads; exclusive while it changes anything.
//
// Record locks belong to the process, and closing any descriptor of the file drops them
// all: so only this code ever opens the lock file, and it keeps one descriptor while the
// lock is held. A node that dies loses its lock with it.
//
// The lock is byte 0 of the file. Byte 1 is the line in front of it: a node takes byte 1
// before it tries byte 0 and keeps it until it has byte 0. Nobody blocks in the kernel
// (a node must keep watching its caller), so without the line a node that gives the lock
// back and takes it again at once would always come before the nodes that try now and
// then; with it, the node that waits longest holds the line, and the others wait behind.
#pragma once
#include <sys/types.h>

#include <cstdint>

constexpr const char* LockFileTitle = "VORN.LCK";

enum class LockMode : uint8_t { Shared, Exclusive };

enum class LockTry : uint8_t {
    Taken,         // the lock is held now (or was already, in a mode that covers this one)
    HeldElsewhere, // another node holds it in a mode that excludes this one
    Unusable,      // the lock file cannot be opened or locked at all; errno says why
};

// One try that never blocks. Taking the lock again while it is held nests: each Taken
// needs its UnlockDirectory. An exclusive lock covers a shared one inside it; a shared
// one cannot grow into an exclusive one (two readers doing so would wait for each other
// for ever), so that is refused as Unusable, with errno EDEADLK. HeldElsewhere may leave
// this node in the line: the tries go on, or AbandonLockTry leaves it.
LockTry TryLockDirectory(LockMode mode);

// Gives up a wait that did not end in Taken: out of the line, the file closed. Does
// nothing while the lock is held.
void AbandonLockTry();

// Gives back one Taken; the last one releases the lock.
void UnlockDirectory();

// True while this process holds the lock in any mode.
bool DirectoryLocked();
bool DirectoryLockedExclusive();

// The process that holds the lock against this one in the given mode, or 0 when none
// does (or it cannot be told, as over some network file systems). Only outside a wait.
pid_t DirectoryLockHolder(LockMode mode);
