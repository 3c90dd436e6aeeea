// The division's step: the reference point runs along the course or the turn
// circle, and every member ship's speed, position and heading is written from
// its slot. Ships do not steer themselves.

#include "base/Utilities.h"
#include "divisions/DivisionInternal.h"
#include "divisions/TurnPlots.h"

#include <cmath>
#include <cstdio>

using namespace divisionstep;

namespace divisionstep {

float stepTime = 0.0f;
bool stragglerRequested = false;
int stragglerShip = -1;

namespace {

struct SlotEvent {
    uint8_t set;
    int32_t kind; // 1 botched the turn or no steering at the turning point, 2 rudder jammed during or after a turn
    int32_t direction;
};
SlotEvent slotEvents[kDivisionSlots];

} // namespace

Ship* SlotShip(const DIVISION_C& d, int slot)
{
    if (slot < 0 || slot > d.shipCount || slot >= kDivisionSlots)
        return nullptr;
    return Battle().GetShip(d.side, d.slots[slot].shipIndex);
}

const ShipClassData* ClassRow(int classIndex)
{
    const BattleContext& w = Battle();
    if (classIndex < 0 || classIndex >= w.shipClassCount)
        return nullptr;
    return &w.shipClasses[classIndex];
}

void WriteShip(Ship& ship, float speed, float x, float z, float heading)
{
    ship.speed = speed;
    PartModel* model = ship.GetCurrentLOD();
    if (!model || model->PartCount() == 0)
        return;
    Vec3 p = model->RootPosition();
    p.x = x;
    p.z = z;
    model->SetRootPosition(p);
    model->SetPartYaw(0, heading);
}

void WriteShipFullDetail(Ship& ship, float speed, float x, float z, float heading)
{
    ship.speed = speed;
    PartModel* full = ship.lods[0];
    if (!full || full->PartCount() == 0)
        return;
    Vec3 p = full->RootPosition();
    p.x = x;
    p.z = z;
    full->SetRootPosition(p);
    full->SetPartYaw(0, heading);
}

bool ShipPosition(const Ship& ship, float& x, float& z, float& heading)
{
    const PartModel* model = ship.GetCurrentLOD();
    if (!model || model->PartCount() == 0)
        return false;
    Vec3 p = model->RootPosition();
    x = p.x;
    z = p.z;
    heading = model->PartYaw(0);
    return true;
}

} // namespace divisionstep

bool IsPredictionMode()
{
    return predictionMode != 0;
}

namespace {

// A ship drifting after a collision moves along its own heading and is otherwise left alone.
bool DriftAfterCollision(Ship& ship)
{
    if (ship.collisionTimer < 0.0f)
        return false;
    PartModel* model = ship.GetCurrentLOD();
    if (model && model->PartCount() > 0) {
        float h = model->PartYaw(0) / kDegreesPerRadian;
        Vec3 p = model->RootPosition();
        p.x += stepTime * ship.speed * sinf(h);
        p.z += stepTime * ship.speed * cosf(h);
        model->SetRootPosition(p);
    }
    return true;
}

// Writes the member ship from its slot unless it drifts or sinks.
void WriteMember(DIVISION_C& d, int i)
{
    if (predictionMode)
        return;
    Ship* ship = SlotShip(d, i);
    if (!ship || DriftAfterCollision(*ship) || ship->state == SHIPSTATE_SINKING)
        return;
    WriteShip(*ship, d.currentSpeed, d.slots[i].x, d.slots[i].z, d.slots[i].heading);
}

bool InTargetBox(const DivisionSlot& slot, int side)
{
    const BattleContext& w = Battle();
    float dx = slot.x - w.targetBoxCentre[side].x;
    float dz = slot.z - w.targetBoxCentre[side].z;
    return sqrtf(dx * dx + dz * dz) < w.targetBoxSize[side];
}

} // namespace

void DIVISION_C::RefreshSteering()
{
    slots[0].canSteer = 1;
    for (int i = 1; i <= shipCount; ++i) {
        if (predictionMode) {
            slots[i].canSteer = 1;
            continue;
        }
        slots[i].canSteer = CanShipSteer(i) ? 1 : 0;
        if (!slots[i].canSteer) {
            evasiveSteering = 0;
            for (int j = 1; j <= shipCount; ++j) {
                if (Ship* ship = SlotShip(*this, j))
                    ship->evasiveSteering = 0;
            }
        }
    }
}

