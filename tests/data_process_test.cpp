// The real door and data files it may not use: a read-only data directory, read-only and
// unreadable files, and calls that end in the middle of a join. Root reads and writes
// whatever the modes say, so when the tests run as root the door runs as nobody.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"
#include "support/text.h"

namespace {

namespace fs = std::filesystem;

const std::string History = PlayerBytes("Bob Stone", 500) + PlayerBytes("Ann Lee", 100);
const std::string BobsOpenGame = RunningGame("Bob Stone", "<*- OPEN -*>", 5, 30);
const std::string AnnsOpenGame = RunningGame("Ann Lee", "<*- OPEN -*>", 5, 25);

uid_t Unprivileged() { return geteuid() == 0 ? 65534 : 0; }

// Ann Lee calls on the door's terminal (the caller on standard input and output), with an
// open game of her own in slot 3 and one of Bob's in slot 4.
class DataFileModes : public ::testing::Test {
protected:
    ScratchDirectory dir;
    DataFileModes() {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
        dir.Write("VORNHIST.DAT", History);
        dir.Write("VORN3.DAT", AnnsOpenGame);
        dir.Write("VORN4.DAT", BobsOpenGame);
        dir.Write("MAINT.DAT", MaintainedToday());
        dir.Write("VORNERR.LOG", "");
        dir.Write("VORN.LCK", "");  // the lock file of a directory that doors have used
        // Everything belongs to the user the door runs as, so that only the modes stand in its way.
        if (uid_t user = Unprivileged()) {
            for (const auto& entry : fs::directory_iterator(dir.Path()))
                EXPECT_EQ(chown(entry.path().c_str(), user, user), 0);
            EXPECT_EQ(chown(dir.Path().c_str(), user, user), 0);
        }
    }
    ~DataFileModes() override { OpenUp(); }
    void Mode(const std::string& name, fs::perms perms) { fs::permissions(dir.Path() + "/" + name, perms); }
    // Every mode back, so that the test can read and remove everything.
    void OpenUp() {
        fs::permissions(dir.Path(), fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write);
    }
};

struct Exchange {
    std::string Keys, Shown;
};

// Starts the door as user (0: as the tests run) and goes through the steps.
void RunCallOfSteps(DoorProcess& door, const std::string& directory, const std::vector<Exchange>& steps,
                    uid_t user) {
    StartDoor(door, {directory, {"-S"}, {}, true, {}, user});
    for (const Exchange& step : steps) {
        if (!step.Keys.empty()) door.Type(step.Keys);
        ASSERT_TRUE(door.ReadUntil(step.Shown)) << "'" << step.Keys << "' should show " << step.Shown;
    }
}

const std::vector<Exchange> ToTheMenu{{"", "Choice: "}, {"c", "Quit to BBS"}};

std::vector<Exchange> Then(std::vector<Exchange> first, const std::vector<Exchange>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

std::vector<Exchange> CreateIn7(const std::string& error) {
    return {{"j", "Join Game"}, {"7\r", "Create Game?"}, {"y", "Wager for this game?"}, {"10\r", error},
            {"\r", "Quit to BBS"}};
}
std::vector<Exchange> LeaveSlot3(const std::string& error) {
    return {{"l", "Play Which Game"}, {"3\r", "Are you sure"}, {"y", error}, {"\r", "Quit to BBS"}};
}
std::vector<Exchange> JoinSlot(const std::string& slot, const std::string& error) {
    return {{"j", "Join Game"}, {slot + "\r", error}, {"\r", "Quit to BBS"}};
}

TEST_F(DataFileModes, ChangesThatTheModesForbidChangeNothing) {
    const std::string cannot = " cannot be written - Inform SysOp!";
    struct Case {
        const char* What;
        std::vector<std::pair<std::string, fs::perms>> Modes;  // "" is the directory
        std::vector<Exchange> Steps;
        size_t LogLines;
        std::string Cause;
        bool NoLockFile = false;
    } cases[] = {
        {"a read-only data directory",
         {{"", fs::perms::owner_read | fs::perms::owner_exec}},
         Then(Then(Then(CreateIn7("ERROR - VORN7.DAT" + cannot), LeaveSlot3("ERROR - VORN3.DAT" + cannot)),
                   LeaveSlot3("ERROR - VORN3.DAT" + cannot)),  // a second try refunds nothing either
              JoinSlot("4", "ERROR - VORN4.DAT" + cannot)),
         9, "Permission denied"},  // and the four tables at the exit, and the node's socket
        {"read-only game files",
         {{"VORN3.DAT", fs::perms::owner_read}, {"VORN4.DAT", fs::perms::owner_read}},
         Then(JoinSlot("4", "ERROR - VORN4.DAT" + cannot), LeaveSlot3("ERROR - VORN3.DAT" + cannot)), 2,
         "Permission denied"},
        {"an unreadable game file",
         {{"VORN4.DAT", fs::perms::none}},
         {{"j", " 4 - [In-Use]"}, {"4\r", "ERROR - VORN4.DAT DAMAGED - Inform SysOp!"}, {"\r", "Quit to BBS"}}, 1,
         "cannot be read: Permission denied"},
        {"a read-only history file",
         {{"VORNHIST.DAT", fs::perms::owner_read}},
         Then(CreateIn7("ERROR - VORNHIST.DAT" + cannot), JoinSlot("4", "ERROR - VORNHIST.DAT" + cannot)), 2,
         "Permission denied"},
        // No change is made without the lock, even where the files themselves would allow it;
        // the lists and the games are still read.
        {"a read-only data directory that has no lock file",
         {{"", fs::perms::owner_read | fs::perms::owner_exec}},
         Then(Then(CreateIn7("ERROR - VORN.LCK" + cannot), LeaveSlot3("ERROR - VORN.LCK" + cannot)),
              JoinSlot("4", "ERROR - VORN.LCK" + cannot)),
         8, "Permission denied", true},  // and the four tables at the exit, and the node's socket
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.NoLockFile) std::filesystem::remove(dir.Path() + "/VORN.LCK");
        dir.Write("VORNERR.LOG", "");
        const auto before = dir.DataFiles();
        const auto names = dir.Names();
        for (const auto& [name, perms] : c.Modes) Mode(name, perms);
        DoorProcess door;
        RunCallOfSteps(door, dir.Path(), Then(ToTheMenu, c.Steps), Unprivileged());
        door.Type("q");
        EXPECT_TRUE(ExitedWithZero(door.Wait()));
        OpenUp();
        EXPECT_EQ(dir.DataFiles(), before);
        EXPECT_EQ(dir.Names(), names);  // no new game, no temporary file
        const std::string log = dir.Read("VORNERR.LOG");
        EXPECT_EQ(Count(log, "\n"), c.LogLines) << log;
        EXPECT_EQ(Count(log, c.Cause), c.LogLines) << log;
        if (c.NoLockFile) {
            EXPECT_EQ(Count(log, "VORN.LCK: the lock file cannot be used"), 3u) << log;
        }
        EXPECT_EQ(door.Output.find("Initiali"), std::string::npos);
    }
}

TEST_F(DataFileModes, AnUnreadableHistoryFileEndsTheCallAndAddsNobody) {
    const auto before = dir.DataFiles();
    Mode("VORNHIST.DAT", fs::perms::owner_write);
    DoorProcess door;
    RunCallOfSteps(door, dir.Path(), {{"", "Choice: "}, {"c", "ERROR - VORNHIST.DAT DAMAGED - Inform SysOp!"}},
                   Unprivileged());
    door.Type("\r");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    EXPECT_FALSE(door.Shows("Main Menu"));
    OpenUp();
    EXPECT_EQ(dir.DataFiles(), before);
    EXPECT_NE(dir.Read("VORNERR.LOG").find("Ann Lee: VORNHIST.DAT: cannot be read: Permission denied\n"),
              std::string::npos);
}

// A call ends while the door sends the screen that follows the join's file work: the
// caller's terminal has stopped taking output, then he hangs up or the door is told to end.
TEST(CallEndingMidJoin, TheJoinIsWholeOrNothing) {
    struct Case {
        const char* What;
        bool HangUp;
    } cases[] = {{"SIGTERM", false}, {"a hang-up", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchDirectory dir;
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
        dir.Write("VORNHIST.DAT", History);
        dir.Write("VORN4.DAT", BobsOpenGame);
        DoorProcess door;
        RunCallOfSteps(door, dir.Path(), Then(ToTheMenu, {{"j", "Join Game"}, {"4", "]?: 4"}}), 0);
        ASSERT_EQ(tcflow(door.Slave, TCOOFF), 0);
        door.Type("\r");
        // The file work is done before anything is sent: wait for it, then end the call
        // while the door is held in the send.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (dir.Read("VORN4.DAT") == BobsOpenGame && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(door.Running());
        if (c.HangUp)
            door.HangUp();
        else
            kill(door.Child, SIGTERM);
        EXPECT_TRUE(ExitedWithZero(door.Wait(5)));
        tcflow(door.Slave, TCOON);

        const std::string game = dir.Read("VORN4.DAT"), history = dir.Read("VORNHIST.DAT");
        const bool unchanged = game == BobsOpenGame && history == History;
        TestGame joined;
        joined.Player1 = "Bob Stone";
        joined.Player2 = "Ann Lee";
        joined.Wager = 30;
        joined.State = game.size() > 72 ? game[72] : 0;
        const bool whole = (joined.State == 1 || joined.State == 2) && game == GameBytes(joined) &&
                           history == PlayerBytes("Bob Stone", 500) + PlayerBytes("Ann Lee", 70);
        EXPECT_TRUE(unchanged || whole);
        EXPECT_TRUE(whole);  // the file work was seen done before the end
        EXPECT_EQ(door.Output.find("Initializing"), std::string::npos);
    }
}

}  // namespace
