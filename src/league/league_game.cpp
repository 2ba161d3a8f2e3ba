/*
 * Packs a LeagueGame into the 797 bytes of its file, reads it back with checks, and tells which
 * board and name belong to a side. PackLeagueGame checks nothing; UnpackLeagueGame does all the
 * judging. Both use the same offsets and walk the chain in the same order, so a change to one
 * needs the same change in the other. Unpacking fills a game of its own and moves it out at the
 * end, so refused bytes leave the caller's game as it was.
 */
#include "league/league_game.h"

#include <algorithm>

#include "league/league_config.h"
#include "platform/binary.h"

namespace {

constexpr std::array<uint8_t, 4> LeagueMagic = {'T', 'V', 'L', 'G'};
// Any other number is refused on reading, so a change of layout under the same number would be
// read as the old one.
constexpr uint8_t LeagueGameVersion = 1;

// Writes 32 bytes with no check of the range; the caller's at + 32 must lie within bytes.
void PutHalf(std::span<uint8_t> bytes, size_t at, const std::array<uint8_t, 32>& half) {
    std::copy(half.begin(), half.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

std::array<uint8_t, 32> GetHalf(std::span<const uint8_t> bytes, size_t at) {
    std::array<uint8_t, 32> half{};
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), half.size(), half.begin());
    return half;
}

// Takes 33 bytes whether or not the half is there, so what follows keeps its place. The flag tells
// an absent half, stored as zeros, from a real one.
void PutMaybeHalf(std::span<uint8_t> bytes, size_t at, const std::optional<std::array<uint8_t, 32>>& half) {
    PutU8(bytes, at, half ? 1 : 0);
    PutHalf(bytes, at + 1, half.value_or(std::array<uint8_t, 32>{}));
}

// A flag byte other than 0 or 1 makes the record unsound; reported by the caller.
bool GetMaybeHalf(std::span<const uint8_t> bytes, size_t at, std::optional<std::array<uint8_t, 32>>& half) {
    const uint8_t flag = GetU8(bytes, at);
    half.reset();
    if (flag == 1) half = GetHalf(bytes, at + 1);
    return flag <= 1;
}

// A board's name as the record holds it: empty, or a name a board may have.
bool SoundBoardName(const std::string& name) { return name.empty() || IsBoardName(name); }

}  // namespace

uint16_t BoardOfSide(const LeagueGame& game, Side side) {
    return side == Side::Player1 ? game.CreatorBoard : game.JoinerBoard;
}

std::string LeaguePlayerName(const LeagueGame& game, Side side) {
    const std::string& name = side == Side::Player1 ? game.Game.Player1 : game.Game.Player2;
    const std::string& board = side == Side::Player1 ? game.CreatorBoardName : game.JoinerBoardName;
    return name + "@" + board;
}

// LocalSide 0 also gives the creator's board: where this board has no player, the other board is
// the one that announced the game.
uint16_t OtherBoard(const LeagueGame& game) { return game.LocalSide == 1 ? game.JoinerBoard : game.CreatorBoard; }

LeagueGameBytes PackLeagueGame(const LeagueGame& game) {
    LeagueGameBytes bytes{};
    const GameRecordBytes record = PackGame(game.Game);
    std::copy(record.begin(), record.end(), bytes.begin());
    std::copy(LeagueMagic.begin(), LeagueMagic.end(), bytes.begin() + LeagueMagicAt);
    PutU8(bytes, LeagueVersionAt, LeagueGameVersion);
    PutU8(bytes, LeaguePhaseAt, static_cast<uint8_t>(game.Phase));
    PutU8(bytes, LeagueLocalSideAt, game.LocalSide);
    PutU8(bytes, LeagueFirstMoverAt, game.FirstMover);
    PutU64(bytes, LeagueIdAt, game.Id);
    PutU16(bytes, LeagueCreatorBoardAt, game.CreatorBoard);
    PutU16(bytes, LeagueJoinerBoardAt, game.JoinerBoard);
    // The offsets in the header leave 1 + 20 bytes for each name, with the 20 written out, so a
    // larger BoardNameMost would need new offsets.
    PutText(bytes, LeagueCreatorNameAt, BoardNameMost, game.CreatorBoardName);
    PutText(bytes, LeagueJoinerNameAt, BoardNameMost, game.JoinerBoardName);
    PutU32(bytes, LeagueSentAt, game.Sent);
    PutU32(bytes, LeagueTakenAt, game.Taken);
    PutU64(bytes, LeagueLastSentAt, game.LastSent);
    PutU64(bytes, LeagueLastHeardAt, game.LastHeard);
    PutU64(bytes, LeagueLastAskedAt, game.LastAsked);
    PutHalf(bytes, LeagueFirstCommitAt, game.FirstCommit);
    PutHalf(bytes, LeagueFirstHalfAt, game.FirstHalf);
    PutHalf(bytes, LeagueFirstAnswerAt, game.FirstAnswer);
    const RollChain& chain = game.Chain;
    // From here the place is counted along: the draw at 627, the own half at 631, its flag at 663,
    // four optional halves from 664, and the last flag at 796, the final byte.
    size_t at = LeagueChainAt;
    PutU32(bytes, at, chain.NextDraw);
    PutHalf(bytes, at + 4, chain.OwnHalf);
    PutU8(bytes, at + 36, chain.OwnCommitSent ? 1 : 0);
    at += 37;
    // This order is the file's order, and UnpackLeagueGame lists the same four in it.
    for (const auto* half : {&chain.OwnAnswer, &chain.UsedHalf, &chain.TheirCommitment, &chain.TheirAnswer}) {
        PutMaybeHalf(bytes, at, *half);
        at += 33;
    }
    PutU8(bytes, at, chain.TheirAnswerSent ? 1 : 0);
    return bytes;
}

