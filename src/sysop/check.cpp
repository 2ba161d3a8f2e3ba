// check: every data file read, and one line for each problem found: the file, what is
// wrong, and what would mend it. A problem is what keeps the door from doing what a
// caller or the sysop expects of it, or what only the sysop can clear away.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "door/text.h"
#include "platform/cp437.h"
#include "platform/dirlock.h"
#include "platform/wholefile.h"
#include "records/history.h"
#include "records/maintenance.h"
#include "records/statistics.h"
#include "sysop/data.h"
#include "sysop/shown.h"

namespace {

int Found = 0;

void Problem(std::string_view file, std::string_view what, std::string_view mend) {
    ++Found;
    Say(Shown(file) + ": " + std::string(what) + ": " + std::string(mend));
}

constexpr std::string_view TwoNames = "two files whose names differ only in letter case";

// The names in the data directory that are name in some letter case.
std::string CaseTwins(std::string_view name) {
    const std::string wanted = UpperCaseName(name);
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir("."), closedir);
    std::vector<std::string> found;
    while (dirent* entry = d ? readdir(d.get()) : nullptr)
        if (UpperCaseName(entry->d_name) == wanted) found.push_back(Shown(entry->d_name));
    std::sort(found.begin(), found.end());
    std::string names;
    for (const std::string& name : found) names += (names.empty() ? "" : ", ") + name;
    return names;
}

// A data file the door cannot use at all, as LookUpDataFile or a read found it.
void FileProblem(std::string_view file, const std::string& problem) {
    if (problem == TwoNames) {
        Problem(file, std::string(TwoNames) + " (" + CaseTwins(file) + ")",
                "keep the one that holds the data and remove the others");
    } else if (problem.starts_with("cannot")) {
        Problem(file, problem, "let the BBS's user read and write it");
    } else {
        Problem(file, problem, "move it out of the data directory");
    }
}

// ---- VORN.CFG ----

struct Setting {
    const char* What;
    int32_t Highest;  // a colour's; 0 for the three numbers
};

constexpr Setting Settings[8] = {
    {"the days a game may lie idle", 0},     {"the starting points", 0},
    {"the highest wager", 0},                {"player 1's foreground colour", 15},
    {"player 1's background colour", 7},     {"player 2's foreground colour", 15},
    {"player 2's background colour", 7},     {"the board's background colour", 7},
};

void CheckSetting(size_t index, const std::string& text) {
    const std::string line = "line " + std::to_string(index + 1) + " (" + Settings[index].What + ")";
    int32_t value = 0;
    size_t stop = 0;
    if (!ParseNumber(text, 32, value, stop)) {
        Problem("VORN.CFG", line + " is no number, so it counts as 0", "write a whole number there");
        return;
    }
    const std::string is = line + " is " + std::to_string(value);
    if (index >= 3) {
        if (value < 0 || value > Settings[index].Highest)
            Problem("VORN.CFG", is + ", not a colour of 0 to " + std::to_string(Settings[index].Highest),
                    "write a colour of 0 to " + std::to_string(Settings[index].Highest));
        return;
    }
    if (index == 0 && (value < 0 || value > 255))
        Problem("VORN.CFG", is + ", which counts as " + std::to_string(value & 0xFF),
                "write 0 to 255 (255: games are never deleted)");
    if (index == 1 && value < 1)
        Problem("VORN.CFG", is + ": new players have no points to play with", "write the points a new player gets");
    if (index == 2 && value < 1) Problem("VORN.CFG", is + ": nobody can make a game", "write the highest wager");
}

