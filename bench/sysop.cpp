// How long build/tavorell-sysop takes for check, players and export over 100,000 players
// and 25 games (target: under 0.5 s each), as a script runs it: the whole program from
// its start to its exit, its output read from a pipe. Run it from anywhere: it works in
// a temporary directory of its own.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/wholefile.h"
#include "records/game_files.h"
#include "records/game_record.h"
#include "records/player_record.h"

namespace {

constexpr int Players = 100000;
constexpr int Runs = 10;

bool PutData() {
    std::vector<uint8_t> history;
    history.reserve(size_t{Players} * PlayerRecordSize);
    for (int i = 0; i < Players; ++i) {
        const PlayerRecordBytes bytes =
            PackPlayer({"Player " + std::to_string(i), static_cast<int16_t>(i % 50), static_cast<int16_t>(i % 30),
                        static_cast<int16_t>(i % 50 + i % 30), 1000 - i % 2000, static_cast<int16_t>(i % 30 / 5)});
        history.insert(history.end(), bytes.begin(), bytes.end());
    }
    if (!ReplaceFile("VORNHIST.DAT", history, ReplaceMode::Any)) return false;
    const std::string settings = "14\r\n100\r\n100\r\n12\r\n7\r\n14\r\n1\r\n7\r\n";
    if (!ReplaceFile("VORN.CFG", std::vector<uint8_t>(settings.begin(), settings.end()), ReplaceMode::Any)) return false;
    for (int slot = 1; slot <= MaxGames; ++slot) {
        GameRecord game;
        game.Player1 = "Player " + std::to_string(slot * 3999);
        game.Player2 = slot % 5 == 0 ? OpenSeat : "Player " + std::to_string(slot * 3989);
        game.State = slot % 5 == 0 ? Open : slot % 2 == 0 ? Player1ToMove : Player2ToMove;
        game.Wager = 10;
        game.LastRoll = "00";
        game.MoveText = {"None", " ", " ", " "};
        game.Board[24] = 2, game.Board[13] = 5, game.Board[8] = 3, game.Board[6] = 5;
        game.Board[1] = -2, game.Board[12] = -5, game.Board[17] = -3, game.Board[19] = -5;
        if (!ReplaceFile(GameFileName(slot), PackGame(game), ReplaceMode::Any)) return false;
    }
    return true;
}

// One run of the tool: its time in milliseconds, and how many bytes it printed; -1 when
// it failed to run.
double TimeRun(const std::string& command, size_t& printed) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        execl(TAVORELL_SYSOP_BINARY, "tavorell-sysop", command.c_str(), nullptr);
        _exit(98);
    }
    close(out[1]);
    printed = 0;
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;)
        if (n > 0) printed += static_cast<size_t>(n);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    const auto took = std::chrono::steady_clock::now() - start;
    // check finds no problem in this directory: every command ends with 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(took).count();
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tavorell-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr || chdir(dir) != 0 || !PutData()) return 1;
    int result = 0;
    for (const std::string command : {"check", "players", "export"}) {
        std::vector<double> times;
        size_t printed = 0;
        for (int run = 0; run < Runs; ++run) times.push_back(TimeRun(command, printed));
        std::sort(times.begin(), times.end());
        if (times.front() < 0) {
            std::printf("%s: the tool did not run or did not end with 0\n", command.c_str());
            result = 2;
            continue;
        }
        std::printf("tavorell-sysop %-7s over %d players and 25 games, %d runs: median %.1f ms, max %.1f ms "
                    "(%zu bytes printed; target: under 500 ms)\n",
                    command.c_str(), Players, Runs, times[Runs / 2], times.back(), printed);
        if (times.back() >= 500) result = 3;
    }
    std::filesystem::remove_all(dir);
    return result;
}
