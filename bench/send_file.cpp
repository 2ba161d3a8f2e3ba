// How fast the door sends a large screen to a caller who reads as fast as he can
// (target: at least 10 MB/s, under 50 ms of the door's processor time per megabyte).
// The real door, build/tavorell, shows a 2 MB VORNINST.ANS (key I at the main menu) to
// a caller on its standard input and output, once on a pty and once on a socket pair,
// as Linux BBSes connect a door. Run it from anywhere: it works in a temporary
// directory of its own. A megabyte here is 2^20 bytes.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

constexpr size_t PictureSize = 2 << 20;
constexpr int Runs = 5;
constexpr double Megabyte = 1 << 20;

using Clock = std::chrono::steady_clock;

struct Session {
    pid_t Child = -1;
    int Caller = -1;  // the caller's end of the line
    std::string Received;
};

std::string Picture() {
    std::string picture;
    for (int line = 0; picture.size() < PictureSize; ++line) {
        picture += "\x1b[1;3" + std::to_string(line % 8) + "m" + std::string(60, static_cast<char>('a' + line % 26)) +
                   "\x1b[0m line " + std::to_string(line) + "\r\n";
    }
    return picture;
}

std::string DoorSys() {
    const char* lines[] = {"COM1:", "38400", "8", "1", "38400", "Y", "Y", "Y", "Y", "BENCH MARK", "SPRINGFIELD, IL",
                           "555-1212", "555-1212", "SECRET", "100", "1", "12/01/26", "3600", "60"};
    std::string text;
    for (const char* line : lines) text += std::string(line) + "\r\n";
    return text;
}

bool Start(Session& door, bool pty) {
    int lineEnd = -1;
    if (pty) {
        if (openpty(&door.Caller, &lineEnd, nullptr, nullptr, nullptr) != 0) return false;
    } else {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
        door.Caller = pair[0];
        lineEnd = pair[1];
    }
    fcntl(door.Caller, F_SETFD, FD_CLOEXEC);
    door.Child = fork();
    if (door.Child == 0) {
        if (pty) {
            login_tty(lineEnd);
        } else {
            setsid();
            dup2(lineEnd, STDIN_FILENO);
            dup2(lineEnd, STDOUT_FILENO);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDERR_FILENO);
        }
        execl(TAVORELL_BINARY, "tavorell", "-S", static_cast<char*>(nullptr));
        _exit(98);
    }
    close(lineEnd);
    return door.Child > 0;
}

// Reads as fast as the door sends until text has arrived after from; false after 30 s.
bool ReadUntil(Session& door, const std::string& text, size_t from) {
    static char buffer[1 << 16];
    auto end = Clock::now() + std::chrono::seconds(30);
    while (door.Received.find(text, from) == std::string::npos) {
        if (Clock::now() > end) return false;
        pollfd p{door.Caller, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = read(door.Caller, buffer, sizeof buffer);
        if (n <= 0) return false;
        from = door.Received.size() > text.size() ? std::max(from, door.Received.size() - text.size()) : from;
        door.Received.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

void Type(Session& door, const char* key) { [[maybe_unused]] ssize_t n = write(door.Caller, key, 1); }

// Processor time of the door so far, all its threads, in seconds.
double CpuSeconds(pid_t child) {
    std::ifstream file("/proc/" + std::to_string(child) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::stoull(field);
        if (number == 15) system = std::stoull(field);
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Measure {
    bool Ok = false;
    double Bytes = 0, Seconds = 0, Cpu = 0;
};

Measure Run(bool pty) {
    Measure m;
    Session door;
    if (!Start(door, pty)) return m;
    bool ok = ReadUntil(door, "Choice: ", 0);
    Type(door, "c");
    ok = ok && ReadUntil(door, "Quit to BBS", 0);
    for (int run = 0; ok && run < Runs; ++run) {
        const size_t from = door.Received.size();
        const double cpu = CpuSeconds(door.Child);
        const auto start = Clock::now();
        Type(door, "i");
        ok = ReadUntil(door, "to continue....", from);
        m.Seconds += std::chrono::duration<double>(Clock::now() - start).count();
        m.Cpu += CpuSeconds(door.Child) - cpu;
        m.Bytes += static_cast<double>(door.Received.size() - from);
        Type(door, "\r");
        ok = ok && ReadUntil(door, "Quit to BBS", door.Received.size());
    }
    Type(door, "q");
    ReadUntil(door, "Now returning to", door.Received.size());
    close(door.Caller);
    int status = 0;
    waitpid(door.Child, &status, 0);
    m.Ok = ok;
    return m;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tavorell-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr || chdir(dir) != 0) return 1;
    std::ofstream("VORNINST.ANS", std::ios::binary) << Picture();
    std::ofstream("DOOR.SYS", std::ios::binary) << DoorSys();

    bool met = true;
    for (bool pty : {true, false}) {
        Measure m = Run(pty);
        if (!m.Ok) {
            std::printf("%s: the door did not finish the screen\n", pty ? "pty" : "socket pair");
            met = false;
            continue;
        }
        const double rate = m.Bytes / Megabyte / m.Seconds;
        const double cpuPerMegabyte = m.Cpu * 1000 / (m.Bytes / Megabyte);
        std::printf("%-11s: %d x a %.1f MB screen, %.1f MB/s, %.1f ms of the door's processor time per MB "
                    "(targets: at least 10 MB/s, under 50 ms)\n",
                    pty ? "pty" : "socket pair", Runs, PictureSize / Megabyte, rate, cpuPerMegabyte);
        met = met && rate >= 10 && cpuPerMegabyte < 50;
    }
    std::filesystem::remove_all(dir);
    return met ? 0 : 2;
}
