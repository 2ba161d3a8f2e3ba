// Whole calls of the turn menu: doubles up to the cube's maximum and the opponent's
// answer, forfeit offers and their answers, refusals, and a move taken back with what
// the menu did. Game files and player records are compared byte for byte.
#include <gtest/gtest.h>

#include "door/text.h"
#include "platform/line.h"
#include "records/game_record.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/turn_call.h"

namespace {

class TurnMenuCall : public TurnCall {};

const std::string Menu = ClearPrompt() + Yellow + "[M]ove - [D]ouble - [F]orfeit - [N]ote";
const std::string From = ClearPrompt() + Yellow + "From: ";

// The clock's ticks between the byte before at and the byte at, in what the caller got.
uint32_t PauseBefore(size_t at) { return FakeLine().SentTicks.at(at) - FakeLine().SentTicks.at(at - 1); }
constexpr uint32_t TwoSeconds = 37;  // ticks of 1/18.2 s: the first tick past two seconds

// DrawCube: the three places blanked, then the value at the holder's name or in the middle.
std::string CubeBytes(int value, int owner) {
    std::string bytes = Goto(23, 11) + Black + "  \r\n" + Goto(17, 12) + Black + "   \r\n" +
                        Goto(17, 15) + Black + "   \r\n";
    bytes += owner == 1 ? Goto(17, 12) : owner == 2 ? Goto(17, 15) : Goto(23, 11);
    return bytes + WhiteOnBlue + std::to_string(value) + "\r\n";
}

// Ann's 24 to 18 and 13 to 8 with a 6 and a 5 from the opening position, confirmed, no note.
const std::vector<std::string> AnnMoves{"x", "r", "m", "h", "y", "\r", "x"};
// Bob's 1 to 7 and 12 to 17.
const std::vector<std::string> BobMoves{"a", "g", "l", "q", "y", "\r", "x"};

TEST_F(TurnMenuCall, TheFirstDoubleDoublesTheStakeAndHandsTheCubeOver) {
    const TestGame game = Running(1);
    Put(game);
    CallResult call = Call("Ann Lee", {6, 5}, Join({"t", "1\r", "#", "d", "y", "#"}, AnnMoves));
    const std::string doubled = Menu + ClearPrompt() + Yellow + "Double the Wager?" + ClearPrompt() +
                                Yellow + "Wager Doubled to 20\r\n" + CubeBytes(2, 2);
    const size_t at = call.Sent.find(doubled + From);
    ASSERT_NE(at, std::string::npos);
    const uint32_t pause = PauseBefore(at + doubled.size());
    EXPECT_GE(pause, TwoSeconds);
    EXPECT_LE(pause, TwoSeconds + 1);

    const LocalScreen& menu = call.Snapshots.at(0);
    EXPECT_EQ(Cells(menu, 25, 22, 38), "[M]ove - [D]ouble - [F]orfeit - [N]ote");
    EXPECT_EQ(AttrAt(menu, 25, 22), Attr(0, 14));
    EXPECT_EQ(Cells(menu, 23, 11, 1), "0");  // the cube in the middle, never doubled
    // The 2 beside Bob's name, the middle empty.
    const LocalScreen& after = call.Snapshots.at(1);
    EXPECT_EQ(Cells(after, 17, 15, 3), "2  ");
    EXPECT_EQ(AttrAt(after, 17, 15), Attr(1, 15));
    EXPECT_EQ(Cells(after, 23, 11, 2), "  ");

    TestGame saved = AfterAnnsMove(SavedTurn(game, 2, "65", 2));
    saved.CubeValue = 2, saved.CubeOwner = 2, saved.DoublePending = 1, saved.Wager = 20;
    EXPECT_EQ(Slot(), GameBytes(saved));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);  // nobody pays before the game ends
}

