// The door's side of watching a node: its local screen and the operator's keyboard
// offered on a Unix-domain socket, to one watcher at a time, beside the door's own
// terminal (both show the screen; keys from either are the operator's). Every
// connection is checked before a byte of the screen goes out: only a process of the
// door's own user, or of root, is served. The socket is served from the door's waits,
// as a companion of the terminal (see host.h); nothing here blocks.
#pragma once
#include <string>

#include "platform/watch_protocol.h"

using WatchDescriber = WatchInfo (*)();

struct WatchOffer {
    int Node = -1;      // the number the screen is offered under (its socket's); -1: none
    std::string Taken;  // what held the node asked for, when the door had to take another
    int Error = 0;      // why nothing could be offered
};

// Offers the screen on NODE<node>.SOCK in the current directory, created mode 0600. A
// socket left there by a door that is gone is replaced. One that another door holds
// (whether it answers or not), or a file of another kind, is left alone: the screen is
// offered under the first free number above every node socket here instead.
WatchOffer WatchServerOpen(int node, WatchDescriber describe);
// Drops every connection and removes the socket, unless another has taken its name
// meanwhile. Safe to repeat.
void WatchServerClose();
bool WatchServerAttached();
// The attached watcher runs the operator's shell in its own terminal, as its own
// process; returns once it says the shell has ended, or goes away.
void WatchServerRunShell(const std::string& notice);
