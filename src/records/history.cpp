#include "records/history.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "door/session.h"
#include "door/text.h"
#include "records/config.h"
#include "platform/files.h"
#include "platform/recordfile.h"
#include "platform/wholefile.h"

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

// The history file, ready to be changed; a damaged one fails the change.
bool FindHistoryFile(DataChange& change, std::string& path) {
    DataFileLookup file = LookUpDataFile("", HistoryFileName);
    if (file.State == DataFileState::Damaged) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, file.Problem, 0);
        return false;
    }
    if (file.State == DataFileState::Missing) {
        FailDataChange(change, ChangeFailure::CannotWrite, HistoryFileTitle, "the history file has gone", ENOENT);
        return false;
    }
    path = file.Path;
    return true;
}

// The first caller ever: the file is made with his record as its only one.
bool CreateHistoryFile(DataChange& change, const PlayerRecord& record) {
    const std::string path = PathForWriting("", HistoryFileName);
    if (!CreateRecordFile(path, PackPlayer(record))) {
        FailDataChange(change, ChangeFailure::CannotWrite, HistoryFileTitle, "the history file could not be made",
                       errno);
        return false;
    }
    AddUndo(change, {UndoStep::Action::Remove, HistoryFileTitle, path, {}, 0});
    return true;
}

// Hands visit the number and name of each whole record in file order, until visit says
// stop by giving false. False, with the change failed, when the file cannot be read.
template <typename Visit>
bool ScanPlayerNames(DataChange& change, const std::string& path, Visit visit) {
    const uint32_t count = PlayerCount();
    std::vector<uint8_t> block;
    for (uint32_t first = 0; first < count; first += SearchBlock) {
        const uint32_t records = std::min(SearchBlock, count - first);
        block.assign(size_t{records} * PlayerRecordSize, 0);
        if (ReadRecordAt(path, uint64_t{first} * PlayerRecordSize, block) < 0) {
            FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "cannot be read", errno);
            return false;
        }
        for (uint32_t i = 0; i < records; ++i) {
            const auto at = block.begin() + static_cast<std::ptrdiff_t>(size_t{i} * PlayerRecordSize);
            const size_t length = std::min<size_t>(at[PlayerNameAt], NameLength);
            const std::string_view name(reinterpret_cast<const char*>(&at[PlayerNameAt + 1]), length);
            if (!visit(first + i, name)) return true;
        }
    }
    return true;
}

// The caller's record number, or false with the change failed when the file cannot be
// read to its end. Not found: the number of whole records.
bool SearchCaller(DataChange& change, const std::string& path, uint32_t& index) {
    const std::string caller = StoredName(Door.UserName);
    index = PlayerCount();
    return ScanPlayerNames(change, path, [&](uint32_t number, std::string_view name) {
        if (!NamesMatch(name, caller)) return true;
        index = number;
        return false;
    });
}

}  // namespace

std::string HistoryFilePath() {
    DataFileLookup file = LookUpDataFile("", HistoryFileName);
    return file.State == DataFileState::Present ? file.Path : std::string();
}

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

bool WritePlayerRecord(DataChange& change, uint32_t index, const PlayerRecord& record) {
    if (!ChangeGoesOn(change)) return false;
    std::string path;
    if (!FindHistoryFile(change, path)) return false;
    const long long size = RecordFileSize(path);
    const uint64_t offset = uint64_t{index} * PlayerRecordSize;
    if (size < 0 || offset > static_cast<uint64_t>(size) / PlayerRecordSize * PlayerRecordSize) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "the player's record is not there", 0);
        return false;
    }
    // What the write covers, kept before it is made, to be put back should the change fail.
    PlayerRecordBytes old{};
    const long long there = ReadRecordAt(path, offset, old);
    if (there < 0) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "cannot be read", errno);
        return false;
    }
    UndoStep putBack{UndoStep::Action::WriteAt, HistoryFileTitle, path,
                     std::vector<uint8_t>(old.begin(), old.begin() + there), offset};
    UndoStep cutBack{UndoStep::Action::CutTo, HistoryFileTitle, path, {}, static_cast<uint64_t>(size)};
    const bool grows = offset + PlayerRecordSize > static_cast<uint64_t>(size);
    size_t written = 0;
    const bool whole = WriteRecordAt(path, offset, PackPlayer(record), &written);
    // The undo runs last to first: the bytes go back, then the file is cut to its old size.
    if (grows && (whole || written > 0)) AddUndo(change, std::move(cutBack));
    if (there > 0 && (whole || written > 0)) AddUndo(change, std::move(putBack));
    if (!whole) {
        FailDataChange(change, ChangeFailure::CannotWrite, HistoryFileTitle, "the player's record could not be written",
                       errno);
        return false;
    }
    return true;
}

