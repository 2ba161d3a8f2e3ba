#include "fuzz_support.h"

#include <dirent.h>
#include <strings.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
std::string ScratchPath;
}  // namespace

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
    for (const auto& [name, bytes] : ScratchFiles()) unlink(name.c_str());
}

void WriteScratchFile(const std::string& name, std::string_view bytes) {
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::pair<std::string, std::string>> ScratchFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    DIR* dir = opendir(".");
    if (!dir) return files;
    while (dirent* entry = readdir(dir)) {
        struct stat info{};
        if (stat(entry->d_name, &info) != 0 || !S_ISREG(info.st_mode)) continue;
        // Never opened here: closing any descriptor of the lock file would drop every
        // record lock the door holds in it.
        if (strcasecmp(entry->d_name, "VORN.LCK") == 0) continue;
        std::ifstream file(entry->d_name, std::ios::binary);
        files.emplace_back(entry->d_name, std::string(std::istreambuf_iterator<char>(file), {}));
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
