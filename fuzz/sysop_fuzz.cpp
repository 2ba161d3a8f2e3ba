// The sysop's tool run in-process, one command line after another, on a data directory
// the input lays out: the commands that change points (remove-game, set-points,
// rename-player, remove-player, unstick, maintenance) with operands taken from the files
// or from the input as typed, options and their misuse around them, and between them a
// file step that fails, another node holding the lock for a while (changing the games
// meanwhile) or marking a turn of its own, and a new day. After each command the files
// are held against what that command may do, and against the ledger of the calls.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "door/session.h"
#include "door/text.h"
#include "fuzz_support.h"
#include "game/program.h"
#include "ledger.h"
#include "lock_witness.h"
#include "other_node.h"
#include "platform/clock.h"
#include "platform/filefaults.h"
#include "platform/host.h"
#include "records/game_record.h"
#include "records/player_record.h"
#include "support/call.h"
#include "support/records.h"
#include "sysop/tool.h"

namespace {

// Names as players have them; the last is typed only, never stored.
const char* const Names[] = {"Ann Lee", "Bob Smith", "ann lee", "Cy Odd", "Maximilian Bartholomew Fitzgerald-Smythe",
                             "Dee", "ANN LEE", "Zed \xc3\xa9t\xc3\xa9"};
constexpr size_t StoredNames = 6;

std::string StoredName(uint8_t byte) { return Names[byte % StoredNames]; }

std::string GameFileOf(int slot) { return "VORN" + std::to_string(slot) + ".DAT"; }

void LayOutData(FuzzInput& input) {
    const uint8_t flags = input.Byte();
    WriteScratchFile("VORN.CFG", std::to_string(input.Byte() % 4) + "\r\n100\r\n" + std::to_string(input.Byte()) +
                                     "\r\n12\r\n7\r\n14\r\n1\r\n7\r\n");
    std::string history;
    for (int players = input.Byte() % 7; players > 0; --players) {
        const auto points = static_cast<int16_t>(input.Byte() | input.Byte() << 8);
        history += PlayerBytes(StoredName(input.Byte()), points, input.Byte() % 4, input.Byte() % 4);
    }
    if (flags & 1) history += "torn";
    if (!(flags & 2)) WriteScratchFile("VORNHIST.DAT", history);
    for (int games = input.Byte() % 6; games > 0; --games) {
        TestGame g;
        const int slot = input.Byte() % 25 + 1;
        g.State = input.Byte() % 10;
        g.Player1 = StoredName(input.Byte());
        const uint8_t second = input.Byte();
        g.Player2 = second >= 0x80 ? OpenSeat : StoredName(second);
        g.Wager = input.Byte();
        const uint8_t cube = input.Byte();
        g.CubeValue = cube % 8 == 0 ? 0 : 1 << (cube % 8);  // 128 is not a cube: damaged
        g.CubeOwner = cube / 8 % 3;
        g.DoublePending = cube / 32 % 2;
        const uint8_t idle = input.Byte();
        g.IdleDays = idle % 4;
        if (idle & 4) g.MoveText[0] = "Dice " + std::to_string(idle / 8 % 6 + 1) + " " + std::to_string(idle / 48 % 6 + 1);
        if (idle & 128) g.Board[6] = 6;  // sixteen checkers: damaged
        std::string bytes = GameBytes(g);
        if ((idle & 0x60) == 0x60) bytes.resize(idle % 2 ? Player2At + 5 : StateAt + 40);  // cut short
        WriteScratchFile(GameFileOf(slot), bytes);
    }
    if (flags & 4) WriteScratchFile("VORN25.DAT", "not a game");
    if (flags & 8) WriteScratchFile("MAINT.DAT", MaintDat(2026, 12, flags & 16 ? 16 : 15));
    if (flags & 32) mkdir("VORN24.DAT", 0755);  // no file at all
    // A second name of the history: the door takes a file under any one name in any case,
    // and none of two.
    if ((flags & 64) && !(flags & 2)) WriteScratchFile("vornhist.dat", history);
    if (flags & 128) {
        // Tables the BBS shows that the tool cannot write: a directory, a link to itself, and
        // one of two names.
        mkdir("STATS.ANS", 0755);
        symlink("RANKINGS.ANS", "RANKINGS.ANS");
        WriteScratchFile("STATS.ASC", "old");
        WriteScratchFile("stats.asc", "old");
    }
}

// The commands that change points, then those that only read (the tables are written for
// the BBS, no data file).
enum Command : uint8_t {
    RemoveGame, SetPoints, Rename, RemovePlayer, Unstick, Maintenance,
    Check, Games, ShowGame, Players, ShowPlayer, Tables, Export, Help, CommandCount
};
const char* const CommandNames[] = {"remove-game", "set-points", "rename-player", "remove-player", "unstick",
                                    "maintenance", "check", "games", "game", "players", "player", "tables",
                                    "export", "help"};
bool OnlyReads(Command command) { return command >= Check; }

// What the world does before the next command.
struct Setting {
    bool FaultArmed = false;
    bool LockHeld = false;
    int MarkedSlot = 0;  // another node takes the turn of this game meanwhile
};

// A player name as the sysop may type it: one of the names, or any bytes of the input.
std::string TypedName(FuzzInput& input) {
    const uint8_t choice = input.Byte();
    if (choice < 0xF0) return Names[choice % std::size(Names)];
    return std::string(input.Line());
}

std::string SlotText(FuzzInput& input) {
    const uint8_t choice = input.Byte();
    if (choice < 200) return std::to_string(choice % 26);
    static const char* const Odd[] = {"007", "26", "-1", "x", "", "1000", "2.5"};
    return Odd[choice % std::size(Odd)];
}

struct Run {
    Command What = RemoveGame;
    std::vector<std::string> Operands;
    std::optional<std::string> Record, Refund, Sort;
    bool Help = false;
    bool Wrong = false;  // an option the command has not, or one without its value
    std::vector<std::string> Arguments;
};

Run BuildRun(FuzzInput& input) {
    Run run;
    run.What = static_cast<Command>(input.Byte() % CommandCount);
    switch (run.What) {
        case RemoveGame: run.Operands = {SlotText(input)}; break;
        case Unstick: run.Operands = {SlotText(input)}; break;
        case SetPoints: {
            run.Operands = {TypedName(input)};
            const uint8_t points = input.Byte();
            static const char* const Odd[] = {"-2147483648", "2147483647", "2147483648", "1e3", "--5", "0"};
            run.Operands.push_back(points < 0xF0 ? std::to_string(static_cast<int8_t>(points) * 7)
                                                 : Odd[points % std::size(Odd)]);
            break;
        }
        case Rename: run.Operands = {TypedName(input), TypedName(input)}; break;
        case RemovePlayer: run.Operands = {TypedName(input)}; break;
        case ShowGame: run.Operands = {SlotText(input)}; break;
        case ShowPlayer: run.Operands = {TypedName(input)}; break;
        case Players: {
            static const char* const Sorts[] = {"points", "name", "wins", "losses"};
            const uint8_t sort = input.Byte();
            if (sort & 4) run.Sort = Sorts[sort % 4];
            break;
        }
        case Help: {
            const uint8_t which = input.Byte();
            if (which < CommandCount) run.Operands = {CommandNames[which]};
            else if (which == 0xFF) run.Operands = {"nonesuch"};
            break;
        }
        default: break;
    }
    const uint8_t options = input.Byte();
    if (options & 1) run.Record = std::to_string(input.Byte() % 8);
    if (options & 2) {
        const uint8_t a = input.Byte(), b = input.Byte();
        run.Refund = a == 0xFF ? "5" : std::to_string(a % 50) + "," + std::to_string(b % 50);
    }
    if ((options & 0x1C) == 0x1C) run.Help = true;
    if ((options & 0x1C) == 0x18) run.Wrong = true;
    // Options of another command.
    if (run.Record && run.What != SetPoints && run.What != RemovePlayer) run.Wrong = true;
    if (run.Refund && run.What != RemoveGame) run.Wrong = true;

    // The line as a script would write it, in one of the ways the tool takes.
    std::vector<std::string>& line = run.Arguments;
    if (options & 0x20) line.insert(line.end(), {"-d", "."});
    if (options & 0x40) line.push_back("--color");
    line.push_back(CommandNames[run.What]);
    const bool separated = options & 0x80;
    auto option = [&](const std::string& name, const std::string& value) {
        if (separated)
            line.insert(line.end(), {"--" + name, value});
        else
            line.push_back("--" + name + "=" + value);
    };
    if (run.Record) option("record", *run.Record);
    if (run.Refund) option("refund", *run.Refund);
    if (run.Sort) option("sort", *run.Sort);
    if (run.Help) line.push_back("--help");
    if ((options & 0x1C) == 0x18) line.push_back(separated ? "--bogus" : "-q");
    // Operands that begin with a dash (a negative number of points is one) are operands
    // after "--".
    bool dashed = false;
    for (const std::string& operand : run.Operands) dashed = dashed || (operand.size() > 1 && operand[0] == '-');
    if (dashed) line.push_back("--");
    line.insert(line.end(), run.Operands.begin(), run.Operands.end());
    return run;
}

// ---- What a command may do ----

std::string HistoryBytes(const std::vector<PlayerRecord>& players) {
    std::string bytes;
    for (const PlayerRecord& p : players) {
        const PlayerRecordBytes packed = PackPlayer(p);
        bytes.append(packed.begin(), packed.end());
    }
    return bytes;
}

// The door's rule for a name, and a name typed in capitals is the caller's too.
bool Means(const std::string& stored, const std::string& typed) {
    return NamesMatch(stored, typed) || NamesMatch(stored, ProperCase(LowerCase(typed)));
}

std::optional<GameRecord> SoundGame(const DataFiles& files, const std::string& name) {
    const auto found = files.Games.find(name);
    if (found == files.Games.end() || found->second.size() != GameRecordSize) return std::nullopt;
    GameRecordBytes record{};
    std::copy(found->second.begin(), found->second.end(), record.begin());
    const GameRecord game = UnpackGame(record);
    if (!GameIsSound(game)) return std::nullopt;
    return game;
}

// The names of a game file as far as its bytes go, sound or not.
std::string SeatName(const std::string& bytes, int seat) {
    const size_t at = seat == 1 ? Player1At : Player2At;
    if (bytes.size() < at + 1 + NameLength) return "";
    const size_t length = std::min<size_t>(static_cast<uint8_t>(bytes[at]), NameLength);
    return bytes.substr(at + 1, length);
}

// The single record a name and --record mean, or none when the command must refuse.
std::optional<size_t> MeantRecord(const std::vector<PlayerRecord>& players, const Run& run, const std::string& typed) {
    std::vector<size_t> found;
    for (size_t i = 0; i < players.size(); ++i)
        if (Means(players[i].PlayerName, typed)) found.push_back(i);
    if (run.Record) {
        const size_t wanted = static_cast<size_t>(std::stoul(*run.Record));
        if (wanted == 0 || std::find(found.begin(), found.end(), wanted - 1) == found.end()) return std::nullopt;
        return wanted - 1;
    }
    if (found.size() != 1) return std::nullopt;
    return found.front();
}

// A piece of a record at its end is no player, and leaves the file usable.
bool HistorySound(const DataFiles& files) { return files.HasHistory && access("vornhist.dat", F_OK) != 0; }

// The history the command should have left: these whole records, and the piece after
// them as it was, or gone when the file was written anew.
bool HistoryIs(const std::vector<PlayerRecord>& players, const DataFiles& before, const DataFiles& after) {
    const std::string whole = HistoryBytes(players);
    const std::string piece = before.History.substr(before.History.size() / PlayerRecordSize * PlayerRecordSize);
    return after.History == whole || after.History == whole + piece;
}

bool Ascii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 32 && c < 127; });
}