void CheckConfiguration() {
    const DataFileLookup file = LookUpDataFile("", "VORN.CFG");
    if (file.State == DataFileState::Missing) {
        Problem("VORN.CFG", "missing, so every setting counts as 0 (no starting points, no wager)",
                "write its eight lines: idle days, starting points, highest wager, five board colours");
        return;
    }
    if (file.State == DataFileState::Damaged) return FileProblem("VORN.CFG", file.Problem);
    std::vector<std::string> lines;
    if (!ReadTextLines(file.Path, 8, lines))
        return FileProblem("VORN.CFG", std::string("cannot be read: ") + std::strerror(errno));
    for (size_t i = lines.size(); i < 3; ++i)
        Problem("VORN.CFG", "no line " + std::to_string(i + 1) + " (" + Settings[i].What + "), so it counts as 0",
                "add it");
    if (lines.size() >= 3 && lines.size() < 8)
        Problem("VORN.CFG",
                "only " + std::to_string(lines.size()) + " lines, so the board colours of lines " +
                    std::to_string(lines.size() + 1) + " to 8 count as 0 (black)",
                "add them: player 1's foreground and background, player 2's, the board's background");
    for (size_t i = 0; i < lines.size(); ++i) CheckSetting(i, lines[i]);
}

// ---- VORNHIST.DAT ----

std::string Count(int value, const std::string& one, const std::string& many = "") {
    return std::to_string(value) + " " + (value == 1 ? one : !many.empty() ? many : one == "loss" ? "losses" : one + "s");
}

std::string PlayerLabel(uint32_t index, const PlayerRecord& player) {
    return "record " + RecordNumber(index) + ", " + Shown(player.PlayerName);
}

// What in the record no game could have left there, or empty.
std::string ImpossibleFigures(const PlayerRecord& p) {
    if (p.Wins < 0 || p.Losses < 0 || p.GamesPlayed < 0 || p.Forfeits < 0) return "a count below 0";
    // Every game settled counts one game played and one win or loss; the counts stop at
    // the end of their range.
    if (p.GamesPlayed != INT16_MAX && p.GamesPlayed != p.Wins + p.Losses)
        return "games played are not wins and losses together";
    if (p.Forfeits > p.Losses) return "more forfeits than losses";
    return {};
}

// Something shows of the name: not only blanks and control bytes.
bool HasName(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<uint8_t>(c);
        return byte > 32 && byte != 127;
    });
}

void CheckPlayer(uint32_t index, const PlayerRecord& player, uint8_t lengthByte) {
    auto remove = [&] {
        return "remove-player '" + Shown(player.PlayerName) + "' --record " + RecordNumber(index);
    };
    if (lengthByte > NameLength)
        Problem(HistoryFileTitle,
                "record " + RecordNumber(index) + ": a name " + std::to_string(lengthByte) +
                    " long, more than 35: a damaged record",
                remove());
    else if (!HasName(player.PlayerName))
        Problem(HistoryFileTitle, "record " + RecordNumber(index) + " has no name", remove());
    if (const std::string figures = ImpossibleFigures(player); !figures.empty())
        Problem(HistoryFileTitle,
                PlayerLabel(index, player) + ": " + Count(player.Wins, "win") + ", " + Count(player.Losses, "loss") +
                    ", " + Count(player.GamesPlayed, "game played", "games played") + ", " +
                    Count(player.Forfeits, "forfeit") + ": " + figures + ", which no game gives",
                "the tables show them as they stand; " + remove() + " starts him afresh");
    if (player.Points == INT32_MAX || player.Points == INT32_MIN)
        Problem(HistoryFileTitle,
                PlayerLabel(index, player) + ": " + std::to_string(player.Points) +
                    " points, the end of their range, where a sum beyond it was stopped",
                "set-points '" + Shown(player.PlayerName) + "' POINTS --record " + RecordNumber(index));
}

std::string NumberList(const std::vector<uint32_t>& indices) {
    std::string list;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i > 0) list += i + 1 == indices.size() ? " and " : ", ";
        list += RecordNumber(indices[i]);
    }
    return list;
}

// The players of the history file by their names as the door compares them: the first
// record of each name.
using NameIndex = std::unordered_map<std::string, uint32_t>;

// Records of one name: the door finds the first for the caller's calls, and settles his
// games on the last.
void CheckTwins(const std::vector<PlayerRecord>& players, std::vector<std::pair<uint32_t, uint32_t>>& again) {
    std::sort(again.begin(), again.end());
    for (size_t at = 0; at < again.size();) {
        std::vector<uint32_t> same{again[at].first};
        for (; at < again.size() && again[at].first == same.front(); ++at) same.push_back(again[at].second);
        Problem(HistoryFileTitle,
                "records " + NumberList(same) + (same.size() == 2 ? " are both " : " are all ") +
                    Shown(players[same.front()].PlayerName) + ": his calls use record " +
                    RecordNumber(same.front()) + ", his games' results go to record " + RecordNumber(same.back()),
                "put the points on one with set-points --record, then remove the others with remove-player --record");
    }
}

