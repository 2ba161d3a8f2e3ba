#include "platform/host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <limits>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/host_script.h"
#include "platform/line.h"
#include "platform/renderer.h"

namespace {

volatile sig_atomic_t TerminateSignalled = 0;
volatile sig_atomic_t HangupSignalled = 0;
volatile sig_atomic_t ResizeSignalled = 0;
int SignalPipe[2] = {-1, -1};

struct QueuedKey {
    LocalKey Key;
    bool FromWatcher = false;
};

struct HostState {
    LocalScreen Screen;
    TerminalView View;
    int ScreenFd = -1;       // the operator's terminal we draw on
    int SavedScreenFlags = -1;
    bool ScreenStalled = false;  // it took only part of a drawing, or none
    bool ScreenHungUp = false;   // it reported an error or a hang-up: no wait looks at it
    bool ScreenTooSmall = false;  // it shows the notice in place of the screen
    int KeyboardFd = -1;     // the operator's keyboard
    bool TermiosFound = false;  // the terminal's modes as the door found them
    bool TermiosChanged = false;
    termios SavedTermios{};
    bool ConsoleGone = false;
    bool Hangup = false;
    bool CharsetKnown = false;  // View.Utf8 has been settled

    std::string PendingKeyBytes;
    int64_t LastKeyByteMs = 0;
    std::deque<QueuedKey> Keys;
    bool LastKeyFromWatcher = false;
    bool ConsoleLent = false;  // a program the operator uses has the terminal now

    WaitCompanion Companion;
    std::vector<pollfd> PollFds;
    int CompanionBells = 0;  // bells the companion has not been given yet
    int BellsGiven = 0;      // of the screen's bells not yet sounded, those it has

    HostProcedure Terminate = nullptr;
    bool (*LineIdle)() = nullptr;

    bool Scripted = false;  // a test's script stands in for the terminal (host_script.cpp)
};

HostState Host;

void OnSignal(int signal) {
    if (signal == SIGHUP)
        HangupSignalled = 1;
    else if (signal == SIGWINCH)
        ResizeSignalled = 1;
    else
        TerminateSignalled = 1;
    if (SignalPipe[1] >= 0) {
        int saved = errno;
        [[maybe_unused]] ssize_t n = write(SignalPipe[1], "s", 1);
        errno = saved;
    }
}

int64_t NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int64_t KeyClockMs() {
    // The manual clock makes a test's ESC timeout one tick.
    return ManualClockInUse() ? static_cast<int64_t>(ReadClockTicks()) * TickMilliseconds : NowMs();
}

bool WantUtf8() {
    if (const char* forced = std::getenv("TAVORELL_CHARSET")) {
        if (std::strcmp(forced, "utf8") == 0) return true;
        if (std::strcmp(forced, "cp437") == 0) return false;
    }
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "")) utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::setlocale(LC_CTYPE, "C");
    return utf8;
}

// Reading the locale costs a few file look-ups, so it waits until something is first
// shown or typed on the operator's terminal: never before the caller's first byte.
void LearnCharset() {
    if (Host.CharsetKnown) return;
    Host.CharsetKnown = true;
    Host.View.Utf8 = WantUtf8();
}

