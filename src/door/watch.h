// The node offered to a watcher (tavorell-watch): on every call that is not a local
// one, the door's local screen and operator keys are also on NODE<n>.SOCK in the data
// directory, for as long as the door runs.
#pragma once
#include <string>

// The socket's name for this node.
std::string WatchSocketName();
void DoorOfferWatch();
