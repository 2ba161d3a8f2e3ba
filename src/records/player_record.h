// One player of the history file: name, results and point balance, 48 bytes on disk.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr size_t NameLength = 35;

struct PlayerRecord {
    std::string PlayerName;  // at most NameLength
    int16_t Wins = 0;
    int16_t Losses = 0;
    int16_t GamesPlayed = 0;
    int32_t Points = 0;
    int16_t Forfeits = 0;
};

// Every change of a player's points: the balance moves by change and stops at the ends
// of the 32-bit range instead of wrapping round.
int32_t AddPoints(int32_t points, int64_t change);

// Field offsets and widths on disk.
constexpr size_t PlayerNameAt = 0, PlayerNameWidth = 1 + NameLength;
constexpr size_t WinsAt = PlayerNameAt + PlayerNameWidth;
constexpr size_t LossesAt = WinsAt + 2;
constexpr size_t GamesPlayedAt = LossesAt + 2;
constexpr size_t PointsAt = GamesPlayedAt + 2;
constexpr size_t ForfeitsAt = PointsAt + 4;
constexpr size_t PlayerRecordSize = 48;
static_assert(ForfeitsAt + 2 == PlayerRecordSize);

using PlayerRecordBytes = std::array<uint8_t, PlayerRecordSize>;

PlayerRecordBytes PackPlayer(const PlayerRecord& player);
PlayerRecord UnpackPlayer(const PlayerRecordBytes& bytes);

// A name as records keep it: cut to NameLength characters.
std::string StoredName(std::string_view name);

// Two names are the same player when their stored forms agree once each word begins
// with a capital; the rest of the name must agree exactly. Comparing the stored forms
// lets a caller whose name is longer than a record holds still find his own.
bool NamesMatch(std::string_view first, std::string_view second);
