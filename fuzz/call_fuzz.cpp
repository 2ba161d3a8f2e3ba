// A whole call driven by the fuzz input: its first bytes lay out the data directory
// (drop file, VORN.CFG, history file, a few game files, MAINT.DAT, the pictures), the
// rest is what the caller types (CALLER_KEYS) or, after the first NUL, what the
// operator types between the caller's keys (OPERATOR_KEYS). After every key the data
// files are checked against the ledger of what the call may do to them.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/session.h"
#include "game/random.h"
#include "fuzz_support.h"
#include "ledger.h"
#include "records/config.h"
#include "records/game_record.h"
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
// The caller's name as the drop file gives it.
std::string CallerNameOf(uint8_t index) { return Names[index % NameCount]; }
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
    g.IdleDays = input.Byte() % 4;
    if (g.IdleDays == 3) g.Note = {"Your move, and make it quick", "", ""};
    return GameBytes(g);
}

void LayOutData(FuzzInput& input, bool& remote) {
    const uint8_t flags = input.Byte();
    remote = !(flags & 1);
    const std::string caller = CallerNameOf(input.Byte());
    const std::string location = flags & 0x80 ? "SPRING\x1b[5mFIELD, IL" : "SPRINGFIELD, IL";
    WriteScratchFile("DOOR.SYS", DoorSys(remote ? "COM1:" : "COM0:", caller, 60, 100, location, remote ? 2400 : 0));
    const int idle = input.Byte() % 4, starting = input.Byte() * 10, maxWager = input.Byte();
    WriteScratchFile("VORN.CFG", std::to_string(idle) + "\r\n" + std::to_string(starting) + "\r\n" +
                                     std::to_string(maxWager) + "\r\n12\r\n7\r\n14\r\n1\r\n7\r\n");
    if (!(flags & 2)) WriteScratchFile("VORNBRD.ANS", "\x1b[2J\x1b[1;1HBOARD");
    if (!(flags & 4)) WriteScratchFile("VORNINST.ANS", "\x1b[2JHOW TO PLAY\r\n");
    if (flags & 8) WriteScratchFile("MAINT.DAT", MaintDat(2026, 12, 15));  // yesterday: maintenance today
    else if (!(flags & 16)) WriteScratchFile("MAINT.DAT", MaintainedForCalls());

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
}

Ledger CallLedger;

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
    if (screen.find("Main Menu") != std::string::npos) CallLedger.MaintenanceMayRun = false;
}

// The operator's keys in the pieces a terminal sends them in: an escape sequence with
// what follows it, up to the next ESC, so that a function key arrives whole.
[[maybe_unused]] std::vector<std::string> OperatorPieces(std::string_view keys) {
    std::vector<std::string> pieces;
    for (size_t at = 0; at < keys.size();) {
        size_t end = at + 1;
        if (keys[at] == '\x1b')
            while (end < keys.size() && end - at < 8 && keys[end] != '\x1b') ++end;
        pieces.emplace_back(keys.substr(at, end - at));
        at = end;
    }
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EnterFreshScratchDirectory();
    FuzzInput input{{reinterpret_cast<const char*>(data), size}};
    bool remote = true;
    LayOutData(input, remote);

    std::string callerKeys(input.Rest);
    std::vector<std::string> operatorKeys;
#ifdef OPERATOR_KEYS
    if (const size_t split = callerKeys.find('\0'); split != std::string::npos) {
        operatorKeys = OperatorPieces(std::string_view(callerKeys).substr(split + 1));
        callerKeys.resize(split);
    }
#endif
    // Whatever was typed, the call is then brought to its end the usual way.
    callerKeys += "\r\r\x1b\rqqq";
    std::vector<ScriptStep> steps;
    for (size_t i = 0; i < std::max(callerKeys.size(), operatorKeys.size()); ++i) {
        if (i < operatorKeys.size()) steps.push_back(Key(operatorKeys[i]));
        // On a local call the caller is the one at the keyboard.
        const std::string key(1, i < callerKeys.size() ? callerKeys[i] : '\0');
        if (i < callerKeys.size()) steps.push_back(remote ? Caller(key) : Key(key));
        steps.push_back(RunCheck(CheckNow));
    }
    StartLedger(CallLedger);
    const CallResult result = RunCall({"-S"}, std::move(steps));
    FUZZ_CHECK(result.Ended || result.ScriptRanOut);
    CheckNow();
    // A name's control bytes never reach the caller's screen as a command.
    FUZZ_CHECK(result.Sent.find("\x1b[2J Jones") == std::string::npos);
    FUZZ_CHECK(result.Sent.find("\x1b[5mFIELD") == std::string::npos);
    return 0;
}
