// The real door started with -3 as a BBS of 32-bit doors starts it: the caller's
// connection an open descriptor the door inherits, a telnet socket or a serial line (a
// pty here).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "support/call.h"
#include "support/caller_connection.h"
#include "support/process.h"
#include "support/records.h"
#include "support/screens.h"

namespace {

const std::string E = "\x1b";
const std::string Iac = "\xFF";
constexpr int Handle = 20;  // the descriptor the door inherits its caller as (DoorStart's HandleNumber)

using Clock = std::chrono::steady_clock;

// A picture with CP437 255s in it, which a telnet caller must get doubled.
const std::string BoardPicture = "BOARD \xFF\xFF\xFE\xFF\r\n";

// A data directory with a game to show, and the caller's DOOR32.SYS.
void LayOut(const ScratchDirectory& dir, int commType, int handle) {
    dir.Write("DOOR32.SYS", Door32Sys(commType, std::to_string(handle)));
    dir.Write("VORNHIST.DAT", PlayerBytes("Bob Stone", 500) + PlayerBytes("Ann Lee", 100));
    dir.Write("MAINT.DAT", MaintainedToday());
    dir.Write("VORN3.DAT", RunningGame("Bob Stone", "Ann Lee", 2));
    dir.Write("VORNBRD.ANS", BoardPicture);
}

// The telnet stream with every doubled 255 made one again.
std::string Undoubled(const std::string& wire) {
    std::string bytes;
    for (size_t i = 0; i < wire.size(); ++i) {
        bytes += wire[i];
        if (wire[i] == '\xFF' && i + 1 < wire.size() && wire[i + 1] == '\xFF') ++i;
    }
    return bytes;
}

// One call: the display choice, the menu, game 3's board, back, and Q; the keys as the
// caller's client sends them.
template <typename Caller>
void PlayTheCall(Caller& caller, bool telnet) {
    const std::string naws = Iac + "\xFA\x1F" + std::string("\x00\x50\x00\x19", 4) + Iac + "\xF0";
    ASSERT_TRUE(caller.ReadUntil("Choice: "));
    caller.Type(telnet ? Iac + "\xFB\x1F" + naws + Iac + "\xFD\x01" + "c" : "c");
    ASSERT_TRUE(caller.ReadUntil("Quit to BBS"));
    caller.Type("d");
    ASSERT_TRUE(caller.ReadUntil("Display Which Game"));
    caller.Type(telnet ? std::string("3\r\0", 3) : "3\r");
    ASSERT_TRUE(caller.ReadUntil("to continue"));
    caller.Type(telnet ? "\r\n" : "\r");
    ASSERT_TRUE(caller.ReadUntil("Quit to BBS"));
    // A 255 typed at the menu is no key of it, and takes nothing with it.
    caller.Type(telnet ? Iac + Iac + Iac + "\xF1" + "q" : "\xFFq");
}

TEST(Door32Line, TelnetSocketCallIsThePtyCallWithDoubled255s) {
    ScratchDirectory dir;
    LayOut(dir, 2, Handle);
    DoorProcess door;
    CallerConnection caller;
    DoorStart start{dir.Path(), {"-3"}, {{"TAVORELL_COM1", "/dev/ttyS9-not-here"}}};  // not for this call
    Connect(caller, start);
    StartDoor(door, start);
    PlayTheCall(caller, true);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    while (caller.ReadSome(0)) {
    }
    const std::string farewell = FarewellBytes("Ann Lee", "");
    ASSERT_GE(caller.Received.size(), farewell.size());
    EXPECT_EQ(caller.Received.substr(caller.Received.size() - farewell.size()), farewell);
    // Closed, not shut down: the BBS's end still reaches the caller, in blocking mode as it was.
    EXPECT_EQ(fcntl(start.Handle, F_GETFL) & O_NONBLOCK, 0);
    ASSERT_EQ(write(start.Handle, "BBS", 3), 3);
    ASSERT_TRUE(caller.ReadSome(1000));
    EXPECT_EQ(caller.Received.substr(caller.Received.size() - 3), "BBS");
    close(start.Handle);
    caller.Received.resize(caller.Received.size() - 3);

    // The same call over a pty handed over as a serial line.
    ScratchDirectory ptyDir;
    LayOut(ptyDir, 1, Handle);
    DoorProcess line;
    DoorStart serial{ptyDir.Path(), {"-3"}};
    serial.PtyIsTerminal = false;
    serial.PtyIsHandle = true;
    StartDoor(line, serial);
    struct PtyCaller {
        DoorProcess& Door;
        bool ReadUntil(const std::string& text) { return Door.ReadUntil(text); }
        void Type(const std::string& bytes) { Door.Type(bytes); }
    } pty{line};
    PlayTheCall(pty, false);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ExitedWithZero(line.Wait()));
    EXPECT_EQ(line.Piped, "");
    EXPECT_EQ(line.Output.substr(0, 6 + DisplayChoiceBytes().size()), E + "[1;1H" + DisplayChoiceBytes());
    EXPECT_NE(line.Output.find(BoardPicture), std::string::npos);
    EXPECT_EQ(Undoubled(caller.Received), line.Output);
    EXPECT_NE(caller.Received.find("BOARD \xFF\xFF\xFF\xFF\xFE\xFF\xFF\r\n"), std::string::npos);
    termios modes{};
    ASSERT_EQ(tcgetattr(line.Slave, &modes), 0);
    EXPECT_EQ(modes.c_lflag, line.Before.c_lflag);  // the modes it found are back
    EXPECT_EQ(modes.c_iflag, line.Before.c_iflag);
}

