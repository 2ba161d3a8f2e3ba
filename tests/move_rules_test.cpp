// The rules of a checker move on golden positions, and the mirror rule: every position
// played by player 2 gives what its mirror image gives player 1.
#include "play/move_rules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/positions.h"

namespace {

// Checks the move functions on tables of fixed positions and then on 2000 random ones. The tables
// are written for player 1, and their rows are run again with board and cells mirrored for player
// 2, so one expected answer serves both sides. Points 1 to 24 hold positive counts for player 1
// and negative ones for player 2; the bars are cells 25 and 0. MatchingDie names the die a move
// uses, ApplyMove carries the move out and CanMove tells whether one exists, and the random test
// holds the three against each other.
constexpr Side P1 = Side::Player1;
constexpr Side P2 = Side::Player2;

// Lists only the occupied cells, so two checkers on 24 read " 24:2". It labels a failing random
// position, which has no name of its own.
std::string Show(const Board& board) {
    std::string text;
    for (int cell = 0; cell <= 25; ++cell)
        if (board[cell]) text += " " + std::to_string(cell) + ":" + std::to_string(board[cell]);
    return text;
}

// 'A' is 65, so 'R' gives 18. 'Y' gives 25, player 1's bar cell, which the table expects to match
// no die. 'Z' would give 26 and is turned into OffCode instead.
int Letter(char letter) { return letter == 'Z' ? OffCode : letter - 64; }

// The order of the dice shows in the bear-off rows. With all fifteen on 2 and dice 2 and 5, both
// dice would do and the answer is 2, as die 2 is tried first. Put one checker on 4 and the 5 may
// no longer take from 2, so the exact die 1 is the answer.
TEST(MoveRules, CheckerMovesOnGoldenPositions) {
    struct Case {
        const char* What;
        Board Position;
        int From;  // a cell, 25 for player 1's bar
        char To;   // a point letter, or Z
        int Die1, Die2;
        int Matched;  // the die the move uses, 0 when illegal
    } cases[] = {
        {"24 to 18 with the 6", Start(), 24, 'R', 6, 5, 1},
        {"24 to 19 is blocked by five", Start(), 24, 'S', 6, 5, 0},
        {"13 to 8 with the 5", Start(), 13, 'H', 6, 5, 2},
        {"no die for 3 pips", Start(), 13, 'J', 6, 5, 0},
        {"a used die matches nothing", Start(), 24, 'R', 0, 5, 0},
        {"backwards never matches", Start(), 6, 'H', 6, 2, 0},
        {"from a point without a checker of his", Start(), 12, 'G', 6, 5, 0},
        {"from the opponent's checkers", Start(), 19, 'N', 6, 5, 0},
        {"Y is never a destination", Position({{24, 1}}), 24, 'Y', 1, 1, 0},
        {"entering on 25 - d", Position({{25, 1}, {6, 14}}), 25, 'V', 5, 3, 2},
        {"entering elsewhere", Position({{25, 1}, {6, 14}}), 25, 'U', 5, 3, 0},
        {"entry point held by two", Position({{25, 1}, {6, 14}, {22, -2}}), 25, 'V', 3, 4, 0},
        {"entry on a blot", Position({{25, 1}, {6, 14}, {22, -1}}), 25, 'V', 3, 4, 1},
        {"a point move while on the bar", Position({{25, 1}, {6, 14}}), 6, 'C', 3, 4, 0},
        {"bearing off from outside home", Position({{6, 14}, {7, 1}}), 6, 'Z', 6, 6, 0},
        {"exact bear-off", Position({{6, 15}}), 6, 'Z', 6, 2, 1},
        // Die 2 first: a higher die takes the rearmost checker.
        {"higher die 2 from the rear point", Position({{2, 15}}), 2, 'Z', 2, 5, 2},
        {"exact die 1 when a checker stands higher", Position({{2, 14}, {4, 1}}), 2, 'Z', 2, 5, 1},
        {"higher die only from the rear point", Position({{2, 14}, {4, 1}}), 2, 'Z', 1, 5, 0},
        {"higher die from the rear point", Position({{3, 15}}), 3, 'Z', 1, 5, 2},
        {"bearing off from the bar", Position({{25, 1}, {1, 14}}), 25, 'Z', 6, 6, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchingDie(c.Position, P1, c.From, Letter(c.To), c.Die1, c.Die2), c.Matched) << c.What;
        // The dice are not mirrored, so the same die number is expected. From 25 must become
        // player 2's bar, cell 0, and OffCode must still mean bearing off.
        EXPECT_EQ(MatchingDie(Mirror(c.Position), P2, MirrorCell(c.From), MirrorCell(Letter(c.To)), c.Die1, c.Die2),
                  c.Matched)
            << c.What << " (player 2)";
    }
}

// A used die is passed as 0. With a checker on the bar only entry counts: the 6 leads to 19 and
// the 5 to 20, so holding 19 alone leaves the 5, and holding both leaves nothing. In the row with
// a lower die only, 6 to 5 and 4 to 3 are closed and a 1 is too small to bear off from either.
TEST(MoveRules, CanMove) {
    struct Case {
        const char* What;
        Board Position;
        int Die1, Die2;
        bool Can;
    } cases[] = {
        {"the start", Start(), 6, 5, true},
        {"on the bar, an entry point open", Position({{25, 1}, {6, 14}, {19, -2}}), 6, 5, true},
        {"on the bar, every entry point closed", Position({{25, 1}, {6, 14}, {19, -2}, {20, -2}}), 6, 5, false},
        {"on the bar, the open point's die used", Position({{25, 1}, {6, 14}, {19, -2}}), 6, 0, false},
        // Point 2 is closed to the 1, but the 5 bears off the rear checker on 3.
        {"the higher die bears off", Position({{3, 15}, {2, -2}}), 1, 5, true},
        {"nothing open, not home", Position({{13, 15}, {12, -2}, {8, -2}}), 1, 5, false},
        {"all dice used", Start(), 0, 0, false},
        {"a lower die only, checkers on higher points", Position({{6, 1}, {5, -2}, {4, 14}, {3, -2}}), 1, 1, false},
        {"exact bear-off", Position({{4, 1}, {6, 14}, {5, -2}, {2, -2}}), 4, 1, true},
        {"every checker already off", Position({{20, -15}}), 6, 5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CanMove(c.Position, P1, c.Die1, c.Die2), c.Can) << c.What;
        EXPECT_EQ(CanMove(Mirror(c.Position), P2, c.Die1, c.Die2), c.Can) << c.What << " (player 2)";
    }
}

// These boards need not hold fifteen checkers, as ApplyMove is given no dice and is tested only
// for what it changes. A hit blot leaves its point and adds one to the owner's bar: entering on 20
// against a blot takes cell 0 from 1 to 2.
TEST(MoveRules, ApplyingMovesHitsBlotsAndBearsOff) {
    struct Case {
        const char* What;
        Board Before;
        int From, To;
        Board After;
    } cases[] = {
        {"a plain move", Start(), 24, 18,
         Position({{24, 1}, {18, 1}, {13, 5}, {8, 3}, {6, 5}, {1, -2}, {12, -5}, {17, -3}, {19, -5}})},
        {"a hit", Position({{8, 1}, {5, -1}}), 8, 5, Position({{5, 1}, {Player2Bar, 1}})},
        {"entering", Position({{25, 2}}), 25, 20, Position({{25, 1}, {20, 1}})},
        {"entering with a hit", Position({{25, 1}, {20, -1}, {0, 1}}), 25, 20, Position({{20, 1}, {0, 2}})},
        {"bearing off", Position({{3, 2}}), 3, OffCode, Position({{3, 1}})},
    };
    for (const Case& c : cases) {
        Board board = c.Before;
        ApplyMove(board, P1, c.From, c.To);
        EXPECT_EQ(board, c.After) << c.What;
        Board mirrored = Mirror(c.Before);
        ApplyMove(mirrored, P2, MirrorCell(c.From), MirrorCell(c.To));
        EXPECT_EQ(mirrored, Mirror(c.After)) << c.What << " (player 2)";
    }
}

// Checkers off are those missing from fifteen, with the bar counted as still on: one on the bar
// and two on 3 make 12 off. For the win, a single loser's checker off makes it plain, even with
// another on the bar. Otherwise 6 is the last point of the winner's home, so a checker there gives
// a backgammon and one on 7 a gammon.
TEST(MoveRules, BorneOffAndTheKindOfWin) {
    EXPECT_EQ(BorneOff(Start(), P1), 0);
    EXPECT_EQ(BorneOff(Start(), P2), 0);
    EXPECT_EQ(BorneOff(Position({{25, 1}, {3, 2}}), P1), 12);
    struct Case {
        const char* What;
        Board Final;  // player 1 has just borne off his last checker
        WinKind Kind;
    } cases[] = {
        {"the loser has one off", Position({{24, -14}}), WinKind::Plain},
        {"none off, none in the winner's home or on the bar", Position({{24, -15}}), WinKind::Gammon},
        {"none off, one on the bar", Position({{24, -14}, {Player2Bar, 1}}), WinKind::Backgammon},
        {"none off, one in the winner's home", Position({{24, -14}, {6, -1}}), WinKind::Backgammon},
        {"none off, one just outside it", Position({{24, -14}, {7, -1}}), WinKind::Gammon},
        {"one off, one on the bar", Position({{24, -13}, {Player2Bar, 1}}), WinKind::Plain},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KindOfWin(c.Final, P1), c.Kind) << c.What;
        EXPECT_EQ(KindOfWin(Mirror(c.Final), P2), c.Kind) << c.What << " (player 2)";
    }
}