// The operator's terminal takes what it can now and loses the rest: a terminal nobody
// reads must not hold up the door. False when something was lost.
bool WriteScreen(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(Host.ScreenFd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ScreenWritable() {
    pollfd p{Host.ScreenFd, POLLOUT, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) && !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
}

constexpr const char* TooSmallNotice = "Tavorell needs an 80 x 25 terminal";

// A terminal smaller than the screen would wrap and scroll it into a mess; it gets one
// line saying so instead, until it is made large enough. A size that cannot be read is
// taken to be large enough.
bool TerminalTooSmall() {
    winsize size{};
    if (ioctl(Host.ScreenFd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
    return size.ws_col < ScreenColumns || size.ws_row < ScreenRows;
}

void ShowTooSmallNotice() {
    winsize size{};
    ioctl(Host.ScreenFd, TIOCGWINSZ, &size);
    std::string notice(TooSmallNotice);
    if (size.ws_col > 0 && notice.size() > size.ws_col) notice.resize(size.ws_col);
    if (!WriteScreen("\x1b[0m\x1b[H\x1b[2J" + notice)) Host.ScreenStalled = true;
}

void ShowScreen() {
    if (Host.ScreenFd < 0) return;
    LearnCharset();
    if (ResizeSignalled) {
        ResizeSignalled = 0;
        Host.View.Valid = false;
        Host.ScreenTooSmall = TerminalTooSmall();
        if (Host.ScreenTooSmall) ShowTooSmallNotice();
    }
    if (Host.ScreenTooSmall) {
        Host.Screen.Bells = 0;  // nothing of the screen reaches the terminal meanwhile
        return;
    }
    // What the terminal shows after a cut drawing is unknown: draw it all again, once it
    // can take it.
    if (Host.ScreenStalled && !ScreenWritable()) return;
    Host.ScreenStalled = false;
    std::string bytes = RenderScreen(Host.Screen, Host.View);
    if (!bytes.empty() && !WriteScreen(bytes)) {
        Host.ScreenStalled = true;
        Host.View.Valid = false;
    }
}

void DecodePendingKeys(bool timedOut) {
    LearnCharset();
    while (!Host.PendingKeyBytes.empty()) {
        KeyDecode d = DecodeKey(Host.PendingKeyBytes, Host.View.Utf8, timedOut);
        if (d.Match == KeyMatch::Partial) return;
        if (d.Match == KeyMatch::Complete) Host.Keys.push_back({d.Key, false});
        Host.PendingKeyBytes.erase(0, d.Length);
    }
}

void TakeKeyBytes(const char* bytes, size_t count) {
    Host.PendingKeyBytes.append(bytes, count);
    Host.LastKeyByteMs = KeyClockMs();
    DecodePendingKeys(false);
}

void CheckEscapeTimeout() {
    if (!Host.PendingKeyBytes.empty() && KeyClockMs() - Host.LastKeyByteMs >= EscapeTimeoutMs)
        DecodePendingKeys(true);
}

void ReadKeyboard() {
    char buffer[256];
    ssize_t n = read(Host.KeyboardFd, buffer, sizeof buffer);
    if (n > 0)
        TakeKeyBytes(buffer, static_cast<size_t>(n));
    else if (n == 0 || (errno != EINTR && errno != EAGAIN))
        Host.ConsoleGone = true;  // end of file or EIO: the terminal has gone away
}

// Empties a non-blocking pipe whose bytes only say that something happened.
void DrainPipe(int fd) {
    char drain[256];
    while (read(fd, drain, sizeof drain) > 0) {
    }
}

bool SignalPending() { return (TerminateSignalled && Host.Terminate) || (HangupSignalled && !Host.Hangup); }

void HandleSignals() {
    if (SignalPipe[0] >= 0) {
        DrainPipe(SignalPipe[0]);
    }
    if (HangupSignalled) {
        Host.Hangup = true;
        Host.ConsoleGone = true;
    }
    if (TerminateSignalled && Host.Terminate) {
        TerminateSignalled = 0;
        HostProcedure terminate = Host.Terminate;
        Host.Terminate = nullptr;  // a second signal while ending changes nothing
        terminate();
    }
}

// What the screen rang since the companion was last given its bells; ShowScreen
// forgets bells once the terminal has sounded them.
// Every key and caller byte handed in so far has been read: the script's next step may come.
bool AllInputTaken() { return Host.Keys.empty() && Host.PendingKeyBytes.empty() && (!Host.LineIdle || Host.LineIdle()); }

void CountCompanionBells() {
    const int bells = Host.Screen.Bells;
    Host.CompanionBells += bells >= Host.BellsGiven ? bells - Host.BellsGiven : bells;
}

void AfterShowScreen() {
    if (Host.ScreenFd < 0) Host.Screen.Bells = 0;  // nobody else would ever sound them
    Host.BellsGiven = Host.Screen.Bells;
}

int WaitMilliseconds(uint32_t dueTick) {
    const int64_t age = Host.PendingKeyBytes.empty() ? -1 : NowMs() - Host.LastKeyByteMs;
    const int64_t timeout = WaitTimeoutMs(MillisecondsUntilTick(dueTick), age, LineCarrierPolled());
    return static_cast<int>(std::min<int64_t>(timeout, std::numeric_limits<int>::max()));
}

void WaitPass(bool toSend, uint32_t dueTick) {
    if (Host.Scripted) {
        NoteDueTick(dueTick);
        AdvanceManualClock(1);
        DeliverScriptStep(AllInputTaken(), Host.Screen);
        CheckEscapeTimeout();
        HandleSignals();
        return;
    }
    CountCompanionBells();
    ShowScreen();
    AfterShowScreen();
    std::vector<pollfd>& fds = Host.PollFds;
    fds.clear();
    int keyboardIndex = -1;
    if (Host.KeyboardFd >= 0 && !Host.ConsoleGone) {
        keyboardIndex = static_cast<int>(fds.size());
        fds.push_back({Host.KeyboardFd, POLLIN, 0});
    }
    if (SignalPipe[0] >= 0) fds.push_back({SignalPipe[0], POLLIN, 0});
    int wakeIndex = -1;
    if (LineWakeFd() >= 0) {
        wakeIndex = static_cast<int>(fds.size());
        fds.push_back({LineWakeFd(), POLLIN, 0});
    }
    if (toSend && LineSendFd() >= 0) fds.push_back({LineSendFd(), POLLOUT, 0});
    // A drawing the operator's terminal could not take is drawn again as soon as it can.
    int screenIndex = -1;
    if (Host.ScreenStalled && Host.ScreenFd >= 0 && !Host.ScreenHungUp) {
        screenIndex = static_cast<int>(fds.size());
        fds.push_back({Host.ScreenFd, POLLOUT, 0});
    }
    const size_t companionIndex = fds.size();
    if (Host.Companion.Prepare) Host.Companion.Prepare(fds);
    int ready = poll(fds.data(), fds.size(), WaitMilliseconds(dueTick));
    if (ready > 0 && keyboardIndex >= 0 && fds[keyboardIndex].revents != 0) {
        if (fds[keyboardIndex].revents & (POLLIN | POLLHUP | POLLERR))
            ReadKeyboard();
        else
            Host.ConsoleGone = true;
    }
    if (ready > 0 && wakeIndex >= 0 && fds[wakeIndex].revents) {
        DrainPipe(fds[wakeIndex].fd);
    }
    // A terminal that has hung up would answer every wait at once: it is no longer asked.
    if (ready > 0 && screenIndex >= 0 && (fds[screenIndex].revents & (POLLERR | POLLHUP | POLLNVAL)))
        Host.ScreenHungUp = true;
    if (ready > 0 && Host.Companion.Ready)
        Host.Companion.Ready(fds.data() + companionIndex, fds.size() - companionIndex);
    CheckEscapeTimeout();
    HandleSignals();
}

// The terminal in the door's raw mode: every key as its bytes, nothing echoed, no
// signal from a key.
bool MakeKeyboardRaw() {
    termios raw = Host.SavedTermios;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW: a terminal that cannot take output must not keep the door waiting here.
    return tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

// A shell with job control may leave the terminal to a process group of its own; the
// door takes it back, or setting its modes would stop it.
void TakeForeground() {
    const pid_t group = getpgrp();
    if (tcgetpgrp(STDIN_FILENO) == group || tcgetpgrp(STDIN_FILENO) < 0) return;
    struct sigaction ignore{}, saved{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGTTOU, &ignore, &saved);
    tcsetpgrp(STDIN_FILENO, group);
    sigaction(SIGTTOU, &saved, nullptr);
}

bool SameTerminal(int a, int b) {
    struct stat first{}, second{};
    return fstat(a, &first) == 0 && fstat(b, &second) == 0 && S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) &&
           first.st_rdev == second.st_rdev;
}

}  // namespace

[[noreturn]] void EndProgram() {
    HostRestore();
    throw ProgramEnd{};
}

void HostStart() {
    if (SignalPipe[0] < 0 && pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) SignalPipe[0] = SignalPipe[1] = -1;
    struct sigaction action{};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGWINCH}) sigaction(s, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a caller who hangs up must not kill the door mid-write
    ReadClockTicks();          // the door's clock starts with the program
    // Before the line is opened: the line may be this very terminal, made raw by then.
    Host.TermiosFound = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &Host.SavedTermios) == 0;
}

void HostAttachConsole(bool show, bool keys) {
    if (Host.Scripted) return;
    Host.View = TerminalView{};
    Host.CharsetKnown = false;
    if (show && isatty(STDOUT_FILENO)) {
        Host.ScreenFd = STDOUT_FILENO;
        int flags = fcntl(STDOUT_FILENO, F_GETFL);
        if (flags != -1 && !(flags & O_NONBLOCK)) {
            Host.SavedScreenFlags = flags;
            fcntl(STDOUT_FILENO, F_SETFL, flags | O_NONBLOCK);
        }
        if (!WriteScreen("\x1b[?1049h\x1b[H\x1b[2J")) Host.ScreenStalled = true;
        ResizeSignalled = 1;  // the terminal's size is read at the first drawing
    }
    if (keys && Host.TermiosFound) {
        // Keys typed before the door came up are not for it.
        tcflush(STDIN_FILENO, TCIFLUSH);
        if (MakeKeyboardRaw()) {
            Host.TermiosChanged = true;
            Host.KeyboardFd = STDIN_FILENO;
        }
    }
}

void HostRestore() {
    if (Host.Companion.Close) Host.Companion.Close();
    Host.Companion = WaitCompanion{};
    LineClose();
    if (Host.ScreenFd >= 0) {
        // A terminal lent out shows the normal screen already.
        if (!Host.ConsoleLent) {
            ShowScreen();
            if (!Host.ScreenStalled) WriteScreen("\x1b[0m\x1b[?1049l");
        }
        if (Host.SavedScreenFlags != -1) fcntl(Host.ScreenFd, F_SETFL, Host.SavedScreenFlags);
        Host.SavedScreenFlags = -1;
        Host.ScreenFd = -1;
    }
    // Last, after the line: a line on this same terminal has put back its own modes.
    if (Host.TermiosChanged) {
        tcsetattr(STDIN_FILENO, TCSANOW, &Host.SavedTermios);
        Host.TermiosChanged = false;
    }
    Host.KeyboardFd = -1;
}

int64_t WaitTimeoutMs(int64_t untilDueMs, int64_t keySequenceAgeMs, bool carrierPolled) {
    int64_t timeout = std::max<int64_t>(untilDueMs, 0);
    if (keySequenceAgeMs >= 0)
        timeout = std::min<int64_t>(timeout, std::max<int64_t>(EscapeTimeoutMs - keySequenceAgeMs, 0));
    if (carrierPolled) timeout = std::min<int64_t>(timeout, CarrierLookMilliseconds);
    return timeout;
}

void HostWaitUntil(uint32_t dueTick) { WaitPass(false, dueTick); }
void HostWait() { WaitPass(false, ReadClockTicks() + 1); }
void HostWaitToSend() { WaitPass(true, ReadClockTicks() + 1); }

bool HostCheckSignals() {
    if (!SignalPending()) return false;
    HandleSignals();
    return true;
}

LocalScreen& HostScreen() { return Host.Screen; }
void HostRedrawAll() { Host.View.Valid = false; }

bool HostKeyWaiting() { return !Host.Keys.empty(); }

LocalKey HostTakeKey() {
    QueuedKey key = Host.Keys.front();
    Host.Keys.pop_front();
    Host.LastKeyFromWatcher = key.FromWatcher;
    return key.Key;
}

void HostPushKey(LocalKey key) { Host.Keys.push_back({key, true}); }
bool HostLastKeyFromWatcher() { return Host.LastKeyFromWatcher; }
bool HostOperatorKeyboard() { return Host.Scripted || (Host.KeyboardFd >= 0 && !Host.ConsoleGone); }

bool TerminalWantsUtf8() { return WantUtf8(); }

void HostReportOnTerminal(const std::vector<std::string>& lines) {
    HostRestore();
    if (Host.Scripted || !isatty(STDOUT_FILENO) || SameTerminal(STDOUT_FILENO, STDERR_FILENO)) return;
    const bool utf8 = WantUtf8();
    std::string text;
    for (const std::string& line : lines) {
        for (char c : line) {
            if (utf8)
                AppendUtf8(text, Cp437ToUnicode(static_cast<uint8_t>(c)));
            else
                text += c;
        }
        text += "\r\n";
    }
    for (size_t done = 0; done < text.size();) {
        ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

bool HostLendConsole(std::string_view notice) {
    if (Host.Scripted) return true;
    if (Host.ScreenFd < 0 || Host.KeyboardFd < 0 || Host.ConsoleGone || !Host.TermiosChanged) return false;
    ShowScreen();
    if (!Host.ScreenStalled) WriteScreen("\x1b[0m\x1b[?1049l");
    // The program gets the terminal as the door found it, blocking writes included.
    if (Host.SavedScreenFlags != -1) fcntl(Host.ScreenFd, F_SETFL, Host.SavedScreenFlags);
    tcsetattr(STDIN_FILENO, TCSANOW, &Host.SavedTermios);
    Host.ConsoleLent = true;
    WriteScreen(std::string(notice) + "\r\n\r\n");
    return true;
}

void HostTakeConsoleBack() {
    if (!Host.ConsoleLent) return;
    Host.ConsoleLent = false;
    TakeForeground();
    MakeKeyboardRaw();
    if (Host.SavedScreenFlags != -1) fcntl(Host.ScreenFd, F_SETFL, Host.SavedScreenFlags | O_NONBLOCK);
    Host.ScreenStalled = !WriteScreen("\x1b[?1049h\x1b[H\x1b[2J");
    Host.View.Valid = false;
    ResizeSignalled = 1;  // the operator may have changed the window meanwhile
}

void HostWaitChild(pid_t child) {
    for (;;) {
        if (Host.Scripted) {
            AdvanceManualClock(1);
            DeliverScriptStep(AllInputTaken(), Host.Screen);
        }
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child || (done < 0 && errno != EINTR)) return;
        // The signal pipe only wakes the wait: what a signal asks for is done once the
        // child has ended. A watcher is served meanwhile; its keys wait their turn.
        std::vector<pollfd>& fds = Host.PollFds;
        fds.clear();
        if (SignalPipe[0] >= 0) fds.push_back({SignalPipe[0], POLLIN, 0});
        const size_t companionIndex = fds.size();
        if (Host.Companion.Prepare && !Host.Scripted) Host.Companion.Prepare(fds);
        if (poll(fds.data(), fds.size(), TickMilliseconds) <= 0) continue;
        if (companionIndex > 0 && fds[0].revents) DrainPipe(SignalPipe[0]);
        if (Host.Companion.Ready) Host.Companion.Ready(fds.data() + companionIndex, fds.size() - companionIndex);
    }
}

void HostSetCompanion(WaitCompanion companion) { Host.Companion = companion; }

int HostTakeCompanionBells() {
    const int bells = Host.CompanionBells;
    Host.CompanionBells = 0;
    return bells;
}

bool HostScripted() { return Host.Scripted; }

bool HostScreenOnStandardError() { return Host.ScreenFd >= 0 && SameTerminal(Host.ScreenFd, STDERR_FILENO); }

bool HostConsoleGone() { return Host.ConsoleGone; }
bool HostHangupSignalled() { return Host.Hangup; }

void HostOnTerminate(HostProcedure procedure) { Host.Terminate = procedure; }
void HostOnLineIdleCheck(bool (*check)()) { Host.LineIdle = check; }

void HostStartScript() {
    Host.Scripted = true;
    Host.View.Utf8 = false;
    Host.CharsetKnown = true;
}

void HostRaiseSignal(int signal) { OnSignal(signal); }

void HostTypeKeys(const std::string& bytes) { TakeKeyBytes(bytes.data(), bytes.size()); }

void HostResetForTest() {
    HostRestore();
    Host = HostState{};
    ResetScript();
    TerminateSignalled = 0;
    HangupSignalled = 0;
    ResizeSignalled = 0;
    FakeLine() = FakeLineState{};
}
