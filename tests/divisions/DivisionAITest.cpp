// The division AI on the fixture battle: a blue column of a battleship and two
// destroyers on 090 and a red line of two heavy cruisers on 270, 15 km east.

#include "divisions/DivisionAI.h"

#include "DivisionFixture.h"
#include "divisions/DivisionInternal.h"
#include "ships/Spread.h"

#include <cmath>
#include <string>

using namespace divisiontest;

namespace {

class DivisionAITest : public DivisionFixture {
protected:
    // Loads the battle with the red line placed and headed as given.
    bool LoadWithRed(float x, float z, float heading, const std::string& battleType = "BATTLETYPE=0")
    {
        std::string text = TinyScenario();
        text = ReplaceInGroup(text, "DIVISION1", "FORMATIONHEADING=270", "FORMATIONHEADING=" + std::to_string(heading));
        text = ReplaceInGroup(text, "DIVISION1SHIP0", "XPOSITION=15000", "XPOSITION=" + std::to_string(x));
        text = ReplaceInGroup(text, "DIVISION1SHIP0", "ZPOSITION=2000", "ZPOSITION=" + std::to_string(z));
        float step = 460.0f;
        float hx = std::sin(heading / 57.29578f), hz = std::cos(heading / 57.29578f);
        text = ReplaceInGroup(text, "DIVISION1SHIP1", "XPOSITION=15460", "XPOSITION=" + std::to_string(x - hx * step));
        text = ReplaceInGroup(text, "DIVISION1SHIP1", "ZPOSITION=2000", "ZPOSITION=" + std::to_string(z - hz * step));
        text = Replace(text, "BATTLETYPE=0", battleType);
        return LoadText(dir, text);
    }

    DIVISION_C& Red() { return divisions[1][0]; }
    Ship* RedShip(int slot) { return w.GetShip(1, Red().slots[slot].shipIndex); }

    // Every blue ship sees every red ship and the other way round.
    void AllSeeEachOther()
    {
        for (int side = 0; side < 2; ++side) {
            for (Ship* s : w.ships[side]) {
                if (!s)
                    continue;
                s->visibleCount = 0;
                for (int i = 0; i < w.shipCount[1 - side]; ++i) {
                    s->contactLevel[1 - side][i] = 4;
                    s->visibleShips[s->visibleCount++] = w.ships[1 - side][i];
                }
            }
        }
    }

    void DestroyWeapons(Ship* s)
    {
        for (Turret& t : s->mainTurrets)
            t.status = t.present ? -1 : t.status;
        for (auto& side : s->secondaryMounts) {
            for (Turret& t : side)
                t.status = t.present ? -1 : t.status;
        }
        s->magazineA.damage = s->magazineB.damage = -1;
        s->secondaryMagazineA.damage = -1;
        for (TorpedoMount& m : s->torpedoMounts)
            m.status = m.present ? -1 : m.status;
    }
};

TEST(DivisionAITables, DoctrineByNationAndKind)
{
    struct Case {
        int nation, kind, doctrine;
    } cases[] = {
        { 0, 0, 1 },
        { 0, 4, 3 },
        { 0, 5, 0 },
        { 1, 2, 2 },
        { 2, 4, 3 },
        { 3, 2, 3 },
        { 3, 5, 3 },
        { -1, 0, 2 },
        { 4, 9, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DoctrineFromTable(c.nation, c.kind), c.doctrine) << c.nation << "/" << c.kind;
}

TEST_F(DivisionAITest, InitGivesTheEnemySidePreEngagementThenEngage)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    InitDivisionAI();
    EXPECT_TRUE(Red().IsAIControlled());
    EXPECT_FALSE(Div().IsAIControlled());
    for (DIVISION_C* d : { &Div(), &Red() }) {
        EXPECT_EQ(d->mission, MISSION_PRE_ENGAGEMENT);
        EXPECT_EQ(d->plannedMission, MISSION_ENGAGE);
        EXPECT_GE(d->doctrine, 0);
        EXPECT_LE(d->doctrine, 4);
    }
    EXPECT_GT(sideMoraleThreshold[0], 0.3);
    EXPECT_LT(sideMoraleThreshold[0], 0.8);
}

TEST_F(DivisionAITest, BombardmentPlansBombardAndDefend)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270, "BATTLETYPE=1"));
    w.forceType[0] = 0;
    w.forceType[1] = 1;
    InitDivisionAI();
    EXPECT_EQ(Div().plannedMission, MISSION_BOMBARD);
    EXPECT_EQ(Red().plannedMission, MISSION_DEFEND);
    EXPECT_EQ(Red().plannedMissionDivision, -1);
}

