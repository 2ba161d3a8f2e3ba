// The game files: slot n is VORN<n>.DAT in the data directory, one GameRecord at its
// start. A slot is free when no file of that name exists in any letter case; it holds a
// game when exactly one regular file of that name holds a sound record; anything else
// there is damaged, and is neither listed free nor ever written.
#pragma once
#include <cstdint>
#include <string>

#include "records/data_change.h"
#include "records/game_record.h"

enum class SlotStatus : uint8_t { Free, Game, Damaged };

std::string GameFileName(int slot);

// Reads slot's record into Game when the slot holds a game (otherwise Game holds what
// could be read, the rest zero). problem, when given, gets what is wrong with a damaged
// slot, in words for the error log.
SlotStatus ReadGame(int slot, std::string* problem = nullptr);

// The steps of a change on game files (see game/data_change.h).
// game over slot's existing file.
bool WriteGame(DataChange& change, int slot, const GameRecord& game);
// A new file for game in the free slot.
bool CreateGameFile(DataChange& change, int slot, const GameRecord& game);
// Removes slot's file, freeing the slot.
bool DeleteGame(DataChange& change, int slot);
