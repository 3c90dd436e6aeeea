// Turn legs: the orders that plot and start them, the lock that protects a
// leg being run, the geometry of a starting leg and the rolls for botched
// turns and broken steering.

#include "base/Utilities.h"
#include "divisions/DivisionInternal.h"
#include "divisions/TurnPlots.h"
#include "divisions/TurnTables.h"

#include <cmath>

using namespace divisionstep;

// 2 means that no direction has been ordered and the shorter way is used; 0 forces clockwise and 1
// counter-clockwise. PlotGetBackInLine sets it back to 2 after using it, SetCourse leaves it as it
// is.
int pendingTurnDirection = 2;

namespace {

// Turn-failure terms by crew rating level 0 to 5.
constexpr int kQualityTerm[6] = { 0, 0, 2, 0, -1, -2 };
// Positive terms raise the chance of a botched turn, negative ones lower it.
constexpr int kFatigueTerm[6] = { 0, 0, 0, 1, 2, 4 };
constexpr int kNightTrainingTerm[6] = { 0, 0, 2, 0, -1, -2 };

// A level outside the table adds nothing. Taking the array by reference makes the compiler insist
// on exactly six entries.
int LevelTerm(const int (&table)[6], int level)
{
    return level >= 0 && level < 6 ? table[level] : 0;
}

// 0 clockwise unless the shorter way round is counter-clockwise.
int ShorterWay(float c)
{
    // The angle is the difference of two headings in radians and may exceed half a turn. In
    // degrees, 270 and -90 both give counter-clockwise, 90 and -270 clockwise.
    bool counter = (fabsf(c) > kPi && c >= 0.0f) || (fabsf(c) <= kPi && c < 0.0f);
    return counter ? 1 : 0;
}

// Scales a random number below 32768 to 0 to 99; 16384 gives 50.
int Percent()
{
    return RandomNumber() * 100 / 32768;
}

} // namespace

bool DIVISION_C::CanShipSteer(int slot) const
{
    const Ship* ship = SlotShip(*this, slot);
    return ship && ship->steeringDamage <= 0 && !ship->steeringRepairing;
}

// False for a division without ships, whereas CanAllShipsSteer is then true.
bool DIVISION_C::CanAnyShipSteer() const
{
    for (int i = 1; i <= shipCount; ++i) {
        if (CanShipSteer(i))
            return true;
    }
    return false;
}

bool DIVISION_C::CanAllShipsSteer() const
{
    for (int i = 1; i <= shipCount; ++i) {
        if (!CanShipSteer(i))
            return false;
    }
    return true;
}

// The plotting methods below ask this first and silently ignore the order when it is true. Under
// strategy 1 the first leg alone decides. Otherwise a started leg stays locked until the status of
// slot 1 reads 3, and on leg kTurnLegs - 2 even after that.
bool DIVISION_C::IsTurnLocked() const
{
    if (turnStrategy == 1)
        return legStarted[0] != 0;
    if (!legStarted[currentLeg])
        return false;
    if (slots[1].legStatus[currentLeg] != 3)
        return true;
    return currentLeg == kTurnLegs - 2;
}

void DIVISION_C::SetTurnDirection(int direction)
{
    if (IsTurnLocked())
        return;
    turnDirection[currentLeg] = direction;
}

void DIVISION_C::SetTurnAngle(float degrees)
{
    if (IsTurnLocked())
        return;
    getBackInLinePlotted = 0;
    turnAngle[currentLeg] = degrees;
    // The first leg is measured from the division's present heading, a later one from the heading
    // on which the leg before it ends.
    float base = currentLeg == 0 ? slots[0].heading : legStartHeading[currentLeg];
    // The angle is always counted clockwise, whatever the turn direction. A turn of 90 degrees to
    // the left is therefore stored as 270, and PrepareTurnLeg converts it when it measures the
    // arc.
    orderedHeading[currentLeg] = Normalise(degrees + base);
}