void DIVISION_C::AdvanceStraight()
{
    float h = slots[0].heading / kDegreesPerRadian;
    slots[0].x += static_cast<float>(stepDistance) * sinf(h);
    slots[0].z += static_cast<float>(stepDistance) * cosf(h);
    CloseUpStations();
    for (int i = 1; i <= shipCount; ++i) {
        if (!predictionMode) {
            Ship* ship = SlotShip(*this, i);
            if (ship && DriftAfterCollision(*ship))
                continue;
        }
        slots[i].x = slots[0].x + slots[i].stationOffsetX;
        slots[i].z = slots[0].z + slots[i].stationOffsetZ;
        WriteMember(*this, i);
    }
}

void DIVISION_C::FinishTogetherTurn()
{
    slots[0].heading = Normalise(legStartHeading[0] + turnAngle[0]);
    legStarted[0] = 0;
    RemoveTurnPlots(0);
    if (formation != FORMATION_CONVOY) {
        CheckColumnFormation();
        ComputeStationOffsets();
    }
    turnAngle[0] = 0.0f;
}

void DIVISION_C::AdvanceOnApproach(int i, int k)
{
    DivisionSlot& s = slots[i];
    if (predictionMode || k == 0 || s.canSteer || s.legStatus[k - 1] != 3) {
        float h = legStartHeading[k] / kDegreesPerRadian;
        s.x = s.legStartX[k] + legProgress[k] * sinf(h);
        s.z = s.legStartZ[k] + legProgress[k] * cosf(h);
        s.legStatus[k] = 1;
        s.turnState = 1;
        s.activeTurnDirection = turnDirection[k];
        return;
    }
    slotEvents[i] = SlotEvent { 1, 2, turnDirection[k - 1] };
}

void DIVISION_C::AdvanceOnArc(int i, int k)
{
    DivisionSlot& s = slots[i];
    if (predictionMode || (s.canSteer && !s.failsTurn) || s.legStatus[k] != 1) {
        if (!predictionMode && s.steeringBreakdown[k]) {
            if (Ship* ship = SlotShip(*this, i))
                ApplyRudderCriticalHit(*ship);
            RefreshSteering();
            s.steeringBreakdown[k] = 0;
        }
        float a = (legProgress[k] - s.turnStartDistance[k]) / turnRadius[k];
        if (turnDirection[k] == 0)
            a = -a;
        float rx = radiusVectorX[k], rz = radiusVectorZ[k];
        s.x = turnCentreX[k] + rx * cosf(a) - rz * sinf(a);
        s.z = turnCentreZ[k] + rx * sinf(a) + rz * cosf(a);
        s.heading = Normalise(legStartHeading[k] - a * kDegreesPerRadian);
        s.legStatus[k] = 2;
        s.turnState = 2;
        s.activeTurnDirection = turnDirection[k];
        return;
    }
    slotEvents[i] = SlotEvent { 1, 1, turnDirection[k] };
}

void DIVISION_C::AdvanceAfterTurn(int i, int k)
{
    DivisionSlot& s = slots[i];
    if (!predictionMode && !s.canSteer && s.legStatus[k] == 3 && !slotEvents[i].set) {
        slotEvents[i] = SlotEvent { 1, 2, turnDirection[k] };
        return;
    }
    float h = orderedHeading[k] / kDegreesPerRadian;
    float run = legProgress[k] - s.turnEndDistance[k];
    s.x = legEndX[k] + run * sinf(h);
    s.z = legEndZ[k] + run * cosf(h);
    s.heading = orderedHeading[k];
    s.legStatus[k] = 3;
    s.turnState = 3;
    s.activeTurnDirection = turnDirection[k];
}

bool DIVISION_C::IsRemote() const
{
    const Ship* recorded = Battle().GetShip(side, slots[0].shipIndex);
    return recorded && recorded->controller == 2;
}

