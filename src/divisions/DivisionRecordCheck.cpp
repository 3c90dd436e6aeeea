// The checks a division record read from outside must pass before the
// division code may index by its fields.

#include "divisions/DivisionInternal.h"
#include "divisions/TurnPlots.h"
#include "platform/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>

bool DIVISION_C::CheckRecord() const
{
    char why[96];
    if (CheckRecord(why, sizeof why))
        return true;
    platform::DebugPrintf("DIVISION_C::CheckRecord() - %s\n", why);
    return false;
}

bool DIVISION_C::CheckRecord(char* why, size_t whySize) const
{
    auto fail = [why, whySize](const char* what, int value) {
        snprintf(why, whySize, "%s %d is out of range", what, value);
        return false;
    };
    if (!memchr(name, '\0', sizeof name)) {
        snprintf(why, whySize, "the name is not terminated");
        return false;
    }
    if (side < 0 || side > 1)
        return fail("side", side);
    if (number < 0 || number >= kDivisionsPerSide)
        return fail("division number", number);
    if (shipCount < 0 || shipCount > kMaxDivisionShips)
        return fail("ship count", shipCount);
    if (currentLeg < 0 || currentLeg >= kTurnLegs)
        return fail("current leg", currentLeg);
    if (turnStrategy < 0 || turnStrategy > 1)
        return fail("turn strategy", turnStrategy);
    if (formation < FORMATION_LINE_OF_BEARING || formation > FORMATION_CONVOY)
        return fail("formation", formation);
    if (guideShip < -1 || guideShip >= kShipsPerSide)
        return fail("guide ship", guideShip);
    for (int i = 0; i <= shipCount; ++i) {
        if (shipCount > 0 && (slots[i].shipIndex < 0 || slots[i].shipIndex >= kShipsPerSide))
            return fail("member ship", slots[i].shipIndex);
    }
    for (int k = 0; k < kTurnLegs; ++k) {
        bool noRange = firstPlot[k] == -1 && lastPlot[k] == -1;
        bool inTable = firstPlot[k] >= 0 && lastPlot[k] >= firstPlot[k] && lastPlot[k] < kMaxTurnPlots;
        if (!noRange && !inTable)
            return fail("plot range of leg", k);
        if (turnDirection[k] < 0 || turnDirection[k] > 1)
            return fail("turn direction of leg", k);
        // A started leg divides its run by the radius.
        if (legStarted[k] && !(turnRadius[k] > 0.0f && std::isfinite(turnRadius[k])))
            return fail("turn radius of leg", k);
    }
    return true;
}
