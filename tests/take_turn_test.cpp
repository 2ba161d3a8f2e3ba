// Whole calls of the main menu's T: the turn check, the answers to a forfeit or a double
// the opponent left, a turn saved, a game won, and the changes of a turn that cannot be
// made. Game files and player records are compared byte for byte.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "door/session.h"
#include "door/text.h"
#include "records/game_record.h"
#include "game/take_turn.h"
#include "play/turn_state.h"
#include "play/move_entry.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/text.h"
#include "support/turn_call.h"

namespace {

// The whole run of bytes a caller is sent when his turn has been saved. Tests search for it as one
// block and compare offsets, so any output slipped in before or after it makes them fail.
const std::string TurnSaved = TurnSavedBytes();

// One checker is left to bear off, so a single move decides the game, and the loser's checkers
// decide its worth. With 14 of them on the board one is already off, a plain win. With all 15 it
// is a gammon, and with one of the 15 in the winner's home or on the bar a backgammon. The stake
// of 10 is kept as 10, 20 or 30.
TEST_F(TurnCall, BearingOffTheLastCheckerWinsPlainGammonOrBackgammon) {
    struct Case {
        const char* What;
        std::string Mover;
        // State numbers as these tests use them: 1 and 2 are player 1's and player 2's turn, 3 and
        // 4 a game won by player 1 or 2, 5 a game without a second player, 6 and 7 a forfeit by
        // player 1 or 2, 8 and 9 player 1 or 2 in the middle of a move. Ann is player 1, Bob
        // player 2.
        int State;
        // Points are indexed by number. Player 1's checkers count positive and move down, player
        // 2's count negative and move up; index 25 is player 1's bar. {20, -14} is thus 14 of
        // Bob's checkers on point 20.
        std::array<int, 26> Before, After;
        std::vector<int> Dice;
        // A letter names a point, a for 1 up to x for 24, and z bears off: "bz" takes Ann's
        // checker off point 2, "wz" Bob's off point 23.
        std::string Move;  // From and To
        int WonState;
        // The larger die comes first whatever the order thrown: dice 2 and 5 are kept as "52".
        std::string Roll;
        std::string Message;
        int32_t Stake;  // as the won game keeps it
        // The winner's and loser's points both shift by 10 for each step in the stake: 110 and 80
        // for a plain win, 120 and 70 for a gammon, 130 and 60 for a backgammon.
        std::string History;
    } cases[] = {
        {"a plain win", "Ann Lee", 1, BoardOf({{2, 1}, {20, -14}}), BoardOf({{20, -14}}), {6, 5}, "bz", 3, "65",
         "You WON The Match! - Press a Key", 10,
         PlayerBytes("Ann Lee", 110, 1, 0, 1) + PlayerBytes("Bob Stone", 80, 0, 1, 1)},
        // Doubles: the 15th checker off ends the move phase with three moves left.
        {"a gammon", "Ann Lee", 1, BoardOf({{2, 1}, {20, -15}}), BoardOf({{20, -15}}), {4, 4}, "bz", 3, "44",
         "You Gammoned!! - Press a Key ", 20,
         PlayerBytes("Ann Lee", 120, 1, 0, 1) + PlayerBytes("Bob Stone", 70, 0, 1, 1)},
        {"a backgammon: a checker in the winner's home", "Ann Lee", 1, BoardOf({{2, 1}, {20, -14}, {5, -1}}),
         BoardOf({{20, -14}, {5, -1}}), {2, 5}, "bz", 3, "52", "You Backgammoned!!! - Press a Key", 30,
         PlayerBytes("Ann Lee", 130, 1, 0, 1) + PlayerBytes("Bob Stone", 60, 0, 1, 1)},
        {"a backgammon by player 2: a checker on the bar", "Bob Stone", 2, BoardOf({{23, -1}, {3, 14}, {25, 1}}),
         BoardOf({{3, 14}, {25, 1}}), {6, 5}, "wz", 4, "65", "You Backgammoned!!! - Press a Key", 30,
         PlayerBytes("Ann Lee", 60, 0, 1, 1) + PlayerBytes("Bob Stone", 130, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        TestGame game = Running(c.State);
        game.Board = c.Before;
        // Counters that are not zero, so that the byte comparison shows what saving the turn does
        // to them; the one checker move takes MoveCount from 40 to 41.
        game.IdleDays = 3;
        game.MoveCount = 40;
        Put(game);
        // T opens the list of games, 1 and Return choose the slot, and m goes from the board to
        // entering the move. A "#" among the keys marks where a snapshot of the local screen is
        // taken.
        std::vector<std::string> keys{"t", "1\r", "m"};
        for (const std::string& key : Keys(c.Move)) keys.push_back(key);
        for (const char* key : {"y", "\r", "x", "#", "x"}) keys.push_back(key);
        CallResult call = Call(c.Mover, c.Dice, keys);

        TestGame won = SavedTurn(game, c.WonState, c.Roll, 1);
        // The board and the stake are set by hand on top of the saved turn, as the win changes
        // both: the last checker is gone and the wager holds the multiplied stake.
        won.Board = c.After;
        won.Wager = c.Stake;
        EXPECT_EQ(Slot(), GameBytes(won)) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.History) << c.What;
        // Told the turn is saved, then the win, each with its key.
        const std::string message = ClearPrompt() + BlinkingWhite + c.Message + "\r\n";
        const size_t saved = call.Sent.find(TurnSaved);
        ASSERT_NE(saved, std::string::npos) << c.What;
        // The win must start at the very byte where the saved-turn text ends. A win announced
        // first, or anything sent between the two, fails here.
        EXPECT_EQ(call.Sent.find(message), saved + TurnSaved.size()) << c.What;
        ASSERT_EQ(call.Snapshots.size(), 1u);
        EXPECT_EQ(Cells(call.Snapshots[0], 25, 22, c.Message.size()), c.Message) << c.What;
        EXPECT_EQ(AttrAt(call.Snapshots[0], 25, 22), Attr(0, 15, 1)) << c.What;
        // One prompt only: once the last checker is off, no further move is asked for, although a
        // die, or three moves of a double, is still unused.
        EXPECT_EQ(Count(call.Sent, "From: "), 1u) << c.What;
        EXPECT_EQ(Count(call.Sent, "          Play This Move (Y/n)?"), 1u) << c.What;
        // The win has changed both players' records. The next case's expected points count from
        // the starting ones, so they are put back; the game slot is overwritten by Put.
        dir.Write("VORNHIST.DAT", Ann + Bob);
    }
}

// Bob's two moves use both dice and hit a blot on the way. The turn goes from state 2 to state 1,
// and the two checker moves take MoveCount from 7 to 9.
TEST_F(TurnCall, ATurnPassesTheMoveAndCountsItsCheckerMoves) {
    TestGame game = Running(2);
    game.Board[8] = 2, game.Board[7] = 1;  // a blot of Ann's
    game.IdleDays = 5;
    game.MoveCount = 7;
    Put(game);
    // Bob: 1 to 7 with the 6, hitting the blot, then 12 to 17 with the 5.
    CallResult call = Call("Bob Stone", {6, 5}, {"t", "1\r", "m", "#", "a", "g", "#", "l", "q", "\r", "\r", "x"});
    TestGame saved = SavedTurn(game, 1, "65", 2);
    // Only the points touched are changed: 1 goes from -2 to -1 and 12 from -5 to -4 as a checker
    // leaves each, 17 from -3 to -4 as one arrives. On 7 Ann's 1 becomes Bob's -1, and her checker
    // reappears on her bar.
    saved.Board[1] = -1, saved.Board[7] = -1, saved.Board[Player1Bar] = 1, saved.Board[12] = -4, saved.Board[17] = -4;
    EXPECT_EQ(Slot(), GameBytes(saved));
    // Ann's bar shows a checker once it holds one; Bob's checker stands in the blot's cell.
    EXPECT_EQ(Cells(call.Snapshots.at(0), 51, 5, 3), "\xB0\xB0\xB0");
    EXPECT_EQ(Cells(call.Snapshots.at(1), 51, 5, 3), "(*)");
    EXPECT_EQ(Cells(call.Snapshots.at(1), 55, 19, 3), "(-)");
    // The next cell of that point stays empty, so Bob's checker has replaced Ann's on the screen
    // and not been stacked on it.
    EXPECT_EQ(Cells(call.Snapshots.at(1), 55, 18, 3), "   ");
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);
}

// Each caller tries T on a game he may not play now. The reason must appear on a cleared screen,
// and no file may change, save that a loser who has been told of his loss frees the slot.
TEST_F(TurnCall, TheTurnCheckRefusesWithTheReasonAtItsPlace) {
    struct Case {
        std::string Caller;
        int State;
        std::string Message;
        std::string Colour;  // the sequence sent before the message
        int Attribute;       // and its cells' attribute on the local screen
        bool Deleted;
    } cases[] = {
        {"Ann Lee", 2, "It is still your opponent's Move", Yellow, Attr(0, 14), false},
        {"Bob Stone", 1, "It is still your opponent's Move", Yellow, Attr(0, 14), false},
        {"Ann Lee", 6, "It is still your opponent's Move", Yellow, Attr(0, 14), false},
        {"Bob Stone", 7, "It is still your opponent's Move", Yellow, Attr(0, 14), false},
        {"Ann Lee", 3, "You have already won this match!", White, Attr(0, 15), false},
        {"Bob Stone", 4, "You have already won this match!", White, Attr(0, 15), false},
        {"Ann Lee", 4, "This match is over...You have lost.", LightCyan, Attr(0, 11), true},
        {"Bob Stone", 3, "This match is over...You have lost.", LightCyan, Attr(0, 11), true},
        {"Ann Lee", 5, "     It takes 2 to play!!!", White, Attr(0, 15), false},
        {"Ann Lee", 8, "     Player 1 taking move.", Yellow, Attr(0, 14), false},
        {"Bob Stone", 8, "     Player 1 taking move.", Yellow, Attr(0, 14), false},
        {"Bob Stone", 9, "     Player 2 taking move.", Yellow, Attr(0, 14), false},
        {"Ann Lee", 9, "     Player 2 taking move.", Yellow, Attr(0, 14), false},
        {"Cy Young", 1, "You are not a player in this match!", BlinkingLightRed, Attr(0, 12, 1), false},
    };
    for (const Case& c : cases) {
        TestGame game = Running(c.State);
        // State 5 goes with the open-place marker in the second player's name, as no opponent has
        // joined yet.
        if (c.State == 5) game.Player2 = "<*- OPEN -*>";
        Put(game);
        Put(TestGame{.Player1 = "Cy Young"}, 2);  // so that Cy has a list to choose from
        // Taken after both games are written, so that the comparison at the end covers the second
        // slot too.
        const auto before = Files();
        CallResult call = Call(c.Caller, {}, {"t", "1\r", "#", "\r"});
        const std::string where = c.Caller + " in state " + std::to_string(c.State);
        EXPECT_NE(call.Sent.find(Clear() + Goto(25, 3) + c.Colour + c.Message + "\r\n" +
                                 Goto(26, 23)),
                  std::string::npos)
            << where;
        ASSERT_EQ(call.Snapshots.size(), 1u);
        EXPECT_EQ(Cells(call.Snapshots[0], 25, 3, c.Message.size()), c.Message) << where;
        EXPECT_EQ(AttrAt(call.Snapshots[0], 25, 3), c.Attribute) << where;
        // The refusal comes before the board is drawn: the text of the board picture is never
        // sent.
        EXPECT_EQ(call.Sent.find("the board picture"), std::string::npos) << where;
        auto expected = before;
        // Only the loser's visit removes the game. The winner who looks again at his won game
        // leaves it, so that the loser can still learn the result.
        if (c.Deleted) expected.erase("VORN1.DAT");
        auto after = Files();
        // Both copies are cut to the same length, so that a record added at the end for a new
        // player is not compared, while a change to the records before it still fails.
        after["VORNHIST.DAT"].resize(96);  // Cy is a new player
        expected["VORNHIST.DAT"].resize(96);
        EXPECT_EQ(after, expected) << where;
        dir.Write("VORNHIST.DAT", Ann + Bob);
    }
}

TEST_F(TurnCall, TheLoserSeesHisLossOnceAndTheSlotIsFree) {
    // Ann has won and Bob has not called since. His first T shows the loss and deletes the game;
    // his second T must find an empty list and not the loss again.
    TestGame won = Running(3);
    won.Board = BoardOf({{20, -14}});
    Put(won);
    // The game is gone by the time the loss is on the screen.
    CallResult call = CallSteps("Bob Stone", {},
                                {Caller("t"), Caller("1\r"), RunCheck([&] { EXPECT_FALSE(dir.Has("VORN1.DAT")); }),
                                 Caller("\r"), Caller("t"), Snapshot()});
    EXPECT_TRUE(call.Ended);
    EXPECT_EQ(Count(call.Sent, "This match is over...You have lost."), 1u);
    const std::string none = CenterText("No Games Joined - Join or Start One!", 78);
    EXPECT_EQ(Cells(call.Snapshots.at(0), 1, 4, none.size()), none);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);  // the result was counted when the game was won
}

