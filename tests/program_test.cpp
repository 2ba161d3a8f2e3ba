// Whole calls, from the BBS's start of the door to its end.
#include "game/program.h"

#include <gtest/gtest.h>

#include "door/text.h"
#include "support/call.h"

namespace {

const std::string E = "\x1b";

std::string Colour(int background, int foreground, int blink) {
    bool bold = foreground >= 8;
    const int fg[8] = {30, 34, 32, 36, 31, 35, 33, 37};
    const int bg[8] = {40, 44, 42, 46, 41, 45, 43, 47};
    std::string s = E + "[";
    if (!bold) s += "0m" + E + "[";
    if (blink == 0) s += "0m" + E + "[";
    s += std::to_string(fg[foreground & 7]) + ";" + std::to_string(bg[background & 7]);
    if (bold) s += ";1";
    if (blink) s += ";5";
    return s + "m";
}

std::string Clear() { return Colour(0, 7, 0) + E + "[2J"; }

const std::string DisplayChoice =
    E + "[2J" + "Morvath Software Ltd. Sillwick V1.01\r\nChoose a display option:\r\n" + std::string(44, '\xCD') +
    "\r\n[A] - ASCII only         - No Color/Graphics\r\n[M] - Mono Graphics      - No Color\r\n"
    "[C] - Color Graphics     - Color & Graphics\r\n\r\nChoice: ";

std::string MainMenuBytes() {
    std::string s = Clear();
    s += E + "[2;1H" + Colour(0, 14, 0) + CenterText("Tavorell-SN, Version 1.70 15 January 1993", 78) + "\r\n";
    s += E + "[7;5H" + Colour(0, 12, 0) + std::string(71, '\xCD') + "\r\n";
    s += E + "[9;36H" + Colour(1, 15, 0) + "Main Menu\r\n" + Colour(0, 0, 0) + " ";
    struct {
        int Row;
        char Key;
        const char* Text;
    } entries[] = {{11, 'J', " - Join/Create a game"}, {12, 'T', " - Take your Turn"}, {13, 'D', " - Display Game."},
                   {14, 'I', " - Instructions."},      {15, 'H', " - Hall of Fame."},  {16, 'S', " - Statistics."},
                   {17, 'L', " - Leave Game."},        {19, 'Q', " - Quit to BBS"}};
    for (const auto& e : entries) {
        s += E + "[" + std::to_string(e.Row) + ";28H" + Colour(0, 14, 0) + "[" + Colour(0, e.Key == 'Q' ? 12 : 15, 0) +
             e.Key + Colour(0, 14, 0) + "]" + Colour(0, 15, 0) + e.Text + "\r\n";
    }
    return s;
}

std::string FarewellBytes(const std::string& name, const std::string& bbs) {
    return Clear() + E + "[5;10H" + Colour(0, 14, 0) + " I hope you enjoyed your stay, " + Colour(0, 15, 0) + name +
           "\r\n" + E + "[7;10H" + Colour(0, 9, 0) + " Now returning to -  " + Colour(0, 14, 0) + bbs + "\r\n" + E +
           "[2J";
}

class Call : public ::testing::Test {
protected:
    ScratchDirectory dir;
};

TEST_F(Call, RemoteCallerSeesTheDisplayChoiceTheMenuAndTheFarewell) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "JOHN SMITH", 60));
    CallResult call = RunCall({"-S"}, {Caller("x"), Caller("\r"), Caller("c"), Caller("q")});
    ASSERT_TRUE(call.Ended);
    std::string expected = E + "[1;1H" + DisplayChoice + Colour(0, 1, 0) + "C\r\n" + Clear() + MainMenuBytes() +
                           FarewellBytes("John Smith", "");
    EXPECT_EQ(call.Sent, expected);
}

