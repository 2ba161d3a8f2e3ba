// Screen images: a rectangle of the local screen kept in a file and put back, on the
// local screen alone or drawn again for the caller, beside the node's drop file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "door/output.h"
#include "door/screen_image.h"
#include "door/session.h"
#include "platform/filefaults.h"
#include "platform/host.h"
#include "platform/line.h"
#include "support/call.h"
#include "support/screens.h"

namespace {

// A cell for every place of the screen, no two neighbours alike, every byte used.
Cell Pattern(int column, int row) {
    // The sums wrap at 256: column 79 of row 0 gives 553, stored as 41. Control codes are among
    // the characters, so a save or restore that interpreted bytes instead of copying them would
    // fail.
    return Cell{static_cast<uint8_t>(column * 7 + row * 13), static_cast<uint8_t>(column + row * 3)};
}

// Sets the cells directly, not through the door's output, so nothing goes to the caller and the
// cursor stays where it was.
void Paint(Cell (*cell)(int, int)) {
    for (int row = 0; row < ScreenRows; ++row)
        for (int column = 0; column < ScreenColumns; ++column) ScreenCell(HostScreen(), column, row) = cell(column, row);
}

// Covers the screen with one plain cell, so that whatever a restore puts back, or wrongly touches,
// stands out.
void Scribble() {
    Paint([](int, int) { return Cell{'x', 0x1F}; });
}

class ScreenImageTest : public ::testing::Test {
protected:
    ScratchDirectory dir;
    // The environment and the file faults belong to the whole process, so they are cleared on both
    // sides of a test. The destructor also runs when an ASSERT leaves the test early. With the
    // variable unset, images land in the scratch directory itself.
    ScreenImageTest() { unsetenv("TAVORELL_DROPDIR"); }
    ~ScreenImageTest() override {
        unsetenv("TAVORELL_DROPDIR");
        ClearFileFaults();
    }
};

TEST_F(ScreenImageTest, ARestoredRectangleIsAsItWasAndItsFileIsGone) {
    // Corners count from 1 and are inclusive. Size is 4 bytes of corners and 2 for each cell:
    // columns 22 to 59 and rows 11 to 13 are 38 * 3 cells, so 4 + 228 = 232.
    struct Case {
        const char* Name;
        int Left, Top, Right, Bottom;
        size_t Size;
    } cases[] = {
        {"Screen.Ans", 1, 1, 79, 23, 3638},
        {"SCREEN.IMG", 10, 6, 70, 18, 1590},
        {"WINDOW.IMG", 22, 11, 59, 13, 232},
        {"SCREEN.IMG", 1, 1, 80, 25, 4004},
    };
    for (const Case& c : cases) {
        StartDoorForTest(false, ColorAnsiDisplay);
        Paint(Pattern);
        // Neither the save nor the restore may move the cursor; it is looked at again after both.
        ScreenPlaceCursor(HostScreen(), 33, 7);
        SaveScreenImage(c.Left, c.Top, c.Right, c.Bottom, c.Name);

        // The file's layout: left, top, right and bottom in a byte each, then the cells row by
        // row, character before attribute.
        std::string expected{static_cast<char>(c.Left), static_cast<char>(c.Top), static_cast<char>(c.Right),
                             static_cast<char>(c.Bottom)};
        for (int row = c.Top - 1; row < c.Bottom; ++row)
            for (int column = c.Left - 1; column < c.Right; ++column)
                expected += {static_cast<char>(Pattern(column, row).Char), static_cast<char>(Pattern(column, row).Attr)};
        EXPECT_EQ(expected.size(), c.Size);
        EXPECT_EQ(dir.Read(c.Name), expected) << c.Name;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{c.Name});  // no temporary file stays

        Scribble();
        RestoreScreenImage(c.Name);
        for (int row = 0; row < ScreenRows; ++row)
            for (int column = 0; column < ScreenColumns; ++column) {
                // Corners from 1 become places from 0: the left edge is Left - 1, and Right is the
                // first column outside.
                const bool inside = column >= c.Left - 1 && column < c.Right && row >= c.Top - 1 && row < c.Bottom;
                const Cell expected = inside ? Pattern(column, row) : Cell{'x', 0x1F};
                ASSERT_EQ(ScreenCell(HostScreen(), column, row), expected)
                    << c.Name << " at " << column + 1 << "," << row + 1;
            }
        EXPECT_EQ(HostScreen().Column, 33);
        EXPECT_EQ(HostScreen().Row, 7);
        EXPECT_TRUE(dir.Names().empty()) << c.Name;
    }
}

