#include "records/maintenance.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "door/clock.h"
#include "door/text.h"
#include "records/config.h"
#include "records/data_change.h"
#include "door/error_log.h"
#include "records/game_files.h"
#include "records/game_results.h"
#include "platform/files.h"
#include "platform/wholefile.h"
#include "records/data_lock.h"

namespace {

constexpr size_t DateLength = 6;
// A stored year this far ahead of today's belongs to the century before.
constexpr int CenturyTurnGap = 50;

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

}  // namespace

StoredDate ReadLastMaintenanceDate(std::string& date, std::string& problem) {
    DataRead read;
    DataFileLookup file = LookUpDataFile("", MaintenanceFileTitle);
    if (file.State == DataFileState::Missing) return StoredDate::Missing;
    if (file.State == DataFileState::Damaged) {
        problem = file.Problem;
        return StoredDate::Damaged;
    }
    std::vector<uint8_t> bytes;
    if (const FileResult read = ReadWholeFile(file.Path, bytes); !read) {
        if (read.Error == ENOENT) return StoredDate::Missing;  // deleted since it was looked up
        problem = std::string("cannot be read: ") + std::strerror(read.Error);
        return StoredDate::Damaged;
    }
    bool sound = bytes.size() >= MaintenanceRecordSize && bytes[0] == DateLength;
    for (size_t i = 1; sound && i <= DateLength; ++i) sound = IsDigit(bytes[i]);
    if (!sound) {
        problem = "holds no date of the form YYMMDD";
        return StoredDate::Damaged;
    }
    date.assign(bytes.begin() + 1, bytes.begin() + 1 + DateLength);
    return StoredDate::Read;
}

namespace {

// The step of a change that makes today the date of the last run.
bool WriteMaintenanceDate(DataChange& change, const std::string& today) {
    if (!ChangeGoesOn(change)) return false;
    DataFileLookup file = LookUpDataFile("", MaintenanceFileTitle);
    if (file.State == DataFileState::Damaged) {
        FailDataChange(change, ChangeFailure::Damaged, MaintenanceFileTitle, file.Problem, 0);
        return false;
    }
    const bool present = file.State == DataFileState::Present;
    const std::string path = present ? file.Path : PathForWriting("", MaintenanceFileTitle);
    std::vector<uint8_t> old;
    if (const FileResult read = present ? ReadWholeFile(path, old) : FileResult{}; !read) {
        FailDataChange(change, ChangeFailure::Damaged, MaintenanceFileTitle, "cannot be read", read.Error);
        return false;
    }
    std::vector<uint8_t> record{static_cast<uint8_t>(DateLength)};
    record.insert(record.end(), today.begin(), today.end());
    if (const FileResult written = ReplaceFile(path, record, ReplaceMode::Any); !written) {
        FailDataChange(change, ChangeFailure::CannotWrite, MaintenanceFileTitle, "the date could not be written",
                       written.Error);
        return false;
    }
    if (present)
        AddUndo(change, {UndoStep::Action::PutBack, MaintenanceFileTitle, path, std::move(old), 0});
    else
        AddUndo(change, {UndoStep::Action::Remove, MaintenanceFileTitle, path, {}, 0});
    return true;
}

}  // namespace

ClaimOutcome ClaimMaintenanceDay(const std::string& today, ChangeReport report) {
    DataChange change(report);
    ClaimOutcome outcome;
    std::string problem;
    if (ChangeGoesOn(change)) {
        switch (ReadLastMaintenanceDate(outcome.Stored, problem)) {
            case StoredDate::Missing:
                outcome.Claim = MaintenanceClaim::FirstStart;
                WriteMaintenanceDate(change, today);
                break;
            case StoredDate::Damaged:
                FailDataChange(change, ChangeFailure::Damaged, MaintenanceFileTitle, problem, 0);
                break;
            case StoredDate::Read:
                if (!MaintenanceDue(outcome.Stored, today)) break;
                outcome.Claim = MaintenanceClaim::Due;
                WriteMaintenanceDate(change, today);
                break;
        }
    }
    if (!FinishDataChange(change)) {
        outcome.Claim = MaintenanceClaim::Failed;
        outcome.Failure = change.Failure;
        outcome.FailedFile = change.FailedFile;
    }
    return outcome;
}

namespace {

int TwoDigits(std::string_view date, size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); }


}  // namespace

std::string MaintenanceToday() {
    const std::string date = TodayText();  // MM/DD/YY
    return {date[6], date[7], date[0], date[1], date[3], date[4]};
}

bool MaintenanceDue(std::string_view stored, std::string_view today) {
    const int storedYear = TwoDigits(stored, 0), todayYear = TwoDigits(today, 0);
    if (storedYear > todayYear + CenturyTurnGap) return true;
    if (todayYear > storedYear) return true;
    if (TwoDigits(today, 2) > TwoDigits(stored, 2)) return true;
    return TwoDigits(today, 4) > TwoDigits(stored, 4);
}

GameDayOutcome PassGameDay(int slot) {
    GameDayOutcome outcome;
    GameRecord& game = outcome.Game;
    // A free slot needs no change.
    if (ReadGame(slot, game) == SlotStatus::Free) return outcome;
    DataChange change(ChangeReport::Quiet);
    // Read again inside the change: a turn saved meanwhile on another node has made the
    // game young again.
    const SlotStatus status = ChangeGoesOn(change) ? ReadGame(slot, game, &outcome.Problem) : SlotStatus::Game;
    bool expired = false;
    if (status == SlotStatus::Game && ChangeGoesOn(change)) {
        expired = game.IdleDays > Config.MaxIdleDays;
        if (expired) {
            DeleteGame(change, slot);
            // Only a game waiting for one player's move has somebody who kept it waiting;
            // the stakes of any other game go with it.
            outcome.Settled = game.State == Player1ToMove || game.State == Player2ToMove;
            outcome.Result = {game.State == Player1ToMove ? 2 : 1, false, false, false};
            if (outcome.Settled) RecordGameResult(change, game, outcome.Result, &outcome.Moved);
        } else {
            ++game.IdleDays;  // at 255 it wraps to 0; only a MaxIdleDays of 255 lets it get there
            WriteGame(change, slot, game);
        }
    }
    if (!FinishDataChange(change)) {
        // The error log has the file and why; the caller could do nothing about it.
        outcome.Day = change.Failure == ChangeFailure::Busy ? GameDay::Busy : GameDay::NotChanged;
        return outcome;
    }
    switch (status) {
        case SlotStatus::Free: return outcome;
        // It may be a game, and nobody can tell whose, nor whether it has lain idle.
        case SlotStatus::Damaged:
            LogDataError(GameFileName(slot), "left alone by the daily maintenance: " + outcome.Problem, 0);
            outcome.Day = GameDay::LeftAlone;
            return outcome;
        case SlotStatus::Game: break;
    }
    outcome.Day = expired ? GameDay::Deleted : GameDay::Aged;
    return outcome;
}
