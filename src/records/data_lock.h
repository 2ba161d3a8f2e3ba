// How a node waits for the data directory's lock (platform/dirlock.h): never for ever,
// and never deaf to the call. A change takes it exclusive through its DataChange; a read
// takes it shared for the read alone. No lock is ever held across a key wait or a pause.
#pragma once
#include <cstdint>

#include "platform/dirlock.h"

// Longer than any change takes; a node that holds the lock this long is stuck (stopped
// in the middle of a change, or hung on a network file system).
constexpr double LockWaitSeconds = 10;

enum class LockWait : uint8_t {
    Held,      // the lock is held: ReleaseDataLock gives it back
    Busy,      // another node held it all the wait long; the error log says which
    Unusable,  // the lock file cannot be opened or locked
};

// Tries without blocking, pausing between tries in the door's own wait, and watches
// the carrier, the time limit and the signals meanwhile as every key wait does: the
// call may end here, which is why a change waits before it is under way. Given
// whileStuck, the wait never gives up: once the lock has been held elsewhere for
// LockWaitSeconds the stuck lock is logged and whileStuck runs (to tell the caller),
// and the tries go on until the lock is had or the call ends. When Unusable, why gets the
// system's error number that says why.
using StuckNotice = void (*)();
LockWait WaitForDataLock(LockMode mode, StuckNotice whileStuck = nullptr, int* why = nullptr);
void ReleaseDataLock();
// A new call's start: no read has yet found the lock stuck.
void ResetDataLockState();

// The shared lock for one read, from its construction to the end of its scope. A read
// that cannot have it goes on without it: a node that keeps the lock that long is stuck
// and writes nothing meanwhile, and it must not hold up the lists of all the others.
// Once a read has waited out the whole wait, the reads after it try once only, until the
// lock is had again.
struct DataRead {
    DataRead();
    ~DataRead();
    DataRead(const DataRead&) = delete;
    DataRead& operator=(const DataRead&) = delete;
    bool Locked = false;
};
