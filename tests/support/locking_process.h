// Another process that holds one byte of the lock file with a POSIX record lock, as
// another node does, until it is let go: byte 0 for a node in the middle of a change,
// byte 1 for one standing in the lock's line, byte 100 + n for a turn in progress in
// game n.
#pragma once
#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class LockingProcess {
public:
    LockingProcess(const std::string& directory, off_t byte) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            close(release_[1]);  // so that the test's closing it is the word to go
            const int fd = open((directory + "/VORN.LCK").c_str(), O_RDWR | O_CREAT, 0666);
            struct flock region{};
            region.l_type = F_WRLCK;
            region.l_whence = SEEK_SET;
            region.l_start = byte;
            region.l_len = 1;
            const char taken = fd >= 0 && fcntl(fd, F_SETLK, &region) == 0 ? 'y' : 'n';
            [[maybe_unused]] ssize_t w = write(ready[1], &taken, 1);
            char go = 0;
            [[maybe_unused]] ssize_t r = read(release_[0], &go, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release_[0]);
        char taken = 0;
        held_ = read(ready[0], &taken, 1) == 1 && taken == 'y';
        close(ready[0]);
    }
    ~LockingProcess() { Release(); }
    LockingProcess(const LockingProcess&) = delete;
    LockingProcess& operator=(const LockingProcess&) = delete;
    bool Held() const { return held_; }
    pid_t Pid() const { return pid_; }
    void Release() {
        if (pid_ <= 0) return;
        close(release_[1]);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_[2] = {-1, -1};
    bool held_ = false;
};
