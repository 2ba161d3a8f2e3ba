// The numbers calls are watched under: a door whose node another door holds (every
// CHAIN.TXT door is node 1; a door that is stopped still holds its node) is watched under
// the next free number, and says so in the error log; and nothing waits on a door that
// does not answer, neither the watcher nor a door starting beside it.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/call.h"
#include "support/process.h"

namespace {

const std::string DetachKey = "\x1d";  // Ctrl-]

bool ExitedWith(int status, int code) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code; }

class WatchNumbers : public ::testing::Test {
protected:
    ScratchDirectory dir;

    // A door for caller with its drop file in a node directory of its own.
    void StartCall(DoorProcess& door, const std::string& caller, const std::string& dropFile,
                   const std::string& text, const std::string& switch_) {
        const std::string node = dir.Path() + "/" + caller;
        std::filesystem::create_directory(node);
        dir.Write(caller + "/" + dropFile, text);
        StartDoor(door, {dir.Path(), {switch_}, {{"TAVORELL_DROPDIR", node}}});
    }

    void StartWatcher(DoorProcess& watcher, std::vector<std::string> arguments) {
        DoorStart start{dir.Path(), std::move(arguments), {{"TAVORELL_CHARSET", "cp437"}}};
        start.Program = TAVORELL_WATCH_BINARY;
        StartDoor(watcher, start);
    }

    std::string List() {
        DoorProcess listing;
        StartWatcher(listing, {});
        EXPECT_TRUE(ExitedWith(listing.Wait(), 0));
        return listing.Output;
    }

    // The node's screen shows the call of caller at the display choice, the operator's
    // key chooses for him, and the watcher leaves the call running.
    void Watch(int node, const std::string& caller, DoorProcess& door) {
        DoorProcess watcher;
        StartWatcher(watcher, {std::to_string(node)});
        EXPECT_TRUE(watcher.ReadUntil("Choice: ")) << node << ": " << watcher.Output;
        watcher.Type("c");
        EXPECT_TRUE(watcher.ReadUntil(caller)) << node;  // the status row
        EXPECT_TRUE(door.ReadUntil("Quit to BBS")) << node;
        watcher.Type(DetachKey);
        EXPECT_TRUE(ExitedWith(watcher.Wait(), 0)) << node;
    }
};

// A door stopped (SIGSTOP, a debugger) answers nobody: the list says so every time without
// waiting on it, and a new door for its node starts beside it under the next number.
TEST_F(WatchNumbers, AStoppedDoorHoldsUpNobody) {
    DoorProcess stopped;
    StartCall(stopped, "Ann Lee", "DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60), "-S");
    ASSERT_TRUE(stopped.ReadUntil("Choice: "));
    ASSERT_EQ(kill(stopped.Child, SIGSTOP), 0);
    // Each run leaves a connection in the stopped door's queue until it is full.
    for (int run = 0; run < 12; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::string list = List();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500)) << run;
        EXPECT_NE(list.find("   1  (not answering)"), std::string::npos) << run << ": " << list;
    }
    {
        DoorProcess watcher;
        StartWatcher(watcher, {"1"});
        EXPECT_TRUE(ExitedWith(watcher.Wait(2.5), 1));
        EXPECT_NE(watcher.Output.find("node 1: the door does not answer (stopped?)"), std::string::npos);
    }

    DoorProcess beside;
    StartCall(beside, "Bob Stone", "DOOR.SYS", DoorSys("COM1:", "Bob Stone", 60), "-S");
    ASSERT_TRUE(beside.ReadUntil("Choice: "));
    EXPECT_TRUE(dir.Has("NODE2.SOCK"));
    const std::string list = List();
    EXPECT_NE(list.find("   1  (not answering)"), std::string::npos) << list;
    EXPECT_NE(list.find("   2  Bob Stone   "), std::string::npos) << list;
    Watch(2, "Bob Stone", beside);
    const std::string log = dir.Read("VORNERR.LOG");
    EXPECT_NE(log.find(" node 1 Bob Stone: NODE1.SOCK: node 1 is held by a door that does not answer; "
                       "this call is watched as node 2\n"),
              std::string::npos)
        << log;

    // The stopped door goes on when it is let go, past the connections it never took.
    ASSERT_EQ(kill(stopped.Child, SIGCONT), 0);
    Watch(1, "Ann Lee", stopped);
    for (DoorProcess* door : {&stopped, &beside}) {
        door->HangUp();
        EXPECT_TRUE(ExitedWithZero(door->Wait()));
    }
    EXPECT_FALSE(dir.Has("NODE1.SOCK"));
    EXPECT_FALSE(dir.Has("NODE2.SOCK"));
}

// CHAIN.TXT has no node number: every door is node 1. Doors started at the same moment
// take the numbers after it, one each, and every one is listed and can be watched.
TEST_F(WatchNumbers, DoorsOfOneNodeStartedAtOnceAreEachWatchable) {
    const std::string callers[] = {"Ann Lee", "Bob Stone", "Cy Young"};
    DoorProcess doors[3];
    for (int i = 0; i < 3; ++i) {
        std::string name = callers[i];
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string chain = "1\n" + name + "\n\n\n\n\n\n\n\n\n10\n\n\n\n1\n3600\n\n\n\n38400\n1\nBBS\n";
        StartCall(doors[i], callers[i], "CHAIN.TXT", chain, "-W");
    }
    for (DoorProcess& door : doors) ASSERT_TRUE(door.ReadUntil("Choice: "));

    // Which door got which number is the race's; each number has one caller.
    const std::string list = List();
    std::string onNode[4];
    for (int node = 1; node <= 3; ++node)
        for (const std::string& caller : callers)
            if (list.find("   " + std::to_string(node) + "  " + caller + "   ") != std::string::npos)
                onNode[node] = caller;
    for (int node = 1; node <= 3; ++node) ASSERT_FALSE(onNode[node].empty()) << node << ": " << list;
    EXPECT_NE(onNode[1], onNode[2]);
    EXPECT_NE(onNode[2], onNode[3]);
    EXPECT_NE(onNode[1], onNode[3]);
    pid_t first = 0;
    for (int node = 1; node <= 3; ++node)
        for (int i = 0; i < 3; ++i)
            if (callers[i] == onNode[node]) {
                Watch(node, callers[i], doors[i]);
                if (node == 1) first = doors[i].Child;
            }

    const std::string log = dir.Read("VORNERR.LOG");
    for (int node = 2; node <= 3; ++node)
        EXPECT_NE(log.find(" node 1 " + onNode[node] + ": NODE1.SOCK: node 1 is held by process " +
                           std::to_string(first) + " of root; this call is watched as node " + std::to_string(node) +
                           "\n"),
                  std::string::npos)
            << log;
    for (DoorProcess& door : doors) {
        door.HangUp();
        EXPECT_TRUE(ExitedWithZero(door.Wait()));
    }
}

}  // namespace
