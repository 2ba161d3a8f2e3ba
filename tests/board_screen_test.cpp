// The live board: checkers, bars, counts, cube, names, marker, dice and single moves,
// checked on the caller's bytes and on the local screen's cells.
#include "play/board_screen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

#include "door/output.h"
#include "door/session.h"
#include "records/config.h"
#include "records/game_record.h"
#include "play/turn_state.h"
#include "support/screens.h"
#include "support/call.h"
#include "support/records.h"

namespace {

// Where each point's checkers stand: column of its cells, and whether it stacks down
// from the top edge.
int PointColumn(int point) {
    // Index 0 is a filler, so a point number indexes the table directly. The two halves mirror
    // each other: 12 and 13 share column 75, 1 and 24 share column 27. Neighbours stand 4 apart,
    // except for the step from 47 to 55, which leaves room for the bar at columns 51 to 53.
    static const int columns[25] = {0,  27, 31, 35, 39, 43, 47, 55, 59, 63, 67, 71, 75,
                                    75, 71, 67, 63, 59, 55, 47, 43, 39, 35, 31, 27};
    return columns[point];
}
// k counts from 1 at the board's edge. The eighth checker of an upper point is on row 10 and that
// of a lower one on row 12, while k = 9 gives row 11 for both, the row between the two stacks.
int CellRow(int point, int k) { return point >= 13 ? k + 2 : 20 - k; }

const LocalScreen& Screen() { return HostScreen(); }

// Default colours: player 1 12 on 7, player 2 14 on 1, board 7.
const int P1 = Attr(7, 12), P2 = Attr(1, 14), Board7 = Attr(7, 7);

// Compares all 24 points with the board given, text and colour, so a test also notices a checker
// drawn on a point it did not mean to touch. The bars, entries 0 and 25, are left to the tests.
void ExpectStacks(const Board& board) {
    for (int point = 1; point <= 24; ++point) {
        const int value = board[point];
        // A positive entry is player 1's checkers and a negative one player 2's. The stack's
        // height is the absolute value cut at eight, so -9 shows eight "(-)".
        const int shown = std::min(std::abs(value), 8);
        // The ninth cell is beyond the highest stack shown and must stay blank, which catches a
        // stack that grows into row 11.
        for (int k = 1; k <= 9; ++k) {
            const int column = PointColumn(point), row = CellRow(point, k);
            const bool checker = k <= shown;
            EXPECT_EQ(Cells(Screen(), column, row, 3), checker ? (value > 0 ? "(*)" : "(-)") : "   ")
                << "point " << point << " cell " << k;
            EXPECT_EQ(AttrAt(Screen(), column, row), checker ? Attr(7, value > 0 ? 12 : 14) : Board7)
                << "point " << point << " cell " << k;
        }
    }
}

// The cases are written as plain ints and narrowed here. Entries 1 to 24 are the points, 25 holds
// player 1's checkers on the bar and 0 player 2's, both as positive counts.
Board ToBoard(const std::array<int, 26>& cells) {
    Board board{};
    for (size_t i = 0; i < 26; ++i) board[i] = static_cast<int8_t>(cells[i]);
    return board;
}

class BoardScreen : public ::testing::Test {
protected:
    ScratchDirectory dir;
    void SetUp() override { Start(ColorAnsiDisplay); }
    // SetUp has already started a colour door. A test calls this again for another mode, for
    // scripted keys, or to begin its next case from the same names, state and board. Dice and cube
    // are not set here.
    void Start(int mode, std::vector<ScriptStep> steps = {}) {
        StartDoorForTest(true, mode, std::move(steps));
        dir.Write("VORNBRD.ANS", "picture");
        Game.Player1 = "Ann Lee";
        Game.Player2 = "Bob Stone";
        Game.State = Player1ToMove;
        Game.Board = ToBoard(TestGame::StartingBoard());
    }
};

TEST_F(BoardScreen, ViewingTheStartingPosition) {
    DoorGotoXY(5, 4);
    DoorWrite("Q", false);  // what the picture has in a dice box stays when viewing
    DrawBoardScreen(false);
    ExpectStacks(Game.Board);
    for (int row = 3; row <= 19; ++row) {
        // Columns 27 to 49 are the half with points 1 to 6 and 19 to 24. Columns 30 and 78,
        // checked below, lie beside the three-cell checkers and must have the board's colour as
        // well.
        EXPECT_EQ(Cells(Screen(), 27, row, 23).find_first_not_of(" (*-)"), std::string::npos) << row;
        EXPECT_EQ(AttrAt(Screen(), 30, row), Board7) << row;
        EXPECT_EQ(AttrAt(Screen(), 78, row), Board7) << row;
    }
    // Player 1's bar is on row 5 and player 2's on row 17. An empty one shows three shade
    // characters.
    for (int row : {5, 17}) {
        EXPECT_EQ(Cells(Screen(), 51, row, 3), "\xB0\xB0\xB0");
        EXPECT_EQ(AttrAt(Screen(), 51, row), Attr(1, 11));
    }
    // The counts of checkers borne off are right-aligned in two columns each, 4-5 and 11-12. The
    // blank in place of a tens digit has attribute 0, not the player's colour.
    EXPECT_EQ(Cells(Screen(), 4, 20, 9), " 0      0");
    EXPECT_EQ(AttrAt(Screen(), 4, 20), 0);
    EXPECT_EQ(AttrAt(Screen(), 5, 20), P1);
    EXPECT_EQ(AttrAt(Screen(), 11, 20), 0);
    EXPECT_EQ(AttrAt(Screen(), 12, 20), P2);
    // The word OFF runs downwards in column 23, one letter a row, for player 2 above and player 1
    // below.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Cells(Screen(), 23, 6 + i, 1), std::string(1, "OFF"[i]));
        EXPECT_EQ(AttrAt(Screen(), 23, 6 + i), P2);
        EXPECT_EQ(Cells(Screen(), 23, 14 + i, 1), std::string(1, "OFF"[i]));
        EXPECT_EQ(AttrAt(Screen(), 23, 14 + i), P1);
    }
    EXPECT_EQ(Cells(Screen(), 1, 12, 8), "Ann Lee ");
    EXPECT_EQ(AttrAt(Screen(), 1, 12), P1);
    EXPECT_EQ(Cells(Screen(), 1, 15, 10), "Bob Stone ");
    EXPECT_EQ(AttrAt(Screen(), 1, 15), P2);
    EXPECT_EQ(Cells(Screen(), 23, 11, 2), "0 ");
    EXPECT_EQ(AttrAt(Screen(), 23, 11), Attr(1, 15));
    EXPECT_EQ(Cells(Screen(), 5, 4, 1), "Q");
    EXPECT_EQ(Cells(Screen(), 4, 20, 9), " 0      0");
}

