// The node offered to a watcher (tavorell-watch): on every call that is not a local
// one, the door's local screen and operator keys are also on NODE<n>.SOCK in the data
// directory, for as long as the door runs.
#pragma once

// Under the drop file's node number, or under the next free one when another door holds
// it; either way the error log says what happened when it is not the drop file's.
void DoorOfferWatch();
