// A turn of a league game as the other board re-plays it: the moves a packet says were
// made, with the dice both boards drew, under this door's own rules. A turn is taken only
// when this door would have let a caller make exactly those moves: each one legal with a
// die still left, no move after the dice allowed none, and none missing while one was
// still possible.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/game_state.h"

struct PlayedMove {
    int From = 0;  // a point 1..24 or the side's bar cell
    int To = 0;    // a point, or OffCode for a checker borne off
};

struct TurnReplay {
    std::string Problem;  // empty: the turn is legal
    Board After{};        // the board after the moves, when legal
};

TurnReplay ReplayTurn(const Board& before, Side side, int die1, int die2, const std::vector<PlayedMove>& moves);