TEST_F(BoardScreen, StacksShowEightAtMostBarsShowOneCheckerCountsTwoColumns) {
    // Off1 and Off2 are what is missing from fifteen once points and bar are added up. In the
    // first case player 1 has 12 on point 6 and 1 on the bar, which leaves 2; player 2's 9 on
    // point 20 leave 6.
    struct Case {
        std::array<int, 26> Cells;
        uint8_t Off1, Off2;
        std::string Counts;  // columns 4-12 of row 20
    } cases[] = {
        {[] { std::array<int, 26> b{}; b[6] = 12, b[25] = 1, b[20] = -9; return b; }(), 2, 6, " 2      6"},
        {[] { std::array<int, 26> b{}; b[1] = 5, b[19] = -3, b[0] = 2, b[13] = 0; return b; }(), 10, 10, "10     10"},
        {[] { std::array<int, 26> b{}; b[24] = -15, b[25] = 15; return b; }(), 0, 0, " 0      0"},
    };
    for (const Case& c : cases) {
        Start(ColorAnsiDisplay);
        Game.Board = ToBoard(c.Cells);
        DrawBoardScreen(false);
        ExpectStacks(Game.Board);
        EXPECT_EQ(BorneOff(Game.Board, Side::Player1), c.Off1);
        EXPECT_EQ(BorneOff(Game.Board, Side::Player2), c.Off2);
        EXPECT_EQ(Cells(Screen(), 4, 20, c.Counts.size()), c.Counts);
        // From 10 up the first column holds a digit and takes the player's colour; below that it
        // is the black blank.
        EXPECT_EQ(AttrAt(Screen(), 4, 20), c.Off1 < 10 ? 0 : P1);
        EXPECT_EQ(AttrAt(Screen(), 11, 20), c.Off2 < 10 ? 0 : P2);
        const bool bar1 = c.Cells[25] > 0, bar2 = c.Cells[0] > 0;
        EXPECT_EQ(Cells(Screen(), 51, 5, 3), bar1 ? "(*)" : "\xB0\xB0\xB0");
        EXPECT_EQ(AttrAt(Screen(), 51, 5), bar1 ? P1 : Attr(1, 11));
        EXPECT_EQ(Cells(Screen(), 51, 17, 3), bar2 ? "(-)" : "\xB0\xB0\xB0");
        EXPECT_EQ(AttrAt(Screen(), 51, 17), bar2 ? P2 : Attr(1, 11));
    }
}