// The caller wins as by a plain win at the stake of 10: 110 points for him and 80 for the one who
// gave up, whose record also gets a forfeit in its last number. The slot is deleted at once, where
// a game won on the board is kept until the loser has seen it.
TEST_F(TurnCall, AcceptingTheOpponentsForfeit) {
    struct Case {
        std::string Caller;
        int State;
        std::string History;
    } cases[] = {
        {"Ann Lee", 7, PlayerBytes("Ann Lee", 110, 1, 0, 1) + PlayerBytes("Bob Stone", 80, 0, 1, 1, 1)},
        {"Bob Stone", 6, PlayerBytes("Ann Lee", 80, 0, 1, 1, 1) + PlayerBytes("Bob Stone", 110, 1, 0, 1)},
    };
    for (const Case& c : cases) {
        Put(Running(c.State));
        // The y is needed, as the question defaults to No; the snapshot before it catches the
        // question still on the screen.
        CallResult call = Call(c.Caller, {}, {"t", "1\r", "#", "y"});
        const std::string question = "     Your opponent forfeited the game, Accept (y/N)?";
        EXPECT_NE(call.Sent.find(Clear() + "\r\n\r\n" + Yellow + question + "\r\n"), std::string::npos);
        EXPECT_EQ(Cells(call.Snapshots.at(0), 1, 3, question.size()), question);
        EXPECT_FALSE(dir.Has("VORN1.DAT")) << c.Caller;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.History) << c.Caller;
        EXPECT_EQ(call.Sent.find("the board picture"), std::string::npos);
        dir.Write("VORNHIST.DAT", Ann + Bob);
    }
}

