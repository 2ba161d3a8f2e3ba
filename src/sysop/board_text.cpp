/*
 * Draws a game's board as lines of text, with ANSI colours when asked. BoardText stacks the rows,
 * points 13 to 24 above and 12 down to 1 below, so that 12 stands under 13 and 1 under 24, then
 * adds a line for each side. A positive count on a point is player 1's, shown as X; a negative one
 * is player 2's, shown as O.
 */
#include "sysop/board_text.h"

#include "records/config.h"
#include "sysop/shown.h"

namespace {

// ANSI codes for the PC colours 0..7 (PC order blue-green-red, ANSI red-green-blue).
constexpr int ForegroundCode[8] = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr int BackgroundCode[8] = {40, 44, 42, 46, 41, 45, 43, 47};
constexpr int DimForeground = 8;  // dark grey, for an empty point

// A foreground of 8 or more is the colour 8 lower with the bold code added: 12 & 7 = 4 gives code
// 31, then ";1". The masks keep the indexes inside the tables.
std::string Colour(int background, int foreground) {
    std::string sequence = "\x1b[0;" + std::to_string(ForegroundCode[foreground & 7]) + ";" +
                           std::to_string(BackgroundCode[background & 7]);
    if (foreground >= 8) sequence += ";1";
    return sequence + "m";
}

const std::string Reset = "\x1b[0m";

// Takes the bare text: colour codes go round the padded cell afterwards, or they would count as
// width.
std::string Cell(std::string text) { return PadLeft(std::move(text), 4); }

std::string Checkers(const GameRecord& game, int point, bool color) {
    const int count = game.Board[point];
    if (count == 0) return color ? Colour(Config.BoardBackground, DimForeground) + Cell(".") + Reset : Cell(".");
    const bool first = count > 0;
    const std::string text = Cell((first ? "X" : "O") + std::to_string(first ? count : -count));
    if (!color) return text;
    return (first ? Colour(Config.Player1Background, Config.Player1Foreground)
                  : Colour(Config.Player2Background, Config.Player2Foreground)) +
           text + Reset;
}

// Points from first to last (either way), split after the sixth by the bar.
std::string Row(const GameRecord& game, int first, int last, bool numbers, bool color) {
    const int step = first < last ? 1 : -1;
    std::string line = " ";
    int done = 0;
    for (int point = first;; point += step) {
        if (done++ == 6) line += "  |";
        line += numbers ? Cell(std::to_string(point)) : Checkers(game, point, color);
        if (point == last) break;
    }
    return line + "\n";
}

// Works out the checkers borne off as those found neither on the bar nor on a point. Player 2's
// points count below 0, but his bar is added as a positive count. Too many checkers on the board
// give a result below 0, which SideLine shows as "none".
int BorneOff(const GameRecord& game, int side) {
    int left = game.Board[side == 1 ? Player1Bar : Player2Bar];
    for (int point = 1; point <= 24; ++point) {
        const int count = game.Board[point];
        if (side == 1 && count > 0) left += count;
        if (side == 2 && count < 0) left -= count;
    }
    return CheckersPerSide - left;
}

std::string SideLine(const GameRecord& game, int side) {
    const std::string& name = side == 1 ? game.Player1 : game.Player2;
    const int bar = game.Board[side == 1 ? Player1Bar : Player2Bar];
    const int off = BorneOff(game, side);
    return std::string(side == 1 ? " X: " : " O: ") + Shown(name) + " (player " + std::to_string(side) + "), " +
           std::to_string(bar) + " on the bar, " + (off < 0 ? "none" : std::to_string(off)) + " borne off\n";
}

}  // namespace

std::string BoardText(const GameRecord& game, bool color) {
    std::string text = Row(game, 13, 24, true, false) + Row(game, 13, 24, false, color);
    // The + falls under the bar: 1 blank and 26 dashes here, 1 blank, 6 cells of 4 and 2 blanks in
    // a row.
    text += " " + std::string(26, '-') + "+" + std::string(24, '-') + "\n";
    text += Row(game, 12, 1, false, color) + Row(game, 12, 1, true, false);
    return text + SideLine(game, 1) + SideLine(game, 2);
}
