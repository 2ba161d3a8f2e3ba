/*
 * Paints the changing parts of the board from the shared Game, Turn and Config, moving the cursor
 * to fixed cells and writing coloured text there. PointPlace and CheckerRow turn a point and a
 * stack position into a screen cell, and the checker drawing goes through them. A full redraw
 * clears the areas and draws the stacks again, while DrawMove works out from the already changed
 * board which cells differ. The board itself is never altered here.
 */
#include "play/board_screen.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "door/input.h"
#include "door/error_log.h"
#include "door/output.h"
#include "door/session.h"
#include "door/startup.h"
#include "door/text.h"
#include "door/text_file.h"
#include "platform/cp437.h"
#include "records/config.h"
#include "records/game_record.h"
#include "platform/host.h"
#include "play/turn_state.h"


namespace {

// Eight checkers fill rows 3-10 above or 19-12 below, so row 11 stays free between facing stacks;
// further checkers are not shown.
constexpr int MaxStackShown = 8;
// From column 1 a name ends at column 22 at the latest, just before the OFF label in column 23.
constexpr int NameShown = 22;
constexpr int PromptColumn = 25, PromptRow = 22, PromptWidth = 50;

// Checkers and the empty bar are three columns wide; BlankChecker's three spaces must match.
const std::string Player1Checker = "(*)";
const std::string Player2Checker = "(-)";
const std::string EmptyBar = "\xB0\xB0\xB0";

struct Point {
    int Column;
    bool Upper;  // points 13-24 stack down from row 3, points 1-12 up from row 19
};

// Neighbouring points lie four columns apart, with four more between the halves for the bar:
// points 1 and 24 give column 27, 6 and 19 give 47, 7 and 18 give 55, 12 and 13 give 75.
Point PointPlace(int point) {
    if (point <= 6) return {4 * point + 23, false};
    if (point <= 12) return {4 * point + 27, false};
    if (point <= 18) return {127 - 4 * point, true};
    return {123 - 4 * point, true};
}

// The row of the k-th checker (1-based) of a point's stack.
int CheckerRow(int point, int k) { return PointPlace(point).Upper ? k + 2 : 20 - k; }

int Background(int player) { return player == 1 ? Config.Player1Background : Config.Player2Background; }
int Foreground(int player) { return player == 1 ? Config.Player1Foreground : Config.Player2Foreground; }

void DrawChecker(int player, int point, int k) {
    DoorGotoXY(PointPlace(point).Column, CheckerRow(point, k));
    DoorWriteColor(Config.BoardBackground, Foreground(player), 0, player == 1 ? Player1Checker : Player2Checker,
                   false);
}

// Writes background on background, so the cell looks like the bare board.
void BlankChecker(int point, int k) {
    DoorGotoXY(PointPlace(point).Column, CheckerRow(point, k));
    DoorWriteColor(Config.BoardBackground, Config.BoardBackground, 0, "   ", false);
}

// Takes the signed count of a point: -11, eleven checkers of player 2, gives 8.
int StackShown(int value) { return std::min(std::abs(value), MaxStackShown); }

// One player's bar cell and borne-off count.
void DrawBarOf(int player, int column, int row, int onBar) {
    DoorGotoXY(column, row);
    // One checker stands for any number waiting on the bar.
    if (onBar >= 1)
        DoorWriteColor(Background(player), Foreground(player), 0, player == 1 ? Player1Checker : Player2Checker,
                       false);
    else
        DoorWriteColor(1, 11, 0, EmptyBar, false);
}

// Right-aligns the count in two columns: 7 becomes a space and 7, which also wipes the first digit
// of an older two-digit count.
void DrawCountOf(int player, int column, uint8_t count) {
    DoorGotoXY(column, 20);
    if (count < 10) DoorWriteColor(0, 0, 0, " ", false);
    DoorWriteColor(Background(player), Foreground(player), 0, IntToText(count), false);
}

void DrawOffLabel(int player, int firstRow) {
    const char* letters[] = {"O", "F", "F"};
    for (int i = 0; i < 3; ++i) {
        DoorGotoXY(23, firstRow + i);
        DoorWriteColor(Background(player), Foreground(player), 0, letters[i], false);
    }
}

// Pip cells of die 1 as (column, row); die 2 lies five rows lower.
struct Pip {
    int Column, Row;
};
// Ends a row of Pips early; column 0 serves as the mark because no real pip has it.
constexpr Pip NoPip{0, 0};
constexpr Pip Pips[6][6] = {
    {{7, 4}, NoPip, NoPip, NoPip, NoPip, NoPip},
    {{9, 3}, {5, 5}, NoPip, NoPip, NoPip, NoPip},
    {{9, 3}, {7, 4}, {5, 5}, NoPip, NoPip, NoPip},
    {{5, 3}, {9, 3}, {5, 5}, {9, 5}, NoPip, NoPip},
    {{5, 3}, {9, 3}, {7, 4}, {5, 5}, {9, 5}, NoPip},
    {{5, 3}, {9, 3}, {5, 4}, {9, 4}, {5, 5}, {9, 5}},
};

// Either form covers the inner 7 by 3 cells, wiping older pips, so the face must be drawn before
// DrawPips.
void DrawDieFace(int rowOffset) {
    if (Door.DisplayMode == MonoAnsiDisplay) {
        // A mono terminal shows no painted face, so the frame is drawn instead.
        const std::string edge(7, '\xCD');
        const std::string rows[5] = {"\xC9" + edge + "\xBB", "\xBA       \xBA", "\xBA       \xBA", "\xBA       \xBA",
                                     "\xC8" + edge + "\xBC"};
        for (int i = 0; i < 5; ++i) {
            DoorGotoXY(3, 2 + rowOffset + i);
            DoorWriteColor(15, 0, 0, rows[i], false);
        }
        return;
    }
    for (int row = 3; row <= 5; ++row) {
        DoorGotoXY(4, row + rowOffset);
        DoorWriteColor(7, 7, 0, "       ", false);
    }
}

void DrawPips(uint8_t value, int rowOffset) {
    // A value outside 1-6 leaves the face empty and never indexes the table.
    if (value < 1 || value > 6) return;
    for (const Pip& pip : Pips[value - 1]) {
        if (pip.Column == 0) break;
        DoorGotoXY(pip.Column, pip.Row + rowOffset);
        DoorWriteColor(7, 0, 0, "\xFE", false);
    }
}

// Does not return, so callers need no failure path; the player sees the message until Return is
// pressed.
[[noreturn]] void StopWithoutPicture() {
    LogProblem("VORNBRD.ANS: the board picture is not in the data directory; the call ends");
    // An end of the call like any other: the tables show what the call changed before.
    DoorBeginCallEnd();
    DoorClearScreen();
    DoorGotoXY(25, 3);
    DoorWriteColor(0, 12, 0, "ERROR - VORNBRD.ANS NOT FOUND!", true);
    DoorWaitReturn();
    DoorShutdown();
    EndProgram();
}

}  // namespace

