// The changes the menu's actions make to the data files, each one DataChange under the
// data directory's lock. Each reads again, inside the lock, what the caller chose from a
// list or a screen: another node may have joined, left, played or removed the game while
// he chose. When the choice is no longer so, nothing is paid or written and the outcome
// says why. They show nothing but a change that could not be made (FinishDataChange).
#pragma once
#include <cstdint>

#include "records/game_record.h"
#include "records/game_results.h"

enum class ChangeOutcome : uint8_t {
    Made,          // the change is made
    Failed,        // it could not be made: busy, or a file; the caller has been told
    SlotTaken,     // a game has appeared in the free slot chosen
    NoLongerOpen,  // the open game chosen has been joined, left or removed
    TooFewPoints,  // the caller's points no longer cover the stake
    HasOpponent,   // the open game to be left has been joined
    NotAPlayer,    // the game to be left is not the caller's
    GameGone,      // the game of the turn has been removed
    GameChanged,   // the game of the turn is not as the turn found it
};

// The check of a change that has the caller pay stake: his record read inside the
// change, true when his points cover it (else refused becomes TooFewPoints). His record
// gone (removed by another node of his) leaves him nothing to pay with.
struct DataChange;
bool CallerCanPay(DataChange& change, int32_t stake, ChangeOutcome& refused);

// A new game of the caller in the free slot, his stake paid.
ChangeOutcome CreateGame(int slot, const GameRecord& game);

// The caller in the open seat of chosen, the game as it was shown to him, and the first
// mover firstMover (1 or 2); his stake paid. joined gets the game as written.
ChangeOutcome JoinGame(int slot, const GameRecord& chosen, int firstMover, GameRecord& joined);

// The caller's open game in slot removed and its stake given back. left gets the game as
// it was.
ChangeOutcome QuitOpenGame(int slot, GameRecord& left);

// The game of a turn, onFile as the turn read it, written as moving (the game to write,
// in state 8 or 9). now gets the game as the slot holds it when it has changed.
ChangeOutcome MarkGameMoving(int slot, const GameRecord& onFile, const GameRecord& moving, GameRecord& now);

// The saved turn written over the game as marked, and, when result is given, the won
// game settled in both players' records by the game as it was played (its stake before
// the win counted it). A lock that stays busy never leaves the game in use while its
// mover is there: the save waits for it, the busy line on the prompt line meanwhile,
// until it has it or the call ends.
ChangeOutcome SaveGameTurn(int slot, const GameRecord& marked, const GameRecord& played, const GameRecord& saved,
                           const GameResult* result, Settlement* settled = nullptr);

// A game ended by an answer of the caller (a forfeit accepted, a double refused): onFile
// deleted, and ended (onFile with the stake the result counts from) settled.
ChangeOutcome EndGame(int slot, const GameRecord& onFile, const GameRecord& ended, const GameResult& result,
                      Settlement* settled = nullptr, GameRecord* now = nullptr);

// The game won by the caller's opponent, seen by the caller: deleted when the slot still
// holds it. Made also when somebody removed it first.
ChangeOutcome RemoveLostGame(int slot, const GameRecord& onFile);

// The screen for an outcome that refused the change, in the words the door already has
// where it has them; nothing for Made and Failed.
void ShowRefusedChange(ChangeOutcome outcome, int slot);
