/*
 * Builds a division's record from the ships of a side that carry its number, and keeps the values
 * derived from its members in step when one leaves. Slot 0 is the reference of the whole body,
 * while the members stand in slots 1 to shipCount. Init gathers and sorts the ships, then derives
 * stations, speed limits and the guide from them; RemoveMember closes the gap and derives again
 * what depends on who is present. Ships and classes are held as indexes and looked up in the
 * battle at each use, so the indexes must stay valid as long as the division does.
 */
#include "divisions/Division.h"

#include "base/MasterShipList.h"
#include "divisions/TurnPlots.h"
#include "platform/Log.h"
#include "ships/BattleContext.h"
#include "ships/ShipLimits.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

DIVISION_C divisions[2][kDivisionsPerSide];
DIVISION_C scratchDivisions[2][kDivisionsPerSide + 1];

namespace {

int NationFromText(const char* text, int fallback)
{
    // The position in this list is the nation code, so "KM" in either case gives 2; an unknown
    // text leaves the caller's fallback.
    static const char* const navies[4] = { "USN", "RN", "KM", "IJN" };
    for (int i = 0; i < 4; ++i) {
        if (strcasecmp(text, navies[i]) == 0)
            return i;
    }
    return fallback;
}

// Null for an index outside the class table, so callers test the result and pass over the member
// or use a default.
const ShipClassData* ClassRow(int classIndex)
{
    const BattleContext& w = Battle();
    if (classIndex < 0 || classIndex >= w.shipClassCount)
        return nullptr;
    return &w.shipClasses[classIndex];
}

} // namespace

void DIVISION_C::Clear()
{
    // Plain zero bytes suit a record without pointers or virtual methods. They do not make it
    // ready for use: guideShip becomes 0, which is a real ship index, until Init runs.
    memset(static_cast<void*>(this), 0, sizeof(DIVISION_C));
}

void ResetDivisions()
{
    BattleContext& w = Battle();
    for (int side = 0; side < 2; ++side) {
        for (DIVISION_C& d : divisions[side])
            d.Clear();
        w.divisionCount[side] = 0;
    }
    // Clearing the records does not release the plots, which are held in a table of their own.
    FreeTurnPlots();
}

