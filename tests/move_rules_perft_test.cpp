// Whole turns counted: from a handful of positions and for each of the 21 rolls, the
// boards the mover can reach by one whole turn under the game's rules, compared with
// those found by a second enumerator written here from the rules alone.
//
// A whole turn, as the move phase plays it: checker moves one after another, each
// matching a die still left (for a move to a point die 1 is tried before die 2, for a
// bear-off die 2 before die 1), a die being used up at once with two different dice and
// from the third of the four moves of doubles; the turn ends when the moves are made,
// when no legal move is left, or when the fifteenth checker is off.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "play/move_rules.h"

namespace {

constexpr Side P1 = Side::Player1;
constexpr Side P2 = Side::Player2;

struct Dice {
    int Left1, Left2, MovesLeft;
};

Dice StartOfTurn(int die1, int die2) { return {die1, die2, die1 == die2 ? 4 : 2}; }

// The die a move matched is used up unless it is one of the first two of doubles.
Dice AfterMove(Dice dice, int matched) {
    if (dice.MovesLeft < 3) (matched == 1 ? dice.Left1 : dice.Left2) = 0;
    --dice.MovesLeft;
    return dice;
}

// ---- The game's rules, as the door has them ----

void GameTurns(const Board& board, Side side, Dice dice, std::set<Board>& ends) {
    if (dice.MovesLeft == 0 || BorneOff(board, side) == CheckersPerSide ||
        !CanMove(board, side, dice.Left1, dice.Left2)) {
        ends.insert(board);
        return;
    }
    for (int from = 0; from <= 25; ++from) {
        for (int to = 1; to <= 26; ++to) {
            const int destination = to == 26 ? OffCode : to;
            const int matched = MatchingDie(board, side, from, destination, dice.Left1, dice.Left2);
            if (matched == 0) continue;
            Board next = board;
            ApplyMove(next, side, from, destination);
            GameTurns(next, side, AfterMove(dice, matched), ends);
        }
    }
}

// ---- The same rules written again, on the mover's own count of pips ----

// Cell i (1..24) is i pips from off; 25 is the bar. Opponent's checkers stand on the
// same cells; his bar is kept apart.
struct Mover {
    std::array<int, 26> Own{};
    std::array<int, 26> Theirs{};
    int TheirBar = 0;
};

Mover FromBoard(const Board& board, Side side) {
    Mover m;
    for (int point = 1; point <= 24; ++point) {
        const int pips = side == P1 ? point : 25 - point;
        const int value = side == P1 ? board[point] : -board[point];
        if (value > 0) m.Own[pips] = value;
        if (value < 0) m.Theirs[pips] = -value;
    }
    m.Own[25] = side == P1 ? board[25] : board[0];
    m.TheirBar = side == P1 ? board[0] : board[25];
    return m;
}

Board ToBoard(const Mover& m, Side side) {
    Board board{};
    for (int pips = 1; pips <= 24; ++pips) {
        const int point = side == P1 ? pips : 25 - pips;
        const int sign = side == P1 ? 1 : -1;
        board[point] = static_cast<int8_t>(sign * (m.Own[pips] - m.Theirs[pips]));
    }
    board[side == P1 ? 25 : 0] = static_cast<int8_t>(m.Own[25]);
    board[side == P1 ? 0 : 25] = static_cast<int8_t>(m.TheirBar);
    return board;
}

int Highest(const Mover& m) {
    for (int i = 25; i >= 1; --i)
        if (m.Own[i] > 0) return i;
    return 0;
}

int Off(const Mover& m) {
    int on = 0;
    for (int i = 1; i <= 25; ++i) on += m.Own[i];
    return 15 - on;
}

// Whether the die takes a checker from cell i, and to which cell (0: off).
bool Legal(const Mover& m, int i, int die, int& target) {
    if (die == 0 || m.Own[i] == 0) return false;
    if (m.Own[25] > 0 && i != 25) return false;
    target = i - die;
    if (target >= 1) return m.Theirs[target] < 2;
    if (Highest(m) > 6) return false;
    if (target == 0) return true;
    target = 0;
    return i == Highest(m);
}

Mover Move(Mover m, int i, int target) {
    --m.Own[i];
    if (target == 0) return m;
    if (m.Theirs[target] == 1) {
        m.Theirs[target] = 0;
        ++m.TheirBar;
    }
    ++m.Own[target];
    return m;
}

void OwnTurns(const Mover& m, Side side, Dice dice, std::set<Board>& ends) {
    std::vector<std::array<int, 3>> moves;  // cell, target, die
    if (dice.MovesLeft > 0 && Off(m) < 15) {
        for (int i = 1; i <= 25; ++i) {
            int t1 = 0, t2 = 0;
            const bool one = Legal(m, i, dice.Left1, t1), two = Legal(m, i, dice.Left2, t2);
            // One checker and one destination make one move; which die it uses is decided
            // as the game decides it.
            if (one && two && t1 == t2)
                moves.push_back({i, t1, t1 == 0 ? 2 : 1});
            else {
                if (one) moves.push_back({i, t1, 1});
                if (two) moves.push_back({i, t2, 2});
            }
        }
    }
    if (moves.empty()) {
        ends.insert(ToBoard(m, side));
        return;
    }
    for (auto [i, target, die] : moves) OwnTurns(Move(m, i, target), side, AfterMove(dice, die), ends);
}

// ---- The positions ----

Board Position(std::initializer_list<std::pair<int, int>> cells) {
    Board board{};
    for (auto [cell, value] : cells) board[cell] = static_cast<int8_t>(value);
    return board;
}

struct Start {
    const char* What;
    Board Position;
    Side Mover;
};

const Start Starts[] = {
    {"the opening, player 1", Position({{24, 2}, {13, 5}, {8, 3}, {6, 5}, {1, -2}, {12, -5}, {17, -3}, {19, -5}}), P1},
    {"the opening, player 2", Position({{24, 2}, {13, 5}, {8, 3}, {6, 5}, {1, -2}, {12, -5}, {17, -3}, {19, -5}}), P2},
    {"blots to hit", Position({{24, 1}, {22, 1}, {13, 4}, {8, 2}, {6, 4}, {5, 1}, {4, 2}, {1, -2}, {3, -1}, {7, -1},
                                {12, -4}, {16, -1}, {17, -3}, {19, -3}}),
     P1},
    {"two on the bar against a strong home board",
     Position({{25, 2}, {13, 5}, {8, 3}, {6, 5}, {19, -3}, {20, -2}, {21, -2}, {22, -3}, {12, -5}}), P1},
    {"bearing off, with a gap", Position({{6, 3}, {5, 2}, {3, 4}, {2, 1}, {1, 2}, {24, -5}, {20, -10}}), P1},
    {"bearing off against a blot", Position({{0, 0}, {19, -1}, {20, -4}, {22, -3}, {24, -4}, {1, 1}, {3, 2}}), P2},
    {"the last two checkers", Position({{2, 1}, {1, 1}, {24, -15}}), P1},
    {"on the bar of player 2", Position({{0, 1}, {6, 2}, {5, 2}, {4, 2}, {3, 1}, {12, -14}}), P2},
};

TEST(MoveRulesPerft, WholeTurnsMatchASecondEnumerator) {
    size_t total = 0;
    for (const Start& start : Starts) {
        for (int die1 = 1; die1 <= 6; ++die1) {
            for (int die2 = die1; die2 <= 6; ++die2) {
                std::set<Board> game, own;
                GameTurns(start.Position, start.Mover, StartOfTurn(die1, die2), game);
                OwnTurns(FromBoard(start.Position, start.Mover), start.Mover, StartOfTurn(die1, die2), own);
                ASSERT_FALSE(game.empty());
                EXPECT_EQ(game.size(), own.size()) << start.What << ", roll " << die1 << "-" << die2;
                EXPECT_TRUE(game == own) << start.What << ", roll " << die1 << "-" << die2;
                total += game.size();
            }
        }
    }
    EXPECT_GT(total, 1000u);  // the positions do branch
}

// A few counts worked out by hand, so that both enumerators cannot be wrong together.
TEST(MoveRulesPerft, CountsWorkedOutByHand) {
    struct Case {
        const char* What;
        Board Position;
        int Die1, Die2;
        size_t Ends;
    } cases[] = {
        // Both checkers must come in, one with each die: on 19 and on 20.
        {"two on the bar, 6-5: both must enter", Position({{25, 2}, {1, 13}}), 6, 5, 1},
        {"one on the bar, all points closed", Position({{25, 1}, {1, 14}, {19, -2}, {20, -2}, {21, -2},
                                                       {22, -2}, {23, -2}, {24, -2}}),
         3, 4, 1},
        // 1-1 from points 2 and 1: 2 to 1, then both off; the turn ends with the
        // fifteenth checker off, after three of its four moves.
        {"the last two checkers, 1-1", Position({{2, 1}, {1, 1}, {24, -15}}), 1, 1, 1},
        // 2-1 for the one checker outside home: by 8 or by 9, it ends on 7 either way.
        {"one checker, two ways to one point", Position({{10, 1}, {1, 14}}), 2, 1, 1},
        // 6-1 from the opening: the 6 from 24, 13 or 8; the 1 from 24, 8 or 6 (13 to 12 and
        // 18 to 17 are held, and 2 to 1); 13 to 7 to 6 besides: 3 + 4 + 3 = 10.
        {"the opening, 6-1", Position({{24, 2}, {13, 5}, {8, 3}, {6, 5}, {1, -2}, {12, -5}, {17, -3}, {19, -5}}), 6,
         1, 10},

    };
    for (const Case& c : cases) {
        std::set<Board> game;
        GameTurns(c.Position, P1, StartOfTurn(c.Die1, c.Die2), game);
        EXPECT_EQ(game.size(), c.Ends) << c.What;
    }
}

}  // namespace
