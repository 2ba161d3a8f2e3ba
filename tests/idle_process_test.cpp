// A door at rest, run as the BBS runs it: a caller on a line at the main menu, the
// operator's terminal showing the screen. It wakes only when something is due, which
// at the menu is once a minute for the status rows.
#include <sys/types.h>

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>

#include "support/call.h"
#include "support/process.h"

namespace {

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

TEST(IdleDoor, AtTheMenuItSleepsUntilSomethingIsDue) {
    ScratchDirectory dir;
    DoorProcess door;
    ASSERT_TRUE(StartAnnAtTheMenu(door, dir));
    door.Drain(0.5);
    const long long before = ContextSwitches(door.Child);
    ASSERT_GE(before, 0);
    door.Drain(3);  // the test reads what the door shows meanwhile: nothing
    const long long woken = ContextSwitches(door.Child) - before;
    // A minute boundary may fall inside the three seconds; a door that woke each tick
    // would have woken 54 times.
    EXPECT_LE(woken, 3) << "wake-ups in 3 s";
    door.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
}

}  // namespace
