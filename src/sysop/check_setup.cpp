// check's look at the files around the games and the players: VORN.CFG, MAINT.DAT,
// VORN.LCK, the tables, and temporary files left by replaces that did not finish.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "door/text.h"
#include "door/text_file.h"
#include "platform/dirlock.h"
#include "platform/files.h"
#include "platform/wholefile.h"
#include "records/data_lock.h"
#include "records/maintenance.h"
#include "records/statistics.h"
#include "sysop/check.h"
#include "sysop/shown.h"

namespace {

// The count behind check's total and exit code: Problem adds to it, and CheckFiles takes it once
// before the first check, to start from 0, and once after the last.
int Found = 0;

// Compared with the problem texts of the file lookups, so it has to match their wording exactly;
// otherwise the names are not listed and a different mend is given.
constexpr std::string_view TwoNames = "two files whose names differ only in letter case";

// The names in the data directory that are name in some letter case.
std::string CaseTwins(std::string_view name) {
    const std::string wanted = UpperCaseName(name);
    // The data directory is the working directory. When it cannot be opened, d is null, the loop
    // ends at once and the list comes back empty.
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir("."), closedir);
    std::vector<std::string> found;
    while (dirent* entry = d ? readdir(d.get()) : nullptr)
        if (UpperCaseName(entry->d_name) == wanted) found.push_back(Shown(entry->d_name));
    // readdir gives names in no fixed order; sorting makes the message the same on every run.
    std::sort(found.begin(), found.end());
    std::string names;
    for (const std::string& name : found) names += (names.empty() ? "" : ", ") + name;
    return names;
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

// Says at most one problem for a line. The index counts from 0, the line number in the message
// from 1.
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
    // Only the low byte of the idle days counts: 300 would act as 44, and -1 as 255, which means
    // that games are never deleted.
    if (index == 0 && (value < 0 || value > 255))
        Problem("VORN.CFG", is + ", which counts as " + std::to_string(value & 0xFF),
                "write 0 to 255 (255: games are never deleted)");
    if (index == 1 && value < 1)
        Problem("VORN.CFG", is + ": new players have no points to play with", "write the points a new player gets");
    if (index == 2 && value < 1) Problem("VORN.CFG", is + ": nobody can make a game", "write the highest wager");
}

}  // namespace

