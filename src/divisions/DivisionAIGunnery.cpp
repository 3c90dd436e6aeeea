// Division AI gunnery target and station keeping.

#include "base/DataTables.h"
#include "divisions/DivisionAIInternal.h"
#include "divisions/DivisionInternal.h"
#include "platform/Log.h"
#include "ships/Crew.h"
#include "ships/Detection.h"
#include "ships/Targeting.h"

using namespace divisionai;

namespace {

// Picks the ship a division shoots at, works out the range it wants to fight at and steers it to
// reach and hold that range. SelectGunneryTarget stores the target as a side and an index,
// refreshes the members' fire settings and recomputes the working range. RangeToTarget then
// compares the distance with that range and sets stationStatus, by which the orders step calls
// CloseOnTarget or KeepGunneryStation. A target has to be selected first, because the steering
// methods look it up through DivisionTargetShip and do nothing when that returns null.
const int kRangePercent[6][7] = {
    { 80, 80, 80, 80, 80, 50, 90 },
    { 70, 70, 80, 80, 80, 50, 90 },
    { 60, 60, 50, 60, 70, 40, 90 },
    { 50, 50, 40, 60, 70, 40, 90 },
    { 30, 30, 30, 50, 50, 30, 70 },
    { 30, 30, 30, 50, 50, 30, 70 },
};
// Percentage points added to the kRangePercent entry, not a multiplier. Doctrine 0 brings the
// division in closer and doctrine 4 keeps it further out.
const int kDoctrinePercent[5] = { -20, -10, 0, 15, 30 };
// Indexed by stationStatus, so the order must match the STATION_ values.
const char* const kStationNames[3] = { "(IN_POSITION)", "(TOO_FAR_IN)", "(TOO_FAR_OUT)" };

void ChooseShipTarget(Ship& ship, bool byValue)
{
    if (byValue)
        ship.SelectTargetsByValue(kBatteryMain, ship.mainTargets[0], ship.mainTargets[1]);
    else
        ship.SelectTargets(kBatteryMain, ship.mainTargets[0], ship.mainTargets[1]);
}

// The observer's sighting range on the target, with the night bonuses at their middle values so the
// estimate draws no random numbers.
double SightingEstimate(const Ship& observer, const Ship& target)
{
    const BattleContext& w = Battle();
    Vec3 a = observer.GetPosition();
    Vec3 b = target.GetPosition();
    float range = static_cast<float>(Distance(a.x, a.z, b.x, b.z));
    // By day n stays at 100 and the night term cancels out of the result.
    double n = 100.0;
    if (IsNightBattle()) {
        double sum = 0.0;
        if (target.recentGunfire)
            sum += GetGunfireDetectionBonus(&observer, &target, range, false);
        if (target.showingLights)
            sum += GetRunningLightsDetectionBonus(&observer, &target, range, false);
        if (target.illuminating)
            sum += GetSearchlightDetectionBonus(&observer, &target, range, false);
        if (target.illuminatedBySearchlight)
            sum += GetIlluminatedDetectionBonus(&observer, &target, range, false);
        if (target.nearStarShell)
            sum += GetStarShellDetectionBonus(&observer, &target, range, false);
        if (target.fireCount > 0)
            sum += GetFireDetectionBonus(&observer, &target, range, false);
        // The summed bonuses are capped at 90 before the training modifier goes on. Bonuses of 120
        // with a modifier of 0 give n = 190, or 1.9 times the plain figure.
        n = 100.0 + (sum < 90.0 ? sum : 90.0) + NightTrainingModifier(observer.nightTraining);
    }
    bool playerSide = observer.side == w.playerSide;
    // Visibility and n are both percentages, hence the two divisions. A table range of 20000 with
    // a factor of 1, visibility 50 and n 150 comes to 15000.
    return kSightingRange[ShipTypeColumn(observer.shipType)][ShipTypeColumn(target.shipType)]
        * DetectionRangeFactor(playerSide, Battle().difficulty) * w.visibility / 100.0 * n / 100.0;
}

// A contact level of 1 on a single ship in use is enough for the whole side to count as seeing the
// enemy.
bool SeenBySide(int side, int enemySide, int index)
{
    for (const Ship* s : Battle().ships[side]) {
        if (s && s->inUse && s->contactLevel[enemySide][index] >= 1)
            return true;
    }
    return false;
}

// Nearest enemy to a point that the side sees; the current choice is kept unless the new one is
// more than 10 per cent nearer.
Ship* NearestSeenEnemy(int side, double px, double pz, int currentIndex, Ship* current)
{
    BattleContext& w = Battle();
    int enemy = 1 - side;
    Ship* list[kShipsPerSide];
    double dist[kShipsPerSide];
    int n = 0;
    // Stays this large when the current target is no longer a normal ship, so the ratio test below
    // has no hold on a new choice at ordinary distances.
    double currentDistance = 99999.0;
    for (int i = 0; i < kShipsPerSide; ++i) {
        Ship* e = w.GetShip(enemy, i);
        if (!IsNormal(e))
            continue;
        Vec3 q = e->GetPosition();
        list[n] = e;
        dist[n] = Distance(px, pz, q.x, q.z);
        if (e == current && i == currentIndex)
            currentDistance = dist[n];
        ++n;
    }
    // Exchange sort, nearest first. Ships at equal distance keep their index order.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n - 1 - i; ++j) {
            if (dist[j + 1] < dist[j]) {
                std::swap(dist[j], dist[j + 1]);
                std::swap(list[j], list[j + 1]);
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!SeenBySide(side, enemy, list[i]->index))
            continue;
        // With the current target at 10000, a rival at 9200 gives 0.92 and the division stays with
        // its target, while one at 8900 gives 0.89 and takes over. This stops the target from
        // flickering between ships at similar distances.
        if (list[i] != current && current && currentDistance > 0.0 && dist[i] / currentDistance >= 0.9)
            return current;
        return list[i];
    }
    return nullptr;
}

