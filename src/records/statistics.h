// The two tables built from the history file: the statistics, ranked by wins minus
// losses, and the standings (the Hall of Fame), ranked by points. Each shows the top ten
// and is written, every time it is built, as an ANSI and a plain-text file for the BBS to
// show on its own menus: STATS.ANS and STATS.ASC, RANKINGS.ANS and RANKINGS.ASC.
#pragma once
#include <string>
#include <vector>

#include "records/player_record.h"

// Writes the table's two files and, when display is set, shows it on the caller's
// screen. No history file: nothing is shown and the old files stay as they were. True
// when both files were written; the error log says why one was not.
bool ShowStatistics(bool display);
bool ShowStandings(bool display);

// Every player of the table in descending order of the key, players with equal keys in
// the order of the history file (the earlier arrival first).
void SortByWinMargin(std::vector<PlayerRecord>& table);
void SortByPoints(std::vector<PlayerRecord>& table);

// The files that table files made symbolic links lead to (platform/files.h), for the
// temporary files written beside them.
std::vector<std::string> TableLinkTargets();

// The four files' names.
constexpr const char* TableFileNames[] = {"STATS.ANS", "STATS.ASC", "RANKINGS.ANS", "RANKINGS.ASC"};
