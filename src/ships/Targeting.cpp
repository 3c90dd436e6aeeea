/*
 * Chooses up to two targets for a ship's main or secondary battery and keeps them steady from one
 * update to the next. UpdateBatteryTargets first drops targets that can no longer be held, then
 * follows the battery's target mode. The Select methods list the visible ships, score them by
 * range or by value, sort them best first and hand the list to ChooseTwo. ChooseTwo compares the
 * new scores with the present targets, which come in through the same references that carry the
 * result out. The rest counts turrets and mounts and copies settings through a division.
 */
#include "ships/Targeting.h"

#include "base/Units.h"
#include "ships/BattleContext.h"
#include "ships/Detection.h"
#include "ships/Ship.h"

namespace {

// Rows: BB or BC, CA or CL, DD, TR firing; columns BB, BC, CA, CL, DD, TR.
const float kTargetValue[4][kShipTypes] = {
    { 80, 65, 30, 25, 20, 2 },
    { 40, 40, 40, 50, 60, 2 },
    { 50, 50, 50, 60, 70, 2 },
    { 0, 0, 0, 0, 0, 0 },
};

// A replacement must be this much better than the present target: nearer by this ratio, or worth more by it.
constexpr float kNearerRatio = 0.9f;
constexpr float kBetterRatio = 1.1f;

// One visible ship under consideration. The flag `free` starts true and is cleared by ChooseTwo
// for the ship that takes first place, so the search for the second passes over it.
struct Candidate {
    Ship* ship;
    float key; // range in metres, or value
    bool free;
};

// Searchlights need a target within their reach, star shells one beyond their minimum range. The
// gun batteries have no range limit here.
bool PassesRangeTest(const Ship* from, const Ship* candidate, int battery)
{
    if (battery == kBatterySearchlights)
        return from->GetRange(candidate) <= kSearchlightReachM;
    if (battery == kBatteryStarShells)
        return from->GetRange(candidate) > kStarShellMinRangeM;
    return true;
}

// Stable exchange sort: ascending, or descending for values.
void SortCandidates(Candidate* list, int count, bool descending)
{
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b + 1 < count - a; ++b) {
            // Both comparisons are strict, so ships with equal keys keep their order in
            // visibleShips and the choice between them does not flicker.
            bool swap = descending ? list[b + 1].key > list[b].key : list[b + 1].key < list[b].key;
            if (swap) {
                Candidate t = list[b];
                list[b] = list[b + 1];
                list[b + 1] = t;
            }
        }
    }
}

// True when `better` should replace `present` under the rule: a range ratio below 0.9 or a value ratio above 1.1.
// A present key of 0 (a target right alongside, or worth nothing) is compared without dividing.
bool Replaces(float better, float present, bool byValue)
{
    // With a present value of 60, a candidate worth 70 replaces it (ratio 1.17) but one worth 64
    // does not (1.07).
    if (byValue)
        return present > 0.0f ? better / present > kBetterRatio : better > 0.0f;
    // With the present target at 1000 m, a candidate at 850 m replaces it (0.85) but one at 950 m
    // does not. A present range of 0 cannot be beaten.
    return present > 0.0f ? better / present < kNearerRatio : false;
}

// The fallback is returned when the ship is not on the list, as when a present target is no longer
// visible or failed a test.
float KeyOf(const Candidate* list, int count, const Ship* ship, float fallback)
{
    for (int k = 0; k < count; ++k) {
        if (list[k].ship == ship)
            return list[k].key;
    }
    return fallback;
}

// The hysteresis shared by both rules. `list` is sorted best first.
void ChooseTwo(Candidate* list, int count, Ship* present1, Ship* present2, bool byValue, const Ship* from, Ship*& first,
    Ship*& second)
{
    // A present target no longer on the list is measured the same way as a candidate.
    auto keyOf = [&](Ship* s) {
        float fallback
            = byValue ? (s->state == SHIPSTATE_OUT_OF_ACTION ? 1.0f : from->GetTargetValue(s)) : from->GetRange(s);
        return KeyOf(list, count, s, fallback);
    };
    // Both results are cleared before anything else, so an empty list leaves the battery without
    // targets even if it had some.
    first = second = nullptr;
    if (count == 0)
        return;
    if (list[0].ship == present1) {
        first = present1;
        list[0].free = false;
    } else if (!present1) {
        first = list[0].ship;
        list[0].free = false;
    } else if (Replaces(list[0].key, keyOf(present1), byValue)) {
        first = list[0].ship;
        list[0].free = false;
    } else {
        // The present target holds because the best candidate is not better by enough. It may be
        // absent from the list, and then no candidate is marked as taken.
        first = present1;
        for (int k = 0; k < count; ++k) {
            if (list[k].ship == present1)
                list[k].free = false;
        }
    }
    // With a single candidate the second place stays null, whatever it held before.
    if (count < 2)
        return;
    const Candidate* next = nullptr;
    for (int k = 0; k < count && !next; ++k) {
        if (list[k].free)
            next = &list[k];
    }
    if (!next)
        return;
    // An empty second place, or one that repeats the old first target, takes the best free
    // candidate without the ratio test.
    if (present2 == present1 || !present2)
        second = next->ship;
    else if (present2 == next->ship)
        second = present2;
    else if (Replaces(next->key, keyOf(present2), byValue))
        second = next->ship;
    else
        second = present2;
}