// Angle and ordered heading move together, so their difference stays the heading from which the
// leg starts.
void DIVISION_C::IncreaseTurnAngle()
{
    if (IsTurnLocked())
        return;
    turnAngle[currentLeg] = Normalise(turnAngle[currentLeg] + 1.0f);
    orderedHeading[currentLeg] = Normalise(orderedHeading[currentLeg] + 1.0f);
}

void DIVISION_C::DecreaseTurnAngle()
{
    if (IsTurnLocked())
        return;
    turnAngle[currentLeg] = Normalise(turnAngle[currentLeg] - 1.0f);
    orderedHeading[currentLeg] = Normalise(orderedHeading[currentLeg] - 1.0f);
}

// Zero angle and the starting heading describe a leg that goes straight on. The direction and the
// hard-turn choice are kept.
void DIVISION_C::CancelPlot()
{
    if (IsTurnLocked())
        return;
    turnAngle[currentLeg] = 0.0f;
    orderedHeading[currentLeg] = currentLeg == 0 ? slots[0].heading : legStartHeading[currentLeg];
    RemoveTurnPlots(currentLeg);
}

void DIVISION_C::SetTurnStrategy(int strategy)
{
    if (IsTurnLocked())
        return;
    getBackInLinePlotted = 0;
    turnStrategy = strategy;
}

// The choice takes effect when the leg starts: it shortens the radius, doubles the failure chance
// and adds the risk of a steering breakdown.
void DIVISION_C::ToggleHardTurn()
{
    if (IsTurnLocked())
        return;
    hardTurn[currentLeg] = hardTurn[currentLeg] ? 0 : 1;
}

// Not subject to the turn lock. In prediction mode only the division's flag changes and the real
// ships are left alone.
void DIVISION_C::ToggleEvasiveSteering()
{
    evasiveSteering = evasiveSteering ? 0 : 1;
    if (predictionMode)
        return;
    for (int i = 1; i <= shipCount; ++i) {
        if (Ship* ship = SlotShip(*this, i))
            ship->evasiveSteering = evasiveSteering;
    }
}

// Plots a turn that brings the heading onto the formation axis or its reciprocal; it does not
// start it.
void DIVISION_C::PlotGetBackInLine(bool reciprocal)
{
    float h = (formationHeading - slots[0].heading) / kDegreesPerRadian;
    float g = (Normalise(formationHeading - 180.0f) - slots[0].heading) / kDegreesPerRadian;
    if (reciprocal)
        h = g;
    int direction;
    if (pendingTurnDirection == 2) {
        SetTurnStrategy(1);
        direction = ShorterWay(h);
    } else {
        direction = pendingTurnDirection;
        // With an ordered direction, an axis that lies the other way is exchanged for its
        // reciprocal. On heading 90 with axis 0 the difference is -90; ordered clockwise, the turn
        // goes to 180 instead, a difference of +90.
        if ((direction == 0 && h < 0.0f) || (direction == 1 && h > 0.0f))
            h = g;
        pendingTurnDirection = 2;
    }
    SetTurnDirection(direction);
    SetTurnAngle(Normalise(h * kDegreesPerRadian));
    // Has to come last, because SetTurnStrategy and SetTurnAngle both clear this flag.
    getBackInLinePlotted = 1;
}

void DIVISION_C::SetCourse(float heading, bool longWay)
{
    // From heading 300 to course 30 the difference is -270 degrees, so the shorter way is
    // clockwise and the angle becomes 90. Flipping the sign for the long way reverses the
    // direction only; the stored angle stays the clockwise one.
    float c = heading / kDegreesPerRadian - slots[0].heading / kDegreesPerRadian;
    if (longWay)
        c = -c;
    // An ordered direction overrides the choice between long and short way.
    SetTurnDirection(pendingTurnDirection == 2 ? ShorterWay(c) : pendingTurnDirection);
    SetTurnAngle(Normalise(heading - slots[0].heading));
    // Direction and angle must be set before this call, which computes the leg from them and locks
    // it.
    StartTurn();
}

