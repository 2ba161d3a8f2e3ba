// The sysop's tool's changes run in-process, with a step of the file work made to fail
// half way (platform/filefaults.h): whatever was done before it is put back, the reason
// is said, and every data file is as it was.
#include <gtest/gtest.h>

#include <cerrno>

#include "door/session.h"
#include "game/program.h"
#include "platform/clock.h"
#include "platform/filefaults.h"
#include "platform/host.h"
#include "support/call.h"
#include "support/records.h"
#include "sysop/tool.h"

namespace {

TEST(SysopFaults, AChangeThatFailsHalfWayLeavesEveryFileAsItWas) {
    struct Case {
        std::vector<std::string> Arguments;
        FileStep Step;
        int Error;
        int Skip;
        std::string Reason;  // on standard error and in the log
    } cases[] = {
        // The game is deleted, then the first stake given back cannot be written.
        {{"remove-game", "1"}, FileStep::Write, ENOSPC, 0,
         "VORNHIST.DAT: the player's record could not be written: No space left on device"},
        // The first stake is given back, the second cannot be.
        {{"remove-game", "1"}, FileStep::Write, EIO, 1,
         "VORNHIST.DAT: the player's record could not be written: Input/output error"},
        // Game 1 renamed, game 2 cannot be.
        {{"rename-player", "Ann Lee", "Ann Smith"}, FileStep::Rename, EIO, 1,
         "VORN2.DAT: the game could not be written: Input/output error"},
        // Her three games renamed, her record cannot be.
        {{"rename-player", "Ann Lee", "Ann Smith"}, FileStep::Write, EDQUOT, 3,
         "VORNHIST.DAT: the player's record could not be written: Disk quota exceeded"},
        {{"remove-player", "Cy Odd"}, FileStep::Rename, EROFS, 0,
         "VORNHIST.DAT: the history file could not be written: Read-only file system"},
        {{"unstick", "3"}, FileStep::Sync, EIO, 0, "VORN3.DAT: the game could not be written: Input/output error"},
        {{"set-points", "Bob Stone", "7"}, FileStep::Write, ENOSPC, 0,
         "VORNHIST.DAT: the player's record could not be written: No space left on device"},
    };
    for (const Case& c : cases) {
        ScratchDirectory dir;
        HostResetForTest();
        ResetProgramState();
        UseManualClock(MorningOf16December2026);
        dir.Write("VORN.CFG", "14\r\n100\r\n100\r\n");
        dir.Write("VORNHIST.DAT",
                  PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 80) + PlayerBytes("Cy Odd", 0));
        dir.Write("VORN1.DAT", RunningGame("Ann Lee", "Bob Stone", 2, 20));
        dir.Write("VORN2.DAT", RunningGame("Bob Stone", "Ann Lee", 1));
        TestGame inUse;
        inUse.Player2 = "Bob Stone";
        inUse.State = 8;
        inUse.MoveText[0] = "Dice 2 2";
        dir.Write("VORN3.DAT", GameBytes(inUse));
        const auto before = dir.DataFiles();
        FailFileStep(c.Step, c.Error, c.Skip);
        ToolOutput output;
        const int status = RunSysop(c.Arguments, output);
        ClearFileFaults();
        const std::string what = c.Arguments[0] + " " + c.Reason;
        EXPECT_EQ(status, 1) << what;
        EXPECT_EQ(output.Out, "") << what;
        EXPECT_EQ(output.Err, c.Reason + "\nnothing was changed\n") << what;
        EXPECT_EQ(dir.DataFiles(), before) << what;
        EXPECT_EQ(dir.Read("VORNERR.LOG"), "12/16/26 10:00:00 sysop: " + c.Reason + "\n") << what;
    }
}

}  // namespace
