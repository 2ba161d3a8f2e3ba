// The modes, groups and owners of the files the door makes and replaces: a new file gets
// what the umask leaves, a replaced one stays as it was.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/wholefile.h"
#include "support/call.h"
#include "support/records.h"

namespace {

// The process's umask for the object's life.
struct UmaskFor {
    mode_t Saved;
    explicit UmaskFor(mode_t mask) : Saved(umask(mask)) {}
    ~UmaskFor() { umask(Saved); }
};

struct stat StatOf(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

const std::vector<uint8_t> NewBytes{'n', 'e', 'w'};

// A new player's call in an empty directory makes every file the door keeps: his record,
// the maintenance's date, the lock file, a game, the tables, and a line in the error log
// for the slot that is a directory.
TEST(FileModes, EveryFileTheDoorMakesGetsWhatTheUmaskLeaves) {
    for (mode_t mask : {022, 002, 077, 027, 0}) {
        ScratchDirectory dir;
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
        std::filesystem::create_directory("VORN5.DAT");
        UmaskFor umask(mask);
        CallResult call = RunCall({"-S"}, MenuSession({"j", "5\r", "\r", "j", "7\r", "y", "10\r", "\r"}));
        ASSERT_TRUE(call.Ended);
        for (const char* name : {"VORNHIST.DAT", "MAINT.DAT", "VORN.LCK", "VORN7.DAT", "STATS.ANS", "STATS.ASC",
                                 "RANKINGS.ANS", "RANKINGS.ASC", "VORNERR.LOG"})
            EXPECT_EQ(StatOf(name).st_mode & 07777, 0666 & ~mask) << name << ", umask 0" << std::oct << mask;
    }
}

// The sysop runs the door as root on files of the BBS's user: none of them becomes root's,
// and none gets wider or narrower, whatever root's umask.
TEST(FileModes, AReplacedFileKeepsItsModeGroupAndUnderRootItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
    ScratchDirectory dir;
    struct Case {
        mode_t Mode;
        uid_t Owner;
        gid_t Group;
        mode_t Umask;
    } cases[] = {
        {0600, 4301, 4300, 022},
        {0664, 4301, 4300, 077},  // wider than the umask makes new files
        {0640, 0, 4300, 022},
        {0444, 4301, 4301, 022},  // read-only, but not for root
    };
    for (const Case& c : cases) {
        dir.Write("VORN1.DAT", "old");
        ASSERT_EQ(chown("VORN1.DAT", c.Owner, c.Group), 0);
        ASSERT_EQ(chmod("VORN1.DAT", c.Mode), 0);
        UmaskFor umask(c.Umask);
        ASSERT_TRUE(ReplaceFile("VORN1.DAT", NewBytes, ReplaceMode::Any)) << std::oct << c.Mode;
        EXPECT_EQ(dir.Read("VORN1.DAT"), "new");
        const struct stat st = StatOf("VORN1.DAT");
        EXPECT_EQ(st.st_mode & 07777, c.Mode) << std::oct << c.Mode;
        EXPECT_EQ(st.st_uid, c.Owner) << std::oct << c.Mode;
        EXPECT_EQ(st.st_gid, c.Group) << std::oct << c.Mode;
    }
}

// Another node's user replaces the file: it is his now, in the old group when he belongs
// to it, else in his own, which is no failure.
TEST(FileModes, AnotherUserKeepsTheGroupWhereHeBelongsToIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as other users";
    ScratchDirectory dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
    struct Case {
        const char* What;
        mode_t Mode;
        std::vector<gid_t> Groups;  // the replacing user's further groups
        gid_t Group;                // the file's group afterwards
    } cases[] = {
        {"a user of the group", 0664, {4300}, 4300},
        {"a user of another group", 0666, {}, 4302},
    };
    for (const Case& c : cases) {
        dir.Write("VORNHIST.DAT", "old");
        ASSERT_EQ(chown("VORNHIST.DAT", 4301, 4300), 0);
        ASSERT_EQ(chmod("VORNHIST.DAT", c.Mode), 0);
        const pid_t child = fork();
        if (child == 0) {
            const bool ok = setgroups(c.Groups.size(), c.Groups.data()) == 0 && setgid(4302) == 0 &&
                            setuid(4302) == 0 && ReplaceFile("VORNHIST.DAT", NewBytes, ReplaceMode::Any);
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), "new") << c.What;
        const struct stat st = StatOf("VORNHIST.DAT");
        EXPECT_EQ(st.st_uid, 4302u) << c.What;
        EXPECT_EQ(st.st_gid, c.Group) << c.What;
        EXPECT_EQ(st.st_mode & 07777, c.Mode) << c.What;
    }
}

}  // namespace
