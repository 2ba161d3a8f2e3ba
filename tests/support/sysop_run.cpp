/*
 * Forks a child that becomes the tool, its output and errors going into two pipes, and gathers
 * both until they close or the time is up. One deadline covers the reading and the wait for the
 * exit after it. A child still running then is killed and reaped, and Status stays -1 beside
 * whatever output had come.
 */
#include "support/sysop_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

SysopRun RunSysopProgram(const std::string& directory, const std::vector<std::string>& arguments,
                         const SysopStart& start) {
    SysopRun run;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // The groups go first: once setuid has given up root, the child could no longer change
        // them.
        if (start.RunAs != 0 &&
            (setgroups(0, nullptr) != 0 || setgid(start.RunAs) != 0 || setuid(start.RunAs) != 0))
            _exit(97);
        if (chdir(directory.c_str()) != 0) _exit(99);
        for (const auto& [name, value] : start.Environment) setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>("tavorell-sysop")};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(TAVORELL_SYSOP_BINARY, argv.data());
        // Status 97, 98 or 99 means the change of user, the exec or the chdir failed, before the
        // tool ran.
        _exit(98);
    }
    // While the parent held these write ends, its reads would never come to an end of file.
    close(out[1]);
    close(err[1]);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(start.Seconds);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    while ((fds[0].fd >= 0 || fds[1].fd >= 0) && std::chrono::steady_clock::now() < until) {
        // Wakes at least every 100 ms, so a silent child cannot outlast the deadline.
        if (poll(fds, 2, 100) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !fds[i].revents) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.Out : run.Err).append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                // poll passes over a negative descriptor, so the other pipe is read on alone.
                fds[i].fd = -1;
            }
        }
    }
    for (pollfd& fd : fds)
        if (fd.fd >= 0) close(fd.fd);
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) usleep(1000);
    if (done != child) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return run;
    }
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