// The history file's records, each one checked; usable is false when the file cannot be
// used (that is a problem of its own).
NameIndex CheckHistory(bool& usable) {
    NameIndex names;
    const HistoryView history = ViewHistory();
    usable = history.State == DataFileState::Present;
    if (history.State == DataFileState::Damaged) FileProblem(HistoryFileTitle, history.Problem);
    if (!usable) return names;
    names.reserve(history.Players.size());
    std::vector<std::pair<uint32_t, uint32_t>> again;  // a record of a name seen before, and the first of it
    for (uint32_t i = 0; i < history.Players.size(); ++i) {
        CheckPlayer(i, history.Players[i], history.Bytes[size_t{i} * PlayerRecordSize + PlayerNameAt]);
        const auto [first, added] = names.try_emplace(ProperCase(StoredName(history.Players[i].PlayerName)), i);
        if (!added) again.emplace_back(first->second, i);
    }
    CheckTwins(history.Players, again);
    return names;
}

// ---- The games ----

void CheckSeat(const SlotView& view, int seat, const NameIndex& names) {
    const GameRecord& game = view.Game;
    const std::string& name = seat == 1 ? game.Player1 : game.Player2;
    if (seat == 2 && name == OpenSeat) return;
    if (names.contains(ProperCase(StoredName(name)))) return;
    const std::string& other = seat == 1 ? game.Player2 : game.Player1;
    const bool open = seat == 1 && other == OpenSeat;
    Problem(GameFileName(view.Slot),
            Shown(name) + " (player " + std::to_string(seat) + ") has no record in VORNHIST.DAT: " +
                (open ? "whoever joins plays for nothing of his" : "a result pays only " + Shown(other)),
            open ? "remove-game " + std::to_string(view.Slot)
                 : "let it be played out, or remove-game " + std::to_string(view.Slot));
}

void CheckGame(int slot, const NameIndex& names, bool historyUsable) {
    const SlotView view = ViewSlot(slot);
    const std::string file = GameFileName(slot);
    if (view.Status == SlotStatus::Free) return;
    if (view.Status == SlotStatus::Damaged) {
        if (view.FileUnusable) return FileProblem(file, view.Problem);
        Problem(file, "damaged: " + view.Problem,
                "'game " + std::to_string(slot) + "' shows what can be read; 'remove-game " + std::to_string(slot) +
                    " --refund P1,P2' removes it");
        return;
    }
    const GameRecord& game = view.Game;
    if ((game.State == Player1Moving || game.State == Player2Moving) && view.Mover == 0) {
        const int mover = game.State == Player1Moving ? 1 : 2;
        Problem(file,
                "left in use by a call that ended in the middle of a turn (" +
                    Shown(mover == 1 ? game.Player1 : game.Player2) + ", player " + std::to_string(mover) +
                    ", was moving)",
                "unstick " + std::to_string(slot));
    }
    if (!historyUsable || !GameLive(game)) return;
    CheckSeat(view, 1, names);
    CheckSeat(view, 2, names);
}

// ---- MAINT.DAT, VORN.LCK, the tables, temporary files ----

void CheckMaintenanceDate() {
    std::string stored, problem;
    switch (ReadLastMaintenanceDate(stored, problem)) {
        case StoredDate::Missing: return;
        case StoredDate::Damaged:
            if (LookUpDataFile("", MaintenanceFileTitle).State != DataFileState::Present ||
                problem.starts_with("cannot"))
                return FileProblem(MaintenanceFileTitle, problem);
            Problem(MaintenanceFileTitle, problem + ", so no daily maintenance runs",
                    "delete it (the next run makes it anew and ages nothing that day)");
            return;
        case StoredDate::Read: break;
    }
    const std::string today = MaintenanceToday();
    if (stored != today && !MaintenanceDue(stored, today))
        Problem(MaintenanceFileTitle,
                "holds " + stored + ", a later day than today's " + today +
                    ": no daily maintenance runs until that day has passed",
                "delete it if the clock was wrong when it was written");
}

