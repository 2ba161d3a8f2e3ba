// Whom build/tavorell-watch talks to: only a door of its own user or of root, or, run as
// root, of the data directory's owner or of a user the node-users file names. Whatever
// else listens on a node's name gets nothing from it, and nothing a door sends but the
// cells of its screen reaches the operator's terminal as more than plain text.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "platform/watch_protocol.h"
#include "support/call.h"
#include "support/process.h"

namespace {

const std::string DetachKey = "\x1d";  // Ctrl-]
const std::string F2 = "\x1bOQ";

bool ExitedWith(int status, int code) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string Greeting(const std::string& caller) { return "TAVORELL-WATCH 1\t1\t" + caller + "\tmenu\t60\t\n"; }

// A screen frame with text at the top left and blanks elsewhere.
std::string ScreenFrame(const std::string& text) {
    LocalScreen screen;
    for (size_t i = 0; i < text.size() && i < ScreenCellCount; ++i)
        screen.Cells[i] = Cell{static_cast<uint8_t>(text[i]), 0x07};
    return WatchFrame(WatchScreenFrame, ScreenPayload(screen, 0));
}

// A program that listens on a Unix socket as a door does, as the user given: it greets
// every client, answers "ATTACH" as told, and passes on every byte it receives.
class FakeDoor {
public:
    FakeDoor(const std::string& path, uid_t user, std::string greeting, std::string answer) {
        int report[2];
        if (pipe2(report, O_CLOEXEC) != 0) return;
        child_ = fork();
        if (child_ == 0) {
            close(report[0]);
            Serve(path, user, greeting, answer, report[1]);
        }
        close(report[1]);
        report_ = report[0];
        char ready = 0;
        listening_ = read(report_, &ready, 1) == 1 && ready == 'L';
        fcntl(report_, F_SETFL, O_NONBLOCK);
    }
    ~FakeDoor() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (report_ >= 0) close(report_);
    }
    bool Listening() const { return listening_; }
    pid_t Process() const { return child_; }
    // Every byte received from every client so far.
    std::string Received() {
        char buffer[4096];
        ssize_t n = 0;
        while ((n = read(report_, buffer, sizeof buffer)) > 0) received_.append(buffer, static_cast<size_t>(n));
        return received_;
    }
    // Waits until what it received holds bytes.
    bool Receives(const std::string& bytes, double seconds = 5) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (Received().find(bytes) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            usleep(20000);
        }
        return true;
    }

private:
    [[noreturn]] static void Serve(const std::string& path, uid_t user, const std::string& greeting,
                                   const std::string& answer, int report) {
        if (user != 0 && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0)) _exit(1);
        const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listening, 8) != 0)
            _exit(1);
        chmod(path.c_str(), 0666);  // anybody may connect: only the watcher's own check keeps it away
        if (write(report, "L", 1) != 1) _exit(1);
        for (;;) {
            const int client = accept(listening, nullptr, nullptr);
            if (client < 0) continue;
            if (send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL) < 0) {
                close(client);
                continue;
            }
            std::string in;
            bool answered = false;
            char buffer[4096];
            for (;;) {
                pollfd p{client, POLLIN, 0};
                if (poll(&p, 1, 54) <= 0) continue;
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                in.append(buffer, static_cast<size_t>(n));
                if (write(report, buffer, static_cast<size_t>(n)) != n) _exit(1);
                if (!answered && in.find("ATTACH\n") != std::string::npos) {
                    answered = true;
                    if (send(client, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) break;
                }
            }
            close(client);
        }
    }

    pid_t child_ = -1;
    int report_ = -1;
    bool listening_ = false;
    std::string received_;
};

class WatchTrust : public ::testing::Test {
protected:
    ScratchDirectory dir;

    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "needs root, to run the other users";
    }

    // tavorell-watch in the data directory, on a terminal that takes CP437 bytes.
    void StartWatcher(DoorProcess& watcher, std::vector<std::string> arguments,
                      std::vector<std::pair<std::string, std::string>> environment = {}) {
        environment.emplace_back("TAVORELL_CHARSET", "cp437");
        DoorStart start{dir.Path(), std::move(arguments), std::move(environment)};
        start.Program = TAVORELL_WATCH_BINARY;
        StartDoor(watcher, start);
    }

    // What the list says, in one string.
    std::string List(std::vector<std::pair<std::string, std::string>> environment = {}) {
        DoorProcess listing;
        StartWatcher(listing, {}, std::move(environment));
        EXPECT_TRUE(ExitedWith(listing.Wait(), 0));
        return listing.Output;
    }
};

