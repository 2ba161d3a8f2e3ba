#include "platform/watch_server.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"

namespace {

constexpr size_t MaxPending = 8;   // greeted clients that have not asked to attach yet
constexpr size_t MaxRequest = 64;  // a request line longer than this is nobody's
constexpr int MaxNumberTries = 100;  // doors racing for the numbers above the others

struct Connection {
    int Fd = -1;
    uid_t Uid = 0;
    pid_t Pid = 0;
    std::string In, Out;
};

enum Role : int { ListenRole = -1, WatcherRole = -2 };

struct Server {
    int ListenFd = -1;
    std::string Path;
    int Node = 0;  // the number watchers know this door by
    dev_t Device = 0;
    ino_t Inode = 0;
    WatchDescriber Describe = nullptr;
    std::vector<Connection> Pending;
    Connection Watcher;  // Fd -1 while nobody watches
    bool InShell = false;
    bool ScreenSent = false;  // the watcher has a screen, the one in LastSent
    LocalScreen LastSent;
    int BellsHeld = 0;        // bells for a frame that could not go out yet
    std::vector<int> Roles;   // what each descriptor of the last Prepare is
};

Server S;

std::string UserName(uid_t uid) {
    const passwd* user = getpwuid(uid);
    return user ? user->pw_name : std::to_string(uid);
}

std::string Who(const Connection& c) { return UserName(c.Uid) + " (process " + std::to_string(c.Pid) + ")"; }

// Sends what the connection can take now; false when the other side is gone.
bool Flush(Connection& c) {
    while (!c.Out.empty()) {
        const ssize_t n = send(c.Fd, c.Out.data(), c.Out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.Out.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        }
    }
    return true;
}

void Drop(Connection& c) {
    if (c.Fd >= 0) close(c.Fd);
    c = Connection{};
}

void DropWatcher() {
    Drop(S.Watcher);
    S.InShell = false;
    S.ScreenSent = false;
}

// Reads what came; false when the other side has gone or broken the protocol.
bool Receive(Connection& c) {
    char buffer[512];
    for (;;) {
        const ssize_t n = recv(c.Fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            c.In.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

bool MayWatch(uid_t uid) { return uid == 0 || uid == geteuid(); }

std::string Owners() { return geteuid() == 0 ? "root" : UserName(geteuid()) + " or root"; }

void Accept() {
    for (;;) {
        const int fd = accept4(S.ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || !MayWatch(peer.uid)) {
            const std::string refusal = "REFUSED this node may be watched only by " + Owners() + "\n";
            [[maybe_unused]] ssize_t n = send(fd, refusal.data(), refusal.size(), MSG_NOSIGNAL);
            close(fd);
            continue;
        }
        if (S.Pending.size() >= MaxPending) {
            Drop(S.Pending.front());
            S.Pending.erase(S.Pending.begin());
        }
        Connection c{fd, peer.uid, peer.pid, {}, {}};
        WatchInfo info = S.Describe ? S.Describe() : WatchInfo{};
        info.Node = S.Node;
        if (S.Watcher.Fd >= 0) info.WatchedBy = Who(S.Watcher);
        c.Out = GreetingLine(info);
        if (Flush(c))
            S.Pending.push_back(std::move(c));
        else
            Drop(c);
    }
}

// A greeted client asks for the screen, or has seen enough (a list) and goes.
void HandlePending(Connection& c) {
    const bool open = Receive(c);
    std::string request;
    if (!TakeLine(c.In, request)) {
        if (!open || c.In.size() > MaxRequest) Drop(c);
        return;
    }
    if (request != "ATTACH") {
        Drop(c);
        return;
    }
    if (S.Watcher.Fd >= 0) {
        c.Out += "BUSY " + Who(S.Watcher) + "\n";
        Flush(c);
        Drop(c);
        return;
    }
    S.Watcher = std::move(c);
    c = Connection{};  // moved: its descriptor is the watcher's now
    S.Watcher.Out += "ATTACHED\n";
    S.ScreenSent = false;
    S.InShell = false;
    if (!Flush(S.Watcher)) DropWatcher();
}

void HandleWatcher(short events) {
    const bool open = Receive(S.Watcher);
    char type = 0;
    std::string payload;
    while (TakeWatchFrame(S.Watcher.In, type, payload)) {
        if (type == WatchKeyFrame && payload.size() >= 2)
            HostPushKey(LocalKey{static_cast<uint8_t>(payload[0]), payload[1] != 0});
        else if (type == WatchShellDoneFrame)
            S.InShell = false;
    }
    if (!open || ((events & POLLOUT) && !Flush(S.Watcher))) DropWatcher();
}

bool SameScreen(const LocalScreen& a, const LocalScreen& b) {
    return a.Cells == b.Cells && a.Column == b.Column && a.Row == b.Row;
}

// The screen goes out whole, when it changed, and only once the frame before has: a
// watcher that reads slowly gets fewer frames, never an ever longer queue.
void SendScreen() {
    S.BellsHeld += HostTakeCompanionBells();
    if (S.Watcher.Fd < 0 || S.InShell || !S.Watcher.Out.empty()) return;
    const LocalScreen& screen = HostScreen();
    if (S.ScreenSent && S.BellsHeld == 0 && SameScreen(screen, S.LastSent)) return;
    S.Watcher.Out += WatchFrame(WatchScreenFrame, ScreenPayload(screen, S.BellsHeld));
    S.BellsHeld = 0;
    S.LastSent = screen;
    S.ScreenSent = true;
    if (!Flush(S.Watcher)) DropWatcher();
}

short Events(const Connection& c) { return static_cast<short>(POLLIN | (c.Out.empty() ? 0 : POLLOUT)); }

void Prepare(std::vector<pollfd>& fds) {
    SendScreen();
    if (S.Watcher.Fd < 0) S.BellsHeld = 0;  // nobody to ring them for
    S.Roles.clear();
    if (S.ListenFd >= 0) {
        fds.push_back({S.ListenFd, POLLIN, 0});
        S.Roles.push_back(ListenRole);
    }
    for (size_t i = 0; i < S.Pending.size(); ++i) {
        fds.push_back({S.Pending[i].Fd, Events(S.Pending[i]), 0});
        S.Roles.push_back(static_cast<int>(i));
    }
    if (S.Watcher.Fd >= 0) {
        fds.push_back({S.Watcher.Fd, Events(S.Watcher), 0});
        S.Roles.push_back(WatcherRole);
    }
}

void Ready(const pollfd* fds, size_t count) {
    bool accept = false;
    for (size_t i = 0; i < count && i < S.Roles.size(); ++i) {
        if (fds[i].revents == 0) continue;
        if (S.Roles[i] == ListenRole)
            accept = true;
        else if (S.Roles[i] == WatcherRole)
            HandleWatcher(fds[i].revents);
        else if (S.Pending[static_cast<size_t>(S.Roles[i])].Fd >= 0)
            HandlePending(S.Pending[static_cast<size_t>(S.Roles[i])]);
    }
    std::erase_if(S.Pending, [](const Connection& c) { return c.Fd < 0; });
    S.Roles.clear();
    if (accept) Accept();
}

// Makes the listening socket at path, mode 0600 from its first moment (a wider mask
// would leave a window in which anyone could connect); the errno of what failed. The path
// is a hidden name of this process: a node's name is given only to a socket that listens
// already (see Name), so that one that refuses a connection is surely dead.
int Listen(const std::string& path, int& listening) {
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) return ENAMETOOLONG;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    const mode_t mask = umask(0177);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int error = bound ? 0 : errno;
    umask(mask);
    if (bound && listen(fd, static_cast<int>(MaxPending)) == 0) {
        listening = fd;
        return 0;
    }
    const int failed = bound ? errno : error;
    if (bound) unlink(path.c_str());
    close(fd);
    return failed;
}

// Gives the listening socket at hidden the name too: a link never replaces what has the
// name, so two doors cannot take the same one. The errno, EEXIST when it is taken.
int Name(const std::string& hidden, const std::string& name) {
    return link(hidden.c_str(), name.c_str()) == 0 ? 0 : errno;
}

// What holds the name at path, in words for the log; empty when nothing does any more:
// a socket that no door listens on (one that crashed) is removed.
std::string Occupant(const std::string& path) {
    const NodeSocketProbe probe = ProbeNodeSocket(path);
    switch (probe.State) {
        case NodeSocketState::Missing:
            return {};
        case NodeSocketState::Stale: {
            // Only the one found dead: another door may have put its own there meanwhile.
            struct stat now{};
            if (lstat(path.c_str(), &now) == 0 && now.st_dev == probe.Device && now.st_ino == probe.Inode &&
                unlink(path.c_str()) != 0)
                return std::string("a dead door's socket that cannot be removed: ") + std::strerror(errno);
            return {};
        }
        case NodeSocketState::Connected:
            close(probe.Fd);
            return "held by process " + std::to_string(probe.PeerPid) + " of " + UserName(probe.PeerUid);
        case NodeSocketState::NotAnswering:
            return "held by a door that does not answer";
        case NodeSocketState::SymbolicLink:
            return "a symbolic link of " + UserName(probe.Owner);
        case NodeSocketState::NotASocket:
            return "not a socket";
        case NodeSocketState::Unreachable:
            break;
    }
    return std::string("cannot be reached: ") + std::strerror(probe.Error);
}

// The highest n of the NODE<n>.SOCK names here, of whatever kind and state; -1 for none.
int HighestNodeSocket() {
    int highest = -1;
    DIR* dir = opendir(".");
    if (!dir) return highest;
    while (const dirent* entry = readdir(dir)) highest = std::max(highest, NodeOfSocketName(entry->d_name));
    closedir(dir);
    return highest;
}

}  // namespace

WatchOffer WatchServerOpen(int node, WatchDescriber describe) {
    WatchServerClose();
    WatchOffer offer;
    const std::string hidden = ".NODE.SOCK." + std::to_string(getpid()) + ".tmp";
    unlink(hidden.c_str());  // a crashed door's of the same process number
    int fd = -1;
    offer.Error = Listen(hidden, fd);
    if (offer.Error != 0) return offer;
    int number = node;
    int error = Name(hidden, NodeSocketName(node));
    if (error == EEXIST) {
        offer.Taken = Occupant(NodeSocketName(node));
        if (offer.Taken.empty()) error = Name(hidden, NodeSocketName(node));
        if (error == EEXIST && offer.Taken.empty()) offer.Taken = "taken by another door at the same moment";
    }
    // Beside what holds the node, under the first number above every node socket here;
    // of doors starting at the same moment, each takes another.
    if (error == EEXIST) {
        number = std::max(HighestNodeSocket(), node) + 1;
        for (int tries = 0; tries < MaxNumberTries && (error = Name(hidden, NodeSocketName(number))) == EEXIST; ++tries)
            ++number;
    }
    unlink(hidden.c_str());
    struct stat made{};
    if (error == 0 && lstat(NodeSocketName(number).c_str(), &made) != 0) error = errno;
    if (error != 0) {
        close(fd);
        offer.Error = error;
        return offer;
    }
    S.ListenFd = fd;
    S.Path = NodeSocketName(number);
    S.Node = number;
    S.Device = made.st_dev;
    S.Inode = made.st_ino;
    S.Describe = describe;
    HostSetCompanion({Prepare, Ready, WatchServerClose});
    offer.Node = number;
    return offer;
}

void WatchServerClose() {
    DropWatcher();
    for (Connection& c : S.Pending) Drop(c);
    if (S.ListenFd >= 0) {
        close(S.ListenFd);
        struct stat found{};
        if (lstat(S.Path.c_str(), &found) == 0 && found.st_dev == S.Device && found.st_ino == S.Inode)
            unlink(S.Path.c_str());
    }
    S = Server{};
}

bool WatchServerAttached() { return S.Watcher.Fd >= 0; }

void WatchServerRunShell(const std::string& notice) {
    if (S.Watcher.Fd < 0) return;
    S.Watcher.Out += WatchFrame(WatchShellFrame, notice);
    S.InShell = true;
    if (!Flush(S.Watcher)) DropWatcher();
    while (S.InShell && S.Watcher.Fd >= 0) HostWaitUntil(ReadClockTicks() + RestTicks);
    S.InShell = false;
    S.ScreenSent = false;  // its terminal shows the shell's last lines: the whole screen again
}
