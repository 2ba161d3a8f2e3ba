#include "door/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "door/session.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/host.h"
#include "platform/line.h"

namespace {
const char* const ErrorLogName = "VORNERR.LOG";

std::string Source;
LogEcho Echo = nullptr;

std::string Who() {
    if (!Source.empty()) return Source;
    std::string who = "node " + std::to_string(Door.NodeNumber);
    // Before the drop file is read nobody is known yet.
    if (!Door.UserName.empty()) who += " " + Door.UserName;
    return who;
}

std::string Stamped(const std::string& body) {
    TimeOfDay now = ReadTimeOfDay();
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d", now.Month % 100, now.Day % 100,
                  now.Year % 100, now.Hour % 100, now.Minute % 100, now.Second % 100);
    return std::string(stamp) + " " + Who() + ": " + body + "\n";
}

// The line goes where the operator looks when the log cannot take it: standard error,
// the BBS's log, unless that is the caller's own line or the terminal the local screen is
// drawn on.
void OnStandardError(const std::string& line, const std::string& reason) {
    if (LineUsesStandardError() || HostScreenOnStandardError()) return;
    const std::string text = std::string("tavorell: ") + ErrorLogName + " cannot be written (" + reason + "): " + line;
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text.data(), text.size());
}

// body: what follows who on the line. False when the log could not take it.
bool AppendLogLine(const std::string& body) {
    const std::string line = Stamped(body);
    DataFileLookup log = LookUpDataFile("", ErrorLogName);
    if (log.State == DataFileState::Damaged) {
        OnStandardError(line, log.Problem);
        return false;
    }
    const std::string path = log.State == DataFileState::Present ? log.Path : ErrorLogName;
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        OnStandardError(line, std::strerror(errno));
        return false;
    }
    struct stat st{};
    bool written = false;
    std::string reason = "not a regular file";
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // One write, so that lines of nodes logging at once do not mix.
        const ssize_t n = write(fd, line.data(), line.size());
        written = n == static_cast<ssize_t>(line.size());
        reason = std::strerror(n < 0 ? errno : ENOSPC);
    }
    close(fd);
    if (!written) OnStandardError(line, reason);
    return written;
}

}  // namespace

void LogDataError(std::string_view file, std::string_view what, int error) {
    std::string body = std::string(file) + ": " + std::string(what);
    if (error != 0) body += std::string(": ") + std::strerror(error);
    if (Echo) Echo(body);
    AppendLogLine(body);
}

void LogDataChange(std::string_view file, std::string_view what) {
    AppendLogLine(std::string(file) + ": " + std::string(what));
}

bool LogProblem(std::string_view what) { return AppendLogLine(std::string(what)); }

const char* ErrorLogTitle() { return ErrorLogName; }

void ReportUnexpectedStop(std::string_view why) {
    const std::string what = "the door stopped: " + std::string(why);
    LogProblem(what);
    const std::string line = "tavorell: " + what + "\n";
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, line.data(), line.size());
}

void SetLogSource(std::string source) { Source = std::move(source); }

void SetLogEcho(LogEcho echo) { Echo = echo; }
