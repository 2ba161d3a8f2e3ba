// What this call knows of the game it is playing, in memory only: the slot and the
// caller's seat, the menu action under way, the roll and what is left of it, and the game
// file as the turn last saw it. One record, so that a new call starts from one reset.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "records/game_record.h"

struct TurnState {
    // The menu action under way; the three flags are cleared before each choice.
    int SelectedGame = 0;         // the slot chosen in a game list, 1..MaxGames
    bool GameLoaded = false;      // OpenGame read or made the game of SelectedGame
    bool GameCreated = false;     // OpenGame made it, with its wager
    bool Forfeiting = false;      // the mover offered a forfeit; cleared whenever the game is read again
    bool CallerIsPlayer1 = false; // set by TurnCheck; a caller playing himself counts as player 1

    // The roll of the turn and what is left of it.
    uint8_t Die1 = 0, Die2 = 0;          // 1..6 each once rolled; Die1 shows in the upper box
    uint8_t DieLeft1 = 0, DieLeft2 = 0;  // the value still to be used of each die, 0 once used
    uint8_t MovesLeft = 0;  // checker moves still to enter: 4 for doubles, else 2, at the start
    uint8_t MoveIndex = 0;  // 1-based number of the move being entered; the moves made once confirmed
    bool CannotMove = false;  // the mover was left without a legal checker move
    // The checker moves of the roll as made, from and to (a point, a bar cell, OffCode),
    // for the game of another board, which re-plays them.
    std::vector<std::pair<int, int>> MovesMade;

    // The players as the screens show them where that is not their name in the game: a
    // player of another board is "Name@Board". Empty: the name in the game.
    std::array<std::string, 2> ShownNames;

    // The game file as this call last read or wrote it in a turn: every change of the
    // turn is made only while the file still holds it.
    GameRecord OnFile;
};

extern TurnState Turn;

// A new call's start: no game chosen, no roll, no game read by a turn.
void ResetTurnState();
// The name the screens show for side's player of Game.
std::string ShownPlayer(Side side);
// Before each menu choice.
void ClearMenuAction();
