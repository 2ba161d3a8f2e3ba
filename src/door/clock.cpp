#include "door/clock.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "door/session.h"
#include "platform/clock.h"
#include "platform/dirlock.h"
#include "platform/host.h"

uint32_t ReadTicks() { return ReadClockTicks(); }

void NoteCallStart() {
    const TimeOfDay now = ReadTimeOfDay();
    Door.StartHour = static_cast<int16_t>(now.Hour);
    Door.StartMinute = static_cast<int16_t>(now.Minute);
    Door.StartSecond = static_cast<int16_t>(now.Second);
    Door.StartHundredth = static_cast<int16_t>(now.Hundredth);
    Door.StartTicks = ReadClockTicks();
}

bool TimeElapsed(uint32_t start, double seconds) {
    auto difference = static_cast<int32_t>(ReadTicks() - start);
    return difference / RuleTicksPerSecond > seconds;
}

uint32_t DueTick(uint32_t start, double seconds) {
    if (seconds < 0) return start;
    // The rule's own comparison decides: the estimate is moved to its first tick.
    auto ticks = static_cast<uint32_t>(std::min(seconds * RuleTicksPerSecond, 2e9));
    auto elapsed = [seconds](uint32_t t) { return static_cast<int32_t>(t) / RuleTicksPerSecond > seconds; };
    while (ticks > 0 && elapsed(ticks - 1)) --ticks;
    while (!elapsed(ticks)) ++ticks;
    return start + ticks;
}

uint32_t NextMinuteTick() {
    // The minute of the clock changes when the whole seconds since the start reach the
    // next multiple of 60 counted from the start's second of its minute.
    const int64_t startSecond = int64_t{Door.StartHour} * 3600 + Door.StartMinute * 60 + Door.StartSecond;
    const uint32_t now = ReadTicks() - Door.StartTicks;
    const auto elapsed = static_cast<int64_t>(now / TicksPerSecond);
    const int64_t target = elapsed + (60 - (startSecond + elapsed) % 60);
    auto tick = static_cast<uint32_t>(static_cast<double>(target) * TicksPerSecond);
    while (tick > 0 && static_cast<int64_t>((tick - 1) / TicksPerSecond) >= target) --tick;
    while (static_cast<int64_t>(tick / TicksPerSecond) < target) ++tick;
    return Door.StartTicks + tick;
}

void DoorDelay(double seconds) {
    // A pause never holds up another node, not even from the lock's line.
    assert(!DirectoryLockInUse());
    const uint32_t start = ReadTicks();
    while (!TimeElapsed(start, seconds)) HostWaitUntil(DueTick(start, seconds));
}

int16_t DoorMinutesLeft() {
    // Whole minutes of the clock since the start, as a wall clock would show them, but
    // with the time that has passed taken from the monotonic tick count: a clock set
    // back, the end of daylight saving time or midnight changes nothing.
    const int64_t startSecond = int64_t{Door.StartHour} * 3600 + Door.StartMinute * 60 + Door.StartSecond;
    const auto elapsed = static_cast<int64_t>((ReadTicks() - Door.StartTicks) / TicksPerSecond);
    const int64_t used = (startSecond + elapsed) / 60 - startSecond / 60;
    const int64_t left = int64_t{Door.TimeLimit} - used;
    return static_cast<int16_t>(std::clamp<int64_t>(left, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}