// The rear checker is the one with farthest to go: the highest cell for player 1, the lowest for
// player 2, bars included. AllHome takes that cell, not the board, and its limits are 6 and 19.
TEST(MoveRules, RearPointAndHome) {
    EXPECT_EQ(RearPoint(Start(), P1), 24);
    EXPECT_EQ(RearPoint(Start(), P2), 1);
    EXPECT_EQ(RearPoint(Position({{25, 1}, {3, 14}}), P1), 25);
    EXPECT_EQ(RearPoint(Position({{0, 1}, {22, -14}}), P2), 0);
    EXPECT_TRUE(AllHome(P1, 6));
    EXPECT_FALSE(AllHome(P1, 7));
    EXPECT_TRUE(AllHome(P2, 19));
    EXPECT_FALSE(AllHome(P2, 18));
}

// Random positions: every move player 2 may make is the mirror of one player 1 may make
// in the mirrored position, with the same die; applying them gives mirrored boards.
TEST(MoveRules, TheTwoPlayersAreMirrorImages) {
    // The fixed seed, with plain remainders instead of a library distribution, gives the same
    // positions on each run.
    std::mt19937 random(1993);
    for (int round = 0; round < 2000; ++round) {
        Board board{};
        for (Side side : {P1, P2}) {
            const int sign = side == P1 ? 1 : -1;
            // From 1 to 15 checkers a side, so positions with some already off are covered too.
            int left = 1 + static_cast<int>(random() % 15);
            while (left > 0) {
                int cell = static_cast<int>(random() % 26);
                if (cell == BarCell(Opponent(side))) continue;
                // A point held by the other side is drawn again. The mover's own bar is exempt
                // because its count is positive for both players: for player 2 the product with
                // sign -1 would be negative, and a second checker could never be put there.
                if (cell != BarCell(side) && board[cell] * sign < 0) continue;
                board[cell] = static_cast<int8_t>(board[cell] + (cell == BarCell(side) ? 1 : sign));
                --left;
            }
        }
        // The range 0 to 6 includes 0, so used dice are tried as well.
        const int die1 = static_cast<int>(random() % 7), die2 = static_cast<int>(random() % 7);
        ASSERT_EQ(CanMove(board, P1, die1, die2), CanMove(Mirror(board), P2, die1, die2));
        bool any = false;
        for (int from = 0; from <= 25; ++from) {
            // The list includes 25 as a destination, so the bar cell is also tried as a target.
            for (int to : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                           25, OffCode}) {
                const int die = MatchingDie(board, P1, from, to, die1, die2);
                ASSERT_EQ(die, MatchingDie(Mirror(board), P2, MirrorCell(from), MirrorCell(to), die1, die2));
                if (die == 0) continue;
                any = true;
                // Fresh copies, so the next pair of cells is tried from the unchanged position.
                Board moved = board, mirrored = Mirror(board);
                ApplyMove(moved, P1, from, to);
                ApplyMove(mirrored, P2, MirrorCell(from), MirrorCell(to));
                ASSERT_EQ(Mirror(moved), mirrored);
                // Hits and plain moves must leave the number off as it was; only a bear-off adds
                // one.
                ASSERT_EQ(BorneOff(moved, P1), BorneOff(board, P1) + (to == OffCode ? 1 : 0));
            }
        }
        // A legal move exists exactly when the game says the mover can move.
        ASSERT_EQ(any, CanMove(board, P1, die1, die2)) << Show(board) << " dice " << die1 << " " << die2;
    }
}

}  // namespace