TEST_F(BoardScreen, TheCubeByValueAndOwner) {
    struct Case {
        int Value, Owner;
        int Column, Row;
        std::string Text;
        // At 64 nobody holds the cube, so it is drawn in the middle whichever owner is stored, and
        // the stored owner stays as it was.
        int Holder;  // who holds it by the cube's rule; the drawing changes nothing
    } cases[] = {
        {0, 0, 23, 11, "0", 0}, {2, 1, 17, 12, "2", 1}, {16, 2, 17, 15, "16", 2},
        {64, 1, 23, 11, "64", 0}, {64, 2, 23, 11, "64", 0},
    };
    for (const Case& c : cases) {
        Start(ColorAnsiDisplay);
        Game.CubeValue = 8;
        Game.CubeOwner = 1;
        DrawCube();  // an earlier cube elsewhere is blanked by the next one
        Game.CubeValue = static_cast<uint8_t>(c.Value);
        Game.CubeOwner = static_cast<uint8_t>(c.Owner);
        DrawCube();
        EXPECT_EQ(Game.CubeOwner, c.Owner) << c.Value;
        EXPECT_EQ(CubeHolder(Game.CubeValue, Game.CubeOwner), c.Holder) << c.Value;
        EXPECT_EQ(Cells(Screen(), c.Column, c.Row, c.Text.size()), c.Text) << c.Value;
        EXPECT_EQ(AttrAt(Screen(), c.Column, c.Row), Attr(1, 15)) << c.Value;
        // The earlier cube, 8 with owner 1, stood at column 17 of row 12. When the new one goes to
        // that same place there is nothing left to find blank.
        if (c.Row != 12) {
            EXPECT_EQ(Cells(Screen(), 17, 12, 3), "   ");
            EXPECT_EQ(AttrAt(Screen(), 17, 12), 0);
        }
    }
}

