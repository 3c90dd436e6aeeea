#pragma once
// Small helpers shared by the division AI files only.

#include "base/Units.h"
#include "base/Utilities.h"
#include "divisions/Division.h"
#include "divisions/DivisionAI.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"

#include <cmath>

// What the last look-ahead found.
extern PredictionResult predictionResult;

namespace divisionai {

// Percentage roll 0..99.
inline int Roll()
{
    return RandomNumber() * 100 / 32768;
}

inline double Wrap360(double degrees)
{
    double r = std::fmod(degrees, 360.0);
    if (r < 0.0)
        r += 360.0;
    return r >= 360.0 ? 0.0 : r;
}

inline int Wrap360(int degrees)
{
    int r = degrees % 360;
    return r < 0 ? r + 360 : r;
}

// a - b brought into [-180, 180].
inline double SignedDifference(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    else if (d < -180.0)
        d += 360.0;
    return d;
}

// Compass bearing from A to B in [0, 360).
inline double Bearing(double ax, double az, double bx, double bz)
{
    return Wrap360(90.0 - std::atan2(bz - az, bx - ax) * kDegreesPerRadianDouble);
}

inline double Distance(double ax, double az, double bx, double bz)
{
    return std::hypot(bx - ax, bz - az);
}

inline int RoundDegrees(double degrees)
{
    return Wrap360(static_cast<int>(std::floor(degrees + 0.5)));
}

inline bool HasShips(const DIVISION_C& d)
{
    return d.shipCount > 0;
}

inline bool IsNightBattle()
{
    return Battle().isNight != 0;
}

// Ship of member slot k (1..shipCount); null for an empty or stale slot.
inline Ship* MemberShip(const DIVISION_C& d, int k)
{
    if (k < 1 || k > d.shipCount || k >= kDivisionSlots || d.side < 0 || d.side > 1)
        return nullptr;
    Ship* s = Battle().GetShip(d.side, d.slots[k].shipIndex);
    return s && s->inUse ? s : nullptr;
}

// The turn strategy changes only between turns: the legs of a turn under way were
// laid out for the strategy it started with, and the other strategy's step would
// move the ships from positions those legs never set.
inline void SetStrategyBetweenTurns(DIVISION_C& d, int strategy)
{
    if (!d.legStarted[0])
        d.turnStrategy = strategy;
}

inline bool IsNormal(const Ship* s)
{
    return s && s->inUse && s->state == SHIPSTATE_NORMAL;
}

} // namespace divisionai