std::string LockHolder() {
    if (const pid_t holder = DirectoryLockHolder(LockMode::Shared); holder > 0)
        return "held by process " + std::to_string(holder);
    if (const pid_t waiting = LockLineHolder(); waiting > 0) return "its line held by process " + std::to_string(waiting);
    return "held by another node";
}

void CheckLockFile(const ToolRead& read) {
    struct stat st{};
    if (lstat(LockFileTitle, &st) != 0) {
        // The tool has tried to make it, as the first door would.
        Problem(LockFileTitle, "missing, and the data directory does not let it be made: no change can be made",
                "make it, an empty file that every node's user may write");
        return;
    }
    if (!S_ISREG(st.st_mode)) {
        Problem(LockFileTitle, S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file",
                "remove it (the next door makes it anew)");
        return;
    }
    const int fd = open(LockFileTitle, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        Problem(LockFileTitle, std::string("cannot be opened for writing: ") + std::strerror(errno),
                "let every node's user read and write it");
    } else {
        close(fd);
    }
    if (read.Stuck)
        Problem(LockFileTitle, LockHolder() + " for more than 10 seconds: a node is stuck in the middle of a change",
                "end that process (its lock goes with it)");
}

void CheckTableFile(const char* name) {
    const LinkedFileLookup file = LookUpLinkedFile("", name);
    const std::string& problem = file.Problem;
    if (problem.empty()) {
        if (access(file.Path.c_str(), F_OK) == 0 && faccessat(AT_FDCWD, file.Path.c_str(), W_OK, AT_EACCESS) != 0)
            Problem(name, "cannot be written (" + std::string(std::strerror(errno)) + "): the BBS shows an old table",
                    "let the BBS's user write it");
        return;
    }
    const std::string what = file.Error != 0 ? problem + " (" + std::strerror(file.Error) + ")" : problem;
    if (problem == TwoNames)
        Problem(name, what + " (" + CaseTwins(name) + ")", "remove all but one");
    else if (problem.starts_with("a symbolic link owned by"))
        Problem(name, what, "give the link to the BBS's user, or make it a plain file");
    else if (problem.find("not a") != std::string::npos || problem.starts_with("a directory"))
        Problem(name, what, "move it out of the data directory");
    else
        Problem(name, what, "make it a plain file, or a link the door can follow");
}

// A temporary file of a replace that did not finish.
void CheckTemporaries(const std::string& directory, std::string_view only) {
    for (const TemporaryFile& left : FindTemporaries(directory)) {
        if (!only.empty() && left.File != only) continue;
        const std::string name = directory + left.Name;
        const std::string process = "process " + std::to_string(left.Process);
        if (left.ProcessGone)
            Problem(name, "a temporary file left by " + process + " of this machine, which has ended",
                    "delete it (the next door to start does so too)");
        else if (!left.OfThisHost)
            Problem(name, "a temporary file left by " + process + " of machine " + Shown(left.Host),
                    "delete it unless a door of that machine is writing " + Shown(left.File) + " at this moment");
    }
}

}  // namespace

int CheckFiles(const ToolArguments&) {
    Found = 0;
    const ToolRead read;
    CheckConfiguration();
    bool historyUsable = false;
    const NameIndex names = CheckHistory(historyUsable);
    for (int slot = 1; slot <= MaxGames; ++slot) CheckGame(slot, names, historyUsable);
    CheckMaintenanceDate();
    CheckLockFile(read);
    for (const char* table : TableFileNames) CheckTableFile(table);
    CheckTemporaries("", {});
    for (const std::string& target : TableLinkTargets()) {
        const size_t slash = target.rfind('/');
        if (slash != std::string::npos) CheckTemporaries(target.substr(0, slash + 1), target.substr(slash + 1));
    }
    Say(std::to_string(Found) + (Found == 1 ? " problem" : " problems"));
    return Found > 0 ? ExitProblems : ExitDone;
}