TEST_F(BoardScreen, LongNamesAreCutAndCoverTheCube) {
    Game.Player1 = "Seventeen Letters";  // 17
    Game.Player2 = "Twentythree Characters!";  // 23
    // Player 1's cube belongs at column 17 of row 12, exactly where the seventeenth letter of his
    // name falls. The letter's colour below shows that the name wins.
    Game.CubeValue = 2;
    Game.CubeOwner = 1;
    DrawBoardScreen(false);
    EXPECT_EQ(Cells(Screen(), 1, 12, 17), "Seventeen Letters");
    EXPECT_EQ(AttrAt(Screen(), 17, 12), P1);  // the name's last letter, not the cube
    const std::string sent = TakeSent();
    // The escape right after the 22nd character proves that the name is cut in the bytes sent. The
    // screen alone could not tell, since the OFF label in column 23 would hide a longer name.
    EXPECT_NE(sent.find(YellowOnBlue + "Twentythree Characters" + "\x1b["), std::string::npos);
    EXPECT_EQ(sent.find("Characters!"), std::string::npos);
    EXPECT_EQ(Cells(Screen(), 1, 15, 22), "Twentythree Characters");
    EXPECT_EQ(Cells(Screen(), 23, 15, 1), "F");  // the OFF label, not the 23rd character
}

TEST_F(BoardScreen, TheTurnMarkerByState) {
    struct Case {
        int State;
        int Row;  // 0: no marker
    } cases[] = {{1, 12}, {7, 12}, {2, 15}, {6, 15}, {3, 0}, {4, 0}, {5, 0}, {8, 0}, {9, 0}};
    for (const Case& c : cases) {
        Start(ColorAnsiDisplay);
        Game.State = static_cast<uint8_t>(c.State);
        DrawBoardScreen(false);
        // Both name rows are looked at in each case, so a marker beside the wrong player fails
        // too. Row 0 matches neither, which makes it mean no marker.
        for (int row : {12, 15}) {
            const bool marked = row == c.Row;
            EXPECT_EQ(Cells(Screen(), 18, row, 1), marked ? "\xAE" : " ") << c.State << " row " << row;
            if (marked) {
                EXPECT_EQ(AttrAt(Screen(), 18, row), Attr(0, 12, 1));
            }
        }
    }
}

// Pip cells of die 1 by value; die 2 is five rows lower.
const std::vector<std::pair<int, int>> PipCells[7] = {
    {},
    {{7, 4}},
    {{9, 3}, {5, 5}},
    {{9, 3}, {7, 4}, {5, 5}},
    {{5, 3}, {9, 3}, {5, 5}, {9, 5}},
    {{5, 3}, {9, 3}, {7, 4}, {5, 5}, {9, 5}},
    {{5, 3}, {9, 3}, {5, 4}, {9, 4}, {5, 5}, {9, 5}},
};

// Walks the 7 by 3 cells inside the frame. The offset is 0 for die 1 and 5 for die 2. Value
// indexes PipCells and must be 0 to 6; 0 expects an empty face. Cells without a pip are grey on
// grey, so their attribute shows they were painted.
void ExpectDie(int value, int offset) {
    for (int row = 3; row <= 5; ++row) {
        for (int column = 4; column <= 10; ++column) {
            bool pip = false;
            for (auto [c, r] : PipCells[value]) pip = pip || (c == column && r == row);
            EXPECT_EQ(Cells(Screen(), column, row + offset, 1), pip ? "\xFE" : " ") << value << " " << column << "," << row;
            EXPECT_EQ(AttrAt(Screen(), column, row + offset), pip ? Attr(7, 0) : Attr(7, 7));
        }
    }
}

TEST_F(BoardScreen, DiceInColourPaintTheFacesInsideThePicturesFrames) {
    for (int value = 1; value <= 6; ++value) {
        Start(ColorAnsiDisplay);
        DoorGotoXY(3, 2);
        DoorWrite("#", false);
        Turn.Die1 = static_cast<uint8_t>(value);
        // Opposite faces add up to seven, so the six rounds show each face on both dice, and the
        // two never match: 2 goes with 5. Swapped dice would therefore fail.
        Turn.Die2 = static_cast<uint8_t>(7 - value);
        DrawBoardScreen(true);
        ExpectDie(value, 0);
        ExpectDie(7 - value, 5);
        EXPECT_EQ(Cells(Screen(), 3, 2, 1), "#");  // the frame is the picture's
    }
}

