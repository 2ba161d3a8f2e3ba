/*
 * Fills the 23 text rows through the door's own output calls, then checks that whatever covered
 * them has left cells and cursor as they were.
 */
#include "support/painted_screen.h"

#include <gtest/gtest.h>

#include "door/output.h"
#include "door/session.h"
#include "platform/host.h"
#include "platform/line.h"
#include "support/call.h"

void PaintScreen() {
    // Each row takes 30 + 19 + 30 = 79 characters, one short of the 80 columns, so no row wraps.
    for (int row = 1; row <= 23; ++row) {
        DoorGotoXY(1, row);
        DoorWriteColor(row % 8, 15 - row % 16, 0, std::string(30, static_cast<char>('A' + row)), false);
        DoorWriteColor(0, 7, 0, std::string(19, ' '), false);
        DoorWriteColor(row % 3, 9, row % 2, std::string(30, static_cast<char>('a' + row)), false);
    }
    DoorGotoXY(5, 20);
}

std::vector<Cell> TextArea(const LocalScreen& screen) {
    std::vector<Cell> looks = Looks(screen);
    // The first 23 * 80 = 1840 cells are rows 1 to 23.
    looks.resize(23 * 80);
    return looks;
}

void ExpectScreenPutBack(const LocalScreen& before, const std::string& what) {
    const LocalScreen& after = HostScreen();
    EXPECT_EQ(after.Cells, before.Cells) << what;
    EXPECT_EQ(after.Column, before.Column) << what;
    EXPECT_EQ(after.Row, before.Row) << what;
    if (!Door.LocalMode) {
        EXPECT_EQ(TextArea(CallerView(FakeLine().Sent)), TextArea(after)) << what;
    }
}
