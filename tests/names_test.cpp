// A name typed at a BBS's new-user prompt with terminal commands in it (an ESC sequence
// that clears the screen, a bell) is seen by every other caller: in the lists, on the
// board, in the tables the BBS shows. It never reaches them, or the files, as a command.
#include <gtest/gtest.h>

#include <string>

#include "support/call.h"
#include "support/records.h"

namespace {

bool HasRow(const LocalScreen& screen, const std::string& text) {
    for (int row = 1; row <= 23; ++row)
        if (RowText(screen, row).find(text) != std::string::npos) return true;
    return false;
}

TEST(NamesWithControlBytes, ReachNeitherTheFilesNorAnotherCaller) {
    ScratchDirectory dir;
    dir.Write("VORN.CFG", "14\r\n100\r\n100\r\n");
    dir.Write("VORNBRD.ANS", "the board picture");
    dir.Write("MAINT.DAT", MaintainedForCalls());
    dir.Write("DOOR.SYS", DoorSys("COM1:", "CARL\x1b[2J JONES\a", 60));
    ASSERT_TRUE(RunCall({"-S"}, MenuSession({"j", "7\r", "y", "10\r", "\r"})).Ended);

    // Stored clean from the start, as any name is: lower-cased, each word capitalised.
    const std::string clean = "Carl[2j Jones";
    const std::string history = dir.Read("VORNHIST.DAT");
    EXPECT_EQ(history, PlayerBytes(clean, 90));
    std::string game = dir.Read("VORN7.DAT");
    EXPECT_EQ(game.substr(0, 36), TextField(clean, 35));

    // Ann has joined since, it is Carl's move, and he has won a game before.
    game.replace(36, 36, TextField("Ann Lee", 35));
    game[72] = 1;
    dir.Write("VORN7.DAT", game);
    dir.Write("VORNHIST.DAT", history.substr(0, 36) + LittleEndian(1, 2) + LittleEndian(0, 2) + LittleEndian(1, 2) +
                                  history.substr(42) + PlayerBytes("Ann Lee", 90));
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    CallResult ann = RunCall({"-S"}, MenuSession({"t", "#", "q\r", "d", "7\r", "#", "\r", "s", "#", "\r"}));
    ASSERT_TRUE(ann.Ended);
    ASSERT_EQ(ann.Snapshots.size(), 3u);
    EXPECT_TRUE(HasRow(ann.Snapshots[0], clean));          // her games
    EXPECT_EQ(Cells(ann.Snapshots[1], 1, 12, 13), clean);  // the board
    EXPECT_TRUE(HasRow(ann.Snapshots[2], clean));          // the statistics
    EXPECT_EQ(ann.Sent.find('\a'), std::string::npos);
    EXPECT_EQ(ann.Sent.find("\x1b[2J J"), std::string::npos);
    // The tables the BBS shows, written as she left.
    for (const char* table : {"STATS.ANS", "STATS.ASC", "RANKINGS.ANS", "RANKINGS.ASC"}) {
        const std::string bytes = dir.Read(table);
        EXPECT_NE(bytes.find(clean), std::string::npos) << table;
        EXPECT_EQ(bytes.find('\a'), std::string::npos) << table;
        EXPECT_EQ(bytes.find("\x1b[2J J"), std::string::npos) << table;
    }
}

}  // namespace
