#include "league/packet.h"
