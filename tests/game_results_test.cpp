// A finished game settled in both players' records, and a caller without points who
// leaves the history file at the end of his visit.
#include "records/game_results.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

#include "door/session.h"
#include "platform/filefaults.h"
#include "support/call.h"
#include "support/records.h"

namespace {

// The history file is such records end to end, so adding the strings builds a whole file in record
// order. The counts left out are zero, as for a player who has finished no game.
std::string Ann(int32_t points, int wins = 0, int losses = 0, int played = 0, int forfeits = 0) {
    return PlayerBytes("Ann Lee", points, wins, losses, played, forfeits);
}
std::string Bob(int32_t points, int wins = 0, int losses = 0, int played = 0, int forfeits = 0) {
    return PlayerBytes("Bob Stone", points, wins, losses, played, forfeits);
}

TEST(GameResults, TheRecordsMoveByTheStakeAsTheResultCountsIt) {
    ScratchDirectory dir;
    StartDoorForTest(false, ColorAnsiDisplay);
    GameRecord game;
    game.Player1 = "Ann Lee";
    game.Player2 = "Bob Stone";
    game.Wager = 10;
    // The result's values are the winner, then forfeit, gammon and backgammon. The loser pays the
    // stake once, twice for a gammon or three times for a backgammon, and the winner gets one
    // stake more than that. With a stake of 10, a backgammon takes Bob from 90 to 60 and Ann from
    // 90 to 130. A forfeit pays like a plain win but also adds to the loser's forfeits.
    struct Case {
        const char* What;
        std::string History;
        GameResult Result;
        std::string After;
    } cases[] = {
        {"a plain win of player 1", Ann(90) + Bob(90), {1, false, false, false}, Ann(110, 1, 0, 1) + Bob(80, 0, 1, 1)},
        {"a gammon of player 2", Ann(90) + Bob(90), {2, false, true, false}, Ann(70, 0, 1, 1) + Bob(120, 1, 0, 1)},
        {"a backgammon of player 1", Ann(90) + Bob(90), {1, false, false, true}, Ann(130, 1, 0, 1) + Bob(60, 0, 1, 1)},
        {"a forfeit counts against the loser", Ann(90, 2, 3, 5, 1) + Bob(90), {2, true, false, false},
         Ann(80, 2, 4, 6, 2) + Bob(110, 1, 0, 1)},
        {"the loser has no record", Ann(90), {1, false, false, false}, Ann(110, 1, 0, 1)},
        {"the winner has no record", Bob(90), {1, false, false, false}, Bob(80, 0, 1, 1)},
        {"two records of one name: the last is his", PlayerBytes("ann lee", 5) + Bob(90) + Ann(90),
         {1, false, false, false}, PlayerBytes("ann lee", 5) + Bob(80, 0, 1, 1) + Ann(110, 1, 0, 1)},
        {"points stop at the ends of their range", Ann(INT32_MAX - 5) + Bob(INT32_MIN + 5), {1, false, false, true},
         Ann(INT32_MAX, 1, 0, 1) + Bob(INT32_MIN, 0, 1, 1)},
    };
    // The last row is a backgammon, so 40 points are added where 5 are left and 30 taken where 5
    // are left. Both sums would overflow, and stop at the limits instead of wrapping. A missing
    // record does not keep the other player from being settled.
    for (const Case& c : cases) {
        dir.Write("VORNHIST.DAT", c.History);
        // A change of its own for each row, finished before the file is read back.
        DataChange change;
        EXPECT_TRUE(RecordGameResult(change, game, c.Result)) << c.What;
        EXPECT_TRUE(FinishDataChange(change)) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.After) << c.What;
    }
    // Without a history file there is no record to settle, which counts as success.
    std::remove("VORNHIST.DAT");
    DataChange change;
    EXPECT_TRUE(RecordGameResult(change, game, {1, false, false, false}));
    EXPECT_TRUE(FinishDataChange(change));
    EXPECT_TRUE(dir.Names().empty());  // nobody to settle, and no file made for it
}

TEST(GameResults, AWonGameKeepsTheStakeAsCountedWithinWhatARecordMayHold) {
    GameRecord game;
    game.Wager = 10;
    EXPECT_EQ(StakeWon(game, {1, false, false, false}), 10);
    EXPECT_EQ(StakeWon(game, {1, false, true, false}), 20);
    EXPECT_EQ(StakeWon(game, {2, false, false, true}), 30);
    // Three times half the limit is over the limit, so the stake is cut to it. The cut applies to
    // what StakeWon returns, not to the points paid out.
    game.Wager = MaxSoundWager / 2;
    EXPECT_EQ(StakeWon(game, {2, false, false, true}), MaxSoundWager);
    // A doubled game may carry more.
    game.CubeValue = 64;
    // The limit grows with the cube. Twice half of it still fits and comes back whole, while three
    // times is cut to 64 times the undoubled limit.
    game.Wager = 64 * (MaxSoundWager / 2);
    EXPECT_EQ(StakeWon(game, {2, false, true, false}), 64 * (MaxSoundWager / 2) * 2);
    EXPECT_EQ(StakeWon(game, {2, false, false, true}), 64 * MaxSoundWager);
}

