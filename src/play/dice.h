// The roll of the turn being played and what is left of it.
#pragma once
#include <cstdint>

extern uint8_t Die1, Die2;          // 1..6 each once rolled; Die1 shows in the upper box
extern uint8_t DieLeft1, DieLeft2;  // the value still to be used of each die, 0 once used
