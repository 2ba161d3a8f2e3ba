// A node's watch socket as tavorell-watch reaches it, in the data directory it runs in.
#pragma once
#include <string>
#include <string_view>

struct NodeConnection {
    int Fd = -1;
    std::string In;  // received and not yet taken
    int Error = 0;   // errno of a connection that failed
};

std::string NodeSocketName(int node);
bool ConnectNode(const std::string& path, NodeConnection& c);
// The next line, waiting for it at most timeoutMs; false when the connection ends or
// the time is up first.
bool ReadLine(NodeConnection& c, std::string& line, int timeoutMs);
bool SendAll(int fd, std::string_view bytes);
void CloseNode(NodeConnection& c);
// Text of the local screen (code page 437) as this terminal shows it.
std::string ForTerminal(std::string_view text);
