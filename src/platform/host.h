// What the door has of the machine it runs on: the local screen and the operator's
// terminal that shows it, the operator's keyboard, the one wait that every loop of the
// door blocks in, signals, and the one way out of the program.
#pragma once
#include <poll.h>
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keydecoder.h"
#include "platform/screen.h"

// Thrown by EndProgram once the terminal and the line are put back; the program's
// main function (or a test running a whole call) catches it.
struct ProgramEnd {};

// Puts the terminal and the line back and ends the program with exit code 0.
[[noreturn]] void EndProgram();

// Called once at program start: signals, clock, and the modes of the terminal the door
// was started on, which it gets back last of all at the end.
void HostStart();
// The local screen is shown on standard output when that is a terminal and show is set;
// the operator's keys come from standard input when that is a terminal and keys is set.
void HostAttachConsole(bool show, bool keys);
// Puts the operator's terminal back as it was found and closes the line. Safe to repeat.
void HostRestore();

// One pass of every wait: shows what changed on the local screen, then blocks until a
// key, a received byte, a signal or a watcher's message arrives, or the clock reaches
// dueTick (a partial key sequence's end, and a serial line's carrier, looked at once a
// second, may end it sooner). The door says when its next thing is due, so that a door
// at rest does not wake for nothing.
void HostWaitUntil(uint32_t dueTick);
// How many milliseconds such a wait blocks: untilDueMs to its due tick, cut short by
// the end of a partial key sequence (its last byte keySequenceAgeMs ago, -1 for none)
// and by the next look at a serial line's carrier.
int64_t WaitTimeoutMs(int64_t untilDueMs, int64_t keySequenceAgeMs, bool carrierPolled);
// For at most one clock tick: for what only looking again can tell.
void HostWait();
// Blocks like HostWait, also waking when the line has room to send.
void HostWaitToSend();
// Acts on a signal that arrived since the last wait, as the wait would; true when
// there was one. Costs nothing when there was none.
bool HostCheckSignals();

LocalScreen& HostScreen();
// The operator's terminal is drawn afresh at the next wait (after a shell, say).
void HostRedrawAll();

bool HostKeyWaiting();
LocalKey HostTakeKey();  // only when HostKeyWaiting
// A key of the operator that came by another way than the terminal (a watcher's).
void HostPushKey(LocalKey key);
// The key HostTakeKey gave last came from a watcher, not from the terminal.
bool HostLastKeyFromWatcher();
// The operator has a keyboard of the door's own terminal (or a test's script).
bool HostOperatorKeyboard();

// Whether the terminal on standard output shows UTF-8 (else CP437 bytes): the locale,
// or TAVORELL_CHARSET.
bool TerminalWantsUtf8();

// Lines for the operator that must outlive the program's screen: put on the normal
// screen of the terminal on standard output, unless that is no terminal or standard
// error is that same terminal and shows them already. Puts the terminal back first.
void HostReportOnTerminal(const std::vector<std::string>& lines);

// ---- Lending the terminal to a program the operator uses (his shell) ----

// The normal screen and the terminal's modes as the door found them, with notice
// written on it. False when there is no terminal of the door's own to lend.
bool HostLendConsole(std::string_view notice);
// Raw mode and the door's screen again, drawn afresh in full.
void HostTakeConsoleBack();
// Waits until the child process has ended, in passes of at most one tick. Signals that
// arrive meanwhile are kept for the next wait: the program ends only once the child has.
void HostWaitChild(pid_t child);

// ---- Another source of input beside the terminal and the line ----

// Descriptors that every wait polls too: Prepare adds them (and sends what is due)
// before each poll, Ready gets them back with what poll found, in the same order, and
// Close is called when the program ends.
struct WaitCompanion {
    void (*Prepare)(std::vector<pollfd>& fds) = nullptr;
    void (*Ready)(const pollfd* fds, size_t count) = nullptr;
    void (*Close)() = nullptr;
};
void HostSetCompanion(WaitCompanion companion);
// Bells written to the local screen since the companion was last prepared.
int HostTakeCompanionBells();
// Running under a test's script (no terminal, no sockets).
bool HostScripted();

// Standard error is the terminal the local screen is drawn on: a line written there would
// be drawn over.
bool HostScreenOnStandardError();

// The operator's terminal went away (end of file, read error, SIGHUP).
bool HostConsoleGone();
// SIGHUP arrived: the BBS says the caller hung up.
bool HostHangupSignalled();

using HostProcedure = void (*)();
// Run from a wait when SIGTERM or SIGINT arrives; it is expected to end the program.
void HostOnTerminate(HostProcedure procedure);
// Asked before a scripted caller byte is handed in: true once the door has read all.
void HostOnLineIdleCheck(bool (*check)());

// ---- Running a whole call in a test ----

enum class ScriptSource : uint8_t { Keyboard, Line, Signal, Snapshot, Check };

struct ScriptStep {
    ScriptSource Source = ScriptSource::Keyboard;
    std::string Bytes;         // keyboard bytes (decoded as a terminal's) or caller bytes
    uint32_t DelayTicks = 0;   // ticks to wait, after the step before, with all input read
    int Signal = 0;            // for ScriptSource::Signal
    std::function<void()> Check;  // for ScriptSource::Check: run at that moment of the call
};

// Thrown when the script has run out and the door keeps waiting: a test that forgot a key.
struct ScriptExhausted {};

// Test mode: no terminal, the manual clock advances one tick a wait, and the steps are
// handed in one after the other whenever the door has read all input so far.
void HostUseScript(std::vector<ScriptStep> steps);
// Copies of the local screen taken by Snapshot steps, in order.
const std::vector<LocalScreen>& HostSnapshots();
// The due ticks the waits gave, in order, each once while it stays the same.
const std::vector<uint32_t>& HostDueTicks();
// Keys typed on the operator's keyboard at this moment, as a terminal sends them.
void HostTypeKeys(const std::string& bytes);
// Everything back to the state of a freshly started program, for the next test.
void HostResetForTest();
