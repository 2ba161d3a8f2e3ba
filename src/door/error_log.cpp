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
}

void LogDataError(std::string_view file, std::string_view what, int error) {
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
        std::string line = std::string(stamp) + " node " + std::to_string(Door.NodeNumber) + " " + Door.UserName +
                           ": " + std::string(file) + ": " + std::string(what);
        if (error != 0) line += std::string(": ") + std::strerror(error);
        line += "\n";
        // One write, so that lines of nodes logging at once do not mix.
        [[maybe_unused]] ssize_t n = write(fd, line.data(), line.size());
    }
    close(fd);
}
