// Torpedo mounts: lead, run distance, reach and arcs; torpedoes: the hull
// test, hit chance, arming, duds and damage.

#include "ships/Torpedo.h"

#include "TinyBattle.h"
#include "base/Utilities.h"
#include "divisions/Division.h"

#include <cmath>

namespace {

using shiptest::TinyBattle;

// Yards in a metre: multiply metres by it to get yards, divide to go back.
constexpr float kYards = 1.0936133f;

// Starts with duds and national characteristics switched off, so that a test meets them only if it
// turns them on.
class TorpedoTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        own = S(0, 1); // destroyer, two centre-line mounts of five tubes
        aim = S(1, 0); // cruiser, three-tube mounts to starboard and port
        Pose(own, 0.0f, 0.0f, 0.0f);
        own->speed = 0.0f;
        game.world.dudTorpedoes = 0;
        game.world.nationalCharacteristics = 0;
    }
    void TearDown() override
    {
        // Both switches live in the global world and would otherwise carry over into whatever test
        // runs next.
        game.world.dudTorpedoes = 0;
        game.world.nationalCharacteristics = 0;
        TinyBattle::TearDown();
    }
    TorpedoMount& Mount(Ship* s, int n = 0) { return s->torpedoMounts[n]; }

    Ship* own = nullptr;
    Ship* aim = nullptr;
};

// Position in metres from the mount's ship, which lies at the origin heading 0.
struct InterceptCase {
    const char* name;
    float x, z, heading, knots;
};

// A torpedo sent on the lead heading is where the target is when it has run the run distance.
TEST_F(TorpedoTest, LeadAngleAndRunDistanceMeetTheTarget)
{
    const InterceptCase cases[] = {
        { "crossing ahead", 3000.0f, 4000.0f, 270.0f, 20.0f },
        { "crossing astern", -2500.0f, -3000.0f, 80.0f, 25.0f },
        { "oblique closing", 4000.0f, 1000.0f, 200.0f, 30.0f },
        { "stopped", 2000.0f, 2000.0f, 30.0f, 0.0f },
        { "straight at the mount", 3000.0f, 0.0f, 270.0f, 20.0f },
        { "straight away", 0.0f, 4000.0f, 0.0f, 20.0f },
    };
    TorpedoMount& m = Mount(own);
    for (const InterceptCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pose(aim, c.x, c.z, c.heading);
        // Knots to metres per second: 20 knots is 10.29.
        aim->speed = c.knots * 1852.0f / 3600.0f;
        bool meets = false;
        // The lead is returned whether or not the paths meet; the second argument tells which.
        float lead = m.GetLeadAngle(aim, &meets);
        ASSERT_TRUE(meets);
        ASSERT_TRUE(std::isfinite(lead));
        EXPECT_GE(lead, 0.0f);
        EXPECT_LT(lead, 360.0f);
        float run = m.GetRunDistance(aim, lead);
        ASSERT_TRUE(std::isfinite(run));
        ASSERT_GT(run, 0.0f);
        float torpedoMs = m.speeds[m.SpeedSetting()] * 0.5144445f;
        // The run distance comes back in yards, so it is turned into metres before dividing by
        // metres per second.
        float t = run / kYards / torpedoMs;
        Vec3 hv = Ship::GetHeadingVector(lead);
        Vec3 tv = Ship::GetHeadingVector(c.heading);
        // Both tracks are run forward for the same t. The difference is the miss, and its length
        // must stay under 2 m whatever the geometry.
        float ex = hv.x * torpedoMs * t - (c.x + tv.x * aim->speed * t);
        float ez = hv.z * torpedoMs * t - (c.z + tv.z * aim->speed * t);
        EXPECT_LT(std::sqrt(ex * ex + ez * ez), 2.0f);
    }
}