void DIVISION_C::StartTurn()
{
    int leg = currentLeg;
    // A leg starts once; a second call must not roll the breakdowns again or reset the progress.
    if (legStarted[leg])
        return;
    legStarted[leg] = 1;
    nextLegOpen = leg < kTurnLegs - 1 ? 1 : 0;
    // Must precede PrepareTurnLeg, which chooses the pivot and the follower geometry by strategy.
    // A single ship has no followers that need turning points.
    if (shipCount == 1 && turnStrategy == 0)
        turnStrategy = 1;
    if (!predictionMode && aiControlled && Percent() < 50) {
        // Smoke off: the members stop laying smoke for the turn.
        for (int i = 1; i <= shipCount; ++i) {
            if (Ship* ship = SlotShip(*this, i))
                ship->makingSmoke = 0;
        }
    }
    PrepareTurnLeg();
    for (int i = 1; i <= shipCount; ++i) {
        slots[i].steeringBreakdown[leg] = 0;
        // One chance in a hundred for each slot, and only in a hard turn. The flag is merely
        // recorded here; no ship is damaged yet.
        if (hardTurn[leg] && Percent() == 0)
            slots[i].steeringBreakdown[leg] = 1;
    }
    MarkTurnPlotsRunning(firstPlot[leg], lastPlot[leg]);
}

// Percentage for one ship, to be compared with a roll of 0 to 99. The guide never fails.
int DIVISION_C::TurnFailureChance(int slot) const
{
    const Ship* ship = SlotShip(*this, slot);
    if (!ship || slots[slot].shipIndex == guideShip)
        return 0;
    // A sea that stops every ship leaves no top speed to compare with.
    float r = fullSpeed > 0.0f ? currentSpeed / fullSpeed : 0.0f;
    // At 0.95 of full speed the base is 3. Crew quality 2 adds 2 and fatigue 5 adds 4, making 9; a
    // night with training level 0 makes it 12, and a hard turn 24. A negative result simply never
    // succeeds against the roll.
    int chance = r >= 0.9f ? 3 : r >= 0.8f ? 2 : r >= 0.7f ? 1 : r >= 0.6f ? 0 : -1;
    chance += LevelTerm(kQualityTerm, ship->crewQuality) + LevelTerm(kFatigueTerm, ship->crewFatigue);
    if (Battle().isNight)
        chance += 3 + LevelTerm(kNightTrainingTerm, ship->nightTraining);
    if (hardTurn[currentLeg])
        chance *= 2;
    return chance;
}

void DIVISION_C::RollTurnFailures()
{
    // Returning here leaves the flags of an earlier roll as they are.
    if (predictionMode || aiControlled || !Battle().mistakenManeuvers)
        return;
    for (int i = 1; i <= shipCount; ++i) {
        slots[i].failsTurn = 0;
        if (!SlotShip(*this, i) || slots[i].shipIndex == guideShip)
            continue;
        slots[i].failsTurn = Percent() < TurnFailureChance(i) ? 1 : 0;
    }
}

