// Whole calls of a turn at its edges: the roll kept in the game marked in use and played
// again when the turn is given back, a double void when its doubler wins in the same
// turn, and a save that meets a lock another node keeps.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "records/game_record.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/turn_call.h"

namespace {

TEST(KeptRoll, OnlyTheDoorsOwnWordsAreARoll) {
    struct Case {
        const char* Text;
        bool Kept;
        uint8_t Die1, Die2;
    } cases[] = {
        {"Dice 3 6", true, 3, 6}, {"Dice 6 6", true, 6, 6}, {"Dice 1 2", true, 1, 2},  {"Dice 7 1", false, 0, 0},
        {"Dice 0 1", false, 0, 0}, {"Dice 3", false, 0, 0},  {"Dice 3 6 ", false, 0, 0}, {"dice 3 6", false, 0, 0},
        {"Dice 36", false, 0, 0},  {"None", false, 0, 0},    {" ", false, 0, 0},        {"", false, 0, 0},
    };
    EXPECT_EQ(KeptRollText(4, 2), "Dice 4 2");
    for (const Case& c : cases) {
        GameRecord game;
        game.MoveText[0] = c.Text;
        uint8_t die1 = 0, die2 = 0;
        EXPECT_EQ(ReadKeptRoll(game, die1, die2), c.Kept) << c.Text;
        if (c.Kept) {
            EXPECT_EQ(die1, c.Die1) << c.Text;
            EXPECT_EQ(die2, c.Die2) << c.Text;
        }
    }
}

class TurnEdges : public TurnCall {};

TEST_F(TurnEdges, ATurnGivenBackIsPlayedWithTheRollItKept) {
    // The sysop gave Ann her turn back after a save that failed: the game waits for her
    // move again, the roll she saw (3 and 1) still in it.
    TestGame given = Running(1);
    given.MoveText[0] = "Dice 3 1";
    Put(given);
    const TestGame marked = MarkedForMove(given, 8, "3 1");
    std::vector<ScriptStep> steps{Caller("t"), Caller("1\r"), Caller("m"), Caller("h"), Caller("e")};
    steps.push_back(RunCheck([&] { EXPECT_EQ(Slot(), GameBytes(marked)); }));
    for (const char* key : {"f", "e", "y", "\r", "x"}) steps.push_back(Caller(key));
    // Draws of the generator that must not be used.
    CallResult call = CallSteps("Ann Lee", {6, 5}, steps);
    EXPECT_TRUE(call.Ended);
    TestGame saved = SavedTurn(given, 2, "31", 2);
    saved.Board[8] = 2, saved.Board[6] = 4, saved.Board[5] = 2;
    EXPECT_EQ(Slot(), GameBytes(saved));
    EXPECT_NE(call.Sent.find(TurnSavedBytes()), std::string::npos);
}

TEST_F(TurnEdges, ADoubleOfferedInTheTurnThatWinsIsVoid) {
    struct Case {
        const char* What;
        int CubeBefore, OwnerBefore;
        int32_t WagerBefore;
        std::array<int, 26> Board;
        std::vector<int> Dice;
        int32_t Stake;  // as the won game keeps it
        std::string History;
    } cases[] = {
        // Doubled to 20 and borne off in the same turn: the win counts from 10.
        {"a plain win after the first double", 0, 0, 10, BoardOf({{2, 1}, {20, -14}}), {6, 5}, 10,
         PlayerBytes("Ann Lee", 110, 1, 0, 1) + PlayerBytes("Bob Stone", 80, 0, 1, 1)},
        {"a gammon after the first double", 0, 0, 10, BoardOf({{2, 1}, {20, -15}}), {4, 4}, 20,
         PlayerBytes("Ann Lee", 120, 1, 0, 1) + PlayerBytes("Bob Stone", 70, 0, 1, 1)},
        // Ann holds the cube at 2 (Bob accepted her double) and redoubles to 4: it stays hers at 2.
        {"a plain win after a redouble", 2, 1, 20, BoardOf({{2, 1}, {20, -14}}), {6, 5}, 20,
         PlayerBytes("Ann Lee", 130, 1, 0, 1) + PlayerBytes("Bob Stone", 70, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        TestGame game = Running(1);
        game.CubeValue = c.CubeBefore;
        game.CubeOwner = c.OwnerBefore;
        game.Wager = c.WagerBefore;
        game.Board = c.Board;
        Put(game);
        dir.Write("VORNHIST.DAT", Ann + Bob);
        CallResult call = Call("Ann Lee", c.Dice, {"t", "1\r", "d", "y", "b", "z", "y", "\r", "x", "x"});
        ASSERT_NE(call.Sent.find("Wager Doubled to " + std::to_string(2 * c.WagerBefore)), std::string::npos)
            << c.What;
        TestGame won = game;
        won.State = 3;
        won.Board = c.Board;
        won.Board[2] = 0;
        won.Wager = c.Stake;
        won.LastRoll = std::to_string(std::max(c.Dice[0], c.Dice[1])) + std::to_string(std::min(c.Dice[0], c.Dice[1]));
        won.MoveText = {" ", " ", " ", " "};
        won.MoveCount = 1;
        EXPECT_EQ(Slot(), GameBytes(won)) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.History) << c.What;
    }
}

// The lock (byte 0 of the lock file) as another node holds it while it lives: an open
// file description lock, which stands against the door's own process locks although
// both live in this one process. Its descriptor stays open until the test is done:
// closing it would drop the door's locks too.
struct OtherNode {
    int Fd = -1;
    explicit OtherNode(const std::string& directory) {
        Fd = open((directory + "/VORN.LCK").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    ~OtherNode() { close(Fd); }
    bool Set(short type, off_t start = 0) const {
        struct flock region{};
        region.l_type = type;
        region.l_whence = SEEK_SET;
        region.l_start = start;
        region.l_len = 1;
        return fcntl(Fd, F_OFD_SETLK, &region) == 0;
    }
    // True when another node could take the byte exclusive now.
    bool Free(off_t start) const {
        struct flock region{};
        region.l_type = F_WRLCK;
        region.l_whence = SEEK_SET;
        region.l_start = start;
        region.l_len = 1;
        return fcntl(Fd, F_OFD_GETLK, &region) == 0 && region.l_type == F_UNLCK;
    }
};

const std::string Busy = "The game files are busy - Try again later!";

// Ann's move with a 6 and a 5 up to its confirmation, then the other node takes the lock
// and she confirms; the save meets the lock.
std::vector<ScriptStep> MoveThenLock(const OtherNode& other) {
    std::vector<ScriptStep> steps{Caller("t"), Caller("1\r")};
    for (const char* key : {"m", "x", "r", "m", "h"}) steps.push_back(Caller(key));
    steps.push_back(RunCheck([&other] { ASSERT_TRUE(other.Set(F_RDLCK)); }));
    steps.push_back(Caller("y"));
    steps.push_back(Caller("\r"));  // no note: the save begins
    return steps;
}

TEST_F(TurnEdges, ASaveThatMeetsABusyLockWaitsForItAndSavesTheTurn) {
    const TestGame game = Running(1);
    Put(game);
    OtherNode other(dir.Path());
    std::vector<ScriptStep> steps = MoveThenLock(other);
    // Twelve seconds on, the node lets go.
    ScriptStep shown = Snapshot();
    shown.DelayTicks = static_cast<uint32_t>(11 * 18.2065);
    steps.push_back(shown);
    ScriptStep release = RunCheck([this, &other] {
        EXPECT_EQ(Slot(), GameBytes(MarkedForMove(Running(1), 8)));  // still in use, still his
        other.Set(F_UNLCK);
    });
    release.DelayTicks = static_cast<uint32_t>(1 * 18.2065);
    steps.push_back(release);
    steps.push_back(Caller("x"));
    CallResult call = CallSteps("Ann Lee", {6, 5}, steps);
    ASSERT_TRUE(call.Ended);
    EXPECT_FALSE(call.ScriptRanOut);
    // The busy line stands where the turn's prompts do, over the board.
    ASSERT_EQ(call.Snapshots.size(), 1u);
    EXPECT_EQ(Cells(call.Snapshots[0], 25, 22, Busy.size()), Busy);
    EXPECT_EQ(AttrAt(call.Snapshots[0], 25, 22), Attr(0, 12, 1));
    EXPECT_NE(call.Sent.find(ClearPrompt() + BlinkingLightRed + Busy + ClearPrompt() + Yellow +
                             "Your Turn Is Saved..."),
              std::string::npos);
    TestGame saved = AfterAnnsMove(SavedTurn(game, 2, "65", 2));
    EXPECT_EQ(Slot(), GameBytes(saved));
    const std::string log = dir.Read("VORNERR.LOG");
    EXPECT_NE(log.find("VORN.LCK: held by another node for more than 10 seconds; still waiting for it"),
              std::string::npos)
        << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(TurnEdges, ACallThatEndsWhileTheSaveWaitsLeavesTheGameInUseAndTheLineFree) {
    struct Case {
        const char* What;
        int Signal;
        const char* Shown;  // the farewell, and in its pause a look at the line
    } cases[] = {
        {"the caller hangs up", SIGHUP, "Carrier lost..."},
        {"a signal ends the call", SIGTERM, nullptr},
    };
    for (const Case& c : cases) {
        const TestGame game = Running(1);
        Put(game);
        dir.Write("VORNHIST.DAT", Ann + Bob);
        OtherNode other(dir.Path());
        std::vector<ScriptStep> steps = MoveThenLock(other);
        steps.push_back(RaiseSignal(c.Signal, 12));
        bool looked = false;
        // In the farewell's pause nobody stands in the line for the lock any more.
        if (c.Shown) steps.push_back(RunCheck([&other, &looked] { looked = other.Free(1); }));
        CallResult call = CallSteps("Ann Lee", {6, 5}, steps);
        EXPECT_TRUE(call.Ended) << c.What;
        if (c.Shown) {
            EXPECT_NE(call.Sent.find(c.Shown), std::string::npos) << c.What;
            EXPECT_TRUE(looked) << c.What;
        }
        EXPECT_EQ(call.Sent.find("Your Turn Is Saved"), std::string::npos) << c.What;
        // As a call that ends before the save leaves it: in use, the roll kept, nothing paid.
        EXPECT_EQ(Slot(), GameBytes(MarkedForMove(game, 8))) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob) << c.What;
        EXPECT_TRUE(other.Free(100 + 1)) << c.What;  // no turn marked any more
    }
}

}  // namespace