TEST_F(DivisionAITest, ScheduleIsAPermutationWithTheMinimumSlots)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    InitDivisionAI();
    for (bool night : { false, true }) {
        w.isNight = night ? 1 : 0;
        w.isDay = night ? 0 : 1;
        BuildAISchedule();
        int expected = night ? 10 : 20;
        ASSERT_EQ(divisionAIScheduleLength, expected);
        std::vector<int> seen(expected, 0);
        for (int k = 0; k < expected; ++k) {
            int slot = divisionAIScheduleOrder[k];
            ASSERT_GE(slot, 0);
            ASSERT_LT(slot, expected);
            seen[slot] += 1;
        }
        for (int k = 0; k < expected; ++k)
            EXPECT_EQ(seen[k], 1) << k;
        EXPECT_EQ(divisionAISchedule[0].side, 1);
        EXPECT_EQ(divisionAISchedule[1].side, -1);
        EXPECT_EQ(divisionAIDecisionPosition, 0);
    }
}

TEST_F(DivisionAITest, OneDecisionPerClockSecond)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    InitDivisionAI();
    divisionAIDecisionPosition = -1;
    divisionAILastClockKey = -1;
    w.seconds = 10.0f;
    UpdateDivisionAI(0.1f);
    int after = divisionAIDecisionPosition;
    EXPECT_EQ(after, 1);
    w.seconds = 10.3f;
    UpdateDivisionAI(0.1f);
    EXPECT_EQ(divisionAIDecisionPosition, after);
    w.seconds = 11.0f;
    UpdateDivisionAI(0.1f);
    EXPECT_EQ(divisionAIDecisionPosition, after + 1);
    // The next battle starts on the second the last one ended on: it still decides at once.
    InitDivisionAI();
    divisionAIDecisionPosition = -1;
    UpdateDivisionAI(0.1f);
    EXPECT_EQ(divisionAIDecisionPosition, 1);
}

TEST_F(DivisionAITest, MoraleBreaksOnLossesAndOnNothingToLose)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    InitDivisionAI();
    struct Case {
        const char* what;
        bool redAllTransports;
        bool blueBattered;
        int redMission;
    } cases[] = {
        { "undamaged sides hold", false, false, MISSION_PRE_ENGAGEMENT },
        // Transports carry no value: 0 / 0 is a broken side, not a NaN that compares false.
        { "a side of value 0 breaks off", true, false, MISSION_BREAK_OFF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Red().mission = MISSION_PRE_ENGAGEMENT;
        for (int i = 0; i < w.shipCount[1]; ++i)
            w.ships[1][i]->shipType = c.redAllTransports ? SHIP_TR : SHIP_CA;
        double total = -1.0;
        double ratio = SideMoraleRatio(1, &total);
        EXPECT_FALSE(std::isnan(ratio));
        CheckSideMorale();
        EXPECT_EQ(Red().mission, c.redMission);
        EXPECT_EQ(total == 0.0, c.redAllTransports);
    }
    // An undamaged side stands near full strength.
    EXPECT_GT(SideMoraleRatio(0, nullptr), 0.9);
    EXPECT_LE(SideMoraleRatio(0, nullptr), 1.0);
    // Blue's guns and magazines gone: its ratio falls below any threshold.
    for (int i = 0; i < w.shipCount[0]; ++i)
        DestroyWeapons(w.ships[0][i]);
    Div().mission = MISSION_ENGAGE;
    CheckSideMorale();
    EXPECT_EQ(Div().mission, MISSION_BREAK_OFF);
}

TEST_F(DivisionAITest, StragglersAreDetachedButNeverTheLeader)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    InitDivisionAI();
    Div().SetAIControlled(true);
    Div().doctrine = 0;
    Ship* leader = ShipOf(1);
    Ship* last = ShipOf(3);
    DestroyWeapons(leader);
    DestroyWeapons(last);
    EXPECT_LT(GetShipCombatStrength(Div(), 3), 0.15);
    EXPECT_GT(GetShipCombatStrength(Div(), 2), 0.99);
    DetachStragglers(Div());
    EXPECT_EQ(Div().shipCount, 2);
    EXPECT_EQ(leader->division, 0);
    ASSERT_NE(last->division, 0);
    const DIVISION_C& alone = divisions[0][last->division];
    EXPECT_EQ(alone.mission, MISSION_BREAK_OFF);
    EXPECT_EQ(alone.orders, ORDERS_RUN_AWAY);
}

