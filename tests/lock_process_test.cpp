// The real door against another process that keeps the data directory's lock, or its
// line, as a node stopped in the middle of a change would: a turn's save waits it out
// and is saved, and the error log names the process.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/call.h"
#include "support/locking_process.h"
#include "support/process.h"
#include "support/records.h"

namespace {

const std::string Busy = "The game files are busy - Try again later!";

// Ann's game with Bob in slot 1, her turn given back with the roll she saw (6 and 5), so
// that the real door plays a known roll.
void LayOutGame(ScratchDirectory& dir) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
    dir.Write("VORN.CFG", "14\r\n100\r\n100\r\n");
    dir.Write("MAINT.DAT", MaintainedToday());
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 90));
    dir.Write("VORNBRD.ANS", "the board picture");
    TestGame game;
    game.Player2 = "Bob Stone";
    game.State = 1;
    game.MoveText[0] = "Dice 6 5";
    dir.Write("VORN1.DAT", GameBytes(game));
}

TEST(LockProcess, ATurnsSaveWaitsTwelveSecondsForAnotherProcesssLockAndIsSaved) {
    ScratchDirectory dir;
    LayOutGame(dir);
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    for (const auto& [keys, shown] : std::vector<std::pair<std::string, std::string>>{
             {"", "Choice: "}, {"c", "Quit to BBS"}, {"t", "Play Which Game"}, {"1\r", "[M]ove"}, {"m", "From:"},
             {"xr", "From:"}, {"mh", "Play This Move"}}) {
        if (!keys.empty()) door.Type(keys);
        ASSERT_TRUE(door.ReadUntil(shown)) << shown;
    }
    LockingProcess other(dir.Path(), 0);
    ASSERT_TRUE(other.Held());
    door.Type("y");
    ASSERT_TRUE(door.ReadUntil("Send a Note"));
    door.Type("\r");
    ASSERT_TRUE(door.ReadUntil(Busy, 12));
    door.Drain(2);  // twelve seconds in all
    EXPECT_FALSE(door.Shows("Your Turn Is Saved"));
    EXPECT_EQ(dir.Read("VORN1.DAT").at(72), 8);  // in use meanwhile, by Ann
    const pid_t holder = other.Pid();
    other.Release();
    ASSERT_TRUE(door.ReadUntil("Your Turn Is Saved", 3));
    door.Type("x");
    ASSERT_TRUE(door.ReadUntil("Quit to BBS"));
    door.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    const std::string game = dir.Read("VORN1.DAT");
    EXPECT_EQ(game.at(72), 2);  // Bob's move now
    const std::string log = dir.Read("VORNERR.LOG");
    EXPECT_NE(log.find("Ann Lee: VORN.LCK: held by process " + std::to_string(holder) +
                       " for more than 10 seconds; still waiting for it"),
              std::string::npos)
        << log;
}

TEST(LockProcess, ANodeStoppedInTheLockLineIsNamedInTheLog) {
    ScratchDirectory dir;
    LayOutGame(dir);
    dir.Write("VORN4.DAT", RunningGame("Bob Stone", "<*- OPEN -*>", 5, 30));
    LockingProcess inLine(dir.Path(), 1);
    ASSERT_TRUE(inLine.Held());
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    for (const auto& [keys, shown] : std::vector<std::pair<std::string, std::string>>{
             {"", "Choice: "}, {"c", "Quit to BBS"}, {"j", "Join Game"}, {"4\r", Busy}, {"\r", "Quit to BBS"}}) {
        if (!keys.empty()) door.Type(keys);
        ASSERT_TRUE(door.ReadUntil(shown, 12)) << shown;
    }
    door.Type("q");
    EXPECT_TRUE(ExitedWithZero(door.Wait()));
    const std::string log = dir.Read("VORNERR.LOG");
    EXPECT_NE(log.find("VORN.LCK: its line held by process " + std::to_string(inLine.Pid()) +
                       " for more than 10 seconds; nothing was changed"),
              std::string::npos)
        << log;
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 90));
}

}  // namespace
