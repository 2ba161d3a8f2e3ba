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

// The number of game slots, 25 once the program has started.
extern int MaxGames;

std::string GameFileName(int slot);

// Reads slot's record into Game when the slot holds a game (otherwise Game holds what
// could be read, the rest zero). problem, when given, gets what is wrong with a damaged
// slot, in words for the error log.
SlotStatus ReadGame(int slot, std::string* problem = nullptr);
// The same into game, leaving Game as it is.
SlotStatus ReadGame(int slot, GameRecord& game, std::string* problem = nullptr);

// The check of a change on a game read earlier in the action: the slot must still hold
// that game (the same players) in the same state. Between the reading and the change the
// caller was waiting at a key, and meanwhile the maintenance of another node may have
// removed the game, or the same caller on another node have played it.
bool CheckGameUnchanged(DataChange& change, int slot, const GameRecord& expected);

// The steps of a change on game files (see records/data_change.h).
// game over slot's existing file.
bool WriteGame(DataChange& change, int slot, const GameRecord& game);
// A new file for game in the free slot.
bool CreateGameFile(DataChange& change, int slot, const GameRecord& game);
// Removes slot's file, freeing the slot.
bool DeleteGame(DataChange& change, int slot);