// Opening fire puts the batteries under division control and points the turrets at target slot 0.
// Closing fire drops the target pointers of ships and turrets, but the division's own target index
// survives, so steering toward the target goes on while fire is held.
void SetFireSettings(DIVISION_C& d, bool open)
{
    for (int k = 1; k <= d.shipCount; ++k) {
        Ship* s = MemberShip(d, k);
        if (!s)
            continue;
        if (open) {
            s->mainDivisionControl = 1;
            s->mainAutoAmmunition = 1;
            s->mainTargetMode = 2;
            s->secondaryDivisionControl = 1;
            s->secondaryAutoAmmunition = 1;
            s->secondaryTargetMode = 1;
            s->illuminationDivisionControl = 1;
            s->starShellTargetMode = 2;
        } else {
            s->mainDivisionControl = 0;
            s->secondaryDivisionControl = 1;
            s->secondaryTargetMode = 0;
            s->illuminationDivisionControl = 0;
            s->mainTargets[0] = s->mainTargets[1] = nullptr;
            s->secondaryTargets[0] = s->secondaryTargets[1] = nullptr;
            s->starShellTargets[0] = s->starShellTargets[1] = nullptr;
        }
        for (Turret& t : s->mainTurrets) {
            if (!t.present)
                continue;
            if (open)
                t.targetSlot = 0;
            else
                t.target = nullptr;
        }
        for (auto& side : s->secondaryMounts) {
            for (Turret& t : side) {
                if (!t.present)
                    continue;
                if (open)
                    t.targetSlot = 0;
                else
                    t.target = nullptr;
            }
        }
    }
}

} // namespace

// ComputeWorkingRange calls through this pointer without a null test, so a replacement estimate
// must be a real function.
double (*visualRangeEstimate)(const Ship& observer, const Ship& target) = SightingEstimate;

// The range tests make an index of -1 come back as null, and so does a ship no longer in use. The
// side is stored separately because the target can also belong to the division's own side.
Ship* DivisionTargetShip(const DIVISION_C& d)
{
    if (d.targetShip < 0 || d.targetShip >= kShipsPerSide || d.targetShipSide < 0 || d.targetShipSide > 1)
        return nullptr;
    Ship* s = Battle().GetShip(d.targetShipSide, d.targetShip);
    return s && s->inUse ? s : nullptr;
}

// Distances are measured from the guide ship, so a division without one gets null.
Ship* FindNearestSeenEnemy(const DIVISION_C& r, int currentIndex, Ship* current)
{
    Ship* guide = r.GetGuideShip();
    if (!guide)
        return nullptr;
    Vec3 p = guide->GetPosition();
    return NearestSeenEnemy(r.side, p.x, p.z, currentIndex, current);
}

