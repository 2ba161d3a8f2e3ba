// Whole calls of the move phase: checker moves typed as letters and refused by the
// rules, entering from the bar, doubles, and the whole move taken back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/line.h"
#include "support/call.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/turn_call.h"

namespace {

// Each test plays a scripted call against a game put in slot 1 and judges it by the bytes sent, by
// snapshots of the screen and by the files left behind. Scripts are lists of keys in which "#"
// takes a snapshot, and a check can be run between two keys. The game must be in the slot before
// the call, and the keys must follow the prompts in order, since the roll is fixed and a key out
// of step would answer the wrong question. The prompt strings below are joined into the exact byte
// runs expected.
class MoveEntryCall : public TurnCall {};

// From clears the prompt line and To does not, so the destination is asked for after the echoed
// From letter on the same line.
const std::string From = ClearPrompt() + Yellow + "From: ";
const std::string To = Yellow + "   To: ";
const std::string Illegal = ClearPrompt() + BlinkingLightRed + "   Illegal Move - Hit a Key & Try Again!";
const std::string Bar = BlueOnGrey + "BAR";
// Letters are typed in lower case and come back as capitals, yellow at From and white at To.
std::string FromEcho(char letter) { return Yellow + letter; }
std::string ToEcho(char letter) { return White + letter; }

std::vector<ScriptStep> Steps(const std::vector<std::string>& keys) {
    std::vector<ScriptStep> steps;
    for (const std::string& key : keys) steps.push_back(key == "#" ? Snapshot() : Caller(key));
    return steps;
}

// The pips of a 3 in die box 1 or 2, and a box blanked, frame and all.
bool ShowsThree(const LocalScreen& screen, int die) {
    // Box 2 lies five rows below box 1, so the diagonal read is (9,3), (7,4), (5,5) for die 1 and
    // (9,8), (7,9), (5,10) for die 2.
    const int down = die == 1 ? 0 : 5;
    return Cells(screen, 9, 3 + down, 1) == "\xFE" && Cells(screen, 7, 4 + down, 1) == "\xFE" &&
           Cells(screen, 5, 5 + down, 1) == "\xFE";
}
bool Blanked(const LocalScreen& screen, int die) {
    const int top = die == 1 ? 2 : 7;
    for (int row = top; row < top + 5; ++row) {
        if (Cells(screen, 3, row, 9) != std::string(9, ' ')) return false;
        // A coloured box can hold spaces too; attribute 0, black on black, shows that the frame is
        // gone as well.
        for (int column = 3; column <= 11; ++column)
            if (AttrAt(screen, column, row) != 0) return false;
    }
    return true;
}

TEST_F(MoveEntryCall, KeysAndMovesTheRulesRefuse) {
    Put(Running(1));
    // From: Y, Z and 1 are no keys there; point 1 holds none of hers. To: her From letter is
    // no key, Y no destination, and 19 is held by five. Then 24 to 18 and 13 to 8. At the
    // confirmation X is no key; Return at the note offer means no.
    CallResult call = Call("Ann Lee", {6, 5},
                           {"t", "1\r", "m", "y", "z", "1", "a", " ", "x", "x", "y", " ", "x", "s", " ", "x", "r", "m", "h",
                            "x", "\r", "\r", "x"});
    // One unbroken run, so ignored keys must send nothing: y, z and 1 before the A, and the second
    // x before the Y. A is refused before To is asked, Y and S after it. A refusal takes one key,
    // the space in the script, and goes back to From.
    const std::string refusals = From + FromEcho('A') + Illegal + From + FromEcho('X') + To + ToEcho('Y') + Illegal +
                                 From + FromEcho('X') + To + ToEcho('S') + Illegal + From + FromEcho('X') + To +
                                 ToEcho('R');
    const size_t first = call.Sent.find(From);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(call.Sent.substr(first, refusals.size()), refusals);
    // The 6 is used: its box goes black, frame and all.
    std::string dieCleared;
    for (int row = 2; row <= 6; ++row) dieCleared += Goto(3, row) + Black + std::string(9, ' ');
    EXPECT_EQ(call.Sent.substr(first + refusals.size(), dieCleared.size()), dieCleared);
    // Also unbroken: the x typed at the confirmation must leave no bytes between the two
    // questions.
    const std::string end = ClearPrompt() + White + "          Play This Move (Y/n)?" + ClearPrompt() +
                            White + "           Send a Note (y/N)?" + TurnSavedBytes();
    EXPECT_NE(call.Sent.find(end), std::string::npos);
    TestGame saved = AfterAnnsMove(SavedTurn(Running(1), 2, "65", 2));
    EXPECT_EQ(Slot(), GameBytes(saved));
}

// BAR stands where the From letter would be, so the script answers To directly. The first entry is
// refused: Ann's V is 22, Bob's C is 3, and each is held by two. The 4 then enters on 21 or on 4.
TEST_F(MoveEntryCall, FromTheBarTheCheckerComesInWithAPauseAndNoKey) {
    struct Case {
        std::string Mover;
        int State;
        // Player 1's bar is cell 25 and player 2's is cell 0. Both hold positive counts, although
        // player 2's checkers on the points are negative.
        std::array<int, 26> Before, After;
        std::string Keys;
        uint32_t Pause;  // ticks of 1/18.2 s
    } cases[] = {
        // 22 is held by two; in on 21 with the 4, then 6 to 3 with the 3.
        {"Ann Lee", 1, BoardOf({{25, 1}, {6, 14}, {22, -2}, {1, -13}}),
         BoardOf({{21, 1}, {6, 13}, {3, 1}, {22, -2}, {1, -13}}), "v uy\rx", 19},
        {"Bob Stone", 2, BoardOf({{0, 1}, {19, -14}, {3, 2}, {24, 13}}),
         BoardOf({{4, -1}, {19, -13}, {22, -1}, {3, 2}, {24, 13}}), "c dy\rx", 37},
    };
    for (const Case& c : cases) {
        TestGame game = Running(c.State);
        game.Board = c.Before;
        Put(game);
        std::vector<std::string> keys{"t", "1\r", "m"};
        // The first three characters are the refused entry, the key that dismisses the message and
        // the accepted entry. The rest must wait until the second checker has moved.
        for (const std::string& key : Keys(c.Keys.substr(0, 3))) keys.push_back(key);
        // The second move, from the points.
        keys.push_back(c.State == 1 ? "f" : "s");
        keys.push_back(c.State == 1 ? "c" : "v");
        for (const std::string& key : Keys(c.Keys.substr(3))) keys.push_back(key);
        CallResult call = Call(c.Mover, {3, 4}, keys);
        const std::string entering = From + Bar + To;
        size_t at = call.Sent.find(entering);
        int entries = 0;
        for (; at != std::string::npos; at = call.Sent.find(entering, at + 1)) {
            ++entries;
            // The pause falls between the last byte of BAR and the first byte of To. One tick of
            // slack is allowed, so Ann's 19 may be 20, a little over a second.
            const size_t barEnd = at + From.size() + Bar.size() - 1;
            const uint32_t pause = FakeLine().SentTicks.at(barEnd + 1) - FakeLine().SentTicks.at(barEnd);
            EXPECT_GE(pause, c.Pause) << c.Mover;
            EXPECT_LE(pause, c.Pause + 1) << c.Mover;
        }
        EXPECT_EQ(entries, 2) << c.Mover;  // once more after the refusal
        EXPECT_NE(call.Sent.find(entering + ToEcho(c.State == 1 ? 'V' : 'C') + Illegal), std::string::npos);
        // 3 - State passes the turn: 1 becomes 2 and 2 becomes 1.
        TestGame saved = SavedTurn(game, 3 - c.State, "43", 2);
        saved.Board = c.After;
        EXPECT_EQ(Slot(), GameBytes(saved)) << c.Mover;
    }
}

TEST_F(MoveEntryCall, DoublesLeaveBothDiceStandingForTheFirstTwoMoves) {
    Put(Running(1));
    // 24 to 21 twice, then 6 to 3 twice.
    CallResult call = Call("Ann Lee", {3, 3},
                           {"t", "1\r", "m", "#", "x", "u", "#", "x", "u", "#", "f", "c", "#", "f", "c", "#", "y", "\r", "x"});
    ASSERT_EQ(call.Snapshots.size(), 5u);
    // Snapshots 0 to 2 show four, three and two moves left. The third move is the first to use up
    // a die, so box 1 is blank in snapshot 3 and box 2 only in snapshot 4.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ShowsThree(call.Snapshots[i], 1)) << "before move " << i + 1;
        EXPECT_TRUE(ShowsThree(call.Snapshots[i], 2)) << "before move " << i + 1;
    }
    EXPECT_TRUE(Blanked(call.Snapshots[3], 1));
    EXPECT_TRUE(ShowsThree(call.Snapshots[3], 2));
    EXPECT_TRUE(Blanked(call.Snapshots[4], 1));
    EXPECT_TRUE(Blanked(call.Snapshots[4], 2));
    TestGame saved = SavedTurn(Running(1), 2, "33", 4);
    saved.Board[24] = 0, saved.Board[21] = 2, saved.Board[6] = 3, saved.Board[3] = 2;
    EXPECT_EQ(Slot(), GameBytes(saved));
}

