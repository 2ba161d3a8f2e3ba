// The daily maintenance as the caller sees it at start-up: its screens and pauses around
// the changes of records/maintenance.h.
#pragma once

// Called once at start-up: clears the screen, and runs the maintenance when the date has
// moved on. A missing MAINT.DAT is made with today's date and nothing is aged. The date
// is looked at and today written in one change, before any game is touched: of nodes
// starting at once one runs the maintenance, and the others find it done.
void CheckDailyMaintenance();

// The pass over the game slots, with its messages and pauses. Each game's day is a
// change of its own, decided on the game as it is inside that change; the messages and
// pauses come between the changes.
void RunDailyMaintenance();
