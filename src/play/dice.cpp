/*
 * Holds the dice variables that dice.h declares, zero until assigned.
 */
#include "play/dice.h"

uint8_t Die1 = 0, Die2 = 0;
uint8_t DieLeft1 = 0, DieLeft2 = 0;
