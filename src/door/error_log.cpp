#include "door/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "door/session.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {
const char* const ErrorLogName = "VORNERR.LOG";

std::string Source;
LogEcho Echo = nullptr;

std::string Who() {
    if (!Source.empty()) return Source;
    return "node " + std::to_string(Door.NodeNumber) + " " + Door.UserName;
}

// body: what follows who on the line.
void AppendLogLine(const std::string& body) {
    DataFileLookup log = LookUpDataFile("", ErrorLogName);
    if (log.State == DataFileState::Damaged) return;
    const std::string path = log.State == DataFileState::Present ? log.Path : ErrorLogName;
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return;
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        TimeOfDay now = ReadTimeOfDay();
        char stamp[40];
        std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d %02d:%02d:%02d", now.Month % 100, now.Day % 100,
                      now.Year % 100, now.Hour % 100, now.Minute % 100, now.Second % 100);
        const std::string line = std::string(stamp) + " " + Who() + ": " + body + "\n";
        // One write, so that lines of nodes logging at once do not mix.
        [[maybe_unused]] ssize_t n = write(fd, line.data(), line.size());
    }
    close(fd);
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

void SetLogSource(std::string source) { Source = std::move(source); }

void SetLogEcho(LogEcho echo) { Echo = echo; }
