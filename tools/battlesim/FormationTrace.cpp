/*
 * Tracks how far the ships of each division stray from their stations and prints the result.
 * AfterStep raises running maxima per side and division on every call, but prints only when the
 * whole game minute changes. Finish reports those maxima, so it depends on earlier AfterStep
 * calls, and adds a heading error measured at the moment it runs. Divisions without ships are
 * passed over in both.
 */
#include "FormationTrace.h"

#include "base/Units.h"
#include "battle/GameWorld.h"
#include "divisions/Division.h"

#include <cmath>
#include <cstdio>

namespace {

// Largest distance of a member ship from its target station on the formation axis
// (line of bearing and column), or from its kept offset (convoy).
float StationError(const DIVISION_C& d)
{
    const GameWorld& w = World();
    // The angle runs from +z towards +x, which is why sine goes with x and cosine with z: at 90
    // degrees a targetStation of 500 lies 500 along x and 0 along z from slot 0.
    float h = d.formationHeading * kPi / 180.0f;
    float worst = 0.0f;
    // Slot 0 supplies the origin of the stations, so members start at 1. The second bound keeps a
    // large shipCount inside the slot array.
    for (int i = 1; i <= d.shipCount && i < kDivisionSlots; ++i) {
        const Ship* ship = w.GetShip(d.side, d.slots[i].shipIndex);
        // Ships skipped here cannot raise the worst distance; if none remain, the result is 0.
        if (!ship || ship->state != SHIPSTATE_NORMAL || ship->GetCurrentLOD()->PartCount() == 0)
            continue;
        const Vec3 root = ship->GetCurrentLOD()->RootPosition();
        float x, z;
        if (d.formation == FORMATION_CONVOY) {
            x = d.slots[0].x + d.slots[i].stationOffsetX;
            z = d.slots[0].z + d.slots[i].stationOffsetZ;
        } else {
            x = d.slots[0].x + d.slots[i].targetStation * sinf(h);
            z = d.slots[0].z + d.slots[i].targetStation * cosf(h);
        }
        float e = hypotf(root.x - x, root.z - z);
        if (e > worst)
            worst = e;
    }
    return worst;
}

} // namespace

void FormationTrace::AfterStep()
{
    const GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int n = 0; n < kDivisionsPerSide; ++n) {
            const DIVISION_C& d = divisions[side][n];
            if (d.shipCount <= 0)
                continue;
            float e = StationError(d);
            if (e > largestError[side][n])
                largestError[side][n] = e;
            // Sampled only while the first leg has not started, so this maximum can never exceed
            // largestError.
            if (!d.IsFirstLegStarted() && e > largestStraightError[side][n])
                largestStraightError[side][n] = e;
        }
    }
    // The cast drops the fraction, so 12.9 still counts as minute 12. Since lastMinute starts at
    // -1, the first call in minute 0 prints too.
    int minute = static_cast<int>(w.elapsedMinutes);
    if (minute == lastMinute)
        return;
    lastMinute = minute;
    for (int side = 0; side < 2; ++side) {
        for (int n = 0; n < kDivisionsPerSide; ++n) {
            const DIVISION_C& d = divisions[side][n];
            if (d.shipCount <= 0)
                continue;
            printf("formation: %02d:%02d:%02d side %d div %d ships %d %s heading %05.1f axis %05.1f speed %.2f "
                   "leg %d station error %.2f\n",
                w.hours, w.minutes, static_cast<int>(w.seconds), side, n, d.shipCount,
                d.IsFirstLegStarted() ? "turning" : "straight", d.GetReferenceHeading(), d.formationHeading,
                d.currentSpeed, d.currentLeg, StationError(d));
        }
    }
}

void FormationTrace::Finish() const
{
    const GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int n = 0; n < kDivisionsPerSide; ++n) {
            const DIVISION_C& d = divisions[side][n];
            if (d.shipCount <= 0)
                continue;
            float worstHeadingError = 0.0f;
            for (int i = 1; i <= d.shipCount && i < kDivisionSlots; ++i) {
                const Ship* ship = w.GetShip(side, d.slots[i].shipIndex);
                // Unlike in StationError, the ship's state is not tested, so a ship outside the
                // normal state still counts while its model has parts.
                if (!ship || ship->GetCurrentLOD()->PartCount() == 0)
                    continue;
                float e = fabsf(ship->GetCurrentLOD()->PartYaw(0) - d.GetReferenceHeading());
                // Takes the shorter way round the circle: 350 against 10 differs by 340, which
                // becomes 20.
                if (e > 180.0f)
                    e = 360.0f - e;
                if (e > worstHeadingError)
                    worstHeadingError = e;
            }
            printf("formation: side %d div %d ends %s on %05.1f, ships off it by %.2f degrees, "
                   "largest station error %.2f m running straight, %.2f m in all\n",
                side, n, d.IsFirstLegStarted() ? "turning" : "straight", d.GetReferenceHeading(), worstHeadingError,
                largestStraightError[side][n], largestError[side][n]);
        }
    }
}
