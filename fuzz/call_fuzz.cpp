// A whole call driven by the fuzz input. Its first bytes lay out the data directory
// (VORN.CFG, history file, a few game files, MAINT.DAT, the pictures) and the world of
// the call: which drop file the BBS wrote, which line the caller is on (the line in
// memory, or the real line code on standard input and output, a pty, or a socket
// handed over with telnet framing or without), the day it starts on, and whether the
// operator's shell can run. The rest is what the caller types, with events among his
// keys: ESC-like byte 0xFE, then the event and its argument (see Event below). The
// operator target (OPERATOR_KEYS) also takes the operator's keys from events. After
// every key the data files are checked against the ledger of what the call may do to
// them, and at the end of the call what an end must leave.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/session.h"
#include "drop_writer.h"
#include "fuzz_support.h"
#include "game/random.h"
#include "ledger.h"
#include "lock_witness.h"
#include "other_node.h"
#include "platform/filefaults.h"
#include "platform/host.h"
#include "platform/line.h"
#include "platform/wholefile.h"
#include "real_line.h"
#include "records/config.h"
#include "records/game_record.h"
#include "records/player_record.h"
#include "support/call.h"
#include "support/records.h"

namespace {

// Names as callers have them, and as BBSes, old versions and typing hands leave them.
const char* const Names[] = {
    "Ann Lee",      "Bob Smith", "ann lee", "Carl\x1b[2J Jones\a", "Maximilian Bartholomew Fitzgerald-Smythe",
    OpenSeat,       "",          "Dee",
};
constexpr size_t NameCount = sizeof Names / sizeof Names[0];
constexpr size_t RawName = 3;
// A name in the data files: the door never stores one with control bytes.
std::string NameOf(uint8_t index) { return Names[index % NameCount == RawName ? 0 : index % NameCount]; }

std::array<int, 26> BoardOf(uint8_t variant) {
    std::array<int, 26> b{};
    switch (variant % 5) {
        case 0: return TestGame::StartingBoard();
        case 1:  // both sides bearing off
            b[1] = 3, b[2] = 3, b[3] = 3, b[4] = 2, b[5] = 2, b[6] = 2;
            b[19] = -2, b[20] = -2, b[21] = -2, b[22] = -3, b[23] = -3, b[24] = -3;
            return b;
        case 2:  // one checker each from the end, the loser still in the winner's home
            b[1] = 1, b[24] = -1, b[3] = -2;
            return b;
        case 3:  // on the bar against a closed board
            b = TestGame::StartingBoard();
            b[24] = 1, b[Player1Bar] = 1, b[1] = -1, b[2] = -1;
            return b;
        default:  // sixteen checkers: no game can be played from it
            b = TestGame::StartingBoard();
            b[6] = 6;
            return b;
    }
}

std::string GameFile(FuzzInput& input, int& slot) {
    TestGame g;
    slot = input.Byte() % 25 + 1;
    g.State = input.Byte() % 10;
    g.Player1 = NameOf(input.Byte());
    const uint8_t second = input.Byte();
    g.Player2 = second >= 0x80 ? OpenSeat : NameOf(second);
    g.Wager = input.Byte();
    const uint8_t cube = input.Byte();
    g.CubeValue = cube % 8 == 0 ? 0 : 1 << (cube % 8);  // 128 is not a cube: damaged
    g.CubeOwner = cube / 8 % 3;
    g.DoublePending = cube / 32 % 2;
    g.Board = BoardOf(input.Byte());
    const uint8_t idle = input.Byte();
    g.IdleDays = idle % 4;
    if (g.IdleDays == 3) g.Note = {"Your move, and make it quick", "", ""};
    // A game in use keeps the roll its mover saw; one given back keeps it too.
    if (idle & 4) g.MoveText[0] = "Dice " + std::to_string(idle / 8 % 6 + 1) + " " + std::to_string(idle / 48 % 6 + 1);
    return GameBytes(g);
}

// The days a call may start on, and the maintenance's last day before each: a new year,
// a new century, and a month that comes before the stored one.
struct Day {
    TimeOfDay Start;
    int LastYear, LastMonth, LastDay;
};
const Day Days[] = {
    {{2026, 12, 16, 10, 0, 0, 0}, 2026, 12, 15},
    {{2026, 12, 31, 23, 59, 50, 0}, 2026, 12, 30},
    {{2000, 1, 1, 0, 0, 5, 0}, 1999, 12, 31},
    {{2027, 3, 10, 1, 59, 58, 0}, 2026, 4, 1},
};

// A temporary file a dead door of this host left, and whether the door has come as far
// as its first wait, by which time it has removed such files.
std::string LeftTemporary;
bool Waited = false;

struct World {
    uint8_t Switches = 0;  // -Q, -K, -L by bits 4, 5 and 7
    bool Remote = true;
    LineKind Line = LineKind::Memory;
    DropFields Drop;
    const Day* Date = &Days[0];
};

std::string HostName() {
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

void LayOutData(FuzzInput& input, World& world) {
    const uint8_t flags = input.Byte();
    world.Remote = !(flags & 1);
    const std::string caller = Names[input.Byte() % NameCount];
    world.Drop.FirstName = caller;
    world.Drop.LastName.clear();
    world.Drop.Location = flags & 0x80 ? "SPRING\x1b[5mFIELD, IL" : "SPRINGFIELD, IL";
    const int idle = input.Byte() % 4, starting = input.Byte() * 10, maxWager = input.Byte();
    WriteScratchFile("VORN.CFG", std::to_string(idle) + "\r\n" + std::to_string(starting) + "\r\n" +
                                     std::to_string(maxWager) + "\r\n12\r\n7\r\n14\r\n1\r\n7\r\n");
    if (!(flags & 2)) WriteScratchFile("VORNBRD.ANS", "\x1b[2J\x1b[1;1HBOARD");
    if (!(flags & 4)) WriteScratchFile("VORNINST.ANS", "\x1b[2JHOW TO PLAY\r\n");

    std::string history;
    for (int players = input.Byte() % 6; players > 0; --players) {
        const std::string name = NameOf(input.Byte());
        const auto points = static_cast<int16_t>(input.Byte() | input.Byte() << 8);
        history += PlayerBytes(name, points, input.Byte() % 4, input.Byte() % 4);
    }
    if (flags & 32) history += "torn";  // a piece of a record: the file is damaged
    if (!history.empty()) WriteScratchFile("VORNHIST.DAT", history);

    for (int games = input.Byte() % 5; games > 0; --games) {
        int slot = 0;
        std::string bytes = GameFile(input, slot);
        WriteScratchFile("VORN" + std::to_string(slot) + ".DAT", bytes);
    }
    if (flags & 64) WriteScratchFile("VORN25.DAT", "not a game");

    // The dice, and who moves first in a joined game, come round from eight bytes: a
    // finding must come back the same when it is run again.
    std::vector<int> draws;
    const std::string_view dice = input.Take(8);
    for (size_t i = 0; i < 512 && !dice.empty(); ++i) draws.push_back(static_cast<uint8_t>(dice[i % dice.size()]) % 6 + 1);
    UseDrawsForTest(draws.empty() ? std::vector<int>(512, 1) : draws);

    // The world of the call.
    const uint8_t drop = input.Byte(), line = input.Byte(), variant = input.Byte(), day = input.Byte();
    world.Drop.Kind = static_cast<DropKind>(drop % DropKindCount);
    world.Drop.Port = world.Remote ? 1 + drop / 8 % 4 : 0;
    world.Drop.DorinfoNode = drop / 32 % 2 ? -1 : 1;
    world.Drop.LineEnd = drop & 128 ? "\n" : "\r\n";
    world.Drop.Baud = world.Remote ? 2400 : 0;
    world.Drop.CommType = world.Remote ? 1 : 0;
    world.Line = world.Remote ? LineKindOf(line) : LineKind::Memory;
    world.Date = &Days[day % std::size(Days)];
    const Day& date = *world.Date;
    if (flags & 8)
        WriteScratchFile("MAINT.DAT", MaintDat(date.LastYear, date.LastMonth, date.LastDay));
    else if (!(flags & 16))
        WriteScratchFile("MAINT.DAT", MaintDat(date.Start.Year, date.Start.Month, date.Start.Day));
    // The operator's shell: a program that ends at once, or none that can be started.
    setenv("COMSPEC", day & 64 ? "/bin/true" : "/nonexistent/shell", 1);
    // A temporary file that a door of this host left when it died.
    // Tables the operator linked to where his BBS shows them (one link dangling till written).
    if (day & 8) {
        symlink("BBS-STATS.ANS", "STATS.ANS");
        symlink("BBS-RANKINGS.ASC", "RANKINGS.ASC");
        WriteScratchFile("BBS-RANKINGS.ASC", "old");
    }
    LeftTemporary = day & 4 ? ".VORN3.DAT." + HostNameForFiles(HostName()) + ".999999.tmp" : "";
    if (!LeftTemporary.empty()) WriteScratchFile(LeftTemporary, "torn");
    world.Switches = day;
    world.Line = PrepareLine(world.Line, variant, world.Drop);
    WriteScratchFile(DropFileName(world.Drop), DropFileBytes(world.Drop));
}

// What an input may make happen between two keys.
enum Event : uint8_t {
    LiteralKey,      // the byte 0xFE typed
    Terminate,       // SIGTERM
    HangupSignal,    // SIGHUP from the BBS
    CarrierLost,     // the caller goes from the line
    ClockJump,       // argument: minutes that pass at once
    WallClockStep,   // the time of day set back an hour (daylight saving time ends) or on
    Pause,           // argument: seconds before the next key
    FileFault,       // argument: a file step that fails, with which error, after how many
    LockHeld,        // arguments: which lock, then how long and what the other node changes
    OperatorKey,     // argument: the key (the operator target)
    Burst,           // argument: how many of the next bytes arrive in one read
    Damage,          // argument: a data file damaged under the door
    SlowLine,        // argument: bytes a tick the line in memory takes from now on
    EventCount
};

struct Script {
    std::vector<ScriptStep> Steps;
    bool FaultArmed = false;
    bool Damaged = false;
    uint32_t NextDelay = 0;
    int ReleaseAfterKeys = 0;  // the other node gives the lock back after this many more keys
    uint8_t ReleaseChange = 0;
    uint32_t ReleaseTicks = 0;
};

Ledger CallLedger;
int LastTurnMark = 0;        // the game whose turn the door marked at the last check
bool MenuSeen = false;

// TAVORELL_FUZZ_SHOW set: the screen at every check, for reading what an input does.
void Show() {
    static const bool show = std::getenv("TAVORELL_FUZZ_SHOW");
    if (!show) return;
    std::fprintf(stderr, "----\n");
    for (int row = 1; row <= ScreenRows; ++row) {
        std::string text = RowText(HostScreen(), row);
        for (char& c : text) c = static_cast<uint8_t>(c) < 32 || static_cast<uint8_t>(c) >= 127 ? '.' : c;
        if (text.find_first_not_of(' ') != std::string::npos) std::fprintf(stderr, "%2d %s\n", row, text.c_str());
    }
}

void CheckNow() {
    Show();
    const std::string& screen = RowText(HostScreen(), 9);
    CheckLedger(CallLedger, Door.UserName, Config.StartingPoints);
    if (screen.find("Main Menu") != std::string::npos) {
        CallLedger.MaintenanceMayRun = false;
        MenuSeen = true;
    }
    DoorHoldsLocks(LastTurnMark);
}

ScriptStep Check(std::function<void()> check, uint32_t delay = 0) {
    ScriptStep step = RunCheck(std::move(check));
    step.DelayTicks = delay;
    return step;
}

// The operator's keys as a terminal sends them: printable ones as themselves.
[[maybe_unused]] std::string OperatorKeyBytes(uint8_t argument) {
    static const char* const Special[] = {
        "\x1bOP", "\x1bOQ", "\x1b", "\r", "\x08", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~",
        "\x1b[18~", "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[A", "\x1b[B", "\x7f",
    };
    if (argument >= 32 && argument < 127) return std::string(1, static_cast<char>(argument));
    return Special[argument % std::size(Special)];
}

void AddKeys(Script& script, const World& world, const std::string& bytes) {
    ScriptStep key;
    if (!world.Remote)
        key = Key(bytes);  // on a local call the caller is the one at the keyboard
    else if (world.Line == LineKind::Memory)
        key = Caller(bytes);
    else
        key = RunCheck([bytes] { CallerSends(bytes); });
    key.DelayTicks = script.NextDelay;
    script.NextDelay = 0;
    script.Steps.push_back(std::move(key));
    script.Steps.push_back(RunCheck(CheckNow));
    if (script.ReleaseAfterKeys > 0 && --script.ReleaseAfterKeys == 0) {
        const uint8_t change = script.ReleaseChange;
        script.Steps.push_back(Check([change] { OtherNodeGivesLockBack(change); }, script.ReleaseTicks));
        script.Steps.push_back(RunCheck(CheckNow));
    }
}

void DamageFile(uint8_t argument) {
    const LookAway harness;
    switch (argument % 4) {
        case 0: {  // a second history file whose name differs only in letter case
            for (const auto& [name, bytes] : ScratchFiles())
                if (name == "VORNHIST.DAT") WriteScratchFile("vornhist.dat", bytes);
            break;
        }
        case 1:  // a game file cut short
            for (const auto& [name, bytes] : ScratchFiles())
                if (name.rfind("VORN", 0) == 0 && name.size() > 8 && name.find(".DAT") != std::string::npos &&
                    name != "VORNHIST.DAT") {
                    WriteScratchFile(name, bytes.substr(0, bytes.size() / 2));
                    break;
                }
            break;
        case 2: WriteScratchFile("MAINT.DAT", "\x06" "garbage"); break;
        default: {  // the caller's record gone: another node of his retired him
            std::string kept;
            for (const auto& [name, bytes] : ScratchFiles())
                if (name == "VORNHIST.DAT")
                    for (size_t at = 0; at + PlayerRecordSize <= bytes.size(); at += PlayerRecordSize) {
                        PlayerRecordBytes record{};
                        std::copy_n(bytes.begin() + static_cast<long>(at), PlayerRecordSize, record.begin());
                        if (!NamesMatch(UnpackPlayer(record).PlayerName, Door.UserName))
                            kept += bytes.substr(at, PlayerRecordSize);
                    }
            WriteScratchFile("VORNHIST.DAT", kept);
            break;
        }
    }
    // What the door finds from here on is what it must live with.
    CallLedger.Last = ReadDataFiles();
}

void AddEvent(Script& script, const World& world, FuzzInput& input, std::string& burst, size_t& burstLeft) {
    const uint8_t kind = input.Byte() % EventCount;
    if (kind == LiteralKey) {
        burst += '\xFE';
        return;
    }
    const uint8_t argument = input.Byte();
    auto push = [&script](ScriptStep step) {
        step.DelayTicks += script.NextDelay;
        script.NextDelay = 0;
        script.Steps.push_back(std::move(step));
        script.Steps.push_back(RunCheck(CheckNow));
    };
    switch (kind) {
        case Terminate: push(RaiseSignal(SIGTERM)); break;
        case HangupSignal: push(RaiseSignal(SIGHUP)); break;
        case CarrierLost:
            if (!world.Remote)
                push(RaiseSignal(SIGHUP));  // the door's own terminal goes away
            else if (world.Line == LineKind::Memory)
                push(RunCheck([] { FakeLine().Carrier = false; }));
            else
                push(RunCheck(CallerHangsUp));
            break;
        case ClockJump: push(RunCheck([argument] { AdvanceManualClock(static_cast<uint32_t>(argument * 60 * TicksPerSecond)); })); break;
        case WallClockStep: {
            const int seconds = argument % 3 == 0 ? -3600 : argument % 3 == 1 ? 3600 : 86400;
            push(RunCheck([seconds] { StepManualTimeOfDay(seconds); }));
            break;
        }
        case Pause: script.NextDelay += static_cast<uint32_t>(argument * TicksPerSecond); break;
        case FileFault: {
            static const int Errors[] = {ENOSPC, EIO, EROFS, EACCES};
            const auto step = static_cast<FileStep>(argument % 6);
            const int error = Errors[argument / 6 % 4], skip = argument / 24;
            script.FaultArmed = true;
            push(RunCheck([step, error, skip] { FailFileStep(step, error, skip); }));
            break;
        }
        case LockHeld: {
            const uint8_t hold = input.Byte();
            push(RunCheck([argument] { OtherNodeTakesLock(argument); }));
            // Given back after the next key or two, when the door has waited a while.
            script.ReleaseAfterKeys = 1 + (hold >> 2 & 1);
            script.ReleaseChange = hold % 4;
            script.ReleaseTicks = (hold >> 3) * 12u;
            break;
        }
        case OperatorKey:
#ifdef OPERATOR_KEYS
            push(Key(OperatorKeyBytes(argument)));
#endif
            break;
        case Burst: burstLeft = argument * 8u + 2; break;  // past the receive ring's 1024 bytes too
        case SlowLine:
            if (world.Line == LineKind::Memory) push(RunCheck([argument] { FakeLine().BytesPerTick = argument + 1u; }));
            break;
        case Damage:
            script.Damaged = true;
            push(RunCheck([argument] { DamageFile(argument); }));
            break;
        default: break;
    }
}

Script BuildScript(FuzzInput& input, const World& world) {
    Script script;
    script.Steps.push_back(RunCheck([] {
        Waited = true;
        StartLineReceiver();
    }));
    std::string burst;
    size_t burstLeft = 0;
    auto flush = [&] {
        if (!burst.empty()) AddKeys(script, world, burst);
        burst.clear();
    };
    while (!input.Rest.empty()) {
        const char byte = static_cast<char>(input.Byte());
        if (byte == '\xFE') {
            flush();
            AddEvent(script, world, input, burst, burstLeft);
            if (!burst.empty() && burstLeft == 0) flush();
            continue;
        }
        burst += byte;
        if (burstLeft > 0) --burstLeft;
        if (burstLeft == 0) flush();
    }
    flush();
    // Whatever was typed, the call is then brought to its end the usual way.
    for (char key : std::string("\r\r\x1b\rqqq")) AddKeys(script, world, std::string(1, key));
    return script;
}

bool IsTemporaryName(const std::string& name) {
    return name.size() > 4 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

bool IsScreenImage(std::string name) {
    for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return name == "SCREEN.ANS" || name == "SCREEN.IMG" || name == "WINDOW.IMG";
}

// What every end of a call leaves, however it came; a call the script ran out on was
// cut off at a wait, and has not ended.
void CheckEnd(const DataFiles& start, const Script& script, int turnMark, bool ended) {
    for (const auto& [name, bytes] : ScratchFiles()) {
        // The door's own are never left; one a dead door left goes before the first key.
        FUZZ_CHECK(!IsTemporaryName(name) || (name == LeftTemporary && !Waited));
        FUZZ_CHECK(!ended || !IsScreenImage(name));
    }
    int marked = 0;
    FUZZ_CHECK(!DoorHoldsLocks(marked));
    // Every end after the main menu leaves the four tables for the BBS, when there are
    // players to show.
    if (ended && MenuSeen && !script.FaultArmed && !script.Damaged && access("VORNHIST.DAT", F_OK) == 0)
        for (const char* table : {"STATS.ANS", "STATS.ASC", "RANKINGS.ANS", "RANKINGS.ASC"})
            FUZZ_CHECK(access(table, F_OK) == 0);
    // A game left in use by this call is one whose turn was under way when the call
    // ended, or whose save could not be written; one in use before (aged by the
    // maintenance since) is another call's.
    const DataFiles now = ReadDataFiles();
    auto inUse = [](const std::string& bytes, GameRecord& game) {
        if (bytes.size() != GameRecordSize) return false;
        GameRecordBytes record{};
        std::copy(bytes.begin(), bytes.end(), record.begin());
        game = UnpackGame(record);
        return game.State == Player1Moving || game.State == Player2Moving;
    };
    for (const auto& [name, bytes] : now.Games) {
        GameRecord game, before;
        if (!inUse(bytes, game) || (start.Games.count(name) && inUse(start.Games.at(name), before))) continue;
        const int slot = std::atoi(name.c_str() + 4);
        FUZZ_CHECK(slot == turnMark || script.FaultArmed);
        uint8_t die1 = 0, die2 = 0;
        FUZZ_CHECK(ReadKeptRoll(game, die1, die2));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        // A caller who hangs up must not end the fuzzer mid-write.
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)once;
    EnterFreshScratchDirectory();
    FuzzInput input{{reinterpret_cast<const char*>(data), size}};
    World world;
    LayOutData(input, world);
    Script script = BuildScript(input, world);

    BeginOtherNode();
    StartLedger(CallLedger);
    const DataFiles start = CallLedger.Last;
    LastTurnMark = 0;
    MenuSeen = false;
    Waited = false;
    ClearFileFaults();
    std::vector<std::string> arguments{DropSwitch(world.Drop)};
    if (world.Switches & 16) arguments.push_back("-Q");
    if (world.Switches & 32) arguments.push_back("-K");
    if (world.Switches & 128) arguments.push_back("-L");
    WatchDataChanges(true);
    const CallResult result = world.Line == LineKind::Memory
                                  ? RunCall(arguments, script.Steps, world.Date->Start)
                                  : RunCallOnRealLine(arguments, script.Steps, world.Date->Start);
    // The line closed as the door left it, or as a call the script ran out on leaves it.
    HostRestore();
    WatchDataChanges(false);
    ClearFileFaults();
    EndOtherNode();
    const std::string sent = world.Line == LineKind::Memory ? result.Sent : CallerReceived();
    FinishLine();
    FUZZ_CHECK(result.Ended || result.ScriptRanOut);
    const int turnMarkAtEnd = LastTurnMark;
    CheckNow();
    CheckEnd(start, script, turnMarkAtEnd, result.Ended);
    // A name's control bytes never reach the caller's screen as a command.
    FUZZ_CHECK(sent.find("\x1b[2J Jones") == std::string::npos);
    FUZZ_CHECK(sent.find("\x1b[5mFIELD") == std::string::npos);
    CloseOtherNode();
    return 0;
}
