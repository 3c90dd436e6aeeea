// Look-ahead of division moves on the scratch copies, collision avoidance and turn planning.

#include "divisions/DivisionAIInternal.h"
#include "divisions/DivisionInternal.h"

#include <cmath>
#include <cstring>

using namespace divisionai;

// Result of the latest PredictDivisionMove. That function clears it on entry, so a caller reads
// the collision, range and elapsed fields before it starts another trial.
PredictionResult predictionResult = {};

namespace {

// Counts calls of PredictDivisionMove, including those refused for a bad side or division number,
// because the increment stands before that check.
uint64_t predictionCount = 0;

// Length of one simulated step. A look-ahead of 60 takes at most 20 steps, one of 900 at most 300.
constexpr float kStep = 3.0f;
// Clearance kept from ships of other divisions while headings are searched; kTightClearance is the
// fallback in SqueakBy and the floor for pairs that are already close.
constexpr float kWideClearance = 914.4f;
constexpr float kTightClearance = 274.32f;

// Range test of the running prediction.
int rangeKey = -1;
// The band is written when a prediction starts with a key of zero or more. ContinuePrediction
// checks rangeKey first, so limits left from an earlier run are not read while the key is -1.
double bandLow = 0.0;
double bandHigh = 0.0;

double SlotDistance(const DivisionSlot& a, const DivisionSlot& b)
{
    return Distance(a.x, a.z, b.x, b.z);
}

// Whether two slots are closer than the limit. Apart by the limit or more along either axis they are not,
// whatever the distance's rounding: that settles most pairs without the distance.
bool SlotsWithin(const DivisionSlot& a, const DivisionSlot& b, double limit)
{
    if (std::fabs(static_cast<double>(b.x) - a.x) >= limit || std::fabs(static_cast<double>(b.z) - a.z) >= limit)
        return false;
    // Strictly closer: a pair exactly at the limit does not count as within it, which agrees with
    // the >= of the axis test above.
    return limit > SlotDistance(a, b);
}

} // namespace

uint64_t PredictionCount()
{
    return predictionCount;
}

// Puts a course on d itself, not on a copy, so callers save the division first and restore it
// after the prediction. The scope object lives until the function returns and so covers the whole
// SetCourse call.
void TrialCourse(DIVISION_C& d, float heading, bool longWay)
{
    divisionstep::PredictionScope scope(true);
    d.SetCourse(static_cast<float>(Wrap360(static_cast<double>(heading))), longWay);
}

// Compares the line of sight with the target's heading. With the target bearing 90, one heading 90
// runs straight away and gives 0.5, which fails; one heading 0 crosses and gives 90.5, which
// passes.
bool IsGoodAttackAngle(const DIVISION_C& own, const DIVISION_C& target, int slot)
{
    const DivisionSlot& t = target.slots[slot];
    double b = Bearing(own.slots[0].x, own.slots[0].z, t.x, t.z);
    return std::fabs(SignedDifference(b + 0.5, t.heading)) > 45.0;
}

// Loop condition of PredictDivisionMove, tested before each step, so a division already in the
// band at a good angle ends the run with zero steps. False also means that rangeReached has just
// been set; without a key or a target it does not stop the run.
bool ContinuePrediction(const DIVISION_C& own, const DIVISION_C* target, int slot)
{
    if (rangeKey < 0 || !target)
        return true;
    const DivisionSlot& t = target->slots[slot];
    double dist = Distance(own.slots[0].x, own.slots[0].z, t.x, t.z);
    if (dist > bandHigh || dist < bandLow)
        return true;
    if (IsGoodAttackAngle(own, *target, slot)) {
        predictionResult.rangeReached = 1;
        return false;
    }
    return true;
}

