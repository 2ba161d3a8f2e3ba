/*
 * Turns two boards' random halves into the dice of a league game, and keeps a waiting draw as
 * bytes. A half from NewDrawHalf is hashed by CommitTo, and RevealMatches makes the same digest
 * again to check the half once it is shown. DrawNumbers hashes both halves with the game and the
 * draw into a 64-byte block, from which NumbersFromStream picks its numbers; RollDice and
 * FirstMover are two uses of it. A change to a label, a byte order or a hash length changes the
 * numbers, so both boards must hash alike to agree.
 */
#include "league/dice.h"

#include <sodium.h>

#include <algorithm>
#include <cassert>
#include <stdexcept>
#include <string_view>

#include "league/keys.h"
#include "platform/binary.h"

namespace {

constexpr std::string_view CommitLabel = "tavorell league roll";
constexpr std::string_view DrawLabel = "tavorell league draw";
// The labels differ and have one length, so neither is the start of the other, and a commitment's
// input never equals a draw's: 20 + 32 = 52 bytes against 20 + 12 + 32 + 32 = 96.
static_assert(CommitLabel.size() == 20 && DrawLabel.size() == 20);

using Block = std::array<uint8_t, 64>;
static_assert(crypto_generichash_BYTES == 32 && crypto_generichash_BYTES_MAX == 64);

// libsodium starts on the first league use, never as the door starts: a door with no
// league pays nothing for it.
void StartSodium() {
    if (!SodiumReady()) throw std::runtime_error("the league's cryptography library could not start");
}

void Absorb(crypto_generichash_state& state, std::string_view text) {
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// No length goes in with the bytes, so the input stays unambiguous only while each part has a
// fixed size.
void Absorb(crypto_generichash_state& state, std::span<const uint8_t> bytes) {
    crypto_generichash_update(&state, bytes.data(), bytes.size());
}

Block NextBlock(const Block& previous) {
    Block next;
    crypto_generichash(next.data(), next.size(), previous.data(), previous.size(), nullptr, 0);
    return next;
}

}  // namespace

DrawHalf NewDrawHalf() {
    StartSodium();
    DrawHalf x;
    randombytes_buf(x.data(), x.size());
    return x;
}

Commitment CommitTo(const DrawHalf& x) {
    StartSodium();
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    Absorb(state, CommitLabel);
    Absorb(state, x);
    Commitment c;
    crypto_generichash_final(&state, c.data(), c.size());
    return c;
}

bool RevealMatches(const Commitment& commitment, const DrawHalf& x) {
    const Commitment expected = CommitTo(x);
    return sodium_memcmp(expected.data(), commitment.data(), expected.size()) == 0;
}

std::vector<int> NumbersFromStream(const Block& first, int count, int highest) {
    assert(highest >= 2 && highest <= 6);
    // Bytes from limit up are the ones a plain remainder would fold onto the low numbers.
    const int limit = 256 - 256 % highest;
    std::vector<int> numbers;
    numbers.reserve(static_cast<size_t>(std::max(count, 0)));
    Block block = first;
    size_t at = 0;
    while (static_cast<int>(numbers.size()) < count) {
        if (at == block.size()) {
            block = NextBlock(block);
            at = 0;
        }
        const int b = block[at++];
        // With highest 6, 256 % 6 is 4 and limit is 252: byte 17 gives 17 % 6 + 1 = 6, and 252 to
        // 255 are skipped. With highest 2 no byte is skipped.
        if (b < limit) numbers.push_back(b % highest + 1);
    }
    return numbers;
}

std::vector<int> DrawNumbers(uint64_t gameId, uint32_t draw, const DrawHalf& committed, const DrawHalf& answered,
                             int count, int highest) {
    StartSodium();
    std::array<uint8_t, 12> numbering;
    // The id goes in as two 32-bit parts, the low one first; the casts to signed keep the bits.
    PutI32(numbering, 0, static_cast<int32_t>(gameId & 0xFFFFFFFFu));
    PutI32(numbering, 4, static_cast<int32_t>(gameId >> 32));
    PutI32(numbering, 8, static_cast<int32_t>(draw));
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    Absorb(state, DrawLabel);
    Absorb(state, numbering);
    Absorb(state, committed);
    Absorb(state, answered);
    Block first;
    crypto_generichash_final(&state, first.data(), first.size());
    return NumbersFromStream(first, count, highest);
}

Dice RollDice(uint64_t gameId, uint32_t draw, const DrawHalf& committed, const DrawHalf& answered) {
    const std::vector<int> n = DrawNumbers(gameId, draw, committed, answered, 2, 6);
    return {n[0], n[1]};
}

int FirstMover(uint64_t gameId, const DrawHalf& committed, const DrawHalf& answered) {
    // With highest 2 the first byte decides: an even one gives 1, an odd one 2.
    return DrawNumbers(gameId, 0, committed, answered, 1, 2)[0];
}

void PackPendingDraw(const PendingDraw& pending, std::span<uint8_t, PendingDrawSize> bytes) {
    PutI32(bytes, PendingDrawAt, static_cast<int32_t>(pending.Draw));
    std::copy(pending.Committed.begin(), pending.Committed.end(), bytes.begin() + PendingCommittedAt);
    std::copy(pending.Answered.begin(), pending.Answered.end(), bytes.begin() + PendingAnsweredAt);
    PutU8(bytes, PendingHasAnswerAt, pending.HasAnswer ? 1 : 0);
}

PendingDraw UnpackPendingDraw(std::span<const uint8_t, PendingDrawSize> bytes) {
    PendingDraw pending;
    pending.Draw = static_cast<uint32_t>(GetI32(bytes, PendingDrawAt));
    std::copy_n(bytes.begin() + PendingCommittedAt, pending.Committed.size(), pending.Committed.begin());
    std::copy_n(bytes.begin() + PendingAnsweredAt, pending.Answered.size(), pending.Answered.begin());
    // A flag byte of 7 becomes true here and would pack back as 1, so WhyPendingDrawUnsound has to
    // look at the raw bytes.
    pending.HasAnswer = GetU8(bytes, PendingHasAnswerAt) != 0;
    return pending;
}

std::string WhyPendingDrawUnsound(std::span<const uint8_t, PendingDrawSize> bytes) {
    const uint8_t flag = GetU8(bytes, PendingHasAnswerAt);
    if (flag > 1) return "an answer flag of " + std::to_string(flag) + ", not 0 or 1";
    return {};
}