Ship** TargetPair(Ship& s, int battery)
{
    switch (battery) {
    case kBatteryMain:
        return s.mainTargets;
    case kBatterySecondary:
        return s.secondaryTargets;
    case kBatterySearchlights:
        return s.searchlightTargets;
    default:
        return s.starShellTargets;
    }
}

// Drops targets that can no longer be held and closes the pair up.
void DropInvalidTargets(Ship& s, Ship** pair)
{
    for (int k = 0; k < 2; ++k) {
        Ship* t = pair[k];
        if (!t)
            continue;
        int level = s.contactLevel[t->side][t->index];
        if (level < 1 || t->state == SHIPSTATE_SINKING || t->state == SHIPSTATE_SUNK
            || t->state == SHIPSTATE_DISENGAGED)
            pair[k] = nullptr;
        else if (t->side == s.side && level > 1)
            pair[k] = nullptr;
    }
    if (!pair[0] && pair[1]) {
        pair[0] = pair[1];
        pair[1] = nullptr;
    }
}

// A ship that is not in the normal state returns at once, with its pair left as it was.
void UpdateBatteryTargets(Ship& s, int battery)
{
    if (s.state != SHIPSTATE_NORMAL)
        return;
    Ship** pair = TargetPair(s, battery);
    DropInvalidTargets(s, pair);
    bool main = battery == kBatteryMain;
    uint8_t control = main ? s.mainDivisionControl : s.secondaryDivisionControl;
    int mode = main ? s.mainTargetMode : s.secondaryTargetMode;
    // Without division control no new targets are picked. The present ones stay until they leave
    // the normal and out-of-action states.
    if (!control) {
        for (int k = 0; k < 2; ++k) {
            if (pair[k] && pair[k]->state != SHIPSTATE_NORMAL && pair[k]->state != SHIPSTATE_OUT_OF_ACTION)
                pair[k] = nullptr;
        }
        if (!pair[0] && pair[1]) {
            pair[0] = pair[1];
            pair[1] = nullptr;
        }
        return;
    }
    switch (mode) {
    case kTargetModeNone:
        // The turrets hold their own target pointers, so these are cleared along with the pair;
        // otherwise they would still point at the old target.
        if (main) {
            for (Turret& t : s.mainTurrets) {
                if (t.present)
                    t.target = nullptr;
            }
        } else {
            for (auto& group : s.secondaryMounts) {
                for (Turret& t : group)
                    t.target = nullptr;
            }
        }
        pair[0] = pair[1] = nullptr;
        break;
    case kTargetModeNearest:
        s.SelectTargets(battery, pair[0], pair[1]);
        break;
    case kTargetModeValue:
        // Only the main battery chooses by value; the secondary battery takes the nearest ship in
        // this mode too.
        if (main)
            s.SelectTargetsByValue(battery, pair[0], pair[1]);
        else
            s.SelectTargets(battery, pair[0], pair[1]);
        break;
    // Other modes, kTargetModeDivision among them, keep whatever DropInvalidTargets left in the
    // pair.
    default:
        break;
    }
}

// Applies the change to each ship in use of the same side and division, the calling ship included
// when it is in use. A side outside 0 and 1 is read as side 0, which keeps the index within the
// array.
template <class F> void ForDivision(const Ship& s, F apply)
{
    for (Ship* m : Battle().ships[s.side < 0 || s.side > 1 ? 0 : s.side]) {
        if (m && m->inUse && m->division == s.division)
            apply(*m);
    }
}

} // namespace

float TargetTableValue(int firingType, int candidateType)
{
    int f = ShipTypeColumn(firingType);
    // The comparisons rely on the type numbers running in the order of the table's columns. A DD
    // firing at a CL takes row 2 and gets 60.
    int row = f <= SHIP_BC ? 0 : f <= SHIP_CL ? 1 : f == SHIP_DD ? 2 : 3;
    return kTargetValue[row][ShipTypeColumn(candidateType)];
}

void Ship::UpdateMainTargets()
{
    UpdateBatteryTargets(*this, kBatteryMain);
}

void Ship::UpdateSecondaryTargets()
{
    UpdateBatteryTargets(*this, kBatterySecondary);
}

