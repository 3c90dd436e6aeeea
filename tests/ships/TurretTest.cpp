/*
 * Checks how a ship's turret trains, elevates, decides it may fire and rates its penetration
 * against a single target. The fixture scatters the ships, poses the shooter at the origin with
 * heading 0 and lets each test place the target by bearing and range. A test then sets the
 * turret's target, steps time and compares the turret's and barrels' own fields with worked values
 * in degrees.
 */
#include "ships/Geometry.h"
#include "ships/GunneryMath.h"
#include "ships/TinyBattle.h"

#include <cmath>

using namespace shiptest;

namespace {

class TurretTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        bb = S(0, 0);
        target = S(1, 0);
        Pose(bb, 0.0f, 0.0f, 0.0f);
    }
    // The bearing is relative to the shooter's heading, but the offset is laid out from the world
    // origin. It is the range from the shooter only while the shooter stands where SetUp posed it.
    void PlaceTargetAt(float bearing, float range)
    {
        Vec3 d = HeadingVector(bb->GetHeading() + bearing);
        Pose(target, d.x * range, d.z * range, 0.0f);
    }
    void Run(Turret& t, float seconds, float dt = 0.5f)
    {
        // Steps until s reaches the asked time, so a time that dt does not divide is rounded up to
        // a whole step.
        for (float s = 0.0f; s < seconds; s += dt)
            t.Update(dt);
    }
    Ship* bb = nullptr;
    Ship* target = nullptr;
};

// Slot 0 cannot train between 140 and 220 degrees, nor slot 17 between 320 and 40 through the bow.
// For bearing 10 the limit at 40 is 30 degrees off and the one at 320 is 50 off, so 40 is
// expected.
TEST_F(TurretTest, TrainsToTheTargetOrTheNearerArcLimit)
{
    struct Case {
        int slot;
        float bearing;
        float trained;
    } cases[] = {
        { 0, 90.0f, 90.0f },
        { 0, 160.0f, 140.0f },
        { 0, 200.0f, 220.0f },
        { 0, 300.0f, 300.0f },
        { 1, 45.0f, 45.0f },
        { 17, 10.0f, 40.0f },
        { 17, 350.0f, 320.0f },
        { 17, 180.0f, 180.0f },
        { 17, 100.0f, 100.0f },
    };
    for (const Case& c : cases) {
        Turret& t = bb->mainTurrets[c.slot];
        ASSERT_TRUE(t.present) << c.slot;
        PlaceTargetAt(c.bearing, 10000.0f);
        t.target = target;
        // Training carries over from the previous case on the same slot, so the time is generous:
        // at 4 degrees a second slot 0 could turn 480 degrees.
        Run(t, 120.0f);
        EXPECT_NEAR(t.training, c.trained, 0.01f) << "slot " << c.slot << " bearing " << c.bearing;
        // A turret held at its arc limit never reports itself ready.
        target->contactLevel[0][0] = 4;
        // Having no contact would make CanFire false by itself, so contact is given first and the
        // check below tests the arc limit.
        bb->contactLevel[1][0] = 4;
        if (std::fabs(c.trained - c.bearing) > 1.0f) {
            EXPECT_FALSE(t.CanFire()) << "slot " << c.slot << " bearing " << c.bearing;
        }
        t.target = nullptr;
    }
}

TEST_F(TurretTest, TrainingStepsAtTheGunsRateTheShortWayRound)
{
    Turret& t = bb->mainTurrets[0]; // 4 degrees a second
    t.training = 350.0f;
    PlaceTargetAt(20.0f, 10000.0f);
    t.target = target;
    t.Update(1.0f);
    // From 350 to 20 is 30 degrees up through north against 330 the other way, so the first step
    // adds 4.
    EXPECT_NEAR(t.training, 354.0f, 1e-3f);
    for (int i = 0; i < 6; ++i)
        t.Update(1.0f);
    // Six more steps make 354 + 24 = 378, which wraps to 18.
    EXPECT_NEAR(t.training, 18.0f, 1e-3f);
    t.Update(1.0f);
    EXPECT_NEAR(t.training, 20.0f, 0.01f); // the last partial step lands on the bearing
    float before = t.training;
    t.Update(0.0f);
    // Compared exactly, since a step of no time must not move the turret even by rounding.
    EXPECT_EQ(t.training, before);
}

// The training and elevation live in the records, so a ship shown at low
// detail (whose model has other parts at the turret's index) aims exactly
// like one shown at full detail.
TEST_F(TurretTest, AimIsTheSameAtEveryLevelOfDetail)
{
    PlaceTargetAt(70.0f, 15000.0f);
    float training[3], elevation[3];
    for (int level = 0; level < 3; ++level) {
        Turret& t = bb->mainTurrets[0];
        t.training = 0.0f;
        for (Barrel& b : t.barrels)
            b.elevation = 0.0f;
        // The pose is read before the model is rebuilt and set again afterwards, so the three
        // passes aim from the same place and heading.
        const Vec3 position = bb->GetPosition();
        const float heading = bb->GetHeading();
        bb->currentLod = level;
        if (level > 0) {
            // A low-detail model without turret parts.
            bb->lods[level]->Destructor();
            bb->lods[level]->AddBareRoot("Hull");
        }
        bb->SetPosition(position);
        bb->SetHeading(heading);
        t.target = target;
        // Seven seconds at 4 degrees a second reach only 28 of the 70 degrees, so the turret is
        // compared while still moving.
        Run(t, 7.0f);
        training[level] = t.training;
        elevation[level] = t.barrels[0].elevation;
    }
    EXPECT_NE(training[0], 0.0f);
    EXPECT_LT(elevation[0], 0.0f);
    for (int level = 1; level < 3; ++level) {
        EXPECT_EQ(training[level], training[0]) << level;
        EXPECT_EQ(elevation[level], elevation[0]) << level;
    }
}