TEST_F(TurnMenuCall, RefusalsAndNoesChangeNothingButTheMove) {
    struct Case {
        const char* What;
        int CubeValue, CubeOwner;
        std::vector<std::string> Keys;  // at the menu
        std::string Shown;              // the last thing before the move's From
        bool Pause;
    } cases[] = {
        // Keys other than D, F, M and N are no choice.
        {"the cube is the opponent's", 2, 2, {"x", "1", "d"},
         ClearPrompt() + BlinkingLightRed + "You do not own the cube!\r\n", true},
        {"no double after all", 0, 0, {"d", "n"}, ClearPrompt() + Yellow + "Double the Wager?", false},
        {"the holder decides not to", 2, 1, {"d", "\r"}, ClearPrompt() + Yellow + "Double the Wager?",
         false},
        {"no forfeit after all", 0, 0, {"f", "x"}, ClearPrompt() + Yellow + "Really Forfeit?", false},
        {"just the move", 0, 0, {"m"}, Menu, false},
    };
    for (const Case& c : cases) {
        TestGame game = Running(1);
        game.CubeValue = c.CubeValue, game.CubeOwner = c.CubeOwner, game.Wager = c.CubeValue ? 20 : 10;
        Put(game);
        CallResult call = Call("Ann Lee", {6, 5}, Join(Join({"t", "1\r"}, c.Keys), AnnMoves));
        const size_t at = call.Sent.find(c.Shown + From);
        ASSERT_NE(at, std::string::npos) << c.What;
        const uint32_t pause = PauseBefore(at + c.Shown.size());
        if (c.Pause) {
            EXPECT_GE(pause, TwoSeconds) << c.What;
            EXPECT_LE(pause, TwoSeconds + 1) << c.What;
        } else {
            EXPECT_LT(pause, 5u) << c.What;
        }
        if (c.CubeOwner == 2) {
            EXPECT_EQ(call.Sent.find("Double the Wager?"), std::string::npos) << c.What;
        }
        EXPECT_EQ(Slot(), GameBytes(AfterAnnsMove(SavedTurn(game, 2, "65", 2)))) << c.What;
    }
}

// Neither side's checker on the bar can enter with a 6 and a 5, so that each turn is a
// choice in the menu and nothing else.
TestGame StuckGame() {
    TestGame game;
    game.Player2 = "Bob Stone";
    game.State = 1;
    game.Board = BoardOf({{25, 1}, {5, 2}, {6, 2}, {2, 10}, {0, 1}, {19, -2}, {20, -2}, {24, -10}});
    return game;
}

// A file that has the cube at 64 with a player (an older version's, or a hand's): the
// turn shows it in the middle and saves it there, as a double to 64 leaves it.
TEST_F(TurnMenuCall, ACubeAtItsTopIsSavedInTheMiddle) {
    TestGame game = StuckGame();
    game.CubeValue = 64;
    game.CubeOwner = 2;
    game.Wager = 64;
    Put(game);
    CallResult call = Call("Ann Lee", {6, 5}, {"t", "1\r", "m", "#", "x", "x"});
    EXPECT_EQ(Cells(call.Snapshots.at(0), 23, 11, 2), "64");
    TestGame saved = SavedTurn(game, 2, "65", 0);
    saved.CubeOwner = 0;
    EXPECT_EQ(Slot(), GameBytes(saved));
}

