#pragma once
// Limits on the reals a saved game or scenario file may hold. A value past
// its limit is no battle this game can play: it is refused at load, before
// arithmetic on it overflows, loses every digit or reaches a cast to int.
// The limits are far beyond anything the game itself makes, so no file it
// wrote is ever refused, and far inside where float arithmetic breaks down.

#include <cmath>
#include <cstddef>

// Positions, distances and lengths in metres (or yards): a battle spans a few
// tens of kilometres and a sunk ship is parked 10,000 km away; ten times that
// leaves squared distances finite and a cast to int well defined.
constexpr float kMaxSaneMetres = 1.0e8f;
// Speeds in metres per second (or knots): ships and torpedoes make a few tens,
// and nothing the battle moves comes near a thousand.
constexpr float kMaxSaneSpeed = 1000.0f;
// Headings, bearings, turn angles and turn rates in degrees: the game keeps
// them within a turn or two of 0 to 360; this is a hundred turns.
constexpr float kMaxSaneDegrees = 36000.0f;
// Times and timers in seconds (or minutes): a battle lasts hours; this is
// about 115 days.
constexpr float kMaxSaneSeconds = 1.0e7f;

// Structure and flotation points, and percentages of strength: a ship starts
// with its class's points and only loses them; heavy hits drive them below
// zero by at most a few thousand.
constexpr float kMaxSanePoints = 1.0e6f;

// Finite and no further from zero than limit.
inline bool IsSaneReal(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) <= limit;
}

inline bool AreSaneReals(const float* values, size_t count, float limit)
{
    for (size_t i = 0; i < count; ++i) {
        if (!IsSaneReal(values[i], limit))
            return false;
    }
    return true;
}
