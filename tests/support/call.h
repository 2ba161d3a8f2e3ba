// Running the door in-process: a whole call from a script of keys, or the door layer
// on its own, with a manual clock and a line that lives in memory.
#pragma once
#include <csignal>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/screen.h"

// A fresh temporary directory that is the current directory while the object lives.
class ScratchDirectory {
public:
    // Made under base: /dev/shm for a test that would otherwise wait on the disk.
    explicit ScratchDirectory(const std::string& base = "/tmp");
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& Path() const { return path_; }
    void Write(const std::string& name, const std::string& bytes) const;
    std::string Read(const std::string& name) const;
    bool Has(const std::string& name) const;
    // Every name in the directory, sorted, but the four tables written for the BBS at
    // every exit and the lock file: a test sees a file left behind.
    std::vector<std::string> Names() const;
    // Every regular file's name and bytes but the error log's, the four tables' and the
    // lock file's: what the door keeps. The tables are rebuilt from the history file at
    // every exit.
    std::map<std::string, std::string> DataFiles() const;

private:
    std::string path_;
    std::string previous_;
};

inline ScriptStep Key(std::string bytes, double afterSeconds = 0) {
    return {ScriptSource::Keyboard, std::move(bytes), static_cast<uint32_t>(afterSeconds * TicksPerSecond), 0, {}};
}
inline ScriptStep Caller(std::string bytes, double afterSeconds = 0) {
    return {ScriptSource::Line, std::move(bytes), static_cast<uint32_t>(afterSeconds * TicksPerSecond), 0, {}};
}
inline ScriptStep RaiseSignal(int signal, double afterSeconds = 0) {
    return {ScriptSource::Signal, {}, static_cast<uint32_t>(afterSeconds * TicksPerSecond), signal, {}};
}

// A copy of the local screen as it is when the door next waits for input.
inline ScriptStep Snapshot() { return {ScriptSource::Snapshot, {}, 0, 0, {}}; }
// check runs when the door next waits for input, in the middle of the call: it may look
// at the data files or change them under the door.
inline ScriptStep RunCheck(std::function<void()> check) {
    return {ScriptSource::Check, {}, 0, 0, std::move(check)};
}

// A remote caller who chooses Color ANSI, types each of keys at the door's next wait
// ("#" takes a snapshot of the local screen instead), then quits with Q.
std::vector<ScriptStep> MenuSession(const std::vector<std::string>& keys);

constexpr TimeOfDay MorningOf16December2026{2026, 12, 16, 10, 0, 0, 0};

struct CallResult {
    bool Ended = false;         // the program ended through its one way out
    bool ScriptRanOut = false;  // it was still waiting for keys when the script ran out
    std::string Sent;           // every byte the caller received
    LocalScreen Screen;         // the local screen at the end
    std::vector<LocalScreen> Snapshots;
    uint32_t Ticks = 0;         // how long the call took on the door's clock
};

// A whole call: the program as the BBS starts it with these arguments.
CallResult RunCall(const std::vector<std::string>& arguments, std::vector<ScriptStep> steps,
                   TimeOfDay start = MorningOf16December2026);

// The same call on the real line code (platform/line.h) in place of the line in memory:
// the caller has set up the descriptor, device or standard input and output that the
// drop file names, and plays the other end of it.
CallResult RunCallOnRealLine(const std::vector<std::string>& arguments, std::vector<ScriptStep> steps,
                             TimeOfDay start = MorningOf16December2026);

// The door layer alone, started as after the display choice: remote (on the memory
// line) or local, in the given display mode.
void StartDoorForTest(bool remote, int displayMode, std::vector<ScriptStep> steps = {},
                      TimeOfDay start = MorningOf16December2026);

// Runs an operation that is expected to end the program; true when it did.
template <typename F>
bool EndsProgram(F operation) {
    try {
        operation();
    } catch (const ProgramEnd&) {
        return true;
    }
    return false;
}

// What the caller received since the last call of this function.
std::string TakeSent();

// The 80 characters of a 1-based row of the screen.
std::string RowText(const LocalScreen& screen, int row);
uint8_t AttrAt(const LocalScreen& screen, int column, int row);
// width characters of a row from a 1-based column.
std::string Cells(const LocalScreen& screen, int column, int row, size_t width);
// True when a row of the screen holds text.
bool ScreenShows(const LocalScreen& screen, const std::string& text);

// The caller's terminal after the bytes he received: the same console interpreter as
// the local screen, fed only what went down the line.
LocalScreen CallerView(std::string_view sent);
// What each cell of a screen shows: a blank shows only its background, so its
// foreground and blink are left out.
std::vector<Cell> Looks(const LocalScreen& screen);

// A DOOR.SYS for a call: port "COM0:" for a local call, "COM1:" for one on the line.
std::string DoorSys(const std::string& port, const std::string& name, int timeLimit,
                    int securityLevel = 100, const std::string& location = "SPRINGFIELD, IL",
                    int baud = 0);
// Ann Lee's DOOR32.SYS: the comm type (0 local, 1 serial, 2 telnet), line 2 (the handle
// of her connection), and the BBS's software on line 4.
std::string Door32Sys(int commType, const std::string& handle, const std::string& software = "Talisman v0.51");
