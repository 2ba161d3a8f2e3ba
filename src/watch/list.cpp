#include "watch/list.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/watch_protocol.h"
#include "watch/node_socket.h"

namespace {

// A door answers from its next wait, within a tick; one that has not in a second is
// stopped or hangs, and the list does not wait on it.
constexpr int AnswerMs = 1000;

// The node numbers of the sockets here, in order.
std::vector<int> SocketNodes() {
    std::vector<int> nodes;
    DIR* dir = opendir(".");
    if (!dir) return nodes;
    while (const dirent* entry = readdir(dir))
        if (const int node = NodeOfSocketName(entry->d_name); node >= 0) nodes.push_back(node);
    closedir(dir);
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// A node's row; empty for a socket that nobody answers on any more (a door that ended
// without removing it).
std::string NodeRow(int node, const NodeConnection& c, const std::string& line) {
    char number[16];
    std::snprintf(number, sizeof number, "%4d  ", node);
    switch (c.Reach) {
        case NodeReach::Gone: return {};
        case NodeReach::NoAnswer: return number + std::string("(not answering)");
        case NodeReach::Refused:
        case NodeReach::Failed: return number + ("(" + c.Problem + ")");
        case NodeReach::Door: break;
    }
    if (line.rfind("REFUSED ", 0) == 0) return number + ("(the door refuses: " + ForTerminal(line.substr(8)) + ")");
    WatchInfo info;
    const int version = ReadGreeting(line, info);
    if (version != WatchVersion)
        return number + ("(a door of another version: watch protocol " + std::to_string(version) + ")");
    std::string caller = WithoutControlBytes(info.Caller);
    caller.resize(std::max<size_t>(caller.size(), 39), ' ');
    char rest[64];
    std::snprintf(rest, sizeof rest, " %-9s %4d min", ForTerminal(info.Where).c_str(), info.MinutesLeft);
    std::string row = number + ForTerminal(caller) + rest;
    if (!info.WatchedBy.empty()) row += "\n      watched by " + ForTerminal(info.WatchedBy);
    return row;
}

}  // namespace

int ListNodes() {
    const WatchTrust trust = LoadWatchTrust();
    TellWarnings(trust);
    const std::vector<int> numbers = SocketNodes();
    std::vector<NodeConnection> nodes;
    for (int node : numbers) nodes.push_back(ConnectNode(node, trust));
    std::vector<std::string> lines;
    ReadLines(nodes, lines, AnswerMs);
    std::vector<std::string> rows;
    for (size_t i = 0; i < nodes.size(); ++i) {
        std::string row = NodeRow(numbers[i], nodes[i], lines[i]);
        CloseNode(nodes[i]);
        if (!row.empty()) rows.push_back(std::move(row));
    }
    if (rows.empty()) {
        std::printf("No node is running in this directory.\n");
        return 0;
    }
    std::printf("Node  %-39s %-9s %s\n", "Caller", "Where", "Time left");
    for (const std::string& row : rows) std::printf("%s\n", row.c_str());
    return 0;
}
