#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/screen.h"
#include "support/call.h"
#include "support/records.h"

namespace {
using Clock = std::chrono::steady_clock;

Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// fd as descriptor number in the door: dup2 leaves the copy open across exec, but does
// nothing at all when the two are the same.
void Inherit(int fd, int number) {
    if (fd == number)
        fcntl(fd, F_SETFD, 0);
    else
        dup2(fd, number);
}

// One poll of both outputs; true when something was read.
bool ReadSome(DoorProcess& d, int timeoutMs) {
    pollfd fds[2] = {{d.MasterUnread ? -1 : d.Master, POLLIN, 0}, {d.OutputPipe, POLLIN, 0}};
    if (fds[0].fd < 0 && fds[1].fd < 0) {
        usleep(static_cast<useconds_t>(timeoutMs) * 1000);
        return false;
    }
    if (poll(fds, 2, timeoutMs) <= 0) return false;
    bool more = false;
    bool hungUp = false;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !fds[i].revents) continue;
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) {
            (i == 0 ? d.Output : d.Piped).append(buffer, static_cast<size_t>(n));
            more = true;
        } else {
            hungUp = true;
        }
    }
    // The other side is gone and poll would report so at once: do not spin on it.
    if (!more && hungUp && timeoutMs > 0) usleep(static_cast<useconds_t>(timeoutMs) * 1000);
    return more;
}
}  // namespace

DoorProcess::~DoorProcess() {
    if (Child > 0 && Running()) {
        kill(Child, SIGKILL);
        waitpid(Child, nullptr, 0);
    }
    for (int fd : {Master, Slave, OutputPipe})
        if (fd >= 0) close(fd);
}

bool DoorProcess::Shows(const std::string& text) const {
    LocalScreen screen;
    ScreenWrite(screen, Output);
    return ScreenShows(screen, text);
}

bool DoorProcess::ReadUntil(const std::string& text, double seconds) {
    auto end = After(seconds);
    while (!Shows(text)) {
        if (Clock::now() > end) return false;
        ReadSome(*this, 50);
    }
    return true;
}

void DoorProcess::Drain(double seconds) {
    auto end = After(seconds);
    while (Clock::now() < end) ReadSome(*this, 20);
}

void DoorProcess::Type(const std::string& bytes) {
    if (write(Master, bytes.data(), bytes.size()) < 0) return;
    Drain(0.15);  // apart, as a person types
}

