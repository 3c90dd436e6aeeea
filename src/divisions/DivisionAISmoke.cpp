// Division AI smoke decisions.

#include "divisions/DivisionAIInternal.h"

using namespace divisionai;

namespace {
// Added to 50 and compared with Roll(): doctrine 0 gives 30, doctrine 4 gives 80.
const int kDoctrineSmokeTerm[5] = { -20, -10, 0, 15, 30 };
const int kCoveredKindTerm[6] = { 10, 10, 0, 0, -10, 20 };
const int kOwnKindTerm[6] = { -30, -30, -10, -10, 20, 0 };

// Kinds outside 0 to 5 borrow entry 2, which keeps both table lookups in bounds.
int KindIndex(int kind)
{
    return kind >= 0 && kind <= 5 ? kind : 2;
}
} // namespace

// The first ship's state stands for the whole division: if it already makes smoke, or is missing,
// nothing happens. This makes repeated calls harmless to generators that are running.
void SmokeOn(DIVISION_C& d)
{
    if (d.kind == 5)
        return;
    Ship* first = MemberShip(d, 1);
    if (!first || first->makingSmoke)
        return;
    for (int k = 1; k <= d.shipCount; ++k) {
        if (Ship* s = MemberShip(d, k)) {
            s->makingSmoke = 1;
            if (s->smokeGenerator)
                s->smokeGenerator->Start();
        }
    }
    WriteAILog(d, "Smoke On\n");
}

void SmokeOff(DIVISION_C& d)
{
    Ship* first = MemberShip(d, 1);
    if (!first || !first->makingSmoke)
        return;
    for (int k = 1; k <= d.shipCount; ++k) {
        if (Ship* s = MemberShip(d, k)) {
            s->makingSmoke = 0;
            if (s->smokeGenerator)
                s->smokeGenerator->Stop(0);
        }
    }
    WriteAILog(d, "Smoke Off\n");
}

// Under fire means that a normal enemy ship has a member as its first main or first secondary
// target; later entries do not count.
bool IsDivisionUnderFire(int side, int division)
{
    if (side < 0 || side > 1 || division < 0 || division >= kDivisionsPerSide)
        return false;
    const DIVISION_C& d = divisions[side][division];
    for (int k = 1; k <= d.shipCount; ++k) {
        const Ship* s = MemberShip(d, k);
        if (!s)
            continue;
        for (const Ship* e : Battle().ships[1 - side]) {
            if (IsNormal(e) && (e->mainTargets[0] == s || e->secondaryTargets[0] == s))
                return true;
        }
    }
    return false;
}

void ConsiderSmoke(DIVISION_C& d)
{
    if (d.mission == MISSION_BREAK_OFF)
        d.aiTimers[AI_TIMER_MISSION] = 0.0f;
    if (d.kind == 5)
        return;
    // Smoke ends as soon as the fire does, without a roll. A failed roll further down leaves
    // existing smoke alone.
    if (!IsDivisionUnderFire(d.side, d.number)) {
        SmokeOff(d);
        return;
    }
    int doctrine = d.doctrine < 0 ? 0 : d.doctrine > 4 ? 4 : d.doctrine;
    if (Roll() < kDoctrineSmokeTerm[doctrine] + 50)
        SmokeOn(d);
}

void RollSmokeChance(DIVISION_C& d)
{
    d.aiTimers[AI_TIMER_MISSION] = 0.0f;
    if (d.kind == 5 || d.mission != MISSION_COVER)
        return;
    int covered = d.plannedMissionDivision;
    // A covered division number out of range counts as not under fire, so the array access below
    // is reached only with a valid one.
    if (!IsDivisionUnderFire(d.side, covered)) {
        SmokeOff(d);
        return;
    }
    // Covering kind 0 with a division of kind 4 gives 10 + 20 + 50 = 80; the other way round it is
    // -10 - 30 + 50 = 10.
    int chance = kCoveredKindTerm[KindIndex(divisions[d.side][covered].kind)] + kOwnKindTerm[KindIndex(d.kind)] + 50;
    char text[48];
    snprintf(text, sizeof text, "Make Smoke chance:%d\n", chance);
    WriteAILog(d, text);
    if (Roll() < chance)
        SmokeOn(d);
}
