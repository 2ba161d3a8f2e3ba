#include "league/dice.h"