TEST_F(DivisionAITest, PreEngagementEndsAtFirstSighting)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    InitDivisionAI();
    game.world.bEnemyShipSighted[0] = 0;
    CheckPreEngagement(Red());
    EXPECT_EQ(Red().mission, MISSION_PRE_ENGAGEMENT);
    game.world.bEnemyShipSighted[0] = 1;
    CheckPreEngagement(Red());
    EXPECT_EQ(Red().mission, MISSION_ENGAGE);
    EXPECT_EQ(Red().orders, ORDERS_NONE);
    EXPECT_GE(Red().aiTimers[AI_TIMER_MISSION], 600.0f);

    // With limited course changes a player division under the AI is handed back at contact.
    game.world.limitedCourseChanges = 1;
    Div().SetAIControlled(true);
    Div().mission = MISSION_PRE_ENGAGEMENT;
    game.world.bEnemyShipSighted[1] = 1;
    CheckPreEngagement(Div());
    game.world.limitedCourseChanges = 0;
    EXPECT_FALSE(Div().IsAIControlled());
    EXPECT_EQ(Div().mission, MISSION_PRE_ENGAGEMENT);
}

TEST_F(DivisionAITest, AssignMissionsLetsDestroyersCoverNearDivisions)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    // Red as two divisions: a destroyer division 5 km from a cruiser division.
    Red().kind = 4;
    divisions[1][1] = Red();
    divisions[1][1].number = 1;
    divisions[1][1].kind = 2;
    divisions[1][1].slots[0].x = Red().slots[0].x + 5000.0f;
    EXPECT_EQ(AssignMissions(1), 1);
    EXPECT_EQ(Red().plannedMission, MISSION_COVER);
    EXPECT_EQ(Red().plannedMissionDivision, 1);
    EXPECT_EQ(divisions[1][1].plannedMission, MISSION_ENGAGE);
    // Exactly 9144 m away is not near enough to cover.
    divisions[1][1].slots[0].x = Red().slots[0].x + 9144.0f;
    divisions[1][1].slots[0].z = Red().slots[0].z;
    AssignMissions(1);
    EXPECT_EQ(Red().plannedMission, MISSION_ENGAGE);
    divisions[1][1] = DIVISION_C();
}

TEST_F(DivisionAITest, MissionSteps)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    InitDivisionAI();
    DIVISION_C& d = Red();
    d.mission = MISSION_DEFEND;
    d.orders = ORDERS_NONE;
    UpdateMission(d);
    EXPECT_EQ(d.orders, ORDERS_OPTIMIZE_GUNNERY);
    EXPECT_EQ(d.gunneryReferenceDivision, -1);

    d.mission = MISSION_TURN_AWAY;
    d.plannedMission = MISSION_ENGAGE;
    d.aiTimers[AI_TIMER_TURN_AWAY] = 100.0f;
    UpdateMission(d);
    EXPECT_EQ(d.mission, MISSION_TURN_AWAY);
    EXPECT_TRUE(d.IsEvasiveSteering());
    d.aiTimers[AI_TIMER_TURN_AWAY] = 301.0f;
    UpdateMission(d);
    EXPECT_EQ(d.mission, MISSION_ENGAGE);
    EXPECT_FALSE(d.IsEvasiveSteering());

    d.mission = MISSION_TAC_UNLOADING;
    d.currentSpeed = 12.0f * 0.5144445f;
    UpdateMission(d);
    EXPECT_EQ(d.mission, MISSION_TAC_UNLOADING);
    d.currentSpeed = 10.0f * 0.5144445f;
    UpdateMission(d);
    EXPECT_EQ(d.mission, MISSION_BREAK_OFF);
    EXPECT_EQ(RedShip(1)->transportTask, -1);

    d.orders = ORDERS_NONE;
    UpdateMission(d);
    EXPECT_EQ(d.orders, ORDERS_RUN_AWAY);
    EXPECT_EQ(RedShip(1)->mainDivisionControl, 1);
}