std::string UnpackLeagueGame(std::span<const uint8_t> bytes, LeagueGame& game) {
    // Comes first because everything below reads at fixed offsets.
    if (bytes.size() != LeagueGameSize)
        return "a league game is " + std::to_string(LeagueGameSize) + " bytes, not " + std::to_string(bytes.size());
    if (!std::equal(LeagueMagic.begin(), LeagueMagic.end(), bytes.begin() + LeagueMagicAt))
        return "no league game";
    if (GetU8(bytes, LeagueVersionAt) != LeagueGameVersion) return "a league game of an unknown version";
    LeagueGame read;
    GameRecordBytes record{};
    std::copy_n(bytes.begin(), GameRecordSize, record.begin());
    read.Game = UnpackGame(record);
    const uint8_t phase = GetU8(bytes, LeaguePhaseAt);
    // Checked before the cast, so Phase holds a named value. The bounds must follow LeaguePhase
    // when a phase is added.
    if (phase < 1 || phase > 5) return "the league game's phase is " + std::to_string(phase);
    read.Phase = static_cast<LeaguePhase>(phase);
    read.LocalSide = GetU8(bytes, LeagueLocalSideAt);
    read.FirstMover = GetU8(bytes, LeagueFirstMoverAt);
    // 0 is good in both: no player of this board, or no first mover drawn yet.
    if (read.LocalSide > 2 || read.FirstMover > 2) return "the league game names a player 3 or more";
    read.Id = GetU64(bytes, LeagueIdAt);
    read.CreatorBoard = GetU16(bytes, LeagueCreatorBoardAt);
    read.JoinerBoard = GetU16(bytes, LeagueJoinerBoardAt);
    read.CreatorBoardName = GetText(bytes, LeagueCreatorNameAt, BoardNameMost);
    read.JoinerBoardName = GetText(bytes, LeagueJoinerNameAt, BoardNameMost);
    if (!SoundBoardName(read.CreatorBoardName) || !SoundBoardName(read.JoinerBoardName))
        return "a board's name in the league game is not one a board may have";
    // The joiner's board may be 0, as a game has none until someone joins. Id 0 is refused because
    // QueuePacket takes it to mean a packet of no game.
    if (read.Id == 0 || read.CreatorBoard == 0) return "the league game has no id or no board";
    read.Sent = GetU32(bytes, LeagueSentAt);
    read.Taken = GetU32(bytes, LeagueTakenAt);
    read.LastSent = GetU64(bytes, LeagueLastSentAt);
    read.LastHeard = GetU64(bytes, LeagueLastHeardAt);
    read.LastAsked = GetU64(bytes, LeagueLastAskedAt);
    read.FirstCommit = GetHalf(bytes, LeagueFirstCommitAt);
    read.FirstHalf = GetHalf(bytes, LeagueFirstHalfAt);
    read.FirstAnswer = GetHalf(bytes, LeagueFirstAnswerAt);
    RollChain& chain = read.Chain;
    size_t at = LeagueChainAt;
    chain.NextDraw = GetU32(bytes, at);
    chain.OwnHalf = GetHalf(bytes, at + 4);
    const uint8_t commitSent = GetU8(bytes, at + 36);
    at += 37;
    bool flagsSound = commitSent <= 1;
    for (auto* half : {&chain.OwnAnswer, &chain.UsedHalf, &chain.TheirCommitment, &chain.TheirAnswer}) {
        // The call stands left of &&, so each half is read even after an earlier flag was bad, and
        // one bad flag is enough to keep flagsSound false.
        flagsSound = GetMaybeHalf(bytes, at, *half) && flagsSound;
        at += 33;
    }
    const uint8_t answerSent = GetU8(bytes, at);
    if (!flagsSound || answerSent > 1) return "the league game's chain of rolls is damaged";
    chain.OwnCommitSent = commitSent == 1;
    chain.TheirAnswerSent = answerSent == 1;
    // The game's own record is judged last, so a fault in the league's part is reported before one
    // in the record.
    if (!GameIsSound(read.Game)) return WhyGameUnsound(read.Game);
    game = std::move(read);
    return {};
}
