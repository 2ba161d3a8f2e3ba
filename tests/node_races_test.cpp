// Another node changes what the caller chose while he was at a key: the change finds it
// out inside the lock, tells him in the door's own style, and pays or writes nothing.
// The other node is played by checks that change the files in the middle of the call.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "door/session.h"
#include "door/startup.h"
#include "door/text.h"
#include "game/game_changes.h"
#include "game/program.h"
#include "records/config.h"
#include "records/game_files.h"
#include "records/history.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/turn_call.h"

namespace {

// What a slot message looks like: at column 25, row 3, in yellow, then a Return.
void ExpectSlotMessage(const CallResult& call, const LocalScreen& screen, const std::string& message) {
    EXPECT_EQ(Cells(screen, 25, 3, message.size()), message);
    EXPECT_EQ(AttrAt(screen, 25, 3), Attr(0, 14));
    EXPECT_NE(call.Sent.find(Clear() + Goto(25, 3) + Yellow + message + "\r\n" + Goto(26, 23)),
              std::string::npos)
        << message;
}

// Ann Lee calls with 100 points, Bob Stone's record before hers; Ann has an open game in
// slot 3 (25); slot 7 is free.
class Race : public ::testing::Test {
protected:
    ScratchDirectory dir;
    const std::string Bob = PlayerBytes("Bob Stone", 500);
    const std::string Ann = PlayerBytes("Ann Lee", 100);
    void SetUp() override {
        dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
        dir.Write("VORN.CFG", "14\r\n1000\r\n100\r\n");
        dir.Write("MAINT.DAT", MaintainedForCalls());
        dir.Write("VORNHIST.DAT", Bob + Ann);
        dir.Write("VORN3.DAT", RunningGame("Ann Lee", "<*- OPEN -*>", 5, 25));
    }
    // Keys of a call in Color ANSI, the check run at the door's wait after the key before
    // it, "#" a snapshot; then Q.
    CallResult Call(const std::vector<std::string>& keys, std::function<void()> otherNode) {
        std::vector<ScriptStep> steps{Caller("c")};
        for (const std::string& key : keys) {
            if (key == "!")
                steps.push_back(RunCheck(otherNode));
            else
                steps.push_back(key == "#" ? Snapshot() : Caller(key));
        }
        steps.push_back(Caller("q"));
        CallResult call = RunCall({"-S"}, steps);
        EXPECT_TRUE(call.Ended);
        return call;
    }
};

TEST_F(Race, ASlotTakenWhileTheCallerChoseHisWager) {
    const std::string bobs = RunningGame("Bob Stone", "<*- OPEN -*>", 5, 40);
    CallResult call = Call({"j", "7\r", "y", "!", "10\r", "#", "\r"}, [&] { dir.Write("VORN7.DAT", bobs); });
    ExpectSlotMessage(call, call.Snapshots.at(0), "Game 7 was just taken");
    EXPECT_EQ(dir.Read("VORN7.DAT"), bobs);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Bob + Ann);
    EXPECT_EQ(call.Sent.find("Initialized!"), std::string::npos);
}

TEST_F(Race, TheCallersPointsSpentOnAnotherNodeWhileHeChose) {
    // The same caller on another node has paid 95 of his 100 into a game meanwhile.
    CallResult call = Call({"j", "7\r", "y", "!", "10\r", "#"},
                           [&] { dir.Write("VORNHIST.DAT", Bob + PlayerBytes("Ann Lee", 5)); });
    const std::string notice = CenterText("You do not have enough points to play", 78);
    EXPECT_EQ(RowText(call.Snapshots.at(0), 2).substr(0, notice.size()), notice);
    EXPECT_FALSE(dir.Has("VORN7.DAT"));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Bob + PlayerBytes("Ann Lee", 5));
}

TEST_F(Race, AnOpenGameJoinedOrGoneWhileTheCallerMadeSure) {
    struct Case {
        const char* What;
        std::function<void(ScratchDirectory&)> OtherNode;
        std::string Shown;
        bool Slot3;
    } cases[] = {
        {"joined", [](ScratchDirectory& d) { d.Write("VORN3.DAT", RunningGame("Ann Lee", "Bob Stone", 1, 25)); },
         "Your opponent would be very upset!", true},
        {"left on another node of hers", [](ScratchDirectory&) { std::remove("VORN3.DAT"); },
         "Game 3 is no longer open", false},
    };
    for (const Case& c : cases) {
        SetUp();
        CallResult call = Call({"l", "3\r", "!", "y", "#", "\r"}, [&] { c.OtherNode(dir); });
        if (c.Slot3) {
            const std::string upset = CenterText("Your opponent would be very upset!", 78);
            EXPECT_EQ(RowText(call.Snapshots.at(0), 3).substr(0, upset.size()), upset) << c.What;
        } else {
            ExpectSlotMessage(call, call.Snapshots.at(0), c.Shown);
        }
        EXPECT_EQ(dir.Has("VORN3.DAT"), c.Slot3) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), Bob + Ann) << c.What;  // nothing given back
    }
}

TEST_F(Race, TheCallersRecordMovedByAnotherNodeIsFoundByName) {
    // Bob left bankrupt on another node: his record went and Ann's moved down to 0.
    CallResult call = Call({"j", "7\r", "y", "!", "10\r", "\r"}, [&] { dir.Write("VORNHIST.DAT", Ann); });
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 90));
    EXPECT_EQ(dir.Read("VORN7.DAT"), RunningGame("Ann Lee", "<*- OPEN -*>", 5, 10));
}

