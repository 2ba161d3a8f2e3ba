// When each wait of the door is due: the first tick at which a rule's time has passed,
// the tick at which the minutes left change, and the waits of an idle caller, which say
// exactly those ticks and nothing between them.
#include <gtest/gtest.h>

#include <vector>

#include "door/clock.h"
#include "door/input.h"
#include "door/session.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/line.h"
#include "support/call.h"

namespace {

// A remote call that began at 10:00 and the given second, at tick 0, with limit minutes.
void StartIdleCall(int second, int16_t limit) {
    StartDoorForTest(true, ColorAnsiDisplay, {});
    Door.StartHour = 10;
    Door.StartMinute = 0;
    Door.StartSecond = second;
    Door.StartTicks = 0;
    Door.TimeLimit = limit;
}

TEST(DueTick, IsTheFirstTickAtWhichTheTimeHasPassed) {
    for (uint32_t start : {0u, 1000u, 0xFFFFFF00u}) {
        for (double seconds : {0.0, 0.5, 1.0, 2.0, 60.0, 120.0, 180.0, 240.0}) {
            StartDoorForTest(true, ColorAnsiDisplay);
            AdvanceManualClock(start);
            const uint32_t due = DueTick(start, seconds);
            AdvanceManualClock(due - 1 - start);
            EXPECT_FALSE(TimeElapsed(start, seconds)) << start << " + " << seconds << " s";
            AdvanceManualClock(1);
            EXPECT_TRUE(TimeElapsed(start, seconds)) << start << " + " << seconds << " s";
        }
    }
}

TEST(NextMinuteTick, IsWhereTheMinutesLeftChange) {
    for (int second : {0, 1, 30, 59}) {
        StartDoorForTest(true, ColorAnsiDisplay);
        AdvanceManualClock(777);
        Door.StartHour = 23;  // the minutes run on over midnight
        Door.StartMinute = 58;
        Door.StartSecond = second;
        Door.StartTicks = ReadClockTicks();
        Door.TimeLimit = 10;
        for (int minute = 0; minute < 4; ++minute) {
            const int16_t left = DoorMinutesLeft();
            const uint32_t next = NextMinuteTick();
            ASSERT_GT(next, ReadClockTicks()) << second;
            AdvanceManualClock(next - 1 - ReadClockTicks());
            EXPECT_EQ(DoorMinutesLeft(), left) << second << ", minute " << minute;
            AdvanceManualClock(1);
            EXPECT_EQ(DoorMinutesLeft(), left - 1) << second << ", minute " << minute;
        }
    }
}

TEST(MillisecondsUntilTick, OnTheManualClockCountsWholeTicks) {
    StartDoorForTest(true, ColorAnsiDisplay);
    AdvanceManualClock(100);
    EXPECT_EQ(MillisecondsUntilTick(100), 0);
    EXPECT_EQ(MillisecondsUntilTick(50), 0);
    EXPECT_EQ(MillisecondsUntilTick(103), 3 * TickMilliseconds);
}

// A partial key sequence (a lone ESC, say) is decided 50 ms after its last byte, and
// the wait blocks exactly until then: not longer, as its due tick would have it, and
// not shorter. A serial line's carrier is looked at once a second.
TEST(WaitTimeout, EndsAtTheFirstThingDue) {
    struct Case {
        const char* What;
        int64_t UntilDue, KeyAge;
        bool Carrier;
        int64_t Expected;
    } cases[] = {
        {"nothing but the due tick", 120000, -1, false, 120000},
        {"a due tick already past", -30, -1, false, 0},
        {"a sequence just begun", 120000, 0, false, 50},
        {"a sequence 20 ms old", 120000, 20, false, 30},
        {"a sequence 50 ms old", 120000, 50, false, 0},
        {"a sequence overdue", 120000, 80, false, 0},
        {"the due tick before the sequence's end", 10, 20, false, 10},
        {"a serial line", 120000, -1, true, 1000},
        {"a serial line with the due tick sooner", 400, -1, true, 400},
        {"a serial line and a sequence", 120000, 45, true, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(WaitTimeoutMs(c.UntilDue, c.KeyAge, c.Carrier), c.Expected) << c.What;
}

// A caller who leaves the menu alone: the waits sleep until the first minute changes the
// status rows (1093), the two minutes of the key wait (2185), the bell a minute later
// (3278), the end of his two minutes (4370) and the pause of the farewell (4407), and say
// no tick between them. The bell and the farewell go out at exactly those ticks.
TEST(IdleWaits, SayOnlyTheTicksAtWhichSomethingIsDue) {
    StartIdleCall(0, 60);
    EXPECT_TRUE(EndsProgram(DoorReadKey));
    EXPECT_EQ(HostDueTicks(), (std::vector<uint32_t>{1093, 2185, 3278, 4370, 4407}));
    const FakeLineState& line = FakeLine();
    const size_t bell = line.Sent.find('\a');
    ASSERT_NE(bell, std::string::npos);
    EXPECT_EQ(line.SentTicks[bell], 3278u);
    const size_t timeout = line.Sent.find("User inactivity timeout!");
    ASSERT_NE(timeout, std::string::npos);
    EXPECT_EQ(line.SentTicks[timeout], 4370u);
}

// The time limit ends the call at the minute it runs out, which the wait knew was due.
TEST(IdleWaits, TheTimeLimitEndsTheCallAtItsMinute) {
    StartIdleCall(30, 1);
    EXPECT_TRUE(EndsProgram(DoorReadKey));
    ASSERT_FALSE(HostDueTicks().empty());
    EXPECT_EQ(HostDueTicks().front(), 547u);  // 30 s to 10:01:00, the 547th tick
    const size_t up = FakeLine().Sent.find("Time is up!");
    ASSERT_NE(up, std::string::npos);
    EXPECT_EQ(FakeLine().SentTicks[up], 547u);
}

}  // namespace
