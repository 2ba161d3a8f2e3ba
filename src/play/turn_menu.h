// What a mover may do besides moving, chosen once at the start of his move phase: double
// the stake, offer to forfeit, or leave a note. Each only marks the game in memory; the
// turn's save writes it, and the opponent answers it at the start of his next turn.
#pragma once

#include "play/move_rules.h"

// "[M]ove - [D]ouble - [F]orfeit - [N]ote" on the prompt line and the one choice; the
// move phase goes on to the checker moves whatever is chosen.
void TurnMenu(Side side);
// The cube doubled and handed to the opponent with the stake doubled, unless the cube is
// the opponent's or at its maximum.
void OfferDouble(Side side);
// Sets Turn.Forfeiting: the turn is saved as a forfeit the opponent may accept, and the move
// the mover still makes stands if he refuses.
void OfferForfeit();
