// Chance for the game: the first mover of a joined game and the dice. Each draw begins
// by seeding the standard library's generator from the system's entropy and the clock.
#pragma once
#include <vector>

void SeedRandom();
// A number from 1 to highest, each as likely as the others.
int RandomFrom1To(int highest);
void ResetRandom();

// For tests only, which must know the dice: the next draws, in order, come from draws
// instead of the generator, a draw above the range taken round into it. Nothing in the
// door calls it.
void UseDrawsForTest(std::vector<int> draws);
