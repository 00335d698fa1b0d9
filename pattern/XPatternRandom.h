#pragma once

#include <cstdint>

// The generator's one source of chance: SplitMix64 (Steele, Lea and Flood),
// a fixed sequence of 64-bit numbers from a 64-bit seed, so the same seed
// draws the same pattern on every platform.
class XPatternRandom {
  public:
    explicit XPatternRandom(uint64_t seed) : state(seed) {}

    uint64_t Next() {
        state += 0x9E3779B97F4A7C15ull;
        return Mix(state);
    }
    // A number in [0, 1) with 53 significant bits.
    double NextUnit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

    // SplitMix64's finaliser: spreads every input bit over the whole result.
    static uint64_t Mix(uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A fixed 32-bit number for a pixel, the same for the same seed.
    static uint32_t PixelHash(uint64_t seed, int32_t x, int32_t y) {
        const uint64_t position =
            (static_cast<uint64_t>(static_cast<uint32_t>(y)) << 32) | static_cast<uint32_t>(x);
        return static_cast<uint32_t>(Mix(seed * 0x9E3779B97F4A7C15ull + position) >> 32);
    }

  private:
    uint64_t state;
};
