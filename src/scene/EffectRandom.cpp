/*
 * A linear congruential generator over one shared 32-bit state, so the same seed and order of
 * draws repeat the same numbers.
 */
#include "scene/EffectRandom.h"

namespace effects {

namespace {
uint32_t state = 12345u;
}

void SeedRandom(uint32_t seed)
{
    state = seed;
}

int Random()
{
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

int RandomBelow(int n)
{
    if (n <= 1)
        return 0;
    return Random() % n;
}

} // namespace effects
