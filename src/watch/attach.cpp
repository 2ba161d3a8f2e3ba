#include "watch/attach.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/command.h"
#include "platform/host.h"
#include "platform/watch_protocol.h"
#include "watch/node_socket.h"

namespace {

constexpr int AnswerMs = 5000;
constexpr uint8_t DetachKey = 0x1D;  // Ctrl-], as telnet has it

// How the watcher ends: the exit code and a last line for the normal screen.
struct WatchEnd {
    int Code;
    std::string Message;
};

struct Client {
    int Node = 0;
    NodeConnection Door;
    std::string Out;
    bool Gone = false;
    bool ShellAsked = false;
    std::string Notice;
};

Client C;

void Flush() {
    while (!C.Out.empty() && !C.Gone) {
        const ssize_t n = send(C.Door.Fd, C.Out.data(), C.Out.size(), MSG_NOSIGNAL);
        if (n > 0)
            C.Out.erase(0, static_cast<size_t>(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        else
            C.Gone = true;
    }
}

void TakeFrames() {
    char type = 0;
    std::string payload;
    while (TakeWatchFrame(C.Door.In, type, payload)) {
        if (type == WatchScreenFrame) {
            ApplyScreenPayload(payload, HostScreen());
        } else if (type == WatchShellFrame) {
            C.ShellAsked = true;
            C.Notice = payload;
        }
    }
}

void Prepare(std::vector<pollfd>& fds) {
    Flush();
    if (!C.Gone) fds.push_back({C.Door.Fd, static_cast<short>(POLLIN | (C.Out.empty() ? 0 : POLLOUT)), 0});
}

void Ready(const pollfd* fds, size_t count) {
    if (count == 0 || fds[0].revents == 0) return;
    char buffer[8192];
    for (;;) {
        const ssize_t n = recv(C.Door.Fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            C.Door.In.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) C.Gone = true;
        break;
    }
    TakeFrames();
    if (fds[0].revents & POLLOUT) Flush();
}

[[noreturn]] void Detach() { throw WatchEnd{0, "Detached from node " + std::to_string(C.Node) + "; the call goes on."}; }

void SendKey(LocalKey key) {
    const char payload[2] = {static_cast<char>(key.Code), static_cast<char>(key.Extended ? 1 : 0)};
    C.Out += WatchFrame(WatchKeyFrame, std::string_view(payload, 2));
}

// The shell runs here, as this process, in this terminal; the door waits for the word
// that it has ended.
void RunShell() {
    C.ShellAsked = false;
    if (HostLendConsole(C.Notice)) {
        RunCommandProcessor(ShellProgram());
        HostTakeConsoleBack();
    }
    C.Out += WatchFrame(WatchShellDoneFrame, "");
}

void Watch() {
    for (;;) {
        HostWait();
        while (HostKeyWaiting()) {
            const LocalKey key = HostTakeKey();
            if (!key.Extended && key.Code == DetachKey) Detach();
            SendKey(key);
        }
        if (C.ShellAsked) RunShell();
        if (C.Gone) throw WatchEnd{0, "The call on node " + std::to_string(C.Node) + " has ended."};
        if (HostConsoleGone()) throw WatchEnd{0, ""};
    }
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "tavorell-watch: node %d: %s\n", C.Node, message.c_str());
    CloseNode(C.Door);
    return 1;
}

}  // namespace

int WatchNode(int node) {
    C = Client{};
    C.Node = node;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return Fail("watching needs a terminal");
    const std::string path = NodeSocketName(node);
    if (!ConnectNode(path, C.Door)) {
        if (C.Door.Error == ENOENT || C.Door.Error == ECONNREFUSED) return Fail("not running here (no door answers on " + path + ")");
        return Fail(path + ": " + std::strerror(C.Door.Error));
    }
    std::string line;
    if (!ReadLine(C.Door, line, AnswerMs)) return Fail("no answer");
    if (line.rfind("REFUSED ", 0) == 0) return Fail(line.substr(8));
    WatchInfo info;
    const int version = ReadGreeting(line, info);
    if (version != WatchVersion)
        return Fail("the door speaks watch protocol " + std::to_string(version) + ", this watcher " +
                    std::to_string(WatchVersion));
    if (!SendAll(C.Door.Fd, "ATTACH\n") || !ReadLine(C.Door, line, AnswerMs)) return Fail("no answer");
    if (line.rfind("BUSY ", 0) == 0) return Fail("already watched by " + line.substr(5));
    if (line != "ATTACHED") return Fail("unexpected answer");
    fcntl(C.Door.Fd, F_SETFL, fcntl(C.Door.Fd, F_GETFL) | O_NONBLOCK);

    HostStart();
    HostAttachConsole(true, true);
    HostOnTerminate(Detach);
    HostSetCompanion({Prepare, Ready, nullptr});
    TakeFrames();  // what came with the answer
    WatchEnd end{0, ""};
    try {
        Watch();
    } catch (const WatchEnd& e) {
        end = e;
    }
    HostRestore();
    CloseNode(C.Door);
    if (!end.Message.empty()) std::printf("%s\n", end.Message.c_str());
    return end.Code;
}
