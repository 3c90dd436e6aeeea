// Detaching a ship into a division of its own.

#include "base/Utilities.h"
#include "divisions/Division.h"
#include "divisions/DivisionAI.h"
#include "ships/BattleContext.h"

#include <cmath>
#include <cstdio>

// While this is nonzero, DetachShipFromDivision refuses with -1, so a prediction cannot split a
// division.
uint8_t predictionMode = 0;

namespace {
// Set while DetachShipFromItsDivision runs.
bool detachingShip = false;
// Passed as the new mission or orders, these two values mean that the ship takes over what its old
// division had.
constexpr int kMissionKeep = 14;
constexpr int kOrdersKeep = 10;
} // namespace

// Moves the ship in slot k to a new division and returns its number, or -1 if refused or if the
// number did not change. courseMode 1 starts the new division on value, 2 turns it to value, 3
// turns it by value; other modes keep the ship's heading.
int DIVISION_C::DetachShipFromDivision(
    int k, float value, int courseMode, float speed, int leadTurnState, int newMission, int newOrders)
{
    if (predictionMode)
        return -1;
    if (k < 1 || k > shipCount || k >= kDivisionSlots)
        return -1;
    BattleContext& w = Battle();
    Ship* ship = w.GetShip(side, slots[k].shipIndex);
    if (!ship)
        return -1;

    int newNumber = number;
    // A ship that is already alone keeps its division number, and the division count does not
    // rise.
    if (shipCount > 1) {
        int highest = -1;
        for (const Ship* s : w.ships[side]) {
            if (s && s->inUse && s->division > highest)
                highest = s->division;
        }
        // One past the highest number in use: with divisions 0, 1 and 4 the new one is 5, and gaps
        // are not filled.
        newNumber = highest + 1;
        // Checked before the count, the ship or the slots are touched, so a refusal leaves
        // everything as it was.
        if (newNumber >= kDivisionsPerSide) {
            LogError("Cannot detach ship. MAX_DIVISIONS exceeded.", "DetachShipFromDivision");
            return -1;
        }
        w.divisionCount[side] += 1;
        Battle().RecordReplayEvent(REPLAY_DETACHED, ship, nullptr);
    }

    restationFromScratch = ((k == 1 || k == shipCount) && slots[k].currentStation == slots[k].targetStation) ? 1 : 0;
    // Read before RemoveMember and Init change the slots; the steering code further down depends
    // on these values.
    int rememberedTurnState = slots[k].turnState;
    int rememberedDirection = slots[k].activeTurnDirection;
    uint8_t rememberedAI = aiControlled;
    int rememberedMission = mission;
    int rememberedOrders = orders;
    // A one-ship division is set up again in place, so what it was doing is kept first.
    bool hadStartedLeg0 = legStarted[0] != 0;
    int rememberedStrategy = turnStrategy;
    int rememberedLeg0Direction = turnDirection[0];
    float rememberedReference = slots[0].heading;
    // Set before Init, which is handed the side and division number but no ship.
    ship->division = newNumber;

    float heading;
    if (shipCount > 1) {
        heading = RemoveMember(k);
    } else {
        heading = slots[0].heading;
        RemoveShipTurnPlot(k);
    }

    float newHeading = courseMode == 1 ? value : heading;
    char newName[32];
    snprintf(newName, sizeof newName, "Div %d", newNumber + 1);
    // For a ship that was alone this is the very object the method runs on, so Init overwrites its
    // own fields.
    DIVISION_C& fresh = divisions[side][newNumber];
    fresh.Init(side, newNumber, newName, -1, FORMATION_LINE_OF_BEARING, newHeading, 0.0f);
    if (shipCount == 0)
        return newNumber == number ? -1 : newNumber;

    fresh.aiControlled = rememberedAI;
    fresh.mission = newMission == kMissionKeep ? rememberedMission : newMission;
    fresh.orders = newOrders == kOrdersKeep ? rememberedOrders : newOrders;
    // A negative speed means that no speed is ordered.
    if (speed >= 0.0f)
        fresh.SetOrderedSpeed(speed);

    if (fresh.CanAnyShipSteer()) {
        if (courseMode == 2 || courseMode == 3) {
            fresh.SetCourse(courseMode == 2 ? value : NormalizeAngleFloat(heading + value), false);
            if (leadTurnState != 0)
                fresh.slots[1].legStatus[0] = leadTurnState;
        }
    } else if (hadStartedLeg0) {
        // A ship that cannot steer but was in a turn goes on turning the way it was: direction 0
        // adds 5 degrees, the other takes 5 off. From a reference of 358, direction 0 leads to 3.
        bool ordered = false;
        if (rememberedStrategy == 1) {
            fresh.SetCourse(
                NormalizeAngleFloat(rememberedReference + (rememberedLeg0Direction == 0 ? 5.0f : -5.0f)), false);
            ordered = true;
        } else if (rememberedTurnState == 2) {
            fresh.SetCourse(
                NormalizeAngleFloat(fresh.slots[0].heading + (rememberedDirection == 0 ? 5.0f : -5.0f)), false);
            ordered = true;
        }
        if (ordered)
            fresh.slots[1].legStatus[0] = 2;
    }

    // Deals with the single ship left behind in the middle of a turn. It applies only to calls
    // that come through DetachShipFromItsDivision, which sets detachingShip, and not when the
    // division was merely set up again in place.
    if (detachingShip && shipCount == 1 && legStarted[0] && newNumber != number) {
        if (turnStrategy == 1) {
            legStarted[0] = 0;
            RemoveTurnPlots(0);
            if (formation != FORMATION_CONVOY) {
                CheckColumnFormation();
                ComputeStationOffsets();
            }
            turnAngle[0] = 0.0f;
            // The turn has just been cancelled, but a ship that cannot steer keeps swinging, so it
            // gets a small turn the same way.
            if (!CanShipSteer(1)) {
                SetCourse(NormalizeAngleFloat(slots[0].heading + (turnDirection[0] == 0 ? 5.0f : -5.0f)), false);
                slots[1].legStatus[0] = 2;
            }
        } else {
            RemoveTurnPlots(0);
            // Each dropped leg takes its plots with it.
            while (currentLeg > 0) {
                DropFirstLeg();
                RemoveTurnPlots(0);
            }
            RemoveTurnPlots(0);
            legStarted[0] = 0;
            // Saved before Init sets this division up again, as the swing below still needs it.
            int direction = slots[1].activeTurnDirection;
            char ownName[32];
            snprintf(ownName, sizeof ownName, "Div %d", number + 1);
            Init(side, number, ownName, -1, FORMATION_LINE_OF_BEARING, slots[1].heading, 0.0f);
            if (shipCount >= 1 && !CanShipSteer(1)) {
                SetCourse(NormalizeAngleFloat(slots[1].heading + (direction == 0 ? 5.0f : -5.0f)), false);
                slots[1].legStatus[0] = 2;
            }
        }
    }
    return newNumber == number ? -1 : newNumber;
}

