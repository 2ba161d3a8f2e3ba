// Boards for the tests of the move rules: positions written as the checkers that stand
// on them, the opening position, and the mirror that turns player 1's position into
// player 2's.
#pragma once
#include <initializer_list>
#include <utility>

#include "play/move_rules.h"
#include "records/game_state.h"

// A board from {cell, value} pairs; every other cell empty.
inline Board Position(std::initializer_list<std::pair<int, int>> cells) {
    Board board{};
    for (auto [cell, value] : cells) board[cell] = static_cast<int8_t>(value);
    return board;
}

inline Board Start() {
    return Position({{24, 2}, {13, 5}, {8, 3}, {6, 5}, {1, -2}, {12, -5}, {17, -3}, {19, -5}});
}

// Player 1's position seen from player 2's side: point p becomes 25 - p, the bars swap.
inline Board Mirror(const Board& board) {
    Board mirrored{};
    for (int point = 1; point <= 24; ++point) mirrored[25 - point] = static_cast<int8_t>(-board[point]);
    mirrored[Player1Bar] = board[Player2Bar];
    mirrored[Player2Bar] = board[Player1Bar];
    return mirrored;
}

inline int MirrorCell(int cell) { return cell == OffCode ? OffCode : 25 - cell; }
