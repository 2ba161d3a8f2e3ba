// The data directory's one lock: a POSIX record lock (fcntl) on the lock file VORN.LCK,
// which every node that shares the directory takes before it touches the data files.
// Shared while a node reads; exclusive while it changes anything.
//
// Record locks belong to the process, and closing any descriptor of the file drops them
// all: so only this code ever opens the lock file, and it keeps one descriptor for as
// long as it holds anything in it. A node that dies loses its locks with it.
//
// The lock is byte 0 of the file. Byte 1 is the line in front of it: a node takes byte 1
// before it tries byte 0 and keeps it until it has byte 0. Nobody blocks in the kernel
// (a node must keep watching its caller), so without the line a node that gives the lock
// back and takes it again at once would always come before the nodes that try now and
// then; with it, the node that waits longest holds the line, and the others wait behind.
//
// Byte 100 + n marks a turn in progress in game n: the node whose caller is moving in
// that game holds it from the moment the game is marked in use until the turn is saved.
// Nothing ever waits for it; it tells whoever looks (the sysop's tools) a game whose
// mover is still at it from one left in use by a call that ended.
#pragma once
#include <sys/types.h>

#include <cstdint>

constexpr const char* LockFileTitle = "VORN.LCK";
constexpr off_t TurnMarkFirstByte = 100;

enum class LockMode : uint8_t { Shared, Exclusive };

enum class LockTry : uint8_t {
    Taken,         // the lock is held now (or was already, in a mode that covers this one)
    HeldElsewhere, // another node holds it in a mode that excludes this one
    Unusable,      // the lock file cannot be opened or locked at all
};

// One try that never blocks. Taking the lock again while it is held nests: each Taken
// needs its UnlockDirectory. An exclusive lock covers a shared one inside it; a shared
// one cannot grow into an exclusive one (two readers doing so would wait for each other
// for ever), so that is refused as Unusable (EDEADLK). HeldElsewhere may leave this node
// in the line: the tries go on, or AbandonLockTry leaves it. When Unusable, why gets the
// system's error number that says why.
LockTry TryLockDirectory(LockMode mode, int* why = nullptr);

// Gives up a wait that did not end in Taken: out of the line. Does nothing while the
// lock is held.
void AbandonLockTry();

// Gives back one Taken; the last one releases the lock.
void UnlockDirectory();

// True while this process holds the lock in any mode.
bool DirectoryLocked();
bool DirectoryLockedExclusive();
// True while it holds the lock or stands in the line: no pause may begin then.
bool DirectoryLockInUse();

// The process that holds the lock against this one in the given mode, or 0 when none
// does (or it cannot be told, as over some network file systems). Only outside a wait.
pid_t DirectoryLockHolder(LockMode mode);
// The process that stands in the line, or 0.
pid_t LockLineHolder();

// Marks a turn in progress in game slot; false when the mark cannot be had (the lock
// file is unusable, or another process marks the same game). Marking another game
// gives up the mark before.
bool MarkTurnInProgress(int slot);
// Gives the mark back, if any. Safe to repeat.
void EndTurnInProgress();
// The process that marks a turn in progress in game slot, or 0.
pid_t TurnInProgressHolder(int slot);
