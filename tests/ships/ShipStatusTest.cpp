/*
 * Checks how a ship's condition decides its state, speed, reports and place in its division. Most
 * tests take a ship from a small ready-made battle, set its fields directly, call one method and
 * compare the result with a table of cases. Messages are read back from the shared queue, so each
 * battle has to start with that queue empty. Where a case changes the ship for good, the whole
 * battle is rebuilt before the next one.
 */
#include "divisions/Division.h"
#include "ships/MessageQueue.h"
#include "ships/MessageTable.h"
#include "ships/ShipLimits.h"
#include "ships/TinyBattle.h"

#include <vector>

using namespace shiptest;

namespace {

class ShipStatusTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        // The queue is static and outlives the battle; without this, Posted() would also return
        // messages left by an earlier case.
        MessageQueue::Reset();
    }
    // Types come back in queue order, so comparing with a case's list checks the order of the
    // reports as well as their number.
    std::vector<int> Posted()
    {
        std::vector<int> types;
        for (int i = 0; i < MessageQueue::Count(); ++i)
            types.push_back(MessageQueue::Entry(i).type);
        return types;
    }
};

TEST_F(ShipStatusTest, StateMachineFromDamage)
{
    // A value of exactly 0 already counts as gone. With both gone, a single CheckStatus call goes
    // the whole way to sinking and posts OutOfAction before Sinking. With controller 2 the state
    // stays normal and nothing is posted, even at 0 and 0.
    struct Case {
        const char* name;
        int state;
        float structure, flotation;
        int controller;
        int after;
        std::vector<int> messages;
    } cases[] = {
        { "undamaged", SHIPSTATE_NORMAL, 50.0f, 50.0f, 0, SHIPSTATE_NORMAL, {} },
        { "structure gone", SHIPSTATE_NORMAL, 0.0f, 50.0f, 0, SHIPSTATE_OUT_OF_ACTION, { Msg::OutOfAction } },
        { "flotation gone", SHIPSTATE_NORMAL, 50.0f, -3.0f, 0, SHIPSTATE_SINKING, { Msg::Sinking } },
        { "both gone at once", SHIPSTATE_NORMAL, -1.0f, 0.0f, 0, SHIPSTATE_SINKING,
            { Msg::OutOfAction, Msg::Sinking } },
        { "remote player's ship", SHIPSTATE_NORMAL, 0.0f, 0.0f, 2, SHIPSTATE_NORMAL, {} },
        { "out of action, then flooded", SHIPSTATE_OUT_OF_ACTION, 0.0f, 0.0f, 0, SHIPSTATE_SINKING, { Msg::Sinking } },
        { "already sinking", SHIPSTATE_SINKING, 0.0f, 0.0f, 0, SHIPSTATE_SINKING, {} },
        { "sunk", SHIPSTATE_SUNK, 0.0f, 0.0f, 0, SHIPSTATE_SUNK, {} },
        { "disengaged", SHIPSTATE_DISENGAGED, 0.0f, 0.0f, 0, SHIPSTATE_DISENGAGED, {} },
    };
    for (const Case& c : cases) {
        // Leaving the fight strips guns, radar and division, so each case needs a fresh battle.
        // The test framework's own SetUp and TearDown surround the loop, which keeps the calls
        // paired. The ship is fetched after the rebuild, as a pointer from the previous battle
        // would be stale.
        TearDown();
        SetUp();
        Ship* s = S(0, 1);
        s->state = c.state;
        s->structure = c.structure;
        s->flotation = c.flotation;
        s->controller = c.controller;
        s->CheckStatus(1.0f);
        EXPECT_EQ(s->state, c.after) << c.name;
        EXPECT_EQ(Posted(), c.messages) << c.name;
        // Rows that begin in sinking, sunk or disengaged are left out: their state was set by
        // hand, so nothing has stripped those ships.
        if (c.after != c.state && c.after != SHIPSTATE_NORMAL) {
            // A ship that leaves the fight is silenced, loses its propulsion and leaves its division.
            for (const Turret& t : s->mainTurrets)
                EXPECT_EQ(t.status, -1) << c.name;
            for (const TorpedoMount& m : s->torpedoMounts)
                EXPECT_EQ(m.status, -1) << c.name;
            EXPECT_EQ(s->lightGuns, 0) << c.name;
            EXPECT_EQ(s->radarDamage, -1) << c.name;
            EXPECT_EQ(s->GetMaxSpeed(nullptr, false), 0.0f) << c.name;
            // The side starts with a single division, number 0, so any other number shows that the
            // ship was moved out.
            EXPECT_NE(s->division, 0) << c.name;
            // Styles run from 0 to 5, the six that UpdateSinking is tested with; one is set even
            // for a ship that is merely out of action.
            EXPECT_GE(s->sinkingStyle, 0);
            EXPECT_LT(s->sinkingStyle, 6);
        }
    }
}

