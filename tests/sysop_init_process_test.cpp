// tavorell-sysop init as a program: a new data directory with the demo files, given to
// the BBS's user, and every directory it must not take, left as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/call.h"
#include "support/install.h"
#include "support/sysop_run.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t Bbs = 4242;  // the BBS's user, a number without a name

// A file that cannot be opened reads as empty, so a comparison of contents does not show by itself
// that the file is there.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Uses lstat, so a symbolic link is judged itself and not what it points to. A missing path gives
// a struct of zeros.
struct stat StatOf(const std::string& path) {
    struct stat st{};
    lstat(path.c_str(), &st);
    return st;
}

// Run as root, the test names user 4242 and group 4243 and expects both on what was made. Run by
// anyone else it names no owner, and the files must be the runner's own.
TEST(SysopInit, MakesTheDirectoryWithTheDemoFilesAndGivesItAllToTheOwner) {
    ScratchDirectory scratch;
    const bool root = geteuid() == 0;
    // The test makes neither srv nor srv/bbs, so init has to make the directories above the new
    // one too.
    const std::string data = scratch.Path() + "/srv/bbs/tavorell";
    std::vector<std::string> arguments = {"init", data};
    if (root) arguments.insert(arguments.end(), {"--owner", std::to_string(Bbs) + ":" + std::to_string(Bbs + 1)});
    const SysopRun run = RunSysopProgram(scratch.Path(), arguments);
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_NE(run.Out.find(data + ": VORN.CFG, VORNBRD.ANS and VORNINST.ANS from "), std::string::npos) << run.Out;

    EXPECT_EQ(FilesUnder(data),
              (std::vector<std::string>{"VORN.CFG", "VORN.LCK", "VORNBRD.ANS", "VORNERR.LOG", "VORNINST.ANS"}));
    for (const char* name : {"VORN.CFG", "VORNBRD.ANS", "VORNINST.ANS"})
        EXPECT_EQ(FileBytes(data + "/" + name), FileBytes(std::string(TAVORELL_SOURCE_DIR) + "/demo/" + name)) << name;
    // The lock file and the error log have no demo to be compared with: they begin empty.
    for (const char* name : {"VORN.LCK", "VORNERR.LOG"}) EXPECT_EQ(StatOf(data + "/" + name).st_size, 0) << name;
    const uid_t user = root ? Bbs : geteuid();
    // The "." stands for the data directory itself, which must change hands along with its files.
    for (const std::string& name : {std::string("."), std::string("VORN.CFG"), std::string("VORN.LCK"),
                                    std::string("VORNERR.LOG"), std::string("VORNINST.ANS")}) {
        const struct stat st = StatOf(data + "/" + name);
        EXPECT_EQ(st.st_uid, user) << name;
        if (root) {
            EXPECT_EQ(st.st_gid, Bbs + 1) << name;
        }
    }
    // The directories above it are the sysop's own.
    EXPECT_EQ(StatOf(scratch.Path() + "/srv").st_uid, geteuid());
}

// Only a directory made for the door is given away: nothing of a board's data, nor of
// anything else, is ever touched.
TEST(SysopInit, RefusesADirectoryThatIsNotNewAndChangesNothing) {
    // Says is looked for right behind the directory's path and a space, and may be only the
    // beginning of the message. The history file's name is in small letters here, so data files
    // must be known whatever their case.
    struct Case {
        const char* What;
        std::string Holds;  // a file in the directory
        std::string Says;
    } cases[] = {
        {"a board's history file", "vornhist.dat", "holds data files already (vornhist.dat); nothing was changed"},
        {"a game file", "VORN25.DAT", "holds data files already (VORN25.DAT)"},
        {"somebody's file", "notes.txt", "is not empty (notes.txt): init wants a new or empty directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ScratchDirectory data;
        data.Write(c.Holds, "kept");
        // The owner is the user running the test. Root is then not refused for want of an owner,
        // and another user asks for nothing only root may do, so what the directory holds is the
        // one reason left to refuse.
        const SysopRun run = RunSysopProgram(data.Path(), {"init", data.Path(), "--owner", std::to_string(geteuid())});
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(data.Path() + " " + c.Says), std::string::npos) << run.Err;
        // The one file standing alone shows that no lock file, log or demo file was made before
        // the refusal.
        EXPECT_EQ(FilesUnder(data.Path()), std::vector<std::string>{c.Holds});
        EXPECT_EQ(data.Read(c.Holds), "kept");
    }
}