bool DoorProcess::Running() {
    siginfo_t info{};
    return Child > 0 && waitid(P_PID, static_cast<id_t>(Child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

int DoorProcess::Wait(double seconds) {
    auto end = After(seconds);
    int status = 0;
    while (waitpid(Child, &status, WNOHANG) == 0) {
        ReadSome(*this, 20);
        if (Clock::now() > end) {
            kill(Child, SIGKILL);
            waitpid(Child, &status, 0);
            Child = -1;
            return -1;
        }
    }
    Child = -1;
    while (ReadSome(*this, 0)) {
    }
    return status;
}

void DoorProcess::HangUp() {
    close(Master);
    Master = -1;
}

void DoorProcess::Resize(unsigned short columns, unsigned short rows) {
    winsize size{rows, columns, 0, 0};
    ioctl(Master, TIOCSWINSZ, &size);  // the kernel tells the door with SIGWINCH
    Drain(0.2);
}

std::string DoorProcess::SlaveName() const { return ttyname(Slave) ? ttyname(Slave) : ""; }

double DoorProcess::CpuSeconds() const {
    std::ifstream file("/proc/" + std::to_string(Child) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Fields after the command name, which may itself hold blanks and parentheses:
    // state is field 3, user time 14 and system time 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stoull(field);
        if (number == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void DoorProcess::Stall() {
    int flags = fcntl(Slave, F_GETFL);
    fcntl(Slave, F_SETFL, flags | O_NONBLOCK);
    const std::string filler(4096, '.');
    // The kernel moves what was written on to the master's side a moment later and
    // makes room again: fill until a pause frees nothing more.
    for (bool more = true; more; usleep(50 * 1000)) {
        more = false;
        for (size_t size : {filler.size(), size_t{1}}) {
            while (write(Slave, filler.data(), size) > 0) more = true;
        }
    }
    fcntl(Slave, F_SETFL, flags);
    MasterUnread = true;
}

void StartDoor(DoorProcess& d, DoorStart start) {
    winsize size{start.Rows, start.Columns, 0, 0};
    if (openpty(&d.Master, &d.Slave, nullptr, nullptr, &size) != 0) return;
    // A door started later must not hold this one's pty open: its hang-up would not reach it.
    fcntl(d.Master, F_SETFD, FD_CLOEXEC);
    fcntl(d.Slave, F_SETFD, FD_CLOEXEC);
    tcgetattr(d.Slave, &d.Before);
    if (start.PtyStalled) d.Stall();
    const std::string slaveName = d.SlaveName();
    int pipeFds[2] = {-1, -1};
    // Close-on-exec: only the copies on standard output and error reach the door.
    if (!start.PtyIsTerminal && pipe2(pipeFds, O_CLOEXEC) != 0) return;
    d.Child = fork();
    if (d.Child == 0) {
        close(d.Master);
        if (start.PtyIsTerminal) {
            login_tty(dup(d.Slave));
            if (!start.StderrFile.empty()) {
                int file = open(start.StderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (file < 0) _exit(96);
                dup2(file, STDERR_FILENO);
                close(file);
            }
        } else {
            setsid();  // the pty must not become the door's controlling terminal by accident
            int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            close(null);  // the door gets 0, 1 and 2, and a handle only when the test gives one
            dup2(pipeFds[1], STDOUT_FILENO);
            dup2(pipeFds[1], STDERR_FILENO);
            if (start.PtyIsHandle) Inherit(d.Slave, start.HandleNumber);
            if (!start.PtyIsHandle || d.Slave != start.HandleNumber) close(d.Slave);
        }
        if (start.Handle >= 0) Inherit(start.Handle, start.HandleNumber);
        if (start.RunAs != 0 && (setgroups(start.Groups.size(), start.Groups.data()) != 0 ||
                                 setgid(start.RunAs) != 0 || setuid(start.RunAs) != 0))
            _exit(97);
        if (start.Umask >= 0) umask(static_cast<mode_t>(start.Umask));
        if (chdir(start.Directory.c_str()) != 0) _exit(99);
        setenv("TERM", "xterm", 1);
        setenv("TAVORELL_CHARSET", "utf8", 1);
        for (auto& [name, value] : start.Environment) setenv(name.c_str(), value.c_str(), 1);
        if (!start.PtyVariable.empty()) setenv(start.PtyVariable.c_str(), slaveName.c_str(), 1);
        if (start.StuckModem) {
            setenv("LD_PRELOAD", STUCK_MODEM_LIBRARY, 1);
            // A sanitized door wants its runtime first among the libraries; ours comes first.
            std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
            setenv("ASAN_OPTIONS", (asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0").c_str(), 1);
        }
        std::vector<char*> argv{const_cast<char*>("tavorell")};
        for (const std::string& a : start.Arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(start.Program.empty() ? TAVORELL_BINARY : start.Program.c_str(), argv.data());
        _exit(98);
    }
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    d.OutputPipe = pipeFds[0];
}

void Play(DoorProcess& door, const std::vector<std::pair<std::string, std::string>>& steps, double seconds) {
    for (const auto& [keys, shown] : steps) {
        if (!keys.empty()) door.Type(keys);
        ASSERT_TRUE(door.ReadUntil(shown, seconds)) << shown;
    }
}

void LayOutAnnsTurn(const ScratchDirectory& dir) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "ANN LEE", 60));
    dir.Write("VORN.CFG", Settings);
    dir.Write("MAINT.DAT", MaintainedToday());
    dir.Write("VORNHIST.DAT", PlayerBytes("Ann Lee", 90) + PlayerBytes("Bob Stone", 90));
    dir.Write("VORNBRD.ANS", "the board picture");
    TestGame game;
    game.Player2 = "Bob Stone";
    game.State = 1;
    game.MoveText[0] = "Dice 6 5";
    dir.Write("VORN1.DAT", GameBytes(game));
}

bool ExitedWithZero(int status) { return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0; }

long long TenInTheMorning(int year, int month, int day) {
    tm at{};
    at.tm_year = year - 1900;
    at.tm_mon = month - 1;
    at.tm_mday = day;
    at.tm_hour = 10;
    return static_cast<long long>(timegm(&at));
}

std::string FaketimeLibrary() {
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
                             "/usr/lib/aarch64-linux-gnu/faketime/libfaketimeMT.so.1",
                             "/usr/lib/faketime/libfaketimeMT.so.1"})
        if (access(path, R_OK) == 0) return path;
    return {};
}

std::vector<std::pair<std::string, std::string>> FaketimeEnvironment(const std::string& library, long long at,
                                                                      int speed) {
    const long long offset = at - static_cast<long long>(time(nullptr));
    return {{"LD_PRELOAD", library},
            {"FAKETIME", (offset >= 0 ? "+" : "") + std::to_string(offset) + " x" + std::to_string(speed)},
            {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
}

bool StartAnnAtTheMenu(DoorProcess& door, const ScratchDirectory& dir) {
    dir.Write("DOOR.SYS", DoorSys("COM1:", "Ann Lee", 60));
    DoorStart start{dir.Path(), {"-S"}};
    start.PtyVariable = "TAVORELL_COM1";
    StartDoor(door, start);
    if (!door.ReadUntil("Choice: ")) return false;
    door.Type("c");  // the line or the operator's keyboard reads it: either chooses
    return door.ReadUntil("Quit to BBS");
}
