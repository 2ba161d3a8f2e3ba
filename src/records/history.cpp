#include "records/history.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "door/data_problem.h"
#include "door/session.h"
#include "door/startup.h"
#include "door/text.h"
#include "records/config.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/recordfile.h"
#include "platform/wholefile.h"
#include "records/data_lock.h"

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
    if (const FileResult made = CreateRecordFile(path, PackPlayer(record)); !made) {
        FailDataChange(change, ChangeFailure::CannotWrite, HistoryFileTitle, "the history file could not be made",
                       made.Error);
        return false;
    }
    AddUndo(change, {UndoStep::Action::Remove, HistoryFileTitle, path, {}, 0});
    return true;
}

// Why a search of the history file could not be made, for the change it serves to fail
// with; a read outside any change only learns that it failed.
struct SearchFailure {
    ChangeFailure Failure = ChangeFailure::None;
    std::string Problem;
    int Error = 0;
};

bool Fail(SearchFailure& failure, std::string problem, int error) {
    failure = {ChangeFailure::Damaged, std::move(problem), error};
    return false;
}

bool Passed(DataChange& change, const SearchFailure& failure) {
    if (failure.Failure == ChangeFailure::None) return true;
    FailDataChange(change, failure.Failure, HistoryFileTitle, failure.Problem, failure.Error);
    return false;
}

// Hands visit the number and name of each whole record in file order, until visit says
// stop by giving false. False when the file cannot be read.
template <typename Visit>
bool ScanPlayerNames(SearchFailure& failure, const std::string& path, Visit visit) {
    const uint32_t count = PlayerCount();
    std::vector<uint8_t> block;
    for (uint32_t first = 0; first < count; first += SearchBlock) {
        const uint32_t records = std::min(SearchBlock, count - first);
        block.assign(size_t{records} * PlayerRecordSize, 0);
        if (const FileResult read = ReadRecordAt(path, uint64_t{first} * PlayerRecordSize, block); !read)
            return Fail(failure, "cannot be read", read.Error);
        for (uint32_t i = 0; i < records; ++i) {
            const auto at = block.begin() + static_cast<std::ptrdiff_t>(size_t{i} * PlayerRecordSize);
            const size_t length = std::min<size_t>(at[PlayerNameAt], NameLength);
            const std::string_view name(reinterpret_cast<const char*>(&at[PlayerNameAt + 1]), length);
            if (!visit(first + i, name)) return true;
        }
    }
    return true;
}

// The number of the first record of the caller's name; not found: the number of whole
// records.
bool SearchCaller(SearchFailure& failure, const std::string& path, uint32_t& index) {
    const std::string caller = StoredName(Door.UserName);
    index = PlayerCount();
    return ScanPlayerNames(failure, path, [&](uint32_t number, std::string_view name) {
        if (!NamesMatch(name, caller)) return true;
        index = number;
        return false;
    });
}

// Where the caller's record is now: where it was last found when his name is still
// there (one read, not a search: the door gives each name one record), else the first
// record of his name. NoPlayer when he has none.
bool FindCallerRecord(SearchFailure& failure, uint32_t& index) {
    index = NoPlayer;
    DataRead read;
    DataFileLookup file = LookUpDataFile("", HistoryFileName);
    if (file.State == DataFileState::Missing) return true;
    if (file.State == DataFileState::Damaged) return Fail(failure, file.Problem, 0);
    if (CallerRecordIndex < PlayerCount()) {
        PlayerRecordBytes bytes{};
        if (const FileResult read = ReadRecordAt(file.Path, uint64_t{CallerRecordIndex} * PlayerRecordSize, bytes);
            !read)
            return Fail(failure, "cannot be read", read.Error);
        if (NamesMatch(UnpackPlayer(bytes).PlayerName, StoredName(Door.UserName))) {
            index = CallerRecordIndex;
            return true;
        }
    }
    uint32_t found = 0;
    if (!SearchCaller(failure, file.Path, found)) return false;
    if (found < PlayerCount()) index = found;
    return true;
}

// The caller as he has no record: no points to pay with.
PlayerRecord CallerWithoutRecord() {
    PlayerRecord record = NewCallerRecord();
    record.Points = 0;
    return record;
}

// A history file that cannot be read must never pass for a caller without points: the
// call ends as it does when the file is found damaged at the start.
[[noreturn]] void EndCallOnUnreadableHistory(const SearchFailure& failure) {
    ReportDamagedFile(HistoryFileTitle, failure.Problem, failure.Error);
    DoorShutdown();
    EndProgram();
}

// The record at index, which the search found there. False when it has gone since (a
// read without the lock); a file that cannot be read fails.
bool ReadFoundRecord(SearchFailure& failure, uint32_t index, PlayerRecord& record) {
    PlayerRecordBytes bytes{};
    const FileResult got = ReadRecordAt(HistoryFilePath(), uint64_t{index} * PlayerRecordSize, bytes);
    if (!got && got.Error != ENOENT) return Fail(failure, "cannot be read", got.Error);
    if (!got || got.Bytes != static_cast<long long>(PlayerRecordSize)) return false;
    record = UnpackPlayer(bytes);
    return true;
}

}  // namespace

std::string HistoryFilePath() {
    DataFileLookup file = LookUpDataFile("", HistoryFileName);
    return file.State == DataFileState::Present ? file.Path : std::string();
}

