// The rolls of a league game between two boards that each keep their own chain and see
// only the other's packets.
#include "league/roll_chain.h"

#include <gtest/gtest.h>

namespace {

constexpr uint64_t GameId = 0x0007000000000001;

struct Boards {
    RollChain A = StartRollChain();  // the creator's board, to move first here
    RollChain B = StartRollChain();

    // A packet from one board taken by the other; what it revealed of a roll.
    static std::optional<Dice> Send(RollChain& from, RollChain& to) {
        const ChainMessage message = NextChainMessage(from);
        std::optional<Dice> revealed;
        EXPECT_EQ(TakeChainMessage(to, message, GameId, revealed), "");
        return revealed;
    }
};

bool Same(const Dice& a, const Dice& b) { return a.Die1 == b.Die1 && a.Die2 == b.Die2; }

TEST(LeagueRollChain, BothBoardsSeeTheSameRollsTurnAfterTurn) {
    Boards boards;
    // Create: A commits. Join: B answers and commits. A's first packet after: answers B.
    EXPECT_FALSE(Boards::Send(boards.A, boards.B));
    EXPECT_FALSE(TakeOwnRoll(boards.B, GameId));  // B's commitment has no answer yet
    EXPECT_FALSE(Boards::Send(boards.B, boards.A));
    int sixes = 0;
    for (int turn = 0; turn < 200; ++turn) {
        RollChain& mover = turn % 2 == 0 ? boards.A : boards.B;
        RollChain& other = turn % 2 == 0 ? boards.B : boards.A;
        const uint32_t draw = mover.NextDraw;
        ASSERT_EQ(other.NextDraw, draw) << turn;
        const std::optional<Dice> rolled = TakeOwnRoll(mover, GameId);
        ASSERT_TRUE(rolled) << turn;
        EXPECT_FALSE(TakeOwnRoll(mover, GameId));  // one roll a turn
        // The turn's packet reveals the half: the other board draws the same dice.
        const std::optional<Dice> seen = Boards::Send(mover, other);
        ASSERT_TRUE(seen) << turn;
        EXPECT_TRUE(Same(*seen, *rolled)) << turn;
        EXPECT_EQ(mover.NextDraw, draw + 1);
        EXPECT_EQ(other.NextDraw, draw + 1);
        sixes += rolled->Die1 == 6;
    }
    EXPECT_GT(sixes, 10);  // the rolls are the dice's, not one value over and over
}

TEST(LeagueRollChain, APacketThatBreaksTheChainIsRefusedAndChangesNothing) {
    Boards boards;
    Boards::Send(boards.A, boards.B);
    Boards::Send(boards.B, boards.A);
    ASSERT_TRUE(TakeOwnRoll(boards.A, GameId));
    const ChainMessage honest = NextChainMessage(boards.A);
    const RollChain before = boards.B;
    std::optional<Dice> roll;

    struct Case {
        const char* What;
        ChainMessage Message;
        std::string Problem;
    };
    ChainMessage otherHalf = honest;
    (*otherHalf.Reveal)[0] ^= 1;  // a half chosen after seeing the answer
    ChainMessage secondCommit = honest;
    secondCommit.Reveal.reset();  // keeps the open commitment open, and commits again
    const Case cases[] = {
        {"a reveal of another half", otherHalf, "the revealed half is not the one committed to"},
        {"a second commitment", secondCommit, "a second commitment while one is open"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TakeChainMessage(boards.B, c.Message, GameId, roll), c.Problem) << c.What;
        EXPECT_FALSE(roll) << c.What;
        EXPECT_EQ(boards.B.NextDraw, before.NextDraw) << c.What;
        EXPECT_TRUE(boards.B.TheirCommitment.has_value()) << c.What;
    }
    // The honest packet is taken, and the same packet again is refused: its reveal has
    // no open commitment any more.
    ASSERT_EQ(TakeChainMessage(boards.B, honest, GameId, roll), "");
    ASSERT_TRUE(roll);
    std::optional<Dice> again;
    EXPECT_EQ(TakeChainMessage(boards.B, honest, GameId, again), "a roll revealed that was never answered");
    // B's commitment is answered now: another answer is nobody's.
    ChainMessage unasked;
    unasked.Answer = DrawHalf{};
    EXPECT_EQ(TakeChainMessage(boards.B, unasked, GameId, again), "an answer to no open commitment");
}

}  // namespace