TEST(Door32Line, CallerLeavingEndsTheCallAtOnceAndTouchesNoFile) {
    struct Case {
        const char* What;
        int CommType;
    } cases[] = {{"telnet socket closed", 2}, {"serial line hung up", 1}};
    for (const Case& c : cases) {
        ScratchDirectory dir;
        LayOut(dir, c.CommType, Handle);
        const std::string game = dir.Read("VORN3.DAT"), history = dir.Read("VORNHIST.DAT");
        DoorProcess door;
        CallerConnection caller;
        DoorStart start{dir.Path(), {"-3"}};
        if (c.CommType == 2) {
            Connect(caller, start);
        } else {
            start.PtyIsTerminal = false;
            start.PtyIsHandle = true;
        }
        StartDoor(door, start);
        if (start.Handle >= 0) close(start.Handle);  // the BBS waits for the door alone
        if (c.CommType == 2) {
            ASSERT_TRUE(caller.ReadUntil("Choice: ")) << c.What;
            caller.Type("c");
            ASSERT_TRUE(caller.ReadUntil("Quit to BBS")) << c.What;
            caller.Type("d3");  // the list, then the game's number half typed
            ASSERT_TRUE(caller.ReadUntil("Display Which Game")) << c.What;
            caller.Close();
        } else {
            ASSERT_TRUE(door.ReadUntil("Choice: ")) << c.What;
            door.Type("c");
            ASSERT_TRUE(door.ReadUntil("Quit to BBS")) << c.What;
            door.Type("d3");
            ASSERT_TRUE(door.ReadUntil("Display Which Game")) << c.What;
            door.HangUp();
        }
        const auto gone = Clock::now();
        EXPECT_TRUE(ExitedWithZero(door.Wait(3))) << c.What;
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - gone).count(), 1.0) << c.What;
        EXPECT_EQ(dir.Read("VORN3.DAT"), game) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), history) << c.What;
        EXPECT_EQ(door.Piped, "") << c.What;
    }
}