TEST_F(TorpedoTest, StraightOnRunsFollowTheClosingSpeed)
{
    TorpedoMount& m = Mount(own);
    float torpedoKnots = m.speeds[m.SpeedSetting()];
    float rangeYards = 3000.0f * kYards;
    aim->speed = 20.0f * 1852.0f / 3600.0f;

    Pose(aim, 0.0f, 3000.0f, 180.0f);
    // Head on, the two speeds add. A 30-knot torpedo against 20 knots covers 30 / 50 of the range:
    // 3281 yards become 1969.
    EXPECT_NEAR(m.GetRunDistance(aim, 0.0f), rangeYards * torpedoKnots / (torpedoKnots + 20.0f), 1.0f);
    Pose(aim, 0.0f, 3000.0f, 0.0f);
    // In a stern chase the speeds subtract, and the same torpedo runs 30 / 10 of the range, 9843
    // yards. The formula holds only while the torpedo is the faster.
    EXPECT_NEAR(m.GetRunDistance(aim, 0.0f), rangeYards * torpedoKnots / (torpedoKnots - 20.0f), 1.0f);
    // Running away faster than the torpedo, or a torpedo sent the other way, never meets.
    aim->speed = (torpedoKnots + 5.0f) * 1852.0f / 3600.0f;
    // The sentinel is compared exactly; it is a marker and not a distance.
    EXPECT_EQ(m.GetRunDistance(aim, 0.0f), kNoIntercept);
    // The target is slower than the torpedo again, so only the wrong heading prevents a meeting.
    aim->speed = 10.0f;
    EXPECT_EQ(m.GetRunDistance(aim, 180.0f), kNoIntercept);
    // Parallel tracks side by side never meet either.
    Pose(aim, 1000.0f, 0.0f, 0.0f);
    EXPECT_EQ(m.GetRunDistance(aim, 0.0f), kNoIntercept);
}

TEST_F(TorpedoTest, ATargetOutrunningTheTorpedoAtBroadAspectIsOutOfReach)
{
    TorpedoMount& m = Mount(own);
    // The target moves straight across the line of sight, so a torpedo would need at least its 60
    // knots just to keep level with it.
    Pose(aim, 2000.0f, 0.0f, 0.0f); // crossing ahead of the mount's beam
    aim->speed = 60.0f * 1852.0f / 3600.0f;
    // Starts true, so that a method which never writes the flag fails the test.
    bool meets = true;
    float lead = m.GetLeadAngle(aim, &meets);
    EXPECT_FALSE(meets);
    // Even with no solution the lead must be a number, since callers may go on to use it.
    EXPECT_TRUE(std::isfinite(lead));
    m.target = aim;
    EXPECT_FALSE(m.CanFireAt(aim));
}

struct ArcCase {
    const char* name;
    bool cruiser; // the cruiser's starboard mount, else the destroyer's centre-line mount
    float bearing; // of a stopped target, clockwise from the bow
    bool fires;
};

TEST_F(TorpedoTest, ArcsAndReach)
{
    const ArcCase cases[] = {
        { "centre at 40", false, 40.0f, true },
        { "centre at 320", false, 320.0f, true },
        { "centre at 170", false, 170.0f, false },
        { "centre dead ahead", false, 0.0f, false },
        { "starboard at 90", true, 90.0f, true },
        { "starboard at 160", true, 160.0f, false },
        { "starboard at 270", true, 270.0f, false },
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cruiser's mount fires at the destroyer; the destroyer's mount fires at the second
        // cruiser.
        Ship* shooter = c.cruiser ? aim : own;
        Ship* target = c.cruiser ? own : S(1, 1);
        Pose(shooter, 0.0f, 0.0f, 0.0f);
        shooter->speed = 0.0f;
        // A stopped target makes the lead equal to its bearing, so each case tests exactly the
        // angle it names.
        target->speed = 0.0f;
        Vec3 d = Ship::GetHeadingVector(c.bearing);
        // At 2000 m reach is no obstacle, so the arc alone decides. The shooter heads 0, so
        // bearings from the bow are also true headings.
        Pose(target, d.x * 2000.0f, d.z * 2000.0f, 0.0f);
        TorpedoMount& m = Mount(shooter);
        m.target = target;
        EXPECT_EQ(m.CanFireAt(target), c.fires);
    }
    // Beyond the longest setting no setting reaches; the ship keeps the last one tried.
    Ship* far = S(1, 1);
    Pose(far, 20000.0f, 0.0f, 0.0f);
    far->speed = 0.0f;
    // CanFireAt changes the ship's speed setting as it searches. Starting from 0 shows it going
    // through 0, 1 and 2.
    own->torpedoSpeed = 0;
    EXPECT_FALSE(Mount(own).CanFireAt(far));
    EXPECT_EQ(own->torpedoSpeed, 2);
    // Within the first setting's run only: the search stops there.
    Pose(far, 12000.0f / kYards, 0.0f, 0.0f);
    // The setting was left at 2 by the call before. The search starts over from the first setting,
    // which reaches 12000 yards, so it ends at 0.
    EXPECT_TRUE(Mount(own).CanFireAt(far));
    EXPECT_EQ(own->torpedoSpeed, 0);
}