// The target comes from the division numbered by reference, which may be d itself or a division it
// covers, or from a target box when reference is -1. Other values leave the division without a
// target. Returns whether one was found.
bool SelectGunneryTarget(DIVISION_C& d, int reference)
{
    BattleContext& w = Battle();
    d.previousTargetShip = d.targetShip;
    Ship* current = DivisionTargetShip(d);
    int enemy = 1 - d.side;
    Ship* choice = nullptr;
    if (reference == -1) {
        // The defend mission passes -1. The search then starts from the centre of box 0, whichever
        // side the division is on.
        const Vec3& box = w.targetBoxCentre[0];
        choice = NearestSeenEnemy(d.side, box.x, box.z, d.targetShip, current);
    } else if (reference >= 0 && reference < kDivisionsPerSide) {
        DIVISION_C& r = divisions[d.side][reference];
        Ship* guide = r.GetGuideShip();
        bool guideIsMember = false;
        for (int k = 1; k <= r.shipCount; ++k) {
            Ship* s = MemberShip(r, k);
            if (!s)
                continue;
            // These are the reference division's ships, so covering another division also makes
            // that division's members choose again.
            ChooseShipTarget(*s, !IsNightBattle());
            if (IsNightBattle() && d.stealth)
                s->torpedoTarget = s->mainTargets[0];
            if (s == guide) {
                guideIsMember = true;
                // A guide that sees nothing itself falls back on the nearest enemy seen by some
                // ship of its side.
                if (s->visibleCount == 0)
                    s->mainTargets[0] = FindNearestSeenEnemy(r, d.targetShip, current);
            }
        }
        // The guide's first target is used only if the loop met the guide as a live member, which
        // means the slot was refreshed in this pass.
        if (guideIsMember && guide)
            choice = guide->mainTargets[0];
    }

    d.targetShip = -1;
    d.targetShipSide = enemy;
    if (choice && choice->inUse) {
        // An index alone does not tell the side, so the pointer is compared with the ship at that
        // index on the enemy side first, then on the division's own.
        if (w.GetShip(enemy, choice->index) == choice) {
            d.targetShip = choice->index;
        } else if (w.GetShip(d.side, choice->index) == choice) {
            d.targetShip = choice->index;
            d.targetShipSide = d.side;
        }
    }
    char text[80];
    snprintf(
        text, sizeof text, "Optimize Gunnery target is now %s\n", d.targetShip >= 0 && choice ? choice->name : "None");
    WriteAILog(d, text);
    bool found = d.targetShip >= 0;
    // Holding fire closes the batteries but still counts as having a target, so the working range
    // is computed and true is returned.
    SetFireSettings(d, found && !d.holdFire);
    if (found)
        ComputeWorkingRange(d);
    return found;
}

// Takes the smaller of the guide's sighting estimate and the optimum gunnery range, then scales it
// by ship types and doctrine. Without a target or a guide the previous working range stays in
// force.
void ComputeWorkingRange(DIVISION_C& d)
{
    Ship* target = DivisionTargetShip(d);
    Ship* guide = d.GetGuideShip();
    if (!target || !guide)
        return;
    double estimate = visualRangeEstimate(*guide, *target);
    double working = estimate < d.optGunneryRange ? estimate : d.optGunneryRange;
    // Types outside 0..5 share the last row and column, which keeps both lookups inside the table.
    int row = guide->shipType >= 0 && guide->shipType < 6 ? guide->shipType : 5;
    int column = target->shipType >= 0 && target->shipType < 6 ? target->shipType : 5;
    // A contact level of exactly 1 replaces the target's type column with the seventh one, so the
    // target's type plays no part.
    if (guide->contactLevel[target->side][target->index] == 1)
        column = 6;
    int doctrine = d.doctrine < 0 ? 0 : d.doctrine > 4 ? 4 : d.doctrine;
    int percent = kRangePercent[row][column] + kDoctrinePercent[doctrine];
    // The limits can bite at both ends: 30 - 20 = 10 is raised to 20, and 90 + 30 = 120 is lowered
    // to 110.
    percent = percent < 20 ? 20 : percent > 110 ? 110 : percent;
    // Guide and target of type 0 give 80, and doctrine 1 takes off 10. With 15000 as the smaller
    // range the division works at 70 per cent, or 10500.
    d.workingRange = percent / 100.0 * working;
}

void DIVISION_C::ComputeOptGunneryRange()
{
    double sum = 0.0;
    for (int k = 1; k <= shipCount; ++k) {
        const Ship* s = MemberShip(*this, k);
        if (!s)
            continue;
        // Only the first main turret present speaks for its ship, hence the break whether or not
        // it has gun data.
        for (const Turret& t : s->mainTurrets) {
            if (!t.present)
                continue;
            if (const GunData* gun = t.GetGun())
                sum += gun->maxRange;
            break;
        }
    }
    // The divisor is shipCount, so members without a main gun pull the average down. Two ships
    // with maximum ranges of 20000 and 10000 give 0.6 * 30000 / 2 = 9000.
    optGunneryRange = shipCount > 0 ? 0.6 * sum / shipCount : 0.0;
    workingRange = optGunneryRange;
}