TEST_F(TurnMenuCall, TheLargestStakeDoublesSixTimesToTheMaximumAndNoFurther) {
    TestGame game = StuckGame();
    game.Wager = MaxSoundWager;
    Put(game);
    for (int turn = 1; turn <= 8; ++turn) {
        const bool ann = turn % 2 == 1;
        std::vector<std::string> keys{"t", "1\r"};
        if (game.DoublePending) keys.push_back("y");
        // The double, then the key of "You Cannot Move!" and the key after the save.
        for (const char* key : {"d", "y", "#", "x", "x"}) keys.push_back(key);
        CallResult call = Call(ann ? "Ann Lee" : "Bob Stone", {6, 5}, keys);
        const std::string where = "turn " + std::to_string(turn);

        TestGame saved = SavedTurn(game, ann ? 2 : 1, "65", 0);
        saved.DoublePending = 0;
        if (turn <= 6) {
            saved.CubeValue = 1 << turn;
            saved.CubeOwner = turn == 6 ? 0 : ann ? 2 : 1;
            saved.DoublePending = 1;
            saved.Wager = MaxSoundWager << turn;
            EXPECT_NE(call.Sent.find("Wager Doubled to " + std::to_string(saved.Wager) + "\r\n" +
                                     CubeBytes(saved.CubeValue, saved.CubeOwner)),
                      std::string::npos)
                << where;
        } else {
            EXPECT_NE(call.Sent.find(ClearPrompt() + Yellow + "Double the Wager?" + ClearPrompt() +
                                     Yellow + "Game Doubled to Maximum Already\r\n"),
                      std::string::npos)
                << where;
            EXPECT_EQ(call.Sent.find("Wager Doubled"), std::string::npos) << where;
        }
        const LocalScreen& shown = call.Snapshots.at(0);
        const std::string cube = std::to_string(saved.CubeValue);
        if (saved.CubeOwner == 0) {
            EXPECT_EQ(Cells(shown, 23, 11, 2), cube) << where;
        } else {
            EXPECT_EQ(Cells(shown, 17, saved.CubeOwner == 1 ? 12 : 15, cube.size()), cube) << where;
        }
        EXPECT_EQ(Slot(), GameBytes(saved)) << where;
        game = saved;
    }
    EXPECT_EQ(game.Wager, 536870848);
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);
}

TEST_F(TurnMenuCall, TheOpponentRefusesOrAcceptsADouble) {
    TestGame game = Running(1);
    game.Wager = 20;
    Put(game);
    const std::string paid = PlayerBytes("Ann Lee", 80) + PlayerBytes("Bob Stone", 80);
    dir.Write("VORNHIST.DAT", paid);
    Call("Ann Lee", {6, 5}, Join({"t", "1\r", "d", "y"}, AnnMoves));
    TestGame doubled = AfterAnnsMove(SavedTurn(game, 2, "65", 2));
    doubled.CubeValue = 2, doubled.CubeOwner = 2, doubled.DoublePending = 1, doubled.Wager = 40;
    ASSERT_EQ(Slot(), GameBytes(doubled));

    // Refused: lost at the stake before the double, and the slot is free.
    CallResult refused = Call("Bob Stone", {6, 5}, {"t", "1\r", "n", "\r"});
    EXPECT_NE(refused.Sent.find(CenterText("You lose the match!", 78)), std::string::npos);
    EXPECT_FALSE(dir.Has("VORN1.DAT"));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 120, 1, 0, 1) + PlayerBytes("Bob Stone", 60, 0, 1, 1));

    // Accepted: the doubled cube and stake stand, the double is answered, and he plays on.
    Put(doubled);
    dir.Write("VORNHIST.DAT", paid);
    Call("Bob Stone", {6, 5}, Join({"t", "1\r", "y", "m"}, BobMoves));
    TestGame accepted = AfterBobsMove(SavedTurn(doubled, 1, "65", 2));
    accepted.DoublePending = 0;
    EXPECT_EQ(Slot(), GameBytes(accepted));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), paid);
}

