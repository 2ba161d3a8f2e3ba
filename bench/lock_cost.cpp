// What the data directory's lock adds to a join and to a saved turn: the lock taken and
// given back on its own (target: under 1 ms without other nodes), and whole joins and
// saved turns, first alone, then with three other nodes busy changing games of their own
// in the same directory as fast as they can. Run it from anywhere: it works in a
// temporary directory of its own, on the disk that holds /tmp.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "door/clock.h"
#include "door/session.h"
#include "door/startup.h"
#include "game/game_changes.h"
#include "game/open_game.h"
#include "game/program.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/wholefile.h"
#include "records/config.h"
#include "records/data_lock.h"
#include "records/game_files.h"
#include "records/history.h"

namespace {

constexpr int Runs = 200;
constexpr int BusyNodes = 3;

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Times {
    std::vector<double> Values;
    void Add(std::chrono::steady_clock::time_point start) {
        Values.push_back(Milliseconds(std::chrono::steady_clock::now() - start));
    }
    double Median() {
        std::sort(Values.begin(), Values.end());
        return Values[Values.size() / 2];
    }
    double Worst() { return *std::max_element(Values.begin(), Values.end()); }
};

void StartNode(const std::string& caller) {
    HostResetForTest();
    ResetProgramState();
    UseRealClock();
    DoorInit();
    Door.LocalMode = true;
    Door.DisplayMode = ColorAnsiDisplay;
    Door.TimeLimit = 600;
    Door.StartTicks = ReadTicks();
    Door.UserName = caller;
    Config.StartingPoints = 1000000;
    FindOrCreateCaller();
}

// A busy node: creates, joins, plays and leaves games of its own slots without a pause.
[[noreturn]] void RunBusyNode(int node) {
    std::mt19937 random(static_cast<unsigned>(node));
    const int first = 5 + node * 5;
    for (;;) {
        const int slot = first + static_cast<int>(random() % 5);
        StartNode("Busy " + std::to_string(node) + (random() % 2 ? " A" : " B"));
        GameRecord game;
        if (ReadGame(slot, game) != SlotStatus::Game) {
            CreateGame(slot, NewGame(5));
        } else if (game.State == Open && game.Player1 != CallerName()) {
            GameRecord joined;
            JoinGame(slot, game, 1, joined);
        } else if (game.State == Open) {
            GameRecord left;
            QuitOpenGame(slot, left);
        } else {
            GameRecord now, moving = game;
            moving.State = Player1Moving;
            if (MarkGameMoving(slot, game, moving, now) == ChangeOutcome::Made) {
                GameRecord saved = moving;
                saved.State = Player1ToMove;
                SaveGameTurn(slot, moving, moving, saved, nullptr);
            }
        }
    }
}

struct Measured {
    Times Lock, Read, Join, Save;
};

// Runs of a join of Bob's open game in slot 1 by Ann, then a turn of hers marked and saved.
Measured Measure() {
    Measured m;
    for (int run = 0; run < Runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        if (WaitForDataLock(LockMode::Exclusive) != LockWait::Held) std::exit(1);
        ReleaseDataLock();
        m.Lock.Add(start);
        start = std::chrono::steady_clock::now();
        {
            DataRead read;
        }
        m.Read.Add(start);

        Door.UserName = "Bob Stone";
        GameRecord open = NewGame(10);
        if (!ReplaceFile(GameFileName(1), PackGame(open), ReplaceMode::Any)) std::exit(1);
        Door.UserName = "Ann Lee";
        GameRecord joined, now;
        start = std::chrono::steady_clock::now();
        if (JoinGame(1, open, 2, joined) != ChangeOutcome::Made) std::exit(1);
        m.Join.Add(start);
        GameRecord moving = joined;
        moving.State = Player2Moving;
        if (MarkGameMoving(1, joined, moving, now) != ChangeOutcome::Made) std::exit(1);
        GameRecord saved = moving;
        saved.State = Player1ToMove;
        start = std::chrono::steady_clock::now();
        if (SaveGameTurn(1, moving, moving, saved, nullptr) != ChangeOutcome::Made) std::exit(1);
        m.Save.Add(start);
    }
    return m;
}

void Report(const char* title, Measured& m) {
    std::printf("%s, %d runs (median / worst):\n", title, Runs);
    std::printf("  the lock taken exclusive and given back: %.3f / %.3f ms\n", m.Lock.Median(), m.Lock.Worst());
    std::printf("  the lock taken shared and given back:    %.3f / %.3f ms\n", m.Read.Median(), m.Read.Worst());
    std::printf("  a whole join:                            %.3f / %.3f ms\n", m.Join.Median(), m.Join.Worst());
    std::printf("  a whole saved turn:                      %.3f / %.3f ms\n", m.Save.Median(), m.Save.Worst());
}

}  // namespace

int main() {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    char pattern[] = "/tmp/tavorell-bench-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr || chdir(dir) != 0) return 1;
    StartNode("Bob Stone");
    StartNode("Ann Lee");
    Measured alone = Measure();
    Report("Alone", alone);

    std::vector<pid_t> busy;
    for (int node = 0; node < BusyNodes; ++node) {
        const pid_t child = fork();
        if (child == 0) RunBusyNode(node);
        busy.push_back(child);
    }
    usleep(200000);  // the other nodes under way
    Measured contended = Measure();
    for (pid_t child : busy) kill(child, SIGKILL);
    for (pid_t child : busy) waitpid(child, nullptr, 0);
    Report("With three other nodes busy", contended);

    std::filesystem::remove_all(dir);
    return alone.Lock.Median() < 1.0 ? 0 : 2;
}
