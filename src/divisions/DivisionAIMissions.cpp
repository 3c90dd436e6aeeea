// Division AI missions: planning at battle start and the mission step.

#include "divisions/DivisionAIInternal.h"

using namespace divisionai;

// Turns each division's mission into orders. AssignMissions gives every division with ships a
// pre-engagement mission and a planned one; UpdateMission then maps the current mission to orders,
// partly by timers and percentage rolls. The orders are mostly just recorded in the division, and
// ExecuteOrders acts on them. Most branches first test whether the orders are already in force, so
// that smoke, fire settings and gunnery state are not reset on each pass.
void OpenFire(DIVISION_C& d)
{
    // Both batteries get mode 1 at night and 2 by day. Unlike SetFireSettings, this leaves target
    // pointers and turrets alone.
    int mode = IsNightBattle() ? 1 : 2;
    for (int k = 1; k <= d.shipCount; ++k) {
        if (Ship* s = MemberShip(d, k)) {
            s->mainDivisionControl = 1;
            s->secondaryDivisionControl = 1;
            s->mainTargetMode = mode;
            s->secondaryTargetMode = mode;
        }
    }
}

// The reference is the division whose guide supplies the target, or -1 for a target box. Starting
// in position means the first RangeToTarget has only the 1.1 limit to test.
void GiveOptimizeGunneryOrders(DIVISION_C& d, int reference)
{
    d.orders = ORDERS_OPTIMIZE_GUNNERY;
    d.gunneryReferenceDivision = reference;
    d.retargetGunnery = 1;
    d.stationStatus = STATION_IN_POSITION;
}

// Measured between the slot 0 positions. An invalid side or number gives 0.0, which a caller would
// read as very close.
double DivisionDistance(int side, int a, int b)
{
    if (side < 0 || side > 1 || a < 0 || b < 0 || a >= kDivisionsPerSide || b >= kDivisionsPerSide)
        return 0.0;
    const DIVISION_C& da = divisions[side][a];
    const DIVISION_C& db = divisions[side][b];
    return Distance(da.slots[0].x, da.slots[0].z, db.slots[0].x, db.slots[0].z);
}

// Returns how many divisions with ships are not of kind 4, or 0 for an invalid side.
int AssignMissions(int side)
{
    if (side < 0 || side > 1)
        return 0;
    auto& sideDivisions = divisions[side];
    int list[kDivisionsPerSide];
    int listSize = 0;
    int destroyers = 0;
    for (int n = 0; n < kDivisionsPerSide; ++n) {
        const DIVISION_C& d = sideDivisions[n];
        if (!HasShips(d))
            continue;
        if (d.kind == 4)
            ++destroyers;
        else
            list[listSize++] = n;
    }
    // Covering needs both a kind 4 division and another to cover; lacking either, every division
    // with ships plans to engage.
    if (listSize == 0 || destroyers == 0) {
        for (DIVISION_C& d : sideDivisions) {
            if (HasShips(d)) {
                d.mission = MISSION_PRE_ENGAGEMENT;
                d.plannedMission = MISSION_ENGAGE;
            }
        }
        return listSize;
    }
    // Stable exchange sort by kind: battleships, cruisers, then transports.
    for (int i = 0; i < listSize; ++i) {
        for (int j = 0; j < listSize - 1 - i; ++j) {
            if (sideDivisions[list[j]].kind > sideDivisions[list[j + 1]].kind) {
                int t = list[j];
                list[j] = list[j + 1];
                list[j + 1] = t;
            }
        }
    }
    for (int n = 0; n < kDivisionsPerSide; ++n) {
        DIVISION_C& d = sideDivisions[n];
        if (!HasShips(d))
            continue;
        d.mission = MISSION_PRE_ENGAGEMENT;
        d.plannedMission = MISSION_ENGAGE;
        if (d.kind != 4)
            continue;
        // The loop runs on after a match, so of several divisions within 9144 the last in kind
        // order is the one covered.
        for (int i = 0; i < listSize; ++i) {
            if (DivisionDistance(side, n, list[i]) < 9144.0) {
                d.plannedMission = MISSION_COVER;
                d.plannedMissionDivision = list[i];
            }
        }
    }
    return listSize;
}