TEST_F(TorpedoTest, AMountFiresOneSalvoPerBattle)
{
    Pose(aim, 3000.0f, 0.0f, 0.0f);
    aim->speed = 0.0f;
    TorpedoMount& m = Mount(own);
    m.target = aim;
    own->torpedoTarget = aim;
    // Sized for the largest mount; this mount uses the first tubeCount entries.
    float headings[kTorpedoesPerMount] = {};
    for (float& h : headings)
        h = 90.0f;
    ASSERT_TRUE(m.FireTube(headings));
    EXPECT_EQ(m.salvosFired, 1);
    EXPECT_EQ(m.torpedoesInLastSalvo, m.tubeCount);
    for (int i = 0; i < m.tubeCount; ++i) {
        EXPECT_TRUE(m.torpedoes[i].running);
        EXPECT_FLOAT_EQ(m.torpedoes[i].heading, 90.0f);
        // Kept in metres, unlike the mount's ranges.
        EXPECT_NEAR(m.torpedoes[i].distanceAtFiring, 3000.0f, 1.0f);
    }
    int s = m.SpeedSetting();
    // The time left is the full range of the setting over its speed, not the time to the target.
    EXPECT_NEAR(m.runTimeLeft, m.ranges[s] * 0.9144f / (m.speeds[s] * 0.5144445f), 0.01f);
    // Once the salvo is gone both firing and the check refuse, and the count stays at 1.
    EXPECT_FALSE(m.FireTube(headings));
    EXPECT_FALSE(m.CanFireAt(aim));
    EXPECT_EQ(m.salvosFired, 1);
}

TEST_F(TorpedoTest, TubeOffsetNarrowsWithRangeAndIsCapped)
{
    TorpedoMount& m = Mount(own);
    Pose(aim, 0.0f, 5000.0f, 90.0f);
    own->SetTorpedoSpread(1);
    float normal = m.GetTubeOffsetAngle(aim, 4);
    // The step is the angle the target's length fills at that range: twice the arctangent of half
    // the length over the range, with 57.29578 turning radians into degrees.
    EXPECT_NEAR(normal, 2.0f * std::atan(aim->length / 2.0f / (5000.0f * kYards)) * 57.29578f, 0.01f);
    own->SetTorpedoSpread(0);
    // Setting 1 is the plain step; 0 halves it and 2 doubles it.
    EXPECT_NEAR(m.GetTubeOffsetAngle(aim, 4), normal / 2.0f, 0.001f);
    own->SetTorpedoSpread(2);
    EXPECT_NEAR(m.GetTubeOffsetAngle(aim, 4), normal * 2.0f, 0.001f);
    Pose(aim, 0.0f, 100.0f, 90.0f); // close: a wide fan of four is held to 60 degrees
    // 60 degrees shared among four tubes is 15 each.
    EXPECT_FLOAT_EQ(m.GetTubeOffsetAngle(aim, 4), 15.0f);
    // With no target there is no range to work from, and a fixed step is given.
    EXPECT_FLOAT_EQ(m.GetTubeOffsetAngle(nullptr, 1), 40.0f);
    // Settings wrap round instead of stopping at the ends: 3 becomes 0 and -1 becomes 2.
    own->SetTorpedoSpread(3);
    EXPECT_EQ(own->torpedoSpread, 0);
    own->SetTorpedoSpread(-1);
    EXPECT_EQ(own->torpedoSpread, 2);
}

