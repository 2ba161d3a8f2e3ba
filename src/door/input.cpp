#include "door/input.h"

#include <cassert>
#include <utility>

#include "door/clock.h"
#include "door/comport.h"
#include "door/error_log.h"
#include "door/output.h"
#include "door/session.h"
#include "door/startup.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/dirlock.h"
#include "platform/host.h"

namespace {

bool AnyKeyWaiting() { return ComKeyWaiting() || LocalKeyPressed(); }

// Waits, without a key of either kind, until seconds have passed since start or the
// carrier drops.
void WaitForAnyKey(uint32_t start, double seconds) {
    while (!AnyKeyWaiting() && !TimeElapsed(start, seconds) && ComCarrier()) HostWaitUntil(DueTick(start, seconds));
}

// Only a wait inside a change could get here with one under way, and no change waits: a
// fault of the door's own, which the log tells the operator of. The change is undone as
// the program ends, so that no file is left half changed.
void CheckNoChangeUnderWay() {
    if (Door.DataChangesUnderWay == 0) return;
    LogProblem("the call ended inside a change of the data files; the change is undone");
}

}  // namespace

bool HoldEndDuringChange(EndOfCall handler) {
    if (Door.DataChangesUnderWay == 0) return false;
    if (!Door.HeldEnd) Door.HeldEnd = handler ? handler : EndProgram;
    return true;
}

void TakeHeldEnd() {
    if (Door.DataChangesUnderWay > 0 || !Door.HeldEnd) return;
    DoorEndCallBy(std::exchange(Door.HeldEnd, nullptr));
}

// Out of the lock's line before any pause, so that no other node waits behind a call
// that is going.
void DoorBeginCallEnd() {
    CheckNoChangeUnderWay();
    Door.Ending = true;
    AbandonLockTry();
    if (const Procedure last = Door.EndOfCallHandler) {
        Door.EndOfCallHandler = nullptr;
        last();
    }
}

void DoorEndCallBy(EndOfCall handler) {
    if (handler) handler();
    EndProgram();
}

char DoorReadUpperKey() { return AsciiUpper(static_cast<char>(DoorReadKey())); }

uint8_t DoorReadKey() {
    // A caller who leaves a key alone must never hold up another node.
    assert(!DirectoryLockInUse());
    TakeHeldEnd();
    for (;;) {
        const uint32_t start = ReadTicks();
        for (;;) {
            Door.StatusLineHandler();
            if (DoorKeyPressed() || TimeElapsed(start, 120) || !ComCarrier()) break;
            if (!Door.LocalMode && DoorMinutesLeft() <= 0) break;
            // Next due: the caller's two minutes, or the minute that changes the status
            // rows and may end his time.
            const uint32_t idle = DueTick(start, 120), minute = NextMinuteTick();
            HostWaitUntil(static_cast<int32_t>(minute - idle) < 0 ? minute : idle);
        }
        if (DoorMinutesLeft() <= 0) DoorEndCallBy(Door.TimeUpHandler);
        if (!ComCarrier()) DoorEndCallBy(Door.LostCallerHandler);
        uint8_t key = DoorWaitKey();
        if (Door.ExtendedKey) {
            if (Door.SysopKeysEnabled && key >= 59 && key <= 68) Door.FunctionKeyHandler[key - 59]();
            continue;
        }
        return key;
    }
}

uint8_t DoorWaitKey() {
    assert(!DirectoryLockInUse());
    TakeHeldEnd();
    Door.ExtendedKey = false;
    if (Door.LocalMode) return LocalReadKey();
    const uint32_t start = ReadTicks();
    WaitForAnyKey(start, 60);
    if (!AnyKeyWaiting() && ComCarrier()) {
        DoorWrite("\a", false);
        WaitForAnyKey(start, 120);
    }
    if (!ComCarrier() || (!AnyKeyWaiting() && TimeElapsed(start, 120))) DoorEndCallBy(Door.LostCallerHandler);
    if (ComKeyWaiting()) return ComReadKey();
    return LocalReadKey();
}

bool DoorKeyPressed() { return Door.LocalMode ? LocalKeyPressed() : LocalKeyPressed() || ComKeyWaiting(); }

bool LocalKeyPressed() { return HostKeyWaiting(); }

uint8_t LocalReadKey() {
    while (!HostKeyWaiting()) {
        // A local call whose terminal has gone would otherwise wait for ever.
        if (Door.LocalMode && !ComCarrier()) DoorEndCallBy(Door.LostCallerHandler);
        HostWaitUntil(ReadTicks() + RestTicks);
    }
    LocalKey key = HostTakeKey();
    Door.ExtendedKey = key.Extended;
    return key.Code;
}

std::string DoorReadLine(char echo, bool upperCase, int maximum, int background, int foreground, int blink) {
    std::string line;
    for (;;) {
        char key = static_cast<char>(DoorReadKey());
        if (upperCase) key = AsciiUpper(key);
        if (key == 13) return line;
        if (key == 8) {
            if (!line.empty()) {
                DoorWriteColor(background, foreground, blink, "\b \b", false);
                line.pop_back();
            }
        } else if (key >= 32 && key <= 126 && static_cast<int>(line.size()) < maximum) {
            DoorWriteColor(background, foreground, blink, std::string(1, echo == ' ' ? key : echo), false);
            line += key;
        }
    }
}

void DoorWaitReturn() {
    DoorGotoXY(26, 23);
    DoorWriteColor(0, 1, 0, "Hit ", false);
    DoorWriteColor(0, 15, 0, "[", false);
    DoorWriteColor(0, 14, 0, "RETURN", false);
    DoorWriteColor(0, 15, 0, "]", false);
    DoorWriteColor(0, 1, 0, " to continue....", false);
    while (DoorWaitKey() != 13) {
    }
    DoorBackOver(' ', 28);
}

void DoorLostCaller() {
    DoorBeginCallEnd();
    DoorWrite("\a", true);
    DoorClearScreen();
    const bool carrier = ComCarrier();
    if (carrier)
        DoorWrite("User inactivity timeout!", true);
    else
        DoorWrite("Carrier lost...", true);
    DoorNewLine();
    DoorWrite("Returning to " + Door.BbsName, false);
    // A BBS that handed over its connection gets its node back as soon as the caller
    // has gone from it: there is nobody left to read the farewell.
    if (carrier || !Door.ComByHandle) DoorDelay(2);
    DoorShutdown();
    EndProgram();
}

void DoorTimeUp() {
    DoorBeginCallEnd();
    DoorClearScreen();
    DoorWriteColor(0, 14, 0, "Time is up!  Returning to " + Door.BbsName + "...", true);
    DoorDelay(2);
    DoorShutdown();
    EndProgram();
}

void DoorTerminate() {
    DoorBeginCallEnd();
    DoorShutdown();
    EndProgram();
}
