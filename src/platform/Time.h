#pragma once
// Time services: a monotonic millisecond clock in place of timeGetTime, and
// the one sleep that every wait made only for the player goes through, so
// tests can make those waits instant.

#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
uint32_t TimeMs();

// Waits ms milliseconds through the installed sleep function.
void Sleep(uint32_t ms);

// Replaces the sleep (tests install one that returns at once); an empty function restores the real one.
void SetSleepFunction(std::function<void(uint32_t)> sleeper);

// Seconds since 1970, for seeding the random generator at start-up.
int64_t WallClockSeconds();

} // namespace platform
