#include "watch/node_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/cp437.h"
#include "platform/host.h"
#include "platform/watch_protocol.h"

namespace {
constexpr int TickMs = 54;  // the longest a wait blocks before it looks at the clock again
}

std::string NodeSocketName(int node) { return "NODE" + std::to_string(node) + ".SOCK"; }

bool ConnectNode(const std::string& path, NodeConnection& c) {
    c = NodeConnection{};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    c.Fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c.Fd >= 0 && connect(c.Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
    c.Error = errno;
    CloseNode(c);
    return false;
}

bool ReadLine(NodeConnection& c, std::string& line, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!TakeLine(c.In, line)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{c.Fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(std::min<long long>(left, TickMs)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) continue;
        if (ready < 0) return false;
        char buffer[4096];
        const ssize_t n = recv(c.Fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        c.In.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

void CloseNode(NodeConnection& c) {
    if (c.Fd >= 0) close(c.Fd);
    c.Fd = -1;
}

std::string ForTerminal(std::string_view text) {
    if (!TerminalWantsUtf8()) return std::string(text);
    std::string shown;
    for (char ch : text) AppendUtf8(shown, Cp437ToUnicode(static_cast<uint8_t>(ch)));
    return shown;
}
