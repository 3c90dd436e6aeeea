/*
 * Checks how a ship turns, moves and keeps station, and what it answers about its division.
 * Headings are in degrees, with 0 along positive z and 90 along positive x. The division answers
 * come from the shared divisions table, which a ship reaches through its side and division number,
 * so a change to the table shows in all ships of that division.
 */
#include "divisions/Division.h"
#include "ships/TinyBattle.h"

#include <cmath>

using namespace shiptest;

namespace {

class ShipMotionTest : public TinyBattle { };

TEST_F(ShipMotionTest, TurnWrapsOnceOnly)
{
    struct Case {
        float from, by, to;
    } cases[] = { { 10.0f, 370.0f, 20.0f }, { 10.0f, -15.0f, 355.0f }, { 350.0f, 15.0f, 5.0f }, { 0.0f, 0.0f, 0.0f },
        { 10.0f, -400.0f, -30.0f } };
    Ship* s = S(0, 0);
    // One full circle at most is added or taken off: 10 plus 370 is 380 and becomes 20, but 10
    // less 400 is -390 and stops at -30.
    for (const Case& c : cases) {
        s->SetHeading(c.from);
        EXPECT_TRUE(s->Turn(c.by));
        EXPECT_FLOAT_EQ(s->GetHeading(), c.to) << c.from << " by " << c.by;
    }
}

TEST_F(ShipMotionTest, MoveAlongTheHeadingAndSinkWithVerticalSpeed)
{
    Ship* s = S(0, 0);
    Pose(s, 0.0f, 0.0f, 90.0f);
    s->speed = 10.0f;
    s->verticalSpeed = -0.5f;
    s->Move(2.0f);
    Vec3 p = s->GetPosition();
    EXPECT_NEAR(p.x, 20.0f, 1e-4f);
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(p.y, -1.0f);
}

TEST_F(ShipMotionTest, TurnRatePeaksAtHalfSpeed)
{
    Ship* s = S(0, 0);
    // The class speed is in knots; the factor turns it into metres per second, the unit
    // GetTurnRate takes.
    float top = s->ClassData().maxSpeed * 0.5144445f;
    struct Case {
        float fraction;
        int hard;
        float factor; // of the base rate
    } cases[] = { { 0.0f, 0, 0.5f }, { 0.5f, 0, 2.0f }, { 1.0f, 0, 1.0f }, { 0.25f, 0, 1.25f }, { 0.0f, 1, 0.665f },
        { 0.5f, 1, 2.66f }, { 0.75f, 0, 1.5f } };
    // The factor climbs evenly from 0.5 at rest to 2 at half speed, giving 1.25 at a quarter, then
    // falls to 1 at full speed. Hard rudder multiplies it by 1.33.
    for (const Case& c : cases)
        EXPECT_NEAR(s->GetTurnRate(3.0f, top * c.fraction, c.hard), 3.0f * c.factor, 1e-4f) << c.fraction;
    // This much steering damage stops the turn altogether, even at the speed where the ship turns
    // best.
    s->steeringDamage = 20;
    EXPECT_EQ(s->GetTurnRate(3.0f, top * 0.5f, 0), 0.0f);
}

TEST_F(ShipMotionTest, DivisionQueries)
{
    Ship* bb = S(0, 0);
    Ship* dd = S(0, 1);
    const DIVISION_C& d = divisions[0][0];
    EXPECT_EQ(bb->CountDivisionShips(), 3);
    EXPECT_EQ(bb->GetDivisionSize(), d.GetShipCount());
    EXPECT_EQ(S(1, 0)->CountDivisionShips(), 2);
    int guides = 0;
    for (int i = 0; i < 3; ++i)
        guides += S(0, i)->IsFlagship() ? 1 : 0;
    EXPECT_EQ(guides, 1);
    EXPECT_EQ(S(0, d.guideShip)->IsFlagship(), true);
    EXPECT_FALSE(bb->IsDivisionLegStarted());
    // Set on the division's current leg in the table, so another ship of the division sees it too.
    divisions[0][0].legStarted[divisions[0][0].currentLeg] = 1;
    EXPECT_TRUE(dd->IsDivisionLegStarted());
    // A division number out of the table answers as an empty division.
    dd->division = 40;
    EXPECT_EQ(dd->GetDivisionSize(), 0);
    EXPECT_FALSE(dd->IsFlagship());
    EXPECT_FALSE(dd->IsDivisionLegStarted());
    EXPECT_FLOAT_EQ(bb->GetFormationSpacingYards(), 600.0f);
}

TEST_F(ShipMotionTest, StationKeepingTurnsTowardTheFlagshipsWake)
{
    Scatter();
    const DIVISION_C& d = divisions[0][0];
    Ship* flag = S(0, d.guideShip);
    Ship* other = S(0, d.guideShip == 0 ? 1 : 0);
    Pose(flag, 0.0f, 0.0f, 0.0f);
    // The flagship has no station to keep: it returns 1 and holds its heading, while the others
    // return 14.
    EXPECT_EQ(flag->KeepStationOnFlagship(1.0f), 1);
    EXPECT_EQ(flag->GetHeading(), 0.0f);
    struct Case {
        float x, z, heading, after;
    } cases[] = {
        { -100.0f, -1000.0f, 0.0f, 2.0f }, // astern and to port: edge to starboard
        { 100.0f, -1000.0f, 0.0f, 358.0f }, // astern and to starboard: edge to port
        { 0.0f, -1000.0f, 10.0f, 8.0f }, // in the wake, steer back onto the flagship's heading
        { 0.0f, -1000.0f, 350.0f, 352.0f }, { 0.0f, -1000.0f, 1.0f, 0.0f }, // within one step: take its heading exactly
        { -100.0f, -1000.0f, 90.0f, 90.0f }, // far off its heading: left alone
    };
    // One second allows a turn of 2 degrees, so heading 10 becomes 8, and heading 1 is close
    // enough to go straight to 0.
    for (const Case& c : cases) {
        Pose(other, c.x, c.z, c.heading);
        EXPECT_EQ(other->KeepStationOnFlagship(1.0f), 14);
        EXPECT_NEAR(other->GetHeading(), c.after, 1e-3f) << c.x << "," << c.z << " heading " << c.heading;
    }
}

} // namespace