uint32_t PlayerCount() {
    DataRead read;
    long long size = RecordFileSize(HistoryFilePath());
    return size <= 0 ? 0 : static_cast<uint32_t>(static_cast<unsigned long long>(size) / PlayerRecordSize);
}

bool ReadPlayerRecord(uint32_t index, PlayerRecord& record, int* error) {
    DataRead read;
    PlayerRecordBytes bytes{};
    const FileResult got = ReadRecordAt(HistoryFilePath(), uint64_t{index} * PlayerRecordSize, bytes);
    if (!got || got.Bytes != static_cast<long long>(PlayerRecordSize)) {
        if (error) *error = got.Error;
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
    const FileResult there = ReadRecordAt(path, offset, old);
    if (!there) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "cannot be read", there.Error);
        return false;
    }
    UndoStep putBack{UndoStep::Action::WriteAt, HistoryFileTitle, path,
                     std::vector<uint8_t>(old.begin(), old.begin() + there.Bytes), offset};
    UndoStep cutBack{UndoStep::Action::CutTo, HistoryFileTitle, path, {}, static_cast<uint64_t>(size)};
    const bool grows = offset + PlayerRecordSize > static_cast<uint64_t>(size);
    const FileResult written = WriteRecordAt(path, offset, PackPlayer(record));
    // The undo runs last to first: the bytes go back, then the file is cut to its old size.
    const bool touched = written || written.Bytes > 0;
    if (grows && touched) AddUndo(change, std::move(cutBack));
    if (there.Bytes > 0 && touched) AddUndo(change, std::move(putBack));
    if (!written) {
        FailDataChange(change, ChangeFailure::CannotWrite, HistoryFileTitle, "the player's record could not be written",
                       written.Error);
        return false;
    }
    return true;
}

bool FindOrCreateCaller() {
    // A look under the shared lock first: a caller who has a record needs no change.
    SearchFailure failure;
    uint32_t found = NoPlayer;
    if (FindCallerRecord(failure, found) && found != NoPlayer) {
        CallerRecordIndex = found;
        return true;
    }
    DataChange change;
    DataFileLookup file = LookUpDataFile("", HistoryFileName);
    if (!ChangeGoesOn(change) || !Passed(change, failure)) {
    } else if (file.State == DataFileState::Damaged) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, file.Problem, 0);
    } else if (file.State == DataFileState::Missing) {
        CallerRecordIndex = 0;
        CreateHistoryFile(change, NewCallerRecord());
    } else if (SearchCaller(failure, file.Path, CallerRecordIndex) && CallerRecordIndex == PlayerCount()) {
        WritePlayerRecord(change, CallerRecordIndex, NewCallerRecord());
    }
    Passed(change, failure);
    return FinishDataChange(change);
}

bool ReadCallerRecord() {
    SearchFailure failure;
    bool found = false;
    {
        DataRead read;
        uint32_t index = NoPlayer;
        if (FindCallerRecord(failure, index) && index != NoPlayer && ReadFoundRecord(failure, index, Player)) {
            CallerRecordIndex = index;
            found = true;
        }
    }
    // Told after the read: the lock is never held while the caller reads the message.
    if (failure.Failure != ChangeFailure::None) EndCallOnUnreadableHistory(failure);
    if (!found) Player = CallerWithoutRecord();
    return found;
}

bool ReadCallerRecord(DataChange& change) {
    if (!ChangeGoesOn(change)) return false;
    SearchFailure failure;
    uint32_t index = NoPlayer;
    if (!FindCallerRecord(failure, index)) return Passed(change, failure);
    if (index == NoPlayer || !ReadPlayerRecord(index, Player)) {
        CallerRecordIndex = NoPlayer;
        Player = CallerWithoutRecord();
        return false;
    }
    CallerRecordIndex = index;
    return true;
}

bool WriteCallerPoints(DataChange& change, int64_t amount) {
    if (!ChangeGoesOn(change)) return false;
    if (CallerRecordIndex == NoPlayer) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "the caller's record is not there", 0);
        return false;
    }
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
    SearchFailure failure;
    ScanPlayerNames(failure, file.Path, [&](uint32_t number, std::string_view name) {
        if (NamesMatch(name, first)) firstIndex = number;
        if (NamesMatch(name, second)) secondIndex = number;
        return true;
    });
    return Passed(change, failure);
}

bool RemovePlayerRecord(DataChange& change, uint32_t index) {
    if (!ChangeGoesOn(change)) return false;
    std::string path;
    if (!FindHistoryFile(change, path)) return false;
    std::vector<uint8_t> old;
    if (const FileResult read = ReadWholeFile(path, old); !read) {
        FailDataChange(change, ChangeFailure::Damaged, HistoryFileTitle, "cannot be read", read.Error);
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
    const FileResult done = rest.empty() ? DeleteFile(path) : ReplaceFile(path, rest, ReplaceMode::Any);
    if (!done) {
        FailDataChange(change, ChangeFailure::CannotWrite, HistoryFileTitle,
                       rest.empty() ? "the history file could not be deleted" : "the history file could not be written",
                       done.Error);
        return false;
    }
    AddUndo(change, {UndoStep::Action::PutBack, HistoryFileTitle, path, std::move(old), 0});
    return true;
}