TEST_F(DivisionAITest, GunneryTargetAndWorkingRange)
{
    ASSERT_TRUE(LoadWithRed(9000, 1000, 270));
    auto estimate = visualRangeEstimate;
    visualRangeEstimate = [](const Ship&, const Ship&) { return 1.0e9; };
    InitDivisionAI();
    DIVISION_C& d = Div();
    d.holdFire = 0;
    EXPECT_FALSE(SelectGunneryTarget(d, d.number));
    EXPECT_EQ(d.targetShip, -1);
    EXPECT_EQ(ShipOf(1)->mainDivisionControl, 0);

    AllSeeEachOther();
    ASSERT_TRUE(SelectGunneryTarget(d, d.number));
    EXPECT_EQ(d.targetShipSide, 1);
    EXPECT_EQ(ShipOf(1)->mainTargetMode, 2);
    ASSERT_GT(d.optGunneryRange, 0.0);

    Ship* guide = d.GetGuideShip();
    Ship* target = w.GetShip(1, d.targetShip);
    struct Case {
        const char* what;
        int own, target, level, doctrine, percent;
    } cases[] = {
        { "battleship on a destroyer", SHIP_BB, SHIP_DD, 4, 3, 95 },
        { "destroyer on a level-1 contact", SHIP_DD, SHIP_CL, 1, 4, 100 },
        { "cautious destroyer on a battleship", SHIP_DD, SHIP_BB, 4, 0, 20 },
        { "light cruiser on a heavy cruiser", SHIP_CL, SHIP_CA, 3, 2, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guide->shipType = c.own;
        target->shipType = c.target;
        guide->contactLevel[1][target->index] = c.level;
        d.doctrine = c.doctrine;
        ComputeWorkingRange(d);
        EXPECT_NEAR(d.workingRange, d.optGunneryRange * c.percent / 100.0, 1e-3);
    }
    // A target seen no farther than 1 km limits the working range below the guns' reach.
    visualRangeEstimate = [](const Ship&, const Ship&) { return 1000.0; };
    ComputeWorkingRange(d);
    EXPECT_NEAR(d.workingRange, 1000.0 * 0.4, 1e-3);
    visualRangeEstimate = estimate;
}

TEST_F(DivisionAITest, StationStatusHasHysteresis)
{
    ASSERT_TRUE(LoadWithRed(9000, 1000, 270));
    AllSeeEachOther();
    DIVISION_C& d = Div();
    ASSERT_TRUE(SelectGunneryTarget(d, d.number));
    double r = RangeToTargetDistance(d);
    ASSERT_LT(r, 9999999.0);
    struct Case {
        double factor; // range as a multiple of the working range
        int before, after;
    } cases[] = {
        { 1.08, STATION_IN_POSITION, STATION_IN_POSITION },
        { 1.11, STATION_IN_POSITION, STATION_TOO_FAR_OUT },
        { 1.08, STATION_TOO_FAR_OUT, STATION_TOO_FAR_OUT },
        { 1.04, STATION_TOO_FAR_OUT, STATION_IN_POSITION },
    };
    for (const Case& c : cases) {
        d.workingRange = r / c.factor;
        d.stationStatus = c.before;
        RangeToTarget(d);
        EXPECT_EQ(d.stationStatus, c.after) << c.factor;
    }
}

TEST(DivisionAIGeometry, TangentCourseIsAlwaysFinite)
{
    struct Case {
        const char* what;
        float tx, tz, heading;
        double range;
        int course;
    } cases[] = {
        { "no range heads straight at the point", 1000, 0, 0, 0.0, 90 },
        { "target heading away to the left of the line", 10000, 0, 0, 5000.0, 60 },
        { "target heading to the right of the line", 10000, 0, 180, 5000.0, 120 },
        // A ratio above 1 is clamped: 90 degrees off, never the arcsine of 2.
        { "inside the circle", 1000, 0, 0, 2000.0, 0 },
    };
    for (const Case& c : cases) {
        int course = -99;
        ASSERT_TRUE(TangentCourse(0, 0, c.tx, c.tz, c.heading, c.range, course)) << c.what;
        EXPECT_EQ(course, c.course) << c.what;
    }
    int course = 0;
    EXPECT_FALSE(TangentCourse(5, 5, 5, 5, 0, 100.0, course));
    EXPECT_FALSE(TangentCourse(0, 0, 100, 0, 0, std::nan(""), course));
}

TEST_F(DivisionAITest, TorpedoTestNeedsAKnownTarget)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    DIVISION_C& d = Div();
    d.targetShip = -1;
    EXPECT_FALSE(TATest(d));
    d.targetShip = 0;
    d.targetShipSide = 1;
    d.GetGuideShip()->contactLevel[1][0] = 1;
    EXPECT_FALSE(TATest(d));
    d.stealth = 1;
    EXPECT_TRUE(TATest(d));
    d.stealth = 0;
    // Known and within 1.05 x torpedo range of the nearest member.
    d.GetGuideShip()->contactLevel[1][0] = 3;
    Vec3 p = ShipOf(1)->GetPosition();
    w.GetShip(1, 0)->SetPosition(Vec3 { p.x + 4700.0f, 0.0f, p.z });
    EXPECT_TRUE(TATest(d));
    // Far away: the course search runs and orders nothing.
    w.GetShip(1, 0)->SetPosition(Vec3 { p.x + 30000.0f, 0.0f, p.z });
    DIVISION_C before = d;
    TATest(d);
    EXPECT_EQ(d.legStarted[0], before.legStarted[0]);
    EXPECT_EQ(d.slots[0].heading, before.slots[0].heading);
}

