// The operator's chat with the caller: the split window over the screen, both halves
// typed in turn, wrapped by word and by half, and the screen put back on both sides.
#include "door/chat.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "door/output.h"
#include "door/session.h"
#include "platform/line.h"
#include "support/call.h"
#include "support/painted_screen.h"
#include "support/screens.h"

namespace {

const std::string E = "\x1b";
const std::string Inside(59, ' ');  // the blanks of one row inside the frame

// The window as it opens, up to the operator's colour at the start of his half.
std::string OpeningBytes() {
    std::string s = E + "[s" + LightMagenta + Goto(10, 6) + "\xC9" + std::string(59, '\xCD') + "\xBB";
    for (int row = 7; row <= 17; ++row) s += Goto(10, row) + "\xBA" + Inside + "\xBA";
    s += Goto(10, 18) + "\xC8" + std::string(59, '\xCD') + "\xBC";
    s += Goto(10, 12) + "\xC7" + std::string(59, '\xC4') + "\xB6";
    return s + Goto(12, 6) + Goto(11, 7) + Yellow;
}

// A half goes on to row: it and the row below are blanked (one row when it is the last of
// its half), then the cursor goes to its start.
std::string NextLineBytes(int row, bool lastOfHalf = false) {
    std::string s = Goto(11, row) + Inside;
    if (!lastOfHalf) s += Goto(11, row + 1) + Inside;
    return s + Goto(11, row);
}

class ChatTest : public ::testing::Test {
protected:
    ScratchDirectory dir;
    LocalScreen before;

    ChatTest() { unsetenv("TAVORELL_DROPDIR"); }

    void Start(bool remote, std::vector<ScriptStep> steps) {
        StartDoorForTest(remote, ColorAnsiDisplay, std::move(steps));
        Door.SysopKeysEnabled = true;
        PaintScreen();
        before = HostScreen();
        TakeSent();
    }

