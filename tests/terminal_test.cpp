// The real program on a real terminal: started as build/tavorell in a pty.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/screen.h"
#include "support/call.h"

namespace {

struct Terminal {
    int Master = -1;
    int Slave = -1;
    pid_t Child = -1;
    termios Before{};  // the terminal's modes before the door started
    std::string Output;

    // The terminal's screen as the output so far draws it (ASCII text is enough here).
    bool Shows(const std::string& text) const {
        LocalScreen screen;
        ScreenWrite(screen, Output);
        for (int row = 1; row <= 25; ++row)
            if (RowText(screen, row).find(text) != std::string::npos) return true;
        return false;
    }

    // Reads until text is on the screen, or the seconds run out.
    bool ReadUntil(const std::string& text, double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!Shows(text)) {
            if (std::chrono::steady_clock::now() > end) return false;
            pollfd p{Master, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buffer[4096];
                ssize_t n = read(Master, buffer, sizeof buffer);
                if (n <= 0) return Shows(text);
                Output.append(buffer, static_cast<size_t>(n));
            }
        }
        return true;
    }

    void Type(const std::string& bytes) {
        ASSERT_EQ(write(Master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        usleep(150 * 1000);  // apart, as a person types
    }

    int Wait(double seconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (waitpid(Child, &status, WNOHANG) == 0) {
            ReadUntil("\x01", 0.05);
            if (std::chrono::steady_clock::now() > end) {
                kill(Child, SIGKILL);
                waitpid(Child, &status, 0);
                return -1;
            }
        }
        return status;
    }
};

Terminal Start(const std::string& directory, const std::vector<std::string>& arguments) {
    Terminal t;
    winsize size{25, 80, 0, 0};
    EXPECT_EQ(openpty(&t.Master, &t.Slave, nullptr, nullptr, &size), 0);
    EXPECT_EQ(tcgetattr(t.Slave, &t.Before), 0);
    t.Child = fork();
    if (t.Child == 0) {
        close(t.Master);
        int slave = dup(t.Slave);
        login_tty(slave);
        if (chdir(directory.c_str()) != 0) _exit(99);
        setenv("TERM", "xterm", 1);
        setenv("TAVORELL_CHARSET", "utf8", 1);
        std::vector<char*> argv{const_cast<char*>("tavorell")};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TAVORELL_BINARY, argv.data());
        _exit(98);
    }
    return t;
}

TEST(RealTerminal, MenuDrawnKeysDecodedQuitRestoresTheTerminal) {
    ScratchDirectory dir;
    dir.Write("door.sys", DoorSys("COM0:", "ANN LEE", 30));
    Terminal t = Start(dir.Path(), {"-s"});
    ASSERT_TRUE(t.ReadUntil("Choice: "));
    EXPECT_NE(t.Output.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(t.Output.find("\xe2\x95\x90"), std::string::npos);  // the rule of double lines, as UTF-8

    termios during{};
    ASSERT_EQ(tcgetattr(t.Slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);

    // Function and cursor keys of several terminals; a decoder that let their last
    // byte through would choose ASCII or Color here.
    for (const char* keys : {"\x1b[[A", "\x1bOC", "\x1b[A", "\x1b[[C", "\x1b[21~", "\x1bOP"}) t.Type(keys);
    t.Type("m");
    ASSERT_TRUE(t.ReadUntil("Main Menu"));
    EXPECT_TRUE(t.ReadUntil("Time left: 30"));
    EXPECT_TRUE(t.ReadUntil("[Mono ANSI]"));
    EXPECT_TRUE(t.ReadUntil("Quit to BBS"));
    t.Type("Q");
    ASSERT_TRUE(t.ReadUntil("I hope you enjoyed your stay,"));
    int status = t.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(t.Output.rfind("\x1b[?1049l"), std::string::npos);

    termios after{};
    ASSERT_EQ(tcgetattr(t.Slave, &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    EXPECT_NE(after.c_lflag & ECHO, 0u);
    EXPECT_EQ(after.c_lflag, t.Before.c_lflag);
    EXPECT_EQ(after.c_iflag, t.Before.c_iflag);
    close(t.Master);
    close(t.Slave);
}

TEST(RealTerminal, SigtermEndsTheDoorWithExitCodeZero) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM0:", "Ann Lee", 30));
    Terminal t = Start(dir.Path(), {"-S"});
    ASSERT_TRUE(t.ReadUntil("Choice: "));
    auto sent = std::chrono::steady_clock::now();
    kill(t.Child, SIGTERM);
    int status = t.Wait(2);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(1));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    termios after{};
    ASSERT_EQ(tcgetattr(t.Slave, &after), 0);
    EXPECT_NE(after.c_lflag & ICANON, 0u);
    close(t.Master);
    close(t.Slave);
}

}  // namespace
