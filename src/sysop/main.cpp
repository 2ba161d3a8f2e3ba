// tavorell-sysop: the sysop's tool for the door's data files (sysop/tool.h).
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/host.h"
#include "sysop/tool.h"

namespace {

// A signal ends the tool at its next wait for the lock: never in the middle of a change,
// which waits for nothing once it has the lock.
struct Interrupted {};

[[noreturn]] void EndOnSignal() { throw Interrupted{}; }

void WriteAll(int fd, const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    HostStart();
    HostOnTerminate(EndOnSignal);
    ToolOutput output;
    int status = 0;
    try {
        status = RunSysop(std::vector<std::string>(argv + 1, argv + argc), output, true);
    } catch (const Interrupted&) {
        output.Err += "interrupted\n";
        status = 1;
    }
    WriteAll(STDOUT_FILENO, output.Out);
    WriteAll(STDERR_FILENO, output.Err);
    return status;
}