TEST_F(TurnCall, RefusingADoubleLosesAtTheStakeBeforeIt) {
    TestGame doubled = Running(1);
    doubled.DoublePending = 1;
    // The game as Bob's double left it: the wager already holds the doubled 40, but Ann has not
    // agreed to it, so her refusal must be settled at the 20 before it.
    doubled.CubeValue = 2;
    doubled.CubeOwner = 1;
    doubled.Wager = 40;  // doubled from 20
    Put(doubled);
    // Both start at 80, which makes the sums easy to follow: 80 - 20 = 60 for Ann, 80 + 20 + 20 =
    // 120 for Bob.
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 80) + PlayerBytes("Bob Stone", 80));
    CallResult call = Call("Ann Lee", {}, {"t", "1\r", "#", "n", "#", "\r"});
    const std::string question = CenterText("Your opponent DOUBLED! - Accept(Y/n)? (No = Forfeit):", 78);
    EXPECT_EQ(Cells(call.Snapshots.at(0), 1, 3, question.size()), question);
    EXPECT_EQ(AttrAt(call.Snapshots.at(0), 1, 3), Attr(0, 15));
    const std::string lost = CenterText("You lose the match!", 78);
    EXPECT_EQ(Cells(call.Snapshots.at(1), 1, 5, lost.size()), lost);
    EXPECT_EQ(AttrAt(call.Snapshots.at(1), 1, 5), Attr(0, 15));
    EXPECT_FALSE(dir.Has("VORN1.DAT"));
    // Bob wins 20 and his 20 back; Ann loses 20 more; no forfeit.
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 60, 0, 1, 1) + PlayerBytes("Bob Stone", 120, 1, 0, 1));
}