// A command that did nothing leaves every data file as it was.
void CheckNothingChanged(const DataFiles& before, const DataFiles& after) {
    FUZZ_CHECK(after.Games == before.Games);
    FUZZ_CHECK(after.History == before.History && after.HasHistory == before.HasHistory);
    FUZZ_CHECK(after.MaintDat == before.MaintDat && after.HasMaintDat == before.HasMaintDat);
}

int SlotNumber(const std::string& text) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return 0;
    const int slot = std::stoi(text);
    return slot >= 1 && slot <= 25 ? slot : 0;
}

// What the command did to the files, checked against what it may do; ledger.Last is set
// to what the command alone could not change for the ledger's own check.
void CheckRun(const Run& run, int status, const ToolOutput& output, const Setting& setting, const DataFiles& before,
              const DataFiles& after, Ledger& ledger) {
    FUZZ_CHECK(status == ExitDone || status == ExitProblems || status == ExitWrongUse);
    // Another node's turn is its own until it saves it; the day's maintenance ages every
    // game, as the first call of the day does, and the turn's save finds it so.
    if (setting.MarkedSlot != 0 && run.What != Maintenance) {
        const std::string name = GameFileOf(setting.MarkedSlot);
        FUZZ_CHECK(before.Games.count(name) == after.Games.count(name));
        if (before.Games.count(name)) FUZZ_CHECK(before.Games.at(name) == after.Games.at(name));
    }
    // Help is given whatever else the line holds.
    const bool expectWrongUse = run.Wrong && !run.Help && run.What != Help;
    if (expectWrongUse) FUZZ_CHECK(status == ExitWrongUse);
    if (run.Help && run.What != Help) FUZZ_CHECK(status == ExitDone);
    if (OnlyReads(run.What)) {
        CheckNothingChanged(before, after);
        FUZZ_CHECK(after.Others == before.Others);
        return;
    }
    if (status != ExitDone || run.Help) {
        // The maintenance goes on past a game it cannot change: what it did stays. A file
        // step that fails while a change is undone leaves the change half done, and says so.
        const bool undoFailed = setting.FaultArmed && output.Err.find("could not be put back") != std::string::npos;
        if ((run.What != Maintenance || status == ExitWrongUse || run.Help) && !undoFailed)
            CheckNothingChanged(before, after);
        // What is left of such a change is no action of the game: the ledger starts anew.
        if (undoFailed) ledger.Last = after;
        return;
    }
    // Done: the command's own change, and nothing else.
    FUZZ_CHECK(after.Others == before.Others);
    const bool free = !setting.FaultArmed && !setting.LockHeld;
    const std::vector<PlayerRecord> players = PlayersIn(before.History);
    switch (run.What) {
        case RemoveGame: {
            const int slot = SlotNumber(run.Operands[0]);
            FUZZ_CHECK(slot != 0);
            const std::string name = GameFileOf(slot);
            FUZZ_CHECK(before.Games.count(name) && !after.Games.count(name));
            DataFiles rest = before;
            rest.Games.erase(name);
            rest.GameInodes.erase(name);
            FUZZ_CHECK(after.Games == rest.Games && after.MaintDat == before.MaintDat);
            // The stakes each seated player paid at the start go back, or what --refund says.
            const std::string& bytes = before.Games.at(name);
            const std::optional<GameRecord> game = SoundGame(before, name);
            FUZZ_CHECK(game || run.Refund);
            int64_t amounts[2] = {0, 0};
            if (run.Refund) {
                const size_t comma = run.Refund->find(',');
                FUZZ_CHECK(comma != std::string::npos);
                amounts[0] = std::stoll(run.Refund->substr(0, comma));
                amounts[1] = std::stoll(run.Refund->substr(comma + 1));
            } else if (game->State != Player1Won && game->State != Player2Won) {
                amounts[0] = amounts[1] = game->Wager / std::max(1, int{game->CubeValue});
            }
            ledger.Removal = LedgerRemoval{name, {}};
            for (int seat = 1; seat <= 2; ++seat) {
                const std::string seated = SeatName(bytes, seat);
                if (seated.empty() || seated == OpenSeat) {
                    FUZZ_CHECK(amounts[seat - 1] == 0 || !run.Refund);
                    continue;
                }
                ledger.Removal->Refunds[seated] += amounts[seat - 1];
            }
            break;
        }
        case Unstick: {
            const int slot = SlotNumber(run.Operands[0]);
            FUZZ_CHECK(slot != 0);
            const std::string name = GameFileOf(slot);
            const std::optional<GameRecord> was = SoundGame(before, name), is = SoundGame(after, name);
            FUZZ_CHECK(was && is);
            FUZZ_CHECK(was->State == Player1Moving || was->State == Player2Moving);
            GameRecord expected = *was;
            expected.State = was->State == Player1Moving ? Player1ToMove : Player2ToMove;
            FUZZ_CHECK(PackGame(expected) == PackGame(*is));
            DataFiles rest = after;
            rest.Games[name] = before.Games.at(name);
            FUZZ_CHECK(rest.Games == before.Games && after.History == before.History);
            break;
        }
        case SetPoints: {
            FUZZ_CHECK(HistorySound(before));
            const std::optional<size_t> meant = MeantRecord(players, run, run.Operands[0]);
            FUZZ_CHECK(meant.has_value());
            std::vector<PlayerRecord> expected = players;
            expected[*meant].Points = static_cast<int32_t>(std::stoll(run.Operands[1]));
            FUZZ_CHECK(HistoryIs(expected, before, after) && after.Games == before.Games);
            ledger.Last.History = after.History;
            break;
        }
        case RemovePlayer: {
            FUZZ_CHECK(HistorySound(before));
            const std::optional<size_t> meant = MeantRecord(players, run, run.Operands[0]);
            FUZZ_CHECK(meant.has_value());
            std::vector<PlayerRecord> expected = players;
            const std::string gone = expected[*meant].PlayerName;
            expected.erase(expected.begin() + static_cast<long>(*meant));
            FUZZ_CHECK(HistoryIs(expected, before, after) && after.Games == before.Games);
            // Nobody is taken from a game still to be played: another record of his name
            // keeps him in it.
            const bool another = std::any_of(expected.begin(), expected.end(),
                                             [&](const PlayerRecord& p) { return Means(p.PlayerName, gone); });
            for (const auto& [name, bytes] : before.Games) {
                const std::optional<GameRecord> game = SoundGame(before, name);
                // A damaged game whose state cannot be read cannot be told to seat anyone.
                if (bytes.size() < StateAt || (game && (game->State == Player1Won || game->State == Player2Won)))
                    continue;
                FUZZ_CHECK(another || (!Means(SeatName(bytes, 1), gone) && !Means(SeatName(bytes, 2), gone)));
            }
            ledger.Last.History = after.History;
            break;
        }
        case Rename: {
            FUZZ_CHECK(HistorySound(before));
            const std::optional<size_t> meant = MeantRecord(players, run, run.Operands[0]);
            FUZZ_CHECK(meant.has_value() && !run.Record);
            const std::string old = players[*meant].PlayerName;
            const std::string renamed = ProperCase(LowerCase(TrimBlanks(run.Operands[1])));
            std::vector<PlayerRecord> expected = players;
            expected[*meant].PlayerName = renamed;
            if (Ascii(run.Operands[1])) FUZZ_CHECK(HistoryIs(expected, before, after));
            // No two records of one name come of it.
            for (size_t i = 0; i < expected.size(); ++i)
                FUZZ_CHECK(i == *meant || !Means(expected[i].PlayerName, renamed));
            // Every sound game of his is his under the new name; all else stays.
            for (const auto& [name, bytes] : before.Games) {
                const std::optional<GameRecord> was = SoundGame(before, name);
                FUZZ_CHECK(after.Games.count(name));
                if (!was) {
                    FUZZ_CHECK(after.Games.at(name) == bytes);
                    continue;
                }
                GameRecord want = *was;
                if (Means(want.Player1, old)) want.Player1 = renamed;
                if (Means(want.Player2, old)) want.Player2 = renamed;
                const std::optional<GameRecord> is = SoundGame(after, name);
                FUZZ_CHECK(is && (!Ascii(run.Operands[1]) || PackGame(want) == PackGame(*is)));
            }
            ledger.Last.History = after.History;
            break;
        }
        case Maintenance:
            // Once a day: MAINT.DAT holds today.
            FUZZ_CHECK(after.HasMaintDat && after.MaintDat.size() == 7);
            break;
        default: break;
    }
    (void)free;
}

