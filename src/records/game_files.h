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

// Two records of the same game as a caller would tell them apart: everything but the
// idle days, which the maintenance of another node may have counted meanwhile.
bool SameGame(const GameRecord& a, const GameRecord& b);

enum class GameCheck : uint8_t {
    Unchanged,  // the slot holds the game as expected (its idle days aside)
    Gone,       // the slot is free
    Changed,    // the slot holds something else: now tells what
    Failed,     // damaged, or the change goes no further: the change has failed
};

// The check of a change on a game read earlier in the action, made inside the change's
// lock: between the reading and the change the caller was at a key, and meanwhile
// another node may have joined, played or removed the game. now, when given, gets the
// game as the slot holds it.
GameCheck CheckGameUnchanged(DataChange& change, int slot, const GameRecord& expected, GameRecord* now = nullptr);

// The steps of a change on game files (see records/data_change.h).
// game over slot's existing file.
bool WriteGame(DataChange& change, int slot, const GameRecord& game);
// A new file for game in the free slot.
bool CreateGameFile(DataChange& change, int slot, const GameRecord& game);
// Removes slot's file, freeing the slot.
bool DeleteGame(DataChange& change, int slot);
