#include "game/daily_maintenance.h"

#include <string>

#include "door/clock.h"
#include "door/data_problem.h"
#include "door/output.h"
#include "door/text.h"
#include "records/data_change.h"
#include "records/game_files.h"
#include "records/maintenance.h"

namespace {

// The line the door shows for a game the pass aged or deleted.
void ShowGameDay(int slot, bool deleted) {
    DoorWriteColor(0, 14, 0, deleted ? "          Deleting " : "          Updating ", false);
    DoorWriteColor(0, 12, 0, (deleted ? "Game" : "Game ") + IntToText(slot), true);
}

}  // namespace

void CheckDailyMaintenance() {
    DoorClearScreen();
    const std::string today = MaintenanceToday();
    std::string stored, problem;
    // Most starts find the day done already, and need no change.
    if (ReadLastMaintenanceDate(stored, problem) == StoredDate::Read && !MaintenanceDue(stored, today)) return;
    // The day is taken before any game is touched: another node starting meanwhile finds
    // it done, and a pass cut short ages the rest of the games a day less rather than
    // some of them twice. Without the date written, no game is touched.
    if (ClaimMaintenanceDay(today, ChangeReport::Tell).Claim == MaintenanceClaim::Due) RunDailyMaintenance();
}

void RunDailyMaintenance() {
    DoorClearScreen();
    DoorWriteColor(0, 15, 0, CenterText("Performing Daily Maintenance ...", 78), true);
    DoorDelay(1);
    DoorWriteColor(0, 15, 0, CenterText("Scanning for old games ...", 78), true);
    DoorNewLine();
    for (int slot = 1; slot <= MaxGames; ++slot) {
        const GameDay day = PassGameDay(slot).Day;
        // A game file that cannot be changed keeps only itself from its day; a lock that
        // stays busy would keep every other game waiting as long, and the caller is told
        // to try again later.
        if (day == GameDay::Busy) {
            ShowFilesBusy();
            return;
        }
        if (day == GameDay::Aged || day == GameDay::Deleted) ShowGameDay(slot, day == GameDay::Deleted);
        if (day != GameDay::NoGame && day != GameDay::NotChanged) DoorDelay(1);
    }
    DoorDelay(2);
    DoorClearScreen();
    DoorWriteColor(0, 11, 1, CenterText("Maintenance Completed!", 78), true);
    DoorDelay(2);
}
