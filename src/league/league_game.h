// A league game as one board keeps it: the game itself, in the same record a local game
// has, and what the league adds to it: the game's id, the two boards, where the game's
// packets stand, who moves first and the chain of the rolls. Each board holds its own
// copy, and both copies change only by the same packets.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "league/dice.h"
#include "league/roll_chain.h"
#include "records/game_record.h"

enum class LeaguePhase : uint8_t {
    Announced = 1,  // another board's open game, as its announcement told it
    Joining = 2,    // this board's caller has joined it; the creator's board is to take him
    Open = 3,       // this board's caller's game, announced, waiting for a player
    Playing = 4,    // both seats taken; the game's State says whose turn it is
    Ended = 5,      // won, lost or given up; kept until this board's player has seen it
};

struct LeagueGame {
    GameRecord Game;  // Player1 the creator, Player2 the one who joined (OpenSeat until then)
    LeaguePhase Phase = LeaguePhase::Announced;
    uint8_t LocalSide = 0;  // this board's player: 1 the creator, 2 the one who joined, 0 none
    uint8_t FirstMover = 0;  // 1 or 2 once drawn
    uint64_t Id = 0;
    uint16_t CreatorBoard = 0, JoinerBoard = 0;
    std::string CreatorBoardName, JoinerBoardName;
    uint32_t Sent = 0;   // this board's packets of the game so far; the next is Sent + 1
    uint32_t Taken = 0;  // the other board's packets taken; the next to take is Taken + 1
    uint64_t LastSent = 0, LastHeard = 0;  // seconds since 1970, UTC
    uint64_t LastAsked = 0;  // when this board last asked the other to send again
    // Who moves first: the creator's board commits to its half in the announcement, the
    // joining board answers, the creator's board reveals when it takes the join.
    Commitment FirstCommit{};
    DrawHalf FirstHalf{};    // the creator's half: secret on its board until revealed
    DrawHalf FirstAnswer{};  // the joining board's
    RollChain Chain;
};

// The board that sends the packets of a side, and the name callers see for the player
// ("Ann Lee@Sillwick BBS").
uint16_t BoardOfSide(const LeagueGame& game, Side side);
std::string LeaguePlayerName(const LeagueGame& game, Side side);
// The other board of the game, seen from this one.
uint16_t OtherBoard(const LeagueGame& game);

// The file: the local game's 437-byte record, then the league's part.
constexpr size_t LeagueMagicAt = GameRecordSize;
constexpr size_t LeagueVersionAt = LeagueMagicAt + 4;
constexpr size_t LeaguePhaseAt = LeagueVersionAt + 1;
constexpr size_t LeagueLocalSideAt = LeaguePhaseAt + 1;
constexpr size_t LeagueFirstMoverAt = LeagueLocalSideAt + 1;
constexpr size_t LeagueIdAt = LeagueFirstMoverAt + 1;
constexpr size_t LeagueCreatorBoardAt = LeagueIdAt + 8;
constexpr size_t LeagueJoinerBoardAt = LeagueCreatorBoardAt + 2;
constexpr size_t LeagueCreatorNameAt = LeagueJoinerBoardAt + 2;
constexpr size_t LeagueJoinerNameAt = LeagueCreatorNameAt + 1 + 20;
constexpr size_t LeagueSentAt = LeagueJoinerNameAt + 1 + 20;
constexpr size_t LeagueTakenAt = LeagueSentAt + 4;
constexpr size_t LeagueLastSentAt = LeagueTakenAt + 4;
constexpr size_t LeagueLastHeardAt = LeagueLastSentAt + 8;
constexpr size_t LeagueLastAskedAt = LeagueLastHeardAt + 8;
constexpr size_t LeagueFirstCommitAt = LeagueLastAskedAt + 8;
constexpr size_t LeagueFirstHalfAt = LeagueFirstCommitAt + 32;
constexpr size_t LeagueFirstAnswerAt = LeagueFirstHalfAt + 32;
constexpr size_t LeagueChainAt = LeagueFirstAnswerAt + 32;
// The chain: the next draw (4), this board's next half (32), whether its commitment is
// sent (1), then four halves each with a byte saying whether it is there (33 each): the
// answer to this board's commitment, its half used and not yet revealed, the other
// board's commitment and this board's answer to it; last, whether that answer is sent (1).
constexpr size_t LeagueChainSize = 4 + 32 + 1 + 4 * 33 + 1;
constexpr size_t LeagueGameSize = LeagueChainAt + LeagueChainSize;
static_assert(LeagueChainAt == 627 && LeagueGameSize == 797);

using LeagueGameBytes = std::array<uint8_t, LeagueGameSize>;

LeagueGameBytes PackLeagueGame(const LeagueGame& game);
// What is wrong with the bytes as a league game, in words for the operator; empty when
// nothing is, and then game holds it.
std::string UnpackLeagueGame(std::span<const uint8_t> bytes, LeagueGame& game);
