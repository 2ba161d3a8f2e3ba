// A league turn re-played by the receiving board: exactly the turns this door lets a
// caller make are taken.
#include "league/replay.h"

#include <gtest/gtest.h>

#include <random>

#include "play/move_rules.h"
#include "support/positions.h"
#include "support/random_turn.h"

namespace {

constexpr Side P1 = Side::Player1;
constexpr Side P2 = Side::Player2;

TEST(LeagueReplay, TurnsAreTakenExactlyAsTheDoorLetsACallerMakeThem) {
    struct Case {
        const char* What;
        Board Before;
        int Die1, Die2;
        std::vector<PlayedMove> Moves;
        std::string Problem;
    } cases[] = {
        {"the 3-1 opening, 8/5 6/5", Start(), 3, 1, {{8, 5}, {6, 5}}, ""},
        {"a die's move left unmade", Start(), 3, 1, {{8, 5}}, "a move the roll allowed was not made"},
        {"a third move of a plain roll", Start(), 3, 1, {{8, 5}, {6, 5}, {13, 12}},
         "move 3: more moves than the roll gives"},
        {"four pips with 3 and 1 in one move", Start(), 3, 1, {{8, 4}, {6, 5}}, "move 1: no die left for it"},
        {"the same die twice", Start(), 3, 1, {{8, 5}, {6, 3}}, "move 2: no die left for it"},
        {"from a point without his checker", Start(), 3, 1, {{7, 4}, {6, 5}},
         "move 1: no checker of the mover's to move from there"},
        {"onto the opponent's point", Start(), 6, 5, {{13, 7}, {13, 8}}, ""},
        {"onto a blocked point", Start(), 6, 5, {{24, 18}, {24, 19}}, "move 2: no die left for it"},
        {"double sixes, four moves", Start(), 6, 6, {{24, 18}, {24, 18}, {13, 7}, {13, 7}}, ""},
        {"double sixes, three moves", Start(), 6, 6, {{24, 18}, {24, 18}, {13, 7}},
         "a move the roll allowed was not made"},
        {"a point while one is on the bar", Position({{25, 1}, {13, 14}, {1, -2}}), 3, 1, {{13, 10}, {25, 24}},
         "move 1: no checker of the mover's to move from there"},
        {"in from the bar first", Position({{25, 1}, {13, 14}, {1, -2}}), 3, 1, {{25, 22}, {13, 12}}, ""},
        // Shut out: every entry point blocked, so the turn is over without a move.
        {"dancing on the bar", Position({{25, 1}, {13, 14}, {24, -2}, {23, -2}, {22, -2}, {21, -2}, {20, -2}, {19, -2}}),
         3, 1, {}, ""},
        {"a move where none was possible",
         Position({{25, 1}, {13, 14}, {24, -2}, {23, -2}, {22, -2}, {21, -2}, {20, -2}, {19, -2}}), 3, 1,
         {{13, 10}}, "move 1: the roll allowed no further move"},
        // The last checker off ends the turn even with a die left.
        {"the last checker off", Position({{2, 1}, {12, -15}}), 6, 5, {{2, OffCode}}, ""},
        {"a move after the last checker off", Position({{2, 1}, {12, -15}}), 6, 5, {{2, OffCode}, {1, OffCode}},
         "move 2: more moves than the roll gives"},
        {"no such cell", Start(), 3, 1, {{30, 27}, {6, 5}}, "move 1: no such move"},
        {"a die of 7", Start(), 7, 1, {{8, 1}}, "no roll of two dice"},
    };
    for (const Case& c : cases) {
        const TurnReplay replay = ReplayTurn(c.Before, P1, c.Die1, c.Die2, c.Moves);
        EXPECT_EQ(replay.Problem, c.Problem) << c.What;
        // Player 2 on the mirrored board: the same rule, the same answer.
        std::vector<PlayedMove> mirrored;
        for (const PlayedMove& m : c.Moves) mirrored.push_back({m.From > 25 ? m.From : MirrorCell(m.From), MirrorCell(m.To)});
        const TurnReplay other = ReplayTurn(Mirror(c.Before), P2, c.Die1, c.Die2, mirrored);
        EXPECT_EQ(other.Problem, c.Problem) << c.What << " (player 2)";
        if (c.Problem.empty()) {
            EXPECT_EQ(Mirror(replay.After), other.After) << c.What;
        }
    }
    const TurnReplay opening = ReplayTurn(Start(), P1, 3, 1, {{8, 5}, {6, 5}});
    Board expected = Start();
    expected[8] = 2;
    expected[6] = 4;
    expected[5] = 2;
    EXPECT_EQ(opening.After, expected);
}

// Random games played as the door's move entry plays them (any legal move while one
// is possible and moves are left): every such turn is taken, with the board the door
// would have; the same turn without its last move is refused whenever that move was
// one the roll allowed.
TEST(LeagueReplay, EveryTurnTheDoorsRulesAllowIsTakenAndNoShorterOne) {
    std::mt19937 random(20261217);
    int turns = 0, shortened = 0;
    for (int game = 0; game < 200; ++game) {
        Board board = Start();
        Side side = P1;
        for (int turn = 0; turn < 200 && BorneOff(board, P1) < 15 && BorneOff(board, P2) < 15; ++turn) {
            const int die1 = static_cast<int>(random() % 6) + 1, die2 = static_cast<int>(random() % 6) + 1;
            Board played = board;
            std::vector<PlayedMove> moves = RandomTurn(played, side, die1, die2, random);
            const TurnReplay replay = ReplayTurn(board, side, die1, die2, moves);
            ASSERT_EQ(replay.Problem, "") << "game " << game << " turn " << turn;
            ASSERT_EQ(replay.After, played);
            ++turns;
            if (!moves.empty() && BorneOff(played, side) < CheckersPerSide) {
                moves.pop_back();
                EXPECT_EQ(ReplayTurn(board, side, die1, die2, moves).Problem, "a move the roll allowed was not made");
                ++shortened;
            }
            board = played;
            side = side == P1 ? P2 : P1;
        }
    }
    EXPECT_GT(turns, 10000);
    EXPECT_GT(shortened, 5000);
}

}  // namespace
