// The chance of a league game, drawn by two boards together so that neither alone can
// choose or foresee it. For each draw one board picks a half and first sends only its
// commitment; the other board answers with a half of its own; the first board then
// reveals its half, which the other checks against the commitment. The numbers come
// from both halves, the game and the draw's number, so both boards compute the same.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using DrawHalf = std::array<uint8_t, 32>;
using Commitment = std::array<uint8_t, 32>;

// 32 bytes from the system's secure source.
DrawHalf NewDrawHalf();

// The digest a board sends before its half: it binds the board to x without showing it.
Commitment CommitTo(const DrawHalf& x);
// Whether the revealed x is the half the commitment was made to (compared in constant time).
bool RevealMatches(const Commitment& commitment, const DrawHalf& x);

// count numbers, each from 1 to highest (2..6) and each as likely as the others, of draw
// number draw of the game. committed is the half that was first sent as a commitment,
// answered the half sent back in the clear.
std::vector<int> DrawNumbers(uint64_t gameId, uint32_t draw, const DrawHalf& committed, const DrawHalf& answered,
                             int count, int highest);

struct Dice {
    int Die1 = 0, Die2 = 0;
};

// The roll of a draw; draw 0 settles who moves first, the rolls of the game are draws
// 1, 2 ... in the order the game uses them.
Dice RollDice(uint64_t gameId, uint32_t draw, const DrawHalf& committed, const DrawHalf& answered);
// 1 when the first player moves first, 2 when the second does.
int FirstMover(uint64_t gameId, const DrawHalf& committed, const DrawHalf& answered);

// The numbers of a stream that starts with the 64 bytes of first and goes on, 64 bytes at
// a time, with the digest of the 64 bytes before. A byte that would favour the low numbers
// (one at or above the largest multiple of highest) is passed over. Exposed for tests,
// which feed it a block no number can come from.
std::vector<int> NumbersFromStream(const std::array<uint8_t, 64>& first, int count, int highest);

// A draw a game is waiting on, as the game's file keeps it: the commitment received or
// sent, and the answer once there is one.
struct PendingDraw {
    uint32_t Draw = 0;
    Commitment Committed{};
    DrawHalf Answered{};
    bool HasAnswer = false;
};

constexpr size_t PendingDrawAt = 0;
constexpr size_t PendingCommittedAt = PendingDrawAt + 4;
constexpr size_t PendingAnsweredAt = PendingCommittedAt + 32;
constexpr size_t PendingHasAnswerAt = PendingAnsweredAt + 32;
constexpr size_t PendingDrawSize = 69;
static_assert(PendingHasAnswerAt + 1 == PendingDrawSize);

// The answer's bytes are kept as they are even without an answer, so that a record read
// back packs to the same bytes.
void PackPendingDraw(const PendingDraw& pending, std::span<uint8_t, PendingDrawSize> bytes);
// Any flag byte but 0 reads as an answer there; WhyPendingDrawUnsound tells such a record.
PendingDraw UnpackPendingDraw(std::span<const uint8_t, PendingDrawSize> bytes);
// What is wrong with the record, in words for the operator; empty when nothing is.
std::string WhyPendingDrawUnsound(std::span<const uint8_t, PendingDrawSize> bytes);