// Grades each ship on the turning-circle table and lets the lowest grade set the radius for the
// whole division.
float DIVISION_C::ComputeTurnRadius() const
{
    int speedTerm = 0, sizeTerm = 0;
    if (lowestHandlingClass != 0) {
        sizeTerm = shipCount > 1 ? -1 : 0;
        float v = currentSpeed;
        if (v <= 0.0f)
            speedTerm = 0;
        else if (v <= 2.5722222f)
            speedTerm = 2;
        else if (v <= 5.1444445f)
            speedTerm = 1;
        else if (v <= 7.716667f)
            speedTerm = 0;
        else if (v <= 10.288889f)
            speedTerm = -1;
        else if (v <= 12.861112f)
            speedTerm = -2;
        else
            speedTerm = -3;
    }
    // Also the result when no slot has class data.
    int grade = 21;
    bool any = false;
    for (int i = 1; i <= shipCount; ++i) {
        const ShipClassData* row = ClassRow(slots[i].classIndex);
        if (!row)
            continue;
        // A rating outside the table is treated as 0, so the lookup stays in bounds.
        int handling = row->handlingClass >= 0 && row->handlingClass < 10 ? row->handlingClass : 0;
        int g = kTurnStepByRating[handling];
        const Ship* ship = SlotShip(*this, i);
        if (ship && row->floatPoints > 0.0f) {
            // Share of flotation lost. A ship of base grade 10 that has lost 0.6 drops to 8; at 11
            // m/s in company the terms are -2 and -1, leaving 5.
            float damage = 1.0f - ship->flotation / row->floatPoints;
            if (damage >= 0.26f && damage < 0.5f)
                g -= 1;
            else if (damage >= 0.5f && damage < 0.75f)
                g -= 2;
            else if (damage >= 0.75f && damage < 1.0f)
                g -= 3;
        }
        // The floor is applied before the speed and size terms, so at low speed a badly damaged
        // ship can still rise above 0.
        if (g < 0)
            g = 0;
        g += speedTerm + sizeTerm;
        if (!any || g < grade)
            grade = g;
        any = true;
    }
    // The terms can push the grade past either end, and it is used as an index next.
    if (grade < 0)
        grade = 0;
    if (grade > 21)
        grade = 21;
    float radius = kTurnCircleYards[grade] * kMetresPerYard;
    if (hardTurn[currentLeg])
        radius *= 0.75f;
    return radius;
}

void DIVISION_C::ComputeTurnCentre()
{
    int leg = currentLeg;
    // Under strategy 1 the division turns about a circle through its reference point, otherwise
    // about one through the leading ship.
    const DivisionSlot& pivot = turnStrategy == 1 ? slots[0] : slots[1];
    float h = pivot.heading / kDegreesPerRadian;
    float r = turnRadius[leg];
    float sign = turnDirection[leg] == 0 ? 1.0f : -1.0f;
    // The centre lies at right angles to the heading, on the right for clockwise. On heading 0
    // with radius 400 it is 400 further along x. The radius must have been computed already.
    turnCentreX[leg] = pivot.x + sign * r * cosf(h);
    turnCentreZ[leg] = pivot.z - sign * r * sinf(h);
    radiusVectorX[leg] = pivot.x - turnCentreX[leg];
    radiusVectorZ[leg] = pivot.z - turnCentreZ[leg];
}

void DIVISION_C::ComputeLegEnd()
{
    int leg = currentLeg;
    // Negative because a positive rotation in this x and z plane runs against the headings. With
    // heading 0, radius 400 and angle 90, the vector (-400, 0) from the centre turns into (0,
    // 400), so the leg ends 400 ahead and 400 to the right of its start.
    float a = -turnAngle[leg] / kDegreesPerRadian;
    float rx = radiusVectorX[leg], rz = radiusVectorZ[leg];
    legEndX[leg] = turnCentreX[leg] + rx * cosf(a) - rz * sinf(a);
    legEndZ[leg] = turnCentreZ[leg] + rx * sinf(a) + rz * cosf(a);
}

// Followers turn in succession where the leader turned, so each member's turn begins only after it
// has covered its distance to the leader. A ship 500 m astern with an arc of 628 m starts at 500
// and ends at 1128. Slot 0 gets the same figures.
void DIVISION_C::ComputeMemberTurnPoints()
{
    int leg = currentLeg;
    const DivisionSlot& head = slots[1];
    float h = head.heading / kDegreesPerRadian;
    for (int i = 0; i <= shipCount; ++i) {
        DivisionSlot& s = slots[i];
        float dx = s.stationOffsetX - head.stationOffsetX;
        float dz = s.stationOffsetZ - head.stationOffsetZ;
        float d = sqrtf(dx * dx + dz * dz);
        s.turnStartDistance[leg] = d;
        s.turnEndDistance[leg] = d + arcLength[leg];
        // The point lies on the leader's course line, even if the member itself is off to one
        // side.
        s.legStartX[leg] = head.x - d * sinf(h);
        s.legStartZ[leg] = head.z - d * cosf(h);
    }
}

