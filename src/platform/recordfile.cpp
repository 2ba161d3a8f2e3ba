#include "platform/recordfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// A descriptor closed when it goes out of scope.
struct OpenFile {
    int Fd = -1;
    ~OpenFile() {
        if (Fd >= 0) close(Fd);
    }
};

bool WriteAll(int fd, uint64_t offset, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

long long RecordFileSize(const std::string& path) {
    struct stat st{};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

long long ReadRecordAt(const std::string& path, uint64_t offset, std::span<uint8_t> record) {
    std::fill(record.begin(), record.end(), uint8_t{0});
    if (path.empty()) return -1;
    OpenFile file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.Fd < 0) return -1;
    size_t done = 0;
    while (done < record.size()) {
        ssize_t n = pread(file.Fd, record.data() + done, record.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<long long>(done);
}

bool WriteRecordAt(const std::string& path, uint64_t offset, std::span<const uint8_t> record) {
    if (path.empty()) return false;
    OpenFile file{open(path.c_str(), O_WRONLY | O_CLOEXEC)};
    if (file.Fd < 0) return false;
    struct stat st{};
    if (fstat(file.Fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (offset > static_cast<uint64_t>(st.st_size)) return false;
    return WriteAll(file.Fd, offset, record);
}

bool CreateRecordFile(const std::string& path, std::span<const uint8_t> record) {
    if (path.empty()) return false;
    OpenFile file{open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    if (file.Fd < 0) return false;
    return WriteAll(file.Fd, 0, record);
}

bool CutRecordFile(const std::string& path, uint64_t size) {
    return !path.empty() && truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}
