/*
 * Serves ticks and time of day from the system clocks or from one moved by hand, as a flag in the
 * shared state decides. Real ticks come from the monotonic clock, so setting the wall clock leaves
 * them alone. In manual mode both follow one tick counter, which the time of day adds to a start
 * that can be stepped separately.
 */
#include "platform/clock.h"

#include <algorithm>
#include <ctime>

namespace {

struct ClockState {
    bool Manual = false;
    bool OriginSet = false;
    timespec Origin{};
    uint32_t ManualTicks = 0;
    time_t ManualStart = 0;  // the manual clock's start as seconds of a UTC calendar
    int ManualHundredth = 0;
};

ClockState Clock;

TimeOfDay FromTm(const tm& t, int hundredth) {
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, hundredth};
}

// The real clock's seconds since the program first read it.
double SecondsSinceOrigin() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The first reading sets the origin and so gives 0.
    if (!Clock.OriginSet) {
        Clock.Origin = now;
        Clock.OriginSet = true;
    }
    return static_cast<double>(now.tv_sec - Clock.Origin.tv_sec) +
           static_cast<double>(now.tv_nsec - Clock.Origin.tv_nsec) / 1e9;
}

}  // namespace

uint32_t ReadClockTicks() {
    if (Clock.Manual) return Clock.ManualTicks;
    // Going through 64 bits lets a count too big for 32 wrap round; converting the double directly
    // would be undefined.
    return static_cast<uint32_t>(static_cast<uint64_t>(SecondsSinceOrigin() * TicksPerSecond));
}

int64_t MillisecondsUntilTick(uint32_t tick) {
    const uint32_t current = ReadClockTicks();
    // The signed difference survives the wrap: tick 1 seen from 0xFFFFFFFF is 2 ahead.
    const auto ahead = static_cast<int32_t>(tick - current);
    if (ahead <= 0) return 0;
    if (Clock.Manual) return int64_t{ahead} * TickMilliseconds;
    // A tick begins where its number, read back through the rate, does; one millisecond
    // more keeps the rounding of the division on the far side of the boundary.
    const double begins = (static_cast<double>(current) + ahead) / TicksPerSecond;
    return std::max<int64_t>(0, static_cast<int64_t>((begins - SecondsSinceOrigin()) * 1000.0)) + 1;
}

TimeOfDay ReadTimeOfDay() {
    tm t{};
    if (Clock.Manual) {
        // From hundredth 50, 18 ticks make 0.988 + 0.50 = 1.488 seconds: one second on, hundredth
        // 48.
        double elapsed = Clock.ManualTicks / TicksPerSecond + Clock.ManualHundredth / 100.0;
        time_t when = Clock.ManualStart + static_cast<time_t>(elapsed);
        gmtime_r(&when, &t);
        int hundredth = static_cast<int>((elapsed - static_cast<double>(static_cast<time_t>(elapsed))) * 100);
        return FromTm(t, hundredth);
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &t);
    return FromTm(t, static_cast<int>(now.tv_nsec / 10000000));
}

void UseManualClock(const TimeOfDay& start) {
    tm t{};
    t.tm_year = start.Year - 1900;
    t.tm_mon = start.Month - 1;
    t.tm_mday = start.Day;
    t.tm_hour = start.Hour;
    t.tm_min = start.Minute;
    t.tm_sec = start.Second;
    Clock.Manual = true;
    Clock.ManualTicks = 0;
    // Taken as UTC and turned back by gmtime_r, so the machine's time zone never shifts it.
    Clock.ManualStart = timegm(&t);
    Clock.ManualHundredth = start.Hundredth;
}

void AdvanceManualClock(uint32_t ticks) { Clock.ManualTicks += ticks; }

void StepManualTimeOfDay(int seconds) { Clock.ManualStart += seconds; }

bool ManualClockInUse() { return Clock.Manual; }

// The origin is kept, so real ticks carry on from the first real reading.
void UseRealClock() { Clock.Manual = false; }
