#include "platform/wholefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <memory>

#include "platform/filefaults.h"
#include "platform/recordfile.h"

namespace {

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

// The rename itself is only lasting once the directory is on disk too. Whether that
// succeeds changes nothing: the new file is in place and cannot be taken back.
void SyncDirectoryOf(const std::string& path) {
    int fd = open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// A temporary file left by a door of this host that died with the same process number is
// taken over.
int CreateTemporary(const std::string& name, mode_t permissions) {
    if (FileStepFails(FileStep::Create)) return -1;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    int fd = open(name.c_str(), flags, permissions);
    if (fd < 0 && errno == EEXIST && unlink(name.c_str()) == 0) fd = open(name.c_str(), flags, permissions);
    return fd;
}

// The new file takes the old one's place as the old one was: its group where the door may
// give it (a group of its own, in a setgid directory of nodes that run as several users),
// its owner when the door runs as root, so that a sysop's run never takes a file away from
// the BBS's user, and its mode, set last since a change of owner clears the set-id bits.
// A group the door may not give is no failure: the file is the door's own all the same.
bool TakeOverOwnership(int fd, const struct stat& old) {
    constexpr uid_t SameOwner = static_cast<uid_t>(-1);
    const uid_t owner = geteuid() == 0 ? old.st_uid : SameOwner;
    // Root that a network file system treats as nobody may still be able to give the group.
    if (fchown(fd, owner, old.st_gid) != 0 && owner != SameOwner) fchown(fd, SameOwner, old.st_gid);
    return fchmod(fd, old.st_mode & 07777) == 0;
}

bool MoveIntoPlace(const std::string& from, const std::string& to, ReplaceMode mode) {
    if (FileStepFails(FileStep::Rename)) return false;
    if (mode == ReplaceMode::Any) return rename(from.c_str(), to.c_str()) == 0;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system that cannot refuse to replace: a hard link can.
    if (link(from.c_str(), to.c_str()) != 0) return false;
    unlink(from.c_str());
    return true;
}

const std::string& ThisHost() {
    static const std::string host = [] {
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
        return HostNameForFiles(name);
    }();
    return host;
}

// The parts of a temporary name: .<file>.<host>.<process>.tmp
struct TemporaryParts {
    std::string_view File, Host;
    pid_t Process = 0;
};

bool SplitTemporaryName(std::string_view name, TemporaryParts& parts) {
    constexpr std::string_view Suffix = ".tmp";
    if (!name.starts_with('.') || !name.ends_with(Suffix)) return false;
    std::string_view rest = name.substr(1, name.size() - 1 - Suffix.size());
    const size_t beforeProcess = rest.rfind('.');
    if (beforeProcess == std::string_view::npos) return false;
    const std::string_view digits = rest.substr(beforeProcess + 1);
    rest = rest.substr(0, beforeProcess);
    const size_t beforeHost = rest.rfind('.');
    if (beforeHost == std::string_view::npos || beforeHost == 0) return false;
    parts.File = rest.substr(0, beforeHost);
    parts.Host = rest.substr(beforeHost + 1);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parts.Process);
    return !digits.empty() && error == std::errc() && end == digits.data() + digits.size() && parts.Process > 0 &&
           !parts.Host.empty();
}

bool ProcessGone(pid_t process) { return kill(process, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string HostNameForFiles(std::string_view host) {
    std::string safe;
    for (char c : host.substr(0, 64)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        safe += plain ? c : '_';
    }
    return safe.empty() ? "localhost" : safe;
}

std::string TemporaryNameFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return directory + "." + name + "." + ThisHost() + "." + std::to_string(getpid()) + ".tmp";
}

void RemoveStaleTemporaries(const std::string& directory, std::string_view only) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(directory.empty() ? "." : directory.c_str()), closedir);
    if (!d) return;
    const int at = dirfd(d.get());
    while (dirent* entry = readdir(d.get())) {
        TemporaryParts parts;
        if (!SplitTemporaryName(entry->d_name, parts) || parts.Host != ThisHost()) continue;
        if (!only.empty() && parts.File != only) continue;
        struct stat st{};
        if (fstatat(at, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        // A process this one may not signal (another user's) still runs: only "no such
        // process" says it is gone.
        if (ProcessGone(parts.Process)) unlinkat(at, entry->d_name, 0);
    }
}

std::vector<TemporaryFile> FindTemporaries(const std::string& directory) {
    std::vector<TemporaryFile> found;
    std::unique_ptr<DIR, int (*)(DIR*)> d(opendir(directory.empty() ? "." : directory.c_str()), closedir);
    if (!d) return found;
    const int at = dirfd(d.get());
    while (dirent* entry = readdir(d.get())) {
        TemporaryParts parts;
        if (!SplitTemporaryName(entry->d_name, parts)) continue;
        struct stat st{};
        if (fstatat(at, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool ours = parts.Host == ThisHost();
        found.push_back({entry->d_name, std::string(parts.File), std::string(parts.Host), parts.Process, ours,
                         ours && ProcessGone(parts.Process)});
    }
    return found;
}

FileResult ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (FileStepFails(FileStep::Read)) return StepFailed();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return StepFailed();
    FileResult got;
    struct stat st{};
    if (fstat(fd, &st) != 0)
        got = StepFailed();
    else if (!S_ISREG(st.st_mode))
        got = StepFailed(EINVAL);
    else
        bytes.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[4096];
    while (got) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) got = StepFailed();
        if (n <= 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    got.Bytes = static_cast<long long>(bytes.size());
    return got;
}

FileResult ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, ReplaceMode mode) {
    struct stat old{};
    const bool replacing = stat(path.c_str(), &old) == 0;
    if (replacing) {
        if (mode == ReplaceMode::NewOnly) return StepFailed(EEXIST);
        if (!S_ISREG(old.st_mode)) return StepFailed(EINVAL);
        if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return StepFailed();
    }
    const std::string temporary = TemporaryNameFor(path);
    // A new file is left to the umask; one that replaces another stays the door's alone
    // until it has the old one's group and mode, which may be narrower than the umask's.
    int fd = CreateTemporary(temporary, replacing ? 0600 : 0666);
    if (fd < 0) return StepFailed();
    FileResult written = WriteAllAt(fd, 0, bytes);
    if (written && replacing && !TakeOverOwnership(fd, old)) written = StepFailed();
    if (written && FileStepFails(FileStep::Sync)) written = StepFailed();
    if (written && fsync(fd) != 0) written = StepFailed();
    if (close(fd) != 0 && written) written = StepFailed();
    if (written && !MoveIntoPlace(temporary, path, mode)) written = StepFailed();
    if (!written) {
        unlink(temporary.c_str());
        return written;
    }
    SyncDirectoryOf(path);
    return written;
}

FileResult DeleteFile(const std::string& path) {
    if (FileStepFails(FileStep::Delete)) return StepFailed();
    // A read-only file is kept, as DOS keeps it, though the directory would let it go.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return StepFailed();
    if (unlink(path.c_str()) != 0) return StepFailed();
    SyncDirectoryOf(path);
    return {};
}
