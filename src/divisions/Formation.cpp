// Formation stations: where each member sits relative to the division's
// reference point (slot 0), and how the slots are ordered along the axis.

#include "divisions/DivisionInternal.h"

#include <cmath>

using namespace divisionstep;

namespace {

// Members that are out of place after a member left close up at this speed
// over the water, so the closing does not depend on the frame rate.
constexpr float kStationClosingMs = 1.0f;
// Below this distance a ship is put exactly on its station. That makes the equality test in
// CloseUpStations succeed on later steps and stops the ship from stepping back and forth across
// the mark.
constexpr float kStationSnapMetres = 0.75f;

// Adds a half and truncates, which rounds correctly for headings of zero and above: 89.5 gives 90.
int NearestDegree(float degrees)
{
    return static_cast<int>(degrees + 0.5f);
}

} // namespace

// In the line formations a target station is where a member belongs on the axis, and its current
// station is where it is now. A reset makes the two equal at once; without one only the targets
// change, and CloseUpStations works off the difference over time.
void DIVISION_C::ComputeStations(bool reset)
{
    if (shipCount <= 0)
        return;
    if (formation == FORMATION_LINE_OF_BEARING || formation == FORMATION_COLUMN) {
        formationLength = static_cast<float>(shipCount - 1) * spacing;
        if (reset) {
            // The reference point moves to the middle between first and last ship. This must
            // happen before the loop, which overwrites those positions.
            slots[0].x = (slots[1].x + slots[shipCount].x) * 0.5f;
            slots[0].z = (slots[1].z + slots[shipCount].z) * 0.5f;
        }
        slots[0].stationOffsetX = 0.0f;
        slots[0].stationOffsetZ = 0.0f;
        float h = formationHeading / kDegreesPerRadian;
        for (int i = 1; i <= shipCount; ++i) {
            DivisionSlot& s = slots[i];
            // Stations are centred on slot 0 with slot 1 furthest ahead. Four ships at a spacing
            // of 500 have a length of 1500 and stations 750, 250, -250 and -750.
            float d = formationLength * 0.5f - static_cast<float>(i - 1) * spacing;
            s.targetStation = d;
            if (reset || shipCount == 1)
                s.currentStation = d;
            // Headings run clockwise from the z axis, hence sine for x and cosine for z.
            s.stationOffsetX = s.currentStation * sinf(h);
            s.stationOffsetZ = s.currentStation * cosf(h);
            s.x = slots[0].x + s.stationOffsetX;
            s.z = slots[0].z + s.stationOffsetZ;
            if (reset) {
                s.heading = slots[0].heading;
                if (Ship* ship = SlotShip(*this, i); ship && !predictionMode)
                    WriteShipFullDetail(*ship, currentSpeed, s.x, s.z, s.heading);
            }
        }
        return;
    }
    // Convoy: the offsets the ships have now are kept.
    slots[0].x = slots[1].x;
    slots[0].z = slots[1].z;
    slots[0].stationOffsetX = 0.0f;
    slots[0].stationOffsetZ = 0.0f;
    for (int i = 1; i <= shipCount; ++i) {
        DivisionSlot& s = slots[i];
        s.stationOffsetX = s.x - slots[1].x;
        s.stationOffsetZ = s.z - slots[1].z;
        s.heading = formationHeading;
        if (Ship* ship = SlotShip(*this, i); ship && !predictionMode)
            WriteShipFullDetail(*ship, currentSpeed, s.x, s.z, s.heading);
    }
}

void DIVISION_C::ComputeStationOffsets()
{
    if (formation != FORMATION_LINE_OF_BEARING && formation != FORMATION_COLUMN)
        return;
    float h = formationHeading / kDegreesPerRadian;
    for (int i = 1; i <= shipCount; ++i) {
        slots[i].stationOffsetX = slots[i].currentStation * sinf(h);
        slots[i].stationOffsetZ = slots[i].currentStation * cosf(h);
    }
}

void DIVISION_C::CloseUpStations()
{
    // A restation order stays pending while the division makes no way and is carried out on the
    // first step that moves.
    if (stepDistance <= 0.0)
        return;
    if (restationPending) {
        ComputeStations(restationFromScratch != 0);
        restationPending = 0;
    }
    float g = kStationClosingMs * stepTime;
    bool moved = false;
    for (int i = 1; i <= shipCount; ++i) {
        DivisionSlot& s = slots[i];
        if (s.currentStation == s.targetStation)
            continue;
        float difference = s.targetStation - s.currentStation;
        if (fabsf(difference) <= kStationSnapMetres) {
            // Snapping happens before the speed test, so the last small gap closes even when the
            // step is too slow for ordinary closing.
            s.currentStation = s.targetStation;
        } else if (g < stepDistance) {
            s.currentStation += difference > 0.0f ? g : -g;
            moved = true;
        }
    }
    if (moved)
        ComputeStationOffsets();
}

