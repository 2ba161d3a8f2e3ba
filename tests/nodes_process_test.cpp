// Four real doors on four lines of one BBS, sharing one data directory: callers who
// create and join the same slot at the same moment, and four nodes starting on the first
// call of a new day.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"

namespace {

namespace fs = std::filesystem;

constexpr int Nodes = 4;
const std::string Callers[Nodes] = {"Ann Lee", "Bob Stone", "Cy Young", "Di Fox"};

// Each node with its own drop file directory, as a BBS runs its lines.
void StartNodes(ScratchDirectory& dir, DoorProcess (&doors)[Nodes],
                std::vector<std::pair<std::string, std::string>> environment = {}) {
    for (int n = 0; n < Nodes; ++n) {
        const std::string node = "node" + std::to_string(n + 1);
        fs::create_directory(dir.Path() + "/" + node);
        // Line 4 is the node's number: each its own, as a BBS numbers its lines.
        std::string doorSys = DoorSys("COM1:", Callers[n], 60);
        size_t line4 = 0;
        for (int line = 1; line < 4; ++line) line4 = doorSys.find("\r\n", line4) + 2;
        doorSys.replace(line4, doorSys.find("\r\n", line4) - line4, std::to_string(n + 1));
        dir.Write(node + "/DOOR.SYS", doorSys);
        auto own = environment;
        own.emplace_back("TAVORELL_DROPDIR", dir.Path() + "/" + node);
        StartDoor(doors[n], {dir.Path(), {"-S"}, own});
    }
}

// Every door is at text, then each is sent keys, all at once.
void AllAt(DoorProcess (&doors)[Nodes], const std::string& text, const std::string& keys, double seconds = 5) {
    for (DoorProcess& door : doors) ASSERT_TRUE(door.ReadUntil(text, seconds)) << text;
    for (DoorProcess& door : doors) door.Type(keys);
}

TEST(FourNodes, OneSlotCreatedAndJoinedAtOnceByFourCallers) {
    ScratchDirectory dir;
    dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
    dir.Write("MAINT.DAT", MaintainedToday());
    std::string history;
    for (const std::string& caller : Callers) history += PlayerBytes(caller, 100);
    dir.Write("VORNHIST.DAT", history);
    DoorProcess doors[Nodes];
    StartNodes(dir, doors);
    AllAt(doors, "Choice: ", "c");
    AllAt(doors, "Quit to BBS", "j");
    AllAt(doors, "Join Game", "3\r");
    AllAt(doors, "Create Game?", "y");
    // All four offered the free slot; all four pay at the same moment.
    AllAt(doors, "Wager for this game?", "10\r");
    int creator = -1;
    for (int n = 0; n < Nodes; ++n) {
        ASSERT_TRUE(doors[n].ReadUntil("to continue")) << n;
        if (doors[n].Shows("Game 3 Initialized!")) {
            EXPECT_EQ(creator, -1) << "created twice";
            creator = n;
        } else {
            EXPECT_TRUE(doors[n].Shows("Game 3 was just taken")) << n;
        }
    }
    ASSERT_NE(creator, -1);
    EXPECT_EQ(dir.Read("VORN3.DAT"), RunningGame(Callers[creator], "<*- OPEN -*>", 5, 10));

    // The other three join it at the same moment: one is seated, the others are told.
    AllAt(doors, "to continue", "\r");
    AllAt(doors, "Quit to BBS", "j");
    AllAt(doors, "Join Game", "3\r");
    int joiner = -1;
    for (int n = 0; n < Nodes; ++n) {
        if (n == creator) {
            ASSERT_TRUE(doors[n].ReadUntil("Quit to BBS"));  // his own game: back at the menu
            continue;
        }
        ASSERT_TRUE(doors[n].ReadUntil("to continue")) << n;
        if (doors[n].Shows("Initializing Game")) {
            EXPECT_EQ(joiner, -1) << "joined twice";
            joiner = n;
        } else {
            // Late enough to read the game joined already, or early enough to meet the
            // join inside the lock.
            EXPECT_TRUE(doors[n].Shows("Game 3 is no longer open") || doors[n].Shows("Select an OPEN Game!")) << n;
        }
        doors[n].Type("\r");
    }
    ASSERT_NE(joiner, -1);
    AllAt(doors, "Quit to BBS", "q");
    for (DoorProcess& door : doors) EXPECT_TRUE(ExitedWithZero(door.Wait()));

    const std::string game = dir.Read("VORN3.DAT");
    ASSERT_EQ(game.size(), 437u);
    EXPECT_EQ(game.substr(0, 72), TextField(Callers[creator], 35) + TextField(Callers[joiner], 35));
    for (int n = 0; n < Nodes; ++n)
        EXPECT_EQ(PointsOf(dir.Read("VORNHIST.DAT"), n), n == creator || n == joiner ? 90 : 100) << n;
    EXPECT_EQ(dir.Read("VORNHIST.DAT").size(), 4 * 48u);
    EXPECT_FALSE(dir.Has("VORNERR.LOG"));
}

TEST(FourNodes, TheFirstCallsOfANewDayOnFourNodesRunTheMaintenanceOnce) {
    const std::string library = FaketimeLibrary();
    if (library.empty()) GTEST_SKIP() << "faketime is not installed";
    ScratchDirectory dir;
    dir.Write("VORN.CFG", "14\r\n100\r\n100\r\n");
    std::string history;
    for (const std::string& caller : Callers) history += PlayerBytes(caller, 90);
    dir.Write("VORNHIST.DAT", history);
    dir.Write("MAINT.DAT", MaintDat(2027, 1, 4));
    dir.Write("VORN1.DAT", IdleGame("Ann Lee", "Bob Stone", 2, 0));
    dir.Write("VORN2.DAT", IdleGame("Cy Young", "Di Fox", 1, 15));  // Cy kept Di waiting too long
    dir.Write("VORN3.DAT", IdleGame("Ann Lee", "<*- OPEN -*>", 5, 14));
    DoorProcess doors[Nodes];
    auto environment = FaketimeEnvironment(library, TenInTheMorning(2027, 1, 5), 10);
    environment.emplace_back("TZ", "UTC");
    StartNodes(dir, doors, environment);
    AllAt(doors, "Choice: ", "c");
    int ran = 0;
    for (DoorProcess& door : doors) {
        ASSERT_TRUE(door.ReadUntil("Quit to BBS", 20));
        if (door.Output.find("Performing Daily Maintenance") != std::string::npos) ++ran;
    }
    EXPECT_EQ(ran, 1);
    for (DoorProcess& door : doors) door.Type("q");
    for (DoorProcess& door : doors) EXPECT_TRUE(ExitedWithZero(door.Wait()));
    EXPECT_EQ(dir.Read("MAINT.DAT"), MaintDat(2027, 1, 5));
    EXPECT_EQ(dir.Read("VORN1.DAT"), IdleGame("Ann Lee", "Bob Stone", 2, 1));
    EXPECT_FALSE(dir.Has("VORN2.DAT"));
    EXPECT_EQ(dir.Read("VORN3.DAT"), IdleGame("Ann Lee", "<*- OPEN -*>", 5, 15));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 90) +
                                            PlayerBytes("Cy Young", 80, 0, 1, 1) + PlayerBytes("Di Fox", 110, 1, 0, 1));
}

}  // namespace
