// The cost of the move rules and of drawing one checker move. Run by hand; a report,
// not a timed test.
//   1. CanMove and one legality check (MatchingDie) over a million random positions
//      (target: under 100 ns a check on this machine).
//   2. The bytes the caller receives for one checker move, against a full redraw of the
//      points, in Color ANSI mode.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "door/comport.h"
#include "door/session.h"
#include "door/startup.h"
#include "platform/clock.h"
#include "platform/host.h"
#include "platform/line.h"
#include "play/board_screen.h"
#include "play/move_rules.h"
#include "records/config.h"
#include "records/game_record.h"

namespace {

constexpr int Positions = 1000000;

// A position with 1..15 checkers a side anywhere they may stand, some on the bars.
Board RandomPosition(std::mt19937& random) {
    Board board{};
    for (Side side : {Side::Player1, Side::Player2}) {
        const int sign = side == Side::Player1 ? 1 : -1;
        int left = 1 + static_cast<int>(random() % 15);
        while (left > 0) {
            const int cell = static_cast<int>(random() % 26);
            if (cell == BarCell(Opponent(side))) continue;
            if (cell != BarCell(side) && board[cell] * sign < 0) continue;
            board[cell] = static_cast<int8_t>(board[cell] + (cell == BarCell(side) ? 1 : sign));
            --left;
        }
    }
    return board;
}

struct Check {
    Board Position;
    Side Mover;
    int Die1, Die2, From, To;
};

double NanosecondsEach(std::chrono::steady_clock::duration d, int count) {
    return std::chrono::duration<double, std::nano>(d).count() / count;
}

size_t BytesSentBy(void (*draw)()) {
    const size_t before = FakeLine().Sent.size();
    draw();
    return FakeLine().Sent.size() - before;
}

}  // namespace

int main() {
    std::mt19937 random(1993);
    std::vector<Check> checks(Positions);
    for (Check& c : checks) {
        c.Position = RandomPosition(random);
        c.Mover = random() % 2 ? Side::Player1 : Side::Player2;
        c.Die1 = 1 + static_cast<int>(random() % 6);
        c.Die2 = 1 + static_cast<int>(random() % 6);
        c.From = static_cast<int>(random() % 26);
        c.To = random() % 8 == 0 ? OffCode : 1 + static_cast<int>(random() % 24);
    }
    long sum = 0;  // what the checks found, so that the compiler must make them
    auto start = std::chrono::steady_clock::now();
    for (const Check& c : checks) sum += CanMove(c.Position, c.Mover, c.Die1, c.Die2);
    const double canMove = NanosecondsEach(std::chrono::steady_clock::now() - start, Positions);
    start = std::chrono::steady_clock::now();
    for (const Check& c : checks) sum += MatchingDie(c.Position, c.Mover, c.From, c.To, c.Die1, c.Die2);
    const double matching = NanosecondsEach(std::chrono::steady_clock::now() - start, Positions);
    std::printf("CanMove over %d random positions: %.1f ns a check (target: under 100 ns)\n", Positions, canMove);
    std::printf("MatchingDie over %d random moves: %.1f ns a check (target: under 100 ns)\n", Positions, matching);
    std::printf("(checksum %ld)\n", sum);

    // The door in Color ANSI mode on a line that lives in memory.
    UseManualClock({2026, 12, 16, 10, 0, 0, 0});
    HostUseScript({});
    FakeLine().Enabled = true;
    DoorInit();
    Door.LocalMode = false;
    ComOpen();
    Door.DisplayMode = ColorAnsiDisplay;
    Door.TextRows = 23;
    SetDefaultColours();
    Game.Board = {0, -2, 0, 0, 0, 0, 5, 0, 3, 0, 0, 0, -5, 5, 0, 0, 0, -3, 0, -5, 0, 0, 0, 0, 2, 0};
    const size_t full = BytesSentBy(DrawPoints);
    ApplyMove(Game.Board, Side::Player1, 24, 18);
    const size_t one = BytesSentBy([] { DrawMove(18, 24); });
    std::printf("Bytes to the caller: one checker move %zu, a full redraw of the points %zu\n", one, full);
    HostResetForTest();
    return canMove < 100 && matching < 100 ? 0 : 2;
}
