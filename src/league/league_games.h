// The league's games on disk: each board's copy of a game in LEAGUE.GAM, one file a
// game named by its id; a game this board has done with leaves an empty file under its
// id, so that a packet of it that comes again, however late, is known and passed over.
// Packets this board makes wait in LEAGUE.OUT, written in the same change as the game
// they belong to, until the mailer has them: a change is never made without its packet,
// nor a packet sent for a change that was undone.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "league/league_game.h"
#include "league/members.h"
#include "records/data_change.h"

constexpr std::string_view LeagueGamesDirectory = "LEAGUE.GAM";
constexpr std::string_view LeagueOutboxDirectory = "LEAGUE.OUT";

// "0001A2B3C4D5E6F7.GAM"
std::string LeagueGameFileName(uint64_t id);

enum class LeagueGameStatus : uint8_t {
    None,     // this board has no copy and has never had one
    Game,     // game holds the copy
    Ended,    // this board has done with it
    Damaged,  // problem says why
};
LeagueGameStatus ReadLeagueGame(uint64_t id, LeagueGame& game, std::string* problem = nullptr);

// Every copy this board holds, by id; a damaged one is left out and named in problems.
std::vector<LeagueGame> ListLeagueGames(std::vector<std::string>* problems = nullptr);

// The step that makes or replaces the whole file name in directory (empty: the data
// directory; made when missing), undone by putting back what was there.
bool PutLeagueFile(DataChange& change, std::string_view directory, const std::string& name,
                   std::span<const uint8_t> bytes, const char* what);

// The steps of a change: the copy written (made when new), and the copy ended.
bool WriteLeagueGame(DataChange& change, const LeagueGame& game);
bool EndLeagueGame(DataChange& change, uint64_t id);

// The step that puts a sealed packet in the outbox. A packet numbered in its game is
// also kept in LEAGUE.SNT, for the other board to ask for again.
bool QueuePacket(DataChange& change, std::string_view sealed);

constexpr std::string_view SentPacketsDirectory = "LEAGUE.SNT";
// The sealed packets this board has kept of a game, from number from on, in order.
std::vector<std::string> KeptPackets(uint64_t id, uint32_t from);
// The step that puts kept packets in the outbox again.
bool QueueAgain(DataChange& change, const std::vector<std::string>& sealed);
// Kept packets older than this many days go at a toss: a board asks again within days.
constexpr int KeptPacketDays = 90;
void RemoveOldKeptPackets(uint64_t now);

// Who gets a packet from this board: a member sends everything to the hub, which passes
// it on; the hub sends to the board it is for, or to every other member for one to all.
std::vector<const LeagueMember*> PacketRoute(const LeagueSettings& settings, const MemberList& members,
                                             uint16_t sender, uint16_t recipient);

// The outbox handed to the mailer; a packet leaves the outbox once every board on its
// route has it. One for this board itself (the hub's report of its own player's win)
// goes straight to its games' queue. Problems (a busy mailer, a packet that cannot be read) in words, for the
// log: what was not handed stays for the next time.
std::vector<std::string> SendQueuedPackets(const LeagueSettings& settings, const MemberList& members);
