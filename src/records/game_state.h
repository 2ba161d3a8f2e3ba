// The rules of a game that are not a checker move's: its states and whose they are, the
// checkers each side still has, and the cube. Small pure functions, with the side as a
// parameter wherever the two players' rules mirror each other; the turn, its menu, the
// board's drawing and the sysop's tool all ask here.
#pragma once
#include <array>
#include <cassert>
#include <cstdint>

enum GameState : uint8_t {
    Player1ToMove = 1,
    Player2ToMove = 2,
    Player1Won = 3,
    Player2Won = 4,
    Open = 5,
    Player1Forfeited = 6,  // player 1 offered to forfeit; player 2 answers
    Player2Forfeited = 7,
    Player1Moving = 8,  // in use: a call is taking player 1's turn
    Player2Moving = 9,
};

enum class Side : uint8_t { Player1 = 1, Player2 = 2 };

constexpr Side Opponent(Side side) { return side == Side::Player1 ? Side::Player2 : Side::Player1; }
// 1 or 2, as the game file and a result name the player.
constexpr uint8_t SideNumber(Side side) { return static_cast<uint8_t>(side); }

constexpr GameState ToMoveState(Side side) { return side == Side::Player1 ? Player1ToMove : Player2ToMove; }
constexpr GameState WonState(Side side) { return side == Side::Player1 ? Player1Won : Player2Won; }
constexpr GameState ForfeitOfferedState(Side side) {
    return side == Side::Player1 ? Player1Forfeited : Player2Forfeited;
}
constexpr GameState MovingState(Side side) { return side == Side::Player1 ? Player1Moving : Player2Moving; }

// A call is taking a turn of the game (or ended in the middle of one).
constexpr bool InUse(uint8_t state) { return state == Player1Moving || state == Player2Moving; }

// The player a game waits for: the one to move, or to answer the other's forfeit; 0 for
// an open or a won game, the mover for a game in use, and 0 for a state no game has.
constexpr uint8_t PlayerToAct(uint8_t state) {
    switch (state) {
        case Player1ToMove:
        case Player2Forfeited:
        case Player1Moving: return 1;
        case Player2ToMove:
        case Player1Forfeited:
        case Player2Moving: return 2;
        default: return 0;
    }
}

// Cells 1..24 are the points: n > 0 is n checkers of player 1 (the creator), -n of
// player 2. Cell 25 counts player 1's checkers on the bar, cell 0 player 2's.
using Board = std::array<int8_t, 26>;

constexpr int Player1Bar = 25;
constexpr int Player2Bar = 0;
constexpr int CheckersPerSide = 15;

// The side's own bar cell: 25 for player 1, 0 for player 2.
constexpr int BarCell(Side side) { return side == Side::Player1 ? Player1Bar : Player2Bar; }

constexpr bool IsPoint(int cell) { return cell >= 1 && cell <= 24; }

// The side's checkers on a cell, bar cells included (the opponent's bar holds none of
// the side's). A bar count below 0 is a damaged record's, taken as it stands.
constexpr int CheckersOn(const Board& board, Side side, int cell) {
    assert(cell >= 0 && cell <= 25);
    if (cell == BarCell(side)) return board[cell];
    if (!IsPoint(cell)) return 0;
    const int value = board[cell];
    if (side == Side::Player1) return value > 0 ? value : 0;
    return value < 0 ? -value : 0;
}

// The side's checkers still in play: on the points and on its bar.
constexpr int CheckersLeft(const Board& board, Side side) {
    int left = 0;
    for (int cell = 0; cell <= 25; ++cell) left += CheckersOn(board, side, cell);
    return left;
}

// Checkers the side has borne off: 15 less those still in play.
constexpr int BorneOff(const Board& board, Side side) { return CheckersPerSide - CheckersLeft(board, side); }

constexpr uint8_t MaxCubeValue = 64;

// The cube's value after a double: 2 from the middle's 1 (stored as 0), else twice.
constexpr uint8_t DoubledCube(uint8_t value) { return value == 0 ? 2 : static_cast<uint8_t>(value * 2); }
// The cube's value before its last double: back to the middle from 2.
constexpr uint8_t HalvedCube(uint8_t value) { return value <= 2 ? 0 : static_cast<uint8_t>(value / 2); }

// Who holds the cube: a cube at 64 can go no higher, so it stands in the middle (0) for
// good, whoever held it.
constexpr uint8_t CubeHolder(uint8_t value, uint8_t owner) { return value >= MaxCubeValue ? 0 : owner; }

// Only the one who holds the cube, or either player while it stands in the middle, may
// double.
constexpr bool MayDouble(uint8_t owner, Side side) { return owner != SideNumber(Opponent(side)); }