// The peer commands the division: each member runs on along its own heading at its own speed.
void DIVISION_C::MoveRemoteMembers(float dt)
{
    for (int i = 1; i <= shipCount; ++i) {
        Ship* ship = SlotShip(*this, i);
        PartModel* model = ship ? ship->GetCurrentLOD() : nullptr;
        if (!model || model->PartCount() == 0)
            continue;
        float h = model->PartYaw(0) / kDegreesPerRadian;
        Vec3 p = model->RootPosition();
        p.x += dt * ship->speed * sinf(h);
        p.z += dt * ship->speed * cosf(h);
        model->SetRootPosition(p);
    }
}

void DIVISION_C::ReportMemberStatus()
{
    for (int i = 1; i <= shipCount; ++i) {
        if (Ship* ship = SlotShip(*this, i))
            ReportShipStatus(ship);
    }
}

// A transport that has slowed down inside its side's target box has delivered its cargo.
void DIVISION_C::MarkTransportsDelivered()
{
    for (int i = 1; i <= shipCount; ++i) {
        Ship* ship = SlotShip(*this, i);
        if (ship && ship->transportTask == 1 && InTargetBox(slots[i], side))
            ship->transportTask = -1;
    }
}

void DIVISION_C::RunStraight()
{
    if (!predictionMode && !aiControlled && currentSpeed <= 10.0f * kKnotsToMs)
        MarkTransportsDelivered();
    AdvanceStraight();
}

// On the turn's first step a member with jammed steering, or one that botches the turn, leaves the division.
void DIVISION_C::DetachMembersFailingTogetherTurn()
{
    for (int i = shipCount; i >= 1; --i) {
        DivisionSlot& s = slots[i];
        Ship* ship = SlotShip(*this, i);
        if (!ship)
            continue;
        if (!s.canSteer && s.legStatus[0] == 1) {
            if (shipCount > 1) {
                PostReport(5, ship, 0);
                snprintf(ship->rudderJamText, sizeof ship->rudderJamText, "Center");
                DetachShipFromDivision(i, 0.0f, 0, -99999.0f, 0, 14, 10);
            } else {
                AdvanceStraight();
                FinishTogetherTurn();
            }
        } else if (s.canSteer && s.failsTurn && s.legStatus[0] == 1) {
            s.failsTurn = 0;
            if (shipCount > 1) {
                PostReport(3, ship, 0);
                int draw = RandomNumber() * 2 / 32768;
                if (draw == 0)
                    DetachShipFromDivision(i, 0.0f, 0, -99999.0f, 0, 14, 10);
                else
                    DetachShipFromDivision(i, turnDirection[0] == 0 ? -10.0f : 10.0f, 3, -99999.0f, 0, 14, 10);
            }
        }
    }
}

// The reference point moves on round the turn circle; the angle turned so far, in radians.
float DIVISION_C::SwingReferenceOnArc()
{
    legProgress[0] += static_cast<float>(stepDistance);
    float a = legProgress[0] / turnRadius[0];
    if (turnDirection[0] == 0)
        a = -a;
    float rx = radiusVectorX[0], rz = radiusVectorZ[0];
    slots[0].x = turnCentreX[0] + rx * cosf(a) - rz * sinf(a);
    slots[0].z = turnCentreZ[0] + rx * sinf(a) + rz * cosf(a);
    return a;
}

// A hard turn may have broken a member's steering; the damage shows when the turn is over.
void DIVISION_C::BreakDownSteeringAfterHardTurn()
{
    for (int i = 1; i <= shipCount; ++i) {
        if (!slots[i].steeringBreakdown[0])
            continue;
        if (Ship* ship = SlotShip(*this, i))
            ApplyRudderCriticalHit(*ship);
        RefreshSteering();
        slots[i].steeringBreakdown[0] = 0;
    }
}