TEST_F(TurretTest, BarrelsRiseAtTheRateAndComeDownFaster)
{
    Turret& t = bb->mainTurrets[0]; // 16in: 5 degrees a second
    Barrel& b = t.barrels[0];
    PlaceTargetAt(0.0f, 30000.0f);
    float required = b.GetRequiredElevation(target);
    // A raised barrel has a negative elevation. More than one degree of rise is needed so that the
    // 0.5 degree step below is not cut short by reaching the aim.
    ASSERT_LT(required, -1.0f);
    b.elevation = 0.0f;
    b.Elevate(target, 0.0f);
    EXPECT_EQ(b.elevation, 0.0f);
    b.Elevate(target, 0.1f);
    EXPECT_NEAR(b.elevation, -0.5f, 1e-5f);
    // Starts 10 degrees too high; the drop of 1.25 in a tenth of a second is 12.5 degrees a
    // second, two and a half times the rise.
    b.elevation = required - 10.0f;
    b.Elevate(target, 0.1f);
    EXPECT_NEAR(b.elevation, required - 10.0f + 1.25f, 1e-4f);
    // Far more time than needed must stop at the required elevation, not pass it.
    b.Elevate(target, 100.0f);
    EXPECT_FLOAT_EQ(b.elevation, required);
    EXPECT_EQ(b.GetRequiredElevation(nullptr), 0.0f);
}

TEST_F(TurretTest, ReadinessToFire)
{
    struct Case {
        const char* name;
        void (*change)(Turret&, Ship* target, Ship* shooter);
        bool ready;
    } cases[] = {
        { "trained, elevated and loaded", [](Turret&, Ship*, Ship*) {}, true },
        { "no contact", [](Turret&, Ship*, Ship* s) { s->contactLevel[1][0] = 0; }, false },
        { "radar contact only", [](Turret&, Ship*, Ship* s) { s->radarContact[1][0] = 1; }, false },
        { "destroyed", [](Turret& t, Ship*, Ship*) { t.status = -1; }, false },
        { "held for star shells", [](Turret& t, Ship*, Ship*) { t.status = 100; }, false },
        { "reloading", [](Turret& t, Ship*, Ship*) { t.reloadTimer = 0.1f; }, false },
        { "ranging, shells in the air", [](Turret& t, Ship*, Ship*) { t.flightTimer = 3.0f; }, false },
        { "hitting, shells in the air",
            [](Turret& t, Ship*, Ship*) {
                // The same shells in the air hold fire in the case before; hasHitChance is what
                // lifts that hold.
                t.flightTimer = 3.0f;
                t.hasHitChance = 1;
            },
            true },
        { "barrel not on elevation", [](Turret& t, Ship*, Ship*) { t.barrels[0].elevation -= 0.6f; }, false },
        { "pointing off by a degree", [](Turret& t, Ship*, Ship*) { t.training += 1.0f; }, false },
        { "no first barrel", [](Turret& t, Ship*, Ship*) { t.barrels[0].present = 0; }, false },
        { "beyond maximum range",
            [](Turret&, Ship* target, Ship*) {
                // Scaling from the origin, where the shooter stands, moves the target from 20000
                // to 80000.
                Vec3 p = target->GetPosition();
                target->SetPosition(Vec3 { p.x * 4.0f, 0.0f, p.z * 4.0f });
            },
            false },
    };
    for (const Case& c : cases) {
        Turret& t = bb->mainTurrets[0];
        // The previous case's change is still in the turret, so the fields it may have touched are
        // reset before the turret is run onto the target again.
        t.status = 0;
        t.reloadTimer = t.flightTimer = 0.0f;
        t.hasHitChance = 0;
        t.barrels[0].present = 1;
        bb->contactLevel[1][0] = 4;
        bb->radarContact[1][0] = 0;
        PlaceTargetAt(60.0f, 20000.0f);
        t.target = target;
        Run(t, 30.0f);
        // No Update follows the change, because a half-second step could turn the turret 2 degrees
        // and undo the one degree error.
        c.change(t, target, bb);
        EXPECT_EQ(t.CanFire(), c.ready) << c.name;
    }
}

TEST_F(TurretTest, PenetrationForThePanelsAtTheTargetsRange)
{
    Turret& t = bb->mainTurrets[0];
    const GunData* gun = t.GetGun();
    ASSERT_NE(gun, nullptr);
    t.ammunition = Ammunition::AP;
    struct Case {
        float percent, belt, deck;
    } cases[] = { { 0.0f, 1.0f, 0.0f }, { 50.0f, 0.5f, 0.1f }, { 100.0f, 0.25f, 0.3f } };
    for (const Case& c : cases) {
        // maxRange is in yards and the placement in metres: half of 30000 yards is 15000, or about
        // 13716 metres.
        float metres = gun->maxRange * c.percent / 100.0f / 1.0936133f;
        PlaceTargetAt(90.0f, metres);
        t.target = target;
        EXPECT_NEAR(t.GetBeltPenetration(), gun->penetration * c.belt, 0.01f) << c.percent;
        EXPECT_NEAR(t.GetDeckPenetration(), std::max(gun->penetration * c.deck, 0.01f), 0.01f) << c.percent;
    }
    t.target = nullptr;
    // Without a target there is no range to work from, and the result is 0.
    EXPECT_EQ(t.GetBeltPenetration(), 0.0f);
}

} // namespace
