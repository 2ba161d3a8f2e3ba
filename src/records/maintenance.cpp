#include "records/maintenance.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "door/clock.h"
#include "door/output.h"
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

enum class StoredDate : uint8_t { Missing, Read, Damaged };

bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

// Reads the date of the last run. A file that holds no such date is damaged: the door
// never writes over it, so that the operator sees what was there.
StoredDate ReadLastMaintenanceDate(std::string& date, std::string& problem) {
    DataRead read;
    DataFileLookup file = LookUpDataFile("", MaintenanceFileTitle);
    if (file.State == DataFileState::Missing) return StoredDate::Missing;
    if (file.State == DataFileState::Damaged) {
        problem = file.Problem;
        return StoredDate::Damaged;
    }
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file.Path, bytes)) {
        if (errno == ENOENT) return StoredDate::Missing;  // deleted since it was looked up
        problem = std::string("cannot be read: ") + std::strerror(errno);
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
    if (present && !ReadWholeFile(path, old)) {
        FailDataChange(change, ChangeFailure::Damaged, MaintenanceFileTitle, "cannot be read", errno);
        return false;
    }
    std::vector<uint8_t> record{static_cast<uint8_t>(DateLength)};
    record.insert(record.end(), today.begin(), today.end());
    if (!ReplaceFile(path, record, ReplaceMode::Any)) {
        FailDataChange(change, ChangeFailure::CannotWrite, MaintenanceFileTitle, "the date could not be written",
                       errno);
        return false;
    }
    if (present)
        AddUndo(change, {UndoStep::Action::PutBack, MaintenanceFileTitle, path, std::move(old), 0});
    else
        AddUndo(change, {UndoStep::Action::Remove, MaintenanceFileTitle, path, {}, 0});
    return true;
}

enum class Claim : uint8_t { NotDue, FirstStart, Due, Failed };

// Whether the maintenance is due, and when it is, today written as the date of the last
// run, in one change.
Claim ClaimMaintenanceDay(const std::string& today) {
    DataChange change;
    Claim claim = Claim::NotDue;
    std::string stored, problem;
    if (ChangeGoesOn(change)) {
        switch (ReadLastMaintenanceDate(stored, problem)) {
            case StoredDate::Missing:
                claim = Claim::FirstStart;
                WriteMaintenanceDate(change, today);
                break;
            case StoredDate::Damaged:
                FailDataChange(change, ChangeFailure::Damaged, MaintenanceFileTitle, problem, 0);
                break;
            case StoredDate::Read:
                if (!MaintenanceDue(stored, today)) break;
                claim = Claim::Due;
                WriteMaintenanceDate(change, today);
                break;
        }
    }
    return FinishDataChange(change) ? claim : Claim::Failed;
}

int TwoDigits(std::string_view date, size_t at) { return (date[at] - '0') * 10 + (date[at + 1] - '0'); }

enum class GameDay : uint8_t { NoGame, LeftAlone, Aged, Deleted, NotChanged, Busy };

// One slot's day, a change of its own: the game is a day older, or, idle too long,
// deleted and settled in favour of the player it kept waiting.
GameDay PassGameDay(int slot) {
    GameRecord game;
    std::string problem;
    // A free slot needs no change.
    if (ReadGame(slot, game) == SlotStatus::Free) return GameDay::NoGame;
    DataChange change(ChangeReport::Quiet);
    // Read again inside the change: a turn saved meanwhile on another node has made the
    // game young again.
    const SlotStatus status = ChangeGoesOn(change) ? ReadGame(slot, game, &problem) : SlotStatus::Game;
    bool expired = false;
    if (status == SlotStatus::Game && ChangeGoesOn(change)) {
        expired = game.IdleDays > Config.MaxIdleDays;
        if (expired) {
            DeleteGame(change, slot);
            // Only a game waiting for one player's move has somebody who kept it waiting;
            // the stakes of any other game go with it.
            if (game.State == Player1ToMove) RecordGameResult(change, game, {2, false, false, false});
            if (game.State == Player2ToMove) RecordGameResult(change, game, {1, false, false, false});
        } else {
            ++game.IdleDays;  // at 255 it wraps to 0; only a MaxIdleDays of 255 lets it get there
            WriteGame(change, slot, game);
        }
    }
    if (!FinishDataChange(change)) {
        // The error log has the file and why; the caller could do nothing about it.
        if (change.Failure != ChangeFailure::Busy) return GameDay::NotChanged;
        TellChangeFailure(change);
        return GameDay::Busy;
    }
    switch (status) {
        case SlotStatus::Free: return GameDay::NoGame;
        // It may be a game, and nobody can tell whose, nor whether it has lain idle.
        case SlotStatus::Damaged:
            LogDataError(GameFileName(slot), "left alone by the daily maintenance: " + problem, 0);
            return GameDay::LeftAlone;
        case SlotStatus::Game: break;
    }
    DoorWriteColor(0, 14, 0, expired ? "          Deleting " : "          Updating ", false);
    DoorWriteColor(0, 12, 0, (expired ? "Game" : "Game ") + IntToText(slot), true);
    return expired ? GameDay::Deleted : GameDay::Aged;
}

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

void CheckDailyMaintenance() {
    DoorClearScreen();
    const std::string today = MaintenanceToday();
    std::string stored, problem;
    // Most starts find the day done already, and need no change.
    if (ReadLastMaintenanceDate(stored, problem) == StoredDate::Read && !MaintenanceDue(stored, today)) return;
    // The day is taken before any game is touched: another node starting meanwhile finds
    // it done, and a pass cut short ages the rest of the games a day less rather than
    // some of them twice. Without the date written, no game is touched.
    if (ClaimMaintenanceDay(today) == Claim::Due) RunDailyMaintenance();
}

void RunDailyMaintenance() {
    DoorClearScreen();
    DoorWriteColor(0, 15, 0, CenterText("Performing Daily Maintenance ...", 78), true);
    DoorDelay(1);
    DoorWriteColor(0, 15, 0, CenterText("Scanning for old games ...", 78), true);
    DoorNewLine();
    for (int slot = 1; slot <= MaxGames; ++slot) {
        const GameDay day = PassGameDay(slot);
        // A game file that cannot be changed keeps only itself from its day; a lock that
        // stays busy would keep every other game waiting as long, and the caller has
        // been told to try again later.
        if (day == GameDay::Busy) return;
        if (day != GameDay::NoGame && day != GameDay::NotChanged) DoorDelay(1);
    }
    DoorDelay(2);
    DoorClearScreen();
    DoorWriteColor(0, 11, 1, CenterText("Maintenance Completed!", 78), true);
    DoorDelay(2);
}
