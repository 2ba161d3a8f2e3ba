// tavorell-watch with a node: its local screen on this terminal, and this keyboard as
// the operator's, until Ctrl-] or the end of the call.
#pragma once

int WatchNode(int node);
