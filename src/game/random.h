// Chance for the game: the first mover of a joined game, later the dice. The generator
// is seeded from the time of day each time a draw begins, as the turn flow expects.
#pragma once

void SeedRandomFromClock();
// A number from 1 to highest, each as likely as the others.
int RandomFrom1To(int highest);
void ResetRandom();