// An empty division counts as success. When a member is missing from the master list, the result
// is false and the work stops halfway: the slots and shipCount are filled, but the kind, stations,
// speed limits and guide are not yet worked out.
bool DIVISION_C::Init(int sideValue, int numberValue, const char* nameText, int guideShipIndex, int formationCode,
    float heading, float spacingMetres)
{
    // Everything in the record is lost here, so nameText must not point at this record's own name.
    Clear();
    side = sideValue;
    number = numberValue;
    formation = formationCode;
    spacing = spacingMetres;
    formationHeading = heading;
    currentLeg = 0;
    orderedHeading[0] = formationHeading;
    firstPlot[0] = -1;
    lastPlot[0] = -1;
    holdFire = 1;
    // -1 stands for no target, because 0 is a real ship index.
    targetShip = -1;
    reservedAiTimers[0] = static_cast<float>((side * 10 + number) % 10);
    strength = 1.0f;
    snprintf(name, sizeof name, "%s", nameText ? nameText : "");
    clearance = 0.0f;

    BattleContext& w = Battle();
    if (side < 0 || side > 1)
        return false;
    int taken = 0;
    for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
        const Ship* ship = w.ships[side][i];
        if (!ship || ship->division != number)
            continue;
        if (ship->state != SHIPSTATE_NORMAL && ship->state != SHIPSTATE_SINKING
            && ship->state != SHIPSTATE_OUT_OF_ACTION)
            continue;
        // Ships beyond the tenth get no slot, although their own division number still names this
        // division.
        if (taken >= kMaxDivisionShips) {
            platform::DebugPrintf(
                "DIVISION_C::Init() - %s: more than %d ships; %s left out\n", name, kMaxDivisionShips, ship->name);
            continue;
        }
        DivisionSlot& slot = slots[taken];
        const PartModel* model = ship->GetCurrentLOD();
        // Without a model the position stays at the zeros left by Clear.
        if (model && model->PartCount() > 0) {
            slot.x = model->RootPosition().x;
            slot.z = model->RootPosition().z;
        }
        slot.heading = formationHeading;
        slot.shipIndex = i;
        slot.classIndex = FindShipClass(w.shipClasses, w.shipClassCount, ship->className);
        if (const ShipClassData* row = ClassRow(slot.classIndex)) {
            // Half the length plus half the beam, divided by 3 to give yards, then turned into
            // metres with a fixed margin. A length of 600 and a beam of 90 make 100 + 15 = 115
            // yards, about 105 metres, and so a clearance of about 151. The largest value among
            // the members is kept.
            float c = (row->length / 3.0f * 0.5f + row->beam / 3.0f * 0.5f) * kMetresPerYard + 45.72f;
            if (c > clearance)
                clearance = c;
        }
        ++taken;
    }
    shipCount = taken;
    if (taken == 0)
        return true;

    // The members still start at slot 0 here and are not yet sorted, so the speed comes from the
    // ship with the lowest index on the side.
    const Ship* first = w.ships[side][slots[0].shipIndex];
    currentSpeed = first->speed;
    orderedSpeed = first->speed;
    if (shipCount == 1)
        formation = FORMATION_CONVOY;
    SortMembersForHeading(formationHeading, 0);
    // Moves the sorted members up by one, last first so that none is overwritten. Slot 0 keeps a
    // copy of the leading member and becomes the reference; ten ships fill slots 1 to 10, the end
    // of the array.
    for (int i = shipCount; i > 0; --i)
        slots[i] = slots[i - 1];
    // The speed records are refreshed once the members sit in their own slots.
    UpdateSpeed(0.0f);

    if (const ShipClassData* row = ClassRow(slots[1].classIndex))
        nation = NationFromText(row->navy, nation);

    // The loop goes on after a failure, so every missing ship is logged and not just the first.
    bool allFound = true;
    for (int i = 1; i <= shipCount; ++i) {
        slots[i].masterListIndex = FindShipInMasterShipList(slots[i].shipIndex);
        if (slots[i].masterListIndex < 0)
            allFound = false;
    }
    slots[0].masterListIndex = slots[1].masterListIndex;
    if (!allFound)
        return false;
    ComputeDivisionKind();

    if (formation == FORMATION_LINE_OF_BEARING)
        ComputeBearingOfLine();
    ComputeStations(true);
    // A column keeps strategy 0 from Clear.
    if (formation == FORMATION_CONVOY || formation == FORMATION_LINE_OF_BEARING)
        turnStrategy = 1;

    lowestAccelerationClass = 10;
    lowestHandlingClass = 10;
    for (int i = 1; i <= shipCount; ++i) {
        if (const ShipClassData* row = ClassRow(slots[i].classIndex)) {
            if (row->accelerationClass < lowestAccelerationClass)
                lowestAccelerationClass = row->accelerationClass;
            if (row->handlingClass < lowestHandlingClass)
                lowestHandlingClass = row->handlingClass;
        }
    }
    ComputeOptGunneryRange();

    // The slowest member sets the pace, each held to what the sea state allows its type. A ship of
    // 32 knots under a limit of 28 counts as 28, and one of 21 beside it brings the division to
    // 21.
    float knots = 99999.0f;
    for (int i = 1; i <= shipCount; ++i) {
        const ShipClassData* row = ClassRow(slots[i].classIndex);
        if (!row)
            continue;
        const MasterShip* entry = MemberMasterEntry(i);
        float limit = SeaStateSpeedLimit(w.seaState, entry ? entry->type : row->type);
        float top = row->maxSpeed < limit ? row->maxSpeed : limit;
        if (top < knots)
            knots = top;
    }
    fullSpeed = knots * kKnotsToMs;
    maxSpeed = fullSpeed;

    // A guide named by the caller is kept only if SelectGuideShip finds it in normal state and in
    // this division.
    guideShip = guideShipIndex < 0 ? -1 : guideShipIndex;
    SelectGuideShip();
    return true;
}

int DIVISION_C::FindShipInMasterShipList(int shipIndexOnSide) const
{
    const Ship* ship = Battle().GetShip(side, shipIndexOnSide);
    if (!ship)
        return -1;
    // A division may mix navies (allied squadrons): each member is looked up in its own navy's list.
    int navy = ship->nation;
    // The range test guards the table index; a ship with an unknown nation ends in the same error
    // as one whose name is not found.
    if (navy >= 0 && navy < kNavies) {
        const MasterShipTable& table = masterShipList[navy];
        for (int i = 0; i < table.count; ++i) {
            if (strcasecmp(table.ships[i].name, ship->name) == 0)
                return i;
        }
    }
    platform::DebugPrintf("DIVISION_C: ERROR!!!! COULD NOT FIND SHIP (%s) in the Master Ship List!\n", ship->name);
    return -1;
}