// Finds the ship by side and index and detaches it; -1 if no division holds it or the detach was
// refused. m counts from zero while slots count from one, hence the m + 1.
int DetachShipFromItsDivision(Ship* ship, float value, int courseMode, float speed, bool afterCollision)
{
    if (!ship)
        return -1;
    for (int side = 0; side < 2; ++side) {
        for (int d = 0; d < kDivisionsPerSide; ++d) {
            DIVISION_C& division = divisions[side][d];
            for (int m = 0; m < division.shipCount && m < kMaxDivisionShips; ++m) {
                if (division.side != ship->side || division.slots[m + 1].shipIndex != ship->index)
                    continue;
                detachingShip = true;
                int result = -1;
                // Without a collision, or in a division that the AI does not control, just the one
                // ship leaves.
                if (!(afterCollision && division.aiControlled)) {
                    result = division.DetachShipFromDivision(
                        m + 1, value, courseMode, speed, 0, kMissionKeep, kOrdersKeep);
                } else {
                    // The line behind the collided ship breaks up, each ship turning away at random.
                    int oldCount = division.shipCount;
                    int j = 0;
                    // Works from the tail forward, so removals do not move the ships still to be
                    // handled. With five ships and m = 2, slots 5, 4 and 3 leave in that order.
                    for (int member = oldCount - 1; member >= m; --member, ++j) {
                        float turn = RandomNumber() * 100 / 32768 < 50 ? 30.0f : -30.0f;
                        // Looked up before the detach, since the slot may hold another ship or
                        // none afterwards.
                        const Ship* moved = Battle().GetShip(side, division.slots[member + 1].shipIndex);
                        int number
                            = division.DetachShipFromDivision(member + 1, turn, 3, speed, 0, kMissionKeep, kOrdersKeep);
                        if (j < kDivisionAIScheduleSize) {
                            // A refused detach (-1) leaves the ship in its division: schedule that one,
                            // never a division number of -1.
                            int scheduled = number >= 0 ? number : (moved ? moved->division : -1);
                            if (scheduled >= 0 && scheduled < kDivisionsPerSide)
                                divisionAISchedule[j] = { side, scheduled };
                            else
                                divisionAISchedule[j] = { -1, -1 };
                            divisionAIScheduleOrder[j] = j;
                        }
                        // The ship asked for is the last to go, and its new division is what the
                        // caller gets.
                        if (member == m)
                            result = number;
                    }
                    divisionAIDecisionPosition = m + 1;
                    divisionAIScheduleLength = oldCount + 1;
                }
                // Cleared on the one way out after it was set; left on, it would make later direct
                // detaches act on the ship left behind.
                detachingShip = false;
                return result;
            }
        }
    }
    return -1;
}