// The test's end of a socket that is no caller's connection, given to the door.
int ListeningSocket() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Nothing goes to the descriptor: the report is for the operator and the BBS's log. A
// line 2 that is no number is no descriptor at all (it used to be 0, the door's own
// standard input), and one that the door's own pipes have taken is none the BBS gave.
TEST(Door32Line, AHandleThatIsNoCallersLineIsReportedBeforeAnythingIsSent) {
    ASSERT_EQ(fcntl(200, F_GETFD), -1);  // not open here, so not in the door either
    enum class Given { Nothing, File, DevNull, Caller, Listening, Unconnected };
    struct Case {
        const char* What;
        std::string Line2;
        std::string Shown;  // in the report's "(handle ...)"
        Given Handle;       // what the door gets as descriptor 20
    } cases[] = {
        {"a closed descriptor", "200", "200", Given::Nothing},
        {"a regular file", "20", "20", Given::File},
        {"a device that is no terminal", "20", "20", Given::DevNull},
        {"an empty line", "", "\"\"", Given::Nothing},
        {"letters", "abc", "\"abc\"", Given::Nothing},
        // A caller waits on 20: neither the digits before the letter nor the low bits count.
        {"a number with a letter after it", "20x", "\"20x\"", Given::Caller},
        {"a number past 32 bits", "4294967316", "\"4294967316\"", Given::Caller},
        {"control bytes", "2\x1b[2J0\a", "\"2[2J0\"", Given::Caller},
        // Nothing was handed over but 0, 1 and 2: 3 and 4 are the door's own signal pipe.
        {"the door's own pipe's end it reads", "3", "3", Given::Nothing},
        {"the door's own pipe's end it writes", "4", "4", Given::Nothing},
        {"a listening socket", "20", "20", Given::Listening},
        {"a socket never connected", "20", "20", Given::Unconnected},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        dir.Write("DOOR32.SYS", Door32Sys(2, c.Line2));
        DoorProcess door;
        CallerConnection caller;
        DoorStart start{dir.Path(), {"-3"}};
        start.PtyIsTerminal = false;
        switch (c.Handle) {
            case Given::Nothing: break;
            case Given::File: start.Handle = open("caller.txt", O_RDWR | O_CREAT | O_CLOEXEC, 0644); break;
            case Given::DevNull: start.Handle = open("/dev/null", O_RDWR | O_CLOEXEC); break;
            case Given::Caller: Connect(caller, start); break;
            case Given::Listening: start.Handle = ListeningSocket(); break;
            case Given::Unconnected: start.Handle = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); break;
        }
        if (c.Handle != Given::Nothing) {
            ASSERT_GE(start.Handle, 0) << c.What;
        }
        StartDoor(door, start);
        EXPECT_TRUE(ExitedWithZero(door.Wait())) << c.What;
        if (start.Handle >= 0) close(start.Handle);
        EXPECT_NE(door.Piped.find("ERROR CODE: 10\n"), std::string::npos) << c.What << "\n" << door.Piped;
        EXPECT_NE(door.Piped.find("\nInvalid port setting(s) in DOOR32.SYS (handle " + c.Shown + ").\n"),
                  std::string::npos)
            << c.What << "\n" << door.Piped;
        EXPECT_EQ(door.Output, "") << c.What;
        if (c.Handle == Given::File) {
            EXPECT_EQ(dir.Read("caller.txt"), "") << c.What;
        }
        if (caller.Fd >= 0) {
            EXPECT_FALSE(caller.ReadSome(0)) << c.What;
            EXPECT_EQ(caller.Received, "") << c.What;
        }
    }
}

