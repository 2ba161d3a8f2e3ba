// The league's member list: which boards are in it, where they are and the keys they
// sign with, and the league's idle limit. The hub signs it with a serial number that
// only grows; every board keeps the newest it has seen, sealed as it came, in
// LEAGUE.MEM, so that a list from before a member was removed is never taken again.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "league/keys.h"
#include "league/league_config.h"

struct LeagueMember {
    uint16_t Board = 0;
    std::string Name;  // the board's name as callers see it
    FtnAddress Address;
    std::array<uint8_t, 32> PublicKey{};
};

struct MemberList {
    uint32_t Serial = 0;      // 0: no list yet
    uint16_t IdleDays = 14;   // a mover's board silent this long loses the game
    std::vector<LeagueMember> Members;  // by board number
};

constexpr std::string_view MemberListFileName = "LEAGUE.MEM";
constexpr uint16_t MostIdleDays = 365;

// The body of a member list packet, and the list from one; the reason when the body is
// no member list (a field out of its range, a board twice, bytes left over).
std::string MemberListBody(const MemberList& list);
std::string ReadMemberListBody(std::string_view body, MemberList& list);

const LeagueMember* FindMember(const MemberList& list, uint16_t board);

// The list this board holds. Present false: none yet (a board that has just joined).
struct HeldMemberList {
    bool Present = false;
    std::string Problem;  // the file is there but cannot be used, in words for the log
    MemberList List;
};
HeldMemberList ReadHeldMemberList(const LeagueSettings& settings);

// What a sealed member list packet is worth to this board: empty when it is the
// league's (signed by the hub's key, this league) and newer than held; else why not.
std::string CheckMemberListPacket(const LeagueSettings& settings, std::string_view sealed, const MemberList& held,
                                  MemberList& list);

// Keeps the sealed list (of the serial given) as the board's own, replacing the one
// before, under the data directory's lock, unless the board holds a list as new by then;
// the reason when it was not kept.
std::string KeepMemberList(const LeagueSettings& settings, std::string_view sealed, uint32_t serial);

// The hub: the list sealed with its keys, its serial the packet's number.
std::string SealMemberList(const LeagueSettings& settings, const BoardKeys& hubKeys, const MemberList& list,
                           uint64_t now);