// Goes from the file to its lines to their values, and stops where the next step would have
// nothing to look at. A missing file is one problem, not eight.
void CheckConfiguration() {
    const DataFileLookup file = LookUpDataFile("", "VORN.CFG");
    if (file.State == DataFileState::Missing) {
        Problem("VORN.CFG", "missing, so every setting counts as 0 (no starting points, no wager)",
                "write its eight lines: idle days, starting points, highest wager, five board colours");
        return;
    }
    if (file.State == DataFileState::Damaged) return FileProblem("VORN.CFG", file.Problem);
    std::vector<std::string> lines;
    // The limit of 8 matches the entries of Settings, which the lines read are used to index
    // below.
    if (const FileResult read = ReadTextLines(file.Path, 8, lines); !read)
        return FileProblem("VORN.CFG", std::string("cannot be read: ") + std::strerror(read.Error));
    // Each missing line among the first three is a problem of its own, since a 0 there changes how
    // games are played. An empty file gives three problems.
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

void CheckMaintenanceDate() {
    std::string stored, problem;
    switch (ReadLastMaintenanceDate(stored, problem)) {
        case StoredDate::Missing: return;
        case StoredDate::Damaged:
            // Damaged covers two cases with different mends. A file that cannot be used or read
            // goes to FileProblem; one that was read but holds no usable date is to be deleted, as
            // below.
            if (LookUpDataFile("", MaintenanceFileTitle).State != DataFileState::Present ||
                problem.starts_with("cannot"))
                return FileProblem(MaintenanceFileTitle, problem);
            Problem(MaintenanceFileTitle, problem + ", so no daily maintenance runs",
                    "delete it (the next run makes it anew and ages nothing that day)");
            return;
        case StoredDate::Read: break;
    }
    const std::string today = MaintenanceToday();
    // Maintenance not being due is normal when the stored day is today. On a different day it
    // means the stored day lies ahead, and nothing would be aged until then.
    if (stored != today && !MaintenanceDue(stored, today))
        Problem(MaintenanceFileTitle,
                "holds " + stored + ", a later day than today's " + today +
                    ": no daily maintenance runs until that day has passed",
                "delete it if the clock was wrong when it was written");
}

namespace {

// Tries for a process number in two places, first the lock itself, then the line for it. When
// neither gives a number above 0, the text names no process.
std::string LockHolder() {
    if (const pid_t holder = DirectoryLockHolder(LockMode::Shared); holder > 0)
        return "held by process " + std::to_string(holder);
    if (const pid_t waiting = LockLineHolder(); waiting > 0) return "its line held by process " + std::to_string(waiting);
    return "held by another node";
}

}  // namespace

void CheckLockFile(const ToolRead& read) {
    // lstat looks at the name itself, so a symbolic link is reported as not a regular file,
    // whatever it leads to.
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
    // Opened for reading and writing to prove that this user may do both; nothing is written.
    // O_NOFOLLOW makes the open fail if a link has taken the name since the lstat.
    const int fd = open(LockFileTitle, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        Problem(LockFileTitle, std::string("cannot be opened for writing: ") + std::strerror(errno),
                "let every node's user read and write it");
    } else {
        close(fd);
    }
    // Tested whether or not the open worked, so a file can have both problems. Stuck comes from
    // the ToolRead that CheckFiles made before its first check.
    if (read.Stuck)
        Problem(LockFileTitle, LockHolder() + " for more than 10 seconds: a node is stuck in the middle of a change",
                "end that process (its lock goes with it)");
}

namespace {

void CheckTableFile(const char* name) {
    const LinkedFileLookup file = LookUpLinkedFile("", name);
    const std::string& problem = file.Problem;
    if (problem.empty()) {
        // A table that does not exist yet is no problem, hence the test for existence first.
        // AT_EACCESS asks by the effective user, the one that counts when a file is opened.
        if (access(file.Path.c_str(), F_OK) == 0 && faccessat(AT_FDCWD, file.Path.c_str(), W_OK, AT_EACCESS) != 0)
            Problem(name, "cannot be written (" + std::string(std::strerror(errno)) + "): the BBS shows an old table",
                    "let the BBS's user write it");
        return;
    }
    const std::string what = file.Error != 0 ? problem + " (" + std::strerror(file.Error) + ")" : problem;
    // The mend is chosen by the wording of the problem, and the first match wins. The search for
    // "not a" looks anywhere in the text, so the narrower tests stand before it. Wording that
    // matches none gets the general advice at the end.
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
    // The directory is empty for the data directory, or ends in a slash, because the name is
    // joined straight onto it.
    for (const TemporaryFile& left : FindTemporaries(directory)) {
        // An empty only takes every temporary file. Beside a link's target just those of the
        // target itself count, as the directory may serve other uses.
        if (!only.empty() && left.File != only) continue;
        const std::string name = directory + left.Name;
        const std::string process = "process " + std::to_string(left.Process);
        // A process of this machine that still runs may be in the middle of its replace, so its
        // file is passed over in silence. For another machine that cannot be told here, and the
        // mend says so.
        if (left.ProcessGone)
            Problem(name, "a temporary file left by " + process + " of this machine, which has ended",
                    "delete it (the next door to start does so too)");
        else if (!left.OfThisHost)
            Problem(name, "a temporary file left by " + process + " of machine " + Shown(left.Host),
                    "delete it unless a door of that machine is writing " + Shown(left.File) + " at this moment");
    }
}

}  // namespace

// Only the file name goes through Shown here; names inside what and mend have to be passed through
// it by the caller.
void Problem(std::string_view file, std::string_view what, std::string_view mend) {
    ++Found;
    Say(Shown(file) + ": " + std::string(what) + ": " + std::string(mend));
}

int TakeProblemCount() {
    const int found = Found;
    Found = 0;
    return found;
}

// Picks the mend from the problem's text: twin names, then anything that begins with "cannot",
// then the rest, taken as something that does not belong under that name. A lookup that words its
// problem differently changes the advice.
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

void CheckTableFiles() {
    for (const char* table : TableFileNames) CheckTableFile(table);
}

void CheckTemporaryFiles() {
    CheckTemporaries("", {});
    for (const std::string& target : TableLinkTargets()) {
        const size_t slash = target.rfind('/');
        // A target without a slash lies in the data directory, which the first call has searched
        // already. "/a/b/STATS.ANS" is searched as directory "/a/b/" for temporaries of
        // "STATS.ANS".
        if (slash != std::string::npos) CheckTemporaries(target.substr(0, slash + 1), target.substr(slash + 1));
    }
}
