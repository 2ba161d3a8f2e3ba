// The rolls of one league game as one board keeps them. Each board commits to the half
// of its own next roll before it sees the other board's half for it; the other board
// answers the commitment with a half of its own; the roll is drawn from both, and the
// board reveals its half with the turn it rolled for. Every packet of a game carries
// what is due of this: the half just used (revealed), a commitment to the next one, and
// the answer to the other board's commitment when it has not been answered yet.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "league/dice.h"

// What one packet carries of the rolls.
struct ChainMessage {
    std::optional<DrawHalf> Reveal;      // the half of the roll the sender has just used
    std::optional<Commitment> Commit;    // the sender's commitment to the half of its next roll
    std::optional<DrawHalf> Answer;      // the sender's answer to the other board's commitment
};

struct RollChain {
    uint32_t NextDraw = 1;  // the game's rolls are draws 1, 2, ... (draw 0 chose the first mover)
    // This board's half for its next roll: secret until revealed.
    DrawHalf OwnHalf{};
    bool OwnCommitSent = false;
    std::optional<DrawHalf> OwnAnswer;  // the other board's answer to it
    std::optional<DrawHalf> UsedHalf;   // a half rolled with and not yet revealed
    // The other board's commitment to its next roll, and this board's answer to it.
    std::optional<Commitment> TheirCommitment;
    std::optional<DrawHalf> TheirAnswer;
    bool TheirAnswerSent = false;
};

// A new chain: this board's first half is chosen.
RollChain StartRollChain();

// What this board's next packet carries, marked as sent.
ChainMessage NextChainMessage(RollChain& chain);

// This board's roll, once the other board has answered its commitment: drawn from both
// halves, and the half kept for revealing. Nothing when no answer has come yet.
std::optional<Dice> TakeOwnRoll(RollChain& chain, uint64_t gameId);

// What the other board's packet carried of the rolls, taken in. The roll it revealed
// comes back in theirRoll. The reason when the packet breaks the chain: a reveal that
// does not match its commitment, a reveal or an answer nobody asked for, a second
// commitment while one is open.
std::string TakeChainMessage(RollChain& chain, const ChainMessage& message, uint64_t gameId,
                             std::optional<Dice>& theirRoll);
