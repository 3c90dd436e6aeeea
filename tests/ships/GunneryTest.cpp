/*
 * Drives a battleship's main battery and light guns through timed updates and checks what leaves
 * the barrels. The salvo tests step UpdateMainBattery one second at a time until the shared
 * ShellTable takes in a new shell, then read the table, the turret timers, the magazines and the
 * ranging counts. The close-range tests let hits add up and read them back from the target's lost
 * structure. Loops over cases rebuild the battle each round, because firing leaves state behind on
 * the ships.
 */
#include "ships/CombatFixture.h"

using namespace shiptest;

namespace {

class GunneryTest : public CombatBattle {
protected:
    void SetUp() override
    {
        CombatBattle::SetUp();
        // Far above what a shell takes away, so that hits do not finish the target partway through
        // a test.
        ca->structure = 1e6f;
        ca->flotation = 1e6f;
        bb->mainTargets[0] = ca;
        // A total of zero keeps the half and quarter ammunition reports from being raised.
        bb->mainRoundsTotal = 0;
        // The last three counts are HE, AP and COM, in that order. Magazine A feeds the two
        // forward turrets and B the aft one.
        bb->magazineA = Magazine { 0, 100, 100, 100 };
        bb->magazineB = Magazine { 0, 100, 100, 100 };
    }
    // Steps the main battery until it fires a salvo; the seconds it took, or -1.
    int StepUntilSalvo(int limitSeconds = 200)
    {
        // A new shell moves the table's next index, so a change marks the salvo. The result counts
        // from 0: a salvo on the very first update returns 0, which is why callers test for at
        // least 0.
        int before = ShellTable::next;
        for (int s = 0; s < limitSeconds; ++s) {
            bb->UpdateMainBattery(1.0f);
            if (ShellTable::next != before)
                return s;
        }
        return -1;
    }
    int InFlightAt(const Ship* target) const
    {
        int n = 0;
        for (const ShellRecord& r : ShellTable::shells)
            n += r.flightTime > 0.0f && r.target == target ? 1 : 0;
        return n;
    }
};

TEST_F(GunneryTest, ASalvoFiresEveryReadyBarrelTogether)
{
    ASSERT_GE(StepUntilSalvo(), 0);
    EXPECT_EQ(InFlightAt(ca), 9);
    // Shots are tallied by the target's side and index. The ranging count sits in the row of the
    // target's index, column 1.
    EXPECT_EQ(bb->mainShotsAt[1][0], 9);
    EXPECT_EQ(bb->mainEngagement[0][1], 1);
    const GunData* gun = bb->mainTurrets[0].GetGun();
    float flight = static_cast<float>(FlightTimeSeconds(Yards(10000.0f)));
    for (int row = 0; row < 9; ++row) {
        const ShellRecord& r = ShellTable::shells[row];
        EXPECT_EQ(r.hitChance, ShellTable::shells[0].hitChance) << "one chance for the whole salvo";
        EXPECT_FLOAT_EQ(r.flightTime, flight);
        EXPECT_EQ(r.shooter, bb);
        EXPECT_EQ(r.ammunition, Ammunition::AP);
        EXPECT_NEAR(r.rangePercent, Yards(10000.0f) / gun->maxRange * 100.0f, 0.01f);
    }
    for (int slot : { 0, 1, 17 }) {
        EXPECT_FLOAT_EQ(bb->mainTurrets[slot].reloadTimer, gun->reloadTime * bb->crewEfficiency) << slot;
        EXPECT_FLOAT_EQ(bb->mainTurrets[slot].flightTimer, flight) << slot;
    }
    // Reloaded and ranged: the second salvo raises the ranging count again.
    ASSERT_GE(StepUntilSalvo(), 0);
    EXPECT_EQ(bb->mainEngagement[0][1], 2);
}

TEST_F(GunneryTest, OneTurretNotReadyHoldsTheWholeSalvo)
{
    ASSERT_GE(StepUntilSalvo(), 0);
    ShellTable::Clear();
    // Both timers are zeroed so that the reload of slot 17 is the one thing left to hold fire. It
    // starts at 5 seconds, so a one-second update cannot make it ready.
    for (Turret& t : bb->mainTurrets)
        t.reloadTimer = t.flightTimer = 0.0f;
    bb->mainTurrets[17].reloadTimer = 5.0f;
    EXPECT_FALSE(bb->AreMainGunsReady(ca));
    bb->UpdateMainBattery(1.0f);
    EXPECT_EQ(ShellTable::InFlight(), 0);
    bb->mainTurrets[17].reloadTimer = 0.0f;
    EXPECT_TRUE(bb->AreMainGunsReady(ca));
    EXPECT_FALSE(bb->AreMainGunsReady(S(1, 1))) << "no turret aimed at another ship";
}

TEST_F(GunneryTest, AmmunitionChoice)
{
    // With three barrels to a turret, a count of 3 or less is emptied and the next kind tried: AP
    // 3 becomes 0 and COM is loaded, while HE 3, AP 2 and COM 1 all go to 0 without a salvo. The
    // kind that is fired keeps its count, since rounds are not deducted in these cases.
    struct Case {
        const char* name;
        bool automatic;
        int setting;
        int targetType;
        Magazine a;
        int loaded; // -1 for no salvo
        Magazine aAfter;
    } cases[] = {
        { "AP first at a cruiser", true, 0, SHIP_CA, { 0, 100, 100, 100 }, Ammunition::AP, { 0, 100, 100, 100 } },
        { "HE first at a destroyer", true, 1, SHIP_DD, { 0, 100, 100, 100 }, Ammunition::HE, { 0, 100, 100, 100 } },
        { "a remainder no larger than a turret's salvo is thrown away", true, 1, SHIP_CA, { 0, 100, 3, 100 },
            Ammunition::COM, { 0, 100, 0, 100 } },
        { "the player's choice comes first", false, Ammunition::HE, SHIP_CA, { 0, 100, 100, 100 }, Ammunition::HE,
            { 0, 100, 100, 100 } },
        { "COM, then AP", false, Ammunition::COM, SHIP_BB, { 0, 100, 50, 2 }, Ammunition::AP, { 0, 100, 50, 0 } },
        { "nothing left", true, 1, SHIP_CA, { 0, 3, 2, 1 }, -1, { 0, 0, 0, 0 } },
    };
    for (const auto& c : cases) {
        // SetUp has already run once for the test. Running it again gives each case a fresh
        // battle, and the call after the loop leaves one standing for the framework's own
        // TearDown.
        SetUp();
        bb->mainAutoAmmunition = c.automatic ? 1 : 0;
        bb->mainAmmunition = c.setting;
        ca->shipType = c.targetType;
        bb->magazineA = c.a;
        // With B empty the aft turret stays silent without holding back the forward ones, so 6
        // shells fly instead of 9.
        bb->magazineB = Magazine { 0, 0, 0, 0 };
        int s = StepUntilSalvo(120);
        if (c.loaded < 0) {
            EXPECT_EQ(s, -1) << c.name;
        } else {
            ASSERT_GE(s, 0) << c.name;
            EXPECT_EQ(bb->mainTurrets[0].ammunition, c.loaded) << c.name;
            EXPECT_EQ(bb->mainAmmunition, c.loaded) << c.name;
            EXPECT_EQ(InFlightAt(ca), 6) << c.name << ": the aft turret's magazine is empty";
        }
        EXPECT_EQ(bb->magazineA.heRounds, c.aAfter.heRounds) << c.name;
        EXPECT_EQ(bb->magazineA.apRounds, c.aAfter.apRounds) << c.name;
        EXPECT_EQ(bb->magazineA.comRounds, c.aAfter.comRounds) << c.name;
        TearDown();
    }
    SetUp();
}

TEST_F(GunneryTest, RestrictedAmmunitionSpendsShellsFromEachTurretsMagazine)
{
    // Each barrel now costs a round: the forward turrets take 6 from A, 50 to 44, and the aft one
    // takes 3 from B, 50 to 47.
    game.world.restrictedAmmunition = 1;
    bb->magazineA = Magazine { 0, 0, 50, 0 };
    bb->magazineB = Magazine { 0, 0, 50, 0 };
    ASSERT_GE(StepUntilSalvo(), 0);
    EXPECT_EQ(bb->magazineA.apRounds, 44);
    EXPECT_EQ(bb->magazineB.apRounds, 47);
}

TEST_F(GunneryTest, RangingIsLostWhenTheBatteryShiftsTarget)
{
    ASSERT_GE(StepUntilSalvo(), 0);
    ASSERT_EQ(bb->mainEngagement[0][1], 1);
    Ship* other = S(1, 1);
    // Only 300 m from the old target, so range and bearing hardly change and the reset comes from
    // the change of ship.
    Pose(other, ca->GetPosition().x, 0.0f, ca->GetPosition().z + 300.0f);
    bb->mainTargets[0] = other;
    ASSERT_GE(StepUntilSalvo(), 0);
    EXPECT_EQ(bb->mainEngagement[1][1], 1);
    EXPECT_EQ(bb->mainEngagement[0][1], 0);
}

TEST_F(GunneryTest, AmmunitionReportsOfThePlayersShips)
{
    // Six counts of 100 leave 600 rounds: half of 1200, but a tenth of 6000, which passes both
    // marks. Side 1 gets no reports, and neither does a total of 0.
    struct Case {
        int side;
        int total;
        int left; // in each of the six counts
        bool half, quarter;
    } cases[] = {
        { 0, 600, 100, false, false },
        { 0, 1200, 100, true, false },
        { 0, 6000, 100, true, true },
        { 1, 6000, 100, false, false },
        { 0, 0, 100, false, false },
    };
    for (const auto& c : cases) {
        SetUp();
        Ship* s = c.side == 0 ? bb : ca;
        // Without a target no salvo is fired, so the counts stay as set.
        s->mainTargets[0] = nullptr;
        s->mainRoundsTotal = c.total;
        s->magazineA = Magazine { 0, c.left, c.left, c.left };
        s->magazineB = Magazine { 0, c.left, c.left, c.left };
        // Two updates: at most one report each.
        s->UpdateMainBattery(0.1f);
        s->UpdateMainBattery(0.1f);
        EXPECT_EQ(s->messageReported[13], c.half ? 1 : 0) << c.total;
        EXPECT_EQ(s->messageReported[14], c.quarter ? 1 : 0) << c.total;
        TearDown();
    }
    SetUp();
}

TEST_F(GunneryTest, AShipOutOfTheFightDoesNotFire)
{
    bb->state = SHIPSTATE_OUT_OF_ACTION;
    EXPECT_EQ(StepUntilSalvo(60), -1);
}

TEST_F(GunneryTest, BarrelFireAtNightMarksTheShip)
{
    Turret& t = MainTurret();
    w.hours = 23;
    // The result tells whether a shell entered the table. Of the four calls here only this one
    // succeeds, which is why one shell is in flight at the end.
    EXPECT_TRUE(t.barrels[0].Fire(ca, 9, 5.0f, 0, 0));
    EXPECT_EQ(bb->recentGunfire, 1);
    EXPECT_FLOAT_EQ(bb->recentGunfireTimer, 15.0f);
    EXPECT_FALSE(t.barrels[0].Fire(nullptr, 9, 5.0f, 0, 0));
    EXPECT_FALSE(t.barrels[0].Fire(ca, 9, 5.0f, 0, 1)) << "a visual-only salvo puts no shell in flight";
    EXPECT_EQ(ShellTable::InFlight(), 1);
    Barrel loose;
    EXPECT_FALSE(loose.Fire(ca, 1, 5.0f, 0, 0));
}

// Light guns fire about once in ten seconds whatever the step.
TEST_F(GunneryTest, CloseRangeFireRateDoesNotDependOnTheStep)
{
    struct Case {
        float step;
    } cases[] = { { 0.005f }, { 0.05f }, { 0.5f }, { 2.0f } };
    for (const auto& c : cases) {
        SetUp();
        bb->lightGuns = 1000; // the stay-firing roll always passes
        bb->visibleCount = 1;
        PlaceTarget(90.0f, 3000.0f, 0.0f);
        ca->structure = 1e7f;
        // Each step length starts from the same seed. The run takes about 80,000 updates at 0.05 s
        // and 2000 at 2 s, yet both should give about 400 firings.
        SeedRandom(21);
        const float seconds = 4000.0f;
        int steps = static_cast<int>(seconds / c.step);
        for (int i = 0; i < steps; ++i)
            bb->UpdateCloseRangeFire(c.step);
        // A hit takes 70 points of structure, so the loss divided by 70 is the number of hits.
        double hits = (1e7 - ca->structure) / 70.0;
        // 400 firings with one hit in two: 200 hits, about 14 either way.
        EXPECT_NEAR(hits, 200.0, 45.0) << "step " << c.step;
        TearDown();
    }
    SetUp();
}

TEST_F(GunneryTest, LightGunsReachFiveThousandMetres)
{
    // The distances lie just either side of 5000 m. In 2000 s about 200 firings fall due, half of
    // them hits, so an undamaged target means out of range and not bad luck.
    struct Case {
        float metres;
        bool reached;
    } cases[] = { { 4999.5f, true }, { 5001.2f, false } };
    for (const auto& c : cases) {
        SetUp();
        bb->lightGuns = 1000;
        bb->visibleCount = 1;
        PlaceTarget(90.0f, c.metres, 0.0f);
        ca->structure = 1e7f;
        for (int i = 0; i < 2000; ++i)
            bb->UpdateCloseRangeFire(1.0f);
        EXPECT_EQ(ca->structure < 1e7f, c.reached) << c.metres;
        TearDown();
    }
    SetUp();
}

} // namespace
