#include "door/clock.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "door/session.h"
#include "platform/clock.h"
#include "platform/dirlock.h"
#include "platform/host.h"

uint32_t ReadTicks() { return ReadClockTicks(); }

bool TimeElapsed(uint32_t start, double seconds) {
    auto difference = static_cast<int32_t>(ReadTicks() - start);
    return difference / RuleTicksPerSecond > seconds;
}

void DoorDelay(double seconds) {
    // A pause never holds up another node, not even from the lock's line.
    assert(!DirectoryLockInUse());
    const uint32_t start = ReadTicks();
    while (!TimeElapsed(start, seconds)) HostWait();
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