bool IsAtUnloadingPoint(const DIVISION_C& d)
{
    const BattleContext& w = Battle();
    int side = d.side == 1 ? 1 : 0;
    double dist = Distance(d.slots[0].x, d.slots[0].z, w.targetBoxCentre[side].x, w.targetBoxCentre[side].z);
    char text[64];
    snprintf(text, sizeof text, "Distance to TacTransports: %f\n", dist);
    WriteAILog(const_cast<DIVISION_C&>(d), text);
    // The limit is three quarters of half the box size: a size of 4000 gives 1500.
    return dist <= 0.75 * (w.targetBoxSize[side] / 2.0);
}

// Stealth divisions of kind 4 or 2 go for a torpedo attack once a target is found, and other
// stealth divisions lurk. The rest weigh a torpedo attack at intervals and otherwise settle on
// gunnery.
void ChooseAttackOrders(DIVISION_C& d, int mission)
{
    if (d.stealth) {
        if (d.kind == 4 || d.kind == 2) {
            if (SelectGunneryTarget(d, d.number)) {
                d.orders = ORDERS_TORPEDO_ATTACK;
                WriteAILog(d, "Orders now IJN Stealth TORPEDO_ATTACK\n");
            }
        } else {
            d.orders = ORDERS_LURK;
            WriteAILog(d, "Orders now IJN Stealth LURK\n");
        }
        return;
    }
    // The timer restarts even if the roll fails, and the return skips gunnery for this pass. A
    // later pass then finds the timer short and can give gunnery orders.
    if (d.orders != ORDERS_TORPEDO_ATTACK && d.torpedoCapable && d.aiTimers[AI_TIMER_TORPEDO] > 120.0f) {
        d.aiTimers[AI_TIMER_TORPEDO] = 0.0f;
        int r = Roll();
        int chance = IsNightBattle() ? 50 : 30;
        // Roll gives 0..99, so the chance is 50 per cent at night and 30 by day. Nation 3 needs no
        // lucky roll but must still pass TATest.
        if ((r < chance || d.nation == 3) && TATest(d)) {
            d.orders = ORDERS_TORPEDO_ATTACK;
            OpenFire(d);
            WriteAILog(d, "Orders now TORPEDO_ATTACK\n");
        }
        return;
    }
    if (d.orders != ORDERS_TORPEDO_ATTACK && d.orders != ORDERS_OPTIMIZE_GUNNERY) {
        // A covering division takes its target from the guide of the division it covers.
        GiveOptimizeGunneryOrders(d, mission == MISSION_COVER ? d.plannedMissionDivision : d.number);
        WriteAILog(d, "Orders now OPTIMIZE_GUNNERY\n");
    }
}

namespace {

// The timed choice between gunnery and a second course of action of missions 8, 9, 12 and 13.
bool MissionTimerDue(DIVISION_C& d)
{
    if (d.aiTimers[AI_TIMER_MISSION] < 600.0f)
        return false;
    d.aiTimers[AI_TIMER_MISSION] = 0.0f;
    return true;
}

// About one draw in three chooses gunnery and the rest run. Smoke is considered on each running
// draw, even when the orders do not change.
void Evading(DIVISION_C& d, int reference, const char* gunneryLog)
{
    if (!MissionTimerDue(d))
        return;
    if (Roll() < 33) {
        if (d.orders != ORDERS_OPTIMIZE_GUNNERY) {
            SmokeOff(d);
            GiveOptimizeGunneryOrders(d, reference);
            WriteAILog(d, gunneryLog);
        }
    } else {
        ConsiderSmoke(d);
        if (d.orders != ORDERS_RUN_AWAY) {
            d.orders = ORDERS_RUN_AWAY;
            OpenFire(d);
            WriteAILog(d, "Orders now Evading/Run Away\n");
        }
    }
}

} // namespace