TEST_F(ShipStatusTest, EnemyShipsLeaveTheFightWithoutReportsToThePlayer)
{
    // Side 1 is the enemy: the state changes as for an own ship, but the queue stays empty.
    Ship* enemy = S(1, 0);
    enemy->flotation = 0.0f;
    enemy->CheckStatus(1.0f);
    EXPECT_EQ(enemy->state, SHIPSTATE_SINKING);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(ShipStatusTest, MaximumSpeedUnderDamageAndSeaState)
{
    Ship* dd = S(0, 1); // 36.5 knots, 110 float points
    // Turns knots into metres per second, the unit GetMaxSpeed returns: 36.5 knots is about 18.78.
    const float knot = 0.5144445f;
    const float full = 36.5f * knot;
    // Propulsion counts in full, flotation more mildly: 66 of 110 points is 60 per cent and still
    // leaves 0.8 of the speed. The two multiply, 0.5 * 0.8 = 0.4. The reduced flag is expected for
    // these partial losses, but not when damaged engines stop the ship or the sea sets the limit.
    struct Case {
        const char* name;
        float propulsion, flotation;
        int propulsionDamage, seaState;
        bool applySea;
        float expected;
        bool reduced;
    } cases[] = {
        { "undamaged", 100.0f, 110.0f, 0, 0, true, full, false },
        { "half propulsion", 50.0f, 110.0f, 0, 0, false, full * 0.5f, true },
        { "60 per cent flotation", 100.0f, 66.0f, 0, 0, false, full * 0.8f, true },
        { "both", 50.0f, 66.0f, 0, 0, false, full * 0.4f, true },
        { "engines damaged", 100.0f, 110.0f, 30, 0, false, 0.0f, false },
        { "engines lost", 100.0f, 110.0f, -1, 0, false, 0.0f, false },
        { "sea state 9 limits a destroyer to 10 knots", 100.0f, 110.0f, 0, 9, true, 10.0f * knot, false },
        { "sea state 9 not applied", 100.0f, 110.0f, 0, 9, false, full, false },
        { "sea state 6: 25 knots", 100.0f, 110.0f, 0, 6, true, 25.0f * knot, false },
        { "sea state 10 stops every ship", 100.0f, 110.0f, 0, 10, true, 0.0f, false },
        { "beyond the table", 100.0f, 110.0f, 0, 40, true, 0.0f, false },
    };
    for (const Case& c : cases) {
        dd->propulsionPercent = c.propulsion;
        dd->flotation = c.flotation;
        dd->propulsionDamage = c.propulsionDamage;
        w.seaState = c.seaState;
        // Starts at a value that is not 0, so the rows expecting false prove that GetMaxSpeed
        // writes the flag and does not just leave it alone.
        uint8_t reduced = 7;
        EXPECT_NEAR(dd->GetMaxSpeed(&reduced, c.applySea), c.expected, 1e-4f) << c.name;
        EXPECT_EQ(reduced != 0, c.reduced) << c.name;
    }
    // These limits are in knots, not metres per second, and depend on the ship type: at sea state
    // 5 a BB may make 32 and a CA 30.
    EXPECT_EQ(SeaStateSpeedLimit(9, SHIP_TR), 10.0f);
    EXPECT_EQ(SeaStateSpeedLimit(5, SHIP_BB), 32.0f);
    EXPECT_EQ(SeaStateSpeedLimit(5, SHIP_CA), 30.0f);
}

TEST_F(ShipStatusTest, RadarRatingByDate)
{
    // The pairs of neighbouring dates pin the first step: June 1940 (month 5) still gives 0 and
    // July (month 6) gives 1. Rating 2 is reached by July 1941 and 3 by January 1942.
    struct Case {
        int year, month, rating; // month from 0 (January)
    } cases[] = { { 1938, 11, 0 }, { 1939, 11, 0 }, { 1940, 5, 0 }, { 1940, 6, 1 }, { 1941, 0, 1 }, { 1941, 6, 2 },
        { 1942, 0, 3 }, { 1944, 8, 3 } };
    for (const Case& c : cases) {
        w.year = c.year;
        w.month = c.month;
        EXPECT_EQ(Ship::GetRadarRating("Test Destroyer"), c.rating) << c.year << "/" << c.month;
    }
    // The date is still that of the last row, which gives a known class 3, so the 0 here comes
    // from the name alone.
    EXPECT_EQ(Ship::GetRadarRating("No Such Class"), 0);
}

TEST_F(ShipStatusTest, DamageText)
{
    Ship* dd = S(0, 1); // 120 hit points, 110 float points
    // As shares of the full values: structure 100 of 120 is Light and 60 of 120 Moderate, while
    // flotation at 27.5 of 110, a quarter, is Heavy. Losing all main turrets is Heavy even with an
    // undamaged hull.
    struct Case {
        float structure, flotation;
        bool gunsLost;
        const char* text;
    } cases[] = { { 120.0f, 110.0f, false, "None" }, { 100.0f, 110.0f, false, "Light" },
        { 60.0f, 110.0f, false, "Moderate" }, { 120.0f, 27.5f, false, "Heavy" }, { 120.0f, 110.0f, true, "Heavy" } };
    for (const Case& c : cases) {
        dd->structure = c.structure;
        dd->flotation = c.flotation;
        for (Turret& t : dd->mainTurrets)
            t.status = c.gunsLost ? -1 : 0;
        char text[16];
        EXPECT_STREQ(dd->GetDamageText(text, sizeof text), c.text) << c.structure << " " << c.flotation;
    }
}

TEST_F(ShipStatusTest, SideQueries)
{
    Ship* bb = S(0, 0);
    EXPECT_EQ(bb->CountSideDivisions(), 1);
    // The results fit a search that begins just after the given index: -1 starts at ship 0, 0
    // starts at ship 1, and -1 comes back when no normal ship follows.
    EXPECT_EQ(bb->FindNormalShipOnSide(-1), 0);
    bb->state = SHIPSTATE_SINKING;
    EXPECT_EQ(bb->FindNormalShipOnSide(0), 1);
    EXPECT_EQ(bb->FindNormalShipOnSide(5), -1);
    S(0, 2)->division = 4;
    // The count is the highest division number plus one, so gaps are included: a ship in division
    // 4 makes it 5.
    EXPECT_EQ(bb->CountSideDivisions(), 5);
    bb->fireCount = 3;
    // Each fire adds a tenth.
    EXPECT_FLOAT_EQ(bb->GetFireLevel(), 0.3f);
}

TEST_F(ShipStatusTest, DisengagingOverTheSidesHeading)
{
    // Side 0 leaves over heading 180.
    struct Case {
        const char* name;
        float heading, seconds, minutes;
        int visibleCount;
        bool seenByEnemy, aiDivision, leaves;
    } cases[] = {
        { "15 degrees off", 195.0f, 20.0f, 25.0f, 0, false, false, true },
        { "15 degrees the other way", 165.0f, 40.0f, 25.0f, 0, false, false, true },
        { "25 degrees off", 205.0f, 20.0f, 25.0f, 0, false, false, false },
        { "not on a 20 second mark", 180.0f, 21.0f, 25.0f, 0, false, false, false },
        { "too early", 180.0f, 0.0f, 19.0f, 0, false, false, false },
        { "sees an enemy", 180.0f, 0.0f, 25.0f, 1, false, false, false },
        { "seen by an enemy", 180.0f, 0.0f, 25.0f, 0, true, false, false },
        { "AI division, any heading, after an hour", 90.0f, 0.0f, 61.0f, 0, false, true, true },
        { "AI division before the hour", 180.0f, 0.0f, 30.0f, 0, false, true, false },
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Ship* s = S(0, 1);
        Ship* enemy = S(1, 0);
        s->SetHeading(c.heading);
        w.seconds = c.seconds;
        w.elapsedMinutes = c.minutes;
        s->visibleCount = c.visibleCount;
        if (c.seenByEnemy) {
            enemy->visibleShips[0] = s;
            enemy->visibleCount = 1;
        }
        // Set in each row, false included, so the result does not depend on how the battle sets up
        // its divisions.
        divisions[0][s->division].SetAIControlled(c.aiDivision);
        s->CheckDisengage();
        EXPECT_EQ(s->state == SHIPSTATE_DISENGAGED, c.leaves) << c.name;
        if (c.leaves) {
            EXPECT_EQ(s->visible, 0) << c.name;
            EXPECT_EQ(Posted(), std::vector<int> { Msg::Disengaged }) << c.name;
            // The division number is read after the call, so this is the division the ship ended
            // up in; a disengaged ship is not counted there.
            EXPECT_EQ(divisions[0][s->division].GetShipCount(), 0) << c.name;
        }
    }
}

} // namespace
