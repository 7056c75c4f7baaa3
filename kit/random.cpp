// RandomUpTo: splitmix64, so a seed gives the same sequence on every machine.
#include <random>

#include "kit/kit.h"
#include "kit/platform.h"

namespace kit {
namespace {

uint64_t state = 0;
bool seeded = false;

uint32_t Next32() {
    if (!seeded) SeedRandom((uint64_t{std::random_device{}()} << 32) | std::random_device{}());
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace

void SeedRandom(uint64_t seed) {
    state = seed;
    seeded = true;
}

}  // namespace kit

int RandomUpTo(int maxValue) {
    if (maxValue <= 0) return 0;
    // Lemire's multiply-and-reject: uniform without modulo bias.
    uint32_t range = static_cast<uint32_t>(maxValue) + 1;
    uint64_t m = uint64_t{kit::Next32()} * range;
    if (static_cast<uint32_t>(m) < range) {
        uint32_t threshold = (0u - range) % range;
        while (static_cast<uint32_t>(m) < threshold) m = uint64_t{kit::Next32()} * range;
    }
    return static_cast<int>(m >> 32);
}
