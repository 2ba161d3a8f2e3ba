// LEAGUE.CFG: whether this board plays in a league, and how its packets travel. Without
// the file the board is in no league and the door is what it always was.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A FidoNet-style address, zone:net/node or zone:net/node.point.
struct FtnAddress {
    uint16_t Zone = 0;
    uint16_t Net = 0;
    uint16_t Node = 0;
    uint16_t Point = 0;
};

bool ParseFtnAddress(std::string_view text, FtnAddress& address);
std::string FtnAddressText(const FtnAddress& address);
bool operator==(const FtnAddress& a, const FtnAddress& b);

struct LeagueSettings {
    std::string League;     // the league's name, in every packet
    uint16_t Board = 0;     // this board's number in the league
    std::string BoardName;  // how the other boards' callers see it: "Name@BoardName"
    FtnAddress Address;     // this board's mail address
    FtnAddress Hub;         // the hub's, which relays every packet
    uint16_t HubBoard = 0;  // the hub's number in the league
    std::array<uint8_t, 32> HubKey{};  // the hub's public key: what it signs is the league's word
    std::string Outbound;   // the mailer's outbound directory (Binkley style)
    std::string Inbound;    // where the mailer leaves what comes in
    std::string KeyFile;    // this board's secret key
};

constexpr std::string_view LeagueConfigName = "LEAGUE.CFG";
constexpr size_t LeagueNameMost = 31;
constexpr size_t BoardNameMost = 20;

// A board's name as callers see it after a player's: 1 to 20 printable ASCII
// characters, without the "@" that stands between the two.
bool IsBoardName(std::string_view name);

struct LeagueConfigRead {
    bool Present = false;  // false: no LEAGUE.CFG, the board is in no league
    std::string Problem;   // why the settings cannot be used; empty when they can
    LeagueSettings Settings;
};

// LEAGUE.CFG of the data directory, in any letter case. Relative paths in it are taken
// from the data directory.
LeagueConfigRead ReadLeagueConfig(std::string_view dataDirectory);
// The same from the file's text.
LeagueConfigRead ParseLeagueConfig(std::string_view text, std::string_view dataDirectory);
