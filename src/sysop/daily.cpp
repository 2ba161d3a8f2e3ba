// maintenance and tables: what the door does for the first caller of the day and at
// every farewell, done now from the BBS's nightly event, without a caller.
#include "door/error_log.h"
#include "door/text.h"
#include "platform/files.h"
#include "records/history.h"
#include "records/maintenance.h"
#include "records/statistics.h"
#include "sysop/data.h"
#include "sysop/shown.h"

namespace {

// For settled games only. The points credited and debited are given separately because they can
// differ: a player without a record neither gains nor pays.
std::string Winner(const GameDayOutcome& day) {
    const GameRecord& game = day.Game;
    const bool first = day.Result.WinningSide == 1;
    const std::string winner = Shown(first ? game.Player1 : game.Player2);
    const std::string loser = Shown(first ? game.Player2 : game.Player1);
    return winner + " wins it: " + std::to_string(day.Moved.Credited) + " points to him, " +
           std::to_string(day.Moved.Debited) + " from " + loser;
}

// The line of a game the pass aged or deleted, for the output and the log.
std::string GameDayLine(const GameDayOutcome& day) {
    // Expects a game that was aged or deleted: whatever is not Aged is worded as deleted. The
    // outcome carries its own copy of the game, so a deleted one can still be described.
    const GameRecord& game = day.Game;
    if (day.Day == GameDay::Aged)
        return "aged to " + std::to_string(game.IdleDays) + (game.IdleDays == 1 ? " idle day" : " idle days");
    const std::string deleted = "deleted after " + std::to_string(game.IdleDays) + " idle days (" +
                                StateWords(game.State) + ")";
    return deleted + (day.Settled ? "; " + Winner(day) : "; its stakes are not returned");
}

}  // namespace

int RunMaintenance(const ToolArguments&) {
    const std::string today = MaintenanceToday();
    // The day is claimed before a single game is touched, and only Due goes on to the games. A
    // second run on the same day therefore ends at NotDue and ages nothing twice.
    const ClaimOutcome claim = ClaimMaintenanceDay(today, ChangeReport::Quiet);
    switch (claim.Claim) {
        case MaintenanceClaim::NotDue:
            Say("the daily maintenance has run today already (MAINT.DAT holds " + claim.Stored + ")");
            return ExitDone;
        // With no earlier date there is nothing to measure idle days from, so the run only sets
        // the date and counts as done.
        case MaintenanceClaim::FirstStart:
            Say("MAINT.DAT made with today's date, " + TodayText() + "; on its first day no game is aged");
            LogDataChange(MaintenanceFileTitle, "made by the sysop's maintenance with today's date");
            return ExitDone;
        case MaintenanceClaim::Failed:
            Warn(claim.Failure == ChangeFailure::Busy ? "the data files are busy: try again later"
                                                      : "no maintenance was run");
            return ExitProblems;
        case MaintenanceClaim::Due: break;
    }
    LogDataChange(MaintenanceFileTitle, "the daily maintenance of " + TodayText() + " run by the sysop");
    int aged = 0, deleted = 0, left = 0;
    for (int slot = 1; slot <= MaxGames; ++slot) {
        const GameDayOutcome day = PassGameDay(slot);
        if (day.Day == GameDay::Busy) {
            // A lock that stays busy would keep every other game waiting as long.
            Warn("the data files are busy: the games from " + GameFileName(slot) +
                 " on are not aged today; try again later");
            return ExitProblems;
        }
        // Games left alone or not changed are counted, and make the exit code report problems.
        // Outcomes not named in this loop pass without a line or a count.
        if (day.Day == GameDay::LeftAlone || day.Day == GameDay::NotChanged) ++left;
        if (day.Day != GameDay::Aged && day.Day != GameDay::Deleted) continue;
        // The conditional yields the counter itself, not a copy, so the increment lands on aged or
        // deleted.
        ++(day.Day == GameDay::Aged ? aged : deleted);
        const std::string line = GameDayLine(day);
        Say(GameFileName(slot) + ": " + line);
        // The same line goes to the output and to the log, so the sysop can match one against the
        // other.
        LogDataChange(GameFileName(slot), "the sysop's maintenance: " + line);
    }
    Say("daily maintenance of " + TodayText() + " done: " + std::to_string(aged) + " aged, " + std::to_string(deleted) +
        " deleted" + (left > 0 ? ", " + std::to_string(left) + " left as they were (see above)" : ""));
    return left > 0 ? ExitProblems : ExitDone;
}

int WriteTables(const ToolArguments&) {
    // Tested first because without a history file the two calls below leave the old tables alone,
    // and this gives the sysop the reason. A damaged file is not stopped here; it shows in their
    // results.
    if (LookUpDataFile("", HistoryFileTitle).State == DataFileState::Missing) {
        Warn("there is no VORNHIST.DAT: the tables are left as they were");
        return ExitProblems;
    }
    // Both calls are made before either result is looked at, so a failure of the statistics does
    // not keep the standings from being written. False means that nothing is shown on a screen.
    const bool statistics = ShowStatistics(false);
    const bool standings = ShowStandings(false);
    if (!statistics || !standings) {
        Warn("not every table was written");
        return ExitProblems;
    }
    Say("STATS.ANS, STATS.ASC, RANKINGS.ANS and RANKINGS.ASC written");
    return ExitDone;
}
