// The game files: slot n is VORN<n>.DAT in the data directory, one GameRecord at its
// start; a slot is free when its file does not exist.
#pragma once
#include <string>

std::string GameFileName(int slot);
bool GameFileExists(int slot);

// Reads slot's record into Game. False when the file is missing, shorter than a record,
// or does not hold a sound game (Game then holds what could be read, the rest zero).
bool ReadGame(int slot);
// Game over the record of slot's existing file; a missing file is not created.
void WriteGame(int slot);
// Creates slot's file, or empties it, with Game as its only record.
void CreateGameFile(int slot);
void DeleteGame(int slot);
