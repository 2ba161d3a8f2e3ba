// The real program on the operator's terminal: build/tavorell started in a pty.
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>

#include "support/call.h"
#include "support/process.h"

namespace {

TEST(RealTerminal, MenuDrawnKeysDecodedQuitRestoresTheTerminal) {
    ScratchDirectory dir;
    dir.Write("door.sys", DoorSys("COM0:", "ANN LEE", 30));
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-s"}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    EXPECT_NE(door.Output.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(door.Output.find("\xe2\x95\x90"), std::string::npos);  // the rule of double lines, as UTF-8

    termios during{};
    ASSERT_EQ(tcgetattr(door.Slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);

    // Function and cursor keys of several terminals; a decoder that let their last
    // byte through would choose ASCII or Color here.
    for (const char* keys : {"\x1b[[A", "\x1bOC", "\x1b[A", "\x1b[[C", "\x1b[21~", "\x1bOP"}) door.Type(keys);
    door.Type("m");
    ASSERT_TRUE(door.ReadUntil("Main Menu"));
    ASSERT_TRUE(door.ReadUntil("Time left: "));
    // Minutes of the clock count: one may have turned since the call began.
    EXPECT_TRUE(door.ReadUntil("Time left: 30", 0.5) || door.Shows("Time left: 29"));
    EXPECT_TRUE(door.ReadUntil("[Mono ANSI]"));
    EXPECT_TRUE(door.ReadUntil("Quit to BBS"));
    door.Type("Q");
    ASSERT_TRUE(door.ReadUntil("I hope you enjoyed your stay,"));
    int status = door.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(door.Output.rfind("\x1b[?1049l"), std::string::npos);

    termios after{};
    ASSERT_EQ(tcgetattr(door.Slave, &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_EQ(after.c_lflag, door.Before.c_lflag);
    EXPECT_EQ(after.c_iflag, door.Before.c_iflag);
}

TEST(RealTerminal, SigtermEndsTheDoorWithinASecond) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM0:", "Ann Lee", 30));
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    auto sent = std::chrono::steady_clock::now();
    kill(door.Child, SIGTERM);
    int status = door.Wait(2);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(1));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    termios after{};
    ASSERT_EQ(tcgetattr(door.Slave, &after), 0);
    EXPECT_EQ(after.c_lflag, door.Before.c_lflag);
}

TEST(RealTerminal, LocalCallEndsWhenItsTerminalGoesAway) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM0:", "Ann Lee", 30));
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_TRUE(door.ReadUntil("Choice: "));
    door.HangUp();
    int status = door.Wait(4);  // the farewell's two seconds, not a door left behind
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A terminal too small for the screen shows one line saying so, and the whole screen
// once it has been made large enough; the door goes on meanwhile.
TEST(RealTerminal, ATerminalSmallerThanTheScreenGetsANoticeUntilItGrows) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM0:", "Ann Lee", 30));
    DoorProcess door;
    DoorStart start{dir.Path(), {"-S"}};
    start.Rows = 24;
    StartDoor(door, start);
    const std::string notice = "Tavorell needs an 80 x 25 terminal";
    ASSERT_TRUE(door.ReadUntil(notice));
    door.Drain(0.3);
    EXPECT_EQ(door.Output.find("Choice"), std::string::npos);  // nothing of the screen itself
    door.Type("m");  // the keys still work
    door.Resize(40, 10);
    EXPECT_EQ(door.Output.find("Main Menu"), std::string::npos);
    door.Resize(80, 25);
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    EXPECT_TRUE(door.ReadUntil("[Mono ANSI]"));  // the status rows too
    EXPECT_FALSE(door.Shows(notice));
    door.Resize(80, 24);
    EXPECT_TRUE(door.ReadUntil(notice));
    EXPECT_FALSE(door.Shows("Quit to BBS"));
    door.Type("q");
    int status = door.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A bad command line ends the door at once. Its report stays on the operator's terminal
// after the door has gone, also when standard error goes to the BBS's log; when standard
// error is that terminal too, it is there once.
TEST(RealTerminal, TheErrorReportStaysOnTheTerminalAfterTheDoorHasEnded) {
    for (bool logged : {true, false}) {
        ScratchDirectory dir;
        DoorProcess door;
        DoorStart start{dir.Path(), {"bogus"}};
        if (logged) start.StderrFile = dir.Path() + "/door.log";
        StartDoor(door, start);
        const int status = door.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << logged;
        EXPECT_EQ(WEXITSTATUS(status), 0) << logged;
        const size_t report = door.Output.find("ERROR CODE: 2");
        ASSERT_NE(report, std::string::npos) << logged;
        EXPECT_EQ(door.Output.find("ERROR CODE: 2", report + 1), std::string::npos) << logged;
        const size_t normalScreen = door.Output.rfind("\x1b[?1049l");
        EXPECT_TRUE(normalScreen == std::string::npos || normalScreen < report) << logged;
        EXPECT_TRUE(door.Shows("Report error message to SysOp.")) << logged;
        if (logged) {
            EXPECT_NE(dir.Read("door.log").find("ERROR CODE: 2"), std::string::npos);
        }
    }
}

}  // namespace
