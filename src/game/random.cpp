#include "game/random.h"

#include <cstdint>
#include <random>

#include "platform/clock.h"

namespace {
std::mt19937 Generator;
}

void SeedRandomFromClock() {
    TimeOfDay now = ReadTimeOfDay();
    auto seed = static_cast<uint32_t>(((now.Hour * 60 + now.Minute) * 60 + now.Second) * 100 + now.Hundredth);
    // The day takes part too, so that two calls at the same moment of two days differ.
    seed ^= static_cast<uint32_t>((now.Year * 12 + now.Month) * 31 + now.Day) * 0x9E3779B9u;
    Generator.seed(seed);
}

int RandomFrom1To(int highest) {
    std::uniform_int_distribution<int> draw(1, highest);
    return draw(Generator);
}

void ResetRandom() { Generator.seed(std::mt19937::default_seed); }
