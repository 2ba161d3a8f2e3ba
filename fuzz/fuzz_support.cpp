#include "fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {
std::string ScratchPath;
}  // namespace

// A whole call allocates and frees a great deal in a run of a few milliseconds: a small
// quarantine keeps the freed memory warm and still catches a use after free at once.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

void EnterFreshScratchDirectory() {
    if (ScratchPath.empty()) {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/tavorell-fuzz-XXXXXX" : "/tmp/tavorell-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data())) FuzzFailure("scratch directory", __FILE__, __LINE__);
        ScratchPath = pattern;
        // Removed when the fuzzer ends normally; a crash leaves it for a look.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::current_path("/", ignored);
            std::filesystem::remove_all(ScratchPath, ignored);
        });
    }
    if (chdir(ScratchPath.c_str()) != 0) FuzzFailure("chdir to the scratch directory", __FILE__, __LINE__);
    // Every name goes, symbolic links (dangling ones too) with the files.
    if (DIR* dir = opendir(".")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && std::string_view(entry->d_name) != ".."))
                unlink(entry->d_name);
        closedir(dir);
    }
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::pair<std::string, std::string>> ScratchFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    DIR* dir = opendir(".");
    if (!dir) return files;
    while (dirent* entry = readdir(dir)) {
        // Never opened here: closing any descriptor of the lock file would drop every
        // record lock the door holds in it.
        if (strcasecmp(entry->d_name, "VORN.LCK") == 0) continue;
        // Read with the system's calls alone: this runs after every key of a whole call.
        const int fd = open(entry->d_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info{};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
            std::string bytes(static_cast<size_t>(info.st_size), '\0');
            size_t done = 0;
            for (ssize_t n; done < bytes.size() && (n = read(fd, bytes.data() + done, bytes.size() - done)) > 0;)
                done += static_cast<size_t>(n);
            bytes.resize(done);
            files.emplace_back(entry->d_name, std::move(bytes));
        }
        close(fd);
    }
    closedir(dir);
    return files;
}

void FuzzFailure(const char* condition, const char* file, int line) {
    // Through the sanitizers' own report: the fuzzer keeps that even when it closes the
    // target's standard error.
    char report[512];
    std::snprintf(report, sizeof report, "fuzz check failed: %s at %s:%d", condition, file, line);
    __sanitizer_report_error_summary(report);
    std::abort();
}

uint8_t FuzzInput::Byte() {
    if (Rest.empty()) return 0;
    const auto byte = static_cast<uint8_t>(Rest.front());
    Rest.remove_prefix(1);
    return byte;
}

std::string_view FuzzInput::Line() {
    const size_t end = Rest.find('\n');
    std::string_view line = Rest.substr(0, end);
    Rest.remove_prefix(end == std::string_view::npos ? Rest.size() : end + 1);
    return line;
}

std::string_view FuzzInput::Take(size_t n) {
    std::string_view taken = Rest.substr(0, n);
    Rest.remove_prefix(taken.size());
    return taken;
}

bool HasControlByte(std::string_view text) {
    for (char c : text)
        if (static_cast<uint8_t>(c) < 32 || c == 127) return true;
    return false;
}