TEST_F(MoveEntryCall, NAtTheConfirmationTakesTheWholeMoveBack) {
    const TestGame game = Running(1);
    Put(game);
    const TestGame moving = MarkedForMove(game, 8);
    std::vector<ScriptStep> steps = Steps({"t", "1\r", "m", "x", "r", "m", "h"});
    // Nothing reaches the file while the move is entered.
    steps.push_back(RunCheck([&] { EXPECT_EQ(Slot(), GameBytes(moving)); }));
    // The same 6 and 5 are now played as 13 to 7 and 13 to 8, so the saved board can match only if
    // nothing of the first try remains.
    for (const ScriptStep& step : Steps({"n", "#", "m", "g", "m", "h", "y", "\r", "x"})) steps.push_back(step);
    CallResult call = CallSteps("Ann Lee", {6, 5}, steps);
    EXPECT_TRUE(call.Ended);
    EXPECT_NE(call.Sent.find(ClearPrompt() + Yellow + "   [Sigh] - Very well, try again...              \r\n"),
              std::string::npos);
    // The starting position and the same roll, both dice back.
    const LocalScreen& again = call.Snapshots.at(0);
    EXPECT_EQ(Cells(again, 27, 3, 3) + Cells(again, 27, 4, 3) + Cells(again, 27, 5, 3), "(*)(*)   ");
    EXPECT_EQ(Cells(again, 55, 3, 3), "   ");                   // point 18
    EXPECT_EQ(Cells(again, 75, 7, 3) + Cells(again, 75, 8, 3), "(*)   ");  // five on 13
    // Stacks at the bottom grow upwards: the third checker on 8 is in row 17, and one in row 16
    // would be left over from the 13 to 8 taken back.
    EXPECT_EQ(Cells(again, 59, 17, 3) + Cells(again, 59, 16, 3), "(*)   ");  // three on 8
    for (auto [column, row] : {std::pair{5, 3}, {9, 3}, {5, 4}, {9, 4}, {5, 5}, {9, 5}, {5, 8}, {9, 8}, {7, 9}, {5, 10}})
        EXPECT_EQ(Cells(again, column, row, 1), "\xFE") << column << "," << row;
    TestGame saved = SavedTurn(game, 2, "65", 2);
    saved.Board[13] = 3, saved.Board[7] = 1, saved.Board[8] = 4;
    EXPECT_EQ(Slot(), GameBytes(saved));
    EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob);
}

