// The daily maintenance: on the first call of a new date every game grows a day older,
// and a game left idle for more than MaxIdleDays is deleted, the player who was kept
// waiting winning it. MAINT.DAT holds the date of the last run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "records/data_change.h"
#include "records/game_record.h"
#include "records/game_results.h"

// MAINT.DAT: one length byte (6) and the date as YYMMDD.
constexpr const char* MaintenanceFileTitle = "MAINT.DAT";
constexpr size_t MaintenanceRecordSize = 7;

enum class StoredDate : uint8_t { Missing, Read, Damaged };

// Reads the date of the last run, YYMMDD, into date. A file that holds no such date is
// damaged (problem says why): the door never writes over it, so that the operator sees
// what was there.
StoredDate ReadLastMaintenanceDate(std::string& date, std::string& problem);

// Today as MAINT.DAT holds it, from TodayText.
std::string MaintenanceToday();

// True when today counts as a later date than the stored one: a greater year, else a
// greater month, else a greater day, each compared alone; and a stored year more than 50
// ahead of today's is one of the century before (99 comes before 00).
bool MaintenanceDue(std::string_view stored, std::string_view today);


// The parts of the maintenance, for a run without a caller (the sysop's tool), which
// shows its own lines and makes no pauses.

enum class MaintenanceClaim : uint8_t {
    NotDue,      // the day's maintenance has run already
    FirstStart,  // there was no MAINT.DAT: it is made with today, and nothing is aged
    Due,         // today is written as the date of the last run: the pass is to follow
    Failed,      // nothing was written: the lock stayed busy, or MAINT.DAT is damaged or cannot be written
};

struct ClaimOutcome {
    MaintenanceClaim Claim = MaintenanceClaim::NotDue;
    std::string Stored;  // the date MAINT.DAT held, YYMMDD, when it held one
    ChangeFailure Failure = ChangeFailure::None;
    std::string FailedFile;
};

// Whether the maintenance is due, and when it is, today written as the date of the last
// run, in one change; report decides whether a failure is shown to the caller.
ClaimOutcome ClaimMaintenanceDay(const std::string& today, ChangeReport report);

enum class GameDay : uint8_t {
    NoGame,      // the slot is free
    LeftAlone,   // damaged: neither aged nor deleted, and noted in the error log
    Aged,        // a day older
    Deleted,     // idle too long: deleted, and settled when somebody was kept waiting
    NotChanged,  // its change could not be made; the error log says why
    Busy,        // the lock stayed busy: the pass ends here
};

// What one slot's day did, for whoever shows it.
struct GameDayOutcome {
    GameDay Day = GameDay::NoGame;
    GameRecord Game;      // the game as the day found it
    bool Settled = false; // Deleted: a result was recorded
    GameResult Result;
    Settlement Moved;
    std::string Problem;  // LeftAlone: what is wrong with the file
};

// One slot's day, a change of its own (Quiet: it shows nothing).
GameDayOutcome PassGameDay(int slot);
