/*
 * Checks how ships spot each other, mostly through one battleship at the origin and one enemy
 * cruiser set at a chosen distance. A test sets weather, crew and radar, places the cruiser,
 * refreshes the lines of sight and then calls UpdateSpotting with a time step. That call adds
 * sighting points and turns them into a contact level, a radar flag and a list of visible ships,
 * which the tests read back. Later tests go one step further, to the picture UpdateDetectionLevels
 * builds for the player and to the report of a new contact. Arrays of contacts are indexed by
 * side, then by ship.
 */
#include "ships/Detection.h"

#include "battle/BattleCamera.h"
#include "ships/LineOfSight.h"
#include "ships/MessageQueue.h"
#include "ships/TinyBattle.h"

#include <cmath>
#include <cstring>

using namespace shiptest;

namespace {

// The battleship of side 0 watches the first heavy cruiser of side 1 across open sea.
class DetectionTest : public TinyBattle {
protected:
    // The base class has to run first because S() hands out ships of its battle. The three world
    // settings are saved before they are overwritten, and the lines of sight are refreshed last,
    // once the battleship has its position.
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        saved = { game.world.restrictedVisibility, game.world.difficulty, game.world.singleDivisionMode };
        game.world.restrictedVisibility = 1;
        game.world.difficulty = 1;
        game.world.singleDivisionMode = 0;
        w.visibility = 100;
        w.radarConditions = 100;
        w.seaState = 0;
        w.rain = 0;
        w.hours = 12;
        bb = S(0, 0);
        ca = S(1, 0);
        bb->crewQuality = 4; // veteran: +10
        bb->crewFatigue = 2; // fresh: 0
        bb->nightTraining = 3;
        bb->radarRating = 0;
        bb->radarDamage = 0;
        bb->radarRepairing = 0;
        Pose(bb, 0.0f, 0.0f, 0.0f);
        UpdateLineOfSight();
    }
    // Undoes what the tests change outside the fixture's own members: world settings, smoke puffs
    // and stored lines of sight. The base class goes last, in the reverse order of SetUp.
    void TearDown() override
    {
        game.world.restrictedVisibility = saved.restricted;
        game.world.difficulty = saved.difficulty;
        game.world.singleDivisionMode = saved.single;
        SMOKESCREEN::DestroyAll();
        ClearLineOfSight();
        TinyBattle::TearDown();
    }
    // With the battleship at the origin, the second coordinate is the range itself. The refresh
    // belongs to every move, because spotting works from stored lines of sight and would otherwise
    // judge the old position.
    void PlaceCruiser(float rangeM)
    {
        Pose(ca, 0.0f, rangeM, 0.0f);
        UpdateLineOfSight();
    }
    // Day visual range of a battleship on a heavy cruiser at visibility 100 and normal difficulty.
    static constexpr float kDayRange = 29627.0f;

    // SetUp fills this by position, so the field order must stay restricted, difficulty, single.
    struct Saved {
        uint8_t restricted;
        int difficulty;
        uint8_t single;
    } saved {};
    Ship* bb = nullptr;
    Ship* ca = nullptr;
};

