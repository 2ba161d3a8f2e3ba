// The real door on the first call of a new day, its date set from outside by faketime:
// MAINT.DAT, the game files and the players' records after one maintenance day.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"

namespace {

// Starts the real door once for each case, in a fresh scratch directory under a faked date, and
// compares the files it leaves with those expected. The call is just long enough to pass through
// the maintenance: a display choice, the main menu, then Q. Without the faketime library the test
// is skipped, since the machine's own date gives no fixed result.
TEST(MaintenanceDay, TheRealDoorAgesDeletesAndSettlesOnTheFirstCallOfANewDay) {
    const std::string library = FaketimeLibrary();
    if (library.empty()) GTEST_SKIP() << "faketime is not installed";
    struct Case {
        const char* What;
        int Year, Month, Day;
        std::string Stored;
        bool Runs;
    } cases[] = {
        {"the next day", 2027, 1, 5, MaintDat(2027, 1, 4), true},
        {"the first day of 2000 after the last of 1999", 2000, 1, 1, MaintDat(1999, 12, 31), true},
        // The faked date, not the machine's, keeps it from running.
        {"the same day", 2027, 1, 5, MaintDat(2027, 1, 5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchDirectory dir;
        dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
        // The first line is MaxIdleDays. A game goes when its stored days exceed it: 15 > 14
        // deletes game 2, while game 3 at 14 is kept and becomes 15.
        dir.Write("VORN.CFG", "14\r\n100\r\n100\r\n");
        dir.Write("VORNHIST.DAT",
                  PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 90) + PlayerBytes("Cy Young", 90));
        dir.Write("MAINT.DAT", c.Stored);
        dir.Write("VORN1.DAT", IdleGame("Ann Lee", "Bob Stone", 2, 0));
        dir.Write("VORN2.DAT", IdleGame("Cy Young", "Bob Stone", 1, 15));  // Cy kept Bob waiting too long
        dir.Write("VORN3.DAT", IdleGame("Ann Lee", "<*- OPEN -*>", 5, 14));
        DoorProcess door;
        auto environment = FaketimeEnvironment(library, TenInTheMorning(c.Year, c.Month, c.Day), 10);
        // The zone is fixed too, so that the date the door sees does not shift with the machine's.
        environment.emplace_back("TZ", "UTC");
        StartDoor(door, {dir.Path(), {"-S"}, environment});
        ASSERT_TRUE(door.ReadUntil("Choice: "));
        door.Type("c");
        ASSERT_TRUE(door.ReadUntil("Quit to BBS", 10));
        door.Type("q");
        EXPECT_TRUE(ExitedWithZero(door.Wait()));
        EXPECT_EQ(door.Output.find("Maintenance Completed!") != std::string::npos, c.Runs);
        EXPECT_EQ(dir.Read("MAINT.DAT"), MaintDat(c.Year, c.Month, c.Day));
        // Game 2 is the telling one here, because a pass would have deleted it.
        if (!c.Runs) {
            EXPECT_EQ(dir.Read("VORN2.DAT"), IdleGame("Cy Young", "Bob Stone", 1, 15));
            continue;
        }
        EXPECT_EQ(dir.Read("VORN1.DAT"), IdleGame("Ann Lee", "Bob Stone", 2, 1));
        EXPECT_FALSE(dir.Has("VORN2.DAT"));
        EXPECT_EQ(dir.Read("VORN3.DAT"), IdleGame("Ann Lee", "<*- OPEN -*>", 5, 15));
        // Bob receives both stakes, 90 + 20 = 110, and a win; Cy drops from 90 to 80 with a loss.
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 110, 1, 0, 1) +
                                                PlayerBytes("Cy Young", 80, 0, 1, 1));
    }
}

}  // namespace
