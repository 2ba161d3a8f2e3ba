/*
 * Feeds bytes to a fresh LocalScreen through ScreenWrite and checks the cells, cursor, attribute
 * and bell count that result. The screen also holds a half-read escape sequence between writes, so
 * a sequence may arrive in pieces and what one write leaves behind affects the next. Column, Row
 * and ScreenCell count from 0, while the escape sequences, RowText and AttrAt count from 1. The
 * last test sends random bytes and checks that the cursor stays on the screen and that output can
 * be brought back to normal.
 */
#include "platform/screen.h"

#include <gtest/gtest.h>

#include <random>

#include "support/call.h"

namespace {

LocalScreen Fresh() { return LocalScreen{}; }

TEST(LocalScreen, WritesAtCursorWithCurrentAttributeAndWrapsAtColumn80) {
    LocalScreen s = Fresh();
    ScreenWrite(s, "\x1b[0;33;44;1mA");
    // Yellow is 6, bold adds 8, and blue as background adds 0x10: 0x1E.
    EXPECT_EQ(ScreenCell(s, 0, 0), (Cell{'A', 0x1E}));
    ScreenWrite(s, "\x1b[1;80HZ");
    EXPECT_EQ(ScreenCell(s, 79, 0).Char, 'Z');
    EXPECT_EQ(s.Column, 0);  // the console wraps as soon as column 80 is written
    EXPECT_EQ(s.Row, 1);
}

TEST(LocalScreen, ControlBytes) {
    LocalScreen s = Fresh();
    ScreenWrite(s, "abc\rX");
    EXPECT_EQ(RowText(s, 1).substr(0, 3), "Xbc");
    // After the X the cursor is in column 2. The first backspace reaches column 1 and the second
    // has nowhere to go, so Y replaces X.
    ScreenWrite(s, "\b\bY");  // backspace moves back without erasing
    EXPECT_EQ(RowText(s, 1).substr(0, 3), "Ybc");
    ScreenWrite(s, "\b\b\b\b\b");
    EXPECT_EQ(s.Column, 0);  // not past column 1
    ScreenWrite(s, "\n");
    EXPECT_EQ(s.Row, 1);
    EXPECT_EQ(s.Column, 0);  // LF alone keeps the column
    ScreenWrite(s, "\a\a");
    EXPECT_EQ(s.Bells, 2);
    EXPECT_EQ(s.Column, 0);
    // The glyph takes one column, and the tab then moves from there to the next stop, 8 columns
    // from the edge.
    ScreenWrite(s, "\x01\t");
    EXPECT_EQ(ScreenCell(s, 0, 1).Char, 1);  // other control codes show their glyph
    EXPECT_EQ(s.Column, 8);
}

TEST(LocalScreen, LineFeedOnRow25ScrollsTheWholeScreen) {
    LocalScreen s = Fresh();
    // The line feed pushes row 1 off the screen, so "top" is lost, "bottom" moves up to row 24 and
    // the cursor stays on row 25.
    ScreenWrite(s, "top\x1b[25;1Hbottom\n");
    EXPECT_EQ(s.Row, 24);
    EXPECT_EQ(RowText(s, 24).substr(0, 6), "bottom");
    EXPECT_EQ(RowText(s, 25), std::string(80, ' '));
    EXPECT_EQ(RowText(s, 1).substr(0, 3), "   ");
}

TEST(LocalScreen, CursorSequences) {
    // A missing or zero number counts as 1, as in [H, [;5H and [0;0H. Moves past an edge stop
    // there: [99;99H ends at 80,25.
    struct Case {
        const char* Bytes;
        int Column, Row;  // 1-based, after the bytes
    } cases[] = {
        {"\x1b[10;20H", 20, 10}, {"\x1b[10;20f", 20, 10}, {"\x1b[H", 1, 1},         {"\x1b[;5H", 5, 1},
        {"\x1b[99;99H", 80, 25}, {"\x1b[0;0H", 1, 1},     {"\x1b[5;5H\x1b[2A", 5, 3}, {"\x1b[5;5H\x1b[A", 5, 4},
        {"\x1b[9A", 1, 1},       {"\x1b[3B", 1, 4},       {"\x1b[40B", 1, 25},      {"\x1b[12C", 13, 1},
        {"\x1b[C", 2, 1},        {"\x1b[90C", 80, 1},     {"\x1b[1;9H\x1b[3D", 6, 1},
        {"\x1b[4;7H\x1b[s\x1b[20;1Hxyz\x1b[u", 7, 4},
        {"\x1b[12;40Hab\x1b[2J", 1, 1},  // clearing homes the cursor, as the console driver does
    };
    for (const Case& c : cases) {
        LocalScreen s = Fresh();
        ScreenWrite(s, c.Bytes);
        // The + 1 leaves the escape byte out of the failure message, so it is not sent to the
        // terminal showing it.
        EXPECT_EQ(s.Column + 1, c.Column) << c.Bytes + 1;
        EXPECT_EQ(s.Row + 1, c.Row) << c.Bytes + 1;
    }
}

TEST(LocalScreen, ClearingUsesTheCurrentAttribute) {
    LocalScreen s = Fresh();
    // The clear starts at the cursor in column 6, so "hello" and its 0x07 stay. Column 6 onward
    // takes the colour just set, white 7 on red 4: 0x47.
    ScreenWrite(s, "hello world\x1b[1;6H\x1b[0;37;41m\x1b[K");
    EXPECT_EQ(RowText(s, 1).substr(0, 11), "hello      ");
    EXPECT_EQ(AttrAt(s, 6, 1), 0x47);
    EXPECT_EQ(AttrAt(s, 5, 1), 0x07);
    ScreenWrite(s, "\x1b[2J");
    EXPECT_EQ(RowText(s, 1), std::string(80, ' '));
    EXPECT_EQ(AttrAt(s, 80, 25), 0x47);
}

TEST(LocalScreen, GraphicRendition) {
    // Bold adds 8 and blinking 0x80 to the colours. Cyan on green is 0x23, which reverse turns
    // into 0x32. In the last case the empty 16th number counts as 0; merged with the dropped 1 it
    // would set bold and give 0x0F.
    struct Case {
        const char* Bytes;
        uint8_t Attr;
    } cases[] = {
        {"\x1b[0m", 0x07},           {"\x1b[37;40m", 0x07},         {"\x1b[0;33;40;1m", 0x0E},
        {"\x1b[31;40;5m", 0x84},     {"\x1b[31;40;1;5m", 0x8C},     {"\x1b[30;47m", 0x70},
        {"\x1b[0;37;44;1m", 0x1F},   {"\x1b[m", 0x07},              {"\x1b[1m\x1b[34m", 0x09},
        {"\x1b[1;31m\x1b[0m", 0x07}, {"\x1b[36;42m\x1b[7m", 0x32},  // reverse swaps the colours
        {"\x1b[1;5;31m\x1b[22;25m", 0x04},
        // 16 parameters are kept and the rest dropped, never merged into the 16th.
        {"\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;33;44m", 0x06},
        {"\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;33;44;1;5m", 0x06},
        {"\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;;1m", 0x07},
    };
    for (const Case& c : cases) {
        LocalScreen s = Fresh();
        ScreenWrite(s, c.Bytes);
        EXPECT_EQ(s.Attr, c.Attr) << c.Bytes + 1;
    }
}

TEST(LocalScreen, SequencesSplitAcrossWritesAndUnknownOnesLeaveNoTrace) {
    LocalScreen s = Fresh();
    ScreenWrite(s, "\x1b");
    ScreenWrite(s, "[3");
    ScreenWrite(s, ";4H");
    EXPECT_EQ(s.Row, 2);
    EXPECT_EQ(s.Column, 3);
    // If a byte of these sequences were printed, or one of them moved the cursor, X would not land
    // in the column where the split sequence left off.
    ScreenWrite(s, "\x1b[?25l\x1b[=7h\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18zX");
    EXPECT_EQ(ScreenCell(s, 3, 2).Char, 'X');
    EXPECT_EQ(s.Column, 4);
}

TEST(LocalScreen, GarbageNeverBreaksLaterOutput) {
    std::mt19937 random(1993);
    for (int round = 0; round < 50; ++round) {
        LocalScreen s = Fresh();
        for (int i = 0; i < 4000; ++i) {
            int pick = static_cast<int>(random() % 6);
            // Half of the picks are an escape, a bracket or a digit, so many sequences get started
            // and then broken off. Purely random bytes would seldom get that far.
            uint8_t byte = pick == 0 ? 27 : pick == 1 ? '[' : pick == 2 ? static_cast<uint8_t>('0' + random() % 10)
                                                                         : static_cast<uint8_t>(random());
            ScreenWrite(s, byte);
            // Checked after each byte, because a position outside these ranges would make the next
            // write miss the screen's cells.
            ASSERT_GE(s.Column, 0);
            ASSERT_LT(s.Column, ScreenColumns);
            ASSERT_GE(s.Row, 0);
            ASSERT_LT(s.Row, ScreenRows);
        }
        // 0x18 cancels a sequence the noise may have left half read. The reset and the clear then
        // remove its colours and characters before "ok" is written.
        ScreenWrite(s, "\x18\x1b[0m\x1b[2J\x1b[5;5Hok");  // any state returns to normal output
        EXPECT_EQ(RowText(s, 5).substr(4, 2), "ok");
    }
}

}  // namespace