void UpdateMission(DIVISION_C& d)
{
    // Collision avoidance comes first: when it returns true, the mission waits for a later pass.
    if (AvoidCollisions(d))
        return;
    switch (d.mission) {
    case MISSION_ENGAGE:
        ChooseAttackOrders(d, MISSION_ENGAGE);
        break;
    case MISSION_BREAK_OFF:
        if (d.orders != ORDERS_RUN_AWAY) {
            d.orders = ORDERS_RUN_AWAY;
            ConsiderSmoke(d);
            d.hardTurn[d.currentLeg] = 1;
            OpenFire(d);
        }
        break;
    case MISSION_COVER:
        ChooseAttackOrders(d, MISSION_COVER);
        break;
    case MISSION_DEFEND:
        if (d.orders != ORDERS_OPTIMIZE_GUNNERY) {
            GiveOptimizeGunneryOrders(d, -1);
            WriteAILog(d, "Orders now DEFEND\n");
        }
        break;
    case MISSION_TURN_AWAY:
        // Set again on each pass until the timer exceeds 300. Clearing the orders then lets the
        // planned mission issue its own from scratch.
        d.evasiveSteering = 1;
        if (d.aiTimers[AI_TIMER_TURN_AWAY] > 300.0f) {
            SmokeOff(d);
            d.mission = d.plannedMission;
            d.orders = ORDERS_NONE;
            d.evasiveSteering = 0;
        }
        break;
    case MISSION_BOMBARD:
        if (!MissionTimerDue(d))
            break;
        if (Roll() < 50) {
            if (d.orders != ORDERS_OPTIMIZE_GUNNERY) {
                GiveOptimizeGunneryOrders(d, d.number);
                WriteAILog(d, "Orders now Bombard/Optimize Gunnery\n");
            }
        } else if (d.orders != ORDERS_DRIVE_TOWARD) {
            d.orders = ORDERS_DRIVE_TOWARD;
            OpenFire(d);
            WriteAILog(d, "Orders now Bombard/Drive Toward\n");
        }
        break;
    case MISSION_TAC_TRANSPORT:
        // Arrival is tested on every pass, ahead of the timer, so the division does not overrun
        // the unloading point while waiting for a draw.
        if (IsAtUnloadingPoint(d)) {
            d.mission = MISSION_TAC_UNLOADING;
            d.orders = ORDERS_NONE;
            // This speed lies under the 5.1444445 limit that ends unloading. An ordered speed
            // above that limit would keep the division in the unloading mission.
            d.SetOrderedSpeed(4.63f);
            break;
        }
        if (!MissionTimerDue(d))
            break;
        if (Roll() < 15) {
            if (d.orders != ORDERS_OPTIMIZE_GUNNERY) {
                GiveOptimizeGunneryOrders(d, d.number);
                WriteAILog(d, "Orders now TacTransport/Optimize Gunnery\n");
            }
        } else if (d.orders != ORDERS_DRIVE_TOWARD) {
            d.orders = ORDERS_DRIVE_TOWARD;
            OpenFire(d);
            WriteAILog(d, "Orders now TacTransport/Drive Toward\n");
        }
        break;
    case MISSION_TAC_UNLOADING:
        if (d.currentSpeed <= 5.1444445f) {
            d.mission = MISSION_BREAK_OFF;
            for (int k = 1; k <= d.shipCount; ++k) {
                // Clears the members' transport task as the division goes over to breaking off.
                if (Ship* s = MemberShip(d, k))
                    s->transportTask = -1;
            }
            WriteAILog(d, "TacTransport \"Unloading\" complete\n");
        }
        break;
    case MISSION_EVADING_RUNNING:
        Evading(d, d.number, "Orders now Evading/Optimize Gunnery\n");
        break;
    case MISSION_EVADING_COVERING:
        Evading(d, d.plannedMissionDivision, "Orders now Evading/Cover\n");
        break;
    default:
        break;
    }
}
