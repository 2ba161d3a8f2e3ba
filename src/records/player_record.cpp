#include "records/player_record.h"

#include <algorithm>

#include "platform/binary.h"
#include "platform/cp437.h"

PlayerRecordBytes PackPlayer(const PlayerRecord& player) {
    PlayerRecordBytes bytes{};
    PutText(bytes, PlayerNameAt, NameLength, player.PlayerName);
    PutI16(bytes, WinsAt, player.Wins);
    PutI16(bytes, LossesAt, player.Losses);
    PutI16(bytes, GamesPlayedAt, player.GamesPlayed);
    PutI32(bytes, PointsAt, player.Points);
    PutI16(bytes, ForfeitsAt, player.Forfeits);
    return bytes;
}

PlayerRecord UnpackPlayer(const PlayerRecordBytes& bytes) {
    PlayerRecord player;
    player.PlayerName = GetText(bytes, PlayerNameAt, NameLength);
    player.Wins = GetI16(bytes, WinsAt);
    player.Losses = GetI16(bytes, LossesAt);
    player.GamesPlayed = GetI16(bytes, GamesPlayedAt);
    player.Points = GetI32(bytes, PointsAt);
    player.Forfeits = GetI16(bytes, ForfeitsAt);
    return player;
}

int32_t AddPoints(int32_t points, int64_t change) {
    // A change beyond the whole 32-bit range ends at a limit all the same, and cannot
    // overflow the sum.
    const int64_t span = int64_t{INT32_MAX} - INT32_MIN;
    const int64_t sum = points + std::clamp<int64_t>(change, -span, span);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

std::string StoredName(std::string_view name) { return std::string(name.substr(0, NameLength)); }

namespace {

// ProperCase one character at a time, so that the history file can be searched without
// building a text for every record.
char ProperChar(char c, bool& inWord) {
    if (!inWord && c != ' ') {
        inWord = true;
        return AsciiUpper(c);
    } else if (inWord && c == ' ') {
        inWord = false;
    }
    return c;
}

}  // namespace

bool NamesMatch(std::string_view first, std::string_view second) {
    first = first.substr(0, std::min(first.size(), NameLength));
    second = second.substr(0, std::min(second.size(), NameLength));
    if (first.size() != second.size()) return false;
    bool firstInWord = false, secondInWord = false;
    for (size_t i = 0; i < first.size(); ++i)
        if (ProperChar(first[i], firstInWord) != ProperChar(second[i], secondInWord)) return false;
    return true;
}