// Measures from the nearest member slot position. The huge value for a missing target makes
// RangeToTarget read the division as too far out at ordinary working ranges.
double RangeToTargetDistance(const DIVISION_C& d)
{
    const Ship* target = DivisionTargetShip(d);
    if (!target)
        return 9999999.0;
    Vec3 p = target->GetPosition();
    double best = 9999999.0;
    for (int k = 1; k <= d.shipCount && k < kDivisionSlots; ++k) {
        double dist = Distance(d.slots[k].x, d.slots[k].z, p.x, p.z);
        if (dist < best)
            best = dist;
    }
    return best;
}

// The two limits differ so that the status does not flip back and forth near the edge. At a
// working range of 10000 the division gets into position below 10500 and drops out only beyond
// 11000; in between, the status stands. Getting into position also ends holdFire.
void RangeToTarget(DIVISION_C& d)
{
    double r = RangeToTargetDistance(d);
    if (d.stationStatus != STATION_IN_POSITION && r < 1.05 * d.workingRange) {
        d.stationStatus = STATION_IN_POSITION;
        d.holdFire = 0;
    }
    if (d.stationStatus == STATION_IN_POSITION && r > 1.1 * d.workingRange)
        d.stationStatus = STATION_TOO_FAR_OUT;
    char text[128];
    int status = d.stationStatus >= 0 && d.stationStatus <= 2 ? d.stationStatus : 0;
    snprintf(
        text, sizeof text, "RangeToTarget: %f    OptGunneryRange: %f  %s\n ", r, d.workingRange, kStationNames[status]);
    WriteAILog(d, text);
}

// The added 0.5 lets the caller round by a plain cast to int. A bearing of 359.7 becomes 360, so
// courses derived from it need wrapping.
float BearingToTargetShip(const DIVISION_C& d)
{
    const Ship* target = DivisionTargetShip(d);
    if (!target)
        return 0.5f;
    Vec3 p = target->GetPosition();
    return static_cast<float>(Bearing(d.slots[0].x, d.slots[0].z, p.x, p.z) + 0.5);
}

// Finds the course from one point that touches a circle of radius range around another. Returns
// false and leaves course untouched when the points coincide or the range is not finite.
bool TangentCourse(float fromX, float fromZ, float toX, float toZ, float targetHeading, double range, int& course)
{
    double m = Distance(fromX, fromZ, toX, toZ);
    if (!(m > 0.0) || !std::isfinite(range))
        return false;
    // Inside the circle there is no tangent: head straight at the point.
    double ratio = range / m;
    // The clamp also keeps asin within its domain. A ratio of 1 gives an offset of 90 degrees.
    ratio = ratio > 1.0 ? 1.0 : ratio < -1.0 ? -1.0 : ratio;
    int b = RoundDegrees(Bearing(fromX, fromZ, toX, toZ));
    int a = static_cast<int>(std::floor(std::asin(ratio) * kDegreesPerRadianDouble + 0.5));
    // The tangent is taken on the side the target is heading for. With a distance of 20000 and a
    // range of 10000 the offset is 30; at bearing 90, a target heading of 300 gives course 60 and
    // one of 200 gives 120.
    int c = SignedDifference(targetHeading, Wrap360(b + 180)) >= 0.0 ? b - a : b + a;
    course = Wrap360(c);
    return true;
}