class Retirement : public ::testing::Test {
protected:
    ScratchDirectory dir;
    // Clears an injected fault even when an assertion ends the test early, so it cannot reach the
    // next test. This body runs before the scratch directory is destroyed.
    ~Retirement() override { ClearFileFaults(); }
    // Ann Lee comes in and leaves at once.
    CallResult Visit(std::vector<ScriptStep> after = {}) {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("VORN.CFG", "14\r\n100\r\n100\r\n");
        dir.Write("MAINT.DAT", MaintainedForCalls());
        std::vector<ScriptStep> steps{Caller("c"), Caller("q")};
        steps.insert(steps.end(), after.begin(), after.end());
        CallResult call = RunCall({"-S"}, steps);
        EXPECT_TRUE(call.Ended);
        EXPECT_NE(call.Sent.find(" I hope you enjoyed your stay, "), std::string::npos);
        return call;
    }
};

TEST_F(Retirement, ACallerWithoutPointsOrALiveGameLeavesTheHistoryFile) {
    // Shorter than a record. When the file is written again, whole records are kept and this tail
    // is dropped.
    const std::string piece(20, '\x7F');
    // With no points left, her record stays while a game of hers is in state 1, 2 or 5, and goes
    // when its state is 3, 6 or 9. A slot that cannot be read keeps her too, because it might hold
    // such a game.
    struct Case {
        const char* What;
        std::string History;
        std::string Game;  // in slot 2, "" for none
        std::string After;  // "" when the file is gone
    } cases[] = {
        {"record 0 of three", Ann(0) + Bob(50) + PlayerBytes("Cy Young", 70), "", Bob(50) + PlayerBytes("Cy Young", 70)},
        {"the only record", Ann(0), "", ""},
        {"below zero", Bob(50) + Ann(-30), "", Bob(50)},
        {"a piece of a record after hers", Bob(50) + Ann(0) + piece, "", Bob(50)},
        {"player 2 of a game player 1 is to move", Ann(0), RunningGame("Bob Stone", "Ann Lee", 1), Ann(0)},
        {"player 1 of a game player 2 is to move", Ann(0), RunningGame("Ann Lee", "Bob Stone", 2), Ann(0)},
        {"her open game", Ann(0), RunningGame("Ann Lee", "<*- OPEN -*>", 5), Ann(0)},
        {"her name in a game in another case", Ann(0), RunningGame("Bob Stone", "ann lee", 1), Ann(0)},
        {"her only game waits for the answer to her forfeit", Ann(0), RunningGame("Bob Stone", "Ann Lee", 6), ""},
        {"her only game is won", Ann(0), RunningGame("Bob Stone", "Ann Lee", 3), ""},
        {"her only game is being moved", Ann(0), RunningGame("Bob Stone", "Ann Lee", 9), ""},
        {"a game of others", Ann(0), RunningGame("Bob Stone", "Cy Young", 1), ""},
        {"a damaged slot may be her game", Ann(0), std::string(10, '\x01'), Ann(0)},
        {"a point left", Ann(1), "", Ann(1)},
    };
    for (const Case& c : cases) {
        dir.Write("VORNHIST.DAT", c.History);
        // A game left from the row before would decide this row's outcome.
        std::remove("VORN2.DAT");
        if (!c.Game.empty()) dir.Write("VORN2.DAT", c.Game);
        Visit();
        // Removing the last record deletes the file rather than leaving it empty.
        EXPECT_EQ(dir.Has("VORNHIST.DAT"), !c.After.empty()) << c.What;
        if (!c.After.empty()) {
            EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.After) << c.What;
        }
        if (!c.Game.empty()) {
            EXPECT_EQ(dir.Read("VORN2.DAT"), c.Game) << c.What;
        }
    }
}

TEST_F(Retirement, ARecordThatIsNoLongerHersStays) {
    // Another node closed the file up while she was in: her record number is Dee's now.
    const std::string closedUp = Bob(50) + PlayerBytes("Dee Park", 0);
    dir.Write("VORNHIST.DAT", PlayerBytes("Cy Young", 20) + Ann(0));
    Visit();
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Cy Young", 20));  // the same visit without the other node
    // The first visit removed Ann, so the file is put back for the second. The steps are given to
    // RunCall directly because the other node's change has to fall between the c and the q, where
    // Visit has no room for it.
    dir.Write("VORNHIST.DAT", PlayerBytes("Cy Young", 20) + Ann(0));
    dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
    dir.Write("VORN.CFG", "14\r\n100\r\n100\r\n");
    CallResult call =
        RunCall({"-S"}, {Caller("c"), RunCheck([&] { dir.Write("VORNHIST.DAT", closedUp); }), Caller("q")});
    EXPECT_TRUE(call.Ended);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), closedUp);
}

TEST_F(Retirement, ARemovalThatCannotBeMadeLeavesTheFileAsItWas) {
    // The two rows take the two ways a record can go: with Bob left the file is written again and
    // renamed into place, and with Ann alone it is deleted.
    struct Case {
        const char* What;
        std::string History;
        FileStep Step;
    } cases[] = {
        {"the file written again", Bob(50) + Ann(0), FileStep::Rename},
        {"the file deleted", Ann(0), FileStep::Delete},
    };
    for (const Case& c : cases) {
        dir.Write("VORNHIST.DAT", c.History);
        FailFileStep(c.Step, EROFS);
        // The snapshot is taken while the error message waits, and the Enter after it lets the
        // visit go on to its end.
        CallResult call = Visit({Snapshot(), Caller("\r")});
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.History) << c.What;
        const std::string line = "ERROR - VORNHIST.DAT cannot be written - Inform SysOp!";
        EXPECT_EQ(Cells(call.Snapshots.at(0), 15, 3, line.size()), line) << c.What;
        // The message must come before the farewell, and a failed deletion is worded like a failed
        // write.
        EXPECT_LT(call.Sent.find(line), call.Sent.find(" I hope you enjoyed your stay, ")) << c.What;
    }
}

}  // namespace
