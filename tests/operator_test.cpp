// The operator on real terminals: his shell on the door's own terminal while the caller
// is on a line of his own; and watching a node from a terminal of his own, the door's
// caller on its standard input and output (as Synchronet and Mystic hand him over),
// build/tavorell-watch on a pty of its own.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"

namespace {

const std::string E = "\x1b";
const std::string F1 = "\x1bOP", F2 = "\x1bOQ";
const std::string DetachKey = "\x1d";  // Ctrl-]

bool ExitedWith(int status, int code) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

// Reads until the screen no longer shows text.
bool Clears(DoorProcess& p, const std::string& text, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (p.Shows(text)) {
        if (std::chrono::steady_clock::now() > end) return false;
        p.Drain(0.05);
    }
    return true;
}

// A socket left at path by a program that ended without removing it.
void LeaveStaleSocket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

class NodeWatch : public ::testing::Test {
protected:
    ScratchDirectory dir;
    DoorProcess door;  // the caller's end of the door's standard input and output

    std::string Socket() const { return dir.Path() + "/NODE1.SOCK"; }

    // Ann Lee's call on node 1, at the main menu.
    void StartCall() {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
        StartDoor(door, {dir.Path(), {"-S"}});
        ASSERT_TRUE(door.ReadUntil("Choice: "));
        door.Type("c");
        ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    }

    // tavorell-watch in the data directory, on a terminal that takes CP437 bytes.
    void StartWatcher(DoorProcess& watcher, std::vector<std::string> arguments = {"1"},
                      std::vector<std::pair<std::string, std::string>> environment = {}, uid_t runAs = 0,
                      unsigned short rows = 25) {
        environment.emplace_back("TAVORELL_CHARSET", "cp437");
        DoorStart start{dir.Path(), std::move(arguments), std::move(environment)};
        start.Program = TAVORELL_WATCH_BINARY;
        start.RunAs = runAs;
        start.Rows = rows;
        StartDoor(watcher, start);
    }

