#include "records/player_record.h"

#include "door/text.h"
#include "platform/binary.h"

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

std::string StoredName(std::string_view name) { return std::string(name.substr(0, NameLength)); }

bool NamesMatch(std::string_view first, std::string_view second) {
    return ProperCase(StoredName(first)) == ProperCase(StoredName(second));
}
