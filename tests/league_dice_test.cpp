// The dice two boards draw together: the pinned commitment and rolls, the fairness of
// the numbers, the bytes passed over, and a pending draw as the game's file keeps it.
#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "league/dice.h"

namespace {

using Block = std::array<uint8_t, 64>;

DrawHalf Counting(uint8_t first) {
    DrawHalf h;
    for (size_t i = 0; i < h.size(); ++i) h[i] = static_cast<uint8_t>(first + i);
    return h;
}

const DrawHalf X = Counting(0x01);  // 01 02 .. 20
const DrawHalf Y = Counting(0xA0);  // A0 A1 .. BF

std::string Hex(std::span<const uint8_t> bytes) {
    std::string text;
    char two[3];
    for (uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

// The first block of a draw's stream, put together here byte by byte rather than by
// the code under test.
Block RawStream(uint64_t gameId, uint32_t draw, const DrawHalf& committed, const DrawHalf& answered) {
    std::vector<uint8_t> input;
    for (char c : std::string("tavorell league draw")) input.push_back(static_cast<uint8_t>(c));
    for (int i = 0; i < 8; ++i) input.push_back(static_cast<uint8_t>(gameId >> (8 * i)));
    for (int i = 0; i < 4; ++i) input.push_back(static_cast<uint8_t>(draw >> (8 * i)));
    input.insert(input.end(), committed.begin(), committed.end());
    input.insert(input.end(), answered.begin(), answered.end());
    EXPECT_EQ(input.size(), 20u + 8 + 4 + 64);
    Block out;
    EXPECT_GE(sodium_init(), 0);
    crypto_generichash(out.data(), out.size(), input.data(), input.size(), nullptr, 0);
    return out;
}

Block Digest(const Block& previous) {
    Block out;
    EXPECT_GE(sodium_init(), 0);
    crypto_generichash(out.data(), out.size(), previous.data(), previous.size(), nullptr, 0);
    return out;
}

TEST(LeagueDice, CommitmentsArePinned) {
    EXPECT_EQ(Hex(CommitTo(X)), "0f23dc02ead64bdf3cffba641520a1248f426d6ac35b0dc3970ffbf51927a801");
    EXPECT_EQ(Hex(CommitTo(Y)), "af68fb42d9baa407abaaea8662b2467a01f328a08fd2d4e30bc9fdd23e278b74");
}

TEST(LeagueDice, RollsAndFirstMoverArePinned) {
    struct Case {
        uint64_t GameId;
        std::array<Dice, 6> Rolls;  // draws 0..5
        int First, FirstSwapped;    // FirstMover of (X, Y) and of (Y, X)
    };
    const Case cases[] = {
        {1, {{{3, 4}, {5, 5}, {1, 1}, {5, 1}, {1, 2}, {6, 6}}}, 1, 2},
        {0x0123456789ABCDEF, {{{3, 5}, {5, 6}, {1, 3}, {3, 6}, {6, 2}, {1, 1}}}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.GameId);
        for (uint32_t draw = 0; draw < c.Rolls.size(); ++draw) {
            const Dice d = RollDice(c.GameId, draw, X, Y);
            EXPECT_EQ(d.Die1, c.Rolls[draw].Die1) << "draw " << draw;
            EXPECT_EQ(d.Die2, c.Rolls[draw].Die2) << "draw " << draw;
        }
        EXPECT_EQ(FirstMover(c.GameId, X, Y), c.First);
        EXPECT_EQ(FirstMover(c.GameId, Y, X), c.FirstSwapped);
    }
}

TEST(LeagueDice, SameInputsSameNumbersAndEveryInputCounts) {
    const std::vector<int> base = DrawNumbers(77, 9, X, Y, 16, 6);
    ASSERT_EQ(base.size(), 16u);
    EXPECT_EQ(DrawNumbers(77, 9, X, Y, 16, 6), base);
    // A shorter draw is the start of the longer one, and a roll is its first two numbers.
    EXPECT_EQ(DrawNumbers(77, 9, X, Y, 3, 6), std::vector<int>(base.begin(), base.begin() + 3));
    const Dice roll = RollDice(77, 9, X, Y);
    EXPECT_EQ(roll.Die1, base[0]);
    EXPECT_EQ(roll.Die2, base[1]);

    DrawHalf otherX = X, otherY = Y;
    otherX[31] ^= 0x80;
    otherY[0] ^= 0x01;
    // 16 dice alike by chance: 6^-16.
    EXPECT_NE(DrawNumbers(78, 9, X, Y, 16, 6), base) << "game id";
    EXPECT_NE(DrawNumbers(77 | (uint64_t{1} << 63), 9, X, Y, 16, 6), base) << "high byte of the game id";
    EXPECT_NE(DrawNumbers(77, 10, X, Y, 16, 6), base) << "draw";
    EXPECT_NE(DrawNumbers(77, 9 | (uint32_t{1} << 31), X, Y, 16, 6), base) << "high byte of the draw";
    EXPECT_NE(DrawNumbers(77, 9, otherX, Y, 16, 6), base) << "committed half";
    EXPECT_NE(DrawNumbers(77, 9, X, otherY, 16, 6), base) << "answered half";
    EXPECT_NE(DrawNumbers(77, 9, Y, X, 16, 6), base) << "halves swapped";
}

TEST(LeagueDice, CommitmentBindsEveryBitAndRevealChecksIt) {
    const Commitment c = CommitTo(X);
    EXPECT_EQ(CommitTo(X), c);
    EXPECT_TRUE(RevealMatches(c, X));
    EXPECT_FALSE(RevealMatches(c, Y));
    for (size_t bit = 0; bit < 8 * X.size(); ++bit) {
        DrawHalf flipped = X;
        flipped[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        EXPECT_NE(CommitTo(flipped), c) << "bit " << bit;
        EXPECT_FALSE(RevealMatches(c, flipped)) << "bit " << bit;
    }
    Commitment tampered = c;
    tampered[31] ^= 0x01;
    EXPECT_FALSE(RevealMatches(tampered, X));
}

TEST(LeagueDice, NewHalvesDiffer) {
    const DrawHalf a = NewDrawHalf(), b = NewDrawHalf();
    EXPECT_NE(a, b);
    EXPECT_TRUE(RevealMatches(CommitTo(a), a));
}

// 60,000 dice from 30,000 rolls with fresh halves: each face is binomial with n = 60,000
// and p = 1/6, so 10,000 with sigma = sqrt(60000 * 1/6 * 5/6) = 91.3; the bound of
// 5 sigma (457) fails a fair die about once in a million runs. Doubles (p = 1/6 of 30,000
// rolls: 5,000, sigma 64.5) catch a second die that follows the first. FirstMover over
// 60,000 draws: 30,000 each, sigma = sqrt(60000 / 4) = 122.5, bound 613.
TEST(LeagueDice, FacesAndFirstMoversComeEquallyOften) {
    std::array<int, 7> faces{};
    int doubles = 0;
    for (int i = 0; i < 30000; ++i) {
        const Dice d = RollDice(static_cast<uint64_t>(i), 1, NewDrawHalf(), NewDrawHalf());
        ASSERT_TRUE(d.Die1 >= 1 && d.Die1 <= 6 && d.Die2 >= 1 && d.Die2 <= 6) << d.Die1 << " " << d.Die2;
        ++faces[d.Die1];
        ++faces[d.Die2];
        doubles += d.Die1 == d.Die2;
    }
    const double faceBound = 5 * std::sqrt(60000.0 / 6 * 5 / 6);
    for (int face = 1; face <= 6; ++face) EXPECT_NEAR(faces[face], 10000, faceBound) << "face " << face;
    EXPECT_NEAR(doubles, 5000, 5 * std::sqrt(30000.0 / 6 * 5 / 6));

    std::array<int, 3> movers{};
    for (int i = 0; i < 60000; ++i) {
        const int m = FirstMover(static_cast<uint64_t>(i), NewDrawHalf(), NewDrawHalf());
        ASSERT_TRUE(m == 1 || m == 2) << m;
        ++movers[m];
    }
    EXPECT_NEAR(movers[1], 30000, 5 * std::sqrt(60000.0 / 4));
    EXPECT_EQ(movers[1] + movers[2], 60000);
}

// A stream whose first byte is 252..255 must not give a die of that byte: 252..255 would
// otherwise make 1..4 likelier than 5 and 6.
TEST(LeagueDice, RollPassesOverBytesThatWouldFavourLowFaces) {
    uint32_t draw = 1;
    Block raw;
    for (;; ++draw) {
        raw = RawStream(42, draw, X, Y);
        if (raw[0] >= 252) break;
        ASSERT_LT(draw, 5000u) << "no stream starting at 252 or above in 5000 draws";
    }
    std::vector<int> expected;
    for (size_t i = 1; i < raw.size() && expected.size() < 2; ++i)
        if (raw[i] < 252) expected.push_back(raw[i] % 6 + 1);
    ASSERT_EQ(expected.size(), 2u);
    const Dice d = RollDice(42, draw, X, Y);
    EXPECT_EQ(d.Die1, expected[0]) << "draw " << draw << " first byte " << int(raw[0]);
    EXPECT_EQ(d.Die2, expected[1]);
}

// For each range the byte just below the largest multiple of highest is taken and the
// byte at it (where there is one under 256) is passed over.
TEST(LeagueDice, StreamTakesBytesUpToTheLargestMultiple) {
    struct Case {
        int Highest;
        int Limit;  // 256 - 256 % highest
    };
    for (const Case c : {Case{2, 256}, Case{3, 255}, Case{4, 256}, Case{5, 255}, Case{6, 252}}) {
        SCOPED_TRACE(c.Highest);
        Block block{};  // zeros: each gives 1
        size_t at = 0;
        for (int b = c.Limit; b < 256; ++b) block[at++] = static_cast<uint8_t>(b);
        block[at] = static_cast<uint8_t>(c.Limit - 1);
        const std::vector<int> n = NumbersFromStream(block, 3, c.Highest);
        EXPECT_EQ(n, (std::vector<int>{c.Highest, 1, 1}));
    }
}

// A block of 0xFF gives nothing where 255 is passed over (3, 5, 6), so every number comes
// from the digest of that block; where 255 is taken (2, 4) 64 numbers come from it and
// the 65th on from the digest.
TEST(LeagueDice, StreamGoesOnWithTheDigestOfTheBlockBefore) {
    Block ones;
    ones.fill(0xFF);
    const Block next = Digest(ones);
    for (int highest : {3, 5, 6}) {
        SCOPED_TRACE(highest);
        std::vector<int> expected;
        for (uint8_t b : next)
            if (b < 256 - 256 % highest && expected.size() < 8) expected.push_back(b % highest + 1);
        ASSERT_EQ(expected.size(), 8u);
        EXPECT_EQ(NumbersFromStream(ones, 8, highest), expected);
    }
    for (int highest : {2, 4}) {
        SCOPED_TRACE(highest);
        std::vector<int> expected(64, highest);
        for (size_t i = 0; i < 10; ++i) expected.push_back(next[i] % highest + 1);
        EXPECT_EQ(NumbersFromStream(ones, 74, highest), expected);
    }
    // A third block: 130 numbers of 2 need the digest of the digest.
    const Block third = Digest(next);
    const std::vector<int> numbers = NumbersFromStream(ones, 130, 2);
    ASSERT_EQ(numbers.size(), 130u);
    EXPECT_EQ(numbers[128], third[0] % 2 + 1);
    EXPECT_EQ(numbers[129], third[1] % 2 + 1);
}

TEST(LeagueDice, PendingDrawLayout) {
    PendingDraw p;
    p.Draw = 0x04030201;
    p.Committed = Counting(0x10);
    p.Answered = Counting(0x40);
    p.HasAnswer = true;

    std::array<uint8_t, PendingDrawSize> expected{};
    expected[0] = 0x01, expected[1] = 0x02, expected[2] = 0x03, expected[3] = 0x04;
    for (size_t i = 0; i < 32; ++i) expected[4 + i] = static_cast<uint8_t>(0x10 + i);
    for (size_t i = 0; i < 32; ++i) expected[36 + i] = static_cast<uint8_t>(0x40 + i);
    expected[68] = 1;

    std::array<uint8_t, PendingDrawSize> bytes;
    bytes.fill(0xEE);
    PackPendingDraw(p, bytes);
    EXPECT_EQ(Hex(bytes), Hex(expected));
    const PendingDraw back = UnpackPendingDraw(bytes);
    EXPECT_EQ(back.Draw, p.Draw);
    EXPECT_EQ(back.Committed, p.Committed);
    EXPECT_EQ(back.Answered, p.Answered);
    EXPECT_TRUE(back.HasAnswer);
    EXPECT_EQ(WhyPendingDrawUnsound(bytes), "");

    // Waiting for the answer: the flag is 0, and the answer's bytes stay as they were.
    p.HasAnswer = false;
    PackPendingDraw(p, bytes);
    expected[68] = 0;
    EXPECT_EQ(Hex(bytes), Hex(expected));
    EXPECT_FALSE(UnpackPendingDraw(bytes).HasAnswer);
    EXPECT_EQ(UnpackPendingDraw(bytes).Answered, p.Answered);

    bytes[68] = 2;
    EXPECT_EQ(WhyPendingDrawUnsound(bytes), "an answer flag of 2, not 0 or 1");
}

}  // namespace