TEST_F(TurnMenuCall, AForfeitOfferedStillMakesTheMove) {
    TestGame lastChecker = Running(1);
    lastChecker.Board = BoardOf({{2, 1}, {20, -15}});
    struct Case {
        const char* What;
        std::string Mover;
        TestGame Game;
        std::vector<std::string> Moves;
        TestGame Saved;
    } cases[] = {
        {"by player 1", "Ann Lee", Running(1), AnnMoves, AfterAnnsMove(SavedTurn(Running(1), 6, "65", 2))},
        {"by player 2", "Bob Stone", Running(2), BobMoves, AfterBobsMove(SavedTurn(Running(2), 7, "65", 2))},
        // Even his last checker off wins nothing: the game waits for the forfeit's answer.
        {"with the last checker off", "Ann Lee", lastChecker, {"b", "z", "y", "\r", "x"},
         [&] {
             TestGame saved = SavedTurn(lastChecker, 6, "65", 1);
             saved.Board[2] = 0;
             return saved;
         }()},
    };
    for (const Case& c : cases) {
        Put(c.Game);
        CallResult call = Call(c.Mover, {6, 5}, Join({"t", "1\r", "f", "y"}, c.Moves));
        const std::string told = ClearPrompt() + Yellow + "Really Forfeit?" + ClearPrompt() +
                                 White + "In case Opponent doesn't accept make your move.\r\n";
        const size_t at = call.Sent.find(told + From);
        ASSERT_NE(at, std::string::npos) << c.What;
        EXPECT_GE(PauseBefore(at + told.size()), TwoSeconds) << c.What;
        EXPECT_EQ(Slot(), GameBytes(c.Saved)) << c.What;
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob) << c.What;
        EXPECT_EQ(call.Sent.find("You WON"), std::string::npos) << c.What;
    }
}

TEST_F(TurnMenuCall, TheOpponentAcceptsOrDeclinesTheForfeit) {
    Put(Running(1));
    Call("Ann Lee", {6, 5}, Join({"t", "1\r", "f", "y"}, AnnMoves));
    const std::string forfeited = Slot();
    ASSERT_EQ(forfeited, GameBytes(AfterAnnsMove(SavedTurn(Running(1), 6, "65", 2))));

    // Accepted: Bob wins the stake, Ann's forfeit is counted, the slot is free.
    Call("Bob Stone", {6, 5}, {"t", "1\r", "y"});
    EXPECT_FALSE(dir.Has("VORN1.DAT"));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), PlayerBytes("Ann Lee", 80, 0, 1, 1, 1) + PlayerBytes("Bob Stone", 110, 1, 0, 1));

    // Declined: a normal turn from the position Ann left.
    dir.Write("VORN1.DAT", forfeited);
    dir.Write("VORNHIST.DAT", Ann + Bob);
    CallResult call = Call("Bob Stone", {6, 5}, Join({"t", "1\r", "n", "\r", "m"}, BobMoves));
    EXPECT_NE(call.Sent.find("     You decide to continue punishing your opponent.\r\n"), std::string::npos);
    EXPECT_EQ(Slot(), GameBytes(AfterBobsMove(AfterAnnsMove(SavedTurn(Running(1), 1, "65", 4)))));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);
}

TEST_F(TurnMenuCall, TakingTheMoveBackUndoesWhatTheMenuDid) {
    struct Case {
        const char* What;
        std::vector<std::string> Keys;  // at the menu
    } cases[] = {
        {"a double", {"d", "y"}},
        {"a forfeit offer", {"f", "y"}},
        {"a note", {"n", "See you\r", "\r"}},
    };
    for (const Case& c : cases) {
        const TestGame game = Running(1);
        Put(game);
        std::vector<std::string> keys = Join({"t", "1\r"}, c.Keys);
        for (const char* key : {"x", "r", "m", "h", "n", "#"}) keys.push_back(key);
        CallResult call = Call("Ann Lee", {6, 5}, Join(keys, AnnMoves));
        EXPECT_EQ(Slot(), GameBytes(AfterAnnsMove(SavedTurn(game, 2, "65", 2)))) << c.What;
        // The cube shows what stands: back in the middle.
        const LocalScreen& again = call.Snapshots.at(0);
        EXPECT_EQ(Cells(again, 23, 11, 1), "0") << c.What;
        EXPECT_EQ(Cells(again, 17, 15, 3), "   ") << c.What;
    }
}

}  // namespace
