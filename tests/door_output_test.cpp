/*
 * Checks the door's output on both of its ways out: the bytes sent to the caller and the
 * characters, colours and cursor of the local screen. A test starts a call as remote or local in
 * one display mode, calls an output function, then compares TakeSent with the expected escape
 * sequences and reads the screen through RowText and AttrAt. TakeSent also empties what it
 * returns, so several checks in a row each see just the bytes since the last one. Colour and
 * cursor state carry over between calls until the next StartDoorForTest.
 */
#include "door/output.h"

#include <gtest/gtest.h>

#include "door/session.h"
#include "door/status.h"
#include "platform/host.h"
#include "support/call.h"

namespace {

const std::string E = "\x1b";

// One reset goes out for bold being off and one for blink being off: 7 on 0 sends two, 14 sends
// one, and blinking 12 none. Foregrounds from 8 up are the dark colour plus bold, so 14 is 6 and
// becomes 33 with 1. Colour numbers are in PC order, which is why 4 is sent as 31 and background 1
// as 44.
TEST(DoorWriteColor, SequencesInColorAnsi) {
    struct Case {
        int Background, Foreground, Blink;
        std::string Before;
    } cases[] = {
        {0, 7, 0, E + "[0m" + E + "[0m" + E + "[37;40m"}, {0, 14, 0, E + "[0m" + E + "[33;40;1m"},
        {0, 4, 1, E + "[0m" + E + "[31;40;5m"},           {0, 12, 1, E + "[31;40;1;5m"},
        {7, 0, 0, E + "[0m" + E + "[0m" + E + "[30;47m"}, {1, 15, 0, E + "[0m" + E + "[37;44;1m"},
        {15, 0, 0, E + "[0m" + E + "[0m" + E + "[30;47m"},  // a bright background shows as its dark form
    };
    for (const Case& c : cases) {
        StartDoorForTest(true, ColorAnsiDisplay);
        DoorWriteColor(c.Background, c.Foreground, c.Blink, "x", false);
        EXPECT_EQ(TakeSent(), c.Before + "x") << c.Background << "/" << c.Foreground << "/" << c.Blink;
    }
}

TEST(DoorWriteColor, OnlyTheTextOutsideColorAnsiAndNothingForBadColours) {
    for (int mode : {AsciiDisplay, MonoAnsiDisplay}) {
        StartDoorForTest(true, mode);
        DoorWriteColor(0, 15, 0, "x", true);
        EXPECT_EQ(TakeSent(), "x\r\n");
    }
    StartDoorForTest(true, ColorAnsiDisplay);
    // 16 is one past the last colour. The whole write is dropped, text and line end included, on
    // the line as well as on the screen.
    DoorWriteColor(0, 16, 0, "x", true);
    EXPECT_EQ(TakeSent(), "");
    EXPECT_EQ(Door.CurrentForeground, 16);  // still recorded
    EXPECT_EQ(RowText(HostScreen(), 1)[0], ' ');
}

TEST(DoorWrite, CallerAndLocalScreenGetTheSameBytes) {
    StartDoorForTest(true, ColorAnsiDisplay);
    // The arguments are column, then row, while the sequence sent has the row first.
    DoorGotoXY(26, 23);
    DoorWriteColor(1, 15, 0, "Hi", true);
    EXPECT_EQ(TakeSent(), E + "[23;26H" + E + "[0m" + E + "[37;44;1mHi\r\n");
    // The line end on row 23 scrolled the text rows by one.
    EXPECT_EQ(RowText(HostScreen(), 22).substr(25, 2), "Hi");
    // The attribute holds the background in its high four bits and the foreground in the low four:
    // 1 and 15 make 0x1F.
    EXPECT_EQ(AttrAt(HostScreen(), 26, 22), 0x1F);
}

TEST(DoorWrite, LocalModeSendsNothingToTheLine) {
    StartDoorForTest(false, ColorAnsiDisplay);
    DoorWrite("local", true);
    EXPECT_EQ(TakeSent(), "");
    EXPECT_EQ(RowText(HostScreen(), 1).substr(0, 5), "local");
}

TEST(DoorWrite, TextStaysAboveTheStatusRows) {
    StartDoorForTest(false, ColorAnsiDisplay);
    // The status lines have rows 24 and 25, which leaves rows 1 to 23 for text.
    Door.StatusLine1 = "status one";
    Door.StatusLine2 = "status two";
    DoorClearScreen();
    DoorWrite("first", true);
    DoorGotoXY(1, 23);
    DoorWrite("last", true);  // the line feed on row 23 scrolls rows 1..23 only
    const LocalScreen& s = HostScreen();
    EXPECT_EQ(RowText(s, 22).substr(0, 4), "last");
    // The new row is filled with zero bytes, not blanks, so a comparison with spaces would fail
    // here.
    EXPECT_EQ(RowText(s, 23), std::string(80, '\0'));  // the scrolled-in row is black on black
    EXPECT_EQ(AttrAt(s, 1, 23), 0);
    EXPECT_EQ(RowText(s, 24).substr(0, 10), "status one");
    EXPECT_EQ(RowText(s, 25).substr(0, 10), "status two");
    EXPECT_EQ(DoorWhereY(), 23);
    EXPECT_EQ(DoorWhereX(), 1);
    EXPECT_EQ(RowText(s, 1).substr(0, 5), std::string(5, ' '));  // "first" scrolled off row 1
}

TEST(DoorWrite, EmptyWriteBringsACursorOnAStatusRowBack) {
    StartDoorForTest(false, ColorAnsiDisplay);
    DoorGotoXY(1, 3);
    DoorWrite("keep", false);
    // Puts the cursor on the first status row. The empty write then scrolls the text up by one, so
    // "keep" goes from row 3 to row 2, and sets the cursor on row 23 in the same column.
    DoorPlaceCursor(7, 24);
    DoorWrite("", false);
    EXPECT_EQ(DoorWhereY(), 23);
    EXPECT_EQ(DoorWhereX(), 7);
    EXPECT_EQ(RowText(HostScreen(), 2).substr(0, 4), "keep");  // one scroll
}

TEST(DoorWrite, StripBellKeepsBellsOffTheLocalScreenOnly) {
    StartDoorForTest(true, ColorAnsiDisplay);
    Door.StripBell = true;
    DoorWrite("a\ab", false);
    // The caller still gets the bell; the setting is about the local screen.
    EXPECT_EQ(TakeSent(), "a\ab");
    EXPECT_EQ(HostScreen().Bells, 0);
    EXPECT_EQ(RowText(HostScreen(), 1).substr(0, 2), "ab");
    Door.StripBell = false;
    DoorWrite("\a", false);
    EXPECT_EQ(HostScreen().Bells, 1);
}

TEST(DoorOutput, CursorAndBoxOperations) {
    StartDoorForTest(true, ColorAnsiDisplay);
    DoorGotoXY(26, 23);
    EXPECT_EQ(TakeSent(), E + "[23;26H");
    // A move by 0 sends nothing, since terminals take a count of 0 as 1. A move by 1 leaves the
    // count out.
    DoorCursorRight(0);
    EXPECT_EQ(TakeSent(), "");
    DoorCursorRight(1);
    EXPECT_EQ(TakeSent(), E + "[C");
    DoorCursorRight(12);
    EXPECT_EQ(TakeSent(), E + "[12C");
    DoorCursorLeft(3);
    EXPECT_EQ(TakeSent(), E + "[3D");
    DoorBackOver(' ', 2);
    EXPECT_EQ(TakeSent(), "\b \b\b \b");
    // Blanking a rectangle works on the local screen alone.
    DoorBlankRect(5, 3, 4, 2);
    EXPECT_EQ(TakeSent(), "");

    // Columns 10 to 70 are 61 wide, so 59 remain between the sides, and rows 7 to 17 are the ones
    // with sides.
    DoorDrawBox(10, 6, 70, 18, true);
    std::string expected = E + "[6;10H\xC9" + std::string(59, '\xCD') + "\xBB";
    for (int row = 7; row <= 17; ++row)
        expected += E + "[" + std::to_string(row) + ";10H\xBA" + std::string(59, ' ') + "\xBA";
    expected += E + "[18;10H\xC8" + std::string(59, '\xCD') + "\xBC";
    EXPECT_EQ(TakeSent(), expected);
    EXPECT_EQ(RowText(HostScreen(), 18).substr(9, 61), "\xC8" + std::string(59, '\xCD') + "\xBC");

    // Without the fill the cursor moves over the two inner columns, which leaves what is already
    // shown inside the box.
    DoorDrawBox(1, 1, 4, 3, false);
    EXPECT_EQ(TakeSent(), E + "[1;1H\xC9\xCD\xCD\xBB" + E + "[2;1H\xBA" + E + "[2C\xBA" + E + "[3;1H\xC8\xCD\xCD\xBC");
}

TEST(DoorOutput, SaveAndRestoreCursor) {
    StartDoorForTest(true, ColorAnsiDisplay);
    DoorGotoXY(12, 7);
    DoorSaveCursor();
    DoorGotoXY(1, 20);
    DoorRestoreCursor();
    // The caller's terminal keeps the position itself, so the restore sends no coordinates; the
    // local cursor has to go back to the same place.
    EXPECT_EQ(TakeSent(), E + "[7;12H" + E + "[s" + E + "[20;1H" + E + "[u");
    EXPECT_EQ(DoorWhereX(), 12);
    EXPECT_EQ(DoorWhereY(), 7);
}

TEST(DoorOutput, ClearScreenSendsColourAndClearInEveryMode) {
    StartDoorForTest(true, MonoAnsiDisplay);
    DoorClearScreen();
    // Without colour just the clear is sent. In colour, 7 on 0 is set first, so the screen is
    // cleared in those colours.
    EXPECT_EQ(TakeSent(), E + "[2J");
    StartDoorForTest(true, ColorAnsiDisplay);
    DoorClearScreen();
    EXPECT_EQ(TakeSent(), E + "[0m" + E + "[0m" + E + "[37;40m" + E + "[2J");
}

TEST(DoorShowFile, SendsTheBytesAsStored) {
    // Becomes the current directory, which is where DoorShowFile finds the files by bare name,
    // whatever their letter case.
    ScratchDirectory dir;
    dir.Write("Six.Ans", std::string(600, 'a'));
    dir.Write("Lines.Ans", "ab\r\ncd\re");
    StartDoorForTest(true, MonoAnsiDisplay);
    DoorShowFile("SIX.ANS");
    EXPECT_EQ(TakeSent(), E + "[2J" + E + "[1;1H" + std::string(600, 'a'));
    DoorShowFile("lines.ans");
    // The lone carriage return and the missing last line end are passed on unchanged.
    EXPECT_EQ(TakeSent(), E + "[2J" + E + "[1;1Hab\r\ncd\re");
    DoorShowFile("NOPE.ANS");
    // The screen is cleared before the file is looked for, so a missing file still costs the clear
    // but not the move to the top.
    EXPECT_EQ(TakeSent(), E + "[2JNOPE.ANS NOT found!\r\n");
}

TEST(DoorShowFile, EndsAtCtrlZSoTheEditorsRecordBehindItIsNeverShown) {
    ScratchDirectory dir;
    const std::string picture = E + "[0;1;33mBoard\r\n";
    dir.Write("ART.ANS", picture + "\x1a" + "SAUCE00My Board                        Artist" + std::string(60, ' ') + "IBM VGA");
    StartDoorForTest(true, MonoAnsiDisplay);
    DoorShowFile("ART.ANS");
    // Sending stops before the Ctrl-Z, so neither that byte nor the record after it reaches the
    // caller or row 2 of the local screen.
    EXPECT_EQ(TakeSent(), E + "[2J" + E + "[1;1H" + picture);
    EXPECT_EQ(RowText(HostScreen(), 2), std::string(80, ' '));
}

TEST(DoorShowFile, FilesBeyond64KAreSentWhole) {
    ScratchDirectory dir;
    std::string big;
    // A length past 65535 does not fit 16 bits. The letters repeat every 26 bytes, which does not
    // divide 65536, so a block sent twice or left out there would shift the pattern.
    for (int i = 0; i < 70000; ++i) big += static_cast<char>('a' + i % 26);
    dir.Write("BIG.ANS", big);
    StartDoorForTest(true, MonoAnsiDisplay);
    DoorShowFile("BIG.ANS");
    std::string sent = TakeSent();
    // The 10 bytes are the clear (4) and the move to the top left (6).
    ASSERT_EQ(sent.size(), 70000u + 10u);
    EXPECT_EQ(sent.substr(10), big);
}

// The four writes build on each other: whether a reset is needed depends on the bold and blink the
// writes before left on, so their order matters.
TEST(DoorLocalColor, ResetsOnlyWhenAnAttributeMustGoOff) {
    StartDoorForTest(false, ColorAnsiDisplay);
    LocalScreen& s = HostScreen();
    DoorLocalColor(7, 0, 0, "a", false);  // bold and blink believed on: one reset
    EXPECT_EQ(s.Attr, 0x70);
    EXPECT_FALSE(Door.LocalBold);
    DoorLocalColor(0, 14, 0, "b", false);  // adds bold
    EXPECT_TRUE(Door.LocalBold);
    EXPECT_EQ(s.Attr, 0x0E);
    DoorLocalColor(0, 12, 0, "c", false);  // bold stays, no reset
    EXPECT_EQ(s.Attr, 0x0C);
    DoorLocalColor(0, 4, 0, "d", false);  // bold must go: reset
    EXPECT_EQ(s.Attr, 0x04);
    EXPECT_EQ(TakeSent(), "");
}

}  // namespace
