// Division AI torpedo attacks: the attack test, torpedoes of opportunity and the turn-away.

#include "divisions/DivisionAIInternal.h"
#include "ships/Spread.h"
#include "ships/TorpedoMount.h"

using namespace divisionai;

namespace {

// Added to 50 when an attack ends: doctrine 0 rolls against 30, doctrine 4 against 70.
const int kTurnAwaySmokeTerm[5] = { -20, -10, 0, 10, 20 };
// Half width of the lane kept free of friendly ships, and the margin added beyond the end of the
// run.
constexpr double kTrackClearance = 274.32;

bool MountUsable(const TorpedoMount& m, bool unfiredOnly)
{
    return m.present && m.status != -1 && (!unfiredOnly || m.salvosFired == 0);
}

// No ship of the firer's own side lies in the fan of a mount's torpedoes
// (within the run and the fan's half angle, or within a clearance of its centre line).
bool TrackClear(const Ship& firer, const TorpedoMount& mount, const Ship& target)
{
    double lead = mount.GetLeadAngle(&target);
    double run = mount.GetRunDistance(&target, static_cast<float>(lead)) * kMetresPerYardDouble;
    double reach = mount.ranges[mount.SpeedSetting()] * kMetresPerYardDouble;
    // Written as a negation so that a NaN run also falls back to the mount's full reach, as does a
    // run of zero or one beyond the reach.
    if (!(run > 0.0) || run > reach)
        run = reach;
    int tubes = mount.tubeCount > 0 ? mount.tubeCount : 1;
    // Angle from the centre line to the outermost torpedo: five tubes set 2 degrees apart give 4 *
    // 0.5 * 2 = 4 degrees.
    double halfFan = (tubes - 1) * 0.5 * mount.GetTubeOffsetAngle(&target, tubes);
    Vec3 a = firer.GetPosition();
    double dx = std::sin(lead / kDegreesPerRadianDouble), dz = std::cos(lead / kDegreesPerRadianDouble);
    for (const Ship* s : Battle().ships[firer.side]) {
        if (!IsNormal(s) || s == &firer)
            continue;
        Vec3 p = s->GetPosition();
        // Splits the friend's position into a part along the track and a part across it. With a
        // lead of 0, a ship at x +100 and z +1000 from the firer is 1000 along and 100 across, and
        // blocks the shot.
        double along = (p.x - a.x) * dx + (p.z - a.z) * dz;
        if (along <= 0.0 || along > run + kTrackClearance)
            continue;
        double across = std::fabs((p.x - a.x) * dz - (p.z - a.z) * dx);
        double off = std::fabs(SignedDifference(Bearing(a.x, a.z, p.x, p.z), lead));
        // Both tests are needed: near the firer the fan is narrower than the fixed clearance,
        // while far out it can be wider.
        if (across < kTrackClearance || off <= halfFan)
            return false;
    }
    return true;
}

// A mount of the ship bears on the target, reaches it and has a clear track.
bool CanFireAt(Ship& s, Ship& target, bool unfiredOnly)
{
    if (!IsNormal(&target) || !IsNormal(&s))
        return false;
    for (TorpedoMount& m : s.torpedoMounts) {
        if (MountUsable(m, unfiredOnly) && m.CanFireAt(&target) && TrackClear(s, m, target))
            return true;
    }
    return false;
}

// In a stealth division a ship that already has a torpedo target keeps it; otherwise the
// division's target applies.
Ship* ShipTorpedoTarget(const DIVISION_C& d, const Ship& s, Ship* target)
{
    if (d.stealth && s.torpedoTarget)
        return s.torpedoTarget;
    return target;
}

// Flags the member slots whose ships can fire at the target; the share of the division that can.
float WhatShipsCanFireTorps(DIVISION_C& d, int first, int last, uint8_t* flags, Ship* target, bool unfiredOnly)
{
    if (d.shipCount <= 0)
        return 0.0f;
    int count = 0;
    for (int k = first; k <= last && k < kDivisionSlots; ++k) {
        flags[k] = 0;
        Ship* s = MemberShip(d, k);
        Ship* t = s ? ShipTorpedoTarget(d, *s, target) : nullptr;
        if (s && t && CanFireAt(*s, *t, unfiredOnly)) {
            flags[k] = 1;
            ++count;
        }
    }
    // The share is of the whole division even when a single slot was asked about: one ship able to
    // fire out of four gives 0.25.
    return static_cast<float>(count) / d.shipCount;
}

} // namespace

