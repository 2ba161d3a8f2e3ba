// Remote calls on a real line: the test holds the caller's end of a pty.
#include <fcntl.h>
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

using Clock = std::chrono::steady_clock;

Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Waits until exactly the expected bytes have arrived (or time runs out).
bool Receive(DoorProcess& door, const std::string& expected, double seconds = 5) {
    auto end = After(seconds);
    while (door.Output.size() < expected.size() && Clock::now() < end) door.Drain(0.05);
    return door.Output == expected;
}

// Reads as fast as the door sends until at least count bytes have come.
bool ReceiveAtLeast(DoorProcess& door, size_t count, double seconds = 5) {
    auto end = After(seconds);
    while (door.Output.size() < count && Clock::now() < end) door.Drain(0.001);
    return door.Output.size() >= count;
}

// The caller's end of a line the door opened itself: reads until text has come.
bool ReadCaller(int fd, std::string& into, const std::string& text, double seconds = 5) {
    auto end = After(seconds);
    char buffer[4096];
    while (into.find(text) == std::string::npos) {
        if (Clock::now() > end) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        into.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// An instruction screen of about size bytes: coloured lines of text, as an operator's
// drawing program saves them.
std::string LargePicture(size_t size) {
    std::string picture;
    for (int line = 0; picture.size() < size; ++line) {
        picture += E + "[1;3" + std::to_string(line % 8) + "m" + std::string(60, static_cast<char>('a' + line % 26)) +
                   E + "[0m line " + std::to_string(line) + "\r\n";
    }
    return picture;
}

void ExpectModesAsBefore(const DoorProcess& door) {
    termios after{};
    ASSERT_EQ(tcgetattr(door.Slave, &after), 0);
    EXPECT_EQ(after.c_lflag, door.Before.c_lflag);
    EXPECT_EQ(after.c_iflag, door.Before.c_iflag);
    EXPECT_EQ(after.c_oflag, door.Before.c_oflag);
    EXPECT_EQ(after.c_cflag, door.Before.c_cflag);
}

TEST(CallerLine, StdioCallerReceivesExactlyTheDoorsBytes) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "JOHN SMITH", 60, 100, "DALLAS, TX", 38400));
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    std::string expected = E + "[1;1H" + DisplayChoiceBytes();
    ASSERT_TRUE(Receive(door, expected)) << door.Output;
    door.Type("c");
    expected += Blue + "C\r\n" + Clear() + Clear() + MainMenuBytes();  // start-up, daily maintenance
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
    EXPECT_EQ(door.Output.substr(expected.size()), "M\r\n" + E + "[2J" + E + "[2J" + WithoutColour(MainMenuBytes()) +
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

// A caller who keeps up never lets the door wait for the line; the signal must still
// be acted on in the middle of the file, not after it.
TEST(CallerLine, SigtermInTheMiddleOfALargeFileEndsTheCallWithinASecond) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    const std::string picture = LargePicture(2 << 20);
    dir.Write("VORNINST.ANS", picture);
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    door.Type("c");
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    const size_t before = door.Output.size();
    ASSERT_EQ(write(door.Master, "i", 1), 1);
    ASSERT_TRUE(ReceiveAtLeast(door, before + 64 * 1024));
    auto sent = Clock::now();
    kill(door.Child, SIGTERM);
    int status = door.Wait(3);
    EXPECT_LT(SecondsSince(sent), 1.0);
    EXPECT_TRUE(ExitedWithZero(status));
    EXPECT_LT(door.Output.size() - before, picture.size() / 2);  // the rest of the file never went out
    EXPECT_EQ(door.Output.substr(door.Output.size() - 4), E + "[2J");
    ExpectModesAsBefore(door);
}