// Both answers lead into an ordinary move. The defaults differ: a forfeit is declined with n and
// then Return for the message, while Return alone accepts a double.
TEST_F(TurnCall, DecliningAForfeitOrAcceptingADoublePlaysOn) {
    struct Case {
        const char* What;
        int State, DoublePending;
        std::vector<std::string> Answer;
        std::string Shown;
    } cases[] = {
        {"a forfeit declined", 7, 0, {"n", "\r"},
         "\r\n" + White + "     You decide to continue punishing your opponent.\r\n" + Goto(26, 23)},
        {"a double accepted with Return", 1, 1, {"\r"}, ""},
    };
    for (const Case& c : cases) {
        TestGame game = Running(c.State);
        game.DoublePending = c.DoublePending;
        game.CubeValue = c.DoublePending ? 2 : 0;
        game.CubeOwner = c.DoublePending ? 1 : 0;
        game.Wager = c.DoublePending ? 20 : 10;
        Put(game);
        TestGame moving = MarkedForMove(game, 8);
        // Accepting clears the pending double before the move starts, so a call that breaks off
        // afterwards does not bring the question back. The raised wager stays.
        moving.DoublePending = 0;
        std::vector<ScriptStep> steps{Caller("t"), Caller("1\r")};
        for (const std::string& key : c.Answer) steps.push_back(Caller(key));
        // Player 1's marker is drawn, and the file holds the game in use, the double answered.
        steps.push_back(RunCheck([&] { EXPECT_EQ(Slot(), GameBytes(moving)) << c.What; }));
        steps.push_back(Snapshot());
        // m starts the move, x to r is 24 to 18 with the 6, m to h is 13 to 8 with the 5, and y
        // confirms it.
        for (const std::string& key : Keys("mxrmhy\rx")) steps.push_back(Caller(key));
        CallResult call = CallSteps("Ann Lee", {6, 5}, steps);
        EXPECT_TRUE(call.Ended);
        EXPECT_EQ(Cells(call.Snapshots.at(0), 18, 12, 1), "\xAE") << c.What;
        // Built from the game as marked for the move, so the forfeit or double is gone for good:
        // the turn simply passes to Bob in state 2, at the stake then in force.
        TestGame saved = AfterAnnsMove(SavedTurn(moving, 2, "65", 2));
        EXPECT_EQ(Slot(), GameBytes(saved)) << c.What;
        if (!c.Shown.empty()) {
            EXPECT_NE(call.Sent.find(c.Shown), std::string::npos) << c.What;
        }
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob) << c.What;
    }
}

