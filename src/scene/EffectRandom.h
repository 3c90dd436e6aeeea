#pragma once
// The effects' own random numbers. Effects are display only: drawing from the
// battle's generator would move every later draw of the battle with each
// splash or spark, so they never touch it. Seeded for pictures that must repeat.

#include <cstdint>

namespace effects {

void SeedRandom(uint32_t seed);
// 0..32767.
int Random();
// 0..n-1; 0 when n is 1 or less.
int RandomBelow(int n);

} // namespace effects