TEST_F(Race, AGameJoinedAfterTheDoorReadItIsNoLongerOpen) {
    // The join's own check, as a node meets it that read the game a moment before another
    // node's join: no key wait lies between, so the change is called as the action calls it.
    HostResetForTest();
    ResetProgramState();
    StartDoorForTest(true, ColorAnsiDisplay, {Caller("\r")});
    Door.UserName = "Cy Young";
    Config.StartingPoints = 100;
    ASSERT_TRUE(FindOrCreateCaller());
    GameRecord seen;
    dir.Write("VORN4.DAT", RunningGame("Bob Stone", "<*- OPEN -*>", 5, 30));
    ASSERT_EQ(ReadGame(4, seen), SlotStatus::Game);
    const std::string joined = RunningGame("Bob Stone", "Ann Lee", 2, 30);
    dir.Write("VORN4.DAT", joined);
    GameRecord written;
    EXPECT_EQ(JoinGame(4, seen, 1, written), ChangeOutcome::NoLongerOpen);
    EXPECT_EQ(dir.Read("VORN4.DAT"), joined);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Bob + Ann + PlayerBytes("Cy Young", 100));
    // Bob left it and made a new open game in the same slot: not the game Cy chose either.
    dir.Write("VORN4.DAT", RunningGame("Bob Stone", "<*- OPEN -*>", 5, 90));
    EXPECT_EQ(JoinGame(4, seen, 1, written), ChangeOutcome::NoLongerOpen);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Bob + Ann + PlayerBytes("Cy Young", 100));
}

// ---- Turns ----

TEST_F(TurnCall, TheGameOfTheTurnChangedOrGoneBeforeItIsMarked) {
    TestGame withNote = Running(1);
    withNote.Note = {"Your move", "", ""};
    TestGame moving = withNote;
    moving.State = Player1Moving;
    struct Case {
        const char* What;
        std::function<void()> OtherNode;
        std::string Shown;
        bool Stays;
    } cases[] = {
        // Ann on another node got there first, and is moving now: the turn check's own words.
        {"in use", [&] { Put(moving); }, "     Player 1 taking move.", true},
        {"removed", [&] { std::remove("VORN1.DAT"); }, "Game 1 is no longer there", false},
    };
    for (const Case& c : cases) {
        Put(withNote);
        const auto before = Files();
        CallResult call = CallSteps("Ann Lee", {6, 5},
                                    {Caller("t"), Caller("1\r"), RunCheck(c.OtherNode), Caller("n"), Caller("\r"),
                                     Snapshot(), Caller("\r")});
        EXPECT_TRUE(call.Ended) << c.What;
        EXPECT_EQ(Cells(call.Snapshots.at(0), 25, 3, c.Shown.size()), c.Shown) << c.What;
        EXPECT_EQ(AttrAt(call.Snapshots.at(0), 25, 3), Attr(0, 14)) << c.What;
        // Nothing of this turn was written over what the other node left.
        ASSERT_EQ(dir.Has("VORN1.DAT"), c.Stays) << c.What;
        if (c.Stays) {
            EXPECT_EQ(Slot(), GameBytes(moving)) << c.What;
        }
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), before.at("VORNHIST.DAT")) << c.What;
    }
}

TEST_F(TurnCall, AForfeitAcceptedOnAnotherNodeIsNotSettledTwice) {
    Put(Running(7));
    const std::string settledOnce = PlayerBytes("Ann Lee", 110, 1, 0, 1) + PlayerBytes("Bob Stone", 80, 0, 1, 1, 1);
    CallResult call = CallSteps("Ann Lee", {},
                                {Caller("t"), Caller("1\r"), RunCheck([&] {
                                     std::remove("VORN1.DAT");
                                     dir.Write("VORNHIST.DAT", settledOnce);
                                 }),
                                 Caller("y"), Snapshot(), Caller("\r")});
    EXPECT_TRUE(call.Ended);
    EXPECT_EQ(Cells(call.Snapshots.at(0), 25, 3, 25), "Game 1 is no longer there");
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), settledOnce);
}

TEST_F(TurnCall, AGameRemovedWhileTheMoveWasEnteredSavesAndSettlesNothing) {
    TestGame lastChecker = Running(1);
    lastChecker.Board = BoardOf({{2, 1}, {20, -14}});
    Put(lastChecker);
    // Ann bears off her last checker with the 6, but the maintenance of another node has
    // removed the game meanwhile.
    CallResult call = CallSteps("Ann Lee", {6, 5},
                                {Caller("t"), Caller("1\r"), Caller("m"), Caller("b"), RunCheck([&] {
                                     std::remove("VORN1.DAT");
                                 }),
                                 Caller("z"), Caller("y"), Caller("\r"), Snapshot(), Caller("\r")});
    EXPECT_TRUE(call.Ended);
    EXPECT_EQ(Cells(call.Snapshots.at(0), 25, 3, 25), "Game 1 is no longer there");
    EXPECT_FALSE(dir.Has("VORN1.DAT"));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);
    EXPECT_EQ(call.Sent.find("You WON"), std::string::npos);
    EXPECT_EQ(call.Sent.find("Your Turn Is Saved"), std::string::npos);
}

}  // namespace