    void EndCall() {
        door.Type("q");
        EXPECT_TRUE(door.ReadUntil("I hope you enjoyed your stay"));
        EXPECT_TRUE(ExitedWith(door.Wait(), 0));
        EXPECT_FALSE(dir.Has("NODE1.SOCK"));
    }
};

TEST_F(NodeWatch, TheWatcherSeesTheCallAndChatsWithTheCaller) {
    StartCall();
    DoorProcess watcher;
    StartWatcher(watcher);
    ASSERT_TRUE(watcher.ReadUntil("Quit to BBS"));
    EXPECT_TRUE(watcher.ReadUntil("Ann Lee of Springfield, IL"));     // status row 24
    EXPECT_TRUE(watcher.ReadUntil("[Color ANSI] \xB3 [F1] Shell"));  // and 25

    watcher.Type(F2);
    ASSERT_TRUE(watcher.ReadUntil("Press <ESC> to exit"));
    ASSERT_TRUE(door.ReadUntil("\xC7\xC4\xC4\xC4"));  // the caller has the window too
    watcher.Type("Hello Ann");
    EXPECT_TRUE(door.ReadUntil("Hello Ann"));
    door.Type("Hi there");
    EXPECT_TRUE(watcher.ReadUntil("Hi there"));
    EXPECT_FALSE(door.Shows("Press <ESC> to exit"));  // the hint is the operator's alone
    watcher.Type(E);
    EXPECT_TRUE(Clears(door, "Hello Ann"));
    EXPECT_TRUE(Clears(watcher, "Hi there"));
    EXPECT_TRUE(door.Shows("Quit to BBS"));

    watcher.Type(DetachKey);
    EXPECT_TRUE(ExitedWith(watcher.Wait(), 0));
    EXPECT_TRUE(watcher.Shows("Detached from node 1; the call goes on."));
    door.Drain(0.3);
    EXPECT_TRUE(door.Running());
    EndCall();
}

TEST_F(NodeWatch, F1InTheWatcherRunsItsOwnShellWhileTheCallerWaits) {
    dir.Write("shell.sh", "#!/bin/sh\necho \"SHELL-MARKER $PPID\"\nread answer\n");
    chmod((dir.Path() + "/shell.sh").c_str(), 0755);
    StartCall();
    DoorProcess watcher;
    StartWatcher(watcher, {"1"}, {{"SHELL", dir.Path() + "/shell.sh"}, {"COMSPEC", ""}});
    ASSERT_TRUE(watcher.ReadUntil("Quit to BBS"));
    watcher.Type(F1);
    ASSERT_TRUE(watcher.ReadUntil("SHELL-MARKER"));
    EXPECT_TRUE(watcher.Shows("Type EXIT to return to Tavorell - SN 1.70..."));
    // The shell is the watcher's child, not the door's.
    const size_t marker = watcher.Output.find("SHELL-MARKER ") + 13;
    EXPECT_EQ(std::atoi(watcher.Output.c_str() + marker), watcher.Child);
    ASSERT_TRUE(door.ReadUntil("SysOp jumped to DOS - Please wait"));
    door.Type("q");  // dropped when the shell ends, not a quit

    watcher.Type("done\r");
    EXPECT_TRUE(Clears(door, "SysOp jumped to DOS"));
    EXPECT_TRUE(door.Shows("Quit to BBS"));
    EXPECT_TRUE(watcher.ReadUntil("Quit to BBS"));
    EXPECT_TRUE(Clears(watcher, "SHELL-MARKER"));  // drawn afresh over the shell's lines
    door.Drain(0.3);
    EXPECT_TRUE(door.Running());
    EXPECT_FALSE(door.Shows("I hope you enjoyed"));
    EndCall();
    watcher.Wait();
    EXPECT_TRUE(watcher.Shows("The call on node 1 has ended."));
}

TEST_F(NodeWatch, OneWatcherAtATimeAndOneThatDiesLeavesTheCallAlone) {
    StartCall();
    DoorProcess first, second;
    StartWatcher(first);
    ASSERT_TRUE(first.ReadUntil("Quit to BBS"));
    StartWatcher(second);
    EXPECT_TRUE(ExitedWith(second.Wait(), 1));
    EXPECT_TRUE(second.Shows("node 1: already watched by root (process " + std::to_string(first.Child) + ")"));

    kill(first.Child, SIGKILL);
    first.Wait();
    DoorProcess third;
    StartWatcher(third);
    EXPECT_TRUE(third.ReadUntil("Quit to BBS"));
    third.Type(DetachKey);
    EXPECT_TRUE(ExitedWith(third.Wait(), 0));
    EndCall();
}

TEST_F(NodeWatch, AnotherUserIsRefused) {
    StartCall();
    struct stat made{};
    ASSERT_EQ(lstat(Socket().c_str(), &made), 0);
    EXPECT_TRUE(S_ISSOCK(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    chmod(dir.Path().c_str(), 0755);  // the other user may enter the data directory
    struct Case {
        const char* What;
        mode_t SocketMode;
        std::string Told;
    } cases[] = {
        {"the socket's mode keeps him out", 0600, "node 1: NODE1.SOCK: Permission denied"},
        {"the door itself refuses him", 0666, "node 1: this node may be watched only by root"},
    };
    for (const Case& c : cases) {
        chmod(Socket().c_str(), c.SocketMode);
        DoorProcess stranger;
        StartWatcher(stranger, {"1"}, {}, 4242);
        EXPECT_TRUE(ExitedWith(stranger.Wait(), 1)) << c.What;
        EXPECT_TRUE(stranger.Shows(c.Told)) << c.What << ": " << stranger.Output;
        EXPECT_FALSE(stranger.Shows("Quit to BBS")) << c.What;
        EXPECT_FALSE(stranger.Shows("Ann Lee")) << c.What;
    }
    DoorProcess watcher;
    StartWatcher(watcher);
    EXPECT_TRUE(watcher.ReadUntil("Quit to BBS"));
    EndCall();
}

TEST_F(NodeWatch, TheSocketGoesAtEveryEndOfTheCall) {
    enum class End { Quit, Sigterm, HangUp };
    for (End end : {End::Quit, End::Sigterm, End::HangUp}) {
        DoorProcess call;
        dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
        StartDoor(call, {dir.Path(), {"-S"}});
        ASSERT_TRUE(call.ReadUntil("Choice: "));
        EXPECT_TRUE(dir.Has("NODE1.SOCK"));
        if (end == End::Quit) {
            call.Type("c");
            ASSERT_TRUE(call.ReadUntil("Quit to BBS"));
            call.Type("q");
        } else if (end == End::Sigterm) {
            kill(call.Child, SIGTERM);
        } else {
            call.HangUp();
        }
        EXPECT_TRUE(ExitedWith(call.Wait(), 0)) << static_cast<int>(end);
        EXPECT_FALSE(dir.Has("NODE1.SOCK")) << static_cast<int>(end);
    }
}

TEST_F(NodeWatch, TheListShowsRunningNodesAndPassesOverStaleSockets) {
    LeaveStaleSocket(Socket());                     // node 1's door crashed before
    LeaveStaleSocket(dir.Path() + "/NODE2.SOCK");  // and node 2's, which runs no more
    dir.Write("VORNBRD.ANS", "the board picture");
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 90));
    dir.Write("VORN1.DAT", RunningGame("Ann Lee", "Bob Stone", 1));
    StartCall();
    DoorProcess watcher;
    StartWatcher(watcher);
    ASSERT_TRUE(watcher.ReadUntil("Quit to BBS"));
    auto list = [&](const std::string& expected) {
        DoorProcess listing;
        StartWatcher(listing, {});
        EXPECT_TRUE(ExitedWith(listing.Wait(), 0));
        EXPECT_TRUE(listing.Shows("Node  Caller")) << listing.Output;
        EXPECT_TRUE(listing.Shows("   1  Ann Lee" + std::string(33, ' ') + expected)) << listing.Output;
        EXPECT_TRUE(listing.Shows("      watched by root (process " + std::to_string(watcher.Child) + ")"));
        EXPECT_FALSE(listing.Shows("   2  "));
    };
    list("menu      ");
    door.Type("d");
    door.Type("1\r");  // the caller looks at his game
    ASSERT_TRUE(door.ReadUntil("to continue"));
    EXPECT_TRUE(watcher.ReadUntil("Bob Stone"));  // the board, as the caller has it
    list("game 1    ");
    EXPECT_TRUE(dir.Has("NODE2.SOCK"));  // not the list's to remove
    door.Type("\r");
    watcher.Type(DetachKey);
    watcher.Wait();
    EndCall();

    DoorProcess none;
    StartWatcher(none, {});
    EXPECT_TRUE(ExitedWith(none.Wait(), 0));
    EXPECT_TRUE(none.Shows("No node is running in this directory."));
}

TEST_F(NodeWatch, AWatcherTerminalSmallerThanTheScreenGetsANotice) {
    StartCall();
    DoorProcess watcher;
    StartWatcher(watcher, {"1"}, {}, 0, 24);
    ASSERT_TRUE(watcher.ReadUntil("Tavorell needs an 80 x 25 terminal"));
    watcher.Drain(0.3);
    EXPECT_FALSE(watcher.Shows("Quit to BBS"));
    watcher.Resize(80, 25);
    EXPECT_TRUE(watcher.ReadUntil("Quit to BBS"));
    watcher.Type(DetachKey);
    EXPECT_TRUE(ExitedWith(watcher.Wait(), 0));
    EndCall();
}

// What the caller's end of a line has received so far, read for the given seconds.
void ReadLine(int fd, std::string& into, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        into.append(buffer, static_cast<size_t>(n));
    }
}