// Rows of cells for a repaint: text and attribute of each run.
struct CellRun {
    std::string Text;
    uint8_t Attr;
};
using Row = std::vector<CellRun>;

// Reduces a cell to what can be seen of it. A blank shows no foreground, so one drawn in 0x0E and
// one saved as 0x00 must compare equal, although their attributes differ.
Cell LooksOf(Cell cell) {
    LocalScreen one;
    ScreenCell(one, 0, 0) = cell;
    return Looks(one)[0];
}

TEST_F(ScreenImageTest, ARepaintSetsAColourOnlyWhereTheCallerWouldSeeItChange) {
    // Blanks need a new colour only when the background changes. After text in 0x0E, blanks in
    // 0x00 are still on black and nothing is sent; blanks in 0x10 are on blue and need a code.
    // Grey is in use after the clear, so the first case sends no colour at all.
    struct Case {
        const char* What;
        std::vector<Row> Rows;  // from row 1, column 1
        std::string Sent;       // after the clear
    } cases[] = {
        {"a blank row in the colour in use", {{{"      ", 0x07}}}, Goto(1, 1) + "      "},
        {"blanks after text, on its background", {{{"AB", 0x0E}, {"    ", 0x00}}},
         Goto(1, 1) + Yellow + "AB" + "    "},
        {"blanks on another background", {{{"AB", 0x0E}, {"    ", 0x10}}},
         Goto(1, 1) + Yellow + "AB" + BlackOnBlue + "    "},
        {"blinking, bright and blanks on their background", {{{"AB", 0x8C}, {"CD", 0x4F}, {"  ", 0x40}}},
         Goto(1, 1) + BlinkingLightRed + "AB" + WhiteOnRed + "CD" + "  "},
        {"the colour carries over to the next row", {{{"ABCDEF", 0x0E}}, {{"ABCDEF", 0x0E}}},
         Goto(1, 1) + Yellow + "ABCDEF" + Goto(1, 2) + "ABCDEF"},
        {"a blank row after a row that ended on another background",
         {{{"AB", 0x0E}, {"    ", 0x20}}, {{"      ", 0x2F}}, {{"      ", 0x07}}},
         Goto(1, 1) + Yellow + "AB" + BlackOnGreen + "    " + Goto(1, 2) + "      " + Goto(1, 3) +
             Grey + "      "},
        {"bytes a terminal would act on go as blanks", {{{std::string("\x1b\x00\x0d\x0a\x08\x07", 6), 0x07}}},
         Goto(1, 1) + "      "},
    };
    for (const Case& c : cases) {
        StartDoorForTest(true, ColorAnsiDisplay);
        Scribble();
        const int bottom = static_cast<int>(c.Rows.size());
        for (int row = 0; row < bottom; ++row) {
            int column = 0;
            // The column runs on from one run to the next. The runs of a row add up to 6 cells,
            // the width saved below.
            for (const CellRun& run : c.Rows[row])
                for (char ch : run.Text) ScreenCell(HostScreen(), column++, row) = Cell{static_cast<uint8_t>(ch), run.Attr};
        }
        const LocalScreen saved = HostScreen();
        SaveScreenImage(1, 1, 6, bottom, "Screen.Ans");
        DoorClearScreen();
        // Drops the bytes of the clear, so that the next TakeSent holds the repaint alone.
        TakeSent();
        RepaintScreenImage("Screen.Ans");
        EXPECT_EQ(TakeSent(), c.Sent) << c.What;
        // The caller's screen, rebuilt from the bytes sent. It catches a colour left out that the
        // caller would have needed.
        const LocalScreen caller = CallerView(FakeLine().Sent);
        for (int row = 0; row < bottom; ++row)
            for (int column = 0; column < 6; ++column) {
                // The operator sees the saved cells exactly; the caller sees the same.
                EXPECT_EQ(ScreenCell(HostScreen(), column, row), ScreenCell(saved, column, row)) << c.What;
                Cell shown = ScreenCell(saved, column, row);
                // Control codes went out as blanks, so the saved cell is changed in the same way
                // before the two looks are compared.
                if (shown.Char < 32) shown.Char = ' ';  // only such bytes as the fixture has
                EXPECT_EQ(LooksOf(ScreenCell(caller, column, row)), LooksOf(shown))
                    << c.What << " at " << column + 1 << "," << row + 1;
            }
        EXPECT_FALSE(dir.Has("Screen.Ans")) << c.What;
    }
}

