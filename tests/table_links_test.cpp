// Table files that the operator has made symbolic links into the directory the BBS shows
// them from: the tables go where the links lead, and the links stay.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "door/session.h"
#include "records/statistics.h"
#include "support/call.h"
#include "support/records.h"

namespace {

namespace fs = std::filesystem;

const std::string History = PlayerBytes("Bob Stone", 500, 3, 1, 4) + PlayerBytes("Ann Lee", 100, 1, 3, 4);
const char* const TableNames[] = {"STATS.ANS", "STATS.ASC", "RANKINGS.ANS", "RANKINGS.ASC"};

// Ann's call to the menu and out: the exit writes the four tables.
void CallAndLeave(ScratchDirectory& dir) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
    dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
    dir.Write("MAINT.DAT", MaintainedForCalls());
    dir.Write("VORNHIST.DAT", History);
    ASSERT_TRUE(RunCall({"-S"}, MenuSession({})).Ended);
}

// The four tables as the exit writes them into plain files.
std::map<std::string, std::string> PlainTables() {
    ScratchDirectory dir;
    CallAndLeave(dir);
    std::map<std::string, std::string> tables;
    for (const char* name : TableNames) tables[name] = dir.Read(name);
    return tables;
}

std::string LinkOf(const std::string& path) {
    std::error_code error;
    return fs::read_symlink(path, error).string();
}

std::vector<std::string> HiddenFiles(const std::string& directory) {
    std::vector<std::string> hidden;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string()[0] == '.') hidden.push_back(entry.path());
    return hidden;
}

TEST(TableLinks, TheTablesGoWhereTheLinksLeadAndTheLinksStay) {
    const auto plain = PlainTables();
    ScratchDirectory dir;
    const std::string text = dir.Path() + "/text";
    fs::create_directory(text);
    // The operator's own letter case, a link relative to the data directory.
    ASSERT_EQ(symlink("text/stats.ans", "Stats.Ans"), 0);
    // A link to a link, the second relative to its own directory.
    ASSERT_EQ(symlink("text/rankings", "RANKINGS.ASC"), 0);
    ASSERT_EQ(symlink("rankings.asc", "text/rankings"), 0);
    dir.Write("text/rankings.asc", "the old table");
    // Dangling: the table has never been written there.
    ASSERT_EQ(symlink((text + "/rankings.ans").c_str(), "RANKINGS.ANS"), 0);
    // Another user's link: it may lead anywhere, and is left alone.
    const bool root = geteuid() == 0;
    dir.Write("text/stats.asc", "the old table");
    ASSERT_EQ(symlink("text/stats.asc", "STATS.ASC"), 0);
    if (root) {
        ASSERT_EQ(lchown("STATS.ASC", 4242, 4242), 0);
    }
    const mode_t saved = umask(002);
    CallAndLeave(dir);
    umask(saved);

    EXPECT_EQ(LinkOf("Stats.Ans"), "text/stats.ans");
    EXPECT_EQ(dir.Read("text/stats.ans"), plain.at("STATS.ANS"));
    EXPECT_FALSE(dir.Has("STATS.ANS"));
    EXPECT_EQ(LinkOf("RANKINGS.ASC"), "text/rankings");
    EXPECT_EQ(LinkOf("text/rankings"), "rankings.asc");
    EXPECT_EQ(dir.Read("text/rankings.asc"), plain.at("RANKINGS.ASC"));
    EXPECT_EQ(LinkOf("RANKINGS.ANS"), text + "/rankings.ans");
    EXPECT_EQ(dir.Read("text/rankings.ans"), plain.at("RANKINGS.ANS"));
    struct stat made{};
    ASSERT_EQ(stat("text/rankings.ans", &made), 0);
    EXPECT_EQ(made.st_mode & 07777, 0664u);
    EXPECT_EQ(LinkOf("STATS.ASC"), "text/stats.asc");
    if (root) {
        EXPECT_EQ(dir.Read("text/stats.asc"), "the old table");
        EXPECT_EQ(dir.Read("VORNERR.LOG"),
                  "12/16/26 10:00:00 node 1 Ann Lee: STATS.ASC: a symbolic link owned by user 4242, left alone\n");
    } else {
        EXPECT_EQ(dir.Read("text/stats.asc"), plain.at("STATS.ASC"));
        EXPECT_FALSE(dir.Has("VORNERR.LOG"));
    }
    EXPECT_EQ(HiddenFiles(dir.Path()), std::vector<std::string>{});
    EXPECT_EQ(HiddenFiles(text), std::vector<std::string>{});
}

TEST(TableLinks, ALinkToWhereNothingCanBeWrittenIsLoggedWithWhereAndWhy) {
    ScratchDirectory dir;
    dir.Write("VORNHIST.DAT", History);
    const std::string nowhere = dir.Path() + "/no-such-directory/stats.ans";
    ASSERT_EQ(symlink(nowhere.c_str(), "STATS.ANS"), 0);
    StartDoorForTest(true, ColorAnsiDisplay);
    Door.UserName = "Ann Lee";
    ShowStatistics(false);
    EXPECT_EQ(LinkOf("STATS.ANS"), nowhere);
    EXPECT_TRUE(dir.Has("STATS.ASC"));
    EXPECT_EQ(dir.Read("VORNERR.LOG"),
              "12/16/26 10:00:00 node 0 Ann Lee: STATS.ANS: the table could not be written to " + nowhere +
                  ": No such file or directory\n");
}

}  // namespace
