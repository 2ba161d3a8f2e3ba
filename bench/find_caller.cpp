// How long FindOrCreateCaller takes to find the last of 10,000 players in the history
// file (target: under 5 ms), and to add a new one after them. Run it from anywhere:
// it works in a temporary directory of its own.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "door/session.h"
#include "records/config.h"
#include "records/history.h"
#include "records/player_record.h"

namespace {

constexpr int Players = 10000;
constexpr int Runs = 200;

// Names share their first 14 characters and differ only in the number, so a comparison cannot
// settle on the opening letters.
std::string PlayerName(int i) { return "Player Number " + std::to_string(i) + " Of Springfield"; }

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

// Exits with 0 when the median meets the target, 2 when it misses, 1 when the setup fails or the
// wrong record is found.
int main() {
    // A writable array, because mkdtemp replaces the X's in place; dir then points into it.
    char pattern[] = "/tmp/tavorell-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr || chdir(dir) != 0) return 1;
    {
        // The enclosing block closes the stream, so every record is flushed before the first timed
        // call.
        std::ofstream history("VORNHIST.DAT", std::ios::binary);
        for (int i = 0; i < Players; ++i) {
            PlayerRecordBytes bytes = PackPlayer({PlayerName(i), 1, 2, 3, 1000, 0});
            history.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    Config.StartingPoints = 1000;
    Door.UserName = PlayerName(Players - 1);

    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        FindOrCreateCaller();
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
        // Records were written in order from 0, so the last player must be at index 9999; checked
        // outside the timed span.
        if (CallerRecordIndex != Players - 1) return 1;
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times) total += t;

    // Timed once only: a second call would find the name already added.
    Door.UserName = "Somebody New";
    auto start = std::chrono::steady_clock::now();
    FindOrCreateCaller();
    const double added = Milliseconds(std::chrono::steady_clock::now() - start);

    std::printf("FindOrCreateCaller over %d players, last name, %d runs: mean %.3f ms, median %.3f ms, max %.3f ms "
                "(target: under 5 ms)\n",
                Players, Runs, total / Runs, times[Runs / 2], times.back());
    std::printf("A new player added after them: %.3f ms\n", added);

    std::filesystem::remove_all(dir);
    // With 200 sorted times this is times[100], the upper of the middle two; a few slow runs
    // cannot fail it.
    return times[Runs / 2] < 5.0 ? 0 : 2;
}