// With a veteran, fresh crew the first threshold is 21 points a level and the second 30 points.
TEST_F(DetectionTest, DayBandsGiveContactLevelsByRangeAndPoints)
{
    // UpdateSpotting first adds points, here one for each unit of dt, and takes 15 away when range
    // rules the contact out. The held contact at 1.15 goes 50 + 10 - 15 = 45, and 5 + 1 - 15 stops
    // at 0. Being short of points costs nothing: 20 stays 20. For levels, 40 points clear the
    // threshold of 30 and pay for one step of 21 but not for two, which would take 42.
    struct Case {
        const char* what;
        float rangeFraction;
        int levelBefore;
        float pointsBefore;
        float dt;
        int level;
        float points;
    } cases[] = {
        { "near, plenty of points", 0.5f, 0, 0, 100, 3, 100 },
        { "near, points below the second threshold", 0.5f, 0, 0, 20, 0, 20 },
        { "near, points for one level", 0.5f, 0, 0, 40, 1, 40 },
        { "band 2 never gives 3", 0.85f, 0, 0, 100, 2, 100 },
        { "beyond 0.9 a new contact is not made", 0.95f, 0, 0, 100, 0, 85 },
        { "beyond 0.9 a held contact stays", 0.95f, 2, 50, 10, 2, 60 },
        { "a held contact survives below 1.1", 1.05f, 1, 50, 10, 1, 60 },
        { "beyond 1.1 a held contact is lost", 1.15f, 2, 50, 10, 0, 45 },
        { "points never go below 0", 1.5f, 0, 5, 1, 0, 0 },
    };
    for (const Case& c : cases) {
        PlaceCruiser(kDayRange * c.rangeFraction);
        // Both values carry over from one update to the next, so each row sets its own history.
        // The old level matters: at 0.95 of the range a contact held at 2 stays, while a new one
        // is refused.
        bb->contactLevel[1][0] = c.levelBefore;
        bb->sightingProgress[1][0] = c.pointsBefore;
        bb->UpdateSpotting(c.dt);
        EXPECT_EQ(bb->contactLevel[1][0], c.level) << c.what;
        EXPECT_FLOAT_EQ(bb->sightingProgress[1][0], c.points) << c.what;
        EXPECT_EQ(bb->radarContact[1][0], 0) << c.what;
        // Level 4 is kept for ships of the observer's own side, whatever happens to the enemy
        // contact.
        EXPECT_EQ(bb->contactLevel[0][1], 4) << c.what;
    }
}

TEST_F(DetectionTest, RadarHoldsContactsBeyondSight)
{
    // The usual 29000 m is 0.98 of the day visual range, too far for a new contact by eye, but
    // 0.87 of the radar range, so a contact there must come from radar. At 31000 m the radar
    // fraction is 0.93 and that fails as well, leaving 100 - 15 = 85 points. Fifty points would be
    // enough for a level by eye, but not by radar alone.
    struct Case {
        const char* what;
        int rating;
        int seaState;
        uint8_t rain;
        int damage;
        float rangeM;
        float dt;
        int level;
        uint8_t radar;
        float points;
    } cases[] = {
        // Good radar on a cruiser at sea state 0: 37033 x 0.9 = 33329.7 m.
        { "radar-only contact", 3, 0, 0, 0, 29000, 100, 1, 1, 100 },
        { "radar-only needs twice the points", 3, 0, 0, 0, 29000, 50, 0, 1, 50 },
        { "radar-only keeps at most 140 points", 3, 0, 0, 0, 29000, 400, 1, 1, 140 },
        { "too far for a new radar contact", 3, 0, 0, 0, 31000, 100, 0, 0, 85 },
        { "sea state 7 switches radar off", 3, 7, 0, 0, 29000, 100, 0, 0, 85 },
        { "rain cuts radar range", 3, 0, 1, 0, 29000, 100, 0, 0, 85 },
        { "damaged radar sees nothing", 3, 0, 0, 120, 29000, 100, 0, 0, 85 },
        { "no radar", 0, 0, 0, 0, 29000, 100, 0, 0, 85 },
        { "by eye the radar flag is clear", 3, 0, 0, 0, 10000, 100, 3, 0, 100 },
        { "sea state out of the table counts as the roughest", 3, 40, 0, 0, 29000, 100, 0, 0, 85 },
    };
    for (const Case& c : cases) {
        bb->radarRating = c.rating;
        w.seaState = c.seaState;
        w.rain = c.rain;
        bb->radarDamage = c.damage;
        // A contact left from the row before would be held out to 1.1 of the range and spoil the
        // rows that expect none. The radar flag is not cleared here, so the fourth row also shows
        // that a flag of 1 from the third goes back to 0.
        bb->contactLevel[1][0] = 0;
        bb->sightingProgress[1][0] = 0.0f;
        PlaceCruiser(c.rangeM);
        bb->UpdateSpotting(c.dt);
        EXPECT_EQ(bb->contactLevel[1][0], c.level) << c.what;
        EXPECT_EQ(bb->radarContact[1][0], c.radar) << c.what;
        EXPECT_FLOAT_EQ(bb->sightingProgress[1][0], c.points) << c.what;
    }
}

