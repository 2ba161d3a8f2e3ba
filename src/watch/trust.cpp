/*
 * Builds the list of uids whose sockets the watcher will talk to, and answers whether a uid is on
 * it. LoadWatchTrust starts from the process's own user and root; run as root, it adds the current
 * directory's owner and the entries of the users file, which must pass ReadRootsFile and
 * OpenToOthers before a line is parsed. A rejected file or entry becomes a warning in the same
 * WatchTrust, not a failure.
 */
#include "watch/trust.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "watch/node_socket.h"

namespace {

constexpr const char* NodeUsersVariable = "TAVORELL_NODE_USERS";
constexpr size_t MaxNodeUsersFile = 64 * 1024;

std::string Uid(uid_t uid) { return "uid " + std::to_string(uid); }

// Why a user other than root could change what the file at path (a name without
// symbolic links) holds, through the file or any directory above it; empty when none
// can. A sticky directory above the file's own, such as /tmp, lets nobody move root's
// entries, so it may be open to all.
std::string OpenToOthers(const std::string& path, const struct stat& file) {
    if (!S_ISREG(file.st_mode)) return "not a regular file";
    if (file.st_uid != 0) return "owned by " + Uid(file.st_uid) + ", not by root";
    if (file.st_mode & (S_IWGRP | S_IWOTH)) return "writable by others than root";
    std::string directory = path;
    // Checks every directory up to the root: /etc/bbs/users gives /etc/bbs, /etc, then /, where
    // max keeps the one slash that erase would otherwise take.
    for (bool own = true; directory != "/"; own = false) {
        directory.erase(std::max<size_t>(directory.rfind('/'), 1));
        struct stat found{};
        if (stat(directory.c_str(), &found) != 0) return directory + ": " + std::strerror(errno);
        if (found.st_uid != 0) return "its directory " + directory + " is owned by " + Uid(found.st_uid);
        // The sticky bit does not excuse the file's own directory: /tmp/users is refused, while
        // /tmp/bbs/users can pass if bbs is root's with mode 0755.
        if ((found.st_mode & (S_IWGRP | S_IWOTH)) && (own || !(found.st_mode & S_ISVTX)))
            return "its directory " + directory + " is writable by others than root";
    }
    return {};
}

// The file's bytes when only root can have put them there; otherwise why not, in problem.
std::string ReadRootsFile(const char* name, std::string& problem) {
    // OpenToOthers needs an absolute name, since it cuts names off until only / is left.
    char* resolved = realpath(name, nullptr);
    if (!resolved) {
        problem = std::strerror(errno);
        return {};
    }
    const std::string path = resolved;
    std::free(resolved);
    // O_NOFOLLOW fails if the last name has become a link since realpath, and O_NONBLOCK keeps a
    // FIFO from hanging the open. fstat on this descriptor makes the checks concern the very file
    // that is read.
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat file{};
    if (fd < 0 || fstat(fd, &file) != 0) {
        problem = std::strerror(errno);
        if (fd >= 0) close(fd);
        return {};
    }
    problem = OpenToOthers(path, file);
    std::string bytes;
    char buffer[4096];
    // Reading stops at the first chunk past 65536 bytes; such a file is then refused whole, not
    // cut short.
    while (problem.empty() && bytes.size() <= MaxNodeUsersFile) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) problem = std::strerror(errno);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    if (problem.empty() && bytes.size() > MaxNodeUsersFile) problem = "longer than a list of users can be";
    close(fd);
    return problem.empty() ? bytes : std::string();
}

// One user a line, by name or number; blanks and everything after a # are no part of it.
void ReadNodeUsers(const char* name, WatchTrust& trust) {
    const std::string source = std::string(NodeUsersVariable) + ": " + WithoutControlBytes(name) + ": ";
    std::string problem;
    const std::string text = ReadRootsFile(name, problem);
    if (!problem.empty()) {
        trust.Warnings.push_back(source + "not used: " + problem);
        return;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // "  1001 # bbs" becomes "  1001 " here and "1001" below. Without a #, min turns npos into
        // the length, as erase would throw on npos.
        line.erase(std::min(line.find('#'), line.size()));
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        if (line.find_first_not_of("0123456789") == std::string::npos) {
            // strtoul sets errno on overflow but does not clear it on success. The highest uid_t
            // is left out because it stands for no user: with 32 bits, 4294967294 is taken and
            // 4294967295 gets a warning.
            errno = 0;
            const unsigned long number = std::strtoul(line.c_str(), nullptr, 10);
            if (errno == 0 && number < static_cast<unsigned long>(static_cast<uid_t>(-1)))
                trust.Users.push_back(static_cast<uid_t>(number));
            else
                trust.Warnings.push_back(source + "no such uid: " + WithoutControlBytes(line));
        } else if (const passwd* user = getpwnam(line.c_str())) {
            trust.Users.push_back(user->pw_uid);
        } else {
            trust.Warnings.push_back(source + "no such user: " + WithoutControlBytes(line));
        }
    }
}

}  // namespace

WatchTrust LoadWatchTrust() {
    WatchTrust trust;
    trust.Users = {geteuid(), 0};
    // For any user but root the list ends here, and the environment variable is not even read.
    if (geteuid() != 0) return trust;
    struct stat data{};
    if (stat(".", &data) == 0) trust.Users.push_back(data.st_uid);
    if (const char* name = std::getenv(NodeUsersVariable); name && *name) ReadNodeUsers(name, trust);
    return trust;
}

void TellWarnings(const WatchTrust& trust) {
    for (const std::string& warning : trust.Warnings) std::fprintf(stderr, "tavorell-watch: %s\n", warning.c_str());
}

// Duplicates in Users, such as 0 twice when run as root, change nothing here.
bool Trusts(const WatchTrust& trust, uid_t uid) {
    return std::find(trust.Users.begin(), trust.Users.end(), uid) != trust.Users.end();
}
