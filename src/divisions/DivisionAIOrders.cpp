// Division AI orders: the orders step, running away and driving toward a target box.

#include "divisions/DivisionAIInternal.h"

using namespace divisionai;

namespace {
// Carries out a division's current orders: running away, torpedo attack, gunnery, lurking or
// driving toward a target box. ExecuteOrders picks the step and afterwards notes the orders in
// lastOrders, by which RunAway recognises its first pass. Both attack steps need a target before
// RangeToTarget can set the station status that decides between closing and keeping station.
// Running away relies on GetOutOfDodge for a heading clear of enemy bearings and predicted
// collisions.
const float kNationTorpedoRange[4] = { 4572.0f, 4572.0f, 4572.0f, 7315.2f };
// Added to the nation's range: doctrine 4 with a base of 4572 gives 3657.6.
const float kDoctrineTorpedoTerm[5] = { 457.2f, 0.0f, -365.76f, -640.08f, -914.4f };

void RunAway(DIVISION_C& d)
{
    if (d.targetSpeed != d.fullSpeed)
        d.SetOrderedSpeed(d.fullSpeed);
    if (d.aiTimers[AI_TIMER_MISSION] > 600.0f) {
        SmokeOff(d);
        ConsiderSmoke(d);
    }
    if (d.lastOrders != ORDERS_RUN_AWAY) {
        // Starting at 240 or more makes the heading search run on this very pass. The remainder is
        // the division number, so division 3 goes on from 3 and the divisions' later searches are
        // staggered.
        d.aiTimers[AI_TIMER_RUN_AWAY] = static_cast<float>(d.number + 240);
        d.formation = FORMATION_CONVOY;
        SetStrategyBetweenTurns(d, 1);
    }
    if (d.aiTimers[AI_TIMER_RUN_AWAY] >= 240.0f) {
        d.aiTimers[AI_TIMER_RUN_AWAY] -= 240.0f;
        float heading = GetOutOfDodge(d);
        char text[80];
        snprintf(text, sizeof text, "GetOutOfDodge code executed - Heading :%f\n", static_cast<double>(heading));
        WriteAILog(d, text);
        // No clear heading: the division holds its present course rather than steering blindly.
        if (heading >= 0.0f && std::isfinite(heading))
            d.SetCourse(heading, false);
    }
}

void TorpedoAttackStep(DIVISION_C& d)
{
    UpdateHoldFire(d);
    if (!HasLiveTarget(d) || !SelectGunneryTarget(d, d.gunneryReferenceDivision))
        return;
    if (d.aiTimers[AI_TIMER_TORPEDO] > 120.0f) {
        d.aiTimers[AI_TIMER_TORPEDO] = 0.0f;
        // A failed test hands the division back to its planned mission with no orders, so
        // UpdateMission can choose again.
        if (!TATest(d)) {
            d.mission = d.plannedMission;
            d.orders = ORDERS_NONE;
            return;
        }
    }
    // Must follow SelectGunneryTarget, which writes its own working range. For a stealth division
    // the range becomes its present distance, so RangeToTarget finds it in position and it does
    // not close.
    d.workingRange = d.stealth ? RangeToTargetDistance(d) : TorpedoAttackRange(d);
    RangeToTarget(d);
    if (d.stationStatus == STATION_TOO_FAR_OUT) {
        d.orderedSpeed = d.fullSpeed;
        CloseOnTarget(d);
    } else {
        KeepGunneryStation(d);
    }
}

void OptimizeGunneryStep(DIVISION_C& d)
{
    UpdateHoldFire(d);
    if (d.aiTimers[AI_TIMER_MISSION] > 600.0f) {
        SmokeOff(d);
        RollSmokeChance(d);
    }
    if (FireTorpedoesOfOpportunity(d))
        return;
    if (SelectGunneryTarget(d, d.gunneryReferenceDivision)) {
        d.lastStationStatus = d.stationStatus;
        RangeToTarget(d);
        if (d.stationStatus == STATION_TOO_FAR_OUT) {
            d.orderedSpeed = 0.9f * d.fullSpeed;
            CloseOnTarget(d);
        } else {
            KeepGunneryStation(d);
            d.orderedSpeed = 0.9f * d.fullSpeed;
        }
        d.retargetGunnery = 0;
    } else if (d.mission == MISSION_DEFEND) {
        // A defending division without a target moves toward the box instead of waiting.
        DriveToward(d, 1 - d.side);
    }
}

} // namespace

// Nations outside 0..3 use the first entry.
float NationTorpedoRange(int nation)
{
    return nation >= 0 && nation <= 3 ? kNationTorpedoRange[nation] : kNationTorpedoRange[0];
}

float TorpedoAttackRange(const DIVISION_C& d)
{
    int doctrine = d.doctrine < 0 ? 0 : d.doctrine > 4 ? 4 : d.doctrine;
    return NationTorpedoRange(d.nation) + kDoctrineTorpedoTerm[doctrine];
}

// Stricter than DivisionTargetShip: the target must also be in the normal state, not merely in
// use.
bool HasLiveTarget(const DIVISION_C& d)
{
    return d.targetShip != -1 && IsNormal(DivisionTargetShip(d));
}