// The kernel holds what the door's ring has no room for; nothing the caller typed is lost.
TEST(CallerLine, ABurstLongerThanTheRingLosesNothing) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    door.Type("c");
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    const std::string burst = std::string(3000, 'x') + "q";
    ASSERT_EQ(write(door.Master, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
    EXPECT_TRUE(door.ReadUntil("I hope you enjoyed your stay, Ann Lee"));
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
}

// A caller on a device of his own, beside the operator's terminal.
class OperatorAway : public ::testing::Test {
protected:
    void Start(bool stalled) {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
        ASSERT_EQ(openpty(&callerEnd, &lineEnd, nullptr, nullptr, nullptr), 0);
        fcntl(callerEnd, F_SETFD, FD_CLOEXEC);  // the caller's end is the test's alone
        DoorStart start{dir.Path(), {"-S"}, {{"TAVORELL_COM1", ttyname(lineEnd)}}};
        start.PtyStalled = stalled;
        StartDoor(door, start);
        ASSERT_TRUE(ReadCaller(callerEnd, caller, "Choice: "));
    }
    void TearDown() override {
        if (callerEnd >= 0) close(callerEnd);
        if (lineEnd >= 0) close(lineEnd);
    }
    ScratchDirectory dir;
    int callerEnd = -1, lineEnd = -1;
    DoorProcess door;
    std::string caller;
};

TEST_F(OperatorAway, ATerminalNobodyReadsLeavesTheCallersHangUpToEndTheDoor) {
    Start(true);
    ASSERT_EQ(write(callerEnd, "c", 1), 1);
    ASSERT_TRUE(ReadCaller(callerEnd, caller, "Quit to BBS"));
    door.Drain(0.5);  // a few of the door's waits, each with a screen the terminal cannot take
    close(callerEnd);
    callerEnd = -1;
    EXPECT_TRUE(ExitedWithZero(door.Wait(5)));
}

TEST_F(OperatorAway, ATerminalThatTookNothingForAWhileIsDrawnInFullAgain) {
    Start(false);
    ASSERT_EQ(write(callerEnd, "c", 1), 1);
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    door.Stall();
    ASSERT_EQ(write(callerEnd, "i", 1), 1);  // a screen drawn while the terminal takes nothing
    ASSERT_TRUE(ReadCaller(callerEnd, caller, "Inform SysOp!"));
    door.Drain(0.5);
    door.MasterUnread = false;  // the operator is back
    EXPECT_TRUE(door.ReadUntil("ERROR - VORNINST.ANS MISSING - Inform SysOp!"));
    ASSERT_EQ(write(callerEnd, "\r", 1), 1);
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    ASSERT_EQ(write(callerEnd, "q", 1), 1);
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    EXPECT_NE(door.Output.rfind("\x1b[?1049l"), std::string::npos);  // the terminal's own screen is back
}

TEST(CallerLine, ALineOnTheDoorsOwnTerminalGivesTheTerminalItsModesBack) {
    ScratchDirectory dir;
    DoorProcess door;
    ASSERT_TRUE(StartAnnAtTheMenu(door, dir));
    door.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    ExpectModesAsBefore(door);
}

// With -L the door sends only while the modem holds CTS; waiting for it costs nothing,
// and a line that never drains does not keep the door from ending.
TEST(CallerLine, WaitingForClearToSendSleeps) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    DoorProcess door;
    DoorStart start{dir.Path(), {"-S", "-L"}};
    start.StuckModem = true;
    StartDoor(door, start);
    door.Drain(0.5);
    const double before = door.CpuSeconds();
    door.Drain(2);
    EXPECT_LT(door.CpuSeconds() - before, 0.4);  // a spinning wait would use all of the 2 seconds
    EXPECT_EQ(door.Output, "");                  // nothing went out without CTS
    ASSERT_TRUE(door.Running());
    auto sent = Clock::now();
    kill(door.Child, SIGTERM);
    EXPECT_TRUE(ExitedWithZero(door.Wait(4)));
    EXPECT_LT(SecondsSince(sent), 3.0);  // at most two seconds for the line to drain
    ExpectModesAsBefore(door);
}

}  // namespace
