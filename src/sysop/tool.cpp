/*
 * Carries one command line from its arguments to an exit status. RunSysop sets up the process
 * through RunSetting, parses the line, goes to the data directory, can give up root for its owner,
 * and reads the configuration. RunCommand then checks the line against the table of commands and
 * calls the matching function. What the commands print through Say, Warn and SaidSoFar lands in
 * the ToolOutput that Output points at, so these work only while a RunSetting is alive. ToolRead
 * and FinishToolChange give the commands their common handling of the lock and of failed changes.
 */
#include "sysop/tool.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "door/error_log.h"
#include "door/session.h"
#include "records/config.h"
#include "records/data_change.h"
#include "records/data_lock.h"

namespace {

// Set by RunSetting for the length of a run and null outside it. Say, Warn and SaidSoFar use it
// without a test, and there is one for the whole process, so two runs must not overlap.
ToolOutput* Output = nullptr;

// One row serves the lookup, both help texts, the count of operands and the options allowed, so
// they cannot drift apart.
struct CommandEntry {
    const char* Name;
    const char* Usage;
    const char* Help;
    int (*Run)(const ToolArguments&);
    // Both bounds are inclusive and are checked before Run is called, so a command may index its
    // operands up to FewestOperands without a test.
    size_t FewestOperands, MostOperands;
    // Names without the dashes, of options that take a value. --color is not listed: the parser
    // sets a flag for it, which no check here refuses.
    std::vector<std::string> Options;
};

// Built at the first call and constant from then on, so the pointers FindCommand gives out stay
// good. A new option with a value needs its name in the row and also in ParseCommandLine, which
// knows such options by name.
const std::vector<CommandEntry>& Commands() {
    static const std::vector<CommandEntry> commands = {
        {"init", "init DIR [--owner USER[:GROUP]]",
         "Makes a new data directory DIR (and the directories above it) with the demo's\n"
         "VORN.CFG, VORNBRD.ANS and VORNINST.ANS, an empty VORN.LCK and VORNERR.LOG, and gives\n"
         "all of it to USER (and his login group, or GROUP): the user the BBS runs the door as.\n"
         "Run as root it needs --owner. Refused for a directory that is not empty.",
         InitDataDirectory, 1, 1, {"owner"}},
        {"check", "check",
         "Reads every data file and prints one line for each problem: the file, what is wrong\n"
         "and what would mend it; then the number of problems. Exit status 1 when there are any.",
         CheckFiles, 0, 0, {}},
        {"games", "games",
         "One line for each game slot in use: the slot, its state, the players, the wager,\n"
         "the cube, who is to act and the idle days.",
         ListGames, 0, 0, {}},
        {"game", "game N [--color]",
         "Game N in full: every field, the notes, the turn in progress, and the board as text\n"
         "(with the door's board colours when --color is given).",
         ShowGame, 1, 1, {}},
        {"players", "players [--sort points|name|wins]",
         "One line for each player of VORNHIST.DAT: record number, name, points, wins, losses,\n"
         "games played and forfeits; in file order, or sorted.",
         ListPlayers, 0, 0, {"sort"}},
        {"player", "player NAME",
         "The players called NAME (the door's rule for names), and the games they sit in.",
         ShowPlayer, 1, 1, {}},
        {"remove-game", "remove-game N [--refund P1,P2]",
         "Deletes game N and gives each seated player back the stake he paid at its start\n"
         "(nothing for a game won). A damaged game needs --refund: the points to give back\n"
         "to player 1 and player 2 as its file names them (0,0 for none).",
         RemoveGameBySysop, 1, 1, {"refund"}},
        {"unstick", "unstick N",
         "Gives game N, left in use by a call that ended in the middle of a turn, back to its\n"
         "mover, with the board before that turn and the roll he was given. Refused while a\n"
         "caller is taking that turn.",
         UnstickGame, 1, 1, {}},
        {"set-points", "set-points NAME POINTS [--record N]",
         "Sets the player's points. --record N picks one of several records of one name.",
         SetPoints, 2, 2, {"record"}},
        {"rename-player", "rename-player OLD NEW",
         "Renames a player in VORNHIST.DAT and in every game he sits in. NEW is stored as the\n"
         "door stores a caller's name (each word begun with a capital).",
         RenamePlayer, 2, 2, {}},
        {"remove-player", "remove-player NAME [--record N]",
         "Removes a player's record. Refused while he sits in a game still to be played, unless\n"
         "another record of his name stays.",
         RemovePlayerBySysop, 1, 1, {"record"}},
        {"maintenance", "maintenance",
         "Runs the day's maintenance now, as the first call of the day would, without pauses:\n"
         "once a day by MAINT.DAT. One line for each game aged or deleted.",
         RunMaintenance, 0, 0, {}},
        {"tables", "tables", "Writes STATS.ANS, STATS.ASC, RANKINGS.ANS and RANKINGS.ASC now.", WriteTables, 0, 0,
         {}},
        {"export", "export",
         "Every player and every game as JSON on standard output:\n"
         "{\"players\": [...], \"games\": [...]}; the README lists the keys.",
         ExportJson, 0, 0, {}},
        {"league", "league keygen [FILE] | join | members [admit|remove|idle|send ...] | toss | status",
         "This board's part in a league of boards (LEAGUE.CFG; the README tells how to join one).\n"
         "keygen makes the board's signing key: the secret half into FILE, else the KeyFile of\n"
         "LEAGUE.CFG, readable by its owner only (an existing file is never written over), and\n"
         "prints the public half for the hub. join hands the hub a request to admit this board.\n"
         "members shows the member list this board holds (and, on the hub, the requests);\n"
         "on the hub, members admit BOARD NAME ADDRESS KEY, members remove BOARD and members\n"
         "idle DAYS change it, and every change (and members send) signs it with the next serial\n"
         "and hands it to the mailer for every member. toss takes the packets the mailer left\n"
         "in the inbound; one that cannot be taken is kept in LEAGUE.BAD, with the reason in\n"
         "VORNERR.LOG. status shows the settings and checks the key.",
         LeagueCommand, 1, 6, {}},
    };
    return commands;
}

// Null for a name not in the table, the empty one included; WrongUse relies on that to fall back
// to the general synopsis.
const CommandEntry* FindCommand(const std::string& name) {
    for (const CommandEntry& entry : Commands())
        if (name == entry.Name) return &entry;
    return nullptr;
}

const char* const Synopsis = "usage: tavorell-sysop [-d DIR] [--color] COMMAND [ARGS]";

std::string FullHelp() {
    std::string help = std::string(Synopsis) +
                       "\n\nThe sysop's tool for Tavorell's data files (DIR, else the current directory).\n"
                       "Safe beside running nodes: it reads under the shared lock of VORN.LCK and\n"
                       "changes under the exclusive one, as the door does. Exit status: 0 done,\n"
                       "1 problems found or refused, 2 wrong use.\n\nCommands:\n";
    for (const CommandEntry& entry : Commands()) help += "  " + std::string(entry.Usage) + "\n";
    help += "\n'tavorell-sysop COMMAND --help' tells more of each.\n";
    return help;
}

std::string CommandHelp(const CommandEntry& entry) {
    return "usage: tavorell-sysop [-d DIR] " + std::string(entry.Usage) + "\n\n" + entry.Help + "\n";
}

// Brings lines of the error log to the run's standard error as well, once RunSetting has hooked it
// in.
void EchoLogLine(std::string_view line) { Warn(line); }

// Tells a negative operand from an option: "-50" and "12" are numbers, while "-", "-d" and an
// empty text are not, as at least one digit must follow the sign. The range is left to the
// command.
bool IsNumber(const std::string& text) {
    size_t digits = text.starts_with('-') ? 1 : 0;
    return text.size() > digits && text.find_first_not_of("0123456789", digits) == std::string::npos;
}

struct CommandLine {
    ToolArguments Arguments;
    std::string Directory;
    // In RunCommand help goes before Wrong. Parsing stops at the first mistake, though, so a
    // --help behind an unknown option is not seen.
    bool Help = false;
    std::string Wrong;  // not empty: what is wrong with it
};

// The value of an option given as "--name value" or "--name=value".
bool TakeValue(const std::vector<std::string>& arguments, size_t& i, const std::string& name, CommandLine& line) {
    const std::string& argument = arguments[i];
    const std::string dashed = "--" + name;
    // "--sort=name" stores "name", and "--sort=" stores an empty value, which is left for the
    // command to judge.
    if (argument.starts_with(dashed + "=")) {
        line.Arguments.Options[name] = argument.substr(dashed.size() + 1);
        return true;
    }
    // False means that the argument is not this option, and the caller tries the next name.
    if (argument != dashed) return false;
    if (i + 1 >= arguments.size()) {
        line.Wrong = dashed + " needs a value";
        // True although the value is missing: the option was recognised, and false would let the
        // caller replace this reason with "unknown option".
        return true;
    }
    // Moves the caller's index on, so that the value is not read again as an operand. The next
    // argument is taken even if it begins with a dash, and a repeated option keeps its last value.
    line.Arguments.Options[name] = arguments[++i];
    return true;
}

// Splits the line without asking whether the options suit the command; RunCommand does that. The
// first argument that is no option is the command, and options may stand before or after it.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool operandsOnly = false;
    for (size_t i = 0; i < arguments.size() && line.Wrong.empty(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-", a negative number and whatever follows "--" count as operands. Without the
        // number test, set-points NAME -50 would end as an unknown option.
        const bool option = !operandsOnly && argument.size() > 1 && argument[0] == '-' && !IsNumber(argument);
        if (!option) {
            if (line.Arguments.Command.empty())
                line.Arguments.Command = argument;
            else
                line.Arguments.Operands.push_back(argument);
        } else if (argument == "--") {
            operandsOnly = true;
        } else if (argument == "-d") {
            if (i + 1 >= arguments.size())
                line.Wrong = "-d needs a directory";
            else
                line.Directory = arguments[++i];
        } else if (argument.starts_with("-d") && !argument.starts_with("--")) {
            // The joined form: "-d/srv/door" gives "/srv/door". The exact "-d" was dealt with
            // above, so something follows here.
            line.Directory = argument.substr(2);
        } else if (argument == "--color") {
            line.Arguments.Color = true;
        } else if (argument == "-h" || argument == "--help") {
            line.Help = true;
        } else if (!TakeValue(arguments, i, "sort", line) && !TakeValue(arguments, i, "refund", line) &&
                   !TakeValue(arguments, i, "record", line) && !TakeValue(arguments, i, "owner", line)) {
            // Reached when none of the four names above claimed the argument.
            line.Wrong = "unknown option " + argument;
        }
    }
    return line;
}

int RunCommand(const CommandLine& line) {
    const ToolArguments& arguments = line.Arguments;
    // help has no row in the table, so it is answered before the lookup; "help games" prints the
    // text of that one command.
    if (arguments.Command == "help") {
        const CommandEntry* entry = arguments.Operands.empty() ? nullptr : FindCommand(arguments.Operands[0]);
        if (!arguments.Operands.empty() && !entry) return WrongUse("", "no command " + arguments.Operands[0]);
        Output->Out += entry ? CommandHelp(*entry) : FullHelp();
        return ExitDone;
    }
    // A mistake in parsing can be why no command was found, so its reason goes before the plain
    // "no command given".
    if (arguments.Command.empty()) {
        if (line.Help) {
            Output->Out += FullHelp();
            return ExitDone;
        }
        return WrongUse("", line.Wrong.empty() ? "no command given" : line.Wrong);
    }
    const CommandEntry* entry = FindCommand(arguments.Command);
    if (!entry) return WrongUse("", "no command " + arguments.Command);
    // Comes before the checks of options and operands, so that "set-points --help" works without
    // NAME and POINTS.
    if (line.Help) {
        Output->Out += CommandHelp(*entry);
        return ExitDone;
    }
    // Held back until the command is known, so that its own usage line can follow the reason.
    if (!line.Wrong.empty()) return WrongUse(entry->Name, line.Wrong);
    // The parser takes the four value options with whatever command; here "players --refund 1,2"
    // is refused, as that row allows sort alone.
    for (const auto& [name, value] : arguments.Options)
        if (std::find(entry->Options.begin(), entry->Options.end(), name) == entry->Options.end())
            return WrongUse(entry->Name, "--" + name + " is no option of " + entry->Name);
    if (arguments.Operands.size() < entry->FewestOperands) return WrongUse(entry->Name, "too few arguments");
    if (arguments.Operands.size() > entry->MostOperands) return WrongUse(entry->Name, "too many arguments");
    return entry->Run(arguments);
}

// What the run changes of the process, put back when it ends: a test runs the tool
// in-process, one run after another.
struct RunSetting {
    explicit RunSetting(ToolOutput& output) {
        // Set first, because a log line echoed from here on is written through it.
        Output = &output;
        // Holds the directory itself and not its path, so fchdir finds it again even if it was
        // renamed meanwhile. If it cannot be opened, Previous stays negative and the destructor
        // leaves the directory alone.
        Previous = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        SetLogSource("sysop");
        SetLogEcho(EchoLogLine);
        // The tool is no call: nothing ends it for time or a carrier while it waits.
        Door.TimeUpHandler = nullptr;
        Door.LostCallerHandler = nullptr;
    }
    ~RunSetting() {
        // The echo is unhooked before Output becomes null, since EchoLogLine writes through that
        // pointer.
        SetLogEcho(nullptr);
        SetLogSource("");
        if (Previous >= 0) {
            [[maybe_unused]] int back = fchdir(Previous);
            close(Previous);
        }
        Output = nullptr;
    }
    int Previous = -1;
};

// Root becomes the owner of the data directory (and its group), unless root owns it.
bool BecomeDirectoryOwner() {
    struct stat st{};
    // True here means that the run goes on as the user it has: not root, a directory that cannot
    // be examined, or one that root owns. It looks at ".", so the change to the data directory
    // must come first.
    if (geteuid() != 0 || stat(".", &st) != 0 || st.st_uid == 0) return true;
    const gid_t group = st.st_gid;
    // The order matters: once setuid has given up root, the process may no longer set its groups.
    // The supplementary groups are cut down to the directory's own, so none of root's remain. The
    // chain stops at the first call that fails, and errno tells of that one.
    if (setgroups(1, &group) == 0 && setgid(group) == 0 && setuid(st.st_uid) == 0) return true;
    Warn("cannot act as the data directory's owner (user " + std::to_string(st.st_uid) + "): " + std::strerror(errno));
    return false;
}

}  // namespace

