// A BBS whose nodes run the door as several users of one group: a data directory of that
// group with the setgid bit, and umask 002. Each door makes files the others may change.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/call.h"
#include "support/process.h"
#include "support/records.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t AnnsUser = 4301, BobsUser = 4302;
constexpr gid_t BbsGroup = 4300;

struct Exchange {
    std::string Keys, Shown;
};

// One call as user, on a node directory of its own, through the steps and out with Q.
void Call(const ScratchDirectory& dir, const std::string& caller, uid_t user, const std::vector<Exchange>& steps) {
    const std::string node = dir.Path() + "/node" + std::to_string(user);
    fs::create_directory(node);
    std::ofstream(node + "/DOOR.SYS", std::ios::binary) << DoorSys("COM1:", caller, 60);
    DoorStart start;
    start.Directory = dir.Path();
    start.Arguments = {"-S"};
    start.Environment = {{"TAVORELL_DROPDIR", node}};
    start.RunAs = user;
    start.Groups = {BbsGroup};
    start.Umask = 002;
    DoorProcess door;
    StartDoor(door, start);
    std::vector<Exchange> all{{"", "Choice: "}, {"c", "Quit to BBS"}};
    all.insert(all.end(), steps.begin(), steps.end());
    for (const Exchange& step : all) {
        if (!step.Keys.empty()) door.Type(step.Keys);
        ASSERT_TRUE(door.ReadUntil(step.Shown)) << caller << ": '" << step.Keys << "' should show " << step.Shown;
    }
    door.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait(10))) << caller;
    EXPECT_EQ(door.Output.find("cannot be written"), std::string::npos) << caller;
    EXPECT_EQ(door.Output.find("DAMAGED"), std::string::npos) << caller;
}

// Every file the door keeps in the directory may be changed by every user of the group.
void ExpectGroupFiles(const ScratchDirectory& dir, const std::string& after) {
    for (const char* name : {"VORNHIST.DAT", "MAINT.DAT", "VORN1.DAT", "VORN.LCK", "STATS.ANS", "STATS.ASC",
                             "RANKINGS.ANS", "RANKINGS.ASC"}) {
        struct stat st{};
        ASSERT_EQ(stat((dir.Path() + "/" + name).c_str(), &st), 0) << name << " after " << after;
        EXPECT_EQ(st.st_mode & 07777, 0664u) << name << " after " << after;
        EXPECT_EQ(st.st_gid, BbsGroup) << name << " after " << after;
    }
    EXPECT_FALSE(dir.Has("VORNERR.LOG")) << dir.Read("VORNERR.LOG");
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << "left behind: " << entry.path();
}

TEST(SharedGroup, TwoUsersOfOneGroupPlayInOneDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the door as two other users";
    ScratchDirectory dir;
    ASSERT_EQ(chown(dir.Path().c_str(), 0, BbsGroup), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 02775), 0);
    dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");

    // Ann is the first caller ever: she makes the history file, the maintenance's date, the
    // lock file, a game and the tables.
    Call(dir, "ANN LEE", AnnsUser,
         {{"j", "Join Game"}, {"1\r", "Create Game?"}, {"y", "Wager for this game?"},
          {"10\r", "Game 1 Initialized!"}, {"\r", "Quit to BBS"}});
    ExpectGroupFiles(dir, "Ann's call");
    struct stat game{};
    ASSERT_EQ(stat((dir.Path() + "/VORN1.DAT").c_str(), &game), 0);
    EXPECT_EQ(game.st_uid, AnnsUser);

    // Bob adds himself to her history file, joins her game and writes the tables over hers.
    Call(dir, "BOB STONE", BobsUser, {{"j", "Join Game"}, {"1\r", "Initializing Game"}, {"\r", "Quit to BBS"}});
    ExpectGroupFiles(dir, "Bob's call");
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 990) + PlayerBytes("Bob Stone", 990));
    const std::string joined = dir.Read("VORN1.DAT");
    ASSERT_EQ(joined.size(), 437u);
    TestGame expected;
    expected.Player1 = "Ann Lee";
    expected.Player2 = "Bob Stone";
    expected.State = joined[72];
    EXPECT_TRUE(expected.State == 1 || expected.State == 2);
    EXPECT_EQ(joined, GameBytes(expected));

    // Ann again, over the files Bob wrote last.
    Call(dir, "ANN LEE", AnnsUser, {});
    ExpectGroupFiles(dir, "Ann's second call");
    EXPECT_NE(dir.Read("RANKINGS.ASC").find("Bob Stone"), std::string::npos);
}

}  // namespace
