/*
 * Checks how a division lays its ships on stations, keeps them there, closes up after a loss,
 * steps a copy for prediction and validates its own record. Tests load a small battle through the
 * fixture, drive the division with Update and compare ship poses or slot stations with figures
 * worked out by hand. Slots 1 to 3 hold the three ships, and slot 0 is read as the position of the
 * division itself. Tests that go through several cases load a battle for each, so nothing carries
 * over between them.
 */
#include "DivisionFixture.h"
#include "platform/Log.h"

using namespace divisiontest;

namespace {

class Formation : public DivisionFixture { };

TEST_F(Formation, StationsOfEachFormation)
{
    struct Case {
        const char* what;
        const char* formation;
        float heading;
        std::vector<ShipPlace> places;
        int code;
        // The axis the stations lie along, which differs from the ships' heading in a line of
        // bearing: ships steering 045 there stand on an axis of 135.
        float formationHeading;
        int order[3]; // ship index in slots 1 to 3
        // For the line on 045 the middle is (300, -300) and the end stations lie 600 m from it
        // along 135. That is 600 * 0.7071 = 424.264 on each axis, so ship 2 in slot 1 lands at
        // (724.264, -724.264) and ship 0 at (-124.264, 124.264).
        ShipPlace laid[3]; // where ships 0, 1 and 2 end up
    } cases[] = {
        { "column on 090, stations 600 m apart about the line's middle", "Column", 90.0f,
            { { 0, 0 }, { -550, 0 }, { -1100, 0 } }, FORMATION_COLUMN, 90.0f, { 0, 1, 2 },
            { { 50, 0 }, { -550, 0 }, { -1150, 0 } } },
        { "line of bearing: sorted along the heading's axis, axis from the last ship to the first", "Line of Bearing",
            45.0f, { { 0, 0 }, { 300, -300 }, { 600, -600 } }, FORMATION_LINE_OF_BEARING, 135.0f, { 2, 1, 0 },
            { { -124.264f, 124.264f }, { 300, -300 }, { 724.264f, -724.264f } } },
        { "line of bearing on exactly 090 keeps the scenario's order", "Line of Bearing", 90.0f,
            { { 0, 0 }, { 550, 0 }, { 1100, 0 } }, FORMATION_LINE_OF_BEARING, 270.0f, { 0, 1, 2 },
            { { -50, 0 }, { 550, 0 }, { 1150, 0 } } },
        { "convoy keeps the places the ships had", "Convoy", 90.0f, { { 0, 0 }, { 200, 500 }, { -300, 100 } },
            FORMATION_CONVOY, 90.0f, { 0, 1, 2 }, { { 0, 0 }, { 200, 500 }, { -300, 100 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load(c.formation, c.heading, c.places));
        const DIVISION_C& d = Div();
        EXPECT_EQ(d.formation, c.code);
        EXPECT_NEAR(d.formationHeading, c.formationHeading, 0.01f);
        EXPECT_EQ(d.turnStrategy, c.code == FORMATION_COLUMN ? 0 : 1);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.slots[i + 1].shipIndex, c.order[i]) << "slot " << i + 1;
            // Loading alone has moved the ships to their stations; no update has run yet. The
            // column, for one, was placed 550 m apart and now stands 600 m apart.
            Pose p = PoseOf(w.ships[0][i]);
            EXPECT_NEAR(p.x, c.laid[i].x, 0.01f) << "ship " << i;
            EXPECT_NEAR(p.z, c.laid[i].z, 0.01f) << "ship " << i;
            EXPECT_FLOAT_EQ(p.heading, c.heading) << "ship " << i;
        }
        // Running straight keeps every ship on its station.
        for (int s = 0; s < 60; ++s)
            Div().Update(1.0f);
        // The division is held by reference, so this is the live speed after the updates.
        // Displacement is taken along the ships' heading, not the formation axis, with sine for x
        // and cosine for z because headings count clockwise from +z.
        float run = 60.0f * d.currentSpeed;
        float h = c.heading / 57.29578f;
        for (int i = 0; i < 3; ++i) {
            Pose p = PoseOf(w.ships[0][i]);
            EXPECT_NEAR(p.x, c.laid[i].x + run * std::sin(h), 0.05f) << "ship " << i;
            EXPECT_NEAR(p.z, c.laid[i].z + run * std::cos(h), 0.05f) << "ship " << i;
            EXPECT_FLOAT_EQ(w.ships[0][i]->speed, d.currentSpeed);
        }
        EndBattle();
    }
}

TEST_F(Formation, AZeroStepPutsShipsBackOnStationWithoutMovingThem)
{
    ASSERT_TRUE(Load());
    Pose before = PoseOf(w.ships[0][1]);
    Ship* moved = w.ships[0][1];
    // Pushes the ship 40 m and turns it off course behind the division's back. An update of zero
    // seconds must derive the pose from the station again, which undoes both.
    moved->SetPosition({ moved->GetPosition().x + 40.0f, moved->GetPosition().y, moved->GetPosition().z });
    moved->SetHeading(10.0f);
    Div().Update(0.0f);
    Pose after = PoseOf(w.ships[0][1]);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.z, before.z);
    EXPECT_FLOAT_EQ(after.heading, before.heading);
}