// Steps scratch copies of both sides forward and returns true at the first pair of ships that
// comes too close. False covers the other endings: time or distance used up, range reached, or an
// invalid division. It reads d without changing it, and the details are left in predictionResult.
bool PredictDivisionMove(
    DIVISION_C& d, float time, float distance, float range, int key, float clearance, bool collisionTest)
{
    PredictionResult& r = predictionResult;
    r = {};
    ++predictionCount;
    if (d.side < 0 || d.side > 1 || d.number < 0 || d.number >= kDivisionsPerSide)
        return false;
    // Divisions without ships stay zeroed, so their shipCount of 0 makes the loops below pass over
    // them.
    memset(static_cast<void*>(scratchDivisions), 0, sizeof scratchDivisions);
    for (int side = 0; side < 2; ++side) {
        for (int n = 0; n < kDivisionsPerSide; ++n) {
            if (divisions[side][n].shipCount > 0)
                scratchDivisions[side][n] = divisions[side][n];
        }
    }
    DIVISION_C& own = scratchDivisions[d.side][d.number];
    // Laid over the copy of the live division last, so that a trial course which the caller has
    // put on d is the one simulated.
    own = d;

    rangeKey = key;
    const DIVISION_C* target = nullptr;
    int targetSlot = 0;
    // The key's sign switches the range test on; the ship looked for is d.targetShip, not the key.
    if (key >= 0) {
        // Five percent either way: a range of 10000 accepts distances from 9500 to 10500. A band
        // is needed because the division moves in steps and would seldom stand exactly at the
        // range.
        bandLow = 0.95 * range;
        bandHigh = 1.05 * range;
        // A targetShipSide other than 0 or 1 falls back to the opposing side, which keeps the
        // index within the array.
        int targetSide = d.targetShipSide == 0 || d.targetShipSide == 1 ? d.targetShipSide : 1 - d.side;
        for (int n = 0; n <= kDivisionsPerSide && !target; ++n) {
            const DIVISION_C& c = scratchDivisions[targetSide][n];
            for (int k = 1; k <= c.shipCount && k < kDivisionSlots; ++k) {
                if (c.slots[k].shipIndex == d.targetShip) {
                    target = &c;
                    targetSlot = k;
                    break;
                }
            }
        }
        if (!target)
            rangeKey = -1;
    }
    // Zero asks for the default: 900 for the time, and for the distance a figure so large that
    // time runs out first.
    if (time == 0.0f)
        time = 900.0f;
    if (distance == 0.0f)
        distance = 100000000.0f;

    while (time > 0.0f && distance > 0.0f && ContinuePrediction(own, target, targetSlot)) {
        r.steps += 1;
        time -= kStep;
        r.elapsed += kStep;
        // Both sides move a full step before distances are measured, so the compared positions
        // belong to the same moment.
        for (auto& side : scratchDivisions) {
            for (DIVISION_C& c : side) {
                if (c.shipCount > 0)
                    c.Update(kStep, true);
            }
        }
        float advance = static_cast<float>(own.stepDistance);
        // The distance allowance is not charged while the first leg is under way, so it measures
        // the run outside that turn. distanceRun counts both.
        if (!own.legStarted[0])
            distance -= advance;
        r.distanceRun += advance;
        if (!collisionTest)
            continue;
        for (int k = 1; k <= own.shipCount && k < kDivisionSlots; ++k) {
            const DivisionSlot& a = own.slots[k];
            for (int side = 0; side < 2; ++side) {
                for (const DIVISION_C& c : scratchDivisions[side]) {
                    if (c.shipCount <= 0)
                        continue;
                    // The own division is searched as well, since its ships can foul one another
                    // in a turn; such pairs are held to the division's own clearance instead of
                    // the caller's.
                    bool self = &c == &own;
                    const DIVISION_C& live = divisions[side][c.number];
                    for (int m = 1; m <= c.shipCount && m < kDivisionSlots; ++m) {
                        if (self && m == k)
                            continue;
                        const DivisionSlot& b = c.slots[m];
                        // Starting limit for the pair. For a ship of another division that is now
                        // 800 away under a clearance of 914.4, it drops to 0.9 * 800 = 720; for
                        // one now 300 away it stops at 274.32 instead of 270.
                        double limit = self ? own.clearance : clearance;
                        // A ship already inside the clearance (a column mate just
                        // detached, say) counts only when it comes closer still;
                        // else every heading would collide and none be chosen.
                        if (!self && live.shipCount >= m && SlotsWithin(d.slots[k], live.slots[m], limit))
                            limit = std::fmax(0.9 * SlotDistance(d.slots[k], live.slots[m]), kTightClearance);
                        if (SlotsWithin(a, b, limit)) {
                            r.collision = 1;
                            r.collisionWithEnemy = side != own.side ? 1 : 0;
                            // Tells a collision during the turn from one on the run after it;
                            // RunPass gives up a line turn on the former.
                            r.collisionInTurn = own.legStarted[0] ? 1 : 0;
                            // On the same or the reciprocal course each ship would see the other
                            // heading clockwise and wait for it; neither is left the turn then.
                            double relative = Wrap360(static_cast<double>(b.heading - a.heading));
                            // With this ship heading 10, another heading 100 gives 90 and sets the
                            // flag; headings of 10, 190 or 350 give 0, 180 and 340 and leave it
                            // clear.
                            r.otherHeadsClockwise = relative >= 0.5 && relative <= 179.5;
                            // The scratch copies steer freely; the live division knows a jammed
                            // rudder, and one in the middle of a turn decides nothing until it ends.
                            const Ship* other = Battle().GetShip(side, b.shipIndex);
                            r.otherManoeuvres = IsNormal(other) && c.CanShipSteer(m) && !live.legStarted[0] ? 1 : 0;
                            // Stops at the first pair found, so elapsed is the time until the
                            // collision. Callers rank blocked headings by it.
                            return true;
                        }
                    }
                }
            }
        }
    }
    r.collision = 0;
    return false;
}