// Steers for the target's predicted position, not its present one. The look-ahead must run first,
// as the target is then looked up in scratchDivisions.
void CloseOnTarget(DIVISION_C& d)
{
    Ship* target = DivisionTargetShip(d);
    if (!target)
        return;
    PredictDivisionMove(d, 60.0f, 0.0f, 0.0f, -1, 914.4f, false);
    double px = 0.0, pz = 0.0;
    bool found = false;
    for (const DIVISION_C& c : scratchDivisions[target->side]) {
        for (int k = 1; k <= c.shipCount && k < kDivisionSlots && !found; ++k) {
            if (c.slots[k].shipIndex == target->index) {
                px = c.slots[k].x;
                pz = c.slots[k].z;
                found = true;
            }
        }
        if (found)
            break;
    }
    if (!found || (px == 0.0 && pz == 0.0)) {
        platform::DebugOutput("Target blown\n");
        return;
    }
    double m = 1.0e12;
    for (int k = 1; k <= d.shipCount; ++k) {
        if (const Ship* s = MemberShip(d, k)) {
            Vec3 p = s->GetPosition();
            double dist = Distance(p.x, p.z, px, pz);
            if (dist < m)
                m = dist;
        }
    }
    // The same 1.05 factor as in RangeToTarget: if the nearest member already lies that close to
    // the predicted point, no turn is needed.
    if (d.workingRange * 1.05 > m) {
        WriteAILog(d, "Will be IN_POSITION shortly - Do nothing for now\n");
        return;
    }
    int course = 0;
    if (!TangentCourse(d.slots[0].x, d.slots[0].z, static_cast<float>(px), static_cast<float>(pz), target->GetHeading(),
            d.workingRange, course))
        return;
    int strategy = 0;
    // Strategy 1 needs both a turn of more than 45 degrees and a nearest member more than 9144
    // from the predicted point.
    if (std::fabs(SignedDifference(course, d.slots[0].heading)) > 45.0)
        strategy = m > 9144.0 ? 1 : 0;
    PlanTurn(d, course, strategy);
}

// Single ships, convoys and columns are turned to bring the target abeam. Other formations are
// first brought back into line, provided the look-ahead finds no collision.
void KeepGunneryStation(DIVISION_C& d)
{
    Ship* target = DivisionTargetShip(d);
    if (!target)
        return;
    int hte = static_cast<int>(BearingToTargetShip(d));
    // The two courses that put the target abeam: a bearing of 40 gives 310 and 130.
    int dirn1 = Wrap360(hte - 90);
    int dirn2 = Wrap360(hte + 90);
    int c = RoundDegrees(d.slots[0].heading);
    if (d.shipCount == 1 || d.formation == FORMATION_CONVOY || d.formation == FORMATION_COLUMN) {
        char text[128];
        snprintf(text, sizeof text, "Within Opt Gunnery/TA circle. HTE:%d  Dirn1:%d  Dirn2:%d  DSI0:%d\n", hte, dirn1,
            dirn2, c);
        WriteAILog(d, text);
        if (c == dirn1 || c == dirn2)
            return;
        bool firstNearer = std::fabs(SignedDifference(dirn1, c)) < std::fabs(SignedDifference(dirn2, c));
        int e = firstNearer ? dirn1 : dirn2;
        int f = d.formation == FORMATION_COLUMN ? 0 : 1;
        if (d.orders == ORDERS_TORPEDO_ATTACK) {
            if (FinishTorpedoAttack(d))
                return;
            PlanTurn(d, e, f);
            return;
        }
        int t = RoundDegrees(target->GetHeading());
        double lead = d.GetLeadShipHeading();
        // Takes the other beam course when the target is neither pointing within 30 degrees of the
        // division nor within 45 degrees of the lead ship's heading. With the target at bearing 90
        // and heading 180 and the lead ship on 10, course 0 is swapped for 180, so both run the
        // same way.
        if (std::fabs(SignedDifference(t, hte + 180)) > 30.0 && std::fabs(SignedDifference(t, lead)) > 45.0) {
            pendingTurnDirection = SignedDifference(hte, lead) >= 0.0 ? 1 : 0;
            e = e == dirn1 ? dirn2 : dirn1;
        }
        PlanTurn(d, e, f);
        // The direction chosen above is meant for this one turn, so it is put back to 2 once the
        // turn is planned.
        pendingTurnDirection = 2;
        return;
    }
    bool reverse = std::fabs(SignedDifference(d.formationHeading, target->GetHeading())) > 90.0;
    // Like every course the AI orders, the turn back into line is looked at first:
    // taken blind it undoes a turn that collision avoidance has just ordered.
    DIVISION_C copy = d;
    // The pending direction is a global outside the division copy, so it has to be saved and
    // restored separately.
    int direction = pendingTurnDirection;
    {
        divisionstep::PredictionScope scope(true);
        d.PlotGetBackInLine(reverse);
        d.StartTurn();
    }
    bool hit = PredictDivisionMove(d, 90.0f, 0.0f, 0.0f, -1, 914.4f, true);
    d = copy;
    pendingTurnDirection = direction;
    if (hit) {
        WriteAILog(d, "Forming Column would collide - holding the line\n");
        return;
    }
    // Repeats the trial's two calls on the restored division, so the real turn starts from the
    // state that was tested.
    d.PlotGetBackInLine(reverse);
    d.StartTurn();
    WriteAILog(d, "Reached Opt Gunnery position. Forming Column \n");
}