void ExecuteOrders(DIVISION_C& d)
{
    switch (d.orders) {
    case ORDERS_NONE:
        if (d.mission == MISSION_DEFEND || (d.mission == MISSION_PRE_ENGAGEMENT && d.plannedMission == MISSION_DEFEND))
            DriveToward(d, 1 - d.side);
        break;
    case ORDERS_RUN_AWAY:
        RunAway(d);
        break;
    case ORDERS_TORPEDO_ATTACK:
        TorpedoAttackStep(d);
        break;
    case ORDERS_OPTIMIZE_GUNNERY:
        OptimizeGunneryStep(d);
        break;
    case ORDERS_DRIVE_TOWARD:
        DriveToward(d, d.side);
        d.orderedSpeed = 0.9f * d.fullSpeed;
        break;
    case ORDERS_LURK:
        if (SelectGunneryTarget(d, d.number)) {
            // A lurking division adopts its present distance as the working range and only keeps
            // station, without trying to close.
            d.workingRange = RangeToTargetDistance(d);
            KeepGunneryStation(d);
        }
        break;
    default:
        break;
    }
    d.lastOrders = d.orders;
}

namespace {

// A run of clear headings, in degrees, that may wrap through north.
struct Sector {
    int first;
    int length;
    bool disengage;
};

} // namespace

// Blocks the headings around each enemy ship, ranks the clear sectors that remain and tries
// courses in them by look-ahead. Returns -1 when nothing is clear or every trial predicts a
// collision.
float GetOutOfDodge(DIVISION_C& d)
{
    BattleContext& w = Battle();
    bool blocked[360] = {};
    int enemy = 1 - d.side;
    for (const DIVISION_C& e : divisions[enemy]) {
        for (int k = 1; k <= e.shipCount && k < kDivisionSlots; ++k) {
            const Ship* s = MemberShip(e, k);
            if (!s)
                continue;
            Vec3 p = s->GetPosition();
            double bearing = Bearing(d.slots[0].x, d.slots[0].z, p.x, p.z);
            int b = Wrap360(static_cast<int>(bearing + 0.5));
            blocked[b] = true;
            int h = Wrap360(static_cast<int>(s->GetHeading() + 0.05f));
            int sh = 1, sb = 1;
            if (h >= 180) {
                h -= 180;
                sh = -1;
            }
            int bf = b;
            if (bf >= 180) {
                bf -= 180;
                sb = -1;
            }
            int diff = h - bf;
            int dir = (diff < 0 ? -1 : 1) * sh * sb;
            int m = diff < 0 ? -diff : diff;
            if (m > 90)
                m = 180 - m;
            int width = m * 20 / 90;
            // Blocks 20 degrees, shifted toward where the enemy is going. An enemy at bearing 90
            // steering 180 has width 20 and blocks 91..110; steering 0, it blocks 70..89.
            for (int k = 0; k < 20; ++k)
                blocked[Wrap360(dir > 0 ? b + width - k : b - width + k)] = true;
        }
    }

    int disengage = Wrap360(static_cast<int>(w.disengageHeading[d.side == 1 ? 1 : 0]));
    // Clear runs are separated by blocked degrees, so a full circle holds at most 180 of them.
    Sector sectors[181];
    int count = 0;
    for (int h = 0; h < 360;) {
        if (blocked[h]) {
            ++h;
            continue;
        }
        Sector s = { h, 0, false };
        while (h < 360 && !blocked[h]) {
            if (h == disengage)
                s.disengage = true;
            ++s.length;
            ++h;
        }
        if (h == 360 && s.first > 0 && count > 0 && sectors[0].first == 0) {
            // The run through north joins the sector that starts at 0.
            sectors[0].first = s.first;
            sectors[0].length += s.length;
            sectors[0].disengage = sectors[0].disengage || s.disengage;
        } else if (count < 181) {
            sectors[count++] = s;
        }
    }
    if (count == 0)
        return -1.0f;
    // The disengage heading is worth 10 degrees of width: a sector of 50 containing it beats one
    // of 58 without.
    auto score = [](const Sector& s) { return s.length + (s.disengage ? 10 : 0); };
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count - 1 - i; ++j) {
            if (score(sectors[j + 1]) > score(sectors[j])) {
                Sector t = sectors[j];
                sectors[j] = sectors[j + 1];
                sectors[j + 1] = t;
            }
        }
    }

    DIVISION_C copy = d;
    int tries = sectors[0].length / 4;
    for (int i = 0; i < count; ++i) {
        int centre = Wrap360(sectors[i].first + sectors[i].length / 2);
        for (int k = 0; k < tries; ++k) {
            // Trials swing to alternate sides in growing steps: a centre of 50 gives 50, 54, 42,
            // 62, 34.
            int heading = Wrap360(k % 2 == 1 ? centre + 4 * k : centre - 4 * k);
            d = copy;
            TrialCourse(d, static_cast<float>(heading), false);
            bool hit = PredictDivisionMove(d, 360.0f, 0.0f, 0.0f, -1, 457.2f, true);
            // The trial course changes the division, so it is restored before the result is used.
            d = copy;
            if (!hit)
                return static_cast<float>(heading);
        }
    }
    return -1.0f;
}

// Orders a turn only when further from the centre than the box size; nearer in, the present course
// stands.
void DriveToward(DIVISION_C& d, int side)
{
    const BattleContext& w = Battle();
    side = side == 1 ? 1 : 0;
    const Vec3& c = w.targetBoxCentre[side];
    double dist = Distance(d.slots[0].x, d.slots[0].z, c.x, c.z);
    if (dist > w.targetBoxSize[side])
        PlanTurn(d, RoundDegrees(Bearing(d.slots[0].x, d.slots[0].z, c.x, c.z)), 2);
}