// The slot changes after both checkers have moved but before N is typed. The call must still end,
// save no turn, and leave the slot and the history just as it found them.
TEST_F(MoveEntryCall, TakingTheMoveBackFromAGameThatIsGoneEndsTheTurn) {
    TestGame damaged = Running(1);
    damaged.State = 0;
    struct Case {
        const char* What;
        std::string File;  // put in the slot during the move; "" removes it
        std::vector<std::string> Keys;  // after N
        std::string Shown;
        int ShownColumn, ShownRow;
    } cases[] = {
        {"the slot free", "", {"#"}, "Main Menu", 36, 9},
        {"the file damaged", GameBytes(damaged), {"#", "\r"}, "ERROR - VORN1.DAT DAMAGED - Inform SysOp!", 15, 3},
        {"another game there", RunningGame("Cy Young", "<*- OPEN -*>", 5), {"#"}, "Main Menu", 36, 9},
    };
    for (const Case& c : cases) {
        Put(Running(1));
        std::vector<ScriptStep> steps = Steps({"t", "1\r", "m", "x", "r", "m", "h"});
        steps.push_back(RunCheck([&] {
            if (c.File.empty())
                std::remove("VORN1.DAT");
            else
                dir.Write("VORN1.DAT", c.File);
        }));
        steps.push_back(Caller("n"));
        for (const ScriptStep& step : Steps(c.Keys)) steps.push_back(step);
        CallResult call = CallSteps("Ann Lee", {6, 5}, steps);
        EXPECT_TRUE(call.Ended) << c.What;
        EXPECT_EQ(Cells(call.Snapshots.at(0), c.ShownColumn, c.ShownRow, c.Shown.size()), c.Shown) << c.What;
        EXPECT_EQ(call.Sent.find("Your Turn Is Saved"), std::string::npos) << c.What;
        // A removed file must not come back, and a replaced one must keep its bytes.
        EXPECT_EQ(dir.Has("VORN1.DAT"), !c.File.empty()) << c.What;
        if (!c.File.empty()) {
            EXPECT_EQ(Slot(), c.File) << c.What;
        }
        EXPECT_EQ(dir.Read("VORNHIST.DAT"), Ann + Bob) << c.What;
    }
}

}  // namespace