TEST_F(Call, MainMenuOnTheLocalScreenWithTheStatusRows) {
    dir.Write("DOOR.SYS", DoorSys("COM0:", "john smith", 45, 100));
    CallResult call = RunCall({"-S"}, {Key("c"), Snapshot(), Key("q")});
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(call.Sent, "");  // a local call sends nothing to the line
    ASSERT_EQ(call.Snapshots.size(), 1u);
    const LocalScreen& s = call.Snapshots[0];
    EXPECT_EQ(RowText(s, 2), CenterText("Tavorell-SN, Version 1.70 15 January 1993", 78) +
                                 std::string(80 - 59, ' '));
    EXPECT_EQ(AttrAt(s, 20, 2), 0x0E);
    EXPECT_EQ(RowText(s, 7).substr(4, 71), std::string(71, '\xCD'));
    EXPECT_EQ(AttrAt(s, 5, 7), 0x0C);
    EXPECT_EQ(RowText(s, 9).substr(35, 9), "Main Menu");
    EXPECT_EQ(AttrAt(s, 36, 9), 0x1F);
    EXPECT_EQ(RowText(s, 11).substr(27, 24), "[J] - Join/Create a game");
    EXPECT_EQ(AttrAt(s, 28, 11), 0x0E);
    EXPECT_EQ(AttrAt(s, 29, 11), 0x0F);
    EXPECT_EQ(RowText(s, 19).substr(27, 17), "[Q] - Quit to BBS");
    EXPECT_EQ(AttrAt(s, 29, 19), 0x0C);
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
    std::string expected = E + "[1;1H" + DisplayChoice + "M\r\n" + E + "[2J";
    // Mono: the menu without colour, then the instructions, the wait for Return, the menu again.
    auto mono = [](std::string s) {
        std::string out;
        for (size_t i = 0; i < s.size();) {
            size_t m = s.find('m', i);
            if (s[i] == '\x1b' && m != std::string::npos && s.find('H', i) > m && s.find('J', i) > m) {
                i = m + 1;
                continue;
            }
            out += s[i++];
        }
        return out;
    };
    std::string instructions = E + "[2J" + E + "[1;1HHow to play\r\n" + E + "[23;26HHit [RETURN] to continue....";
    for (int i = 0; i < 28; ++i) instructions += "\b \b";
    expected += mono(menu) + instructions + mono(menu) + mono(FarewellBytes("Ann Lee", ""));
    EXPECT_EQ(call.Sent, expected);
}

TEST_F(Call, MissingInstructionsShowTheErrorLine) {
    dir.Write("DOOR.SYS", DoorSys("COM0:", "Ann Lee", 60));
    CallResult call = RunCall({"-S"}, {Key("c"), Key("I"), Snapshot(), Key("\r"), Key("q")});
    ASSERT_TRUE(call.Ended);
    const LocalScreen& s = call.Snapshots.at(0);
    EXPECT_EQ(RowText(s, 3).substr(14, 44), "ERROR - VORNINST.ANS MISSING - Inform SysOp!");
    EXPECT_EQ(AttrAt(s, 15, 3), 0x8C);  // light red, blinking
    EXPECT_EQ(RowText(s, 23).substr(25, 28), "Hit [RETURN] to continue....");
}

TEST_F(Call, AsciiCallerIsTurnedAway) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    CallResult call = RunCall({"-S"}, {Caller("a")});
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(call.Sent, E + "[1;1H" + DisplayChoice + "A\r\n" + E + "[2JThis game requires ANSI graphics, sorry." +
                             E + "[2J");
    EXPECT_NEAR(call.Ticks, 37, 3);
}

TEST_F(Call, NoDropFileMeansALocalCallWithNoTimeThatEndsAtTheFirstKey) {
    CallResult call = RunCall({}, {Key("c", 5), Snapshot()});
    ASSERT_TRUE(call.Ended);
    EXPECT_TRUE(call.Snapshots.empty());  // it never waited again
    EXPECT_NEAR(call.Ticks, 5 * 18.2 + 37, 3);
}

TEST_F(Call, TimeRunningOutAtTheMenuEndsTheCall) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 2));
    CallResult call = RunCall({"-S"}, {Caller("c"), Caller("j", 100), Caller("q", 100)});
    ASSERT_TRUE(call.Ended);
    EXPECT_NE(call.Sent.find("Time is up!  Returning to ..."), std::string::npos);
    EXPECT_EQ(call.Sent.find("I hope you enjoyed"), std::string::npos);
}

TEST_F(Call, SigtermEndsTheCallInOrder) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    CallResult call = RunCall({"-S"}, {Caller("c"), RaiseSignal(SIGTERM, 3)});
    ASSERT_TRUE(call.Ended);
    EXPECT_EQ(call.Sent.substr(call.Sent.size() - 4), E + "[2J");
    EXPECT_NEAR(call.Ticks, 3 * 18.2, 2);  // within a tick of the signal
}

}  // namespace
