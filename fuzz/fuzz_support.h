// What every fuzz target shares: a scratch directory of its own that is the current
// directory, files written into it, and a check that stops the run with a report.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Made once per process (in /dev/shm when there is one: the targets write files at
// every run) and emptied at every call.
void EnterFreshScratchDirectory();
void WriteScratchFile(const std::string& name, std::string_view bytes);
// Every regular file of the scratch directory, by name, but the lock file.
std::vector<std::pair<std::string, std::string>> ScratchFiles();

// A finding: the fuzzer keeps the input that led here.
[[noreturn]] void FuzzFailure(const char* condition, const char* file, int line);
#define FUZZ_CHECK(condition) \
    do {                                              \
        if (!(condition)) FuzzFailure(#condition, __FILE__, __LINE__); \
    } while (0)

// The input taken apart from the front.
struct FuzzInput {
    std::string_view Rest;
    uint8_t Byte();                  // 0 once the input is used up
    std::string_view Line();         // up to the next LF, which is dropped
    std::string_view Take(size_t n); // at most n bytes
};

// True when text holds a byte that a terminal takes as a command (below 32, or 127).
bool HasControlByte(std::string_view text);
