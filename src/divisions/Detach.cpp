// Detaching a ship from its division into a division of its own.

#include <cstdio>

#include "core/Replay.h"
#include "core/Utilities.h"
#include "divisions/DivisionInternal.h"
#include "divisions/TurnPlots.h"
#include "platform/Log.h"

using namespace divisionstep;

// When set, DetachShipFromItsDivision breaks up an AI division from the given ship to the tail
// instead of detaching that ship alone.
uint8_t detachAfterCollision = 0;

namespace {

// Re-initialises a division in place, keeping who commands it and what it was told to do.
void ReinitKeepingCommand(DIVISION_C& d, float heading)
{
    // Init zeroes the whole record, so what must survive is copied out first. Init then gathers
    // the members again from the ships that carry this division number.
    uint8_t ai = d.aiControlled;
    int32_t mission = d.mission;
    int32_t orders = d.orders;
    int side = d.side, number = d.number;
    char name[32];
    snprintf(name, sizeof name, "Div %d", number + 1);
    d.Init(side, number, name, -1, FORMATION_LINE_OF_BEARING, heading, 0.0f);
    d.aiControlled = ai;
    d.mission = mission;
    d.orders = orders;
}

} // namespace

// Slot k counts from 1. courseMode 1 starts the new division on the heading in value, 2 orders a
// turn to that course, and 3 orders a turn by that many degrees from the heading the ship left
// with.
int DIVISION_C::DetachShipFromDivision(int k, float value, int courseMode, float speed, int leadTurnState,
                                       int newMission, int newOrders)
{
    if (predictionMode || k < 1 || k > shipCount)
        return -1;
    GameWorld& w = game.world;
    Ship* ship = SlotShip(*this, k);
    if (!ship)
        return -1;
    const int mySide = side;
    const int myNumber = number;
    // A ship alone in its division keeps the number: the record is set up afresh in place, the
    // division count stays as it is and the result is -1.
    int newNumber = myNumber;
    if (shipCount > 1) {
        int highest = -1;
        for (int i = 0; i < w.shipCount[mySide] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[mySide][i];
            if (s && s->inUse && s->division > highest)
                highest = s->division;
        }
        // Gaps are not reused: with ships in divisions 0, 1 and 4 the new number is 5.
        newNumber = highest + 1;
        if (newNumber >= kDivisionsPerSide) {
            LogError("Cannot detach ship. MAX_DIVISIONS exceeded.", "DetachShipFromDivision");
            return -1;
        }
        w.divisionCount[mySide] += 1;
        RecordReplayEvent(7, ship, nullptr);
    }

    // Must be worked out before RemoveMember moves the later slots down, since slot k then holds
    // another ship.
    restationFromScratch = (k == 1 || k == shipCount) && slots[k].currentStation == slots[k].targetStation ? 1 : 0;
    // These copies are needed below because RemoveMember shifts the slots and, for a lone ship,
    // Init clears this very record.
    const int rememberedTurnState = slots[k].turnState;
    const int rememberedDirection = slots[k].activeTurnDirection;
    const uint8_t rememberedAi = aiControlled;
    const int rememberedMission = mission;
    const int rememberedOrders = orders;
    const bool hadStartedLeg = legStarted[0] != 0;
    const int strategy = turnStrategy;
    const int legDirection = turnDirection[0];
    const float referenceHeading = slots[0].heading;
    const int membersBefore = shipCount;
    // Init collects members by this number, so it has to change before the new division is set up.
    ship->division = newNumber;

    float heading;
    if (membersBefore > 1) {
        if (turnStrategy == 1)
            RemoveShipPlotOf(mySide, myNumber, ship);
        heading = RemoveMember(k);
    } else {
        heading = slots[0].heading;
        RemoveShipPlotOf(mySide, myNumber, ship);
    }

    DIVISION_C& fresh = divisions[mySide][newNumber];
    char name[32];
    snprintf(name, sizeof name, "Div %d", newNumber + 1);
    // Init turns a one-ship division into a convoy, whatever formation is passed here.
    fresh.Init(mySide, newNumber, name, -1, FORMATION_LINE_OF_BEARING, courseMode == 1 ? value : heading, 0.0f);
    int result = newNumber == myNumber ? -1 : newNumber;
    if (membersBefore > 1 && shipCount == 0)
        return result;

    fresh.aiControlled = rememberedAi;
    // A mission of 14 and orders of 10 mean that the old division's values carry over.
    fresh.mission = newMission == 14 ? rememberedMission : newMission;
    fresh.orders = newOrders == 10 ? rememberedOrders : newOrders;
    // A negative speed leaves the ordered speed that Init took from the ship.
    if (speed >= 0.0f)
        fresh.SetOrderedSpeed(speed);

    if (fresh.CanAnyShipSteer()) {
        bool turned = false;
        if (courseMode == 2) {
            fresh.SetCourse(Normalise(value), false);
            turned = true;
        } else if (courseMode == 3) {
            fresh.SetCourse(Normalise(heading + value), false);
            turned = true;
        }
        if (turned && leadTurnState != 0)
            fresh.slots[1].legStatus[0] = leadTurnState;
    } else if (hadStartedLeg) {
        // A dead rudder keeps the ship turning the way it was turning.
        bool circling = false;
        // Direction 0 adds and any other subtracts: a reference heading of 90 gives a course of 95
        // or 85. In a division not using strategy 1, the ship's own turn state and direction
        // decide instead.
        if (strategy == 1) {
            fresh.SetCourse(Normalise(referenceHeading + (legDirection == 0 ? 5.0f : -5.0f)), false);
            circling = true;
        } else if (rememberedTurnState == 2) {
            fresh.SetCourse(Normalise(fresh.slots[0].heading + (rememberedDirection == 0 ? 5.0f : -5.0f)), false);
            circling = true;
        }
        if (circling)
            fresh.slots[1].legStatus[0] = 2;
    }

    // Applies when a two-ship division loses one ship during a started leg: the leg was laid out
    // for two, so it is ended for the ship that remains. The flag limits this to calls made
    // through DetachShipFromItsDivision.
    if (detachingFromItsDivision && membersBefore > 1 && shipCount == 1 && hadStartedLeg) {
        if (turnStrategy == 1) {
            legStarted[0] = 0;
            RemoveTurnPlots(0);
            if (formation != FORMATION_CONVOY) {
                CheckColumnFormation();
                ComputeStationOffsets();
            }
            turnAngle[0] = 0.0f;
            if (!CanShipSteer(1)) {
                SetCourse(Normalise(slots[0].heading + (legDirection == 0 ? 5.0f : -5.0f)), false);
                slots[1].legStatus[0] = 2;
            }
        } else {
            // Read now, because the new Init further down wipes the slots.
            int headDirection = slots[1].activeTurnDirection;
            RemoveTurnPlots(0);
            // Relies on DropFirstLeg lowering currentLeg; the plots of each leg that becomes the
            // first are removed before the next drop.
            while (currentLeg > 0) {
                DropFirstLeg();
                RemoveTurnPlots(0);
            }
            RemoveTurnPlots(0);
            legStarted[0] = 0;
            ReinitKeepingCommand(*this, slots[1].heading);
            // The count is tested again because Init takes in ships in certain states only and may
            // have found none.
            if (shipCount == 1 && !CanShipSteer(1)) {
                SetCourse(Normalise(slots[1].heading + (headDirection == 0 ? 5.0f : -5.0f)), false);
                slots[1].legStatus[0] = 2;
            }
        }
    }
    return result;
}

