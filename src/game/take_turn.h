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

// The game as the turn of the caller (CallerIsPlayer1 or not) leaves it, from Game and
// the values of the running turn (Forfeiting, the dice, MoveIndex, CannotMove): passed
// to the opponent, forfeited, or won (won set, and result counting the win).
struct GameRecord;
struct GameResult;
GameRecord TurnToSave(GameResult& result, bool& won);