// Members whose steering is gone leave the division turning on the same way; a one-ship
// division keeps circling instead. True when that one ship was set circling.
bool DIVISION_C::DetachMembersWithJammedRudders()
{
    bool oneShipCircling = false;
    int direction = turnDirection[0];
    for (int i = shipCount; i >= 1; --i) {
        if (slots[i].canSteer)
            continue;
        Ship* ship = SlotShip(*this, i);
        if (shipCount > 1) {
            if (ship) {
                PostReport(5, ship, 0);
                snprintf(ship->rudderJamText, sizeof ship->rudderJamText, "%s", direction == 0 ? "Starboard" : "Port");
            }
            DetachShipFromDivision(i, direction == 0 ? 5.0f : -5.0f, 3, -99999.0f, 2, 14, 10);
        } else {
            FinishTogetherTurn();
            SetCourse(Normalise(slots[0].heading + (direction == 0 ? 5.0f : -5.0f)), false);
            slots[1].legStatus[0] = 2;
            oneShipCircling = true;
        }
    }
    return oneShipCircling;
}

void DIVISION_C::EndTogetherTurn()
{
    if (!predictionMode && hardTurn[0])
        BreakDownSteeringAfterHardTurn();
    bool oneShipCircling = false;
    if (!predictionMode)
        oneShipCircling = DetachMembersWithJammedRudders();
    if (!oneShipCircling)
        FinishTogetherTurn();
}

// Every member keeps its station on the reference point and steers its heading.
void DIVISION_C::KeepMembersOnReference()
{
    for (int i = 1; i <= shipCount; ++i) {
        if (!predictionMode) {
            Ship* ship = SlotShip(*this, i);
            if (ship && DriftAfterCollision(*ship))
                continue;
        }
        slots[i].legStatus[0] = 2;
        slots[i].x = slots[0].x + slots[i].stationOffsetX;
        slots[i].z = slots[0].z + slots[i].stationOffsetZ;
        slots[i].heading = slots[0].heading;
        WriteMember(*this, i);
    }
}

// All ships turn at once: the reference point runs round the circle and the members keep their stations on it.
void DIVISION_C::RunSimultaneousTurn()
{
    if (!predictionMode)
        DetachMembersFailingTogetherTurn();
    // A one-ship division whose rudder failed may have finished the turn above.
    if (shipCount <= 0 || !legStarted[0])
        return;
    if (formation != FORMATION_CONVOY)
        formation = FORMATION_LINE_OF_BEARING;
    float a = SwingReferenceOnArc();
    ReverseFormationIfOpposed();
    SortMembersForHeading(formationHeading, 1);
    if (legProgress[0] < arcLength[0])
        slots[0].heading = Normalise(legStartHeading[0] - a * kDegreesPerRadian);
    else
        EndTogetherTurn();
    KeepMembersOnReference();
}

// Walks slot i through the legs it has finished, to the phase of the leg it is on.
void DIVISION_C::AdvanceColumnSlot(int i)
{
    DivisionSlot& s = slots[i];
    for (int k = 0; k < kTurnLegs - 1; ++k) {
        if (k >= 1 && i == 1)
            legProgress[k] += static_cast<float>(stepDistance);
        if (legProgress[k] < s.turnStartDistance[k]) {
            AdvanceOnApproach(i, k);
            return;
        }
        if (legProgress[k] < s.turnEndDistance[k]) {
            AdvanceOnArc(i, k);
            return;
        }
        if (k == currentLeg || k == kTurnLegs - 2) {
            // A column runs legs 0 to 5; leg 5 opens no further leg.
            if (k == currentLeg && k < kTurnLegs - 2 && i == 1 && nextLegOpen) {
                nextLegOpen = 0;
                OpenNextLeg();
            }
            AdvanceAfterTurn(i, k);
            return;
        }
        s.legStatus[k] = 3;
        if (!legStarted[k + 1]) {
            AdvanceAfterTurn(i, k);
            return;
        }
    }
}