void Say(std::string_view line) {
    Output->Out += line;
    Output->Out += '\n';
}

// The reference is good for the length of the run; text added through it needs its own line ends.
std::string& SaidSoFar() { return Output->Out; }

void Warn(std::string_view line) {
    Output->Err += line;
    Output->Err += '\n';
}

// command may be empty or unknown, and the general synopsis is then printed instead. The result is
// the exit status, so callers return the call itself.
int WrongUse(const std::string& command, std::string_view why) {
    Warn("tavorell-sysop: " + std::string(why));
    const CommandEntry* entry = FindCommand(command);
    Warn(entry ? "usage: tavorell-sysop [-d DIR] " + std::string(entry->Usage) : std::string(Synopsis));
    return ExitWrongUse;
}

int RunSysop(const std::vector<std::string>& arguments, ToolOutput& output, bool asDirectoryOwner) {
    // Made before anything can fail, so that its destructor puts the process back on every return
    // below.
    RunSetting setting(output);
    const CommandLine line = ParseCommandLine(arguments);
    // init makes the data directory: there is none yet to work in, nor its owner to become.
    if (line.Arguments.Command == "init") {
        if (!line.Directory.empty()) return WrongUse("init", "init takes the directory as its argument, not -d");
        // Goes past the change of directory, the change of user and the configuration, which all
        // need a data directory that exists.
        return RunCommand(line);
    }
    // Done before the command is looked at, so a bad -d is reported even when the line asks for
    // help.
    if (!line.Directory.empty() && chdir(line.Directory.c_str()) != 0)
        return WrongUse(line.Arguments.Command, "cannot use " + line.Directory + ": " + std::strerror(errno));
    // Must come after chdir, whose directory decides the owner, and before the configuration is
    // read, so that root's rights are gone by then.
    if (asDirectoryOwner && !BecomeDirectoryOwner()) return ExitProblems;
    ReadConfiguration();
    return RunCommand(line);
}

