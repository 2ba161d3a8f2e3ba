#include "records/data_lock.h"

#include <poll.h>

#include <cassert>
#include <string>

#include "door/clock.h"
#include "door/comport.h"
#include "door/input.h"
#include "door/session.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "door/error_log.h"

namespace {

// Tries a few milliseconds apart before the first whole tick: another node's change
// holds the lock for about a millisecond, and a join should not take a tick longer for
// having met one. Together they last less than a tick.
constexpr int QuickPausesMs[] = {1, 1, 2, 2, 4, 4, 8, 8, 16};
constexpr int QuickTries = static_cast<int>(sizeof QuickPausesMs / sizeof QuickPausesMs[0]);

// A read waited out the whole wait: the lock looks stuck.
bool LockStuck = false;
// A call that is ending gets the lock within this, or goes on without it: the end of a
// call has a second or two, not ten.
constexpr double EndingWaitSeconds = 0.5;

// outcome: what the waiting node does about it.
void LogStuckLock(const std::string& outcome) {
    std::string who = "held by another node";
    if (const pid_t holder = DirectoryLockHolder(LockMode::Exclusive); holder > 0)
        who = "held by process " + std::to_string(holder);
    else if (const pid_t waiting = LockLineHolder(); waiting > 0)
        who = "its line held by process " + std::to_string(waiting);
    LogDataError(LockFileTitle,
                 who + " for more than " + std::to_string(static_cast<int>(LockWaitSeconds)) + " seconds; " + outcome,
                 0);
}

// What every key wait watches: the call may end here.
void WatchTheCall() {
    HostCheckSignals();
    // The sysop's tool has no call to end.
    if (Door.TimeUpHandler && DoorMinutesLeft() <= 0) DoorEndCallBy(Door.TimeUpHandler);
    if (Door.LostCallerHandler && !ComCarrier()) DoorEndCallBy(Door.LostCallerHandler);
}

void PauseBeforeTry(int attempt) {
    // On a clock that moves only when the door waits, real time passes nothing.
    if (attempt < QuickTries && !ManualClockInUse()) {
        poll(nullptr, 0, QuickPausesMs[attempt]);
        return;
    }
    Door.StatusLineHandler();
    HostWait();
}

}  // namespace

void ResetDataLockState() { LockStuck = false; }

LockWait WaitForDataLock(LockMode mode, StuckNotice whileStuck, int* why) {
    // Waiting with a change under way, or with the lock held shared, could end the call
    // half-way or wait for this node itself.
    assert(Door.DataChangesUnderWay == 0 || DirectoryLocked());
    // However the wait ends, this node leaves the line; the call may end in it too.
    struct LeaveTheLine {
        ~LeaveTheLine() { AbandonLockTry(); }
    } leave;
    const uint32_t start = ReadTicks();
    bool told = false;  // whileStuck has run
    for (int attempt = 0;; ++attempt) {
        switch (TryLockDirectory(mode, why)) {
            case LockTry::Taken:
                LockStuck = false;
                return LockWait::Held;
            case LockTry::Unusable:
                assert(!DirectoryLocked());
                return LockWait::Unusable;
            case LockTry::HeldElsewhere: break;
        }
        if (mode == LockMode::Shared && LockStuck) return LockWait::Busy;
        // The call's own end watches nothing more: it is ending already.
        if (Door.Ending && TimeElapsed(start, EndingWaitSeconds)) return LockWait::Busy;
        if (TimeElapsed(start, LockWaitSeconds) && !told) {
            LogStuckLock(whileStuck                     ? "still waiting for it"
                         : mode == LockMode::Exclusive ? "nothing was changed"
                                                       : "read without it");
            AbandonLockTry();  // the line is not held while the caller is told
            if (whileStuck) {
                told = true;
                whileStuck();
                continue;
            }
            if (mode == LockMode::Shared) LockStuck = true;
            return LockWait::Busy;
        }
        if (!Door.Ending) WatchTheCall();
        PauseBeforeTry(attempt);
    }
}

void ReleaseDataLock() { UnlockDirectory(); }

DataRead::DataRead() {
    // Inside a change that could not have its lock: the change does nothing, and its
    // checks must not wait a second time.
    if (Door.DataChangesUnderWay > 0 && !DirectoryLocked()) return;
    Locked = WaitForDataLock(LockMode::Shared) == LockWait::Held;
}

DataRead::~DataRead() {
    if (Locked) ReleaseDataLock();
}
