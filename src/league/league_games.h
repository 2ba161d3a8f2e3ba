// The league's games on disk: each board's copy of a game in LEAGUE.GAM, one file a
// game named by its id; a game this board has done with leaves an empty file under its
// id, so that a packet of it that comes again, however late, is known and passed over.
// Packets this board makes wait in LEAGUE.OUT, written in the same change as the game
// they belong to, until the mailer has them: a change is never made without its packet,
// nor a packet sent for a change that was undone.
#pragma once
#include <cstdint>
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

// The steps of a change: the copy written (made when new), and the copy ended.
bool WriteLeagueGame(DataChange& change, const LeagueGame& game);
bool EndLeagueGame(DataChange& change, uint64_t id);

// The step that puts a sealed packet in the outbox.
bool QueuePacket(DataChange& change, std::string_view sealed);

// Who gets a packet from this board: a member sends everything to the hub, which passes
// it on; the hub sends to the board it is for, or to every other member for one to all.
std::vector<const LeagueMember*> PacketRoute(const LeagueSettings& settings, const MemberList& members,
                                             uint16_t sender, uint16_t recipient);

// The outbox handed to the mailer; a packet leaves the outbox once every board on its
// route has it. Problems (a busy mailer, a packet that cannot be read) in words, for the
// log: what was not handed stays for the next time.
std::vector<std::string> SendQueuedPackets(const LeagueSettings& settings, const MemberList& members);
