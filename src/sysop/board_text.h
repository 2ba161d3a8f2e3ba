// A game's board drawn as lines of text for the sysop: the 24 points in the order the
// door's board shows them, the bar and the checkers borne off.
#pragma once
#include <string>

#include "records/game_record.h"

// With color, the checkers and points in the board colours of VORN.CFG, as ANSI.
std::string BoardText(const GameRecord& game, bool color);
