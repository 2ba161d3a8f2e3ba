/*
 * Positioned reads and writes on regular files named by path. Reading, writing and creating each
 * get a descriptor from OpenRegular, and OpenFile closes it on every way out. Both writers hand
 * the transfer to WriteAllAt, which, like the read loop, goes on after short transfers and
 * interrupted calls until the record is complete, the file ends or an error stops it. Size and cut
 * work on the path itself and hold no descriptor.
 */
#include "platform/recordfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/filefaults.h"

namespace {

// A descriptor closed when it goes out of scope.
struct OpenFile {
    int Fd = -1;
    ~OpenFile() {
        if (Fd >= 0) close(Fd);
    }
};

// O_NONBLOCK: a FIFO or device put in the file's place between looking and opening
// must not hold the door; such a file is then refused as not regular.
int OpenRegular(const std::string& path, int flags) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // The mode 0666 counts only when the flags hold O_CREAT, as they do from CreateRecordFile.
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct stat st{};
    // Looks at the descriptor, not the path, so the answer holds for the very file that was
    // opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        // Set after close, which may change errno itself.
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

FileResult ReadRecordAt(const std::string& path, uint64_t offset, std::span<uint8_t> record) {
    // Cleared before the open, so a failed open leaves zeros too. For a 100-byte record at offset
    // 250 of a 300-byte file, Bytes is 50 and the last 50 bytes stay 0.
    std::fill(record.begin(), record.end(), uint8_t{0});
    OpenFile file{OpenRegular(path, O_RDONLY)};
    if (file.Fd < 0) return StepFailed();
    FileResult read;
    while (read.Bytes < static_cast<long long>(record.size())) {
        const size_t done = static_cast<size_t>(read.Bytes);
        if (FileStepFails(FileStep::Read)) return StepFailed();
        ssize_t n = pread(file.Fd, record.data() + done, record.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return StepFailed();
        // The end of the file is no failure: the count so far is returned, 0 when offset lies at
        // or past the end.
        if (n == 0) break;
        read.Bytes += n;
    }
    return read;
}

FileResult WriteRecordAt(const std::string& path, uint64_t offset, std::span<const uint8_t> record) {
    OpenFile file{OpenRegular(path, O_WRONLY)};
    if (file.Fd < 0) return StepFailed();
    struct stat st{};
    if (fstat(file.Fd, &st) != 0) return StepFailed();
    // An offset equal to the size appends. With 300 bytes in the file, 300 passes and 301 is
    // refused, since it would leave a gap.
    if (offset > static_cast<uint64_t>(st.st_size)) return StepFailed(EINVAL);
    return WriteAllAt(file.Fd, offset, record);
}

FileResult CreateRecordFile(const std::string& path, std::span<const uint8_t> record) {
    if (FileStepFails(FileStep::Create)) return StepFailed();
    // O_EXCL makes the open fail on an existing file, so the unlink below is reached only after
    // this call made the file.
    OpenFile file{OpenRegular(path, O_WRONLY | O_CREAT | O_EXCL)};
    if (file.Fd < 0) return StepFailed();
    const FileResult written = WriteAllAt(file.Fd, 0, record);
    if (!written) unlink(path.c_str());
    return written;
}

FileResult CutRecordFile(const std::string& path, uint64_t size) {
    if (path.empty()) return StepFailed(ENOENT);
    if (truncate(path.c_str(), static_cast<off_t>(size)) != 0) return StepFailed();
    return {};
}

FileResult WriteAllAt(int fd, uint64_t offset, std::span<const uint8_t> bytes) {
    FileResult written;
    // Puts the error into the running result, so that the count of bytes already written survives.
    const auto failed = [&written](int error) {
        written.Error = error;
        return written;
    };
    while (written.Bytes < static_cast<long long>(bytes.size())) {
        const size_t done = static_cast<size_t>(written.Bytes);
        if (FileStepFails(FileStep::Write)) return failed(StepFailed().Error);
        ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(StepFailed().Error);
        // Without this return, a write that takes nothing would repeat forever.
        if (n == 0) return failed(ENOSPC);
        written.Bytes += n;
    }
    return written;
}