// Gathers the bearing mounts into one spread, aims it and fires. False means that no salvo left;
// remaining is then 0 if it was passed.
bool FireShipTorpedoes(Ship& ship, Ship& target, bool unfiredOnly, float* remaining)
{
    if (remaining)
        *remaining = 0.0f;
    if (!IsNormal(&ship) || !IsNormal(&target))
        return false;
    Spread* spread = nullptr;
    for (TorpedoMount& m : ship.torpedoMounts) {
        // Only mounts that bear join: a mount that cannot fire would still take
        // its share of the fan and turn the others' torpedoes off the lead.
        if (!MountUsable(m, unfiredOnly) || !m.CanFireAt(&target) || !TrackClear(ship, m, target))
            continue;
        // Created when the first mount qualifies, so a ship without one leaves no empty spread to
        // discard.
        if (!spread && !(spread = Spread::Create(false)))
            return false;
        ship.torpedoSpread = 1;
        ship.torpedoTarget = &target;
        m.target = &target;
        // A zero-length update after the target is set and before the mount joins, so no time
        // passes for it.
        m.Update(0.0f);
        spread->AddMount(&m);
    }
    if (!spread)
        return false;
    if (spread->mountCount == 0) {
        spread->Discard();
        return false;
    }
    // Aims the fan and measures the time to the target before the tubes fire.
    spread->Update(0.0f);
    // Success is judged by the mounts' salvo counters. If their sum is the same after Fire,
    // nothing was launched and the spread is discarded.
    int before = 0, after = 0;
    for (int k = 0; k < spread->mountCount; ++k)
        before += spread->mounts[k]->salvosFired;
    spread->Fire();
    for (int k = 0; k < spread->mountCount; ++k)
        after += spread->mounts[k]->salvosFired;
    if (after == before) {
        spread->Discard();
        return false;
    }
    if (remaining)
        *remaining = spread->GetRemainingFraction();
    return true;
}

// Tells whether a torpedo attack is possible now or after a change of course. The courses tried
// are undone, so a true result orders no turn; the caller gets only the answer.
bool TATest(DIVISION_C& d)
{
    Ship* target = DivisionTargetShip(d);
    if (!target)
        return false;
    if (d.stealth)
        return true;
    Ship* guide = d.GetGuideShip();
    // A contact level of 1 or lower is too vague to plan an approach on.
    if (!guide || guide->contactLevel[target->side][target->index] <= 1)
        return false;
    double reach = NationTorpedoRange(d.nation);
    // Five percent of slack, the same as the outer edge of the prediction's range band: a reach of
    // 10000 accepts 10500.
    if (RangeToTargetDistance(d) <= 1.05 * reach) {
        WriteAILog(d, "_TATest - already in range\n");
        return true;
    }
    Vec3 p = target->GetPosition();
    int course = 0;
    // The tangent is taken to the circle of torpedo range; the ratio is clamped so no course is ever NaN.
    if (!TangentCourse(d.slots[0].x, d.slots[0].z, p.x, p.z, target->GetHeading(), reach, course))
        return false;
    // Set before the copy is taken, so the strategy stays at 1 even when no course works.
    SetStrategyBetweenTurns(d, 1);
    DIVISION_C copy = d;
    char text[80];
    for (int pass = 0; pass < 2; ++pass) {
        bool reverse = pass == 1;
        for (int k = 0; k < 9; ++k) {
            int heading = Wrap360(course + (k / 2) * 5 * (k % 2 == 1 ? 1 : -1));
            d = copy;
            TrialCourse(d, static_cast<float>(heading), reverse);
            // The target's index, being zero or more, switches on the range test, so the
            // prediction can end early with rangeReached set.
            bool hit = PredictDivisionMove(d, 900.0f, 0.0f, static_cast<float>(reach), target->index, 914.4f, true);
            d = copy;
            if (!hit && predictionResult.rangeReached) {
                snprintf(text, sizeof text,
                    reverse ? "_TATest - Course %d(LWR) - gets us in range\n"
                            : "_TATest - Course %d - gets us in range\n",
                    heading);
                WriteAILog(d, text);
                return true;
            }
            // On the normal turn, a clear heading that does not reach the range ends the pass: the
            // side headings are there to get round collisions. The reverse pass goes through its
            // whole fan.
            if (!hit && !reverse)
                break;
        }
    }
    d = copy;
    WriteAILog(d, "_TATest - Can't get in range\n");
    return false;
}

// Breaking off permits torpedoes at once. Otherwise the division must be engaged, and kind 4 must
// also wait for a night battle.
void UpdateMayUseTorpedoes(DIVISION_C& d)
{
    d.mayUseTorpedoes = 1;
    if (d.mission == MISSION_BREAK_OFF)
        return;
    if (!d.engaged)
        d.mayUseTorpedoes = 0;
    else if (d.kind == 4 && !IsNightBattle())
        d.mayUseTorpedoes = 0;
}

