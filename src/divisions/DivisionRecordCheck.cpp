// The checks a division record read from outside must pass before the
// division code may index by its fields or compute with its reals.

#include "base/SaneReals.h"
#include "divisions/DivisionInternal.h"
#include "divisions/TurnPlots.h"
#include "platform/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Runs the fuller check with a local buffer for the reason, which goes to the debug output; the
// caller learns only whether the record passed.
bool DIVISION_C::CheckRecord() const
{
    char why[96];
    if (CheckRecord(why, sizeof why))
        return true;
    platform::DebugPrintf("DIVISION_C::CheckRecord() - %s\n", why);
    return false;
}

// Stops at the first failure, with the reason in why; on success why is left unwritten. Integer
// fields come before reals, and shipCount has to be bounded before the loops below use it as their
// limit.
bool DIVISION_C::CheckRecord(char* why, size_t whySize) const
{
    // Returns false so that a check can report and leave in one statement; snprintf cuts a long
    // reason to whySize and still terminates it.
    auto fail = [why, whySize](const char* what, int value) {
        snprintf(why, whySize, "%s %d is out of range", what, value);
        return false;
    };
    // memchr looks only inside the array, so a name without a terminator is found without reading
    // past its end.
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
    // Here -1 passes beside the real ship indices, whereas a member slot below must hold a real
    // index.
    if (guideShip < -1 || guideShip >= kShipsPerSide)
        return fail("guide ship", guideShip);
    // Slot 0 is included because IsRemote looks up a ship by its index. An empty division still
    // enters the loop once, and the shipCount test then lets any index in slot 0 pass.
    for (int i = 0; i <= shipCount; ++i) {
        if (shipCount > 0 && (slots[i].shipIndex < 0 || slots[i].shipIndex >= kShipsPerSide))
            return fail("member ship", slots[i].shipIndex);
    }
    for (int k = 0; k < kTurnLegs; ++k) {
        // Both ends must be -1 together or form an ordered range inside the plot table: -1 with 3
        // is refused, and so is 5 with 4, while 4 with 4 is a range of one plot.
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
    // Checks a whole array against one limit; the reason names the group of values, not the
    // element that failed.
    auto sane = [why, whySize](const char* what, const float* values, size_t count, float limit) {
        if (AreSaneReals(values, count, limit))
            return true;
        snprintf(why, whySize, "%s is not a sane number", what);
        return false;
    };
    // The counts passed below, 5 for speeds and 3 for lengths, are written by hand and must follow
    // these lists when a field is added.
    const float speeds[] = { fullSpeed, maxSpeed, targetSpeed, orderedSpeed, currentSpeed };
    const float lengths[] = { spacing, formationLength, clearance };
    // Each entry points to an array with one value per leg. All legs are checked, started or not,
    // so a bad real left in an idle leg also refuses the record.
    const float* legLengths[] = { turnRadius, turnCentreX, turnCentreZ, legEndX, legEndZ, radiusVectorX, radiusVectorZ,
        legProgress, arcLength };
    const float* legAngles[] = { turnAngle, legStartHeading, orderedHeading };
    if (!sane("a speed", speeds, 5, kMaxSaneSpeed) || !sane("a spacing", lengths, 3, kMaxSaneMetres)
        || !sane("the formation heading", &formationHeading, 1, kMaxSaneDegrees)
        || !sane("an AI timer", aiTimers, 4, kMaxSaneSeconds)
        || !sane("an AI timer", reservedAiTimers, 2, kMaxSaneSeconds))
        return false;
    // These are doubles, so they are tested one by one instead of through the float helper above.
    for (double range : { stepDistance, optGunneryRange, workingRange }) {
        if (!IsSaneReal(range, kMaxSaneMetres)) {
            snprintf(why, whySize, "a step or gunnery range is not a sane number");
            return false;
        }
    }
    // Only infinities and NaN are refused here; no limit is set on the size or sign.
    if (!std::isfinite(strength)) {
        snprintf(why, whySize, "the strength is not a number");
        return false;
    }
    for (const float* values : legLengths) {
        if (!sane("a position or distance of a leg", values, kTurnLegs, kMaxSaneMetres))
            return false;
    }
    for (const float* values : legAngles) {
        if (!sane("a heading or angle of a leg", values, kTurnLegs, kMaxSaneDegrees))
            return false;
    }
    // Slot 0, the reference point, is checked along with members 1 to shipCount; slots above that
    // are not looked at.
    for (int i = 0; i <= shipCount; ++i) {
        const DivisionSlot& s = slots[i];
        // The count of 7 in the call below must match this list.
        const float place[] = { s.x, s.y, s.z, s.stationOffsetX, s.stationOffsetZ, s.targetStation, s.currentStation };
        if (!sane("a position in the formation", place, 7, kMaxSaneMetres)
            || !sane("a heading in the formation", &s.heading, 1, kMaxSaneDegrees)
            || !sane("a leg start in the formation", s.legStartX, kTurnLegs, kMaxSaneMetres)
            || !sane("a leg start in the formation", s.legStartZ, kTurnLegs, kMaxSaneMetres)
            || !sane("a turn distance in the formation", s.turnStartDistance, kTurnLegs, kMaxSaneMetres)
            || !sane("a turn distance in the formation", s.turnEndDistance, kTurnLegs, kMaxSaneMetres))
            return false;
    }
    return true;
}
