// How long the exit takes to build both tables from a history file of 10,000 players and
// write their four files (target: under 50 ms for both). Run it from anywhere: it works
// in a temporary directory of its own.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/player_record.h"
#include "records/statistics.h"

namespace {

constexpr int Players = 10000;
constexpr int Runs = 50;

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tavorell-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr || chdir(dir) != 0) return 1;
    {
        // Results spread over a range, with many equal keys, as a real file has them.
        std::ofstream history("VORNHIST.DAT", std::ios::binary);
        uint32_t seed = 12345;
        auto next = [&seed](uint32_t range) {
            seed = seed * 1103515245 + 12345;
            return static_cast<int>((seed >> 16) % range);
        };
        for (int i = 0; i < Players; ++i) {
            const int wins = next(200), losses = next(200);
            PlayerRecord player{"Player Number " + std::to_string(i) + " Of Springfield",
                                static_cast<int16_t>(wins),
                                static_cast<int16_t>(losses),
                                static_cast<int16_t>(wins + losses),
                                next(100000) - 20000,
                                static_cast<int16_t>(next(10))};
            PlayerRecordBytes bytes = PackPlayer(player);
            history.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }

    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        ShowStatistics(false);
        ShowStandings(false);
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times) total += t;
    const bool written = std::filesystem::file_size("STATS.ANS") > 0 && std::filesystem::file_size("RANKINGS.ASC") > 0;

    std::printf("Both tables and their four files over %d players, %d runs: mean %.3f ms, median %.3f ms, "
                "max %.3f ms (target: under 50 ms)\n",
                Players, Runs, total / Runs, times[Runs / 2], times.back());

    std::filesystem::remove_all(dir);
    return written && times[Runs / 2] < 50.0 ? 0 : 2;
}
