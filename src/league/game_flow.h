// The life of a league game in packets, as pure rules over one board's copy of it. The
// creator's board announces the game to every member with a commitment to its half of
// the draw for the first move and to its first roll; a board whose caller joins answers
// both and commits to its own first roll; the creator's board takes the first valid
// join, reveals its half, and tells every member the game is taken (the other joiners
// are refused). From then on each turn travels as one packet: the answer to what the
// opponent left pending, the double or forfeit offered, the note, the checker moves,
// what the packet carries of the rolls, and a digest of the game as the mover's board
// saved it. A game ended by an answer (a double refused, a forfeit accepted) travels as
// that answer.
//
// Each board numbers its own packets of a game 1, 2, ...; the other board takes them in
// that order, holds an early one until those before it have come, and passes over one
// it has taken before. A packet whose number is out of all order, whose sender does not
// play the game, or whose content this board would not have let its own caller do is
// refused and changes nothing.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "league/league_config.h"
#include "league/league_game.h"
#include "league/packet.h"
#include "league/replay.h"
#include "play/turn_save.h"

// What a caller did in a turn of a league game, as its packet carries it.
struct LeagueTurn {
    enum Answered : uint8_t { Nothing = 0, DoubleTaken = 1, ForfeitRefused = 2 };
    uint8_t Answer = Nothing;  // to what the opponent left pending, when the game goes on
    bool Doubled = false;
    bool Forfeiting = false;
    std::array<std::string, 3> Note;
    std::vector<PlayedMove> Moves;
};

// Why a board refuses a join.
enum class RefuseReason : uint8_t { Taken = 1, Withdrawn = 2, NotAsAnnounced = 3 };

// The top 16 bits of a game's id are its creator's board number: no board can make a
// game in another's name, and ids never meet.
uint64_t NewLeagueGameId(uint16_t board);

// A new game of this board's caller and the packet that announces it to every member.
LeagueGame NewLeagueGame(const LeagueSettings& settings, const std::string& creator, int32_t wager, uint64_t id);
Packet AnnouncePacket(LeagueGame& game, const LeagueSettings& settings, uint64_t now);

// This board's caller joins an announced game: the packet for the creator's board.
Packet JoinPacket(LeagueGame& game, const LeagueSettings& settings, const std::string& joiner, uint64_t now);

// This board's caller takes back his open game: every member is told.
Packet WithdrawPacket(LeagueGame& game, const LeagueSettings& settings, uint64_t now);

// The dice of this board's next turn, once the other board has answered its commitment;
// the same until the turn is sent, so a caller given his turn back finds the roll he saw.
std::optional<Dice> LeagueRoll(const LeagueGame& game);

// A turn played on the game as it was before it by mover with dice, under this door's
// rules: the game as the door saves it, or why this door would not have let it be played.
struct PlayedLeagueTurn {
    std::string Problem;
    TurnSave Save;
};
PlayedLeagueTurn PlayLeagueTurn(const GameRecord& before, Side mover, Dice dice, const LeagueTurn& turn);

// The turn this board's caller played and the door saved (save, from PlayLeagueTurn's
// rules): the game's copy moves on and the packet for the other board is made. Nothing
// when the turn is not the one those rules make of it, which would part the two copies.
std::optional<Packet> TurnPacket(LeagueGame& game, const LeagueSettings& settings, const LeagueTurn& turn,
                                 const TurnSave& save, uint64_t now);

// This board's caller ends the game by his answer: a double refused or a forfeit
// accepted. ended gets the game as the result counts it, result the result.
std::optional<Packet> AnswerPacket(LeagueGame& game, const LeagueSettings& settings, PacketKind answer,
                                   uint64_t now, GameRecord& ended, GameResult& result);

// The game waits on the other board: its player is to move or to answer, or its board
// is to take this board's join.
bool WaitsOnOtherBoard(const LeagueGame& game);

// The other board has stayed silent past the league's idle limit on its player's move:
// this board's player wins at the stake at hand, counted as the other's forfeit (so that
// withholding a roll one dislikes gains nothing). Nothing when the game does not wait
// on the other board's player.
std::optional<Packet> ClaimPacket(LeagueGame& game, const LeagueSettings& settings, uint64_t now,
                                  GameRecord& ended, GameResult& result);

// The report of a game this board's player won, for the hub's Hall of Fame: outside the
// game's numbers (0), to the hub.
Packet ResultReport(const LeagueGame& game, const LeagueSettings& settings, const GameRecord& ended,
                    const GameResult& result, uint64_t now);
struct ReportedResult {
    std::string Player[2];  // "Name@Board" of player 1 and player 2
    uint8_t Winner = 1;
    int32_t Stake = 0;  // as the win counts it
    bool Gammon = false, Backgammon = false, Forfeit = false;
};
// The reason when the packet is no report of a result its sender's player won.
std::string ReadResultReport(const Packet& packet, ReportedResult& result);

// Asking the other board to send its packets of the game again from the next one this
// board is waiting for: outside the game's numbers (0).
Packet ResendRequest(const LeagueGame& game, const LeagueSettings& settings, uint64_t now);
// The first number asked for; 0 when the packet is no such request.
uint32_t ResendFrom(const Packet& packet);

// What taking a packet asks of the files beyond the game's own copy.
struct LeagueEffects {
    std::vector<Packet> Send;        // to seal and hand to the mailer
    bool Settle = false;             // the game ended: this board's player settled by
    GameRecord Ended;                //   the game as the result counts it
    GameResult Result;
    int32_t Refund = 0;              // this board's player's stake given back
    std::string RefundTo;
    bool Forget = false;             // the copy goes; the game's id is kept as ended
};

enum class TakeOutcome : uint8_t {
    Applied,  // the game's copy changed (or was made); effects say what else to do
    Held,     // early: kept until the packets before it have come
    Seen,     // taken before, or about a game this board has done with: passed over
    Refused,  // wrong: kept aside, nothing changed; Problem says why
};

struct LeagueTake {
    TakeOutcome Outcome = TakeOutcome::Refused;
    std::string Problem;
};

// A checked packet of a game (its signature a member's) taken into this board's copy of
// the game, or into a new copy for an announcement. game is nothing when this board has
// no copy. On anything but Applied, game and effects are as they were.
LeagueTake TakeGamePacket(std::optional<LeagueGame>& game, const Packet& packet, const LeagueSettings& settings,
                          uint64_t now, LeagueEffects& effects);
