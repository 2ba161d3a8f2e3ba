// Whole calls, from the BBS's start of the door to its end.
#include "game/program.h"

#include <gtest/gtest.h>

#include "door/text.h"
#include "support/call.h"
#include "support/screens.h"

namespace {

const std::string E = "\x1b";

const std::string DisplayChoice = DisplayChoiceBytes();

// Each test writes the drop file and data files it needs, scripts one call through RunCall, and
// then checks the bytes sent to the line, the screen snapshots or the elapsed ticks. Ended is
// asserted first, because the other results mean little for a call that never finished.
class Call : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for every test, so files from one test do not reach the
    // next. The test without a drop file depends on this.
    ScratchDirectory dir;
};

TEST_F(Call, RemoteCallerSeesTheDisplayChoiceTheMenuAndTheFarewell) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "JOHN SMITH", 60));
    // The x and Return come before the c but add nothing to the expected bytes: a key that is no
    // choice is neither echoed nor taken as a default.
    CallResult call = RunCall({"-S"}, {Caller("x"), Caller("\r"), Caller("c"), Caller("q")});
    ASSERT_TRUE(call.Ended);
    // The start-up's clear, then the daily maintenance's: its first run only writes MAINT.DAT.
    std::string expected = E + "[1;1H" + DisplayChoice + Blue + "C\r\n" + Clear() + Clear() + MainMenuBytes() +
                           FarewellBytes("John Smith", "");
    EXPECT_EQ(call.Sent, expected);
}

// The line holds back what the ring has no room for, so the q after the burst counts.
TEST_F(Call, ABurstOfKeysLongerThanTheRingLosesNone) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    CallResult call = RunCall({"-S"}, {Caller("c"), Caller(std::string(3000, 'x') + "q")});
    ASSERT_TRUE(call.Ended);
    // Only the tail is compared. Had the q been lost, the output would not end in the farewell.
    EXPECT_EQ(call.Sent.substr(call.Sent.size() - FarewellBytes("Ann Lee", "").size()), FarewellBytes("Ann Lee", ""));
}

TEST_F(Call, MainMenuOnTheLocalScreenWithTheStatusRows) {
    dir.Write("DOOR.SYS", DoorSys("COM0:", "john smith", 45, 100));
    CallResult call = RunCall({"-S"}, {Key("c"), Snapshot(), Key("q")});
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(call.Sent, "");  // a local call sends nothing to the line
    ASSERT_EQ(call.Snapshots.size(), 1u);
    const LocalScreen& s = call.Snapshots[0];
    // The title has 41 characters; centred in 78 columns it gets 18 blanks before it and ends at
    // column 59, which leaves 80 - 59 blanks to fill the row.
    EXPECT_EQ(RowText(s, 2), CenterText("Tavorell-SN, Version 1.70 15 January 1993", 78) +
                                 std::string(80 - 59, ' '));
    EXPECT_EQ(AttrAt(s, 20, 2), 0x0E);
    EXPECT_EQ(RowText(s, 7).substr(4, 71), std::string(71, '\xCD'));
    EXPECT_EQ(AttrAt(s, 5, 7), 0x0C);
    // RowText is a string counted from 0, while AttrAt counts columns from 1: offset 35 here is
    // column 36 in the attribute check that follows.
    EXPECT_EQ(RowText(s, 9).substr(35, 9), "Main Menu");
    EXPECT_EQ(AttrAt(s, 36, 9), 0x1F);
    EXPECT_EQ(RowText(s, 11).substr(27, 24), "[J] - Join/Create a game");
    EXPECT_EQ(AttrAt(s, 28, 11), 0x0E);
    EXPECT_EQ(AttrAt(s, 29, 11), 0x0F);
    EXPECT_EQ(RowText(s, 19).substr(27, 17), "[Q] - Quit to BBS");
    EXPECT_EQ(AttrAt(s, 29, 19), 0x0C);
    // The name part is padded to 44 and the part from the bar on takes 21, so the text ends at
    // column 65.
    EXPECT_EQ(RowText(s, 24), PadRight("John Smith of Springfield, IL at Console", 44) + " \xB3 Tavorell - SN 1.70" +
                                  std::string(80 - 65, ' '));
    EXPECT_EQ(RowText(s, 25).substr(0, 79),
              PadRight("Security: 100   Time left: 45   [Color ANSI] \xB3 [F1] Shell - [F2] Chat", 79));
    EXPECT_EQ(AttrAt(s, 1, 24), 0x70);
    EXPECT_EQ(AttrAt(s, 79, 25), 0x70);
}

TEST_F(Call, MenuKeysInEitherCaseOthersIgnored) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    dir.Write("VORNINST.ANS", "How to play\r\n");
    CallResult call = RunCall({"-S"}, {Caller("m"), Caller("x"), Caller("\r"), Caller("i"), Caller("\r"), Caller("Q")});
    ASSERT_TRUE(call.Ended);
    const std::string menu = MainMenuBytes();
    std::string expected = E + "[1;1H" + DisplayChoice + "M\r\n" + E + "[2J" + E + "[2J";
    // Mono: the menu without colour, then the instructions, the wait for Return, the menu again.
    std::string instructions = E + "[2J" + E + "[1;1HHow to play\r\n" + E + "[23;26HHit [RETURN] to continue....";
    // The prompt is 28 characters long, and each backspace, blank, backspace wipes one of them
    // from the right. A change to the prompt's text must change this count too.
    for (int i = 0; i < 28; ++i) instructions += "\b \b";
    expected += WithoutColour(menu) + instructions + WithoutColour(menu) + WithoutColour(FarewellBytes("Ann Lee", ""));
    EXPECT_EQ(call.Sent, expected);
}