// Three ways to be without a move. From the bar a die enters at 25 minus its number, so 6 and 5
// lead to points 19 and 20, and two of Bob's checkers close a point. After entering on 20, the 6
// leads to 14, also closed, and no checker may be borne off while one stands outside home. With
// every checker off, the turn ends as a win.
TEST_F(TurnCall, AMoverWithoutALegalMoveIsToldSo) {
    struct Case {
        const char* What;
        std::array<int, 26> Before, After;
        std::vector<std::string> Keys;  // after the choice of the game
        int State;
        int Moves;  // added to MoveCount
        std::string History;
    } cases[] = {
        {"on the bar, both entry points closed", BoardOf({{25, 1}, {6, 14}, {19, -2}, {20, -2}, {1, -11}}),
         BoardOf({{25, 1}, {6, 14}, {19, -2}, {20, -2}, {1, -11}}), {"x", "x"}, 2, 0, ""},
        // Entered with the 5, the 6 has nowhere to go: the move stands unconfirmed.
        {"one checker move made, then none", BoardOf({{25, 1}, {6, 14}, {19, -2}, {14, -2}, {1, -11}}),
         BoardOf({{20, 1}, {6, 14}, {19, -2}, {14, -2}, {1, -11}}), {"t", "x", "x"}, 2, 2, ""},
        // He bore his last checker off in a turn he forfeited, and the opponent played on.
        {"every checker already off", BoardOf({{20, -15}}), BoardOf({{20, -15}}), {"x", "x", "x"}, 3, 0,
         PlayerBytes("Ann Lee", 120, 1, 0, 1) + PlayerBytes("Bob Stone", 70, 0, 1, 1)},
    };
    for (const Case& c : cases) {
        TestGame game = Running(1);
        game.Board = c.Before;
        game.IdleDays = 2;
        game.MoveCount = 30;
        Put(game);
        std::vector<std::string> keys{"t", "1\r", "m"};
        keys.insert(keys.end(), c.Keys.begin(), c.Keys.end());
        CallResult call = Call("Ann Lee", {6, 5}, keys);
        const std::string told = ClearPrompt() + BlinkingLightRed + "You Cannot Move! - Press a Key\r\n";
        const size_t at = call.Sent.find(told);
        ASSERT_NE(at, std::string::npos) << c.What;
        // The notice is followed directly by the saved-turn text: a mover who is stuck still uses
        // up his turn, without being asked to confirm anything.
        EXPECT_EQ(call.Sent.find(TurnSaved), at + told.size()) << c.What;
        EXPECT_EQ(call.Sent.find("Play This Move"), std::string::npos) << c.What;
        TestGame saved = SavedTurn(game, c.State, "65", c.Moves);
        saved.Board = c.After;
        // Bob has borne off none of his 15 checkers, so it counts as a gammon and the stake of 10
        // is kept as 20.
        if (c.State == 3) saved.Wager = 20;
        EXPECT_EQ(Slot(), GameBytes(saved)) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), c.History.empty() ? Ann + Bob : c.History) << c.What;
        dir.Write("VORNHIST.DAT", Ann + Bob);
    }
}