    // The chat over the painted screen; afterwards both sides have the screen back.
    void Chat() {
        DoorChat();
        ExpectScreenPutBack(before, "");
        EXPECT_TRUE(dir.Names().empty());  // the image is gone
        EXPECT_TRUE(Door.SysopKeysEnabled);
    }
};

TEST(ChatWindow, GeometryFollowsTheTextRows) {
    struct Case {
        int TextRows, Top, Bottom, Middle;
    } cases[] = {{23, 6, 18, 12}, {25, 6, 20, 13}};
    for (const Case& c : cases) {
        const ChatWindow w = ChatGeometry(c.TextRows);
        EXPECT_EQ(w.Top, c.Top) << c.TextRows;
        EXPECT_EQ(w.Bottom, c.Bottom) << c.TextRows;
        EXPECT_EQ(w.Middle, c.Middle) << c.TextRows;
        EXPECT_EQ(w.Left, 10);
        EXPECT_EQ(w.Right, 70);
        EXPECT_EQ(w.LineWidth, 59);
    }
}

TEST_F(ChatTest, TheWindowOpensOverTheScreenAndTheHalvesTakeTurns) {
    std::string callerSawDuring;
    Start(true, {Snapshot(), Key("Hi"), Caller("Yo"), Key("!"), Snapshot(),
                 RunCheck([&] { callerSawDuring = FakeLine().Sent; }), Key(E)});
    Chat();
    const std::string sent = TakeSent();
    const std::string talk = Yellow + "H" + Yellow + "i" + Goto(11, 13) + Grey + "Y" +
                             Grey + "o" + Goto(13, 7) + Yellow + "!";
    EXPECT_EQ(sent.substr(0, OpeningBytes().size() + talk.size()), OpeningBytes() + talk);
    EXPECT_EQ(sent.substr(sent.size() - 3), E + "[u");  // the caller's cursor back where it was

    const LocalScreen& open = HostSnapshots().at(0);
    EXPECT_EQ(Cells(open, 10, 6, 2), "\xC9\xCD");
    EXPECT_EQ(Cells(open, 12, 6, 19), "Press <ESC> to exit");  // on the operator's screen only
    EXPECT_EQ(AttrAt(open, 12, 6), Attr(0, 15));
    EXPECT_EQ(Cells(open, 10, 12, 61), "\xC7" + std::string(59, '\xC4') + "\xB6");
    EXPECT_EQ(Cells(open, 10, 18, 61), "\xC8" + std::string(59, '\xCD') + "\xBC");
    EXPECT_EQ(AttrAt(open, 10, 6), Attr(0, 13));
    for (int row = 7; row <= 17; ++row) {
        if (row != 12) {
            EXPECT_EQ(Cells(open, 10, row, 61), "\xBA" + Inside + "\xBA") << row;
        }
    }
    EXPECT_EQ(Cells(open, 1, 6, 9), std::string(9, static_cast<char>('A' + 6)));  // beside it the screen stays

    const LocalScreen& typed = HostSnapshots().at(1);
    EXPECT_EQ(Cells(typed, 11, 7, 4), "Hi! ");
    EXPECT_EQ(AttrAt(typed, 11, 7), Attr(0, 14));
    EXPECT_EQ(Cells(typed, 11, 13, 3), "Yo ");
    EXPECT_EQ(AttrAt(typed, 11, 13), Attr(0, 7));
    const LocalScreen caller = CallerView(callerSawDuring);
    EXPECT_EQ(Cells(caller, 12, 6, 19), std::string(19, '\xCD'));
    EXPECT_EQ(Cells(caller, 11, 7, 4), "Hi! ");
    EXPECT_EQ(Cells(caller, 11, 13, 3), "Yo ");
}

TEST_F(ChatTest, AFullRowWrapsByWordInEitherHalf) {
    const std::string a58(58, 'a'), a40(40, 'a'), b18(18, 'b');
    struct Case {
        const char* What;
        bool Operator;
        std::string Typed;
        std::string FirstRow, NextRow;  // the 59 columns inside the frame
        std::string Wrap;               // what goes out from the last letter of the full row on
    } cases[] = {
        {"58 letters without a blank", true, a58 + "b", a58 + " ", "b" + std::string(58, ' '),
         "a" + NextLineBytes(8) + Yellow + Yellow + "b"},
        {"40 letters, a blank and 18 more", true, a40 + " " + b18, a40 + std::string(19, ' '),
         b18 + std::string(41, ' '),
         "b" + E + "[17D" + std::string(17, ' ') + NextLineBytes(8) + Yellow + std::string(17, 'b')},
        {"the caller's 58 letters", false, a58 + "b", a58 + " ", "b" + std::string(58, ' '),
         "a" + NextLineBytes(14) + Grey + Grey + "b"},
        {"the caller's 40 letters, a blank and 18 more", false, a40 + " " + b18, a40 + std::string(19, ' '),
         b18 + std::string(41, ' '),
         "b" + E + "[17D" + std::string(17, ' ') + NextLineBytes(14) + Grey + std::string(17, 'b')},
    };
    for (const Case& c : cases) {
        Start(true, {c.Operator ? Key(c.Typed) : Caller(c.Typed), Snapshot(), Key(E)});
        Chat();
        const int row = c.Operator ? 7 : 13;
        const LocalScreen& typed = HostSnapshots().at(0);
        EXPECT_EQ(Cells(typed, 11, row, 59), c.FirstRow) << c.What;
        EXPECT_EQ(Cells(typed, 11, row + 1, 59), c.NextRow) << c.What;
        EXPECT_NE(TakeSent().find(c.Wrap), std::string::npos) << c.What;
    }
}

TEST_F(ChatTest, AFullHalfStartsAgainAtItsTop) {
    struct Case {
        bool Operator;
        int Top;  // the half's first row; the row after its last is the divider or the frame
        std::string Edge;
    } cases[] = {
        {true, 7, "\xC7" + std::string(59, '\xC4') + "\xB6"},
        {false, 13, "\xC8" + std::string(59, '\xCD') + "\xBC"},
    };
    for (const Case& c : cases) {
        std::string wrapped;
        const std::string typed = "1\r2\r3\r4\r5\r6";
        Start(true, {c.Operator ? Key(typed) : Caller(typed), Snapshot(), RunCheck([&] { wrapped = TakeSent(); }),
                     Key(E)});
        Chat();
        const LocalScreen& local = HostSnapshots().at(0);
        const std::string expected[5] = {"6", "", "3", "4", "5"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Cells(local, 11, c.Top + i, 59), expected[i] + std::string(59 - expected[i].size(), ' '))
                << "row " << c.Top + i;
        EXPECT_EQ(Cells(local, 10, c.Top + 5, 61), c.Edge);
        // Row by row: the last row of the half alone, then back at the top with the row below.
        const std::string tail = NextLineBytes(c.Top + 4, true) + "5" + NextLineBytes(c.Top) + "6";
        std::string plain = wrapped;
        for (std::string colour : {Yellow, Grey})
            for (size_t at; (at = plain.find(colour)) != std::string::npos;) plain.erase(at, colour.size());
        EXPECT_EQ(plain.substr(plain.size() - tail.size()), tail);
    }
}

TEST_F(ChatTest, BackspaceStopsAtTheLeftEdge) {
    Start(true, {RunCheck([] { TakeSent(); }), Key("\b"), RunCheck([] { EXPECT_EQ(TakeSent(), ""); }), Caller("\b"),
                 RunCheck([] { EXPECT_EQ(TakeSent(), Goto(11, 13)); }), Key("ab\b\b\b"),
                 RunCheck([] {
                     EXPECT_EQ(TakeSent(), Goto(11, 7) + Yellow + "a" + Yellow + "b" + "\b \b" +
                                               "\b \b");
                 }),
                 Key("a" + std::string(57, 'c')), Snapshot(), Key(E)});
    Chat();
    // The erased letters left the row's text too: it wraps at its 58th letter, not before.
    const LocalScreen& typed = HostSnapshots().at(0);
    EXPECT_EQ(Cells(typed, 11, 7, 59), "a" + std::string(57, 'c') + " ");
    EXPECT_EQ(Cells(typed, 11, 8, 59), Inside);
    EXPECT_EQ(typed.Column, 10);  // column 11 of row 8
    EXPECT_EQ(typed.Row, 7);
}

TEST_F(ChatTest, OnlyTheOperatorsEscapeEndsIt) {
    Start(true, {Caller(E), Key("\x1bOQ"), Key("x"), Snapshot(), Key(E)});
    Chat();
    const LocalScreen& typed = HostSnapshots().at(0);
    EXPECT_EQ(Cells(typed, 11, 7, 2), "x ");
    EXPECT_EQ(Cells(typed, 11, 13, 59), Inside);  // the caller's ESC writes nothing
    const std::string sent = TakeSent();
    const std::string divider = Goto(10, 12) + "\xC7";
    EXPECT_EQ(sent.find(divider), sent.rfind(divider));  // F2 inside the chat opens no second one
}

TEST_F(ChatTest, ALocalCallIsRefusedForTwoSecondsWithoutReadingAKey) {
    Start(false, {Snapshot(), Key("x")});
    const uint32_t start = ReadClockTicks();
    Chat();
    EXPECT_GE(ReadClockTicks() - start, 37u);
    EXPECT_LE(ReadClockTicks() - start, 38u);
    const LocalScreen& refused = HostSnapshots().at(0);
    EXPECT_EQ(Cells(refused, 11, 7, 28), "You cannot talk to yourself!");
    EXPECT_EQ(AttrAt(refused, 11, 7), Attr(0, 14));
    EXPECT_EQ(Cells(refused, 12, 6, 19), "Press <ESC> to exit");
    ASSERT_TRUE(HostKeyWaiting());  // the key is still there for the game
    EXPECT_EQ(HostTakeKey().Code, 'x');
}

// F2 in the middle of a call: the chat over the main menu, then the menu back on both
// screens and the status rows as they were.
TEST(ChatCall, TheOperatorsF2OverTheMenuPutsItBackOnBothScreens) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    std::string callerSaw;
    const CallResult call = RunCall({"-S"}, {Caller("c"), Snapshot(), Key("\x1bOQ"), Key("Hello"), Caller("Hi"),
                                             Snapshot(), Key(E), Snapshot(),
                                             RunCheck([&] { callerSaw = FakeLine().Sent; }), Caller("q")});
    ASSERT_TRUE(call.Ended);
    const LocalScreen &menu = call.Snapshots.at(0), &chat = call.Snapshots.at(1), &after = call.Snapshots.at(2);
    EXPECT_EQ(Cells(chat, 11, 7, 6), "Hello ");
    EXPECT_EQ(Cells(chat, 11, 13, 3), "Hi ");
    EXPECT_EQ(after.Cells, menu.Cells);
    EXPECT_EQ(after.Column, menu.Column);
    EXPECT_EQ(after.Row, menu.Row);
    EXPECT_EQ(TextArea(CallerView(callerSaw)), TextArea(menu));
    EXPECT_EQ(RowText(after, 25).substr(0, 14), "Security: 100 ");
}

}  // namespace
