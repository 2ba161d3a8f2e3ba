// Remote calls on a real line: the test holds the caller's end of a pty.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"
#include "support/screens.h"

namespace {

const std::string E = "\x1b";

bool ExitedWithZero(int status) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Waits until exactly the expected bytes have arrived (or time runs out).
bool Receive(DoorProcess& door, const std::string& expected, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (door.Output.size() < expected.size() && std::chrono::steady_clock::now() < end) door.Drain(0.05);
    return door.Output == expected;
}

TEST(CallerLine, StdioCallerReceivesExactlyTheDoorsBytes) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "JOHN SMITH", 60, 100, "DALLAS, TX", 38400));
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    std::string expected = E + "[1;1H" + DisplayChoiceBytes();
    ASSERT_TRUE(Receive(door, expected)) << door.Output;
    door.Type("c");
    expected += Colour(0, 1, 0) + "C\r\n" + Clear() + MainMenuBytes();
    ASSERT_TRUE(Receive(door, expected)) << door.Output;
    // A caller's pty in raw mode: no echo of his keys, no translation of line ends.
    termios modes{};
    ASSERT_EQ(tcgetattr(door.Slave, &modes), 0);
    EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(modes.c_oflag & OPOST, 0u);
    EXPECT_EQ(modes.c_cflag & (CSIZE | PARENB | CSTOPB), door.Before.c_cflag & (CSIZE | PARENB | CSTOPB));
    door.Type("q");
    expected += FarewellBytes("John Smith", "");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    EXPECT_EQ(door.Output, expected);
    ASSERT_EQ(tcgetattr(door.Slave, &modes), 0);
    EXPECT_EQ(modes.c_lflag, door.Before.c_lflag);  // the modes it found are back
}

TEST(CallerLine, CallerHangingUpEndsTheCallAndTouchesNoFile) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    const std::string game = RunningGame("Ann Lee", "Bo Diddley", 2, 40);
    const std::string history = PlayerBytes("Bo Diddley", 60) + PlayerBytes("Ann Lee", 460);
    dir.Write("VORN3.DAT", game);
    dir.Write("VORNHIST.DAT", history);
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    door.Type("c");
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    door.HangUp();
    EXPECT_TRUE(ExitedWithZero(door.Wait(4)));
    EXPECT_EQ(dir.Read("VORN3.DAT"), game);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), history);
}

TEST(CallerLine, SighupIsALostCarrier) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    kill(door.Child, SIGHUP);
    ASSERT_TRUE(door.ReadUntil("Carrier lost...", 2));
    EXPECT_TRUE(ExitedWithZero(door.Wait(4)));  // well inside the BBS's 5 seconds
}

TEST(CallerLine, IgnoringTheCarrierKeepsTheDoorThroughAHangUp) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S", "-K"}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    door.HangUp();
    kill(door.Child, SIGHUP);
    door.Drain(2.5);
    EXPECT_TRUE(door.Running());
    kill(door.Child, SIGTERM);
    EXPECT_TRUE(ExitedWithZero(door.Wait(1)));
}

TEST(CallerLine, DeviceNamedForThePort) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM2:", "Ann Lee", 60));
    DoorProcess door;
    DoorStart start{dir.Path(), {"-S"}};
    start.PtyIsTerminal = false;
    start.PtyVariable = "TAVORELL_COM2";
    StartDoor(door, start);
    std::string expected = E + "[1;1H" + DisplayChoiceBytes();
    ASSERT_TRUE(Receive(door, expected)) << door.Output;
    door.Type("m");
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    door.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    EXPECT_EQ(door.Output.substr(expected.size()), "M\r\n" + E + "[2J" + WithoutColour(MainMenuBytes()) +
                                                       WithoutColour(FarewellBytes("Ann Lee", "")));
    EXPECT_EQ(door.Piped, "");  // nothing on its standard output
}

TEST(CallerLine, OperatorWatchesAndTypesWhileTheCallerIsOnADevice) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    int callerEnd = -1, lineEnd = -1;
    ASSERT_EQ(openpty(&callerEnd, &lineEnd, nullptr, nullptr, nullptr), 0);
    DoorProcess door;  // its pty is the operator's terminal
    StartDoor(door, {dir.Path(), {"-S"}, {{"TAVORELL_COM1", ttyname(lineEnd)}}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    door.Type("c");  // the operator's key chooses
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    EXPECT_TRUE(door.ReadUntil("[Color ANSI]"));  // the status rows are the operator's alone
    std::string caller;
    char buffer[4096];
    pollfd p{callerEnd, POLLIN, 0};
    while (poll(&p, 1, 300) > 0) {
        ssize_t n = read(callerEnd, buffer, sizeof buffer);
        if (n <= 0) break;
        caller.append(buffer, static_cast<size_t>(n));
    }
    EXPECT_EQ(caller.substr(0, 6 + DisplayChoiceBytes().size()), E + "[1;1H" + DisplayChoiceBytes());
    EXPECT_EQ(caller.find("Color ANSI"), std::string::npos);
    door.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    close(callerEnd);
    close(lineEnd);
}

TEST(CallerLine, LineThatCannotBeOpenedIsReportedBeforeAnythingIsSent) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    DoorProcess door;
    DoorStart start{dir.Path(), {"-S"}};
    start.PtyIsTerminal = false;
    start.Environment = {{"TAVORELL_COM1", "/dev/ttyS9-not-here"}};
    StartDoor(door, start);
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    EXPECT_NE(door.Piped.find("ERROR CODE: 10"), std::string::npos);
    EXPECT_NE(door.Piped.find("Invalid port setting(s) in /dev/ttyS9-not-here."), std::string::npos);
    EXPECT_EQ(door.Piped.find('\x1b'), std::string::npos);  // plain lines, no screen codes
    EXPECT_EQ(door.Output, "");
}

}  // namespace