TEST_F(Call, MissingInstructionsShowTheErrorLine) {
    dir.Write("DOOR.SYS", DoorSys("COM0:", "Ann Lee", 60));
    dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
    CallResult call = RunCall({"-S"}, {Key("c"), Key("I"), Snapshot(), Key("\r"), Key("q")});
    ASSERT_TRUE(call.Ended);
    const LocalScreen& s = call.Snapshots.at(0);
    EXPECT_EQ(RowText(s, 3).substr(14, 44), "ERROR - VORNINST.ANS MISSING - Inform SysOp!");
    EXPECT_EQ(AttrAt(s, 15, 3), 0x8C);  // light red, blinking
    // The wait for Return follows the error just as it follows the instructions, and the script's
    // Return then leads back to a menu that takes the q.
    EXPECT_EQ(RowText(s, 23).substr(25, 28), "Hit [RETURN] to continue....");
    // The time stamp is matched exactly, which works only while the scripted call runs on a fixed
    // clock.
    EXPECT_EQ(dir.Read("VORNERR.LOG"),
              "12/16/26 10:00:00 node 1 Ann Lee: VORNINST.ANS: the instructions are not in the data directory\n");
}

TEST_F(Call, AsciiCallerIsTurnedAway) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    CallResult call = RunCall({"-S"}, {Caller("a")});
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(call.Sent, E + "[1;1H" + DisplayChoice + "A\r\n" + E + "[2JThis game requires ANSI graphics, sorry." +
                             E + "[2J");
    // Two seconds at 18.2 ticks each are 36.4, so the refusal stays up about that long before the
    // call ends.
    EXPECT_NEAR(call.Ticks, 37, 3);
}

TEST_F(Call, NoDropFileMeansALocalCallWithNoTimeThatEndsAtTheFirstKey) {
    CallResult call = RunCall({}, {Key("c", 5), Snapshot()});
    ASSERT_TRUE(call.Ended);
    EXPECT_TRUE(call.Snapshots.empty());  // it never waited again
    // The key comes after 5 seconds, or 91 ticks, and the closing two seconds add 37: about 128 in
    // all.
    EXPECT_NEAR(call.Ticks, 5 * 18.2 + 37, 3);
}

TEST_F(Call, TimeRunningOutAtTheMenuEndsTheCall) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 2));
    // With 2 minutes allowed, the j at 100 seconds is still in time, but the q another 100 seconds
    // later is not. The call must therefore end by the clock, without the farewell that a q would
    // bring.
    CallResult call = RunCall({"-S"}, {Caller("c"), Caller("j", 100), Caller("q", 100)});
    ASSERT_TRUE(call.Ended);
    EXPECT_NE(call.Sent.find("Time is up!  Returning to ..."), std::string::npos);
    EXPECT_EQ(call.Sent.find("I hope you enjoyed"), std::string::npos);
}

TEST_F(Call, SigtermEndsTheCallInOrder) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    CallResult call = RunCall({"-S"}, {Caller("c"), RaiseSignal(SIGTERM, 3)});
    ASSERT_TRUE(call.Ended);
    // The last four bytes are the clear sequence itself, so nothing, not even a farewell, follows
    // it.
    EXPECT_EQ(call.Sent.substr(call.Sent.size() - 4), E + "[2J");
    // 3 seconds are 54.6 ticks. A closing pause of two seconds would bring this to about 91 and
    // fail the check.
    EXPECT_NEAR(call.Ticks, 3 * 18.2, 2);  // within a tick of the signal
}

TEST_F(Call, SighupEndsALocalCallLikeALostCarrier) {
    dir.Write("DOOR.SYS", DoorSys("COM0:", "Ann Lee", 60));
    CallResult call = RunCall({"-S"}, {Key("c"), RaiseSignal(SIGHUP, 4)});
    ASSERT_TRUE(call.Ended);
    EXPECT_NEAR(call.Ticks, 4 * 18.2 + 37, 3);  // at once, then the farewell's two seconds
}

TEST_F(Call, QuietSwitchKeepsTheIdleBellOffTheLocalScreenOnly) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    // Both rounds use the same directory and differ only in the switch, so a difference in the
    // local bell count comes from -Q.
    for (bool quiet : {false, true}) {
        std::vector<std::string> arguments = {"-S"};
        if (quiet) arguments.push_back("-Q");
        // The 200 seconds before the q must be long enough for the idle bell to ring, yet short
        // enough that the idle limit has not ended the call.
        CallResult call = RunCall(arguments, {Caller("c"), Snapshot(), Caller("q", 200)});
        ASSERT_TRUE(call.Ended);
        size_t bell = call.Sent.find('\a');
        ASSERT_NE(bell, std::string::npos);  // the caller hears it either way
        const std::string farewell = FarewellBytes("Ann Lee", "");
        EXPECT_EQ(call.Sent.substr(call.Sent.size() - farewell.size()), farewell);  // Q after the bell, not the idle end
        EXPECT_EQ(call.Screen.Bells, quiet ? 0 : 1);
    }
}
}  // namespace