void DIVISION_C::SortMembersForHeading(float heading, int firstSlot)
{
    if (formation != FORMATION_LINE_OF_BEARING && formation != FORMATION_COLUMN)
        return;
    // The members must fit into the slots from firstSlot on, since the sort below touches that
    // whole block.
    if (firstSlot < 0 || shipCount <= 1 || firstSlot + shipCount > kDivisionSlots)
        return;
    // 0 z descending, 1 x descending, 2 z ascending, 3 x ascending
    int order;
    if (heading >= 315.0f || heading < 45.0f)
        order = 0;
    else if (heading < 135.0f)
        order = 1;
    else if (heading < 225.0f)
        order = 2;
    else
        order = 3;
    int degree = NearestDegree(heading);
    if ((order == 1 && degree == 90) || (order == 3 && degree == 270))
        return;
    // Strict comparisons, so ships level with each other keep their order and the sort stays
    // stable.
    auto before = [order](const DivisionSlot& a, const DivisionSlot& b) {
        switch (order) {
        case 0:
            return a.z > b.z;
        case 1:
            return a.x > b.x;
        case 2:
            return a.z < b.z;
        default:
            return a.x < b.x;
        }
    };
    int last = firstSlot + shipCount - 1;
    for (int pass = firstSlot; pass < last; ++pass) {
        for (int i = firstSlot; i < last - (pass - firstSlot); ++i) {
            if (before(slots[i + 1], slots[i])) {
                // The entire slot changes place, so station, position and ship index travel
                // together.
                DivisionSlot swap = slots[i];
                slots[i] = slots[i + 1];
                slots[i + 1] = swap;
            }
        }
    }
}

void DIVISION_C::ComputeBearingOfLine()
{
    if (shipCount <= 1)
        return;
    float dx = slots[shipCount].x - slots[1].x;
    float dz = slots[shipCount].z - slots[1].z;
    // Gives the direction from the last ship to the first, clockwise from the z axis. With the
    // first ship 100 m up the z axis from the last, dz is -100, the arctangent is -90 degrees, and
    // the result is 0.
    float degrees = -(atan2f(dz, dx) + kPi / 2.0f) * kDegreesPerRadian;
    while (degrees < 0.0f)
        degrees += 360.0f;
    while (degrees >= 360.0f)
        degrees -= 360.0f;
    formationHeading = degrees;
}

// The axis counts in both directions: with an axis of 270, a heading of 90 also makes a column.
// The formation is never changed back to a line of bearing here.
void DIVISION_C::CheckColumnFormation()
{
    int reference = NearestDegree(slots[0].heading);
    if (reference == NearestDegree(formationHeading)
        || reference == NearestDegree(Normalise(formationHeading - 180.0f)))
        formation = FORMATION_COLUMN;
}

void DIVISION_C::ReverseFormationIfOpposed()
{
    // Both headings lie on a circle, so the difference can exceed half a turn. 200 against 10
    // gives 190 and is opposed; 350 against 10 gives 340, really 20 apart, and is not.
    float e = (slots[0].heading - formationHeading) / kDegreesPerRadian;
    bool opposed = (e > kPi / 2.0f && e <= 3.0f * kPi / 2.0f) || (e >= -3.0f * kPi / 2.0f && e < -kPi / 2.0f);
    if (!opposed)
        return;
    formationHeading = Normalise(formationHeading + 180.0f);
    for (int i = 1; i <= shipCount; ++i) {
        // Turning the axis by 180 degrees and negating the stations cancel out, so no ship changes
        // its place on the water.
        slots[i].currentStation = -slots[i].currentStation;
        slots[i].targetStation = -slots[i].targetStation;
    }
    // The ship furthest ahead on the new axis leads. The sort does not reorder an axis of exactly
    // 090 or 270, so the order is reversed here rather than left to it.
    for (int i = 1, j = shipCount; i < j; ++i, --j) {
        DivisionSlot swap = slots[i];
        slots[i] = slots[j];
        slots[j] = swap;
    }
    ComputeStationOffsets();
}
