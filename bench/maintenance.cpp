// How long the daily maintenance's pass over 25 games takes with its pauses taken out:
// the door runs on a clock that moves only when it waits, so what is timed is the file
// work (25 changes, each written whole and synced, five of them settling a game in the
// history file) and the screen. Run it from anywhere: it works in a temporary directory
// of its own.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "door/session.h"
#include "door/startup.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/recordfile.h"
#include "platform/wholefile.h"
#include "records/config.h"
#include "records/game_files.h"
#include "records/game_record.h"
#include "game/daily_maintenance.h"
#include "records/maintenance.h"
#include "records/player_record.h"

namespace {

constexpr int Runs = 20;

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool WriteBytes(const std::string& name, std::span<const uint8_t> bytes) {
    return static_cast<bool>(ReplaceFile(name, bytes, ReplaceMode::Any));
}

// 25 games between pairs of 50 players; every fifth has lain idle past the limit.
bool PutGames() {
    std::vector<uint8_t> history;
    for (int i = 0; i < 50; ++i) {
        PlayerRecordBytes bytes = PackPlayer({"Player " + std::to_string(i), 0, 0, 0, 1000, 0});
        history.insert(history.end(), bytes.begin(), bytes.end());
    }
    if (!WriteBytes("VORNHIST.DAT", history)) return false;
    for (int slot = 1; slot <= MaxGames; ++slot) {
        GameRecord game;
        game.Player1 = "Player " + std::to_string(2 * slot - 2);
        game.Player2 = "Player " + std::to_string(2 * slot - 1);
        game.State = slot % 2 == 0 ? Player1ToMove : Player2ToMove;
        game.IdleDays = slot % 5 == 0 ? 20 : 3;
        game.CubeValue = 1;
        game.Wager = 10;
        if (!WriteBytes(GameFileName(slot), PackGame(game))) return false;
    }
    return true;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tavorell-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr || chdir(dir) != 0) return 1;
    HostResetForTest();
    HostUseScript({});
    DoorInit();
    Door.LocalMode = true;
    Door.DisplayMode = ColorAnsiDisplay;
    Door.TextRows = 23;
    Config.MaxIdleDays = 14;

    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        if (!PutGames()) return 1;
        UseManualClock({2026, 12, 16, 10, 0, 0, 0});  // each run's half minute of pauses from the start
        auto start = std::chrono::steady_clock::now();
        RunDailyMaintenance();
        times.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    double total = 0;
    for (double t : times) total += t;
    int left = 0;
    for (int slot = 1; slot <= MaxGames; ++slot) left += ReadGame(slot) == SlotStatus::Game ? 1 : 0;

    std::printf("The maintenance pass over 25 games (20 aged, 5 deleted and settled), pauses taken out, %d runs: "
                "mean %.3f ms, median %.3f ms, max %.3f ms (the pauses themselves: 30 s)\n",
                Runs, total / Runs, times[Runs / 2], times.back());

    std::filesystem::remove_all(dir);
    return left == 20 ? 0 : 2;
}
