#include "door/clock.h"

#include "door/session.h"
#include "platform/clock.h"
#include "platform/host.h"

uint32_t ReadTicks() { return ReadClockTicks(); }

bool TimeElapsed(uint32_t start, double seconds) {
    auto difference = static_cast<int32_t>(ReadTicks() - start);
    return difference / 18.2 > seconds;
}

void DoorDelay(double seconds) {
    const uint32_t start = ReadTicks();
    while (!TimeElapsed(start, seconds)) HostWait();
}

int16_t DoorMinutesLeft() {
    TimeOfDay now = ReadTimeOfDay();
    // Minutes of the clock since the start; a call that ran past midnight counts on.
    int elapsed = (now.Hour * 60 + now.Minute) - (Door.StartHour * 60 + Door.StartMinute);
    if (elapsed < 0) elapsed += 24 * 60;
    return static_cast<int16_t>(Door.TimeLimit - elapsed);
}
