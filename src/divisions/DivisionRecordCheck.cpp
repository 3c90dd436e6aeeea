// The checks a division record read from outside must pass before the
// division code may index by its fields.

#include "divisions/DivisionInternal.h"
#include "divisions/TurnPlots.h"
#include "platform/Log.h"

#include <cmath>

namespace {

bool Fail(const char* what, int value)
{
    platform::DebugPrintf("DIVISION_C::CheckRecord() - %s %d is out of range\n", what, value);
    return false;
}

} // namespace

bool DIVISION_C::CheckRecord() const
{
    if (side < 0 || side > 1)
        return Fail("side", side);
    if (number < 0 || number >= kDivisionsPerSide)
        return Fail("division number", number);
    if (shipCount < 0 || shipCount > kMaxDivisionShips)
        return Fail("ship count", shipCount);
    if (currentLeg < 0 || currentLeg >= kTurnLegs)
        return Fail("current leg", currentLeg);
    if (turnStrategy < 0 || turnStrategy > 1)
        return Fail("turn strategy", turnStrategy);
    if (formation < FORMATION_LINE_OF_BEARING || formation > FORMATION_CONVOY)
        return Fail("formation", formation);
    if (guideShip < -1 || guideShip >= kShipsPerSide)
        return Fail("guide ship", guideShip);
    for (int i = 0; i <= shipCount; ++i) {
        if (shipCount > 0 && (slots[i].shipIndex < 0 || slots[i].shipIndex >= kShipsPerSide))
            return Fail("member ship", slots[i].shipIndex);
    }
    for (int k = 0; k < kTurnLegs; ++k) {
        bool noRange = firstPlot[k] == -1 && lastPlot[k] == -1;
        bool inTable = firstPlot[k] >= 0 && lastPlot[k] >= firstPlot[k] && lastPlot[k] < kMaxTurnPlots;
        if (!noRange && !inTable)
            return Fail("plot range of leg", k);
        if (turnDirection[k] < 0 || turnDirection[k] > 1)
            return Fail("turn direction of leg", k);
        // A started leg divides its run by the radius.
        if (legStarted[k] && !(turnRadius[k] > 0.0f && std::isfinite(turnRadius[k])))
            return Fail("turn radius of leg", k);
    }
    return true;
}