// Members that botched the turn or whose steering failed on it leave the line.
void DIVISION_C::DetachMembersAfterSlotEvents()
{
    for (int i = shipCount; i >= 1; --i) {
        if (i > shipCount || i >= kDivisionSlots || !slotEvents[i].set)
            continue;
        SlotEvent event = slotEvents[i];
        Ship* ship = SlotShip(*this, i);
        if (slots[i].failsTurn) {
            slots[i].failsTurn = 0;
            if (shipCount > 1) {
                if (ship)
                    PostReport(3, ship, 0);
                int draw = RandomNumber() * 2 / 32768;
                if (draw == 0)
                    DetachShipFromDivision(i, 0.0f, 0, -99999.0f, 0, 14, 10);
                else
                    DetachShipFromDivision(i, event.direction == 0 ? -10.0f : 10.0f, 3, -99999.0f, 0, 14, 10);
            }
        } else if (shipCount > 1) {
            if (ship)
                PostReport(5, ship, 0);
            if (event.kind == 1) {
                if (ship)
                    snprintf(ship->rudderJamText, sizeof ship->rudderJamText, "Center");
                DetachShipFromDivision(i, 0.0f, 0, -99999.0f, 0, 14, 10);
            } else {
                if (ship)
                    snprintf(ship->rudderJamText, sizeof ship->rudderJamText, "%s",
                        event.direction == 0 ? "Starboard" : "Port");
                DetachShipFromDivision(i, event.direction == 0 ? 5.0f : -5.0f, 3, -99999.0f, 2, 14, 10);
            }
        }
    }
}

// Leg 0 ends when every slot has finished it; a later leg, plotted or running, becomes leg 0.
void DIVISION_C::EndFirstLegWhenAllFinished()
{
    bool finished = true;
    for (int i = 0; i <= shipCount; ++i) {
        if (slots[i].legStatus[0] != 3)
            finished = false;
    }
    if (!finished)
        return;
    formationHeading = orderedHeading[0];
    RemoveTurnPlots(0);
    turnAngle[0] = 0.0f;
    if (currentLeg > 0) {
        DropFirstLeg();
    } else {
        legStarted[0] = 0;
    }
    ComputeStationOffsets();
}

// The last member left starts again as a one-ship division on its present heading.
void DIVISION_C::RestartAsOneShipDivision()
{
    RemoveTurnPlots(0);
    while (currentLeg > 0) {
        DropFirstLeg();
        RemoveTurnPlots(0);
    }
    RemoveTurnPlots(0);
    DetachShipFromDivision(1, slots[1].heading, 1, -1.0f, 0, 14, 10);
}

// The ships follow the leader: each turns where the reference point turned.
void DIVISION_C::RunColumnTurn()
{
    for (int i = 0; i <= shipCount; ++i)
        slotEvents[i] = SlotEvent { 0, 0, 0 };
    legProgress[0] += static_cast<float>(stepDistance);
    for (int i = 0; i <= shipCount; ++i)
        AdvanceColumnSlot(i);
    if (!predictionMode)
        DetachMembersAfterSlotEvents();
    if (shipCount > 1)
        EndFirstLegWhenAllFinished();
    else if (shipCount == 1)
        RestartAsOneShipDivision();
    if (!predictionMode) {
        for (int i = 1; i <= shipCount; ++i)
            WriteMember(*this, i);
    }
}

// A member that lost its propulsion falls out of the line, turning off to one side.
void DIVISION_C::DetachStraggler()
{
    for (int i = shipCount; i >= 1; --i) {
        if (slots[i].shipIndex != stragglerShip)
            continue;
        PostReport(44, SlotShip(*this, i), 0);
        int draw = RandomNumber() * 2 / 32768;
        DetachShipFromDivision(i, draw == 0 ? 5.0f : -5.0f, 3, -1.0f, 0, mission, orders);
        break;
    }
}

void DIVISION_C::Update(float dt, bool prediction)
{
    if (shipCount <= 0)
        return;
    PredictionScope scope(prediction);
    stepTime = dt;
    stragglerRequested = false;
    stragglerShip = -1;

    if (!predictionMode && Battle().multiplayer && IsRemote()) {
        MoveRemoteMembers(dt);
        return;
    }

    RefreshSteering();
    UpdateSpeed(dt);
    if (!predictionMode)
        ReportMemberStatus();
    stepDistance = static_cast<double>(dt) * currentSpeed * (evasiveSteering ? 0.8 : 1.0);

    if (!legStarted[0])
        RunStraight();
    else if (turnStrategy == 1)
        RunSimultaneousTurn();
    else
        RunColumnTurn();

    if (!predictionMode && stragglerRequested && shipCount > 1)
        DetachStraggler();
}
