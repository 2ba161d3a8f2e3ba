#include "records/statistics.h"

#include <algorithm>
#include <cerrno>
#include <span>
#include <string>

#include "door/data_problem.h"
#include "door/output.h"
#include "door/session.h"
#include "door/text.h"
#include "platform/cp437.h"
#include "records/data_change.h"
#include "records/data_lock.h"
#include "door/error_log.h"
#include "records/history.h"
#include "platform/files.h"
#include "platform/wholefile.h"

namespace {

const std::string Escape = "\x1b";

// What tells the two tables apart.
struct TableKind {
    const char* Title;
    size_t RuleLength;
    const char* Heading;
    const char* AnsiFile;
    const char* PlainFile;
    bool Statistics;
};

const TableKind StatisticsTable{
    "Tavorell Player Statistics", 75,
    " [NAME]                         [WINS] [LOSSES] [GAMES] [FORFEIT]  [AVERAGE]", "STATS.ANS", "STATS.ASC", true};
const TableKind StandingsTable{"Tavorell Player Standings", 74, "  [NAME]                              [POINTS] ",
                               "RANKINGS.ANS", "RANKINGS.ASC", false};

constexpr size_t ShownPlayers = 10;
constexpr size_t LineWidth = 80;
constexpr int FirstPlayerRow = 9;
constexpr size_t TitleIndent = 27;  // the files' title stands where the screen's would on a wider line

// One row of a table, as the screen and the files have it.
struct TableRow {
    int Row;
    int Colour;              // on the screen, on black
    const char* FileColour;  // the ANSI file's colour sequence
    std::string Shown;       // the screen's text
    std::string Text;        // the files' text
};

struct Table {
    std::vector<TableRow> Rows;
    bool NoCompletedGames = false;  // statistics whose first-ranked player has finished none
};

// The text followed by blanks to width; a longer text stays whole.
std::string FillTo(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

int16_t WinMargin(const PlayerRecord& player) { return static_cast<int16_t>(player.Wins - player.Losses); }

std::string Average(const PlayerRecord& player) {
    if (player.GamesPlayed <= 0) return "0%";
    // Rounded half away from zero in whole numbers: exact, and the door needs no maths
    // library loaded before its first byte.
    const int64_t share = int64_t{player.Wins} * 200, games = int64_t{player.GamesPlayed} * 2;
    const int64_t percent = share >= 0 ? (share + player.GamesPlayed) / games : -((player.GamesPlayed - share) / games);
    return std::to_string(percent) + "%";
}

std::string StatisticsLine(const PlayerRecord& player) {
    return " " + FillTo(WithoutControlBytes(player.PlayerName), 32) + FillTo(IntToText(player.Wins), 8) +
           FillTo(IntToText(player.Losses), 9) + FillTo(IntToText(player.GamesPlayed), 9) +
           FillTo(IntToText(player.Forfeits), 10) + Average(player);
}

std::string StandingsLine(const PlayerRecord& player) {
    return "   " + FillTo(WithoutControlBytes(player.PlayerName), 36) + IntToText(player.Points);
}

void AddRow(Table& table, int row, int colour, const char* fileColour, const std::string& shown,
            const std::string& text) {
    table.Rows.push_back({row, colour, fileColour, Cut(shown, LineWidth), Cut(text, LineWidth)});
}

Table BuildTable(const TableKind& kind, std::vector<PlayerRecord>& players) {
    if (kind.Statistics)
        SortByWinMargin(players);
    else
        SortByPoints(players);
    const std::string rule = RepeatChar(kind.RuleLength, '\xCD');
    Table table;
    AddRow(table, 1, 14, "\x1b[0;33;40;1m", CenterText(kind.Title, 79), std::string(TitleIndent, ' ') + kind.Title);
    AddRow(table, 2, 12, "\x1b[0;31;40;1m", CenterText(rule, 79), rule);
    AddRow(table, 6, 14, "\x1b[0;37;40m", kind.Heading, kind.Heading);
    AddRow(table, 7, 12, "\x1b[0;31;40;1m", CenterText(rule, 79), rule);
    // Only the first-ranked player decides: below him, players without finished games
    // are shown like the others.
    if (kind.Statistics && !players.empty() && players.front().GamesPlayed < 1) {
        table.NoCompletedGames = true;
        return table;
    }
    const size_t shown = std::min(players.size(), ShownPlayers);
    for (size_t i = 0; i < shown; ++i) {
        const std::string line = kind.Statistics ? StatisticsLine(players[i]) : StandingsLine(players[i]);
        AddRow(table, FirstPlayerRow + static_cast<int>(i), 14, "\x1b[0;36;40m", line, line);
    }
    return table;
}

std::string AnsiFileBytes(const Table& table) {
    std::string bytes = Escape + "[2J";
    for (const TableRow& row : table.Rows)
        bytes += Escape + "[" + std::to_string(row.Row) + ";1H" + row.FileColour + row.Text;
    if (!table.NoCompletedGames) bytes += Escape + "[19;1H";
    return bytes;
}

std::string PlainFileBytes(const Table& table) {
    std::string bytes;
    for (const TableRow& row : table.Rows) bytes += row.Text + "\r\n";
    return bytes;
}

// A table file is replaced whole, so that the BBS never shows half of one; where the
// operator has made it a link, the file the link leads to is. One that cannot be written
// keeps its old table; the operator learns why from the error log.
bool WriteTableFile(const char* name, const std::string& bytes) {
    const LinkedFileLookup file = LookUpLinkedFile("", name);
    if (!file.Problem.empty()) {
        LogDataError(name, file.Problem, file.Error);
        return false;
    }
    const std::span<const uint8_t> content(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const FileResult written = ReplaceFile(file.Path, content, ReplaceMode::Any);
    if (written) return true;
    LogDataError(name, file.ThroughLink ? "the table could not be written to " + file.Path
                                        : std::string("the table could not be written"),
                 written.Error);
    return false;
}

void ShowTable(const Table& table) {
    DoorClearScreen();
    for (const TableRow& row : table.Rows) {
        DoorGotoXY(1, row.Row);
        DoorWriteColor(0, row.Colour, 0, row.Shown, true);
    }
    if (table.NoCompletedGames) {
        DoorGotoXY(1, FirstPlayerRow);
        DoorWriteColor(0, 11, 0, CenterText("No completed games yet.", 78), true);
    }
}

// Every whole record of the history file, in file order. False when there is no file
// to build from: it is missing (the last player has left), or damaged, which the
// caller who asked for the table is told.
bool ReadAllPlayers(bool display, std::vector<PlayerRecord>& players) {
    std::vector<uint8_t> bytes;
    std::string problem;
    int error = 0;
    {
        DataRead read;  // for the read alone: the screen may have to wait for the line
        DataFileLookup file = LookUpDataFile("", HistoryFileTitle);
        if (file.State == DataFileState::Missing) return false;
        problem = file.Problem;
        const FileResult got = file.State == DataFileState::Present ? ReadWholeFile(file.Path, bytes) : FileResult{};
        if (!got) {
            if (got.Error == ENOENT) return false;  // deleted since it was looked up
            problem = "cannot be read";
            error = got.Error;
        }
    }
    if (!problem.empty()) {
        LogDataError(HistoryFileTitle, problem, error);
        if (display) {
            DoorClearScreen();
            WriteDataFileError(HistoryFileTitle, "DAMAGED");  // the table's own screen waits for the Return
        }
        return false;
    }
    const size_t count = bytes.size() / PlayerRecordSize;
    players.resize(count);
    for (size_t i = 0; i < count; ++i) {
        PlayerRecordBytes record;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * PlayerRecordSize), PlayerRecordSize,
                    record.begin());
        players[i] = UnpackPlayer(record);
    }
    return true;
}

bool BuildAndShow(const TableKind& kind, bool display) {
    std::vector<PlayerRecord> players;
    if (!ReadAllPlayers(display, players)) return false;
    const Table table = BuildTable(kind, players);
    // The files before the screen: a call that ends while the table is being sent still
    // leaves them fresh.
    const bool ansi = WriteTableFile(kind.AnsiFile, AnsiFileBytes(table));
    const bool plain = WriteTableFile(kind.PlainFile, PlainFileBytes(table));
    if (display) ShowTable(table);
    return ansi && plain;
}

}  // namespace

void SortByWinMargin(std::vector<PlayerRecord>& table) {
    std::stable_sort(table.begin(), table.end(),
                     [](const PlayerRecord& a, const PlayerRecord& b) { return WinMargin(a) > WinMargin(b); });
}

void SortByPoints(std::vector<PlayerRecord>& table) {
    std::stable_sort(table.begin(), table.end(),
                     [](const PlayerRecord& a, const PlayerRecord& b) { return a.Points > b.Points; });
}

std::vector<std::string> TableLinkTargets() {
    std::vector<std::string> targets;
    for (const TableKind* kind : {&StatisticsTable, &StandingsTable})
        for (const char* name : {kind->AnsiFile, kind->PlainFile}) {
            const LinkedFileLookup file = LookUpLinkedFile("", name);
            if (file.ThroughLink && file.Problem.empty()) targets.push_back(file.Path);
        }
    return targets;
}

bool ShowStatistics(bool display) { return BuildAndShow(StatisticsTable, display); }

bool ShowStandings(bool display) { return BuildAndShow(StandingsTable, display); }
