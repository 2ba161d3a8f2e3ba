// The move phase of one turn: the mover enters his roll one checker move at a time on
// the prompt line, each tested by the rules and drawn at once, then confirms the whole
// move or takes it back and enters it again. Works on Game's board and the dice left;
// the turn flow saves the game afterwards.
#pragma once
#include <cstdint>
#include <functional>

#include "play/move_rules.h"

// The dice left, the moves to make and the move counter from the roll.
void StartMoves();

enum class MovePhase : uint8_t {
    Played,    // the move is confirmed, or the mover could not move (Turn.CannotMove)
    GameGone,  // taking the move back found the game gone or damaged: nothing is to be saved
};

// The whole move phase for side in the game of slot, after the roll, StartMoves and the
// board with its dice are on the screen and the game file holds the moving state: the
// turn menu, the checker moves, their confirmation and the offer of a note. Taking the
// move back reads the game again, which also undoes what was chosen in the menu.
MovePhase TakeMoves(Side side, int slot);
// The same for a game kept elsewhere: readAgain puts the game back as the move phase
// began (false: it is gone, and nothing is to be saved).
MovePhase TakeMoves(Side side, const std::function<bool()>& readAgain);

struct CheckerMove {
    int FromCell = 0;  // a point, or the side's bar cell
    int ToCell = 0;    // a point, or OffCode
    bool BearingOff = false;
};

// Reads one legal checker move, asking again after every illegal one, and uses up the
// die it matched (from the third move of doubles on, and for every move otherwise).
CheckerMove EnterCheckerMove(Side side);

// Some checker move is legal on Game's board with the dice left.
bool CanMove(Side side);

// The refusal on the prompt line and a key.
void ShowIllegalMove();
