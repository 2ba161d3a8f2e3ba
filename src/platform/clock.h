// The door's clock: a tick count at the PC timer's 18.2065 ticks a second, taken from
// the monotonic clock, and the local date and time of day. Time is read only through
// clock_gettime, time and localtime, so that a tool such as faketime moves it all.
#pragma once
#include <cstdint>

constexpr double TicksPerSecond = 18.2065;
// The door's time rules (pauses, waits for a key, the send's patience) turn ticks into
// seconds at 18.2 a second, as they always have: a rule's 2 seconds is 37 ticks.
constexpr double RuleTicksPerSecond = 18.2;
// One tick in whole milliseconds, rounded down: the longest any wait blocks in poll.
constexpr int TickMilliseconds = 54;

struct TimeOfDay {
    int Year = 0, Month = 0, Day = 0;
    int Hour = 0, Minute = 0, Second = 0, Hundredth = 0;
};

// Ticks since the clock was first read in this process; never runs backwards.
uint32_t ReadClockTicks();
// Milliseconds of the real clock until tick begins: 0 when it has begun, and never less
// than it takes (a wait that ends a little late reads the tick, one that ended early
// would have to wait again).
int64_t MillisecondsUntilTick(uint32_t tick);
// A wait with nothing of the clock's due wakes this often all the same: once an hour.
constexpr uint32_t RestTicks = 18 * 3600;
TimeOfDay ReadTimeOfDay();

// A clock that moves only when told, for running a whole call in a test.
void UseManualClock(const TimeOfDay& start);
void AdvanceManualClock(uint32_t ticks);
// The manual clock's time of day is set forward or back, as an operator or daylight
// saving time sets a wall clock; the tick count goes on unchanged.
void StepManualTimeOfDay(int seconds);
bool ManualClockInUse();
void UseRealClock();