TEST_F(ScreenImageTest, OnALocalCallARepaintOnlyCopiesTheCells) {
    StartDoorForTest(false, ColorAnsiDisplay);
    Paint(Pattern);
    const LocalScreen before = HostScreen();
    SaveScreenImage(1, 1, 79, 23, "Screen.Ans");
    Scribble();
    // A place away from the rectangle's corners and end, so that a repaint which moved the cursor
    // would show.
    ScreenPlaceCursor(HostScreen(), 5, 5);
    RepaintScreenImage("Screen.Ans");
    for (int row = 0; row < 23; ++row)
        for (int column = 0; column < 79; ++column)
            ASSERT_EQ(ScreenCell(HostScreen(), column, row), ScreenCell(before, column, row));
    EXPECT_EQ(HostScreen().Column, 5);
    EXPECT_EQ(HostScreen().Row, 5);
    // There is no caller's terminal to draw on, so even a repaint must leave the line empty.
    EXPECT_TRUE(FakeLine().Sent.empty());
    EXPECT_FALSE(dir.Has("Screen.Ans"));
}

// Nothing is painted then, and the output after it is as it would have been; the
// operator learns from the error log why the screen was not put back.
TEST_F(ScreenImageTest, AnImageThatCannotBeWrittenOrReadLeavesTheScreenAsItIs) {
    // Save sets up the trouble and the loop below then tries to put the image back. What counts is
    // that the screen, the line and the file are as stated, and that the log has one line or none.
    struct Case {
        const char* What;
        std::function<void()> Save;  // the image saved, or not, as the case has it
        bool FileLeft;               // a file that is not this call's own stays where it is
        const char* Logged;          // the end of the error log's line, or "" for none
    } cases[] = {
        {"the file cannot be created",
         [] {
             // The fault must be set before the save, which then fails at that step and has to
             // clean up: FileLeft is false.
             FailFileStep(FileStep::Create, ENOSPC);
             SaveScreenImage(1, 1, 79, 23, "Screen.Ans");
         },
         false, "node 0: Screen.Ans: the screen image cannot be written; the screen will not be put back: "
                "No space left on device\n"},
        {"the file cannot be synced",
         [] {
             FailFileStep(FileStep::Sync, EIO);
             SaveScreenImage(1, 1, 79, 23, "Screen.Ans");
         },
         false, "node 0: Screen.Ans: the screen image cannot be written; the screen will not be put back: "
                "Input/output error\n"},
        {"the drop directory is not there",
         [] {
             setenv("TAVORELL_DROPDIR", "no-such-node", 1);
             SaveScreenImage(1, 1, 79, 23, "Screen.Ans");
         },
         false, "node 0: no-such-node/Screen.Ans: the screen image cannot be written; the screen will not be put back: "
                "No such file or directory\n"},
        {"the file torn after it was written",
         [] {
             SaveScreenImage(1, 1, 79, 23, "Screen.Ans");
             // One byte less than the 3638 of a full image, so the corners and nearly all cells
             // are still good. Even so, no part of it may be painted.
             std::filesystem::resize_file("Screen.Ans", 3637);
         },
         false, "node 0: Screen.Ans: the screen image is no longer the one saved; the screen is not put back\n"},
        {"a file this call did not save",
         [] {
             // The bytes are a valid image, but this name was not saved in this call. It is
             // neither shown nor removed, and nothing is logged.
             SaveScreenImage(1, 1, 79, 23, "Other.Img");
             std::filesystem::rename("Other.Img", "Screen.Ans");
         },
         true, ""},
        {"an image already put back",
         [] {
             SaveScreenImage(1, 1, 79, 23, "Screen.Ans");
             // The first repaint uses the image up, so the later attempts find nothing to do and
             // stay silent.
             RepaintScreenImage("Screen.Ans");
         },
         false, ""},
    };
    for (const Case& c : cases) {
        StartDoorForTest(true, ColorAnsiDisplay);
        Paint(Pattern);
        c.Save();
        // With the faults and the directory out of the way, a put-back could work if it were
        // tried. What stops it is the failed save or the state of the file.
        ClearFileFaults();
        unsetenv("TAVORELL_DROPDIR");
        Scribble();
        const LocalScreen before = HostScreen();
        TakeSent();
        // Both ways back are tried in turn. The log is still allowed one line at most, so the
        // second attempt must not report the trouble again.
        RepaintScreenImage("Screen.Ans");
        RestoreScreenImage("Screen.Ans");
        EXPECT_EQ(TakeSent(), "") << c.What;
        EXPECT_TRUE(HostScreen().Cells == before.Cells) << c.What;
        DoorGotoXY(1, 1);
        // Shows that the failed attempts left no trace in the output state: the position and
        // colour go out as usual, and the x after "ok" is still the one from Scribble.
        DoorWriteColor(0, 14, 0, "ok", false);
        EXPECT_EQ(TakeSent(), Goto(1, 1) + Yellow + "ok") << c.What;
        EXPECT_EQ(Cells(HostScreen(), 1, 1, 3), "okx") << c.What;
        EXPECT_EQ(dir.Has("Screen.Ans"), c.FileLeft) << c.What;
        const std::string log = dir.Has("VORNERR.LOG") ? dir.Read("VORNERR.LOG") : "";
        // A case without a message needs a check of its own, because ends_with("") is true of
        // whatever the log holds.
        if (*c.Logged == '\0')
            EXPECT_EQ(log, "") << c.What;
        else
            EXPECT_TRUE(log.ends_with(c.Logged) && log.find('\n') == log.size() - 1) << c.What << ": " << log;
        // Removing a file that is not there is no error, so this suits cases with and without
        // leftovers. The next case needs an empty directory.
        std::filesystem::remove("Screen.Ans");
        std::filesystem::remove("VORNERR.LOG");
        EXPECT_TRUE(dir.Names().empty()) << c.What;
    }
}

