/*
 * Draws the game's random numbers from one shared Mersenne Twister, which SeedRandom has to seed
 * before a draw that must not be predictable; draws queued by a test are used up first.
 */
#include "game/random.h"

#include <cassert>
#include <cstdint>
#include <deque>
#include <random>

#include "platform/clock.h"

namespace {

std::mt19937 Generator;
std::deque<int> TestDraws;

uint32_t Entropy() {
    try {
        std::random_device device;
        return device();
    } catch (...) {
        return 0;  // a system without an entropy source still has the clock
    }
}

}  // namespace

void SeedRandom() {
    const TimeOfDay now = ReadTimeOfDay();
    // The date and the time of day are each packed into one number: 1:02:03.04 gives 372304
    // hundredths.
    std::seed_seq seed{Entropy(), Entropy(), static_cast<uint32_t>((now.Year * 12 + now.Month) * 31 + now.Day),
                       static_cast<uint32_t>(((now.Hour * 60 + now.Minute) * 60 + now.Second) * 100 + now.Hundredth)};
    Generator.seed(seed);
}

int RandomFrom1To(int highest) {
    if (!TestDraws.empty()) {
        const int draw = TestDraws.front();
        TestDraws.pop_front();
        assert(draw >= 1);
        // A fuzzer's draws are dice; a smaller range takes them round.
        return (draw - 1) % highest + 1;
    }
    std::uniform_int_distribution<int> draw(1, highest);
    return draw(Generator);
}

// The default seed makes the draws after a reset repeat from run to run until SeedRandom is
// called.
void ResetRandom() { Generator.seed(std::mt19937::default_seed); }

void UseDrawsForTest(std::vector<int> draws) { TestDraws.assign(draws.begin(), draws.end()); }
