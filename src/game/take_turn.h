// One turn in one of the caller's games (menu key T): the choice of the game, the turn
// check, the answers to what the opponent left pending, the roll, the move phase, and
// the saved turn, which may end the game.
#pragma once

void TakeTurn();
// Die1 and Die2 of this turn.
void RollDice();
// The turn written to the game file (and a won game settled in both players' records),
// then the caller told so.
void SaveTurn();
