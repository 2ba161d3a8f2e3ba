// Whole calls of turns: Ann Lee (record 0) and Bob Stone (record 1) have each paid a
// stake of 10 from 100 points into the game of slot 1, Ann as player 1. The dice of
// the call are the test's.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/random.h"
#include "platform/filefaults.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"

class TurnCall : public ::testing::Test {
protected:
    ScratchDirectory dir;
    const std::string Ann = PlayerBytes("Ann Lee", 90);
    const std::string Bob = PlayerBytes("Bob Stone", 90);

    void SetUp() override {
        dir.Write("VORN.CFG", "14\r\n100\r\n100\r\n");
        dir.Write("VORNBRD.ANS", "the board picture");
        dir.Write("VORNHIST.DAT", Ann + Bob);
        dir.Write("MAINT.DAT", MaintainedForCalls());
    }
    ~TurnCall() override {
        UseDrawsForTest({});
        ClearFileFaults();
    }

    // A running game of Ann and Bob in slot 1.
    static TestGame Running(int state) {
        TestGame g;
        g.Player2 = "Bob Stone";
        g.State = state;
        return g;
    }
    void Put(const TestGame& game, int slot = 1) const {
        dir.Write("VORN" + std::to_string(slot) + ".DAT", GameBytes(game));
    }
    std::string Slot(int slot = 1) const { return dir.Read("VORN" + std::to_string(slot) + ".DAT"); }
    // What the door keeps, without the drop file each call writes.
    std::map<std::string, std::string> Files() const {
        auto files = dir.DataFiles();
        files.erase("DOOR.SYS");
        return files;
    }

    // A remote call of name in Color ANSI: steps, then Q.
    CallResult CallSteps(const std::string& name, std::vector<int> dice, std::vector<ScriptStep> steps) {
        dir.Write("DOOR.SYS", DoorSys("COM1:", name, 60));
        UseDrawsForTest(std::move(dice));
        steps.insert(steps.begin(), Caller("c"));
        steps.push_back(Caller("q"));
        return RunCall({"-S"}, std::move(steps));
    }
    // The same with keys, a "#" taking a snapshot.
    CallResult Call(const std::string& name, std::vector<int> dice, const std::vector<std::string>& keys) {
        std::vector<ScriptStep> steps;
        for (const std::string& key : keys) steps.push_back(key == "#" ? Snapshot() : Caller(key));
        CallResult call = CallSteps(name, std::move(dice), std::move(steps));
        EXPECT_TRUE(call.Ended);
        return call;
    }
};

// Each key of text as a step of its own.
inline std::vector<std::string> Keys(const std::string& text) {
    std::vector<std::string> keys;
    for (char c : text) keys.push_back(std::string(1, c));
    return keys;
}

// The keys of first, then those of more.
inline std::vector<std::string> Join(std::vector<std::string> first, const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

// A board from {cell, value} pairs.
inline std::array<int, 26> BoardOf(std::initializer_list<std::pair<int, int>> cells) {
    std::array<int, 26> board{};
    for (auto [cell, value] : cells) board[cell] = value;
    return board;
}

// The game as a turn marks it in use before the move: its moving state, and the roll
// kept in the first move text ("Dice 6 5" for the dice 6 then 5).
inline TestGame MarkedForMove(TestGame game, int state, const std::string& dice = "6 5") {
    game.State = state;
    game.MoveText[0] = "Dice " + dice;
    return game;
}

// The opening position after Ann's 24 to 18 and 13 to 8 (a 6 and a 5).
inline TestGame AfterAnnsMove(TestGame game) {
    game.Board[24] = 1, game.Board[18] = 1, game.Board[13] = 4, game.Board[8] = 4;
    return game;
}
// The opening position after Bob's 1 to 7 and 12 to 17.
inline TestGame AfterBobsMove(TestGame game) {
    game.Board[1] = -1, game.Board[7] = -1, game.Board[12] = -4, game.Board[17] = -4;
    return game;
}

// The game as a turn leaves it in the file once saved.
inline TestGame SavedTurn(TestGame game, int state, const std::string& roll, int moves) {
    game.State = state;
    game.LastRoll = roll;
    game.MoveCount = static_cast<uint16_t>(game.MoveCount + moves);
    game.IdleDays = 0;
    game.MoveText = {" ", " ", " ", " "};
    return game;
}

// What the caller is sent once his turn is on disk.
inline std::string TurnSavedBytes() {
    return ClearPrompt() + Yellow + "Your Turn Is Saved..." + White + "Press a Key.\r\n";
}