void DIVISION_C::PrepareTurnLeg()
{
    int leg = currentLeg;
    // The order matters: the centre needs the radius, the leg end needs the centre, and the member
    // points need the arc length.
    turnRadius[leg] = ComputeTurnRadius();
    ComputeTurnCentre();
    legStartHeading[leg] = slots[1].heading;
    if (turnStrategy == 0)
        ComputeLegEnd();
    legProgress[leg] = 0.0f;
    // The stored angle is clockwise, so a counter-clockwise turn stored as 270 covers 90 degrees.
    // With radius 400 the arc is then about 628.
    float angle = turnDirection[leg] == 0 ? turnAngle[leg] : 360.0f - turnAngle[leg];
    // A leg of no angle has no arc, whichever way it was plotted.
    if (turnAngle[leg] == 0.0f)
        angle = 0.0f;
    arcLength[leg] = turnRadius[leg] * angle / kDegreesPerRadian;
    for (int i = 0; i <= shipCount; ++i)
        slots[i].legStatus[leg] = 1;
    if (turnStrategy == 0)
        ComputeMemberTurnPoints();
}

// Adds an unstarted leg behind the current one. It takes over direction and hard turn, begins on
// the heading the previous leg was ordered to, and goes straight on until an angle is set.
void DIVISION_C::OpenNextLeg()
{
    if (currentLeg >= kTurnLegs - 1)
        return;
    int previous = currentLeg++;
    int leg = currentLeg;
    legStarted[leg] = 0;
    hardTurn[leg] = hardTurn[previous];
    turnDirection[leg] = turnDirection[previous];
    turnAngle[leg] = 0.0f;
    legStartHeading[leg] = orderedHeading[previous];
    orderedHeading[leg] = orderedHeading[previous];
    // -1 marks a leg without plots.
    firstPlot[leg] = -1;
    lastPlot[leg] = -1;
}

void DIVISION_C::DropFirstLeg()
{
    if (currentLeg <= 0)
        return;
    // Moves every leg down by one. Ascending order is essential, since each entry must be read
    // before it is overwritten. A new per-leg field has to be added here too, or it would stay
    // with the wrong leg.
    for (int k = 0; k < currentLeg; ++k) {
        turnDirection[k] = turnDirection[k + 1];
        turnRadius[k] = turnRadius[k + 1];
        turnCentreX[k] = turnCentreX[k + 1];
        turnCentreZ[k] = turnCentreZ[k + 1];
        legEndX[k] = legEndX[k + 1];
        legEndZ[k] = legEndZ[k + 1];
        radiusVectorX[k] = radiusVectorX[k + 1];
        radiusVectorZ[k] = radiusVectorZ[k + 1];
        legProgress[k] = legProgress[k + 1];
        arcLength[k] = arcLength[k + 1];
        turnAngle[k] = turnAngle[k + 1];
        legStartHeading[k] = legStartHeading[k + 1];
        orderedHeading[k] = orderedHeading[k + 1];
        legStarted[k] = legStarted[k + 1];
        hardTurn[k] = hardTurn[k + 1];
        firstPlot[k] = firstPlot[k + 1];
        lastPlot[k] = lastPlot[k + 1];
        // Starts at 0 because the reference point carries leg data like the members.
        for (int i = 0; i <= shipCount && i < kDivisionSlots; ++i) {
            DivisionSlot& s = slots[i];
            s.legStartX[k] = s.legStartX[k + 1];
            s.legStartZ[k] = s.legStartZ[k + 1];
            s.turnStartDistance[k] = s.turnStartDistance[k + 1];
            s.turnEndDistance[k] = s.turnEndDistance[k + 1];
            s.legStatus[k] = s.legStatus[k + 1];
            s.steeringBreakdown[k] = s.steeringBreakdown[k + 1];
        }
    }
    // The vacated entry must not look started or keep plot numbers that now belong to the leg
    // below it.
    legStarted[currentLeg] = 0;
    firstPlot[currentLeg] = -1;
    lastPlot[currentLeg] = -1;
    // The index follows the shift, so it still refers to the same leg as before.
    currentLeg -= 1;
}
