// Reaching a slot: the check of a typed slot number, and reading the game there or
// creating a new one with its wager.
#pragma once
#include <cstdint>
#include <string_view>

// True when text names a slot; otherwise the caller is told and the result is false.
bool ValidateSlot(std::string_view text);
// A list's answer taken: false for "Q" and for what names no slot (the caller told);
// otherwise the slot becomes Turn.SelectedGame.
bool SelectSlot(std::string_view answer);

// Reads the game of slot, or offers to create one there; sets Turn.GameLoaded, and
// Turn.GameCreated when it created the game.
void OpenGame(int slot);

// A new game of the caller in slot: the game file is made, then the wager paid, then the
// caller is told. False, with the caller told why, when the change could not be made or
// was refused (another node took the slot, or the caller's points no longer cover it).
bool InitialiseGame(int slot, int32_t wager);
// The record of a new game of the caller's with that wager, in the starting position.
struct GameRecord;
GameRecord NewGame(int32_t wager);

// Asks until a wager passes every test. Return alone lets the caller out: without it a
// caller with no points, or a MaxWager below 1, could never leave. 0 means no wager.
int32_t AskWager();