struct HullCase {
    const char* name;
    float along, across; // metres from the target's centre in its own frame
    bool touches;
};

TEST_F(TorpedoTest, HullTestInTheTargetsFrame)
{
    // A heading of 45 degrees makes the ship's axes differ from the world's, so a test that forgot
    // to rotate would fail.
    Pose(aim, 1000.0f, 1000.0f, 45.0f);
    // The hull reaches half the length fore and aft and a seventh of it to either side. A ship 210
    // m long would give 105 m and 30 m.
    float half = aim->length / 2.0f, beam = aim->length / 7.0f;
    const HullCase cases[] = {
        { "amidships", 0.0f, 0.0f, true },
        { "near the bow", half - 1.0f, 0.0f, true },
        { "beyond the bow", half + 1.0f, 0.0f, false },
        { "inside the beam", 0.0f, beam - 1.0f, true },
        { "outside the beam", 0.0f, -(beam + 1.0f), false },
    };
    Torpedo& t = Mount(own).torpedoes[0];
    Vec3 keel = Ship::GetHeadingVector(45.0f);
    for (const HullCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.running = 1;
        t.timeLeft = 100.0f;
        // A touch sets the lockout to 30, which would hide the next case.
        t.hitLockout = 0.0f;
        // Moves along the keel, then at right angles to it; positive across is to starboard.
        t.position = Vec3 { 1000.0f + keel.x * c.along + keel.z * c.across, 0.0f,
            1000.0f + keel.z * c.along - keel.x * c.across };
        Ship* hit = t.CheckHit();
        EXPECT_EQ(hit, c.touches ? aim : nullptr);
        EXPECT_FLOAT_EQ(t.hitLockout, c.touches ? 30.0f : 0.0f);
    }
    // Locked out, run out, or on its own ship: no touch.
    t.position = Vec3 { 1000.0f, 0.0f, 1000.0f };
    // From here one condition at a time stands in the way, with the others cleared, so each
    // refusal is shown on its own.
    t.hitLockout = 5.0f;
    EXPECT_EQ(t.CheckHit(), nullptr);
    t.hitLockout = 0.0f;
    t.timeLeft = 0.0f;
    EXPECT_EQ(t.CheckHit(), nullptr);
    t.timeLeft = 10.0f;
    // There is lockout and run to spare, so the refusal comes from the ship being the torpedo's
    // own.
    t.position = own->GetPosition();
    EXPECT_EQ(t.CheckHit(), nullptr);
}

// Run time is in seconds, the chance in per cent.
struct ChanceCase {
    const char* name;
    bool duds, national;
    int year, navy;
    float runTime;
    int contact;
    bool aiDivision;
    int chance;
};

