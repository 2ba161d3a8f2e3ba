// A node's watch socket as tavorell-watch reaches it, in the data directory it runs in.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "watch/trust.h"

enum class NodeReach {
    Door,        // connected to a listener this watcher trusts
    Gone,        // no door here: no socket, or one left behind by a door that ended
    Refused,     // not a door of ours: nothing was sent to it, nothing read from it
    NoAnswer,    // a door that takes no connection (stopped), or sent no greeting in time
    Failed,      // the system's error, in Problem
};

struct NodeConnection {
    int Fd = -1;
    NodeReach Reach = NodeReach::Gone;
    std::string Problem;  // why it is not a door to talk to, for the operator
    std::string In;       // received and not yet taken
};

NodeConnection ConnectNode(int node, const WatchTrust& trust);
// The next line of each door, all waited for at once, at most timeoutMs: lines[i] is
// nodes[i]'s. A door that sends none in time, or goes, is NoAnswer.
void ReadLines(std::vector<NodeConnection>& nodes, std::vector<std::string>& lines, int timeoutMs);
// The same for one door; false when it is NoAnswer now.
bool ReadLine(NodeConnection& c, std::string& line, int timeoutMs);
// Sends all of bytes within timeoutMs; false when the door is gone or too slow.
bool SendAll(NodeConnection& c, std::string_view bytes, int timeoutMs);
void CloseNode(NodeConnection& c);

// Text a door sent, as this terminal shows it: control bytes dropped (so that no
// escape sequence, bell or line break of the door's reaches it), code page 437 shown
// as UTF-8 on a UTF-8 terminal.
std::string ForTerminal(std::string_view text);
