#include "platform/recordfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/filefaults.h"

namespace {

// A descriptor closed when it goes out of scope, leaving errno as the failure set it.
struct OpenFile {
    int Fd = -1;
    ~OpenFile() {
        const int error = errno;
        if (Fd >= 0) close(Fd);
        errno = error;
    }
};

// O_NONBLOCK: a FIFO or device put in the file's place between looking and opening
// must not hold the door; such a file is then refused as not regular.
int OpenRegular(const std::string& path, int flags) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}


}  // namespace

long long RecordFileSize(const std::string& path) {
    struct stat st{};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

long long ReadRecordAt(const std::string& path, uint64_t offset, std::span<uint8_t> record) {
    std::fill(record.begin(), record.end(), uint8_t{0});
    OpenFile file{OpenRegular(path, O_RDONLY)};
    if (file.Fd < 0) return -1;
    size_t done = 0;
    while (done < record.size()) {
        if (FileStepFails(FileStep::Read)) return -1;
        ssize_t n = pread(file.Fd, record.data() + done, record.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

bool WriteRecordAt(const std::string& path, uint64_t offset, std::span<const uint8_t> record, size_t* written) {
    size_t done = 0;
    if (written) *written = 0;
    OpenFile file{OpenRegular(path, O_WRONLY)};
    if (file.Fd < 0) return false;
    struct stat st{};
    if (fstat(file.Fd, &st) != 0) return false;
    if (offset > static_cast<uint64_t>(st.st_size)) {
        errno = EINVAL;
        return false;
    }
    const bool whole = WriteAllAt(file.Fd, offset, record, done);
    if (written) *written = done;
    return whole;
}

bool CreateRecordFile(const std::string& path, std::span<const uint8_t> record) {
    if (FileStepFails(FileStep::Create)) return false;
    OpenFile file{OpenRegular(path, O_WRONLY | O_CREAT | O_EXCL)};
    if (file.Fd < 0) return false;
    size_t done = 0;
    if (WriteAllAt(file.Fd, 0, record, done)) return true;
    const int error = errno;
    unlink(path.c_str());
    errno = error;
    return false;
}

bool CutRecordFile(const std::string& path, uint64_t size) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

bool WriteAllAt(int fd, uint64_t offset, std::span<const uint8_t> bytes, size_t& done) {
    done = 0;
    while (done < bytes.size()) {
        if (FileStepFails(FileStep::Write)) return false;
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