TEST_F(DetectionTest, NightShrinksSightUntilTheTargetShowsItself)
{
    w.hours = 23;
    bb->nightTraining = 2; // poor: night visual range x 0.8
    // Fractions of the night range decide the dark rows: 10000 / 11850.8 = 0.84 gives level 2,
    // 11000 / 11850.8 = 0.93 gives nothing. Gunfire, a near star shell or a big fire lifts the
    // same 11000 m to level 3. In the last row 21000 / 23701.6 = 0.89 still gives 2, so a bonus
    // that has faded out must not turn into a penalty.
    struct Case {
        const char* what;
        int visibility;
        float rangeM;
        uint8_t gunfire;
        uint8_t nearStarShell;
        int fires;
        int level;
    } cases[] = {
        // At visibility 50 the night range is 11850.8 m.
        { "dark target at 0.84 of night range", 50, 10000, 0, 0, 0, 2 },
        { "dark target beyond night range", 50, 11000, 0, 0, 0, 0 },
        { "its gun flashes show it", 50, 11000, 1, 0, 0, 3 },
        { "a star shell lights it", 50, 11000, 0, 1, 0, 3 },
        { "a single fire shows nothing", 50, 11000, 0, 0, 1, 0 },
        { "a big fire shows it", 50, 11000, 0, 0, 4, 3 },
        // At visibility 100 the night range is 23701.6 m; star-shell light is gone by 20 km and takes nothing away.
        { "far star shell adds nothing", 100, 21000, 0, 1, 0, 2 },
    };
    for (const Case& c : cases) {
        w.visibility = c.visibility;
        ca->recentGunfire = c.gunfire;
        ca->nearStarShell = c.nearStarShell;
        ca->fireCount = c.fires;
        bb->contactLevel[1][0] = 0;
        bb->sightingProgress[1][0] = 0.0f;
        PlaceCruiser(c.rangeM);
        bb->UpdateSpotting(100.0f);
        EXPECT_EQ(bb->contactLevel[1][0], c.level) << c.what;
    }
    // The control case: with the same visibility of 50 and the cruiser dark again, daylight alone
    // has to bring 11000 m from no contact to level 3. The 0.8 for poor night training must not
    // apply by day.
    w.hours = 12;
    w.visibility = 50;
    ca->recentGunfire = ca->nearStarShell = 0;
    ca->fireCount = 0;
    PlaceCruiser(11000.0f);
    bb->contactLevel[1][0] = 0;
    bb->UpdateSpotting(100.0f);
    EXPECT_EQ(bb->contactLevel[1][0], 3) << "by day the same target is well inside sight";
}

TEST_F(DetectionTest, NightBonusesFallOffWithRangeAndNeverGoNegative)
{
    // Up to the knee the factor is knee / range, so 5000 / 2500 = 2. Beyond it the factor falls in
    // a straight line: 1 - (22500 - 5000) / 35000 = 0.5. At 90000 m that line would be far below 0
    // and is held there. Range 0 gives 5000, as if the range were 1 m, which avoids a division by
    // zero.
    struct Case {
        float rangeM, knee, fall, factor;
    } cases[] = {
        { 2500, 5000, 35000, 2.0f },
        { 5000, 5000, 35000, 1.0f },
        { 22500, 5000, 35000, 0.5f },
        { 90000, 5000, 15000, 0.0f },
        { 0, 5000, 15000, 5000.0f },
        { 16000, 15000, 5000, 0.8f },
    };
    for (const Case& c : cases) {
        float f = NightBonusRangeFactor(c.rangeM, c.knee, c.fall);
        EXPECT_TRUE(std::isfinite(f));
        EXPECT_NEAR(f, c.factor, 1e-4f) << c.rangeM;
    }
    // A display reads the bonus without moving the random sequence.
    int seedBefore = randomSeed;
    // With false as the last argument the bonus is a fixed 49.5, the mean of the whole numbers 40
    // to 59, where the drawing call below gives a value from 40 up to 60. Using up a random number
    // for a mere display would change the rest of a seeded battle.
    float shown = GetIlluminatedDetectionBonus(bb, ca, 5000.0f, false);
    EXPECT_EQ(randomSeed, seedBefore);
    EXPECT_FLOAT_EQ(shown, 49.5f);
    float drawn = GetIlluminatedDetectionBonus(bb, ca, 5000.0f);
    EXPECT_NE(randomSeed, seedBefore);
    EXPECT_GE(drawn, 40.0f);
    EXPECT_LT(drawn, 60.0f);
    // One fire draws nothing and adds nothing.
    ca->fireCount = 1;
    seedBefore = randomSeed;
    EXPECT_EQ(GetFireDetectionBonus(bb, ca, 1000.0f), 0.0f);
    EXPECT_EQ(randomSeed, seedBefore);
}