TEST_F(TorpedoTest, HitChanceByYearNavyAndContact)
{
    // Each minute of running takes 10 off: 80 falls to 70, and 1000 seconds would go below zero
    // but stop at the floor of 10. For a player's division each contact level under 3 takes off
    // 20, giving 60 and 40; an AI division loses nothing. Years outside 1939 to 1945 use the
    // nearer end.
    const ChanceCase cases[] = {
        { "no duds", false, true, 1942, 0, 500.0f, 1, false, 90 },
        { "plain", true, false, 1942, 0, 0.0f, 3, false, 80 },
        { "plain after a minute", true, false, 1942, 0, 60.0f, 3, false, 70 },
        { "USN 1942", true, true, 1942, 0, 0.0f, 3, false, 20 },
        { "USN 1942 after a minute", true, true, 1942, 0, 60.0f, 3, false, 10 },
        { "USN 1945", true, true, 1945, 0, 0.0f, 3, false, 80 },
        { "KM 1940", true, true, 1940, 2, 0.0f, 3, false, 50 },
        { "IJN 1943", true, true, 1943, 3, 0.0f, 3, false, 90 },
        { "KM 1935 takes 1939", true, true, 1935, 2, 0.0f, 3, false, 40 },
        { "USN 1999 takes 1945", true, true, 1999, 0, 0.0f, 3, false, 80 },
        { "player at contact 1", true, false, 1942, 0, 0.0f, 1, false, 40 },
        { "player at contact 2", true, false, 1942, 0, 0.0f, 2, false, 60 },
        { "AI at contact 1", true, false, 1942, 0, 0.0f, 1, true, 80 },
        { "long run floor", true, false, 1942, 0, 1000.0f, 3, false, 10 },
    };
    TorpedoMount& m = Mount(own);
    Torpedo& t = m.torpedoes[0];
    DIVISION_C& d = divisions[own->side][own->division];
    // Saved because the loop switches the division back and forth.
    bool wasAi = d.IsAIControlled();
    for (const ChanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        game.world.dudTorpedoes = c.duds;
        game.world.nationalCharacteristics = c.national;
        w.year = c.year;
        m.navy = c.navy;
        t.runTime = c.runTime;
        t.contactLevelAtFiring = c.contact;
        d.SetAIControlled(c.aiDivision);
        EXPECT_EQ(t.GetHitChance(), c.chance);
    }
    d.SetAIControlled(wasAi);
    // Navy numbers outside the table are held at its ends: -3 gives the same 20 as navy 0 in 1942.
    EXPECT_EQ(NationalTorpedoChance(9, 1942), 90);
    EXPECT_EQ(NationalTorpedoChance(-3, 1942), 20);
}

// Puts every torpedo of the own ship's first mount on the target's hull.
class TorpedoHitTest : public TorpedoTest {
protected:
    // Sets up a salvo as if it had been fired, without calling FireTube, so that each test
    // controls the counts itself.
    void SetUp() override
    {
        TorpedoTest::SetUp();
        Pose(aim, 2000.0f, 0.0f, 0.0f);
        TorpedoMount& m = Mount(own);
        m.torpedoesInLastSalvo = m.tubeCount;
        m.hitsOfLastSalvo = 0;
        m.target = aim;
        aim->flotation = 5000.0f;
        w.underFire[aim->side] = 0;
    }
    // All tubes are marked running, but those past count get no time left and so cannot touch. The
    // run time decides whether a torpedo is armed.
    void Arm(int count, float runTime)
    {
        TorpedoMount& m = Mount(own);
        for (int i = 0; i < m.tubeCount; ++i) {
            Torpedo& t = m.torpedoes[i];
            t.running = 1;
            t.timeLeft = i < count ? 100.0f : 0.0f;
            t.hitLockout = 0.0f;
            t.runTime = runTime;
            t.target = aim;
            // Five torpedoes lie 20 m apart, from -40 to 40 along the keel of the target, which
            // heads 0.
            t.position = Vec3 { 2000.0f, 0.0f, -40.0f + 20.0f * i };
        }
    }
};

TEST_F(TorpedoHitTest, AnUnarmedTorpedoCountsButDoesNoDamage)
{
    // One in ten torpedoes is a dud even with duds switched off: a seed whose roll strikes.
    SeedRandom(11);
    // 40 seconds is too short a run to arm, while the next test shows 70 is enough.
    Arm(1, 40.0f);
    own->UpdateTorpedoHits();
    // The hit is counted before arming matters, so the salvo's tally includes strikes that do no
    // harm.
    EXPECT_EQ(Mount(own).hitsOfLastSalvo, 1);
    EXPECT_FLOAT_EQ(aim->flotation, 5000.0f);
    EXPECT_EQ(w.underFire[aim->side], 0);
}

TEST_F(TorpedoHitTest, AnArmedHitFloodsTheTarget)
{
    SeedRandom(11);
    // The seed is the same as in the test before, so the roll is the same and only the longer run
    // differs.
    Arm(1, 70.0f);
    own->UpdateTorpedoHits();
    ASSERT_EQ(Mount(own).hitsOfLastSalvo, 1);
    // Warhead 825: 825^2 / 200 x 25..174 per cent, critical flooding on top.
    float lost = 5000.0f - aim->flotation;
    // 825 squared / 200 is 3403, and a quarter of that is 851. Only the lower bound is checked,
    // because critical flooding can add to the loss.
    EXPECT_GE(lost, 825.0f * 825.0f / 200.0f * 0.25f - 1.0f);
    EXPECT_EQ(w.underFire[aim->side], 1);
    // Locked out now: the same torpedo does not strike twice at once.
    own->UpdateTorpedoHits();
    EXPECT_EQ(Mount(own).hitsOfLastSalvo, 1);
}

