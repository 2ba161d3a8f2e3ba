// Taking what the mailer brought: the toss. First the inbound: member lists, requests to
// join (on the hub), members' packets the hub passes on, and the packets of this board's
// games, which move to LEAGUE.IN. Then LEAGUE.IN: each game's packets taken in their
// order, each in one change of the data files with whatever it makes this board pay,
// settle or send. The sysop's tool runs both after a mail session, the door at the start
// of each call.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "league/keys.h"
#include "league/league_config.h"

// Where the toss says what it did. A problem with a packet is also in the error log.
struct TossReport {
    std::function<void(const std::string&)> Said = [](const std::string&) {};
    std::function<void(const std::string&)> Warned = [](const std::string&) {};
};

struct TossCounts {
    int Taken = 0;  // taken, passed on, or passed over as seen before
    int Held = 0;   // early: waiting for the packets before them
    int Aside = 0;  // refused and kept in LEAGUE.BAD
    int Left = 0;   // could not be dealt with now (a busy mailer, a file): for the next toss
};

constexpr const char* KeptAsideDirectory = "LEAGUE.BAD";
constexpr const char* GamesQueueDirectory = "LEAGUE.IN";

TossCounts TossInbound(const LeagueSettings& settings, const TossReport& report);

// LEAGUE.IN into the games; now is the time the packets are taken at (seconds since
// 1970, UTC), and keys seal what this board sends in answer.
TossCounts ImportGamePackets(const LeagueSettings& settings, const BoardKeys& keys, uint64_t now,
                             const TossReport& report);
