// Division speed: one speed for all members, held down by the slowest ship
// and changed at the rates of the members' acceleration classes.

#include "divisions/DivisionInternal.h"
#include "divisions/TurnTables.h"

#include <cmath>

using namespace divisionstep;

namespace {

// Seconds between repeated reports that a member is slowing the division.
constexpr float kSlowingReportSeconds = 240.0f;

float Rate(int grade)
{
    return SpeedChangeRate(grade);
}

// Rounds a speed that is not negative to the nearest whole number, so 7.6 gives 8; comparing whole
// values keeps tiny differences from counting as a loss of speed.
int WholeMs(float speed)
{
    return static_cast<int>(speed + 0.5f);
}

float slowingReportTimer = 0.0f;

} // namespace

// Only stores the order, held to 0 to 40; UpdateSpeed brings currentSpeed towards it over later
// steps.
void DIVISION_C::SetOrderedSpeed(float speedMs)
{
    if (speedMs < 0.0f)
        speedMs = 0.0f;
    if (speedMs > 40.0f)
        speedMs = 40.0f;
    orderedSpeed = speedMs;
}

// The weakest member decides: each grade comes from the ship's class, is lowered for lost
// flotation, and the smallest is returned. With 40 of 100 float points left the loss is 0.6, which
// takes 2 off the grade. If no member has a class row the result is 19.
int DIVISION_C::GetAccelerationGrade() const
{
    int result = 19;
    bool any = false;
    for (int i = 1; i <= shipCount; ++i) {
        const ShipClassData* row = ClassRow(slots[i].classIndex);
        if (!row)
            continue;
        // A class outside 0 to 9 is read as 0, which keeps the table index valid.
        int cls = row->accelerationClass >= 0 && row->accelerationClass < 10 ? row->accelerationClass : 0;
        int g = kAccelerationStepByRating[cls];
        const Ship* ship = SlotShip(*this, i);
        if (ship && row->floatPoints > 0.0f) {
            float loss = 1.0f - ship->flotation / row->floatPoints;
            if (loss >= 0.26f && loss < 0.5f)
                g -= 1;
            else if (loss >= 0.5f && loss < 0.75f)
                g -= 2;
            else if (loss >= 0.75f && loss < 1.0f)
                g -= 3;
        }
        if (g < 0)
            g = 0;
        if (!any || g < result)
            result = g;
        any = true;
    }
    return result;
}

// The gain in speed over dt, halved while leg 0 is started, that is, during a turn.
float DIVISION_C::GetAcceleration(float dt) const
{
    return dt * Rate(GetAccelerationGrade()) * (legStarted[0] ? 0.5f : 1.0f);
}

// Uses the stored lowest class, held to 0 to 9, and does not look at the members' damage.
float DIVISION_C::GetDeceleration(float dt) const
{
    int cls = lowestAccelerationClass;
    if (cls < 0)
        cls = 0;
    if (cls > 9)
        cls = 9;
    return dt * Rate(kDecelerationStepByRating[cls]);
}

// Finds the slowest member's limit, stores it as maxSpeed, picks targetSpeed under it and then
// moves currentSpeed one step. Update calls it before working out stepDistance, so the new speed
// already counts in the same step.
void DIVISION_C::UpdateSpeed(float dt)
{
    if (kind == 6 || shipCount <= 0)
        return;
    if (shipCount == 1) {
        if (const Ship* ship = SlotShip(*this, 1))
            fullSpeed = ship->GetMaxSpeed(nullptr, true);
    }
    int fullWhole = WholeMs(fullSpeed);
    float slowest = fullSpeed;
    int slowestSlot = 0;
    bool slowestReduced = false;
    for (int i = 1; i <= shipCount; ++i) {
        Ship* ship = SlotShip(*this, i);
        if (!ship)
            continue;
        ship->fallingBehind = 0;
        uint8_t reduced = 0;
        float s = ship->GetMaxSpeed(&reduced, true);
        int whole = WholeMs(s);
        // Comparing with the last whole value posts the report when the limit changes, not on
        // every step.
        if (!predictionMode && side == Battle().playerSide && whole < fullWhole && reduced
            && whole != ship->lastMaxSpeed)
            PostReport(25, ship, static_cast<int>(s / kKnotsToMs));
        // Slot 0 remains the answer when no member is below fullSpeed; on a tie the lower slot is
        // kept.
        if (s < slowest) {
            slowest = s;
            slowestSlot = i;
            slowestReduced = reduced != 0;
        }
        ship->lastMaxSpeed = whole;
    }
    maxSpeed = slowest;
    int maxWhole = WholeMs(maxSpeed);
    int orderedWhole = WholeMs(orderedSpeed);

    // A member whose engines stopped holds the division; a sea that stops every ship does not.
    bool engineLost = maxSpeed <= 0.0f && fullSpeed > 0.0f;
    // With a fullSpeed of 16, an AI division asks for the detachment once the slowest member is
    // below 12. Update acts on the request after the ships have moved.
    if ((aiControlled && 0.75f * fullSpeed > maxSpeed) || engineLost) {
        stragglerRequested = true;
        stragglerShip = slots[slowestSlot].shipIndex;
    }
    Ship* slowestShip = slowestSlot > 0 ? SlotShip(*this, slowestSlot) : nullptr;
    if (maxWhole < fullWhole && slowestShip)
        slowestShip->fallingBehind = 1;

    if (!predictionMode) {
        if (shipCount > 1 && orderedWhole > 0 && maxWhole < orderedWhole && slowestSlot > 0 && slowestReduced) {
            slowingReportTimer += dt;
            // Filling the timer on the first slowed step makes the report due at once; later ones
            // wait the full interval.
            if (!slowingReported) {
                slowingReported = 1;
                slowingReportTimer = kSlowingReportSeconds;
            }
            if (slowingReportTimer >= kSlowingReportSeconds) {
                slowingReportTimer = 0.0f;
                if (side == Battle().playerSide)
                    PostReport(10, slowestShip, 0);
            }
        } else {
            slowingReported = 0;
        }
    }

    targetSpeed = orderedSpeed;
    // A division above its limit first slows to that limit, even if the order is lower: at 12 with
    // a limit of 10 and an order of 5 the target is 10, and it becomes 5 once 10 is reached.
    if (currentSpeed > maxSpeed)
        targetSpeed = maxSpeed;
    if (targetSpeed > maxSpeed)
        targetSpeed = maxSpeed;

    if (currentSpeed == targetSpeed)
        return;
    // Small gaps are closed at once, and the clamps below stop a large step from passing the
    // target and swinging about it.
    if (fabsf(currentSpeed - targetSpeed) < 0.1f) {
        currentSpeed = targetSpeed;
    } else if (currentSpeed < targetSpeed) {
        currentSpeed += GetAcceleration(dt);
        if (currentSpeed > targetSpeed)
            currentSpeed = targetSpeed;
    } else {
        currentSpeed -= GetDeceleration(dt);
        if (currentSpeed < targetSpeed)
            currentSpeed = targetSpeed;
    }
}
