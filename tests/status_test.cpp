#include "door/status.h"

#include <gtest/gtest.h>

#include "door/output.h"
#include "door/session.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "support/call.h"

namespace {

TEST(StatusRows, Row25HoldsSecurityTimeAndModeInColumns) {
    StartDoorForTest(false, ColorAnsiDisplay);
    Door.SecurityLevel = 100;
    Door.TimeLimit = 9;
    Door.DisplayModeName = "[Color ANSI]";
    Door.StatusLine1 = "John Smith of Springfield, IL at Console";
    UpdateStatusLine();
    const std::string expected = std::string("Security: 100   Time left: 9    [Color ANSI] \xB3 [F1] Shell - [F2] Chat");
    EXPECT_EQ(Door.StatusLine2, expected + std::string(79 - expected.size(), ' '));
    const LocalScreen& s = HostScreen();
    EXPECT_EQ(RowText(s, 25), expected + std::string(80 - expected.size(), ' '));
    EXPECT_EQ(RowText(s, 25)[45], '\xB3');  // column 46
    EXPECT_EQ(RowText(s, 24).substr(0, 40), "John Smith of Springfield, IL at Console");
    for (int column : {1, 40, 79}) {
        EXPECT_EQ(AttrAt(s, column, 24), 0x70);
        EXPECT_EQ(AttrAt(s, column, 25), 0x70);
    }
    EXPECT_EQ(AttrAt(s, 80, 25), 0x07);  // 79 characters: the last column is never written
    EXPECT_EQ(s.Row, 0);  // cursor put back where it was
    EXPECT_EQ(s.Column, 0);
}

TEST(StatusRows, RedrawnOnlyWhenTheirTextChanges) {
    StartDoorForTest(false, ColorAnsiDisplay);
    Door.TimeLimit = 10;
    Door.DisplayModeName = "[Mono ANSI]";
    Door.StatusLine1 = "caller";
    UpdateStatusLine();
    LocalScreen& s = HostScreen();
    ScreenCell(s, 0, 24).Char = '#';  // a mark the next unchanged draw would overwrite
    UpdateStatusLine();
    EXPECT_EQ(ScreenCell(s, 0, 24).Char, '#');
    AdvanceManualClock(static_cast<uint32_t>(61 * 18.21));  // a minute less left
    UpdateStatusLine();
    EXPECT_EQ(RowText(s, 25).substr(0, 30), "Security: 0     Time left: 9  ");
    DrawStatusLines(true);
    EXPECT_EQ(ScreenCell(s, 0, 23).Char, 'c');
}

// The caller's colours and a picture's own clear screen never reach the operator's rows,
// and the caller's text goes on in its own colours after them.
TEST(StatusRows, AlwaysBlackOnLightGreyWhateverCameBefore) {
    ScratchDirectory dir;
    dir.Write("LOUD.ANS", "\x1b[1;5;33;44m\x1b[2JBoard\r\n");
    StartDoorForTest(true, ColorAnsiDisplay);
    Door.StatusLine1 = "caller";
    Door.StatusLine2 = "status";
    DrawStatusLines(true);
    const LocalScreen& s = HostScreen();
    auto rowsAreGrey = [&](const char* when) {
        for (int column : {1, 7, 79}) {
            EXPECT_EQ(AttrAt(s, column, 24), 0x70) << when << " column " << column;
            EXPECT_EQ(AttrAt(s, column, 25), 0x70) << when << " column " << column;
        }
        EXPECT_EQ(RowText(s, 24).substr(0, 6), "caller") << when;
        EXPECT_EQ(RowText(s, 25).substr(0, 7), "changed") << when;
    };
    DoorWriteColor(0, 14, 1, "bright blinking", false);  // bold and blink on at the console
    Door.StatusLine2 = "changed";
    DrawStatusLines(false);
    rowsAreGrey("after bold blinking text");
    DoorWrite("!", false);
    EXPECT_EQ(AttrAt(s, 16, 1), 0x8E);  // the caller's text keeps its colours after the rows
    DoorWriteColor(0, 4, 0, "dark", false);
    DrawStatusLines(true);
    rowsAreGrey("after dark text");
    DoorShowFile("LOUD.ANS");
    rowsAreGrey("after a picture that clears the screen");
    EXPECT_EQ(RowText(s, 1).substr(0, 5), "Board");
    DoorWrite("x", false);
    EXPECT_EQ(AttrAt(s, 1, 2), 0x9E);  // still the picture's bold blinking yellow on blue
}

TEST(StatusRows, NothingBeforeTheGameFillsThem) {
    StartDoorForTest(false, ColorAnsiDisplay);
    DrawStatusLines(true);
    EXPECT_EQ(RowText(HostScreen(), 25), std::string(80, ' '));
}

}  // namespace
