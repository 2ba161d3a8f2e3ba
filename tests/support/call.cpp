/*
 * Runs the door inside the test process: it makes a scratch current directory, resets the
 * program's global state, feeds in a script of input steps and collects what came out. RunCall and
 * RunCallOnRealLine share one reset and one run of ProgramMain, and differ only in which line
 * carries the bytes. StartDoorForTest uses the same reset but fills in the Door session by hand
 * instead of running the program. The rest builds drop files and reads text and attributes back
 * from a screen. Because the line, clock and session are process-wide, one call must finish before
 * the next starts.
 */
#include "support/call.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "door/commandline.h"
#include "door/comport.h"
#include "door/session.h"
#include "door/startup.h"
#include "game/program.h"
#include "platform/line.h"

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory(const std::string& base) {
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string of its
    // own.
    std::string pattern = base + "/tavorell-test-XXXXXX";
    path_ = mkdtemp(pattern.data());
    previous_ = fs::current_path();
    fs::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
    // Steps out before deleting, so the process is not left standing in a removed directory. The
    // error_code form keeps a failed removal from throwing out of the destructor.
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

void ScratchDirectory::Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}

std::string ScratchDirectory::Read(const std::string& name) const {
    // A file that cannot be opened reads as an empty string, just like an empty file; Has tells
    // the two apart.
    std::ifstream file(path_ + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool ScratchDirectory::Has(const std::string& name) const { return fs::exists(path_ + "/" + name); }

namespace {
bool IsTableFile(const std::string& name) {
    return name == "STATS.ANS" || name == "STATS.ASC" || name == "RANKINGS.ANS" || name == "RANKINGS.ASC";
}
// The empty lock file stays for good once any node has used the directory.
bool IsLeftAlways(const std::string& name) { return IsTableFile(name) || name == "VORN.LCK"; }
}  // namespace

std::vector<std::string> ScratchDirectory::Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_))
        if (!IsLeftAlways(entry.path().filename().string())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> ScratchDirectory::DataFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(path_)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != "VORNERR.LOG" && !IsLeftAlways(name)) files[name] = Read(name);
    }
    return files;
}

namespace {
// How many bytes of FakeLine().Sent TakeSent has already handed out.
size_t SentTaken = 0;

void ResetEverything(TimeOfDay start, std::vector<ScriptStep> steps) {
    HostResetForTest();
    ResetProgramState();
    ComFlush();
    UseManualClock(start);
    FakeLine().Enabled = true;
    HostUseScript(std::move(steps));
    SentTaken = 0;
}

// The program ends by throwing, so its outcome is told by which exception arrives; a plain return
// leaves both flags false, and other exceptions go on to the test. The results are gathered after
// the catch, so a call whose script ran out still reports its screen and bytes.
CallResult RunProgram(const std::vector<std::string>& arguments) {
    ProgramArguments = arguments;
    CallResult result;
    try {
        ProgramMain();
    } catch (const ProgramEnd&) {
        result.Ended = true;
    } catch (const ScriptExhausted&) {
        result.ScriptRanOut = true;
    }
    result.Sent = FakeLine().Sent;
    result.Screen = HostScreen();
    result.Snapshots = HostSnapshots();
    result.Ticks = ReadClockTicks();
    return result;
}
}  // namespace

CallResult RunCall(const std::vector<std::string>& arguments, std::vector<ScriptStep> steps, TimeOfDay start) {
    ResetEverything(start, std::move(steps));
    return RunProgram(arguments);
}

CallResult RunCallOnRealLine(const std::vector<std::string>& arguments, std::vector<ScriptStep> steps,
                             TimeOfDay start) {
    ResetEverything(start, std::move(steps));
    // Has to follow the reset, which turns the memory line on.
    FakeLine().Enabled = false;
    return RunProgram(arguments);
}