void RequireBoardPicture() {
    if (!FileExists("VORNBRD.ANS")) StopWithoutPicture();
}

// The filter runs before the cut, so the 22 places are counted on the filtered text.
std::string ShownName(const std::string& name) { return WithoutControlBytes(name).substr(0, NameShown); }

void DrawBoardScreen(bool withDice) {
    RequireBoardPicture();
    if (withDice) DrawDice();
    DrawCube();
    DoorGotoXY(1, 12);
    DoorWriteColor(Config.Player1Background, Config.Player1Foreground, 0, ShownName(ShownPlayer(Side::Player1)), false);
    DoorGotoXY(1, 15);
    DoorWriteColor(Config.Player2Background, Config.Player2Foreground, 0, ShownName(ShownPlayer(Side::Player2)), false);
    // The marker points at the player the game waits for; a game in use shows none.
    const uint8_t waitsFor = InUse(Game.State) ? 0 : PlayerToAct(Game.State);
    if (waitsFor != 0) {
        const int markerRow = waitsFor == 1 ? 12 : 15;
        // Column 18 lies inside the space a long name can take, so the marker has to come after
        // the names.
        DoorGotoXY(18, markerRow);
        DoorWriteColor(0, 12, 1, "\xAE", false);
    }
    DrawOffLabel(2, 6);
    DrawOffLabel(1, 14);
    DrawPoints();
}