// Blue's destroyers carry two centre mounts of five tubes each; the battleship none.
TEST_F(DivisionAITest, TorpedoSpreadsFireOnlyMountsThatBearAndReach)
{
    struct Case {
        const char* what;
        float x, z, heading; // red line, relative to the blue leader at (0, 0)
        bool fires;
    } cases[] = {
        { "abeam to port, crossing", 0, 4000, 270, true },
        { "abeam to starboard, crossing", 0, -4000, 270, true },
        { "dead ahead, bows on: no mount bears", 5000, 0, 270, false },
        { "abeam but beyond every setting's run", 0, 16000, 270, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadWithRed(c.x, c.z, c.heading));
        AllSeeEachOther();
        DIVISION_C& d = Div();
        d.targetShip = RedShip(1)->index;
        d.targetShipSide = 1;
        float remaining = -1.0f;
        EXPECT_EQ(FireTorpedoSpread(d, -1, &remaining), c.fires);
        for (int k = 2; k <= 3; ++k) {
            for (const TorpedoMount& m : ShipOf(k)->torpedoMounts) {
                if (!m.present)
                    continue;
                EXPECT_EQ(m.salvosFired, c.fires ? 1 : 0);
                EXPECT_EQ(m.torpedoes[0].running != 0, c.fires);
                EXPECT_EQ(m.torpedoes[0].target, c.fires ? RedShip(1) : nullptr);
            }
        }
        if (!c.fires) {
            EXPECT_EQ(Spread::First(), nullptr) << "no spread is left behind unfired";
            continue;
        }
        // Each firing ship's mounts went out as one spread, planned outside the 3D view.
        int spreads = 0;
        for (const Spread* s = Spread::First(); s; s = s->next, ++spreads) {
            EXPECT_TRUE(s->fired);
            EXPECT_FALSE(s->inScene);
            EXPECT_EQ(s->tubeCount, 10);
        }
        EXPECT_EQ(spreads, 2);
        // Seconds until the fan reaches the target: about the range over the torpedo's speed.
        float metres = std::fabs(c.z) - 550.0f;
        EXPECT_GT(remaining, metres / (45.0f * 0.5144445f) * 0.8f);
        EXPECT_LT(remaining, std::fabs(c.z) * 1.5f / (26.5f * 0.5144445f));
        // Every mount has fired: nothing fires again and the division is no longer torpedo-capable.
        EXPECT_FALSE(FireTorpedoSpread(d, -1, &remaining));
        EXPECT_EQ(d.torpedoCapable, 0);
        EndBattle();
    }
}

TEST_F(DivisionAITest, AMountThatDoesNotBearStaysOutOfTheSpread)
{
    ASSERT_TRUE(LoadWithRed(0, 4000, 270));
    Ship* dd = ShipOf(2);
    TorpedoMount& port = dd->torpedoMounts[0];
    TorpedoMount& stbd = dd->torpedoMounts[1];
    ASSERT_TRUE(port.present && stbd.present);
    // Heading 090 the target lies to port: the starboard mount cannot bear.
    snprintf(port.mountSide, sizeof port.mountSide, "Port");
    snprintf(stbd.mountSide, sizeof stbd.mountSide, "Stbd");
    float remaining = 0.0f;
    ASSERT_TRUE(FireShipTorpedoes(*dd, *RedShip(1), true, &remaining));
    EXPECT_EQ(port.salvosFired, 1);
    EXPECT_EQ(stbd.salvosFired, 0);
    EXPECT_EQ(stbd.torpedoes[0].running, 0);
    const Spread* s = Spread::First();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mountCount, 1);
    // The five tubes fan about the lead bearing, not about a lead shared with idle tubes.
    EXPECT_NEAR(
        AverageHeadings(port.torpedoes[0].heading, port.torpedoes[4].heading), port.GetLeadAngle(RedShip(1)), 0.5f);
    EXPECT_GT(remaining, 0.0f);
    EXPECT_EQ(dd->torpedoTarget, RedShip(1));
    // The mount that fired never fires again; the other still cannot bear.
    EXPECT_FALSE(FireShipTorpedoes(*dd, *RedShip(1), false, nullptr));
}

