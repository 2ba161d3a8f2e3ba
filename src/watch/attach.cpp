#include "watch/attach.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/host.h"
#include "platform/watch_protocol.h"
#include "watch/node_socket.h"
#include "watch/trust.h"

namespace {

constexpr int AnswerMs = 2000;  // a door answers from its next wait, within a tick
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

[[noreturn]] void Detach() {
    throw WatchEnd{0, "Detached from node " + std::to_string(C.Node) + "; the call goes on."};
}

void SendKey(LocalKey key) {
    const char payload[2] = {static_cast<char>(key.Code), static_cast<char>(key.Extended ? 1 : 0)};
    C.Out += WatchFrame(WatchKeyFrame, std::string_view(payload, 2));
}

// The shell runs here, as this process, in this terminal; the door waits for the word
// that it has ended.
void RunShell() {
    C.ShellAsked = false;
    if (HostLendConsole(ForTerminal(C.Notice))) {
        RunCommandProcessor(ShellProgram());
        HostTakeConsoleBack();
    }
    C.Out += WatchFrame(WatchShellDoneFrame, "");
}

// What has come is acted on before the wait, which sleeps until more comes: the frames
// that came with the door's answer are there before the first one.
void Watch() {
    for (;;) {
        while (HostKeyWaiting()) {
            const LocalKey key = HostTakeKey();
            if (!key.Extended && key.Code == DetachKey) Detach();
            SendKey(key);
        }
        if (C.ShellAsked) RunShell();
        if (C.Gone) throw WatchEnd{0, "The call on node " + std::to_string(C.Node) + " has ended."};
        if (HostConsoleGone()) throw WatchEnd{0, ""};
        HostWaitUntil(ReadClockTicks() + RestTicks);
    }
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "tavorell-watch: node %d: %s\n", C.Node, message.c_str());
    CloseNode(C.Door);
    return 1;
}

// Attaches to the door of the node: empty when it has, else why not, for the operator.
std::string Attach() {
    const WatchTrust trust = LoadWatchTrust();
    TellWarnings(trust);
    const std::string silent = "the door does not answer (stopped?)";
    C.Door = ConnectNode(C.Node, trust);
    switch (C.Door.Reach) {
        case NodeReach::Door: break;
        case NodeReach::Gone: return "not running here (no door answers on " + NodeSocketName(C.Node) + ")";
        case NodeReach::NoAnswer: return silent;
        case NodeReach::Refused:
        case NodeReach::Failed: return C.Door.Problem;
    }
    std::string line;
    if (!ReadLine(C.Door, line, AnswerMs)) return silent;
    if (line.rfind("REFUSED ", 0) == 0) return ForTerminal(line.substr(8));
    WatchInfo info;
    const int version = ReadGreeting(line, info);
    if (version != WatchVersion)
        return "the door speaks watch protocol " + std::to_string(version) + ", this watcher " +
               std::to_string(WatchVersion);
    if (!SendAll(C.Door, "ATTACH\n", AnswerMs) || !ReadLine(C.Door, line, AnswerMs)) return silent;
    if (line.rfind("BUSY ", 0) == 0) return "already watched by " + ForTerminal(line.substr(5));
    if (line != "ATTACHED") return "unexpected answer";
    return {};
}

}  // namespace

int WatchNode(int node) {
    C = Client{};
    C.Node = node;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return Fail("watching needs a terminal");
    if (const std::string why = Attach(); !why.empty()) return Fail(why);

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