// Standard error as the caller's line: whatever is written there once the door has the
// line (here a library that writes to it as the program ends) goes nowhere, and the
// BBS's descriptor still reaches the caller afterwards.
TEST(Door32Line, ACallerOnStandardErrorGetsNothingWrittenThere) {
    ScratchDirectory dir;
    LayOut(dir, 2, STDERR_FILENO);
    DoorProcess door;
    CallerConnection caller;
    DoorStart start{dir.Path(), {"-3"}, {{"LD_PRELOAD", STDERR_AT_EXIT_LIBRARY}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}}};
    Connect(caller, start);
    start.HandleNumber = STDERR_FILENO;
    StartDoor(door, start);
    ASSERT_TRUE(caller.ReadUntil("Choice: "));
    caller.Type("c");
    ASSERT_TRUE(caller.ReadUntil("Quit to BBS"));
    caller.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    while (caller.ReadSome(100)) {
    }
    EXPECT_EQ(caller.Received.find("AT EXIT"), std::string::npos);
    const std::string farewell = FarewellBytes("Ann Lee", "");
    ASSERT_GE(caller.Received.size(), farewell.size());
    EXPECT_EQ(caller.Received.substr(caller.Received.size() - farewell.size()), farewell);
    ASSERT_EQ(write(start.Handle, "BBS", 3), 3);
    ASSERT_TRUE(caller.ReadSome(1000));
    EXPECT_EQ(caller.Received.substr(caller.Received.size() - 3), "BBS");
    close(start.Handle);
}

const std::string F1 = "\x1bOP";

// Writes all of bytes to fd as fast as the door's side takes them, never blocking.
bool WriteBurst(int fd, const std::string& bytes) {
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    size_t done = 0;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (done < bytes.size() && Clock::now() < end) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) done += static_cast<size_t>(n);
        pollfd p{fd, POLLOUT, 0};
        if (done < bytes.size()) poll(&p, 1, 50);
    }
    fcntl(fd, F_SETFL, flags);
    return done == bytes.size();
}

// The caller types 8 KB of Q, eight times the door's receive ring, while the operator
// is in his shell: the ring fills, and the line holds the rest. None of it is a key
// once the shell has ended (one would end the call), and the caller's next key works.
// On a telnet line the burst ends in the middle of a command whose last byte, a Q too,
// comes only after the shell.
TEST(Door32Line, KeysTypedDuringTheShellAreDroppedWhole) {
    enum class Kind { Pty, Socket, TelnetSocket };
    struct Case {
        const char* What;
        Kind Line;
        bool Watcher;  // the shell runs in a watcher's terminal, else in the door's own
    } cases[] = {
        {"a serial line (a pty), the shell on the door's terminal", Kind::Pty, false},
        {"a socket, the shell in a watcher", Kind::Socket, true},
        {"a telnet socket, the shell on the door's terminal", Kind::TelnetSocket, false},
        {"a telnet socket, the shell in a watcher", Kind::TelnetSocket, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const bool telnet = c.Line == Kind::TelnetSocket;
        ScratchDirectory dir;
        LayOut(dir, telnet ? 2 : 1, Handle);
        dir.Write("shell.sh", "#!/bin/sh\necho SHELL-MARKER\nread answer\n");
        chmod((dir.Path() + "/shell.sh").c_str(), 0755);
        const std::vector<std::pair<std::string, std::string>> shell = {{"SHELL", dir.Path() + "/shell.sh"},
                                                                          {"COMSPEC", ""}};
        DoorProcess door;  // its pty is the operator's terminal, unless a watcher has the shell
        CallerConnection caller;
        DoorStart start{dir.Path(), {"-3"}, shell};
        if (c.Line == Kind::Pty) {
            int lineEnd = -1;
            ASSERT_EQ(openpty(&caller.Fd, &lineEnd, nullptr, nullptr, nullptr), 0);
            fcntl(caller.Fd, F_SETFD, FD_CLOEXEC);
            fcntl(lineEnd, F_SETFD, FD_CLOEXEC);
            start.Handle = lineEnd;
        } else {
            Connect(caller, start);
        }
        start.PtyIsTerminal = !c.Watcher;
        StartDoor(door, start);
        close(start.Handle);
        ASSERT_TRUE(caller.ReadUntil("Choice: "));
        caller.Type("c");
        ASSERT_TRUE(caller.ReadUntil("Quit to BBS"));

        DoorProcess watcher;
        DoorProcess& shellTerminal = c.Watcher ? watcher : door;
        if (c.Watcher) {
            DoorStart watch{dir.Path(), {"2"}, shell};
            watch.Program = TAVORELL_WATCH_BINARY;
            watch.Environment.emplace_back("TAVORELL_CHARSET", "cp437");
            StartDoor(watcher, watch);
            ASSERT_TRUE(watcher.ReadUntil("Quit to BBS"));
        } else {
            ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
        }
        shellTerminal.Type(F1);
        ASSERT_TRUE(shellTerminal.ReadUntil("SHELL-MARKER"));
        ASSERT_TRUE(caller.ReadUntil("SysOp jumped to DOS - Please wait"));

        ASSERT_TRUE(WriteBurst(caller.Fd, std::string(8192, 'q') + (telnet ? Iac + "\xFD" : "")));
        shellTerminal.Drain(0.3);
        shellTerminal.Type("done\r");
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (caller.RowsShow("SysOp jumped to DOS") && Clock::now() < end) caller.ReadSome(50);
        ASSERT_FALSE(caller.RowsShow("SysOp jumped to DOS"));
        if (telnet) caller.Type("q");  // the option the burst's last command names

        for (int i = 0; i < 10; ++i) caller.ReadSome(50);
        EXPECT_TRUE(door.Running());
        EXPECT_FALSE(caller.RowsShow("I hope you enjoyed"));
        EXPECT_TRUE(caller.RowsShow("Quit to BBS"));
        caller.Type("q");
        EXPECT_TRUE(caller.ReadUntil("I hope you enjoyed your stay"));
        EXPECT_TRUE(ExitedWithZero(door.Wait()));
        if (c.Watcher) watcher.Wait();
    }
}

}  // namespace