bool FindOrCreateCaller() {
    DataChange change;
    DataFileLookup file = LookUpDataFile("", HistoryFileName);
    if (file.State == DataFileState::Damaged) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, file.Problem, 0);
    } else if (file.State == DataFileState::Missing) {
        CallerRecordIndex = 0;
        CreateHistoryFile(change, NewCallerRecord());
    } else if (SearchCaller(change, file.Path, CallerRecordIndex) && CallerRecordIndex == PlayerCount()) {
        WritePlayerRecord(change, CallerRecordIndex, NewCallerRecord());
    }
    return FinishDataChange(change);
}

bool ReadCallerRecord() {
    if (ReadPlayerRecord(CallerRecordIndex, Player)) return true;
    Player = NewCallerRecord();
    Player.Points = 0;
    return false;
}

bool ReadCallerRecord(DataChange& change) {
    if (!ChangeGoesOn(change)) return false;
    if (ReadCallerRecord()) return true;
    FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "the caller's record cannot be read", 0);
    return false;
}

bool WriteCallerPoints(DataChange& change, int64_t amount) {
    if (!ChangeGoesOn(change)) return false;
    const int32_t before = Player.Points;
    Player.Points = AddPoints(before, amount);
    if (WritePlayerRecord(change, CallerRecordIndex, Player)) return true;
    Player.Points = before;
    return false;
}

bool FindPlayers(DataChange& change, std::string_view first, std::string_view second, uint32_t& firstIndex,
                 uint32_t& secondIndex) {
    firstIndex = secondIndex = NoPlayer;
    if (!ChangeGoesOn(change)) return false;
    DataFileLookup file = LookUpDataFile("", HistoryFileName);
    if (file.State == DataFileState::Missing) return true;
    if (file.State == DataFileState::Damaged) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, file.Problem, 0);
        return false;
    }
    return ScanPlayerNames(change, file.Path, [&](uint32_t number, std::string_view name) {
        if (NamesMatch(name, first)) firstIndex = number;
        if (NamesMatch(name, second)) secondIndex = number;
        return true;
    });
}

bool RemovePlayerRecord(DataChange& change, uint32_t index) {
    if (!ChangeGoesOn(change)) return false;
    std::string path;
    if (!FindHistoryFile(change, path)) return false;
    std::vector<uint8_t> old;
    if (!ReadWholeFile(path, old)) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "cannot be read", errno);
        return false;
    }
    const size_t count = old.size() / PlayerRecordSize;
    if (index >= count) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "the player's record is not there", 0);
        return false;
    }
    // The records after it close up; a piece of a record at the end is no player and goes.
    std::vector<uint8_t> rest(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(count * PlayerRecordSize));
    const auto at = rest.begin() + static_cast<std::ptrdiff_t>(size_t{index} * PlayerRecordSize);
    rest.erase(at, at + PlayerRecordSize);
    const bool done = rest.empty() ? DeleteFile(path) : ReplaceFile(path, rest, ReplaceMode::Any);
    if (!done) {
        FailDataChange(change, ChangeFailure::CannotWrite, HistoryFileTitle,
                       rest.empty() ? "the history file could not be deleted" : "the history file could not be written",
                       errno);
        return false;
    }
    AddUndo(change, {UndoStep::Action::PutBack, HistoryFileTitle, path, std::move(old), 0});
    return true;
}
