/*
 * Runs the door's key, line and clock functions against a scripted call and checks what they
 * return, what the caller is sent and how much time passes. StartDoorForTest begins a new call
 * with its display mode and the keys to come; settings in Door are changed after it and before the
 * function under test. The handlers are plain functions that report through two globals, so a test
 * clears the global it uses before it reads a key. Times are ticks of a clock the tests control,
 * about 18.2 to the second, so waits of minutes are checked by count.
 */
#include "door/input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "door/clock.h"
#include "door/comport.h"
#include "door/output.h"
#include "door/session.h"
#include "platform/clock.h"
#include "platform/line.h"
#include "support/call.h"

namespace {

const std::string E = "\x1b";
// Shared by the tests in this file, so a test that counts calls sets it to 0 first.
int HandlerCalls = 0;
void CountCall() { ++HandlerCalls; }
bool TimeWasUp = false;
// Sets the flag before EndProgram, so the call of the handler is on record even when EndProgram
// does not come back.
void RecordTimeUp() {
    TimeWasUp = true;
    EndProgram();
}

// The index is also good for SentTicks, which gives the tick at which that byte went out; npos
// means no bell was sent.
size_t FirstBell(const std::string& sent) { return sent.find('\a'); }

TEST(DoorReadKey, FunctionKeysRunTheirHandlerOnlyWhileEnabledAndAreNeverReturned) {
    // The first read takes F2, F3 and cursor up and goes on to x; the second takes F2, runs its
    // handler once and returns y.
    StartDoorForTest(false, ColorAnsiDisplay, {Key("\x1bOQ"), Key("\x1b[13~"), Key("\x1b[A"), Key("x"), Key("\x1bOQ"), Key("y")});
    HandlerCalls = 0;
    // Handlers are stored from 0, so F1 is slot 0 and F2 is slot 1.
    Door.FunctionKeyHandler[1] = CountCall;  // F2
    Door.SysopKeysEnabled = false;
    EXPECT_EQ(DoorReadKey(), 'x');  // F2 swallowed while disabled, F3 and a cursor key too
    EXPECT_EQ(HandlerCalls, 0);
    Door.SysopKeysEnabled = true;
    EXPECT_EQ(DoorReadKey(), 'y');
    EXPECT_EQ(HandlerCalls, 1);
}

TEST(DoorReadKey, CallerBytesComeBeforeLocalKeys) {
    StartDoorForTest(true, ColorAnsiDisplay);
    ComReceive('r');
    HostTypeKeys("k");
    // Both keys are waiting before the first call, and taking the caller's byte does not lose the
    // local one.
    EXPECT_EQ(DoorWaitKey(), 'r');
    EXPECT_EQ(DoorWaitKey(), 'k');
}

TEST(DoorReadKey, RemoteCallWithNoTimeLeftEndsAtOnce) {
    StartDoorForTest(true, ColorAnsiDisplay, {Caller("x")});
    Door.TimeLimit = 0;
    Door.BbsName = "Sillwick BBS";
    EXPECT_TRUE(EndsProgram(DoorReadKey));
    EXPECT_LE(ReadClockTicks(), 37u + 2u);  // only the 2-second farewell pause
    std::string sent = TakeSent();
    EXPECT_NE(sent.find(E + "[0m" + E + "[33;40;1mTime is up!  Returning to Sillwick BBS...\r\n"), std::string::npos);
    // The clear sequence is four bytes long and has to be the very last thing sent, after the
    // farewell.
    EXPECT_EQ(sent.substr(sent.size() - 4), E + "[2J");  // the shutdown clears the caller's screen
}

TEST(DoorReadKey, LocalCallWithNoTimeLeftWaitsForAKeyOr120Seconds) {
    // The key at 30 seconds ends the wait but is not returned: the time-up handler runs at about
    // tick 546 instead of 2185.
    StartDoorForTest(false, ColorAnsiDisplay, {Key("q", 30)});
    Door.TimeLimit = 0;
    TimeWasUp = false;
    Door.TimeUpHandler = RecordTimeUp;
    EXPECT_TRUE(EndsProgram(DoorReadKey));
    EXPECT_TRUE(TimeWasUp);
    EXPECT_NEAR(ReadClockTicks(), 30 * 18.2, 3);

    // A new start puts the clock back to 0; otherwise the 30 seconds above would count towards the
    // 120. The flag is cleared too, or the first half's true would satisfy the check.
    StartDoorForTest(false, ColorAnsiDisplay, {});
    Door.TimeLimit = 0;
    TimeWasUp = false;
    Door.TimeUpHandler = RecordTimeUp;
    EXPECT_TRUE(EndsProgram(DoorReadKey));
    EXPECT_TRUE(TimeWasUp);
    EXPECT_NEAR(ReadClockTicks(), 2185, 3);
}

// A handler that comes back must not let a send go on for a caller who has gone: the
// send would drop the rest of its bytes and the game would carry on as if they had gone.
TEST(DoorEndCall, AHandlerThatComesBackStillEndsTheCall) {
    StartDoorForTest(true, ColorAnsiDisplay);
    TimeWasUp = false;
    Door.LostCallerHandler = RecordTimeUp;
    // The line takes no bytes and the carrier is down, so the send cannot finish; Sent staying
    // empty shows that no part of the text went out.
    FakeLine().Accepting = false;
    FakeLine().Carrier = false;
    EXPECT_TRUE(EndsProgram([] { ComSendBlock("farewell"); }));
    EXPECT_TRUE(TimeWasUp);
    EXPECT_EQ(FakeLine().Sent, "");
}

TEST(DoorReadKey, IdleCallerHearsABellAt180SecondsAndIsEndedAt240) {
    StartDoorForTest(true, ColorAnsiDisplay, {});
    Door.BbsName = "Sillwick BBS";
    EXPECT_TRUE(EndsProgram(DoorReadKey));
    const FakeLineState& line = FakeLine();
    size_t bell = FirstBell(line.Sent);
    ASSERT_NE(bell, std::string::npos);
    // 180 seconds are 3276 ticks and 240 seconds are 4368.
    EXPECT_NEAR(line.SentTicks[bell], 180 * 18.2, 3);
    size_t timeout = line.Sent.find("User inactivity timeout!\r\n");
    ASSERT_NE(timeout, std::string::npos);
    EXPECT_NEAR(line.SentTicks[timeout], 240 * 18.2, 3);
    // These 20 bytes stand between the bell's line end and the message, so the bell is looked for
    // 23 bytes before the text.
    const std::string clear = E + "[0m" + E + "[0m" + E + "[37;40m" + E + "[2J";
    EXPECT_EQ(line.Sent.substr(timeout - 3 - clear.size(), 3), "\a\r\n");
    EXPECT_NE(line.Sent.find("\r\n\r\nReturning to Sillwick BBS", timeout), std::string::npos);
}

TEST(DoorReadKey, AKeyBeforeTheBellResetsNothingButIsReturned) {
    // Neither wait reaches 180 seconds. Carried over from one read to the next, the idle time
    // would be 270 seconds, past both the bell and the end of the call.
    StartDoorForTest(true, ColorAnsiDisplay, {Caller("a", 170), Caller("b", 100)});
    EXPECT_EQ(DoorReadKey(), 'a');
    EXPECT_EQ(DoorReadKey(), 'b');
    EXPECT_EQ(FirstBell(FakeLine().Sent), std::string::npos);
}

TEST(DoorReadKey, LostCarrierEndsTheCallUnlessCarrierIsIgnored) {
    StartDoorForTest(true, ColorAnsiDisplay, {});
    FakeLine().Carrier = false;
    EXPECT_TRUE(EndsProgram(DoorReadKey));
    EXPECT_NE(FakeLine().Sent.find("Carrier lost...\r\n"), std::string::npos);
    EXPECT_LE(ReadClockTicks(), 40u);

    StartDoorForTest(true, ColorAnsiDisplay, {Caller("z", 5)});
    Door.WatchCarrier = false;
    FakeLine().Carrier = false;
    EXPECT_EQ(DoorReadKey(), 'z');
}

TEST(DoorReadLine, EchoMaximumAndBackspace) {
    // With a maximum of 2 the c is neither kept nor echoed, and Return ends the line without
    // sending a line end. In colour, the colour sequence goes out again before each echoed
    // character.
    StartDoorForTest(true, ColorAnsiDisplay, {Caller("abc\r")});
    EXPECT_EQ(DoorReadLine(' ', true, 2, 0, 14, 0), "AB");
    const std::string yellow = E + "[0m" + E + "[33;40;1m";
    EXPECT_EQ(TakeSent(), yellow + "A" + yellow + "B");

    // The first backspace finds nothing to erase, the second takes back the x, and the control
    // byte 1 is dropped without an echo.
    StartDoorForTest(true, MonoAnsiDisplay, {Caller("\b" "x\by\x01" "z\r")});
    EXPECT_EQ(DoorReadLine(' ', false, 65, 0, 11, 0), "yz");
    EXPECT_EQ(TakeSent(), "x\b \byz");  // nothing for the backspace on the empty line

    StartDoorForTest(true, MonoAnsiDisplay, {Caller("pw\r")});
    // The first argument is echoed in place of the typed character; a blank there, as above,
    // echoes the character itself.
    EXPECT_EQ(DoorReadLine('*', false, 8, 0, 7, 0), "pw");
    EXPECT_EQ(TakeSent(), "**");
}

TEST(DoorWaitReturn, IgnoresEverythingButReturnThenErasesItsPrompt) {
    // F1 is among the ignored keys: its handler does not run here even though the sysop keys are
    // enabled.
    StartDoorForTest(true, ColorAnsiDisplay, {Caller("x"), Key("\x1bOP"), Caller(" "), Caller("\r")});
    Door.SysopKeysEnabled = true;
    HandlerCalls = 0;
    Door.FunctionKeyHandler[0] = CountCall;
    DoorWaitReturn();
    EXPECT_EQ(HandlerCalls, 0);
    std::string sent = TakeSent();
    EXPECT_EQ(sent.substr(0, 8), E + "[23;26H");
    std::string erase;
    // One backspace, blank, backspace for each of the prompt's 28 characters, which leaves the
    // cursor at column 26 where the prompt began.
    for (int i = 0; i < 28; ++i) erase += "\b \b";
    EXPECT_EQ(sent.substr(sent.size() - erase.size()), erase);
    EXPECT_EQ(DoorWhereX(), 26);
    EXPECT_EQ(DoorWhereY(), 23);
    EXPECT_EQ(RowText(HostScreen(), 23), std::string(80, ' '));
}

TEST(DoorClock, TimeElapsedAndDelay) {
    StartDoorForTest(false, ColorAnsiDisplay);
    uint32_t start = ReadTicks();
    // 2184 ticks are 119.96 seconds and 2185 are 120.01, so the limit falls between the two.
    AdvanceManualClock(2184);
    EXPECT_FALSE(TimeElapsed(start, 120));
    AdvanceManualClock(1);
    EXPECT_TRUE(TimeElapsed(start, 120));

    // The second start is half a second before midnight, so the delay has to come out the same
    // when the date changes under it.
    for (TimeOfDay at : {MorningOf16December2026, TimeOfDay{2026, 12, 31, 23, 59, 59, 50}}) {
        StartDoorForTest(false, ColorAnsiDisplay, {}, at);
        DoorDelay(2);
        EXPECT_EQ(ReadTicks(), 37u);  // 36 ticks are 1.98 seconds, not more than 2
    }
}

// Minutes are used up as the clock's minute turns, not after 60 full seconds: a call begun at
// 23:59:50 has lost one 10 seconds later. Setting the wall clock during the call does not count,
// and the result may be negative but stays within 16 bits.
TEST(DoorClock, MinutesLeft) {
    struct Case {
        const char* What;
        TimeOfDay Start;
        int Limit;
        int StepSeconds;  // the wall clock set forward or back during the call
        uint32_t Seconds;  // after the start
        int Left;
    } cases[] = {
        {"at the start", {2026, 12, 16, 10, 0, 0, 0}, 60, 0, 0, 60},
        {"seconds do not count", {2026, 12, 16, 10, 0, 0, 0}, 60, 0, 59, 60},
        {"a minute", {2026, 12, 16, 10, 0, 0, 0}, 60, 0, 60, 59},
        {"the clock's minute turns", {2026, 12, 16, 23, 59, 50, 0}, 60, 0, 10, 59},
        {"over midnight", {2026, 12, 16, 23, 50, 0, 0}, 30, 0, 15 * 60, 15},
        {"over midnight by hours", {2026, 12, 16, 22, 30, 0, 0}, 300, 0, 160 * 60, 140},
        {"over 25 hours", {2026, 12, 16, 10, 0, 0, 0}, 32767, 0, 25 * 3600, 32767 - 1500},
        {"clock set back 10 s", {2026, 12, 16, 10, 0, 0, 0}, 60, -10, 5, 60},
        {"clock set forward an hour", {2026, 3, 8, 1, 59, 0, 0}, 60, 3600, 5 * 60, 55},
        {"daylight saving time ends", {2026, 11, 1, 1, 58, 0, 0}, 60, -3600, 5 * 60, 55},
        {"no time", {2026, 12, 16, 10, 0, 0, 0}, 0, 0, 0, 0},
        {"overstayed", {2026, 12, 16, 10, 0, 0, 0}, 5, 0, 10 * 60, -5},
        {"overstayed beyond 16 bits", {2026, 12, 16, 10, 0, 0, 0}, -32768, 0, 3600, -32768},
    };
    for (const Case& c : cases) {
        StartDoorForTest(false, ColorAnsiDisplay, {}, c.Start);
        Door.TimeLimit = static_cast<int16_t>(c.Limit);
        StepManualTimeOfDay(c.StepSeconds);
        // Rounded up so that the moment is really reached: 60 seconds are 1092.39 ticks, and 1092
        // would still lie before the turn of the minute.
        AdvanceManualClock(static_cast<uint32_t>(std::ceil(c.Seconds * 18.2065)));
        EXPECT_EQ(DoorMinutesLeft(), c.Left) << c.What;
    }
}

}  // namespace