// Tells whether the turn direction in force leads to the heading by the long way round. Only then
// is reciprocal written, with the course opposite to the present one: from 20 it becomes 200.
bool NeedsLongTurn(const DIVISION_C& d, int heading, int& reciprocal, bool reverse)
{
    double present = d.slots[0].heading;
    double rc = SignedDifference(heading, std::floor(present + 0.5));
    double c = (heading - present) / kDegreesPerRadianDouble;
    if (reverse)
        c = -c;
    int direction = pendingTurnDirection;
    // Direction 2 leaves the choice open, so it is taken from the raw difference, which is not
    // wrapped. From heading 0, a turn to 90 gives direction 0 and a turn to 270 gives 1; reverse
    // swaps the two.
    if (direction == 2)
        direction = ((std::fabs(c) > 3.14159265358979) == (c >= 0.0)) ? 1 : 0;
    if ((direction == 0 && rc < 0.0) || (direction == 1 && rc > 0.0)) {
        reciprocal = RoundDegrees(present + 180.0);
        return true;
    }
    return false;
}

// Returns false when the present course is kept, either because it is clear or because the other
// ship is expected to give way. True means that a new course was ordered, even if it merely delays
// the collision.
bool AvoidCollisions(DIVISION_C& d)
{
    PredictDivisionMove(d, 60.0f, 0.0f, 0.0f, -1, kWideClearance, true);
    // Restored around each trial, so that trial courses do not pile up on the division.
    DIVISION_C copy = d;
    int course = Wrap360(static_cast<int>(d.slots[0].heading));
    // The other ship is left to turn away only when it can: a disabled or
    // jammed ship holds on, and waiting for it would end in the collision.
    if (!predictionResult.collision || (predictionResult.otherHeadsClockwise && predictionResult.otherManoeuvres))
        return false;
    char text[96];
    snprintf(text, sizeof text, "Going to hit/be hit - Original course:%d\n", course);
    WriteAILog(d, text);

    // Starts below zero so that the first blocked candidate is taken; after that only a later
    // collision replaces it, and ties stay with the earlier candidate.
    float bestTime = -1.0f;
    int bestHeading = course;
    auto tryCandidates = [&](int count, bool skipLong, const char* success) {
        for (int i = 0; i < count; ++i) {
            // Candidates fan out on alternate sides in steps of 15 degrees: i of 2, 3, 4 and 5
            // gives -15, +15, -30 and +30. Small changes of course are therefore tried first.
            int heading = Wrap360(course + (i / 2) * 15 * (i % 2 == 1 ? 1 : -1));
            int reciprocal = 0;
            if (skipLong && NeedsLongTurn(copy, heading, reciprocal, false))
                continue;
            d = copy;
            TrialCourse(d, static_cast<float>(heading), false);
            // Looks 90 ahead, further than the 60 that raised the alarm, so the chosen heading
            // stays clear past that moment.
            bool hit = PredictDivisionMove(d, 90.0f, 0.0f, 0.0f, -1, kWideClearance, true);
            d = copy;
            if (!hit) {
                d.SetCourse(static_cast<float>(heading), false);
                snprintf(text, sizeof text, success, heading);
                WriteAILog(d, text);
                return true;
            }
            if (predictionResult.elapsed > bestTime) {
                bestTime = predictionResult.elapsed;
                bestHeading = heading;
            }
        }
        return false;
    };
    // A column first tries headings that need no long turn. If none is clear, the wider fan below
    // drops that condition; the best delay found is carried over from one search to the other.
    if (d.formation == FORMATION_COLUMN
        && tryCandidates(13, true, "Avoiding collision be turning(COLUMN_TURN) to :%d\n"))
        return true;
    if (tryCandidates(17, false, "Avoiding collision be turning(LINE_TURN) to :%d\n"))
        return true;
    d = copy;
    d.SetCourse(static_cast<float>(bestHeading), false);
    snprintf(text, sizeof text, "Delaying collision by turning(LINE_TURN) to :%d\n", bestHeading);
    WriteAILog(d, text);
    return true;
}

