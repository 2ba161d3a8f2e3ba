// The serial line's side of a call: which port and line the door opens, the receive
// ring the caller's bytes wait in, and sends that a slow, stopped or dead line holds up.
#include "door/comport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "door/clock.h"
#include "door/output.h"
#include "door/session.h"
#include "platform/host.h"
#include "platform/line.h"
#include "support/call.h"

namespace {

TEST(ComLine, PortNumberAndLineName) {
    StartDoorForTest(false, ColorAnsiDisplay);
    // A base address the door knows decides alone: 0x3F8 gives port 1 although index 3 would give
    // 4. The unknown 0x1234 falls back to the index plus one, 2 + 1 = 3.
    struct Case {
        int Base, Index, Number;
    } cases[] = {{0x3F8, 3, 1}, {0x2F8, 0, 2}, {0x3E8, 0, 3}, {0x2E8, 0, 4}, {0x1234, 2, 3}};
    for (const Case& c : cases) {
        Door.ComBase = static_cast<uint16_t>(c.Base);
        Door.ComIndex = static_cast<uint16_t>(c.Index);
        EXPECT_EQ(ComPortNumber(), c.Number);
    }
    // Base 0x2F8 is port 2, so the line's name comes from TAVORELL_COM2; without that variable it
    // is "stdio".
    Door.ComBase = 0x2F8;
    unsetenv("TAVORELL_COM2");
    EXPECT_EQ(ComLineName(), "stdio");
    setenv("TAVORELL_COM2", "/dev/ttyUSB0", 1);
    EXPECT_EQ(ComLineName(), "/dev/ttyUSB0");
    unsetenv("TAVORELL_COM2");
}

TEST(ReceiveRing, KeepsTheFirst1024BytesInOrderAndWraps) {
    StartDoorForTest(true, ColorAnsiDisplay);
    // The values repeat every 251 bytes, which does not divide 1024, so a byte lost or read from
    // the wrong place breaks the sequence. The 1025th byte finds the ring full and is dropped.
    for (int i = 0; i < 1025; ++i) ComReceive(static_cast<uint8_t>(i % 251));
    EXPECT_EQ(ComRing().Count, 1024);
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(ComReadByte(), i % 251);
    EXPECT_FALSE(ComDataReady());
    EXPECT_EQ(ComRing().Head, 1);
    EXPECT_EQ(ComRing().Tail, 1);
    EXPECT_EQ(ComReadByte(), 0);  // empty ring

    ComReceive('a');
    ComReceive('b');
    ComFlush();
    EXPECT_FALSE(ComDataReady());
    ComReceive('c');
    EXPECT_EQ(ComReadByte(), 'c');
}

TEST(ReceiveRing, WhatDoesNotFitStaysOnTheLineUntilThereIsRoom) {
    StartDoorForTest(true, ColorAnsiDisplay);
    std::string burst;
    for (int i = 0; i < 3000; ++i) burst += static_cast<char>(i % 251);
    FakeLineReceive(burst);
    EXPECT_EQ(ComRing().Count, 1024);
    // Reading has to refill the ring: the 1976 bytes still on the line must follow the first 1024
    // without a gap as room appears.
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(ComReadByte(), i % 251) << i;
    EXPECT_FALSE(ComDataReady());
}

TEST(ComSend, ASlowLineGetsEveryByteInOrderAndTheEndOfTheCallDropsWhatItCannotTake) {
    StartDoorForTest(true, MonoAnsiDisplay);
    // With its line end the text is 13 bytes, so four go out in each of ticks 0, 1 and 2 and the
    // last one waits for tick 3.
    FakeLine().BytesPerTick = 4;
    DoorWrite("hello world", true);
    EXPECT_EQ(TakeSent(), "hello world\r\n");
    EXPECT_EQ(FakeLine().SentTicks, (std::vector<uint32_t>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3}));
    Door.Ending = true;
    DoorWrite("goodbye", false);
    EXPECT_EQ(TakeSent(), "goo");  // the rest of tick 3's four bytes; no waiting any more
    EXPECT_EQ(ReadTicks(), 3u);
}

TEST(ComSend, WaitsForClearToSendAndGivesUpAfter60Seconds) {
    StartDoorForTest(true, ColorAnsiDisplay);
    Door.CtsHandshake = true;
    FakeLine().ClearToSend = false;
    FakeLine().RaiseClearToSendAt = 182;  // ten seconds on
    ComSend('x');
    EXPECT_EQ(TakeSent(), "x");
    EXPECT_EQ(ReadTicks(), 182u);

    // The new call starts its clock at zero; otherwise the 182 ticks above would count towards the
    // total checked below.
    StartDoorForTest(true, ColorAnsiDisplay);
    Door.CtsHandshake = true;
    FakeLine().ClearToSend = false;
    EXPECT_TRUE(EndsProgram([] { ComSend('y'); }));
    // 1092 ticks of waiting for the line plus the 37 of the farewell's pause make 1129.
    EXPECT_NEAR(ReadTicks(), 60 * 18.2 + 37, 3);
    EXPECT_EQ(FakeLine().Sent, "");  // the farewell could not get out either
}

TEST(ComSend, AFarewellOverADeadLineEndsOnceWithoutCallingItselfAgain) {
    StartDoorForTest(true, ColorAnsiDisplay);
    FakeLine().Accepting = false;
    // A lost carrier cuts the wait short. A line that merely stalls would hold the send for its 60
    // seconds first, about 1092 ticks more than the check below allows.
    FakeLine().Carrier = false;
    int ends = 0;
    try {
        DoorWrite("lost", true);
    } catch (const ProgramEnd&) {
        ++ends;
    }
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(ReadTicks(), 37u);  // straight to the farewell's pause
    EXPECT_EQ(FakeLine().Sent, "");
}

}  // namespace
