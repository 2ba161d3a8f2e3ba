// Whom tavorell-watch takes for a door: it shows the screen, takes the keys (chat lines
// included) and opens a shell at the word of whatever listens on a node's socket, so it
// talks only to a listener of its own user or of root. Run as root, it also trusts the
// owner of the data directory (the BBS's user) and the users of the node-users file that
// TAVORELL_NODE_USERS names, when only root can change that file.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

struct WatchTrust {
    std::vector<uid_t> Users;
    std::vector<std::string> Warnings;  // what of the node-users file was passed over, and why
};

// The users to trust, from this process, the current directory and the environment.
WatchTrust LoadWatchTrust();
bool Trusts(const WatchTrust& trust, uid_t uid);
// The warnings, on standard error.
void TellWarnings(const WatchTrust& trust);