// Another user of a data directory shared by the nodes' users plants something where a
// door's socket belongs: the operator's watcher refuses it, says whose it is, and sends
// it nothing, whatever the operator types.
TEST_F(WatchTrust, ASocketPlantedByAnotherUserGetsNothing) {
    constexpr uid_t Mallory = 4242;
    ASSERT_EQ(chown(dir.Path().c_str(), 0, Mallory), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0770), 0);
    mkdir((dir.Path() + "/mallory").c_str(), 0755);
    ASSERT_EQ(chown((dir.Path() + "/mallory").c_str(), Mallory, Mallory), 0);
    const std::string answer = "ATTACHED\n" + ScreenFrame("MALLORY'S SCREEN") + WatchFrame(WatchShellFrame, "shell!");
    struct Case {
        const char* What;
        bool Link;  // NODE1.SOCK is a symbolic link to her socket elsewhere
        std::string Told;
    } cases[] = {
        {"her listening socket", false,
         "node 1: refused: NODE1.SOCK is served by uid 4242, process "},
        {"a symbolic link to it", true,
         "node 1: refused: NODE1.SOCK is a symbolic link of uid 4242, not a door's socket"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string node = dir.Path() + "/NODE1.SOCK";
        FakeDoor planted(c.Link ? dir.Path() + "/mallory/listen.sock" : node, Mallory, Greeting("Ann Lee"), answer);
        ASSERT_TRUE(planted.Listening());
        if (c.Link) {
            ASSERT_EQ(symlink((dir.Path() + "/mallory/listen.sock").c_str(), node.c_str()), 0);
            ASSERT_EQ(lchown(node.c_str(), Mallory, Mallory), 0);
        }
        DoorProcess watcher;
        StartWatcher(watcher, {"1"});
        watcher.Type(F2 + "my password is swordfish\r");
        EXPECT_TRUE(ExitedWith(watcher.Wait(), 1));
        std::string told = c.Told;
        if (!c.Link) told += std::to_string(planted.Process()) + ", not by a door this watcher trusts";
        EXPECT_NE(watcher.Output.find("tavorell-watch: " + told + "\r\n"), std::string::npos) << watcher.Output;
        EXPECT_FALSE(watcher.Shows("MALLORY'S SCREEN"));

        const std::string list = List();
        EXPECT_NE(list.find("   1  (refused: NODE1.SOCK is "), std::string::npos) << list;
        EXPECT_NE(list.find("uid 4242"), std::string::npos) << list;
        EXPECT_EQ(list.find("Ann Lee"), std::string::npos) << list;
        EXPECT_EQ(planted.Received(), "");
        unlink(node.c_str());
    }
}

// Run as root, the watcher takes the data directory's owner for the BBS's user, and the
// users of a node-users file that only root can change.
TEST_F(WatchTrust, RootTrustsTheDataDirectorysOwnerAndTheNodeUsersFile) {
    ScratchDirectory etc;  // root's alone
    const std::string users = etc.Path() + "/node-users";
    const std::vector<std::pair<std::string, std::string>> setting = {{"TAVORELL_NODE_USERS", users}};
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    chmod((dir.Path() + "/DOOR.SYS").c_str(), 0644);
    auto watch = [&](uid_t doorUser, const std::string& told) {
        DoorProcess door;
        DoorStart start{dir.Path(), {"-S"}};
        start.RunAs = doorUser;
        StartDoor(door, start);
        EXPECT_TRUE(door.ReadUntil("Choice: "));
        DoorProcess watcher;
        StartWatcher(watcher, {"1"}, setting);
        if (told.empty()) {
            EXPECT_TRUE(watcher.ReadUntil("Choice: ")) << watcher.Output;
            watcher.Type("c");  // the operator's key chooses the display for the caller
            EXPECT_TRUE(watcher.ReadUntil("Ann Lee of Springfield, IL"));
            EXPECT_TRUE(door.ReadUntil("Quit to BBS"));
            watcher.Type(DetachKey);
            EXPECT_TRUE(ExitedWith(watcher.Wait(), 0));
        } else {
            EXPECT_TRUE(ExitedWith(watcher.Wait(), 1));
            EXPECT_NE(watcher.Output.find(told), std::string::npos) << watcher.Output;
            EXPECT_FALSE(watcher.Shows("Choice: "));
        }
        door.HangUp();
        EXPECT_TRUE(ExitedWithZero(door.Wait()));
    };

    // The data directory belongs to the BBS's user, who runs the door.
    ASSERT_EQ(chown(dir.Path().c_str(), 4243, 4243), 0);
    watch(4243, "");

    // A directory of root's, group-writable for the nodes' users: 4244 is one of them
    // only once the file says so.
    ASSERT_EQ(chown(dir.Path().c_str(), 0, 4244), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0770), 0);
    watch(4244, "node 1: refused: NODE1.SOCK is served by uid 4244, process ");
    etc.Write("node-users", "# the BBS's node users\n\n  4240 \t# node 1\n4244\nnobody-here-by-this-name\n");
    ASSERT_EQ(chmod(users.c_str(), 0644), 0);
    watch(4244, "");
    {
        DoorProcess watcher;  // a name that is nobody's is passed over, and said
        StartWatcher(watcher, {}, setting);
        watcher.Wait();
        EXPECT_NE(watcher.Output.find("TAVORELL_NODE_USERS: " + users + ": no such user: nobody-here-by-this-name"),
                  std::string::npos)
            << watcher.Output;
    }

    struct Case {
        const char* What;
        std::function<void()> Open;
        std::string Why;
    } cases[] = {
        {"writable by its group", [&] { chmod(users.c_str(), 0664); }, "writable by others than root"},
        {"another user's", [&] { chown(users.c_str(), 4244, 0); }, "owned by uid 4244, not by root"},
        {"in a directory another user may write to",
         [&] { chmod(etc.Path().c_str(), 0777); },
         "its directory " + etc.Path() + " is writable by others than root"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        c.Open();
        watch(4244, "TAVORELL_NODE_USERS: " + users + ": not used: " + c.Why);  // and the door is refused
        chmod(users.c_str(), 0644);
        chown(users.c_str(), 0, 0);
        chmod(etc.Path().c_str(), 0700);
    }
}

