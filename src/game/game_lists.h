// The three numbered lists of the game slots from which a caller picks a game. Each
// returns "Q" for quit or the slot as typed (at most 2 characters).
#pragma once
#include <string>

std::string ListOpenGames();
std::string ListActiveGames();
// mode 'T' to play a game, 'L' to leave one.
std::string ListYourGames(char mode);

// A row of the active list and of the caller's games, from the game's number on: the
// players as shown (player1, player2), each with the tag the game's state gives him,
// and the wager.
struct GameRecord;
void WriteGameRow(const GameRecord& game, int number, int row, const std::string& player1, const std::string& player2);