TEST_F(TurnCall, WithoutTheBoardPictureTheCallEndsBeforeTheGameIsMarked) {
    Put(Running(1));
    // The picture is looked for before the game is marked in use. In the other order this error
    // would leave the slot in state 8, in which the turn check turns both players away.
    std::remove("VORNBRD.ANS");
    const auto before = Files();
    CallResult call = Call("Ann Lee", {6, 5}, {"t", "1\r", "#", "\r"});
    const std::string line = "ERROR - VORNBRD.ANS NOT FOUND!";
    EXPECT_EQ(Cells(call.Snapshots.at(0), 25, 3, line.size()), line);
    // The farewell is missing because the error ends the call instead of returning to the menu.
    EXPECT_EQ(call.Sent.find("I hope you enjoyed"), std::string::npos);
    EXPECT_EQ(Files(), before);
}

// The line drops after one checker has been moved but before the turn is confirmed. The slot stays
// in state 8 or 9 with the board as it was before the move, so the half-made turn is not kept.
TEST_F(TurnCall, AHangUpDuringTheMoveLeavesTheGameInUse) {
    struct Case {
        std::string Mover;
        int State;
        std::string Move;
    } cases[] = {{"Ann Lee", 1, "mxr"}, {"Bob Stone", 2, "mag"}};
    for (const Case& c : cases) {
        const TestGame game = Running(c.State);
        Put(game);
        // The state while moving is the turn's state plus 7: 1 becomes 8 and 2 becomes 9.
        const TestGame moving = MarkedForMove(game, c.State + 7);
        const auto before = Files();
        std::vector<ScriptStep> steps{Caller("t"), Caller("1\r")};
        for (const std::string& key : Keys(c.Move)) steps.push_back(Caller(key));
        // Checked before the signal as well, which shows that the mark is on disk from the start
        // of the move and is not written by the hang-up.
        steps.push_back(RunCheck([&] { EXPECT_EQ(Slot(), GameBytes(moving)) << c.Mover; }));
        steps.push_back(RaiseSignal(SIGHUP));
        CallResult call = CallSteps(c.Mover, {6, 5}, steps);
        EXPECT_TRUE(call.Ended);
        auto expected = before;
        expected["VORN1.DAT"] = GameBytes(moving);
        EXPECT_EQ(Files(), expected) << c.Mover;
        EXPECT_EQ(dir.Names().size(), expected.size() + 1) << c.Mover;  // and the drop file
    }
}