TEST_F(TorpedoHitTest, WhenTheWholeSalvoHasHitTheRestStops)
{
    TorpedoMount& m = Mount(own);
    // The salvo is said to hold two although the mount has more tubes, so two hits complete it.
    m.torpedoesInLastSalvo = 2;
    // A seed whose two rolls both strike (one torpedo in ten is a dud).
    SeedRandom(1);
    Arm(2, 40.0f);
    // The rest have time left but lie far from any hull. They can reach zero only by being stopped
    // when the salvo is complete.
    for (int i = 2; i < m.tubeCount; ++i)
        m.torpedoes[i].timeLeft = 100.0f, m.torpedoes[i].position = Vec3 { 9000.0f, 0.0f, 9000.0f };
    own->UpdateTorpedoHits();
    EXPECT_EQ(m.hitsOfLastSalvo, 2);
    for (int i = 0; i < m.tubeCount; ++i)
        EXPECT_FLOAT_EQ(m.torpedoes[i].timeLeft, 0.0f);
}

TEST_F(TorpedoHitTest, DudsFollowTheChance)
{
    // Floor chance of 10 %: over many touches about one in ten explodes.
    game.world.dudTorpedoes = 1;
    SeedRandom(5);
    int hits = 0;
    for (int round = 0; round < 100; ++round) {
        // 2400 seconds is 40 minutes, far past the point where the chance reaches its floor.
        // Arming again also clears the lockouts.
        Arm(Mount(own).tubeCount, 40.0f * 60.0f);
        Mount(own).hitsOfLastSalvo = 0;
        // A salvo size that cannot be reached. Otherwise a round in which all struck would count
        // as complete and stop the torpedoes.
        Mount(own).torpedoesInLastSalvo = 99;
        own->UpdateTorpedoHits();
        hits += Mount(own).hitsOfLastSalvo;
    }
    // Five tubes over 100 rounds give 500 touches, about 50 of them hits. The limits of 25 and 100
    // leave room for chance.
    int touches = 100 * Mount(own).tubeCount;
    EXPECT_GT(hits, touches / 20);
    EXPECT_LT(hits, touches / 5);
}

TEST_F(TorpedoTest, RunningTorpedoesMoveAndRunOut)
{
    Torpedo& t = Mount(own).torpedoes[0];
    t.running = 1;
    t.heading = 90.0f;
    t.speed = 20.0f;
    t.timeLeft = 3.0f;
    t.runTime = 0.0f;
    t.hitLockout = 1.0f;
    // A height of 5 shows that the update brings the torpedo back to 0.
    t.position = Vec3 { 0.0f, 5.0f, 0.0f };
    // 2 seconds at 20 m/s on heading 90 is 40 m along x. The same 2 seconds come off the time left
    // and the lockout and go onto the run time.
    t.Update(2.0f);
    EXPECT_NEAR(t.position.x, 40.0f, 0.01f);
    EXPECT_NEAR(t.position.z, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(t.position.y, 0.0f);
    EXPECT_FLOAT_EQ(t.timeLeft, 1.0f);
    EXPECT_FLOAT_EQ(t.runTime, 2.0f);
    EXPECT_LE(t.hitLockout, 0.0f);
    // One second of running is left, yet the torpedo moves the full step to 80 m; the last step is
    // not shortened.
    t.Update(2.0f);
    EXPECT_NEAR(t.position.x, 80.0f, 0.01f);
    Pose(aim, 80.0f, 0.0f, 0.0f);
    // The cruiser lies right on the torpedo and the lockout is over, so only the spent run can
    // prevent the touch.
    EXPECT_EQ(t.CheckHit(), nullptr);
}

} // namespace