TEST_F(DetectionTest, SmokeDropsTheContactEvenUnderRadar)
{
    bb->radarRating = 3;
    PlaceCruiser(10000.0f);
    bb->UpdateSpotting(100.0f);
    ASSERT_EQ(bb->contactLevel[1][0], 3);
    ASSERT_EQ(bb->visibleCount, 1);
    // The puff stands halfway along the line from the origin to the cruiser at 10000 m. It blocks
    // nothing until UpdateLineOfSight has run again.
    SMOKESCREEN::MakePuff(Vec3 { 0.0f, 0.0f, 5000.0f });
    UpdateLineOfSight();
    ASSERT_EQ(GetLineOfSight(0, 0, 1, 0), kLineBlockedBySmoke);
    // The 100 points from the first update are still there, and range and radar are unchanged, so
    // the loss can come from the smoke alone.
    bb->UpdateSpotting(1.0f);
    EXPECT_EQ(bb->contactLevel[1][0], 0);
    EXPECT_EQ(bb->radarContact[1][0], 0);
    EXPECT_EQ(bb->visibleCount, 0);
}

TEST_F(DetectionTest, PlayerIsShownNothingThatAllHisShipsHaveBehindSmoke)
{
    Pose(S(0, 1), 50.0f, 0.0f, 0.0f);
    Pose(S(0, 2), 100.0f, 0.0f, 0.0f);
    PlaceCruiser(10000.0f);
    // Set by hand, since UpdateDetectionLevels gathers the contacts the ships already hold and
    // this test does not run UpdateSpotting.
    bb->contactLevel[1][0] = 3;
    w.UpdateDetectionLevels();
    EXPECT_EQ(w.visibleToPlayer[1][0], 3);
    // A screen across all three lines of sight: the contact the ships still hold is not shown.
    for (float x = -50.0f; x <= 150.0f; x += 10.0f)
        SMOKESCREEN::MakePuff(Vec3 { x, 0.0f, 5000.0f });
    UpdateLineOfSight();
    w.UpdateDetectionLevels();
    EXPECT_EQ(w.visibleToPlayer[1][0], 0);
    // One ship clear of the smoke is enough.
    Pose(S(0, 2), 3000.0f, 0.0f, 0.0f);
    // The ship at x 3000 looks past the screen: halfway to the cruiser its line is at x 1500, far
    // beyond the last puff at 150. The battleship, whose level of 3 was set above, is still behind
    // smoke.
    UpdateLineOfSight();
    w.UpdateDetectionLevels();
    EXPECT_EQ(w.visibleToPlayer[1][0], 3);
}

TEST_F(DetectionTest, VisibilityZeroSeesNothingByEyeAndStaysFinite)
{
    w.visibility = 0;
    // Visual range shrinks to 0 here, so a range fraction would divide by zero, and at 0 m it
    // would even be 0 / 0. Neither may leave NaN or infinity in the points, which carry over to
    // later updates. Radar does not depend on visibility and still gives level 1 at 20000 m.
    struct Case {
        float rangeM;
        int rating;
        int level;
    } cases[] = { { 0.0f, 0, 0 }, { 100.0f, 0, 0 }, { 20000.0f, 3, 1 } };
    for (const Case& c : cases) {
        bb->radarRating = c.rating;
        bb->contactLevel[1][0] = 0;
        bb->sightingProgress[1][0] = 0.0f;
        PlaceCruiser(c.rangeM);
        bb->UpdateSpotting(100.0f);
        EXPECT_EQ(bb->contactLevel[1][0], c.level) << c.rangeM;
        EXPECT_TRUE(std::isfinite(bb->sightingProgress[1][0]));
    }
}

