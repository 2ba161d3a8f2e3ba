/*
 * Carries each roll through commitment, answer, draw and reveal, with the state in RollChain. For
 * this board's roll, NextChainMessage commits, TakeChainMessage stores the answer, TakeOwnRoll
 * draws, and the following NextChainMessage reveals. The other board's roll is drawn here when its
 * reveal arrives. NextDraw counts both boards' rolls, so the two must take them in the same order.
 */
#include "league/roll_chain.h"

RollChain StartRollChain() {
    RollChain chain;
    chain.OwnHalf = NewDrawHalf();
    return chain;
}

// Each part goes out once: a second call straight after gives an empty message.
ChainMessage NextChainMessage(RollChain& chain) {
    ChainMessage message;
    if (chain.UsedHalf) {
        message.Reveal = chain.UsedHalf;
        chain.UsedHalf.reset();
    }
    if (!chain.OwnCommitSent) {
        message.Commit = CommitTo(chain.OwnHalf);
        chain.OwnCommitSent = true;
    }
    if (chain.TheirCommitment && !chain.TheirAnswerSent) {
        chain.TheirAnswer = NewDrawHalf();
        message.Answer = chain.TheirAnswer;
        chain.TheirAnswerSent = true;
    }
    return message;
}

std::optional<Dice> TakeOwnRoll(RollChain& chain, uint64_t gameId) {
    // A half rolled with and not yet revealed would be lost by a second roll.
    if (!chain.OwnAnswer || chain.UsedHalf) return std::nullopt;
    const Dice dice = RollDice(gameId, chain.NextDraw, chain.OwnHalf, *chain.OwnAnswer);
    ++chain.NextDraw;
    // The half must be kept before a new one replaces it, or the roll could not be revealed.
    chain.UsedHalf = chain.OwnHalf;
    chain.OwnHalf = NewDrawHalf();
    chain.OwnCommitSent = false;
    chain.OwnAnswer.reset();
    return dice;
}

std::string TakeChainMessage(RollChain& chain, const ChainMessage& message, uint64_t gameId,
                             std::optional<Dice>& theirRoll) {
    // Worked on a copy: a packet that breaks the chain changes nothing of it.
    RollChain next = chain;
    std::optional<Dice> roll;
    // The reveal comes first because it closes the open commitment, letting the same packet carry
    // the next one.
    if (message.Reveal) {
        if (!next.TheirCommitment || !next.TheirAnswerSent) return "a roll revealed that was never answered";
        if (!RevealMatches(*next.TheirCommitment, *message.Reveal))
            return "the revealed half is not the one committed to";
        // The roller's half goes before the answer, as in TakeOwnRoll.
        roll = RollDice(gameId, next.NextDraw, *message.Reveal, *next.TheirAnswer);
        ++next.NextDraw;
        next.TheirCommitment.reset();
        next.TheirAnswer.reset();
        next.TheirAnswerSent = false;
    }
    if (message.Commit) {
        if (next.TheirCommitment) return "a second commitment while one is open";
        next.TheirCommitment = message.Commit;
    }
    if (message.Answer) {
        if (!next.OwnCommitSent || next.OwnAnswer) return "an answer to no open commitment";
        next.OwnAnswer = message.Answer;
    }
    chain = next;
    // Without a reveal this clears theirRoll; a refused packet leaves it untouched.
    theirRoll = roll;
    return {};
}