TEST_F(BoardScreen, MonoDrawsTheFramesAndSendsNoColour) {
    Start(MonoAnsiDisplay);
    Turn.Die1 = 3;
    Turn.Die2 = 0;  // no pips for a value outside 1..6
    DrawBoardScreen(true);
    const std::string sent = TakeSent();
    // No sequence ending in m may be sent, whatever its parameters, as that is the one that sets
    // colours.
    EXPECT_FALSE(std::regex_search(sent, std::regex("\x1b\\[[0-9;]*m")));
    const std::string top = "\xC9" + std::string(7, '\xCD') + "\xBB";
    const std::string side = "\xBA       \xBA";
    const std::string bottom = "\xC8" + std::string(7, '\xCD') + "\xBC";
    for (int offset : {0, 5}) {
        EXPECT_EQ(Cells(Screen(), 3, 2 + offset, 9), top);
        EXPECT_EQ(Cells(Screen(), 3, 6 + offset, 9), bottom);
    }
    // The three of PipCells seen as whole rows: the frame is at columns 3 and 11, and the pips at
    // columns 9, 7 and 5 going down.
    EXPECT_EQ(Cells(Screen(), 3, 3, 9), "\xBA     \xFE \xBA");
    EXPECT_EQ(Cells(Screen(), 3, 4, 9), "\xBA   \xFE   \xBA");
    EXPECT_EQ(Cells(Screen(), 3, 5, 9), "\xBA \xFE     \xBA");
    for (int row = 8; row <= 10; ++row) EXPECT_EQ(Cells(Screen(), 3, row, 9), side);
    EXPECT_NE(sent.find("(*)"), std::string::npos);
}

TEST_F(BoardScreen, ClearingADieBlanksItsWholeBox) {
    Turn.Die1 = 4;
    Turn.Die2 = 5;
    Turn.DieLeft1 = 4;
    Turn.DieLeft2 = 5;
    DrawDice();
    ClearDie(2);
    // Drawing uses up nothing: the move that took the die did.
    EXPECT_EQ(Turn.DieLeft2, 5);
    EXPECT_EQ(Turn.DieLeft1, 4);
    // Die 2's box with its frame covers rows 7 to 11 and columns 3 to 11. Both edge columns must
    // be black, or a strip of the old face would remain.
    for (int row = 7; row <= 11; ++row) {
        EXPECT_EQ(Cells(Screen(), 3, row, 9), std::string(9, ' '));
        EXPECT_EQ(AttrAt(Screen(), 3, row), 0);
        EXPECT_EQ(AttrAt(Screen(), 11, row), 0);
    }
    ExpectDie(4, 0);
    ClearDie(1);
    EXPECT_EQ(Turn.DieLeft1, 4);
    // A four has no pip in the centre, so that cell is blank before and after. Only its attribute,
    // grey before and 0 now, tells that the box was cleared.
    EXPECT_EQ(AttrAt(Screen(), 7, 4), 0);
}

TEST_F(BoardScreen, AMoveSendsOnlyTheCellsThatChanged) {
    DrawBoardScreen(false);
    // Drops what the full drawing sent, so that the comparison below sees the move alone.
    TakeSent();
    // The board is changed first and DrawMove is told just the destination and the source: it
    // draws from the position after the move.
    Game.Board[13] = 4;
    Game.Board[8] = 4;
    DrawMove(8, 13);
    // Bars and counts are sent again although this move leaves them as they were, player 2's
    // before player 1's.
    const std::string bars = Goto(51, 17) + LightCyanOnBlue + "\xB0\xB0\xB0" + Goto(51, 5) + LightCyanOnBlue +
                             "\xB0\xB0\xB0";
    const std::string counts = Goto(11, 20) + Black + " " + YellowOnBlue + "0" + Goto(4, 20) +
                               Black + " " + LightRedOnGrey + "0";
    // Point 13 had five checkers, so the fifth cell is blanked, row 5 + 2 = 7. Point 8 now has
    // four, so the new one goes to row 20 - 4 = 16. The source comes before the destination.
    EXPECT_EQ(TakeSent(), bars + counts + Goto(75, 7) + GreyOnGrey + "   " + Goto(59, 16) + LightRedOnGrey + "(*)");
    ExpectStacks(Game.Board);
}

