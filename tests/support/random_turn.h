// A turn played as the door's move entry lets a caller play it: any legal checker move,
// chosen at random, while one is possible and moves are left.
#pragma once
#include <random>
#include <vector>

#include "league/replay.h"
#include "play/move_rules.h"

// The moves, and played gets the board after them.
inline std::vector<PlayedMove> RandomTurn(Board& played, Side side, int die1, int die2, std::mt19937& random) {
    int left1 = die1, left2 = die2, movesLeft = die1 == die2 ? 4 : 2;
    std::vector<PlayedMove> moves;
    while (movesLeft > 0 && CanMove(played, side, left1, left2)) {
        std::vector<PlayedMove> legal;
        for (int from = 0; from <= 25; ++from)
            for (int to = 1; to <= 25; ++to) {
                const int target = to == 25 ? OffCode : to;
                if (from == target || CheckersOn(played, side, from) == 0) continue;
                if (CheckersOn(played, side, BarCell(side)) > 0 && from != BarCell(side)) continue;
                if (MatchingDie(played, side, from, target, left1, left2) != 0) legal.push_back({from, target});
            }
        if (legal.empty()) break;  // cannot happen while CanMove holds
        const PlayedMove move = legal[random() % legal.size()];
        const int die = MatchingDie(played, side, move.From, move.To, left1, left2);
        if (movesLeft < 3) (die == 1 ? left1 : left2) = 0;
        ApplyMove(played, side, move.From, move.To);
        moves.push_back(move);
        --movesLeft;
        if (BorneOff(played, side) == CheckersPerSide) movesLeft = 0;
    }
    return moves;
}