TEST_F(DetectionTest, WithoutRestrictedVisibilityEveryoneIsNamed)
{
    game.world.restrictedVisibility = 0;
    game.world.bEnemyShipSighted[0] = game.world.bEnemyShipSighted[1] = 0;
    PlaceCruiser(200000.0f);
    // A time step of 0 adds no points and 200000 m is far out of sight, so level 3 comes from the
    // setting alone. Each call fills in the contacts of one observer, hence one for either side.
    bb->UpdateSpotting(0.0f);
    ca->UpdateSpotting(0.0f);
    EXPECT_EQ(bb->contactLevel[1][0], 3);
    EXPECT_EQ(bb->contactLevel[1][1], 3);
    EXPECT_EQ(ca->contactLevel[0][2], 3);
    EXPECT_EQ(ca->contactLevel[1][1], 4);
    EXPECT_EQ(game.world.bEnemyShipSighted[0], 1);
    EXPECT_EQ(game.world.bEnemyShipSighted[1], 1);
}

TEST_F(DetectionTest, VisibleEnemiesLeaveOutTheSunkAndThoseBehindShips)
{
    game.world.restrictedVisibility = 0;
    // Both cruisers lie on the same bearing, yet a gap of 5000 m leaves the farther one in view.
    // The next step closes the gap to 600 m, and then the nearer hull hides it.
    Pose(S(1, 1), 0.0f, 15000.0f, 0.0f);
    PlaceCruiser(10000.0f);
    bb->UpdateSpotting(0.0f);
    ASSERT_EQ(bb->visibleCount, 2);
    EXPECT_EQ(bb->visibleShips[0], ca);
    EXPECT_EQ(bb->visibleShips[1], S(1, 1));

    Pose(S(1, 1), 0.0f, 10600.0f, 0.0f);
    UpdateLineOfSight();
    bb->UpdateSpotting(0.0f);
    ASSERT_EQ(bb->visibleCount, 1) << "the first cruiser hides the second";
    EXPECT_EQ(bb->visibleShips[0], ca);

    ca->state = SHIPSTATE_SUNK;
    // The lines of sight are not refreshed after the change of state, so the second cruiser stays
    // blocked while the first drops off the list.
    bb->UpdateSpotting(0.0f);
    EXPECT_EQ(bb->visibleCount, 0) << "sunk, and the second still hidden by its hulk";
    ca->state = SHIPSTATE_OUT_OF_ACTION;
    bb->UpdateSpotting(0.0f);
    EXPECT_EQ(bb->visibleCount, 1) << "an out-of-action ship stays on the list";
    ca->state = SHIPSTATE_NORMAL;
}

// Keeps the last event the battle reported.
class EventRecorder : public BattleCamera {
public:
    // Stands in for the real camera and notes what it is told, so a test can count reports and see
    // who spotted whom.
    bool ReportShipEvent(int id, const Ship* ship, const Ship* other, float) override
    {
        lastEventId = id;
        lastEventShip = ship;
        lastEventOther = other;
        ++eventCount;
        return true;
    }
    int lastEventId = -1;
    const Ship* lastEventShip = nullptr;
    const Ship* lastEventOther = nullptr;
    int eventCount = 0;
};