namespace {

struct TurnPass {
    // Time to collision per heading: 0 to 8 for the normal turn, 9 to 17 for the reverse one. Zero
    // marks a heading that was skipped or not tried.
    float times[18];
    bool stoppedA;
    bool stoppedB;
};

// One pass of nine headings about H; false when it ordered a heading (done).
bool RunPass(DIVISION_C& d, const DIVISION_C& copy, int H, int strategy, bool reverse, TurnPass& pass, bool& stopped)
{
    stopped = false;
    for (int k = 0; k < 9; ++k) {
        // With H at 90 the order is 90, 95, 85, 100, 80 and so on to 110 and 70. SqueakBy repeats
        // this formula to get a heading back from its index, so the two must change together.
        int heading = Wrap360(H + ((k + 1) / 2) * 5 * (k % 2 == 1 ? 1 : -1));
        int reciprocal = 0;
        if (strategy == 0 && NeedsLongTurn(copy, heading, reciprocal, reverse))
            continue;
        d = copy;
        TrialCourse(d, static_cast<float>(heading), reverse);
        // The run of 2743.2 is not charged while the first leg is under way, so a heading must
        // stay clear for that stretch beyond the turn or until the time of 900 is up.
        bool hit = PredictDivisionMove(d, 900.0f, 2743.2f, 0.0f, -1, kWideClearance, true);
        d = copy;
        if (!hit) {
            d.SetCourse(static_cast<float>(heading), reverse);
            char text[64];
            snprintf(text, sizeof text, "     Turning to :%d\n", heading);
            WriteAILog(d, text);
            return false;
        }
        // A collision inside the turn itself ends the pass for strategy 1; the remaining headings
        // are left untried and their times stay zero.
        if (predictionResult.collisionInTurn && strategy == 1) {
            stopped = true;
            return true;
        }
        pass.times[(reverse ? 9 : 0) + k] = predictionResult.elapsed;
    }
    return true;
}

// Tries the best stored heading with the tight clearance; true when it was ordered.
bool SqueakBy(
    DIVISION_C& d, const DIVISION_C& copy, int H, const TurnPass& pass, float& bestTime, bool& longWay, int& heading)
{
    int best = 0;
    bestTime = 0.0f;
    for (int s = 0; s < 18; ++s) {
        // Zero entries cannot win. If none is above zero, index 0 stands, and the wanted heading H
        // itself is tried.
        if (pass.times[s] > bestTime) {
            bestTime = pass.times[s];
            best = s;
        }
    }
    // Index 11 becomes k = 2 in the reverse half: H - 5, the long way round.
    longWay = best >= 9;
    int k = longWay ? best - 9 : best;
    heading = Wrap360(H + ((k + 1) / 2) * 5 * (k % 2 == 1 ? 1 : -1));
    d = copy;
    TrialCourse(d, static_cast<float>(heading), longWay);
    bool hit = PredictDivisionMove(d, 900.0f, 2743.2f, 0.0f, -1, kTightClearance, true);
    d = copy;
    // Cleared on the restored division whether or not the tight trial passed, and before the real
    // order is given.
    d.hardTurn[d.currentLeg] = 0;
    if (hit)
        return false;
    d.SetCourse(static_cast<float>(heading), longWay);
    return true;
}

} // namespace

