// One turn in one of the caller's games (menu key T): the choice of the game, the turn
// check, the answers to what the opponent left pending, the roll, the move phase, and
// the saved turn, which may end the game.
#pragma once
#include "records/game_record.h"
#include "records/game_results.h"

void TakeTurn();
// A new call's start: no game read by a turn yet.
void ResetTurnState();
// Die1 and Die2 of this turn.
void RollDice();
// The turn written to the game file (and a won game settled in both players' records),
// then the caller told so.
void SaveTurn();

// The turn as SaveTurn writes it, from Game and the values of the running turn
// (Forfeiting, the dice, MoveIndex, CannotMove) of the caller (CallerIsPlayer1 or not):
// passed to the opponent, forfeited, or won.
struct TurnSave {
    GameRecord Played;  // the game as it was played: a won game's stake counts from it
    GameRecord Saved;   // the game file once the turn is saved
    GameResult Result;  // when Won: the win, counted
    bool Won = false;
};
TurnSave TurnToSave();