// The three outcomes differ in their flags: Held sets Locked, Busy sets Stuck, and Unusable sets
// neither, so that a lock file which cannot be used earns a warning but leaves the command's
// status as it is.
ToolRead::ToolRead() {
    int why = 0;
    switch (WaitForDataLock(LockMode::Shared, nullptr, &why)) {
        case LockWait::Held: Locked = true; break;
        case LockWait::Busy: Stuck = true; break;  // the error log's line has said it
        case LockWait::Unusable:
            Warn(std::string(LockFileTitle) + " cannot be used (" + std::strerror(why) + "): read without the lock");
            break;
    }
}

ToolRead::~ToolRead() {
    // Releases just a lock that this object got; after Busy or Unusable there is none to give
    // back.
    if (Locked) ReleaseDataLock();
}

// Being stuck goes over whatever status the command reached, even ExitDone, as the files were read
// without the lock.
int ReadStatus(const ToolRead& read, int status) { return read.Stuck ? ExitProblems : status; }

// Commands call this before they report success, and return ExitProblems when it gives false.
// Failure is read after the change is finished, so that it covers an error met in finishing as
// well.
bool FinishToolChange(DataChange& change) {
    if (FinishDataChange(change)) return true;
    Warn(change.Failure == ChangeFailure::Busy ? "the data files are busy: try again later" : "nothing was changed");
    return false;
}
