// A board asking the hub to admit it: a packet that carries the board's public key and
// is signed with it, which proves the board holds the secret half. Whether the key is
// the board's it claims to be is for the hub's sysop to check with the other sysop
// (the public key read to him, say) before he admits it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "league/keys.h"
#include "league/league_config.h"

struct JoinRequest {
    uint16_t Board = 0;
    std::string Name;
    FtnAddress Address;
    std::array<uint8_t, 32> PublicKey{};
};

// This board's request, sealed with its keys for the hub.
std::string SealJoinRequest(const LeagueSettings& settings, const BoardKeys& keys, uint64_t now);
// The request in a sealed packet: empty when it is one (of this league, signed with the
// key it carries), else why not.
std::string OpenJoinRequest(const LeagueSettings& settings, std::string_view sealed, JoinRequest& request);

// The hub keeps each board's latest request, sealed as it came, in LEAGUE.REQ, until its
// sysop admits the board.
constexpr std::string_view JoinRequestDirectory = "LEAGUE.REQ";
std::string JoinRequestFileName(uint16_t board);
