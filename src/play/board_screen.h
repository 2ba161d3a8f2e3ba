// The live board drawn over the operator's picture VORNBRD.ANS: dice, cube, names, the
// marker of whose turn it is, the checkers, the bars and the borne-off counts. Each
// operation writes only its own cells, so a checker move sends only what changed.
#pragma once
#include <string>
#include <cstdint>

#include "play/move_rules.h"

// Everything but the picture, which the caller has just sent; the dice only during a
// turn. Without the picture file the program ends.
void DrawBoardScreen(bool withDice);
// The first step of DrawBoardScreen on its own: without the picture file the program
// ends here, so that a turn can make sure of it before it marks its game as in use.
void RequireBoardPicture();
void DrawDice();
// Blanks die 1 or 2, frame and all.
void ClearDie(int which);
void DrawCube();
void DrawBarAndOff();
void DrawPoints();
// After one checker move already made on the board: from is a cell 0..25, to a point
// 1..24 or OffCode.
void DrawMove(int to, int from);
// Blanks the prompt line and leaves the cursor at its start.
void ClearPromptLine();
// A player's name as the board and the game lists show it: its first 22 characters,
// without the bytes a terminal would act on.
std::string ShownName(const std::string& name);