// The stored row means something only in the list of the ship's own nation, so both are checked
// before use. The slot number itself is not checked.
const MasterShip* DIVISION_C::MemberMasterEntry(int slot) const
{
    const Ship* ship = Battle().GetShip(side, slots[slot].shipIndex);
    int row = slots[slot].masterListIndex;
    if (!ship || ship->nation < 0 || ship->nation >= kNavies || row < 0 || row >= masterShipList[ship->nation].count)
        return nullptr;
    return &masterShipList[ship->nation].ships[row];
}

void DIVISION_C::ComputeDivisionKind()
{
    bool bb = false, tr = false, dd = false;
    for (int i = 1; i <= shipCount; ++i) {
        const MasterShip* entry = MemberMasterEntry(i);
        if (!entry)
            continue;
        int type = entry->type;
        bb = bb || type == SHIP_BB;
        tr = tr || type == SHIP_TR;
        dd = dd || type == SHIP_DD;
    }
    // The first match wins: one SHIP_BB among destroyers gives 0, and a division with none of the
    // three types gives 2.
    kind = bb ? 0 : tr ? 5 : dd ? 4 : 2;
}

Ship* DIVISION_C::GetGuideShip() const
{
    if (guideShip < 0)
        return nullptr;
    return Battle().GetShip(side, guideShip);
}

void DIVISION_C::SelectGuideShip()
{
    if (guideShip >= 0) {
        const Ship* guide = Battle().GetShip(side, guideShip);
        if (guide && guide->state == SHIPSTATE_NORMAL && guide->division == number)
            return;
    }
    if (shipCount <= 0) {
        guideShip = -1;
        return;
    }
    int previous = 6;
    int runs = 0;
    int smallest = 7;
    int chosen = 1;
    for (int i = 1; i <= shipCount; ++i) {
        const ShipClassData* row = ClassRow(slots[i].classIndex);
        int type = row ? row->type : SHIP_NONE;
        if (type != previous)
            ++runs;
        previous = type;
        // Less-or-equal picks the last member of the lowest type: types 2, 2, 4, 4 give slot 2.
        if (type <= smallest) {
            smallest = type;
            chosen = i;
        }
    }
    // One run means that all members share a type, and then the middle ship leads: slot 3 of four
    // or of five.
    if (runs == 1)
        chosen = shipCount / 2 + 1;
    guideShip = slots[chosen].shipIndex;
}

// Returns the heading the ship had in its slot, on which DetachShipFromDivision builds the new
// division. A slot out of range changes nothing and gives the reference heading.
float DIVISION_C::RemoveMember(int k)
{
    if (k <= 0 || k > shipCount)
        return slots[0].heading;
    float heading = slots[k].heading;
    bool wasGuide = slots[k].shipIndex == guideShip;
    // Has to come before the slots close up, because the plot is found through slot k.
    if (turnStrategy == 1)
        RemoveShipTurnPlot(k);
    for (int i = k; i < shipCount; ++i)
        slots[i] = slots[i + 1];
    shipCount -= 1;
    if (formation != FORMATION_CONVOY)
        restationPending = 1;
    if (wasGuide) {
        // Emptied first, because SelectGuideShip would otherwise keep the leaving ship if its
        // division number has not been changed yet.
        guideShip = -1;
        SelectGuideShip();
    }
    ComputeOptGunneryRange();
    BattleContext& w = Battle();
    // Worked out anew over the remaining members, since the ship that left may have been the one
    // holding the others back.
    float knots = 99999.0f;
    lowestAccelerationClass = 10;
    lowestHandlingClass = 10;
    for (int i = 1; i <= shipCount; ++i) {
        const ShipClassData* row = ClassRow(slots[i].classIndex);
        if (!row)
            continue;
        const MasterShip* entry = MemberMasterEntry(i);
        int type = entry ? entry->type : row->type;
        float limit = SeaStateSpeedLimit(w.seaState, type);
        float top = row->maxSpeed < limit ? row->maxSpeed : limit;
        if (top < knots)
            knots = top;
        if (row->accelerationClass < lowestAccelerationClass)
            lowestAccelerationClass = row->accelerationClass;
        if (row->handlingClass < lowestHandlingClass)
            lowestHandlingClass = row->handlingClass;
    }
    fullSpeed = knots * kKnotsToMs;
    // When the new head has not reached status 3 in the previous leg, that leg becomes current
    // again. With currentLeg 1, leg 0 started and the head at status 2 in it, currentLeg returns
    // to 0 and nextLegOpen is set.
    if (turnStrategy == 0 && nextLegOpen == 0 && currentLeg >= 1 && legStarted[currentLeg - 1] == 1 && shipCount >= 1
        && slots[1].legStatus[currentLeg - 1] != 3) {
        nextLegOpen = 1;
        currentLeg -= 1;
    }
    return heading;
}