// Shows the dice as rolled, not what is left of them, so a die blanked by ClearDie comes back when
// the move is taken back.
void DrawDice() {
    DrawDieFace(0);
    DrawDieFace(5);
    DrawPips(Turn.Die1, 0);
    DrawPips(Turn.Die2, 5);
}

void ClearDie(int which) {
    // The box is nine columns by five rows, frame included: rows 2-6 for die 1, rows 7-11 for die
    // 2.
    const int top = which == 1 ? 2 : 7;
    for (int row = top; row < top + 5; ++row) {
        DoorGotoXY(3, row);
        DoorWriteColor(0, 0, 0, "         ", false);
    }
}

// The cube's former place is not remembered, so all three possible places are blanked before the
// value is written at the current one.
void DrawCube() {
    DoorGotoXY(23, 11);
    DoorWriteColor(0, 0, 0, "  ", true);
    DoorGotoXY(17, 12);
    DoorWriteColor(0, 0, 0, "   ", true);
    DoorGotoXY(17, 15);
    DoorWriteColor(0, 0, 0, "   ", true);
    // The cases only place the cursor; the single write below draws the value there.
    switch (CubeHolder(Game.CubeValue, Game.CubeOwner)) {
        case 1: DoorGotoXY(17, 12); break;
        case 2: DoorGotoXY(17, 15); break;
        default: DoorGotoXY(23, 11); break;
    }
    DoorWriteColor(1, 15, 0, IntToText(Game.CubeValue), true);
}

void DrawBarAndOff() {
    // Column 51 lies in the gap between the halves. Each bar cell is on the half where its player
    // enters: player 1 above with points 19-24, player 2 below with points 1-6.
    DrawBarOf(2, 51, 17, Game.Board[Player2Bar]);
    DrawBarOf(1, 51, 5, Game.Board[Player1Bar]);
    DrawCountOf(2, 11, static_cast<uint8_t>(BorneOff(Game.Board, Side::Player2)));
    DrawCountOf(1, 4, static_cast<uint8_t>(BorneOff(Game.Board, Side::Player1)));
}

void DrawPoints() {
    DrawBarAndOff();
    const int board = Config.BoardBackground;
    // Clears columns 27-49 and 55-78 and leaves the gap with the bar cells alone, so the bars
    // drawn just before survive.
    for (int row = 3; row <= 19; ++row) {
        DoorGotoXY(27, row);
        DoorWriteColor(board, board, 0, std::string(23, ' '), false);
        DoorGotoXY(55, row);
        DoorWriteColor(board, board, 0, std::string(24, ' '), false);
    }
    auto drawStack = [](int point) {
        const int value = Game.Board[point];
        if (value == 0) return;
        // On a point the sign tells the owner: positive for player 1, negative for player 2.
        const int player = value > 0 ? 1 : 2;
        for (int k = 1; k <= StackShown(value); ++k) DrawChecker(player, point, k);
    };
    for (int point = 24; point >= 13; --point) drawStack(point);
    for (int point = 1; point <= 12; ++point) drawStack(point);
}

void DrawMove(int to, int from) {
    DrawBarAndOff();
    // The count is already one lower, so the checker that left stood one place beyond it: from 5
    // to 4, place 5 is blanked. With eight or more remaining this is place 9 in row 11, which no
    // stack uses, and the eight shown stay.
    if (from >= 1 && from <= 24) BlankChecker(from, StackShown(Game.Board[from]) + 1);
    // The range test keeps OffCode from being used as a board index. After a hit the count is one,
    // so the new checker is drawn over the blot in place 1.
    if (to >= 1 && to <= 24 && Game.Board[to] != 0)
        DrawChecker(Game.Board[to] > 0 ? 1 : 2, to, StackShown(Game.Board[to]));
}

void ClearPromptLine() {
    DoorGotoXY(PromptColumn, PromptRow);
    DoorWriteColor(0, 0, 0, RepeatChar(PromptWidth, ' '), true);
    // Writing the blanks moved the cursor; callers write their prompt without placing it
    // themselves.
    DoorGotoXY(PromptColumn, PromptRow);
}
