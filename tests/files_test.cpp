/*
 * Checks how a wanted file name becomes a path on disk, and how bytes are then put under that
 * name. Lookups run against a scratch directory filled by hand, which the empty directory argument
 * stands for. The plain finders answer with a path or an empty string, while the data file and
 * link lookups also give the reason for a refusal. ReplaceFile then swaps in new content, keeping
 * the mode of a file that was there. Most tests are tables with one row per shape of name or
 * directory entry.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/wholefile.h"

#include "support/call.h"

namespace {

// The spelling on disk beats the spelling asked for: with Vorn7.dat there, both VORN7.DAT and
// vorn7.DAT give Vorn7.dat. A name without a match is put in upper case for writing, while the
// directory part keeps its own case.
TEST(FileNames, FoundWhateverTheCaseNewOnesInUpperCase) {
    ScratchDirectory dir;
    dir.Write("Vorn7.dat", "x");
    EXPECT_EQ(FindFile("", "VORN7.DAT"), "Vorn7.dat");
    EXPECT_EQ(FindFile("", "vorn7.DAT"), "Vorn7.dat");
    EXPECT_EQ(FindFile(dir.Path(), "VORN7.DAT"), dir.Path() + "/Vorn7.dat");
    EXPECT_EQ(FindFile("", "VORN8.DAT"), "");
    EXPECT_EQ(PathForWriting("", "VORN7.DAT"), "Vorn7.dat");  // the file that is there
    EXPECT_EQ(PathForWriting("", "VornHist.Dat"), "VORNHIST.DAT");
    EXPECT_EQ(PathForWriting(dir.Path(), "Maint.Dat"), dir.Path() + "/MAINT.DAT");
    std::filesystem::create_directory("STATS.ANS");
    EXPECT_EQ(FindFile("", "stats.ans"), "");  // a directory is not a file
}

TEST(FileNames, ANameNeverReachesAnotherDirectory) {
    ScratchDirectory dir;
    // The empty answer is the refusal, for finding and for writing alike. A slash is refused even
    // where the target exists, and the dot names would mean directories.
    for (const char* name : {"../VORN1.DAT", "/etc/passwd", "a/b", "", ".", ".."}) {
        EXPECT_EQ(FindFile("", name), "") << name;
        EXPECT_EQ(PathForWriting("", name), "") << name;
    }
}

TEST(DataFiles, OneRegularFileOfTheNameOrDamaged) {
    ScratchDirectory dir;
    dir.Write("Vorn1.dat", "x");
    dir.Write("VORN2.DAT", "x");
    // Needs a file system that tells case apart. Taking either file could mean reading one and
    // replacing the other, so the lookup reports damage instead.
    dir.Write("vorn2.dat", "y");
    std::filesystem::create_directory("VORN3.DAT");
    // A plain open of a FIFO for reading waits for a writer, so a lookup that opened it would hang
    // here rather than fail.
    mkfifo("vorn4.DAT", 0644);
    struct Case {
        const char* Name;
        DataFileState State;
        std::string Path;
    } cases[] = {
        {"VORN1.DAT", DataFileState::Present, "Vorn1.dat"},
        {"VORN2.DAT", DataFileState::Damaged, ""},  // neither of the two is taken
        {"VORN3.DAT", DataFileState::Damaged, ""},
        {"VORN4.DAT", DataFileState::Damaged, ""},
        {"VORN5.DAT", DataFileState::Missing, ""},
        {"../VORN1.DAT", DataFileState::Missing, ""},
    };
    for (const Case& c : cases) {
        DataFileLookup lookup = LookUpDataFile("", c.Name);
        EXPECT_EQ(lookup.State, c.State) << c.Name;
        // A damaged entry's path is left unchecked, so a caller must go by State before using
        // Path.
        if (c.State != DataFileState::Damaged) {
            EXPECT_EQ(lookup.Path, c.Path) << c.Name;
        }
        EXPECT_EQ(lookup.Problem.empty(), c.State != DataFileState::Damaged) << c.Name;
    }
    EXPECT_EQ(FindFile("", "VORN4.DAT"), "");  // nothing else opens a FIFO either
}

TEST(DataFiles, ReplacedWholeKeepingPermissionsNeverOverAnotherWhenNew) {
    ScratchDirectory dir;
    dir.Write("VORN1.DAT", "old");
    // Set outright because the umask shapes a new file's mode. 0640 differs from the 0644 that a
    // umask of 022 leaves, so a replacement with default permissions would show.
    chmod("VORN1.DAT", 0640);
    const std::vector<uint8_t> bytes{'n', 'e', 'w'};
    ASSERT_TRUE(ReplaceFile("VORN1.DAT", bytes, ReplaceMode::Any));
    EXPECT_EQ(dir.Read("VORN1.DAT"), "new");
    struct stat st{};
    ASSERT_EQ(stat("VORN1.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The other content, x, would show in the next read had it been written. EEXIST lets a caller
    // tell a taken name from a disk fault.
    const FileResult again = ReplaceFile("VORN1.DAT", std::vector<uint8_t>{'x'}, ReplaceMode::NewOnly);
    EXPECT_FALSE(again);
    EXPECT_EQ(again.Error, EEXIST);
    EXPECT_EQ(dir.Read("VORN1.DAT"), "new");
    EXPECT_TRUE(ReplaceFile("VORN2.DAT", bytes, ReplaceMode::NewOnly));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"VORN1.DAT", "VORN2.DAT"}));  // no temporary file left
}

TEST(TemporaryNames, NameTheHostMadeSafeForAFileNameAndTheProcess) {
    struct Case {
        std::string Host, Safe;
    } cases[] = {
        {"bbs", "bbs"},
        {"Node-7_b", "Node-7_b"},
        {"bbs.example.com", "bbs_example_com"},  // a dot would make the name ambiguous
        {"a/b c\n\xE9", "a_b_c__"},
        {"", "localhost"},
        {std::string(80, 'x'), std::string(64, 'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(HostNameForFiles(c.Host), c.Safe) << c.Host;
    // One byte is held back so that the zeroed buffer still ends in a null when a long name is
    // cut, which gethostname does not promise.
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string hostAndProcess = "." + HostNameForFiles(host) + "." + std::to_string(getpid()) + ".tmp";
    // The temporary file lies in the target's own directory, since a rename cannot cross file
    // systems.
    EXPECT_EQ(TemporaryNameFor("data/VORN1.DAT"), "data/.VORN1.DAT" + hostAndProcess);
    EXPECT_EQ(TemporaryNameFor("Stats.Ans"), ".Stats.Ans" + hostAndProcess);
}

// The shapes a table link may take. Each case lays out its links in a fresh directory
// with a subdirectory text/, and looks up Stats.Ans.
TEST(LinkedFiles, FollowedWhileTheDoorOrRootOwnsThemAndNoMoreThanEightInARow) {
    auto chain = [](int links) {
        // STATS.ANS -> text/l1 -> text/l2 ... -> text/target
        for (int i = 0; i < links; ++i) {
            const std::string from = i == 0 ? "STATS.ANS" : "text/l" + std::to_string(i);
            // With two links, STATS.ANS points to text/l1 and text/l1 to target. The first link
            // alone needs the text/ prefix, because a relative target is resolved from the
            // directory holding the link. The target is not created, so these chains end in a
            // dangling link.
            const std::string to = i + 1 == links ? "target" : "l" + std::to_string(i + 1);
            const std::string target = (i == 0 ? "text/" : "") + to;
            EXPECT_EQ(symlink(target.c_str(), from.c_str()), 0);
        }
    };
    const bool root = geteuid() == 0;
    struct Case {
        const char* What;
        std::function<void()> Make;
        std::string Path;  // empty: not to be written
        bool ThroughLink;
        std::string Problem;
        int Error;
    } cases[] = {
        {"no file", [] {}, "STATS.ANS", false, "", 0},
        {"a file in the operator's case", [] { std::ofstream("stats.ans") << "x"; }, "stats.ans", false, "", 0},
        {"a link", [] { symlink("text/s", "stats.ans"); }, "text/s", true, "", 0},
        {"a dangling link far away", [] { symlink("/nowhere/at/all", "STATS.ANS"); }, "/nowhere/at/all", true, "",
         0},
        {"a link relative to a link's own directory",
         [] {
             symlink("text/hop", "STATS.ANS");
             symlink("s", "text/hop");
         },
         "text/s", true, "", 0},
        {"eight links in a row", [&] { chain(8); }, "text/target", true, "", 0},
        {"nine links in a row", [&] { chain(9); }, "", true, "more symbolic links in a row than are followed",
         ELOOP},
        {"a link to itself", [] { symlink("STATS.ANS", "STATS.ANS"); }, "", true,
         "more symbolic links in a row than are followed", ELOOP},
        {"a link to a directory", [] { symlink("text", "STATS.ANS"); }, "", true, "a directory, not a file", 0},
        {"two names", [] {
             std::ofstream("STATS.ANS") << "x";
             symlink("text/s", "stats.ans");
         },
         "", false, "two files whose names differ only in letter case", 0},
        {"another user's link on the way",
         [] {
             symlink("text/hop", "STATS.ANS");
             symlink("s", "text/hop");
             // lchown changes the link itself, where chown would follow it to text/s, which does
             // not exist. The first link stays the running user's, so the refusal shows that the
             // second hop is checked too.
             lchown("text/hop", 4242, 4242);
         },
         "", true, "a symbolic link owned by user 4242, left alone", 0},
        {"root's link", [] {
             symlink("text/s", "STATS.ANS");
             lchown("STATS.ANS", 0, 0);
         },
         "text/s", true, "", 0},
    };
    for (const Case& c : cases) {
        // The skip goes by the wording of the rows, so a change to either text must be made here
        // as well.
        if (!root && (c.Problem.find("user 4242") != std::string::npos || std::string(c.What) == "root's link"))
            continue;  // only root can give a link away
        // A new directory per row, because symlink fails on a name left by the row before.
        ScratchDirectory dir;
        std::filesystem::create_directory("text");
        c.Make();
        const LinkedFileLookup lookup = LookUpLinkedFile("", "Stats.Ans");
        EXPECT_EQ(lookup.Path, c.Path) << c.What;
        EXPECT_EQ(lookup.Problem, c.Problem) << c.What;
        EXPECT_EQ(lookup.Error, c.Error) << c.What;
        if (c.Problem.empty()) {
            EXPECT_EQ(lookup.ThroughLink, c.ThroughLink) << c.What;
        }
    }
}

}  // namespace