// A member leaves the middle of the line; the others close up on their new
// stations at a pace set by game time, whatever the size of the steps.
TEST_F(Formation, ClosingUpDoesNotDependOnTheStepSize)
{
    struct Case {
        float dt;
    } cases[] = { { 0.05f }, { 0.5f }, { 2.0f } };
    float firstStation[3];
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        ASSERT_TRUE(Load());
        ASSERT_EQ(DetachShipFromItsDivision(w.ships[0][1], -99999.0f, 0, -99999.0f), 1);
        ASSERT_EQ(Div().shipCount, 2);
        // The half step of margin keeps rounding in the summed float from adding or dropping a
        // step, so each case covers 120 s: 2400 steps of 0.05 s, 240 of 0.5 s or 60 of 2 s.
        for (float t = 0.0f; t < 120.0f - c.dt / 2; t += c.dt)
            Div().Update(c.dt);
        // Two ships 600 m apart stand 300 m either side of the middle, so the head's station goes
        // from 600 to 300.
        EXPECT_FLOAT_EQ(Div().slots[1].targetStation, 300.0f);
        firstStation[n++] = Div().slots[1].currentStation;
        EXPECT_LT(Div().slots[1].currentStation, 600.0f) << "the head closes up";
        EndBattle();
    }
    EXPECT_NEAR(firstStation[0], firstStation[1], 0.5f);
    EXPECT_NEAR(firstStation[0], firstStation[2], 0.5f);
}

TEST_F(Formation, ClosedUpStationsSnapWithinThreeQuartersOfAMetre)
{
    ASSERT_TRUE(Load());
    DIVISION_C& d = Div();
    // One station is short of its target and the other beyond it, so the snap is tested from both
    // sides. The equality below is on the full value after a single step of 0.1 s.
    d.slots[1].currentStation = d.slots[1].targetStation - 0.7f;
    d.slots[3].currentStation = d.slots[3].targetStation + 0.7f;
    d.Update(0.1f);
    EXPECT_FLOAT_EQ(d.slots[1].currentStation, d.slots[1].targetStation);
    EXPECT_FLOAT_EQ(d.slots[3].currentStation, d.slots[3].targetStation);
}

// The AI's look-ahead steps a copy: no ship moves, and once it returns the
// live divisions act normally again.
TEST_F(Formation, APredictionTouchesNoShipAndEndsWithItsUpdate)
{
    ASSERT_TRUE(Load());
    Pose before = PoseOf(w.ships[0][0]);
    // The record is copied whole, so turning and stepping the copy leaves the live slots alone.
    scratchDivisions[0][0] = Div();
    DIVISION_C& copy = scratchDivisions[0][0];
    copy.SetCourse(180.0f, false);
    for (int s = 0; s < 30; ++s)
        copy.Update(1.0f, true);
    EXPECT_FALSE(IsPredictionMode());
    Pose after = PoseOf(w.ships[0][0]);
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.heading, before.heading);
    // The live division was never stepped, so its slot 0 still has the starting x, while the copy
    // set out on 090, towards +x.
    EXPECT_GT(copy.slots[0].x, Div().slots[0].x) << "the copy itself moved";
    // A real change to the live division must succeed now, which shows that prediction mode did
    // not stay on.
    EXPECT_EQ(Div().DetachShipFromDivision(3, 0.0f, 0, -1.0f, 0, 14, 10), 1);
}

} // namespace

namespace {

TEST_F(Formation, ARecordFromOutsideIsCheckedBeforeUse)
{
    ASSERT_TRUE(Load());
    // Starts a turn first, so the record that has to pass also carries a turn in its legs and not
    // just a straight run.
    Div().SetTurnAngle(90.0f);
    Div().StartTurn();
    EXPECT_TRUE(Div().CheckRecord());
    EXPECT_TRUE(divisions[0][5].CheckRecord()) << "an empty division";
    struct Case {
        const char* what;
        void (*breakIt)(DIVISION_C&);
    } cases[] = {
        { "side", [](DIVISION_C& d) { d.side = 2; } },
        { "division number", [](DIVISION_C& d) { d.number = 14; } },
        { "ship count", [](DIVISION_C& d) { d.shipCount = 11; } },
        { "current leg", [](DIVISION_C& d) { d.currentLeg = 7; } },
        { "current leg", [](DIVISION_C& d) { d.currentLeg = -1; } },
        { "turn strategy", [](DIVISION_C& d) { d.turnStrategy = 3; } },
        { "formation", [](DIVISION_C& d) { d.formation = 9; } },
        { "guide ship", [](DIVISION_C& d) { d.guideShip = 14; } },
        { "member ship", [](DIVISION_C& d) { d.slots[2].shipIndex = -3; } },
        { "plot range of leg", [](DIVISION_C& d) { d.firstPlot[3] = 5; } },
        { "plot range of leg", [](DIVISION_C& d) { d.firstPlot[0] = 10, d.lastPlot[0] = 280; } },
        { "turn direction of leg", [](DIVISION_C& d) { d.turnDirection[1] = 2; } },
        { "turn radius of leg", [](DIVISION_C& d) { d.turnRadius[0] = 0.0f; } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case spoils one field of a fresh copy. The rejection can then come only from that
        // field, and the live division stays usable for the next case.
        DIVISION_C copy = Div();
        c.breakIt(copy);
        platform::LogCapture log;
        EXPECT_FALSE(copy.CheckRecord());
        // The text is matched up to the name of the faulty part, so messages that go on with a leg
        // number still match.
        EXPECT_TRUE(log.Contains(std::string("DIVISION_C::CheckRecord() - ") + c.what));
    }
}

} // namespace
