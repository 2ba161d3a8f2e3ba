#include "league/league_config.h"