TEST_F(DivisionAITest, NoTorpedoesThroughOwnShips)
{
    ASSERT_TRUE(LoadWithRed(-550, 6000, 270));
    Ship* dd = ShipOf(2);
    RedShip(1)->speed = 0.0f;
    Vec3 at = dd->GetPosition();
    Vec3 to = RedShip(1)->GetPosition();
    // The battleship lies 100 m off the line from the destroyer to the stopped target.
    ShipOf(1)->SetPosition(Vec3 { at.x + 0.4f * (to.x - at.x) - 100.0f, 0.0f, at.z + 0.4f * (to.z - at.z) });
    EXPECT_FALSE(FireShipTorpedoes(*dd, *RedShip(1), true, nullptr));
    EXPECT_EQ(dd->torpedoMounts[0].salvosFired, 0);
    ShipOf(1)->SetPosition(Vec3 { at.x + 3000.0f, 0.0f, at.z - 2500.0f });
    EXPECT_TRUE(FireShipTorpedoes(*dd, *RedShip(1), true, nullptr));
}

TEST_F(DivisionAITest, TorpedoesOfOpportunityAtShipsPassingAbeam)
{
    struct Case {
        const char* what;
        float x, z, heading;
        bool engaged, fires;
    } cases[] = {
        { "passing abeam", 0, 4000, 270, true, true },
        { "not yet engaged", 0, 4000, 270, false, false },
        { "running away along the bearing", 0, 4000, 0, true, false },
        { "fine on the bow", 4000, 1500, 180, true, false },
        { "beyond torpedo range", 0, 6000, 270, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadWithRed(c.x, c.z, c.heading));
        AllSeeEachOther();
        DIVISION_C& d = Div();
        d.kind = 2;
        d.mission = MISSION_ENGAGE;
        d.engaged = c.engaged;
        w.isNight = 0;
        w.isDay = 1;
        UpdateMayUseTorpedoes(d);
        EXPECT_EQ(FireTorpedoesOfOpportunity(d), c.fires);
        EXPECT_EQ(ShipOf(2)->torpedoMounts[0].salvosFired, c.fires ? 1 : 0);
        EndBattle();
    }
}

TEST_F(DivisionAITest, MayUseTorpedoesByMissionEngagementAndNight)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    DIVISION_C& d = Red();
    struct Case {
        int mission, kind;
        bool engaged, night, may;
    } cases[] = {
        { MISSION_BREAK_OFF, 4, false, false, true },
        { MISSION_ENGAGE, 2, false, true, false },
        { MISSION_ENGAGE, 2, true, false, true },
        { MISSION_ENGAGE, 4, true, false, false },
        { MISSION_ENGAGE, 4, true, true, true },
    };
    for (const Case& c : cases) {
        d.mission = c.mission;
        d.kind = c.kind;
        d.engaged = c.engaged;
        w.isNight = c.night;
        w.isDay = !c.night;
        UpdateMayUseTorpedoes(d);
        EXPECT_EQ(d.mayUseTorpedoes != 0, c.may) << c.mission << " " << c.kind;
    }
}

TEST_F(DivisionAITest, PlanTurnIgnoresSmallChangesAndOrdersLargerOnes)
{
    ASSERT_TRUE(LoadWithRed(40000, 30000, 270));
    DIVISION_C& d = Div();
    d.SetAIControlled(true);
    PlanTurn(d, 94, 1);
    EXPECT_FALSE(d.IsFirstLegStarted());
    PlanTurn(d, 120, 1);
    EXPECT_TRUE(d.IsFirstLegStarted());
    EXPECT_NEAR(d.orderedHeading[0], 120.0f, 0.5f);
    // Trial courses left no trace: only the one ordered leg exists.
    EXPECT_EQ(d.currentLeg, 0);
}