TEST_F(DetectionTest, NewContactIsReportedOnceInTenMinutes)
{
    EventRecorder recorder;
    SetBattleCamera(&recorder);
    // The recorder lives on this function's stack, while the battle keeps a pointer to it.
    // Declared after the recorder, this guard is destroyed first and takes the pointer away, even
    // when an ASSERT leaves the test early.
    struct Uninstall {
        ~Uninstall() { SetBattleCamera(nullptr); }
    } uninstall;
    EventRecorder* camera = &recorder;
    w.selectedShip = 0;
    // A hold-off still running for this target would suppress the very first report.
    w.sightingHoldOff[1][0] = 0;
    PlaceCruiser(10000.0f);
    int before = camera->eventCount;
    MessageQueue::Reset();
    bb->UpdateSpotting(100.0f);
    ASSERT_EQ(bb->contactLevel[1][0], 3);
    EXPECT_EQ(w.sightingHoldOff[1][0], kNewContactHoldOff);
    EXPECT_EQ(camera->eventCount, before + 1);
    EXPECT_EQ(camera->lastEventId, 14);
    EXPECT_EQ(camera->lastEventShip, bb);
    EXPECT_EQ(camera->lastEventOther, ca);
    EXPECT_EQ(MessageQueue::Count(), 1) << "Detects new contact";

    // A destroyer of the same division makes its own new contact: no second report.
    Ship* dd = S(0, 1);
    Pose(dd, 100.0f, 0.0f, 0.0f);
    UpdateLineOfSight();
    dd->contactLevel[1][0] = 0;
    // The hold-off belongs to the target and not to the observer, so the destroyer's contact below
    // is real but stays unreported.
    dd->UpdateSpotting(200.0f);
    EXPECT_GT(dd->contactLevel[1][0], 0);
    EXPECT_EQ(camera->eventCount, before + 1);
    EXPECT_EQ(MessageQueue::Count(), 1);

    // Once the hold-off has run down the next new contact is reported again.
    for (int s = 0; s < kNewContactHoldOff; ++s)
        w.CountDownShipTimers();
    bb->contactLevel[1][0] = 0;
    // One unit of time is enough, because the battleship kept its points and lost just the level.
    bb->UpdateSpotting(1.0f);
    EXPECT_EQ(camera->eventCount, before + 2);
}

TEST_F(DetectionTest, PlayerSeesTheBestContactOfHisShips)
{
    PlaceCruiser(kDayRange * 0.85f);
    Ship* dd = S(0, 1);
    // From here the destroyer is about 13200 m from the cruiser and reaches level 3, while the
    // battleship at 0.85 of its range can get no more than 2.
    Pose(dd, 0.0f, 12000.0f, 0.0f);
    UpdateLineOfSight();
    bb->UpdateSpotting(100.0f);
    dd->UpdateSpotting(200.0f);
    ASSERT_EQ(bb->contactLevel[1][0], 2);
    ASSERT_EQ(dd->contactLevel[1][0], 3);
    w.UpdateDetectionLevels();
    EXPECT_EQ(w.visibleToPlayer[1][0], 3);
    EXPECT_EQ(w.visibleToPlayer[0][0], 4);
    EXPECT_EQ(w.visibleToPlayer[0][2], 4);

    dd->state = SHIPSTATE_SUNK;
    w.UpdateDetectionLevels();
    EXPECT_EQ(w.visibleToPlayer[1][0], 2) << "a sunk ship's contacts no longer count";
    EXPECT_EQ(w.visibleToPlayer[0][1], 0);
    dd->state = SHIPSTATE_NORMAL;
    ca->state = SHIPSTATE_DISENGAGED;
    w.UpdateDetectionLevels();
    EXPECT_EQ(w.visibleToPlayer[1][0], 0);
    ca->state = SHIPSTATE_NORMAL;
}

TEST_F(DetectionTest, TypesOutsideTheTablesAreHeldAtItsEdge)
{
    // The type picks a column from 0 to 5. Anything lower reads column 0 and anything higher
    // column 5, so an odd type cannot index past a table.
    struct Case {
        int type, column;
    } cases[] = { { -3, 0 }, { 0, 0 }, { 5, 5 }, { 6, 5 }, { 1000, 5 } };
    for (const Case& c : cases)
        EXPECT_EQ(ShipTypeColumn(c.type), c.column) << c.type;
    ca->shipType = 6;
    PlaceCruiser(10000.0f);
    bb->UpdateSpotting(100.0f);
    EXPECT_EQ(bb->contactLevel[1][0], 3);
    ca->shipType = 2;
}

} // namespace
