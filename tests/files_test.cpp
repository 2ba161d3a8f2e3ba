#include "platform/files.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