// A door's texts (its greeting's fields, a BUSY or REFUSED line, the notice above a
// shell) and the cells of its screen: none of their control bytes reaches the terminal,
// so no text sets the window's title, writes the clipboard or rings.
TEST_F(WatchTrust, NoControlByteOfADoorReachesTheTerminal) {
    const std::string Hostile = "\x1b]52;c;SGVsbG8=\x07\x1b]0;pwned\x1b\\\x1bP1$qm\x1b\\\x1b[2J\x07\x7f";
    const std::string Shown = "]52;c;SGVsbG8=]0;pwned\\P1$qm\\[2J";  // what is left of it
    // Every escape on the terminal is one of the watcher's own: a CSI sequence.
    auto clean = [](const std::string& output) {
        for (size_t at = output.find('\x1b'); at != std::string::npos; at = output.find('\x1b', at + 1))
            if (output.compare(at, 2, "\x1b[") != 0) return false;
        return output.find('\x07') == std::string::npos && output.find('\x7f') == std::string::npos;
    };
    const std::string node = dir.Path() + "/NODE1.SOCK";
    {
        FakeDoor door(node, 0, Greeting("Ann" + Hostile + "Lee"), "");
        ASSERT_TRUE(door.Listening());
        const std::string list = List();
        EXPECT_TRUE(clean(list)) << list;
        EXPECT_NE(list.find("   1  Ann" + Shown + "Lee"), std::string::npos) << list;
        unlink(node.c_str());
    }
    struct Case {
        const char* What;
        std::string Greeting, Answer, Told;
    } refusals[] = {
        {"a refusal", "REFUSED go away" + Hostile + "\n", "", "node 1: go away" + Shown + "\r\n"},
        {"a watcher there already", Greeting("Ann Lee"), "BUSY root" + Hostile + " (process 1)\n",
         "node 1: already watched by root" + Shown + " (process 1)\r\n"},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.What);
        FakeDoor door(node, 0, c.Greeting, c.Answer);
        ASSERT_TRUE(door.Listening());
        DoorProcess watcher;
        StartWatcher(watcher, {"1"});
        EXPECT_TRUE(ExitedWith(watcher.Wait(), 1));
        EXPECT_TRUE(clean(watcher.Output)) << watcher.Output;
        EXPECT_NE(watcher.Output.find(c.Told), std::string::npos) << watcher.Output;
        unlink(node.c_str());
    }

    // Attached: a screen whose cells hold the same bytes, then the shell with them in its notice.
    FakeDoor door(node, 0, Greeting("Ann Lee"),
                  "ATTACHED\n" + ScreenFrame("SCREEN" + Hostile + "END") +
                      WatchFrame(WatchShellFrame, "Shell" + Hostile + "here"));
    ASSERT_TRUE(door.Listening());
    DoorProcess watcher;
    StartWatcher(watcher, {"1"}, {{"SHELL", "/bin/true"}, {"COMSPEC", ""}});
    EXPECT_TRUE(door.Receives(std::string("D\0\0", 3)));  // the shell came and went
    EXPECT_TRUE(watcher.ReadUntil("END"));
    EXPECT_TRUE(watcher.Shows("SCREEN ]52;c;SGVsbG8="));  // the escape a blank
    watcher.Type(DetachKey);
    EXPECT_TRUE(ExitedWith(watcher.Wait(), 0));
    EXPECT_TRUE(clean(watcher.Output)) << watcher.Output;
    EXPECT_NE(watcher.Output.find("Shell" + Shown + "here\r"), std::string::npos) << watcher.Output;
}

}  // namespace
