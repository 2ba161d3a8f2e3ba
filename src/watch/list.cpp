#include "watch/list.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/watch_protocol.h"
#include "watch/node_socket.h"

namespace {

constexpr int AnswerMs = 2000;  // a door answers from its next wait, within a tick

// The node numbers of the sockets here, in order.
std::vector<int> SocketNodes() {
    std::vector<int> nodes;
    DIR* dir = opendir(".");
    if (!dir) return nodes;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const size_t digits = name.size() >= 10 ? name.size() - 9 : 0;
        if (digits == 0 || digits > 5 || name.compare(0, 4, "NODE") != 0 || name.compare(4 + digits, 5, ".SOCK") != 0 ||
            name.find_first_not_of("0123456789", 4) != 4 + digits)
            continue;
        const int node = std::stoi(name.substr(4, digits));
        if (NodeSocketName(node) == name) nodes.push_back(node);
    }
    closedir(dir);
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// A node's row; empty for a socket that nobody answers on any more (a door that ended
// without removing it).
std::string NodeRow(int node) {
    char number[16];
    std::snprintf(number, sizeof number, "%4d  ", node);
    NodeConnection c;
    if (!ConnectNode(NodeSocketName(node), c)) {
        if (c.Error == ECONNREFUSED || c.Error == ENOENT) return {};
        return number + std::string("(") + std::strerror(c.Error) + ")";
    }
    std::string line;
    const bool answered = ReadLine(c, line, AnswerMs);
    CloseNode(c);
    if (!answered) return number + std::string("(no answer)");
    if (line.rfind("REFUSED ", 0) == 0) return number + ("(refused: " + line.substr(8) + ")");
    WatchInfo info;
    const int version = ReadGreeting(line, info);
    if (version != WatchVersion)
        return number + ("(a door of another version: watch protocol " + std::to_string(version) + ")");
    std::string caller = info.Caller;
    caller.resize(std::max<size_t>(caller.size(), 39), ' ');
    char rest[64];
    std::snprintf(rest, sizeof rest, " %-9s %4d min", info.Where.c_str(), info.MinutesLeft);
    std::string row = number + ForTerminal(caller) + rest;
    if (!info.WatchedBy.empty()) row += "\n      watched by " + info.WatchedBy;
    return row;
}

}  // namespace

int ListNodes() {
    std::vector<std::string> rows;
    for (int node : SocketNodes()) {
        std::string row = NodeRow(node);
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