TEST_F(BoardScreen, MovesFromHighStacksTheBarAndOff) {
    // Moving from a stack that still shows eight blanks row 11 only.
    Game.Board[6] = 10;
    DrawBoardScreen(false);
    // Nine are left and eight are shown, so the blank goes to the ninth cell, which is empty
    // anyway. Counting up to the tenth would give row 10, a cell of point 19 above.
    Game.Board[6] = 9;
    Game.Board[5] = 1;
    DrawMove(5, 6);
    ExpectStacks(Game.Board);
    EXPECT_EQ(Cells(Screen(), 47, 11, 3), "   ");
    EXPECT_EQ(AttrAt(Screen(), 47, 11), Board7);

    // Entering while more checkers stay on the bar blanks no point.
    Start(ColorAnsiDisplay);
    // The two checkers of point 24 are put on the bar instead, which keeps player 1's total at
    // fifteen and his count at 0.
    Game.Board[24] = 0;
    Game.Board[25] = 2;
    DrawBoardScreen(false);
    TakeSent();
    Game.Board[25] = 1;
    Game.Board[22] = 1;
    DrawMove(22, 25);
    // Grey on grey is what an emptied cell of a point is sent in, so its absence means that no
    // point was blanked.
    EXPECT_EQ(TakeSent().find(GreyOnGrey), std::string::npos);
    EXPECT_EQ(Cells(Screen(), 51, 5, 3), "(*)");
    ExpectStacks(Game.Board);

    // A hit: the checker takes the blot's cell and the blot shows on its bar.
    Start(ColorAnsiDisplay);
    // One of player 2's checkers steps from 12 to 9 to be the blot, so his total stays the same
    // too.
    Game.Board[12] = -4;
    Game.Board[9] = -1;
    DrawBoardScreen(false);
    Game.Board[13] = 4;
    Game.Board[9] = 1;
    Game.Board[0] = 1;
    DrawMove(9, 13);
    ExpectStacks(Game.Board);
    EXPECT_EQ(Cells(Screen(), 51, 17, 3), "(-)");
    EXPECT_EQ(AttrAt(Screen(), 51, 17), P2);

    // Bearing off: the count goes up, nothing is drawn for the destination.
    Start(ColorAnsiDisplay);
    DrawBoardScreen(false);
    TakeSent();
    // Player 1 still has checkers outside his home points here. Drawing does not judge whether a
    // move is allowed; it shows the board it finds.
    Game.Board[6] = 4;
    DrawMove(OffCode, 6);
    EXPECT_EQ(Cells(Screen(), 4, 20, 2), " 1");
    ExpectStacks(Game.Board);
    EXPECT_EQ(TakeSent().find("(*)"), std::string::npos);
}

TEST_F(BoardScreen, ClearingThePromptLine) {
    DoorGotoXY(25, 22);
    DoorWrite("Play This Move (Y/n)?", false);
    TakeSent();
    ClearPromptLine();
    // Fifty blanks from column 25 reach column 74. The cursor then goes back to the start of the
    // prompt, where the next text can be written without placing it again.
    EXPECT_EQ(TakeSent(), Goto(25, 22) + Black + std::string(50, ' ') + "\r\n" + Goto(25, 22));
    EXPECT_EQ(Cells(Screen(), 25, 22, 50), std::string(50, ' '));
    EXPECT_EQ(AttrAt(Screen(), 74, 22), 0);
    EXPECT_EQ(DoorWhereX(), 25);
    EXPECT_EQ(DoorWhereY(), 22);
}

