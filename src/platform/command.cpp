#include "platform/command.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>

#include "platform/host.h"

namespace {

// Keys that make signals in the shell (Ctrl-C, Ctrl-\, Ctrl-Z) reach the whole process
// group on the terminal, the door with it: they are the shell's, and must neither end
// nor stop the door meanwhile.
constexpr int ShellSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::string ShellProgram() {
    if (const char* comspec = Variable("COMSPEC")) return comspec;
    if (const char* shell = Variable("SHELL")) return shell;
    return "/bin/sh";
}

bool RunCommandProcessor(const std::string& program) {
    if (access(program.c_str(), X_OK) != 0) return false;
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction saved[std::size(ShellSignals)];
    for (size_t i = 0; i < std::size(ShellSignals); ++i) sigaction(ShellSignals[i], &ignore, &saved[i]);
    const char* path = program.c_str();
    const pid_t child = fork();
    if (child == 0) {
        // An ignored signal stays ignored across exec; the shell gets them all as usual.
        for (int s : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE}) signal(s, SIG_DFL);
        execl(path, path, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child > 0) HostWaitChild(child);
    for (size_t i = 0; i < std::size(ShellSignals); ++i) sigaction(ShellSignals[i], &saved[i], nullptr);
    return child > 0;
}
