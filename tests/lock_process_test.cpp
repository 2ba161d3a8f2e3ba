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

TEST(LockProcess, ATurnsSaveWaitsTwelveSecondsForAnotherProcesssLockAndIsSaved) {
    ScratchDirectory dir;
    LayOutAnnsTurn(dir);
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_NO_FATAL_FAILURE(Play(door, {{"", "Choice: "}, {"c", "Quit to BBS"}, {"t", "Play Which Game"},
                                        {"1\r", "[M]ove"}, {"m", "From:"}, {"xr", "From:"}, {"mh", "Play This Move"}}));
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
    LayOutAnnsTurn(dir);
    dir.Write("VORN4.DAT", RunningGame("Bob Stone", "<*- OPEN -*>", 5, 30));
    LockingProcess inLine(dir.Path(), 1);
    ASSERT_TRUE(inLine.Held());
    DoorProcess door;
    StartDoor(door, {dir.Path(), {"-S"}});
    ASSERT_NO_FATAL_FAILURE(Play(
        door, {{"", "Choice: "}, {"c", "Quit to BBS"}, {"j", "Join Game"}, {"4\r", Busy}, {"\r", "Quit to BBS"}}, 12));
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