TEST_F(BoardScreen, WithoutThePictureTheProgramEnds) {
    Start(ColorAnsiDisplay, {Caller("x"), Caller("\r")});
    // Start writes the picture, so it has to be removed after that call and not before.
    std::remove("VORNBRD.ANS");
    EXPECT_TRUE(EndsProgram([] { DrawBoardScreen(false); }));
    const std::string sent = TakeSent();
    const std::string error = Clear() + Goto(25, 3) + LightRed + "ERROR - VORNBRD.ANS NOT FOUND!\r\n" +
                              Goto(26, 23);
    EXPECT_EQ(sent.substr(0, error.size()), error);
    EXPECT_EQ(sent.substr(sent.size() - 4), "\x1b[2J");
    // No checker was sent: the missing picture ends the call before any of the position is drawn.
    EXPECT_EQ(sent.find("(*)"), std::string::npos);
    // The caller was told to inform the operator; the log tells the operator what to do.
    EXPECT_NE(dir.Read("VORNERR.LOG").find(": VORNBRD.ANS: the board picture is not in the data directory; the call ends\n"),
              std::string::npos);
}

TEST_F(BoardScreen, TheDemoPictureFitsTheBoard) {
    std::ifstream file(std::string(TAVORELL_DEMO_DIR) + "/VORNBRD.ANS", std::ios::binary);
    const std::string picture((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A file that could not be opened also reads as an empty string, and the checks below would
    // then be about nothing.
    ASSERT_FALSE(picture.empty());
    dir.Write("VORNBRD.ANS", picture);
    Door.StatusLine1 = "status one";
    Door.StatusLine2 = "status two";
    DoorShowFile("VORNBRD.ANS");
    // A copy, because Screen() refers to the live screen, which DrawBoardScreen changes further
    // down. These checks are about the picture alone.
    const LocalScreen before = Screen();
    // Rows 22 and 23 must stay free, as prompts are written on row 22. The status line still on
    // row 24 shows that the picture did not scroll the screen.
    EXPECT_LE(DoorWhereY(), 21);
    for (int row = 22; row <= 23; ++row) EXPECT_EQ(RowText(before, row), std::string(80, ' ')) << row;
    EXPECT_EQ(RowText(before, 24).substr(0, 10), "status one");
    // Index 79 is column 80. A character there makes some terminals go on to the next line, which
    // would shift the rest of the picture.
    for (int row = 1; row <= 21; ++row) EXPECT_EQ(RowText(before, row)[79], ' ') << row;
    for (int point = 1; point <= 24; ++point) {
        const int row = point >= 13 ? 1 : 21;
        // The points are lettered A to X, A for 1 and X for 24, over the middle of the three-cell
        // checkers: row 1 for the upper points, row 21 for the lower.
        EXPECT_EQ(Cells(before, PointColumn(point) + 1, row, 1), std::string(1, static_cast<char>('A' + point - 1)));
    }
    for (int top : {2, 7}) {
        // The picture's dice frames must stand where the mono display draws its own, because in
        // colour only the faces inside are painted.
        EXPECT_EQ(Cells(before, 3, top, 9), "\xC9" + std::string(7, '\xCD') + "\xBB");
        EXPECT_EQ(Cells(before, 3, top + 4, 9), "\xC8" + std::string(7, '\xCD') + "\xBC");
    }
    DrawBoardScreen(true);
    for (int row = 3; row <= 19; ++row) {
        // These four columns are the upright lines just outside the points and the bar. Finding
        // them whole after the drawing shows that no checker or blank ran over them.
        for (int column : {26, 50, 54, 79}) EXPECT_EQ(Cells(Screen(), column, row, 1), "\xBA") << column << "," << row;
    }
    EXPECT_EQ(RowText(Screen(), 22), std::string(80, ' '));
}

}  // namespace