// A negative slot means the whole division, otherwise that one ship. The result rests on whether a
// ship could fire beforehand; remaining receives the largest value among the spreads launched.
bool FireTorpedoSpread(DIVISION_C& d, int slot, float* remaining)
{
    Ship* target = DivisionTargetShip(d);
    uint8_t flags[kDivisionSlots] = {};
    int first = slot < 0 ? 1 : slot;
    int last = slot < 0 ? d.shipCount : slot;
    if (!target && !d.stealth)
        return false;
    if (WhatShipsCanFireTorps(d, first, last, flags, target, false) <= 0.0f)
        return false;
    float longest = 0.0f;
    for (int k = first; k <= last && k < kDivisionSlots; ++k) {
        Ship* s = flags[k] ? MemberShip(d, k) : nullptr;
        Ship* t = s ? ShipTorpedoTarget(d, *s, target) : nullptr;
        if (!s || !t)
            continue;
        float left = 0.0f;
        s->torpedoSpread = 1;
        s->torpedoTarget = t;
        if (FireShipTorpedoes(*s, *t, false, &left) && left > longest)
            longest = left;
    }
    if (remaining)
        *remaining = longest;
    d.torpedoCapable = HasTorpedoCapability(d) ? 1 : 0;
    return true;
}

bool FinishTorpedoAttack(DIVISION_C& d)
{
    Ship* target = DivisionTargetShip(d);
    if (!target)
        return false;
    Vec3 p = target->GetPosition();
    double bearing = Bearing(d.slots[0].x, d.slots[0].z, p.x, p.z);
    // Target heading measured from its line back to this division. With a bearing of 90, a target
    // heading 270 comes straight on and gives 0, which is no crossing; one heading 0 lies 90 off
    // and is.
    double b = SignedDifference(target->GetHeading(), bearing + 180.0);
    bool crossing = (b >= -135.0 && b <= -20.0) || (b >= 20.0 && b <= 135.0);
    float remaining = 0.0f;
    // The order matters: torpedoes are spent only once the crossing angle is right.
    if (!crossing || !FireTorpedoSpread(d, -1, &remaining))
        return false;
    if (d.stealth) {
        d.aiTimers[AI_TIMER_TURN_AWAY] = 300.0f - remaining;
    } else {
        // Turns straight away from the target: a bearing of 90 orders 270, with strategy 1. A
        // stealth division holds its course and sets the timer instead.
        PlanTurn(d, RoundDegrees(bearing + 180.0), 1);
        d.aiTimers[AI_TIMER_TURN_AWAY] = 0.0f;
    }
    d.mission = MISSION_TURN_AWAY;
    d.orders = ORDERS_NONE;
    int doctrine = d.doctrine < 0 ? 0 : d.doctrine > 4 ? 4 : d.doctrine;
    if (Roll() < kTurnAwaySmokeTerm[doctrine] + 50)
        SmokeOn(d);
    return true;
}

bool FireTorpedoesOfOpportunity(DIVISION_C& d)
{
    if (!d.mayUseTorpedoes)
        return false;
    BattleContext& w = Battle();
    int enemy = 1 - d.side;
    double reach = NationTorpedoRange(d.nation);
    bool fired = false;
    for (int k = 1; k <= d.shipCount; ++k) {
        Ship* s = MemberShip(d, k);
        if (!IsNormal(s))
            continue;
        Vec3 a = s->GetPosition();
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* e = w.GetShip(enemy, i);
            if (!IsNormal(e) || s->contactLevel[enemy][i] <= 0)
                continue;
            Vec3 b = e->GetPosition();
            if (Distance(a.x, a.z, b.x, b.z) > reach)
                continue;
            int f = RoundDegrees(Bearing(a.x, a.z, b.x, b.z));
            double g = std::fabs(SignedDifference(f, s->GetHeading()));
            // The target must lie between 30 and 150 degrees off the firer's heading, on either
            // side.
            if (g < 30.0 || g > 150.0)
                continue;
            // Rejects targets that run away along the line of fire or come nearly straight on.
            // With f at 90 these are headings 45 to 135 and 250 to 290.
            if (std::fabs(SignedDifference(e->GetHeading(), f)) <= 45.0
                || std::fabs(SignedDifference(e->GetHeading() + 180.0, f)) <= 20.0)
                continue;
            bool anyMount = false;
            for (const TorpedoMount& m : s->torpedoMounts)
                anyMount = anyMount || MountUsable(m, true);
            if (!anyMount)
                continue;
            uint8_t flags[kDivisionSlots] = {};
            // For a single slot the share is either 0 or 1 / shipCount, so falling below that
            // value means this ship cannot fire at e.
            if (WhatShipsCanFireTorps(d, k, k, flags, e, true) < 1.0f / d.shipCount)
                return fired;
            s->torpedoSpread = 1;
            s->torpedoTarget = e;
            // Mounts that have already fired are left out, so a ship that goes on to another enemy
            // has just its unfired mounts to offer.
            if (FireShipTorpedoes(*s, *e, true, nullptr))
                fired = true;
        }
    }
    if (fired)
        d.torpedoCapable = HasTorpedoCapability(d) ? 1 : 0;
    return fired;
}