// Whether a command that should have been done was refused: with no fault, no lock
// held and no turn marked, a sound history and a single record of the name, set-points
// is done.
void CheckNotRefused(const Run& run, int status, const Setting& setting, const DataFiles& before) {
    if (setting.FaultArmed || setting.LockHeld || setting.MarkedSlot || run.Help || run.Wrong) return;
    if (run.What != SetPoints || !HistorySound(before) || !Ascii(run.Operands[0])) return;
    // Points written as a plain whole number of the range.
    const std::string& points = run.Operands[1];
    const size_t digits = points.starts_with('-') ? 1 : 0;
    if (points.size() <= digits || points.size() > 11 ||
        points.find_first_not_of("0123456789", digits) != std::string::npos)
        return;
    const long long value = std::stoll(points);
    if (value < INT32_MIN || value > INT32_MAX) return;
    if (MeantRecord(PlayersIn(before.History), run, run.Operands[0])) FUZZ_CHECK(status == ExitDone);
}

// TAVORELL_FUZZ_SHOW set: each command line, its status and what it printed.
void Show(const Run& run, const Setting& setting, int status, const ToolOutput& output) {
    static const bool show = std::getenv("TAVORELL_FUZZ_SHOW");
    if (!show) return;
    std::string line;
    for (const std::string& argument : run.Arguments) line += " '" + argument + "'";
    std::fprintf(stderr, "----\n%s%s%s$%s\nstatus %d\n%s%s", setting.FaultArmed ? "(a file step fails) " : "",
                 setting.LockHeld ? "(another node holds the lock) " : "",
                 setting.MarkedSlot ? ("(a turn of game " + std::to_string(setting.MarkedSlot) + " is taken) ").c_str() : "",
                 line.c_str(), status, output.Out.c_str(), output.Err.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFreshScratchDirectory();
    FuzzInput input{{reinterpret_cast<const char*>(data), size}};
    LayOutData(input);
    HostResetForTest();
    ResetProgramState();
    TimeOfDay today = MorningOf16December2026;
    UseManualClock(today);
    ClearFileFaults();
    BeginOtherNode();
    Ledger ledger;
    StartLedger(ledger);
    for (int commands = 0; !input.Rest.empty() && commands < 12; ++commands) {
        // The world before the command.
        Setting setting;
        std::vector<ScriptStep> steps;
        const uint8_t world = input.Byte();
        if (world & 1) {
            static const int Errors[] = {ENOSPC, EIO, EROFS, EDQUOT};
            const uint8_t fault = input.Byte();
            FailFileStep(static_cast<FileStep>(fault % 6), Errors[fault / 6 % 4], fault / 24 % 6);
            setting.FaultArmed = true;
        }
        if (world & 2) {
            const uint8_t how = input.Byte(), hold = input.Byte();
            const LookAway otherNode;
            OtherNodeTakesLock(how);
            setting.LockHeld = true;
            // Given back while the tool waits, or kept past its wait; the games changed
            // meanwhile are the world the tool then finds.
            if (hold & 1) {
                steps.push_back(RunCheck([hold, &ledger] {
                    OtherNodeGivesLockBack(hold >> 1);
                    ledger.Last = ReadDataFiles();
                }));
                steps.back().DelayTicks = (hold >> 3) * 8u;
            }
        }
        if (world & 4) {
            setting.MarkedSlot = input.Byte() % 25 + 1;
            OtherNodeMarksTurn(setting.MarkedSlot);
        }
        if (world & 8) StepManualTimeOfDay(86400);  // the next day
        const Run run = BuildRun(input);

        HostUseScript(steps);
        ToolOutput output;
        int status = -1;
        WatchDataChanges(true);
        try {
            // As the program runs it: a run as root acts as the data directory's owner (root
            // here, so that it stays root).
            status = RunSysop(run.Arguments, output, world & 16);
        } catch (const ScriptExhausted&) {
            FuzzFailure("the tool waited for ever", __FILE__, __LINE__);
        }
        WatchDataChanges(false);
        Show(run, setting, status, output);
        ClearFileFaults();
        EndOtherNode();
        // What it leaves: no temporary file, no lock.
        for (const auto& [name, bytes] : ScratchFiles())
            FUZZ_CHECK(!(name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0));
        int marked = 0;
        FUZZ_CHECK(!DoorHoldsLocks(marked));
        FUZZ_CHECK(Door.DataChangesUnderWay == 0);

        const DataFiles before = ledger.Last, after = ReadDataFiles();
        CheckRun(run, status, output, setting, before, after, ledger);
        CheckNotRefused(run, status, setting, before);
        ledger.MaintenanceMayRun = run.What == Maintenance;
        CheckLedger(ledger, "", 0);
        ledger.Removal.reset();
    }
    CloseOtherNode();
    return 0;
}