// F1 on the door's own terminal, the caller on a device: the shell gets the terminal as
// the door found it, on its normal screen, and the door takes it back afterwards.
TEST(OperatorShell, F1OnTheDoorsOwnTerminalLendsItToTheShell) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    dir.Write("shell.sh", "#!/bin/sh\necho \"SHELL-MARKER $PPID\"\nread answer\n");
    chmod((dir.Path() + "/shell.sh").c_str(), 0755);
    int callerEnd = -1, lineEnd = -1;
    ASSERT_EQ(openpty(&callerEnd, &lineEnd, nullptr, nullptr, nullptr), 0);
    fcntl(callerEnd, F_SETFD, FD_CLOEXEC);
    DoorProcess door;  // its pty is the operator's terminal
    StartDoor(door, {dir.Path(), {"-S"},
                     {{"TAVORELL_COM1", ttyname(lineEnd)}, {"SHELL", dir.Path() + "/shell.sh"}, {"COMSPEC", ""}}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    door.Type("c");
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    std::string caller;
    ReadLine(callerEnd, caller, 0.3);

    door.Type(F1);
    ASSERT_TRUE(door.ReadUntil("SHELL-MARKER"));
    const size_t marker = door.Output.find("SHELL-MARKER ");
    EXPECT_EQ(std::atoi(door.Output.c_str() + marker + 13), door.Child);
    // Above the shell's first line, on the normal screen.
    const size_t notice = door.Output.rfind("Type EXIT to return to Tavorell - SN 1.70...", marker);
    ASSERT_NE(notice, std::string::npos);
    const size_t normalScreen = door.Output.rfind("\x1b[?1049l", notice);
    ASSERT_NE(normalScreen, std::string::npos);
    EXPECT_EQ(door.Output.find("Type EXIT", normalScreen), notice);
    termios during{};
    ASSERT_EQ(tcgetattr(door.Slave, &during), 0);
    EXPECT_EQ(during.c_lflag, door.Before.c_lflag);  // the modes as found: the shell's line editing works
    ReadLine(callerEnd, caller, 0.3);
    EXPECT_EQ(Cells(CallerView(caller), 22, 12, 37), "\xBA SysOp jumped to DOS - Please wait \xBA");
    ASSERT_EQ(write(callerEnd, "q", 1), 1);  // typed while he waits: dropped

    const size_t before = door.Output.size();
    door.Type("exit\r");
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    EXPECT_NE(door.Output.find("\x1b[?1049h", before), std::string::npos);
    door.Drain(0.3);
    EXPECT_FALSE(door.Shows("SHELL-MARKER"));
    termios after{};
    ASSERT_EQ(tcgetattr(door.Slave, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), 0u);  // raw again
    ReadLine(callerEnd, caller, 0.3);
    EXPECT_EQ(Cells(CallerView(caller), 22, 12, 37).find("SysOp"), std::string::npos);
    EXPECT_TRUE(door.Running());
    ASSERT_EQ(write(callerEnd, "q", 1), 1);
    EXPECT_TRUE(ExitedWith(door.Wait(), 0));
    close(callerEnd);
    close(lineEnd);
}

}  // namespace