void StartDoorForTest(bool remote, int displayMode, std::vector<ScriptStep> steps, TimeOfDay start) {
    ResetEverything(start, std::move(steps));
    DoorInit();
    Door.ProgramTitle = "Tavorell - SN";
    Door.ProgramVersion = "1.70";
    Door.BbsName = "Test BBS";
    Door.TimeLimit = 60;
    Door.StartHour = static_cast<int16_t>(start.Hour);
    Door.StartMinute = static_cast<int16_t>(start.Minute);
    Door.StartSecond = static_cast<int16_t>(start.Second);
    // Read after the reset has set the manual clock, so that elapsed time counts from start.
    Door.StartTicks = ReadClockTicks();
    Door.LocalMode = !remote;
    if (remote) ComOpen();
    Door.DisplayMode = static_cast<uint8_t>(displayMode);
    Door.TextRows = 23;
}

std::vector<ScriptStep> MenuSession(const std::vector<std::string>& keys) {
    // Keys {"B", "#"} become the steps c, B, a snapshot, q.
    std::vector<ScriptStep> steps{Caller("c")};
    for (const std::string& key : keys) steps.push_back(key == "#" ? Snapshot() : Caller(key));
    steps.push_back(Caller("q"));
    return steps;
}

std::string TakeSent() {
    // With "abcdef" sent and 4 bytes taken, this returns "ef" and moves the mark to 6. A mark
    // beyond the end would make substr throw, which is why the reset sets it to 0.
    std::string sent = FakeLine().Sent.substr(SentTaken);
    SentTaken = FakeLine().Sent.size();
    return sent;
}

std::string RowText(const LocalScreen& screen, int row) {
    std::string text;
    // Rows are 1-based here but ScreenCell counts from 0, so row 1 reads index 0.
    for (int column = 0; column < ScreenColumns; ++column) text += static_cast<char>(ScreenCell(screen, column, row - 1).Char);
    return text;
}

std::string Cells(const LocalScreen& screen, int column, int row, size_t width) {
    // Column 5 with width 3 takes offsets 4 to 6. A width past the right edge is cut short.
    return RowText(screen, row).substr(static_cast<size_t>(column - 1), width);
}

bool ScreenShows(const LocalScreen& screen, const std::string& text) {
    // Each row is searched by itself, so text that wraps onto the next row is not found.
    for (int row = 1; row <= ScreenRows; ++row)
        if (RowText(screen, row).find(text) != std::string::npos) return true;
    return false;
}

uint8_t AttrAt(const LocalScreen& screen, int column, int row) { return ScreenCell(screen, column - 1, row - 1).Attr; }

LocalScreen CallerView(std::string_view sent) {
    LocalScreen screen;
    ScreenWrite(screen, sent);
    return screen;
}

std::vector<Cell> Looks(const LocalScreen& screen) {
    std::vector<Cell> looks(screen.Cells.begin(), screen.Cells.end());
    // 0x70 keeps the three background bits and drops the foreground and blink bits: a blank with
    // 0x9F becomes 0x10, equal to any other blank on that background.
    for (Cell& cell : looks)
        if (cell.Char == ' ') cell.Attr &= 0x70;
    return looks;
}

std::string DoorSys(const std::string& port, const std::string& name, int timeLimit, int securityLevel,
                    const std::string& location, int baud) {
    // The lines carry no labels, so their order is what gives them meaning. The time limit goes in
    // twice, in seconds and then minutes: 60 gives "3600" and "60".
    std::string lines[19] = {port, std::to_string(baud), "8", "1", "38400", "Y", "Y", "Y", "Y", name, location,
                             "555-1212", "555-1212", "SECRET", std::to_string(securityLevel), "1", "12/01/26",
                             std::to_string(timeLimit * 60), std::to_string(timeLimit)};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

std::string Door32Sys(int commType, const std::string& handle, const std::string& software) {
    const std::string lines[11] = {std::to_string(commType), handle, "38400", software, "7", "ANN LEE", "annie",
                                   "100", "60", "1", "2"};
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}
