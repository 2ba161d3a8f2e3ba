// The three numbered lists of the game slots from which a caller picks a game. Each
// returns "Q" for quit or the slot as typed (at most 2 characters).
#pragma once
#include <string>

std::string ListOpenGames();
std::string ListActiveGames();
// mode 'T' to play a game, 'L' to leave one.
std::string ListYourGames(char mode);
