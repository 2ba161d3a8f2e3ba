// The rules of a checker move, as small pure functions over a Board and the dice left.
// Both players are one set of rules with the side as a parameter: player 1 moves from
// point 24 towards point 1 and enters from cell 25, player 2 the other way from cell 0.
// Nothing here knows of screens, files or the session.
#pragma once
#include <cstdint>

#include "records/game_record.h"

// The destination of a checker borne off.
constexpr int OffCode = 99;

// The point a checker of side enters on from the bar with die.
constexpr int EntryPoint(Side side, int die) { return side == Side::Player1 ? 25 - die : die; }

// Pips from cell to a point in side's direction of travel (negative: backwards).
constexpr int Distance(Side side, int from, int to) { return side == Side::Player1 ? from - to : to - from; }

// Pips from cell to off: player 1 bears off below point 1, player 2 beyond point 24.
constexpr int PipsToOff(Side side, int cell) { return side == Side::Player1 ? cell : 25 - cell; }

// A point the side may not enter: two or more of the opponent's checkers stand on it.
bool Blocked(const Board& board, Side side, int point);

// The side's rearmost occupied cell: its bar cell while it has checkers there, else the
// point farthest from off that holds one of its checkers. Without any checker left on
// the board the result is past the home board's front (0 for player 1, 25 for player 2).
int RearPoint(const Board& board, Side side);

// Every checker of the side stands in its home board (points 1-6 or 19-24).
bool AllHome(Side side, int rearPoint);

// True when some single checker move is legal with a die still left (a die of 0 is used
// up and takes no part). A side with no checker left on the board or the bar cannot move.
bool CanMove(const Board& board, Side side, int dieLeft1, int dieLeft2);

// The die a checker move from a cell to a point (or OffCode) matches: 1 or 2, or 0 when
// the move is illegal. Dice are tried in the order the game has always tried them: for a
// point die 1 first, for bearing off die 2 first.
int MatchingDie(const Board& board, Side side, int from, int to, int dieLeft1, int dieLeft2);

// Makes a legal checker move on the board; a blot on the destination goes to its bar.
void ApplyMove(Board& board, Side side, int from, int to);

enum class WinKind : uint8_t { Plain, Gammon, Backgammon };

// What the winner's last checker off makes of the game: a gammon when the loser has
// borne off none, a backgammon when he also still has a checker on the bar or in the
// winner's home board.
WinKind KindOfWin(const Board& board, Side winner);
