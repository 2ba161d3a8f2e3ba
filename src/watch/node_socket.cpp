/*
 * Connects the watcher to the nodes' sockets and holds line-by-line talk with them under a
 * deadline. ConnectNode turns a probe of the socket and a check of the listener's uid into a
 * NodeConnection, which the caller owns and ends with CloseNode. Reach steers the rest: ReadLines
 * reads only connections at NodeReach::Door, and closes one that misses its deadline and makes it
 * NoAnswer. Bytes received past a line stay in In for the next read.
 */
#include "watch/node_socket.h"

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/watch_protocol.h"

namespace {


using Clock = std::chrono::steady_clock;

// Milliseconds for one poll, cut to a tick at most, so callers loop and ask again until end; 0
// means the time is up.
int MsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, TickMilliseconds));
}

std::string User(uid_t uid) {
    const passwd* user = getpwuid(uid);
    return "uid " + std::to_string(uid) + (user ? " (" + WithoutControlBytes(user->pw_name) + ")" : "");
}

// Fd stays -1 here, so a later CloseNode on the result does nothing.
NodeConnection Refuse(std::string problem) {
    NodeConnection c;
    c.Reach = NodeReach::Refused;
    c.Problem = "refused: " + std::move(problem);
    return c;
}

}  // namespace

NodeConnection ConnectNode(int node, const WatchTrust& trust) {
    const std::string name = NodeSocketName(node);
    const NodeSocketProbe probe = ProbeNodeSocket(name);
    NodeConnection c;
    switch (probe.State) {
        case NodeSocketState::Connected:
            // Before a byte goes either way: whoever else listens there gets nothing.
            if (!Trusts(trust, probe.PeerUid)) {
                // The connection returned below does not carry this descriptor, so it is closed
                // here.
                close(probe.Fd);
                return Refuse(name + " is served by " + User(probe.PeerUid) + ", process " +
                              std::to_string(probe.PeerPid) + ", not by a door this watcher trusts");
            }
            c.Fd = probe.Fd;
            c.Reach = NodeReach::Door;
            return c;
        case NodeSocketState::Missing:
        case NodeSocketState::Stale:
            c.Reach = NodeReach::Gone;
            return c;
        case NodeSocketState::NotAnswering:
            c.Reach = NodeReach::NoAnswer;
            return c;
        case NodeSocketState::SymbolicLink:
            return Refuse(name + " is a symbolic link of " + User(probe.Owner) + ", not a door's socket");
        case NodeSocketState::NotASocket:
            return Refuse(name + " is not a socket (it belongs to " + User(probe.Owner) + ")");
        case NodeSocketState::Unreachable:
            break;
    }
    c.Reach = NodeReach::Failed;
    c.Problem = name + ": " + std::strerror(probe.Error);
    return c;
}

void ReadLines(std::vector<NodeConnection>& nodes, std::vector<std::string>& lines, int timeoutMs) {
    lines.assign(nodes.size(), {});
    std::vector<bool> got(nodes.size()), ended(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        got[i] = nodes[i].Reach == NodeReach::Door && TakeLine(nodes[i].In, lines[i]);
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (;;) {
        fds.clear();
        which.clear();
        for (size_t i = 0; i < nodes.size(); ++i) {
            if (nodes[i].Reach != NodeReach::Door || got[i] || ended[i]) continue;
            fds.push_back({nodes[i].Fd, POLLIN, 0});
            // fds skips the nodes that are done, so which maps back: with node 1 of 0 to 2 done,
            // which is {0, 2} and fds[1] belongs to nodes[2].
            which.push_back(i);
        }
        const int wait = MsLeft(end);
        if (fds.empty() || wait <= 0) break;
        // A timeout or a signal only leads back to the deadline check above.
        if (poll(fds.data(), fds.size(), wait) <= 0) continue;
        for (size_t k = 0; k < fds.size(); ++k) {
            if (fds[k].revents == 0) continue;
            const size_t i = which[k];
            char buffer[4096];
            const ssize_t n = recv(nodes[i].Fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (n <= 0) {
                ended[i] = true;
                continue;
            }
            nodes[i].In.append(buffer, static_cast<size_t>(n));
            got[i] = TakeLine(nodes[i].In, lines[i]);
        }
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].Reach != NodeReach::Door || got[i]) continue;
        CloseNode(nodes[i]);
        nodes[i].Reach = NodeReach::NoAnswer;
    }
}

bool ReadLine(NodeConnection& c, std::string& line, int timeoutMs) {
    std::vector<NodeConnection> one(1);
    // The connection is lent to a list of one and swapped back, with whatever ReadLines did to its
    // descriptor, In and Reach.
    std::swap(one[0], c);
    std::vector<std::string> lines;
    ReadLines(one, lines, timeoutMs);
    std::swap(one[0], c);
    line = lines[0];
    return c.Reach == NodeReach::Door;
}

bool SendAll(NodeConnection& c, std::string_view bytes, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE that would end the
        // watcher.
        const ssize_t n = send(c.Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        const int wait = MsLeft(end);
        if (wait <= 0) return false;
        pollfd p{c.Fd, POLLOUT, 0};
        // The result is not needed: the next send shows whether there is room, an error or still
        // nothing.
        poll(&p, 1, wait);
    }
    return true;
}

void CloseNode(NodeConnection& c) {
    if (c.Fd >= 0) close(c.Fd);
    // ListNodes closes nodes that ReadLines may have closed already; -1 keeps the second call off
    // a descriptor number that may be in use anew.
    c.Fd = -1;
}

std::string ForTerminal(std::string_view text) {
    const std::string printable = WithoutControlBytes(text);
    if (!TerminalWantsUtf8()) return printable;
    std::string shown;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed: 0x82 is é, two
    // bytes in UTF-8.
    for (char ch : printable) AppendUtf8(shown, Cp437ToUnicode(static_cast<uint8_t>(ch)));
    return shown;
}
