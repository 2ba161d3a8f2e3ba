// What a turn makes of its game when it is saved, as pure rules over the game as it was
// played: the door's own turns and a league turn re-played from the other board's packet
// both come here, so that the two boards of a league game cannot come to differ.
#pragma once
#include <cstdint>

#include "records/game_record.h"
#include "records/game_results.h"

// How the turn ended, as the move phase leaves it.
struct TurnEnd {
    Side Mover = Side::Player1;
    uint8_t Die1 = 0, Die2 = 0;
    // The move phase's running number: the moves made when the turn ran its course, one
    // more when it stopped for want of a legal move.
    int MoveIndex = 1;
    bool CannotMove = false;
    bool Forfeiting = false;  // the mover offered to forfeit
};

// The turn as it is saved: passed to the opponent, forfeited, or won.
struct TurnSave {
    GameRecord Played;  // the game as it was played: a won game's stake counts from it
    GameRecord Saved;   // the game file once the turn is saved
    GameResult Result;  // when Won: the win, counted
    bool Won = false;
};
TurnSave SaveOfTurn(const GameRecord& played, const TurnEnd& end);

// The mover's double: the cube doubled and passed to the opponent (to the middle for good
// at its top), the stake doubled, and the opponent to answer it. The mover may double
// (MayDouble) and the cube is below its top.
void DoubleStake(GameRecord& game, Side mover);