TEST_F(ScreenImageTest, EachNodeKeepsItsImagesBesideItsDropFile) {
    StartDoorForTest(true, ColorAnsiDisplay);
    std::filesystem::create_directory("node1");
    std::filesystem::create_directory("node2");
    setenv("TAVORELL_DROPDIR", "node1", 1);
    Paint(Pattern);
    SaveScreenImage(1, 1, 79, 23, "Screen.Ans");
    // Given with a slash at the end this time; the image must land inside the directory either
    // way.
    setenv("TAVORELL_DROPDIR", "node2/", 1);
    Scribble();
    SaveScreenImage(1, 1, 79, 23, "Screen.Ans");

    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"node1", "node2"}));
    const std::string firstCell{static_cast<char>(Pattern(0, 0).Char), static_cast<char>(Pattern(0, 0).Attr)};
    // Offset 4 skips the corners and lands on the first cell.
    EXPECT_EQ(dir.Read("node1/Screen.Ans").substr(4, 2), firstCell);
    EXPECT_EQ(dir.Read("node2/Screen.Ans").substr(4, 2), "x\x1F");

    // node 2's image, put back while node 1's is still kept, then node 1's.
    Paint([](int, int) { return Cell{'-', 0x07}; });
    // Both images have the same name and both were saved in this call, so the directory now in
    // force, node2, has to decide which one is taken and deleted.
    RestoreScreenImage("Screen.Ans");
    EXPECT_EQ(Cells(HostScreen(), 1, 1, 3), "xxx");
    EXPECT_TRUE(dir.Has("node1/Screen.Ans"));
    setenv("TAVORELL_DROPDIR", "node1", 1);
    RestoreScreenImage("Screen.Ans");
    EXPECT_EQ(ScreenCell(HostScreen(), 0, 0), Pattern(0, 0));
    // The last cell of the 79 by 23 rectangle, counted from 0.
    EXPECT_EQ(ScreenCell(HostScreen(), 78, 22), Pattern(78, 22));
    EXPECT_FALSE(dir.Has("node1/Screen.Ans"));
    EXPECT_FALSE(dir.Has("node2/Screen.Ans"));
}

}  // namespace
