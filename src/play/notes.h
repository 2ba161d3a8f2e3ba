// Notes between the two players of a game: up to three lines written in one turn, kept
// in the game and shown to the opponent at the start of his next turn, who may reply.
#pragma once

#include "play/move_rules.h"

// The note typed on a clean screen, replacing whatever note the game held; the screen it
// covered is drawn again afterwards. A blank first line leaves no note.
void WriteNote();
// The opponent's note to the caller, who plays side; a reply replaces it, and without
// one it is emptied, so that once the turn is saved it is not shown again.
void ShowNote(Side side);