// Only ships of an AI-controlled division ignore anything: out-of-action ships and ships of their
// own side. The division and side are checked first because DivisionOf is looked up from this
// ship.
bool Ship::IgnoresTarget(const Ship* candidate) const
{
    if (!candidate || division < 0 || division >= kDivisionsPerSide || side < 0 || side > 1)
        return false;
    if (!Battle().DivisionOf(*this).aiControlled)
        return false;
    return candidate->state == SHIPSTATE_OUT_OF_ACTION || candidate->side == side;
}

float Ship::GetTargetValue(const Ship* candidate) const
{
    if (!candidate)
        return 0.0f;
    float v = TargetTableValue(shipType, candidate->shipType);
    // Transports keep their plain table value, with no adjustment for range or torpedoes.
    if (ShipTypeColumn(candidate->shipType) == SHIP_TR)
        return v;
    float r = GetRange(candidate) * kYardsPerMetre;
    int type = ShipTypeColumn(candidate->shipType);
    if (type != SHIP_BB && type != SHIP_BC && type != SHIP_CA && candidate->CountTorpedoMounts() > 0 && r < 16000.0f) {
        // The multiplier passes 1 only inside 10000 yards. A DD firing at a torpedo-armed CL at
        // 4000 yards doubles 60 to 120.
        float m = (10000.0f - r) / 6000.0f + 1.0f;
        if (m > 1.0f)
            v *= m;
    }
    // Each 1000 yards nearer than 20000 adds 3 percent, and each 1000 farther takes 3 percent off.
    // The 120 above, at 4000 yards, gains 48 percent and becomes 177.6.
    return v + v * (20.0f - r / 1000.0f) * 3.0f / 100.0f;
}

void Ship::SelectTargets(int battery, Ship*& first, Ship*& second)
{
    // The present targets are copied because ChooseTwo clears `first` and `second` before it
    // compares against them.
    Ship* present1 = first;
    Ship* present2 = second;
    Candidate list[kSides * kShipsPerSide];
    int count = 0;
    // The second bound keeps the list within its fixed size if visibleCount is larger.
    for (int k = 0; k < visibleCount && k < kSides * kShipsPerSide; ++k) {
        Ship* c = visibleShips[k];
        if (!c)
            continue;
        if (c->state != SHIPSTATE_OUT_OF_ACTION && (IgnoresTarget(c) || !PassesRangeTest(this, c, battery)))
            continue;
        list[count++] = { c, GetRange(c), true };
    }
    SortCandidates(list, count, false);
    ChooseTwo(list, count, present1, present2, false, this, first, second);
}

void Ship::SelectTargetsByValue(int battery, Ship*& first, Ship*& second)
{
    Ship* present1 = first;
    Ship* present2 = second;
    Candidate list[kSides * kShipsPerSide];
    int count = 0;
    for (int k = 0; k < visibleCount && k < kSides * kShipsPerSide; ++k) {
        Ship* c = visibleShips[k];
        if (!c || IgnoresTarget(c) || !PassesRangeTest(this, c, battery))
            continue;
        // An out-of-action ship is worth a flat 1, the same figure ChooseTwo uses when such a
        // present target is off the list. The two must agree for the ratio to mean anything.
        float value = c->state == SHIPSTATE_OUT_OF_ACTION ? 1.0f : GetTargetValue(c);
        list[count++] = { c, value, true };
    }
    SortCandidates(list, count, true);
    ChooseTwo(list, count, present1, present2, true, this, first, second);
}

int Ship::CountMainTurrets() const
{
    int n = 0;
    for (const Turret& t : mainTurrets)
        n += t.present ? 1 : 0;
    return n;
}

int Ship::CountIntactMainTurrets() const
{
    int n = 0;
    // A status of -1 takes a turret out of the intact count, though it still counts as present.
    for (const Turret& t : mainTurrets)
        n += t.present && t.status != -1 ? 1 : 0;
    return n;
}

int Ship::CountSecondaryMounts() const
{
    int n = 0;
    for (const auto& group : secondaryMounts) {
        for (const Turret& t : group)
            n += t.present ? 1 : 0;
    }
    return n;
}

int Ship::CountIntactSecondaryMounts() const
{
    int n = 0;
    for (const auto& group : secondaryMounts) {
        for (const Turret& t : group)
            n += t.present && t.status != -1 ? 1 : 0;
    }
    return n;
}

void Ship::SetDivisionMainAmmunition(int value)
{
    ForDivision(*this, [value](Ship& m) { m.mainAmmunition = value; });
}

void Ship::SetDivisionMainTargetMode(int value)
{
    ForDivision(*this, [value](Ship& m) { m.mainTargetMode = value; });
}

void Ship::SetDivisionSecondaryAmmunition(int value)
{
    ForDivision(*this, [value](Ship& m) { m.secondaryAmmunition = value; });
}

void Ship::SetDivisionSecondaryTargetMode(int value)
{
    ForDivision(*this, [value](Ship& m) { m.secondaryTargetMode = value; });
}