int DetachShipFromItsDivision(Ship* ship, float value, int courseMode, float speed)
{
    if (!ship)
        return -1;
    for (int side = 0; side < 2; ++side) {
        for (int number = 0; number < kDivisionsPerSide; ++number) {
            DIVISION_C& d = divisions[side][number];
            // m counts from 0 while members sit in slots from 1, hence the m + 1 here and in the
            // detach calls.
            for (int m = 0; m < d.shipCount && m < kMaxDivisionShips; ++m) {
                if (side != ship->side || d.slots[m + 1].shipIndex != ship->index)
                    continue;
                // The former value is put back at the end, so a call made while the flag is
                // already set does not clear it.
                bool previous = detachingFromItsDivision;
                detachingFromItsDivision = true;
                int result = -1;
                if (!(detachAfterCollision && d.aiControlled)) {
                    result = d.DetachShipFromDivision(m + 1, value, courseMode, speed, 0, 14, 10);
                } else {
                    // The line breaks up behind the collided ship, each ship turning away at random.
                    for (int member = d.shipCount - 1; member >= m && member < d.shipCount; --member) {
                        // The caller's value and courseMode are not used here: each ship gets a
                        // relative turn of 30 degrees to one side or the other.
                        int r = RandomNumber() * 100 / 32768;
                        float turn = r < 50 ? 30.0f : -30.0f;
                        // Working from the tail keeps the lower indexes valid, since a removal
                        // moves only the slots behind it. With five ships and m = 2, members 4, 3
                        // and 2 leave in that order, and the last of these gives the result.
                        int number2 = d.DetachShipFromDivision(member + 1, turn, 3, speed, 0, 14, 10);
                        if (member == m)
                            result = number2;
                    }
                }
                detachingFromItsDivision = previous;
                return result;
            }
        }
    }
    return -1;
}
