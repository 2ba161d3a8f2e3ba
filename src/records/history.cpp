#include "records/history.h"

#include <algorithm>
#include <vector>

#include "door/session.h"
#include "door/text.h"
#include "game/config.h"
#include "platform/files.h"
#include "platform/recordfile.h"

uint32_t CallerRecordIndex = 0;
PlayerRecord Player;

namespace {

const char* const HistoryFileName = "VornHist.Dat";

// Records read in one go while searching: the search reads the file in a few blocks
// rather than one read per player.
constexpr uint32_t SearchBlock = 1024;

PlayerRecord NewCallerRecord() {
    PlayerRecord record;
    record.PlayerName = StoredName(ProperCase(Door.UserName));
    record.Points = Config.StartingPoints;
    return record;
}

}  // namespace

std::string HistoryFilePath() { return FindFile("", HistoryFileName); }

uint32_t PlayerCount() {
    long long size = RecordFileSize(HistoryFilePath());
    return size <= 0 ? 0 : static_cast<uint32_t>(static_cast<unsigned long long>(size) / PlayerRecordSize);
}

bool ReadPlayerRecord(uint32_t index, PlayerRecord& record) {
    PlayerRecordBytes bytes{};
    long long got = ReadRecordAt(HistoryFilePath(), uint64_t{index} * PlayerRecordSize, bytes);
    if (got != static_cast<long long>(PlayerRecordSize)) {
        record = PlayerRecord{};
        return false;
    }
    record = UnpackPlayer(bytes);
    return true;
}

bool WritePlayerRecord(uint32_t index, const PlayerRecord& record) {
    std::string path = HistoryFilePath();
    if (path.empty() || index > PlayerCount()) return false;
    return WriteRecordAt(path, uint64_t{index} * PlayerRecordSize, PackPlayer(record));
}

void FindOrCreateCaller() {
    std::string path = HistoryFilePath();
    if (path.empty()) {
        CallerRecordIndex = 0;
        CreateRecordFile(PathForWriting("", HistoryFileName), PackPlayer(NewCallerRecord()));
        return;
    }
    const uint32_t count = PlayerCount();
    const std::string caller = StoredName(Door.UserName);
    std::vector<uint8_t> block;
    for (uint32_t first = 0; first < count; first += SearchBlock) {
        const uint32_t records = std::min(SearchBlock, count - first);
        block.assign(size_t{records} * PlayerRecordSize, 0);
        long long got = ReadRecordAt(path, uint64_t{first} * PlayerRecordSize, block);
        if (got < 0) break;
        for (uint32_t i = 0; i < records; ++i) {
            const auto at = block.begin() + static_cast<std::ptrdiff_t>(size_t{i} * PlayerRecordSize);
            const size_t length = std::min<size_t>(at[PlayerNameAt], NameLength);
            const std::string_view name(reinterpret_cast<const char*>(&at[PlayerNameAt + 1]), length);
            if (NamesMatch(name, caller)) {
                CallerRecordIndex = first + i;
                return;
            }
        }
    }
    CallerRecordIndex = count;
    WritePlayerRecord(count, NewCallerRecord());
}

bool ReadCallerRecord() {
    if (ReadPlayerRecord(CallerRecordIndex, Player)) return true;
    Player = NewCallerRecord();
    Player.Points = 0;
    return false;
}

void WriteCallerRecord() {
    // Only over the caller's own record: a record that has gone is not made anew here.
    if (CallerRecordIndex < PlayerCount()) WritePlayerRecord(CallerRecordIndex, Player);
}
