// The daily maintenance: on the first call of a new date every game grows a day older,
// and a game left idle for more than MaxIdleDays is deleted, the player who was kept
// waiting winning it. MAINT.DAT holds the date of the last run.
#pragma once
#include <string>
#include <string_view>

// MAINT.DAT: one length byte (6) and the date as YYMMDD.
constexpr const char* MaintenanceFileTitle = "MAINT.DAT";
constexpr size_t MaintenanceRecordSize = 7;

// Today as MAINT.DAT holds it, from TodayText.
std::string MaintenanceToday();

// True when today counts as a later date than the stored one: a greater year, else a
// greater month, else a greater day, each compared alone; and a stored year more than 50
// ahead of today's is one of the century before (99 comes before 00).
bool MaintenanceDue(std::string_view stored, std::string_view today);

// Called once at start-up: clears the screen, and runs the maintenance when the date has
// moved on. A missing MAINT.DAT is made with today's date and nothing is aged. The date
// is looked at and today written in one change, before any game is touched: of nodes
// starting at once one runs the maintenance, and the others find it done.
void CheckDailyMaintenance();

// The pass over the game slots, with its messages and pauses. Each game's day is a
// change of its own, decided on the game as it is inside that change; the messages and
// pauses come between the changes.
void RunDailyMaintenance();
