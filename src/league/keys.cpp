#include "league/keys.h"