namespace {

// The daily maintenance's last run a day ago, by the system's clock.
std::string MaintainedYesterday() {
    const time_t yesterday = time(nullptr) - 24 * 60 * 60;
    tm t{};
    localtime_r(&yesterday, &t);
    return MaintDat(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

// The door's pauses watch nothing (a second for each game of the daily maintenance, two
// seconds for a message): a caller who leaves during one is let go once it is over. On a
// socket the BBS handed over that is at most the longest pause, two seconds; a line of
// its own gets "Carrier lost..." for two seconds more. Both within the five seconds a
// BBS gives a door after its SIGHUP.
TEST(Door32Line, ACallerWhoLeavesDuringAPauseIsLetGoWhenItIsOver) {
    struct Case {
        const char* What;
        bool Socket;
        double Within;
    } cases[] = {{"a socket handed over", true, 2.5}, {"a pty as standard input and output", false, 4.5}};
    for (const Case& c : cases) {
        ScratchDirectory dir;
        LayOut(dir, 2, Handle);
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("MAINT.DAT", MaintainedYesterday());
        for (int slot = 1; slot <= 6; ++slot)
            dir.Write("VORN" + std::to_string(slot) + ".DAT", RunningGame("Bob Stone", "Ann Lee", 2));
        DoorProcess door;
        CallerConnection caller;
        DoorStart start{dir.Path(), {c.Socket ? "-3" : "-S"}};
        if (c.Socket) Connect(caller, start);
        StartDoor(door, start);
        if (start.Handle >= 0) close(start.Handle);
        if (c.Socket) {
            ASSERT_TRUE(caller.ReadUntil("Choice: ")) << c.What;
            caller.Type("c");
            ASSERT_TRUE(caller.ReadUntil("Updating Game 1")) << c.What;
            caller.Close();
        } else {
            ASSERT_TRUE(door.ReadUntil("Choice: ")) << c.What;
            door.Type("c");
            ASSERT_TRUE(door.ReadUntil("Updating Game 1")) << c.What;
            door.HangUp();
        }
        const auto gone = Clock::now();
        EXPECT_TRUE(ExitedWithZero(door.Wait(6))) << c.What;
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - gone).count(), c.Within) << c.What;
    }
}

}  // namespace
