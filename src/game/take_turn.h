// One turn in one of the caller's games (menu key T): the choice of the game, the turn
// check, the answers to what the opponent left pending, the roll, the move phase, and
// the saved turn, which may end the game.
#pragma once
#include "records/game_record.h"
#include "records/game_results.h"
#include "play/turn_save.h"

void TakeTurn();
// The dice of this turn: the roll kept in the game when its mover saw it, else new ones.
void RollDice();
// The turn written to the game file (and a won game settled in both players' records),
// then the caller told so.
void SaveTurn();

// The turn as SaveTurn writes it, from Game and the running Turn (the forfeit offered,
// the dice, the moves made, whether the mover could move, the caller's seat).
TurnSave TurnToSave();

// The screens of a turn that the games of other boards share.
// The opponent's forfeit: true when the caller accepts it (Y); otherwise he is told the
// game goes on.
bool AskForfeitAccepted();
// The opponent's double: true when the caller takes it (any key but N).
bool AskDoubleTaken();
// The end of a game the caller lost by refusing a double.
void ShowMatchLost();
// The saved turn told to the caller, and his win when it was one.
void ShowTurnSaved(const TurnSave& turn);
