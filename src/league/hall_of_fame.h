// The league's Hall of Fame. The winner's board of every league game reports the result
// to the hub; the hub counts each game once (LEAGUE.HOF: its tally and the ids counted)
// and, after a toss that counted any, signs the table with the next serial and sends it
// to every member. Each board keeps the newest table it has in LEAGUE.FAM, sealed as it
// came, and the door shows it and writes it for the BBS as LEAGUE.ANS and LEAGUE.ASC.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "league/game_flow.h"
#include "league/keys.h"
#include "league/league_config.h"
#include "league/members.h"

struct LeagueStanding {
    std::string Player;  // "Name@Board"
    uint32_t Wins = 0, Losses = 0, Forfeits = 0;
    int64_t Points = 0;  // won less lost
};

struct LeagueTable {
    uint32_t Serial = 0;
    std::vector<LeagueStanding> Rows;  // by points, then wins, then name
};

// At most this many players travel in the table.
constexpr size_t LeagueTableRows = 100;

constexpr std::string_view HubTallyFileName = "LEAGUE.HOF";
constexpr std::string_view LeagueTableFileName = "LEAGUE.FAM";

std::string LeagueTableBody(const LeagueTable& table);
std::string ReadLeagueTableBody(std::string_view body, LeagueTable& table);

// The hub: the reported results counted into its tally, each game once; the number
// counted, or -1 when the tally could not be changed (the reason in problem).
int CountResults(const std::vector<std::pair<uint64_t, ReportedResult>>& results, std::string& problem);
// The hub: its tally as the table to send, sealed with the next serial, and kept as its
// own table too. Empty, with the reason in problem, when it could not be made.
std::string PublishLeagueTable(const LeagueSettings& settings, const BoardKeys& hubKeys, uint64_t now,
                               std::string& problem);

// The table this board holds (checked against HubKey); Present false when none has come.
struct HeldLeagueTable {
    bool Present = false;
    std::string Problem;
    LeagueTable Table;
};
HeldLeagueTable ReadHeldLeagueTable(const LeagueSettings& settings);

// A sealed table from the hub kept when it is newer than the one held; the reason when
// it is not kept.
std::string KeepLeagueTable(const LeagueSettings& settings, std::string_view sealed);

// The table's heading and a player's line, as the door's screen and LEAGUE.ANS and
// LEAGUE.ASC show them. The names are printable (a table with a control byte is no
// table); one longer than its column is cut.
std::string LeagueTableHeading();
std::string LeagueTableLine(int place, const LeagueStanding& row);

// LEAGUE.ANS and LEAGUE.ASC for the BBS, from the table held.
void WriteLeagueTableFiles(const LeagueSettings& settings, const LeagueTable& table);
