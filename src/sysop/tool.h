// tavorell-sysop: the sysop's tool for the data files, beside the running nodes. One run
// is one command; it prints plain lines, and its exit status says how it went.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

enum ExitStatus : int {
    ExitDone = 0,      // the command did what it says
    ExitProblems = 1,  // it found problems, or refused, or a change could not be made
    ExitWrongUse = 2,  // the command line is wrong
};

// What a run prints, kept until it ends: standard output and standard error.
struct ToolOutput {
    std::string Out;
    std::string Err;
};

// Runs one command line (the program's arguments without its name) and gives its exit
// status. Everything the run prints goes to output. Changes the current directory for
// the run when -d names one, and puts it back. With asDirectoryOwner, a run as root
// becomes the owner of the data directory for good before it touches a file, so that a
// file it makes (the lock file, MAINT.DAT, a table, the error log) is the BBS's as the
// door's own are.
int RunSysop(const std::vector<std::string>& arguments, ToolOutput& output, bool asDirectoryOwner = false);

// ---- Shared by the commands ----

// One command line taken apart.
struct ToolArguments {
    std::string Command;
    std::vector<std::string> Operands;
    std::map<std::string, std::string> Options;  // --sort, --refund, --record and their values
    bool Color = false;
};

// A line of the run's standard output, and of its standard error.
void Say(std::string_view line);
void Warn(std::string_view line);
// The run's standard output itself, for a command that writes much of it piece by piece.
std::string& SaidSoFar();

// Wrong use of command: the reason and its usage line on standard error.
int WrongUse(const std::string& command, std::string_view why);

// The shared lock for a whole command that only reads, so that it sees the files as one
// moment left them. A lock that another node keeps longer than the wait is noted (the
// error log's line on standard error) and the command reads without it, as the door's
// lists do, but ends with ExitProblems.
struct ToolRead {
    ToolRead();
    ~ToolRead();
    ToolRead(const ToolRead&) = delete;
    ToolRead& operator=(const ToolRead&) = delete;
    bool Locked = false;
    bool Stuck = false;
};

// The status a reading command ends with.
int ReadStatus(const ToolRead& read, int status);

struct DataChange;
// Finishes a change of the tool: done whole, or undone, with why on standard error.
bool FinishToolChange(DataChange& change);

// The commands.
int InitDataDirectory(const ToolArguments& arguments);
int CheckFiles(const ToolArguments& arguments);
int ListGames(const ToolArguments& arguments);
int ShowGame(const ToolArguments& arguments);
int ListPlayers(const ToolArguments& arguments);
int ShowPlayer(const ToolArguments& arguments);
int RemoveGameBySysop(const ToolArguments& arguments);
int UnstickGame(const ToolArguments& arguments);
int SetPoints(const ToolArguments& arguments);
int RenamePlayer(const ToolArguments& arguments);
int RemovePlayerBySysop(const ToolArguments& arguments);
int RunMaintenance(const ToolArguments& arguments);
int WriteTables(const ToolArguments& arguments);
int ExportJson(const ToolArguments& arguments);
int LeagueCommand(const ToolArguments& arguments);