// A lost+found directory, as a fresh file system has at its root, must not count as contents.
TEST(SysopInit, AnEmptyDirectoryOrAFileSystemsLostAndFoundIsNew) {
    ScratchDirectory data;
    fs::create_directory(data.Path() + "/lost+found");
    const SysopRun run = RunSysopProgram(data.Path(), {"init", data.Path(), "--owner", std::to_string(geteuid())});
    EXPECT_EQ(run.Status, 0) << run.Err;
    // The lock file is one of those init makes, so finding it shows that the work was done and not
    // just passed over.
    EXPECT_TRUE(fs::exists(data.Path() + "/VORN.LCK"));
}

// Wrong use ends with status 2, a refusal or a failure with 1. The relative paths are taken from
// the scratch directory, where the tool is started.
TEST(SysopInit, WrongUseAndRefusalsBeforeAnythingIsMade) {
    struct Case {
        const char* What;
        std::vector<std::string> Arguments;
        int Status;
        std::string Says;
        // Without --owner a user other than root simply gets the files himself, so that case is a
        // refusal for root alone.
        bool RootOnly;
    } cases[] = {
        {"no directory", {"init"}, 2, "tavorell-sysop: too few arguments\nusage: tavorell-sysop [-d DIR] init DIR", false},
        {"-d as well", {"-d", "x", "init", "new"}, 2, "init takes the directory as its argument, not -d", false},
        {"a user nobody is", {"init", "new", "--owner", "no-such-user-here"}, 2, "no user no-such-user-here", false},
        {"a group nobody is", {"init", "new", "--owner", "0:no-such-group-here"}, 2, "no group no-such-group-here",
         false},
        {"root without an owner", {"init", "new"}, 1, "init as root needs --owner USER", true},
        {"a file in the way", {"init", "file/new", "--owner", std::to_string(geteuid())}, 1, "cannot make", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.RootOnly && geteuid() != 0) continue;
        ScratchDirectory scratch;
        // This plain file stands where "file/new" needs a directory, and in every case it is also
        // the one thing that may be left afterwards.
        scratch.Write("file", "");
        const SysopRun run = RunSysopProgram(scratch.Path(), c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_EQ(FilesUnder(scratch.Path()), std::vector<std::string>{"file"});
        EXPECT_FALSE(fs::exists(scratch.Path() + "/new"));
    }
}

// A step that fails half way (a group the user may not give files to) takes back what
// was made: the files, and the directory init made for them.
TEST(SysopInit, AFailureHalfWayLeavesNothingBehind) {
    // Only root can start the tool under another user's number, as RunAs asks.
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as a second user";
    ScratchDirectory scratch;
    // The tool runs as user 4242, who must be able to make a directory inside one that root owns.
    chmod(scratch.Path().c_str(), 0777);
    SysopStart start;
    start.RunAs = Bbs;
    // The user asks for himself, which is allowed, but for group 0, which he is not in: RunAs
    // leaves him no group but 4242. So the failure comes only when VORN.CFG, already written, is
    // to be given away.
    const SysopRun run =
        RunSysopProgram(scratch.Path(), {"init", scratch.Path() + "/data", "--owner", std::to_string(Bbs) + ":0"}, start);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("cannot give " + scratch.Path() + "/data/VORN.CFG to " + std::to_string(Bbs) + ":0"),
              std::string::npos)
        << run.Err;
    EXPECT_NE(run.Err.find("nothing was made"), std::string::npos);
    EXPECT_FALSE(fs::exists(scratch.Path() + "/data"));
}

// Here user 4242 names user 0 as the owner, so the user part alone is ground for the refusal,
// where the test before failed on the group.
TEST(SysopInit, OnlyRootGivesTheFilesToAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to run as a second user";
    ScratchDirectory scratch;
    chmod(scratch.Path().c_str(), 0777);
    SysopStart start;
    start.RunAs = Bbs;
    // The path is relative, so "data" would appear in the scratch directory, where the last check
    // looks for it.
    const SysopRun run = RunSysopProgram(scratch.Path(), {"init", "data", "--owner", "0"}, start);
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("only root can give the data directory to another user"), std::string::npos) << run.Err;
    EXPECT_FALSE(fs::exists(scratch.Path() + "/data"));
}

}  // namespace