// One file operation is made to fail in each case, and the change around it must be all or
// nothing: when the loser's record cannot be written, the game and the winner's record keep their
// old contents too, though they are written earlier.
TEST_F(TurnCall, AChangeOfATurnThatFailsLeavesEveryFileAsItWas) {
    const TestGame start = Running(1);
    TestGame lastChecker = Running(1);
    lastChecker.Board = BoardOf({{2, 1}, {20, -14}});
    TestGame doubled = Running(1);
    doubled.DoublePending = 1;
    doubled.Wager = 20;
    const std::vector<std::string> play{"t", "1\r", "m", "x", "r", "m", "h", "y", "\r", "#", "\r"};
    const std::vector<std::string> bearOff{"t", "1\r", "m", "b", "z", "y", "\r", "#", "\r"};
    struct Case {
        const char* What;
        std::string Caller;
        TestGame Game;
        std::vector<std::string> Keys;
        FileStep Step;
        // How many operations of that kind succeed before one fails. In a won game write 0 marks
        // the game, 1 saves it, 2 is the winner and 3 the loser, so Skip 3 fails at the loser.
        // Another write added to that sequence shifts these numbers.
        int Skip;
        std::string File;
        bool LeftInUse;  // the file keeps the game as marked for the move
    } cases[] = {
        {"marking the game in use", "Ann Lee", start, {"t", "1\r", "#", "\r"}, FileStep::Rename, 0, "VORN1.DAT",
         false},
        {"saving the turn", "Ann Lee", start, play, FileStep::Rename, 1, "VORN1.DAT", true},
        {"saving a won game: the game", "Ann Lee", lastChecker, bearOff, FileStep::Write, 1, "VORN1.DAT", true},
        {"saving a won game: the winner", "Ann Lee", lastChecker, bearOff, FileStep::Write, 2, "VORNHIST.DAT", true},
        {"saving a won game: the loser", "Ann Lee", lastChecker, bearOff, FileStep::Write, 3, "VORNHIST.DAT", true},
        {"accepting a forfeit: the game", "Ann Lee", Running(7), {"t", "1\r", "y", "#", "\r"}, FileStep::Delete, 0,
         "VORN1.DAT", false},
        {"accepting a forfeit: the winner", "Ann Lee", Running(7), {"t", "1\r", "y", "#", "\r"}, FileStep::Write, 0,
         "VORNHIST.DAT", false},
        {"accepting a forfeit: the loser", "Ann Lee", Running(7), {"t", "1\r", "y", "#", "\r"}, FileStep::Write, 1,
         "VORNHIST.DAT", false},
        {"refusing a double: the loser", "Ann Lee", doubled, {"t", "1\r", "n", "#", "\r"}, FileStep::Write, 1,
         "VORNHIST.DAT", false},
        {"the loser's turn check", "Bob Stone", Running(3), {"t", "1\r", "#", "\r"}, FileStep::Delete, 0,
         "VORN1.DAT", false},
    };
    for (const Case& c : cases) {
        Put(c.Game);
        // A log left by the case before would upset the count of files below.
        std::remove("VORNERR.LOG");
        auto expected = Files();
        if (c.LeftInUse) {
            // The mark was made by an earlier, successful step, so it remains: what is undone is
            // the change that failed, not the whole call.
            expected["VORN1.DAT"] = GameBytes(MarkedForMove(c.Game, 8));
        }
        FailFileStep(c.Step, c.Step == FileStep::Rename ? EROFS : ENOSPC, c.Skip);
        CallResult call = Call(c.Caller, {6, 5}, c.Keys);
        // Cleared before the files are read back, so that no fault reaches the checks or the next
        // case.
        ClearFileFaults();
        EXPECT_EQ(Files(), expected) << c.What;
        EXPECT_EQ(dir.Names().size(), expected.size() + 2) << c.What;  // the drop file, the log, no temporary file
        const std::string line = "ERROR - " + c.File + " cannot be written - Inform SysOp!";
        ASSERT_EQ(call.Snapshots.size(), 1u) << c.What;
        EXPECT_EQ(Cells(call.Snapshots[0], 15, 3, line.size()), line) << c.What;
        // None of the messages of success may have been sent: the caller hears that his turn is
        // saved, or the game won or lost, only once the files hold it.
        for (const char* after : {"Your Turn Is Saved", "You WON", "You lose the match", "You have lost"})
            EXPECT_EQ(call.Sent.find(after), std::string::npos) << c.What << ": " << after;
        // Where the game was never marked, the caller must not get as far as entering a move.
        if (!c.LeftInUse) {
            EXPECT_EQ(call.Sent.find("From: "), std::string::npos) << c.What;
        }
    }
}

}  // namespace

namespace {

// 6000 rolls give 1000 of each face on average, and each count must lie strictly between 850 and
// 1150. The standard deviation is about 29, so fair dice stay inside by some five deviations and a
// chance failure is very rare.
TEST(Dice, EachFaceOfEachDieAboutASixthOfTheTime) {
    StartDoorForTest(true, ColorAnsiDisplay);
    // Seven counters for each die, so that a face is its own index; counter 0 is not used.
    int faces[2][7] = {};
    const int rolls = 6000;
    for (int i = 0; i < rolls; ++i) {
        RollDice();
        // The range is asserted before the counting, as a die above 6 would write outside its row
        // of counters.
        ASSERT_TRUE(Turn.Die1 >= 1 && Turn.Die1 <= 6 && Turn.Die2 >= 1 && Turn.Die2 <= 6);
        ++faces[0][Turn.Die1];
        ++faces[1][Turn.Die2];
    }
    for (int die = 0; die < 2; ++die)
        for (int face = 1; face <= 6; ++face) {
            EXPECT_GT(faces[die][face], rolls / 6 * 85 / 100) << "die " << die + 1 << " face " << face;
            EXPECT_LT(faces[die][face], rolls / 6 * 115 / 100) << "die " << die + 1 << " face " << face;
        }
}

}  // namespace
