#include "platform/files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/wholefile.h"

#include "support/call.h"

namespace {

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
    for (const char* name : {"../VORN1.DAT", "/etc/passwd", "a/b", "", ".", ".."}) {
        EXPECT_EQ(FindFile("", name), "") << name;
        EXPECT_EQ(PathForWriting("", name), "") << name;
    }
}

TEST(DataFiles, OneRegularFileOfTheNameOrDamaged) {
    ScratchDirectory dir;
    dir.Write("Vorn1.dat", "x");
    dir.Write("VORN2.DAT", "x");
    dir.Write("vorn2.dat", "y");
    std::filesystem::create_directory("VORN3.DAT");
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
    chmod("VORN1.DAT", 0640);
    const std::vector<uint8_t> bytes{'n', 'e', 'w'};
    ASSERT_TRUE(ReplaceFile("VORN1.DAT", bytes, ReplaceMode::Any));
    EXPECT_EQ(dir.Read("VORN1.DAT"), "new");
    struct stat st{};
    ASSERT_EQ(stat("VORN1.DAT", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_FALSE(ReplaceFile("VORN1.DAT", std::vector<uint8_t>{'x'}, ReplaceMode::NewOnly));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(dir.Read("VORN1.DAT"), "new");
    EXPECT_TRUE(ReplaceFile("VORN2.DAT", bytes, ReplaceMode::NewOnly));
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"VORN1.DAT", "VORN2.DAT"}));  // no temporary file left
    EXPECT_EQ(TemporaryNameFor("data/VORN1.DAT"), "data/.VORN1.DAT." + std::to_string(getpid()) + ".tmp");
}

}  // namespace