// Turns the division towards H, or to a nearby heading that stays clear. Strategy 2 keeps the
// division's present strategy. The course may stay as it was, and the caller gets no result that
// tells so.
void PlanTurn(DIVISION_C& d, int H, int strategy)
{
    char text[128];
    if (std::fabs(SignedDifference(H, d.slots[0].heading)) < 5.0) {
        snprintf(text, sizeof text, "Course of %f is good enough for the moment.\n", static_cast<double>(H));
        WriteAILog(d, text);
        return;
    }
    if (strategy != 2)
        SetStrategyBetweenTurns(d, strategy);
    strategy = d.turnStrategy;
    // Formation overrides the request: a line of bearing does not use strategy 0, and a column of
    // more than five ships does not use strategy 1.
    if (strategy == 0 && d.formation == FORMATION_LINE_OF_BEARING)
        strategy = 1;
    else if (strategy == 1 && d.formation == FORMATION_COLUMN && d.shipCount > 5)
        strategy = 0;
    SetStrategyBetweenTurns(d, strategy);
    // Read back from the division, so that the trials below use the strategy it really holds.
    strategy = d.turnStrategy;
    int reciprocal = 0;
    // A turn that would go the long way is first ordered only as far as the opposite course.
    if (strategy == 0 && NeedsLongTurn(d, H, reciprocal, false))
        H = reciprocal;
    H = Wrap360(H);
    // Taken after the strategy is settled, so restoring it between trials keeps that choice.
    DIVISION_C copy = d;
    snprintf(text, sizeof text, "  wants to turn to %d\n", H);
    WriteAILog(d, text);

    TurnPass pass = {};
    bool stoppedA = false, stoppedB = false;
    if (!RunPass(d, copy, H, strategy, false, pass, stoppedA))
        return;
    // The reverse pass runs only when no turn direction has been imposed.
    bool both = pendingTurnDirection == 2;
    if (both && !RunPass(d, copy, H, strategy, true, pass, stoppedB))
        return;
    d = copy;
    d.hardTurn[d.currentLeg] = 0;
    // Saved again so that the cleared hardTurn survives the restores that follow.
    copy = d;

    float bestTime = 0.0f;
    bool longWay = false;
    int heading = H;
    // At least one pass got through its headings without being stopped, so its times can be used
    // to try the tight clearance. Planning ends here whether or not SqueakBy orders a course.
    if (!stoppedA || (both && !stoppedB)) {
        if (SqueakBy(d, copy, H, pass, bestTime, longWay, heading)) {
            snprintf(text, sizeof text,
                longWay ? "     Will just squeak by - Turning(long way round) to :%d\n"
                        : "     Will just squeak by - Turning to :%d\n",
                heading);
            WriteAILog(d, text);
        } else {
            WriteAILog(d, "     Collision unavoidable in turn.  Will NOT change course.\n");
        }
        return;
    }
    if (strategy == 0 && !d.legStarted[0]) {
        d.turnStrategy = 1;
        copy = d;
        WriteAILog(d, "     Trying Line turns to prevent collisions\n");
        pass = {};
        if (!RunPass(d, copy, H, 1, false, pass, stoppedA))
            return;
        if (both && !RunPass(d, copy, H, 1, true, pass, stoppedB))
            return;
        d = copy;
        if (!stoppedA || (both && !stoppedB)) {
            if (SqueakBy(d, copy, H, pass, bestTime, longWay, heading)) {
                snprintf(text, sizeof text,
                    longWay ? "     Will collide in %f - Turning(long way round) to :%d\n"
                            : "     Will collide in %f - Turning to :%d\n",
                    static_cast<double>(bestTime), heading);
                WriteAILog(d, text);
                return;
            }
        }
    }
    WriteAILog(d, "     Collision unavoidable in initial turn.  Will NOT change course.\n");
}