TEST_F(DivisionAITest, OnlyTheDivisionSeeingTheOtherPassCounterClockwiseTurnsAway)
{
    // Blue runs east along z = 0; red runs north and crosses just ahead of it.
    ASSERT_TRUE(LoadWithRed(900, -400, 0));
    Div().SetAIControlled(true);
    Red().SetAIControlled(true);
    EXPECT_TRUE(PredictDivisionMove(Div(), 60.0f, 0.0f, 0.0f, -1, 914.4f, true));
    // Red leaves the turn to blue, which is free to take it; blue takes it.
    EXPECT_FALSE(AvoidCollisions(Red()));
    EXPECT_FALSE(Red().IsFirstLegStarted());
    EXPECT_TRUE(AvoidCollisions(Div()));
    EXPECT_TRUE(Div().IsFirstLegStarted());
}

// Red lies stopped 1500 m dead ahead of blue's column on 090. A division leaves
// the turn to a ship it sees heading clockwise of its own course, but only to
// one that can turn, and never on the same or the reciprocal course, where each
// would wait for the other.
TEST_F(DivisionAITest, TheTurnIsLeftOnlyToAShipThatCanTakeIt)
{
    struct Case {
        const char* what;
        float heading;
        int state;
        bool steers, avoids;
    } cases[] = {
        { "a ship 10 degrees clockwise that can turn away is left to do so", 100, SHIPSTATE_NORMAL, true, false },
        { "out of action", 100, SHIPSTATE_OUT_OF_ACTION, true, true },
        { "rudder jammed", 100, SHIPSTATE_NORMAL, false, true },
        { "on the same course", 90, SHIPSTATE_NORMAL, true, true },
        { "on the reciprocal course", 270, SHIPSTATE_NORMAL, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(LoadWithRed(1500, 0, c.heading));
        DIVISION_C& d = Div();
        d.SetAIControlled(true);
        Red().currentSpeed = Red().orderedSpeed = Red().targetSpeed = 0.0f;
        for (int k = 1; k <= Red().shipCount; ++k) {
            RedShip(k)->speed = 0.0f;
            RedShip(k)->state = c.state;
            RedShip(k)->steeringDamage = c.steers ? 0 : 1;
        }
        EXPECT_EQ(AvoidCollisions(d), c.avoids);
        EXPECT_EQ(d.IsFirstLegStarted(), c.avoids);
        EndBattle();
    }
}

// Blue's three ships sail east in a line of bearing; their target sails west, so
// forming column means turning onto 270. With the target stopped where that
// turn leads, the division holds its line rather than turn into it.
TEST_F(DivisionAITest, FormingColumnLooksAheadFirst)
{
    for (bool blocked : { false, true }) {
        SCOPED_TRACE(blocked ? "the target stopped where the turn leads" : "open water");
        ASSERT_TRUE(LoadWithRed(-30000, 0, 270));
        DIVISION_C& d = Div();
        d.SetAIControlled(true);
        d.formation = FORMATION_LINE_OF_BEARING;
        d.targetShip = RedShip(1)->index;
        d.targetShipSide = 1;
        Red().currentSpeed = Red().orderedSpeed = Red().targetSpeed = 0.0f;
        if (blocked) {
            // Where the leader would be a minute into the turn.
            DIVISION_C probe = d;
            {
                divisionstep::PredictionScope scope(true);
                probe.PlotGetBackInLine(true);
                probe.StartTurn();
                for (int t = 0; t < 60; ++t)
                    probe.Update(1.0f, true);
            }
            pendingTurnDirection = 2;
            float dx = probe.slots[1].x - Red().slots[1].x, dz = probe.slots[1].z - Red().slots[1].z;
            for (int k = 0; k <= Red().shipCount; ++k) {
                Red().slots[k].x += dx;
                Red().slots[k].z += dz;
            }
        }
        KeepGunneryStation(d);
        EXPECT_EQ(d.IsFirstLegStarted(), !blocked);
        EndBattle();
    }
}

TEST_F(DivisionAITest, ATurnUnderWayKeepsItsStrategy)
{
    ASSERT_TRUE(LoadWithRed(40000, 30000, 270));
    DIVISION_C& d = Div();
    d.SetAIControlled(true);
    // Turning together onto 180; the AI then asks for a column turn elsewhere.
    PlanTurn(d, 180, 1);
    ASSERT_TRUE(d.IsFirstLegStarted());
    ASSERT_EQ(d.turnStrategy, 1);
    PlanTurn(d, 0, 0);
    EXPECT_EQ(d.turnStrategy, 1);
    TATest(d);
    EXPECT_EQ(d.turnStrategy, 1);
    // Every ship keeps moving on from where it was, never jumping to positions no leg laid out.
    for (int step = 0; step < 600; ++step) {
        Pose was[4];
        for (int k = 1; k <= d.shipCount; ++k)
            was[k] = PoseOf(ShipOf(k));
        d.Update(1.0f);
        for (int k = 1; k <= d.shipCount; ++k) {
            Pose now = PoseOf(ShipOf(k));
            ASSERT_LT(Distance(was[k].x, was[k].z, now.x, now.z), 30.0f) << "step " << step << " slot " << k;
        }
    }
}

TEST_F(DivisionAITest, RunningAwayWithNoClearHeadingKeepsTheCourse)
{
    // The enemy sits on top of the division: every heading collides at once.
    ASSERT_TRUE(LoadWithRed(-300, 100, 90));
    DIVISION_C& d = Div();
    d.SetAIControlled(true);
    EXPECT_EQ(GetOutOfDodge(d), -1.0f);
    d.orders = ORDERS_RUN_AWAY;
    d.lastOrders = ORDERS_NONE;
    float heading = d.slots[0].heading;
    ExecuteOrders(d);
    EXPECT_FALSE(d.IsFirstLegStarted());
    EXPECT_EQ(d.slots[0].heading, heading);
    EXPECT_EQ(d.formation, FORMATION_CONVOY);
    EXPECT_EQ(d.lastOrders, ORDERS_RUN_AWAY);
}

TEST_F(DivisionAITest, RunningAwayTurnsClearOfTheEnemy)
{
    // Red due east on a reciprocal course; blue's disengage heading is 180.
    ASSERT_TRUE(LoadWithRed(15000, 0, 270));
    DIVISION_C& d = Div();
    d.SetAIControlled(true);
    float heading = GetOutOfDodge(d);
    ASSERT_GE(heading, 0.0f);
    EXPECT_GT(HeadingError(heading, 90.0f), 20.0f);
    d.orders = ORDERS_RUN_AWAY;
    d.lastOrders = ORDERS_NONE;
    ExecuteOrders(d);
    EXPECT_TRUE(d.IsFirstLegStarted());
    EXPECT_NEAR(d.orderedHeading[0], heading, 0.5f);
    EXPECT_EQ(d.orderedSpeed, d.fullSpeed);
}

TEST_F(DivisionAITest, DriveTowardStopsInsideTheBox)
{
    ASSERT_TRUE(LoadWithRed(40000, 30000, 270));
    DIVISION_C& d = Div();
    d.SetAIControlled(true);
    Vec3 ref = d.GetReferencePosition();
    w.targetBoxCentre[0] = Vec3 { ref.x, 0.0f, ref.z - 5000.0f };
    w.targetBoxSize[0] = 5000.0f;
    DriveToward(d, 0);
    EXPECT_FALSE(d.IsFirstLegStarted());
    w.targetBoxSize[0] = 4000.0f;
    DriveToward(d, 0);
    EXPECT_TRUE(d.IsFirstLegStarted());
    EXPECT_NEAR(d.orderedHeading[0], 180.0f, 0.5f);
}

TEST_F(DivisionAITest, SmokeFollowsFire)
{
    ASSERT_TRUE(LoadWithRed(15000, 2000, 270));
    DIVISION_C& d = Div();
    d.kind = 4;
    d.mission = MISSION_BREAK_OFF;
    d.doctrine = 4;
    SmokeOn(d);
    for (int k = 1; k <= d.shipCount; ++k)
        EXPECT_EQ(ShipOf(k)->makingSmoke, 1);
    // Nobody shoots at the division: the next decision stops the smoke.
    ConsiderSmoke(d);
    for (int k = 1; k <= d.shipCount; ++k)
        EXPECT_EQ(ShipOf(k)->makingSmoke, 0);
    EXPECT_FALSE(IsDivisionUnderFire(0, 0));
    RedShip(1)->mainTargets[0] = ShipOf(2);
    EXPECT_TRUE(IsDivisionUnderFire(0, 0));
    RedShip(1)->state = SHIPSTATE_SINKING;
    EXPECT_FALSE(IsDivisionUnderFire(0, 0));

    d.kind = 5;
    SmokeOn(d);
    EXPECT_EQ(ShipOf(1)->makingSmoke, 0);
}

} // namespace
