// A door at rest, run as the BBS runs it: a caller on a line, the operator's terminal
// or a watcher showing the screen. It wakes only when something is due, which at rest
// is once a minute for the status rows.
//
// TAVORELL_IDLE_SECONDS sets how long each place is watched (3 by default); each
// figure is also recorded as the test's property "wake_ups_a_second", which
// bench/wakeups.py reads for its report.
#include <sys/types.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"

namespace {

const std::string F2 = "\x1bOQ";  // the operator's key for the chat

// Context switches of every thread of the process so far, voluntary and not: each is a
// wake-up or a preemption.
long long ContextSwitches(pid_t process) {
    long long total = 0;
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return -1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string key;
        long long value = 0;
        while (status >> key) {
            if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
                status >> value;
                total += value;
            }
        }
    }
    closedir(dir);
    return total;
}

double IdleSeconds() {
    const char* set = std::getenv("TAVORELL_IDLE_SECONDS");
    const double seconds = set ? std::atof(set) : 0;
    return seconds > 0 ? seconds : 3;
}

// Wake-ups a second of the process over the idle time, while the test reads what the
// door shows meanwhile (nothing) and, with a watcher, what the watcher shows.
double WakeUpsWhileIdle(DoorProcess& door, DoorProcess* watcher, pid_t counted) {
    door.Drain(0.5);
    if (watcher) watcher->Drain(0.5);
    const long long before = ContextSwitches(counted);
    EXPECT_GE(before, 0);
    const double seconds = IdleSeconds();
    if (watcher)
        for (double left = seconds; left > 0; left -= 0.5) {
            door.Drain(0.25);
            watcher->Drain(0.25);
        }
    else
        door.Drain(seconds);
    return static_cast<double>(ContextSwitches(counted) - before) / seconds;
}

// At most one a second: a minute boundary may fall inside the time, each tick would
// make it about 18.
void ExpectRestful(const char* place, double wakeUps) {
    ::testing::Test::RecordProperty(std::string("wake_ups_a_second_") + place, std::to_string(wakeUps));
    EXPECT_LE(wakeUps, 1.0) << place << ": wake-ups a second";
}

TEST(IdleDoor, AtTheMenuItSleepsUntilSomethingIsDue) {
    ScratchDirectory dir;
    DoorProcess door;
    ASSERT_TRUE(StartAnnAtTheMenu(door, dir));
    ExpectRestful("menu", WakeUpsWhileIdle(door, nullptr, door.Child));
    door.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
}

TEST(IdleDoor, InAKeyWaitOfATurnItSleepsUntilSomethingIsDue) {
    ScratchDirectory dir;
    LayOutAnnsTurn(dir);
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_NO_FATAL_FAILURE(
        Play(door, {{"", "Choice: "}, {"c", "Quit to BBS"}, {"t", "Play Which Game"}, {"1\r", "[M]ove"}}));
    ExpectRestful("turn", WakeUpsWhileIdle(door, nullptr, door.Child));
    door.HangUp();  // the turn menu has no way out but a choice
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
}

// The caller on the door's terminal, the operator in a watcher attached to the node: at
// the menu, and then in a chat the operator opened from the watcher. The door and the
// watcher are each counted.
TEST(IdleDoor, WithAWatcherAttachedAndInTheChatBothSleep) {
    ScratchDirectory dir;
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_NO_FATAL_FAILURE(Play(door, {{"", "Choice: "}, {"c", "Quit to BBS"}}));
    DoorProcess watcher;
    DoorStart watch{dir.Path(), {"1"}, {{"TAVORELL_CHARSET", "cp437"}}};
    watch.Program = TAVORELL_WATCH_BINARY;
    StartDoor(watcher, watch);
    ASSERT_TRUE(watcher.ReadUntil("Quit to BBS"));
    ExpectRestful("watched_door", WakeUpsWhileIdle(door, &watcher, door.Child));
    ExpectRestful("watcher", WakeUpsWhileIdle(door, &watcher, watcher.Child));

    watcher.Type(F2);
    ASSERT_TRUE(watcher.ReadUntil("Press <ESC> to exit"));
    ASSERT_TRUE(door.ReadUntil("\xC7\xC4\xC4\xC4"));  // the caller has the chat's window
    ExpectRestful("chat_door", WakeUpsWhileIdle(door, &watcher, door.Child));
    ExpectRestful("chat_watcher", WakeUpsWhileIdle(door, &watcher, watcher.Child));

    watcher.Type("\x1b");
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    door.Type("q");
    EXPECT_TRUE(door.ReadUntil("I hope you enjoyed your stay"));
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    watcher.Wait();
}

}  // namespace
