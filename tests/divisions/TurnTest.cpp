/*
 * Steers a division through turns in a small battle and checks where, when and in what formation
 * its ships come out. A test loads the scenario, sets strategy, direction and angle, calls
 * StartTurn and then steps Update until IsFirstLegStarted is false again. Strategy 0 sends the
 * ships round one after the other at the head's turning point, strategy 1 turns them all at once.
 * The later tests cover what disturbs a turn: failure rolls, ships that cannot move, queued legs,
 * and ships detached midway or refused a new division.
 */
#include "DivisionFixture.h"
#include "base/Utilities.h"
#include "divisions/DivisionAI.h"

using namespace divisiontest;

namespace {

class Turns : public DivisionFixture { };

// Each member of a column turns where the head turned, one spacing later
// than the ship ahead, and the line ends on the new course.
TEST_F(Turns, ColumnTurnEachShipTurnsAtTheHeadsTurningPoint)
{
    // The division starts on 090 and the angle is added clockwise whatever the direction: 90 + 270
    // = 360 is course 000, reached to port by an arc of 90.
    struct Case {
        float angle;
        int direction;
        float newHeading;
    } cases[] = { { 90.0f, 0, 180.0f }, { 270.0f, 1, 0.0f }, { 135.0f, 0, 225.0f } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        ASSERT_TRUE(Load());
        DIVISION_C& d = Div();
        d.SetTurnDirection(c.direction);
        d.SetTurnAngle(c.angle);
        d.StartTurn();
        ASSERT_TRUE(d.IsFirstLegStarted());
        // Taken before the first Update, while the head still stands where its turn begins.
        Pose turningPoint = PoseOf(ShipOf(1));
        float dt = 0.25f;
        float run = 0.0f;
        float startedAt[3] = { -1, -1, -1 };
        Pose startedWhere[3];
        bool over = false;
        for (int s = 0; s < 4000 && !over; ++s) {
            d.Update(dt);
            // Distance run rather than time, so that the gaps between the ships' turns can be
            // compared directly with the 600 spacing.
            run += dt * d.currentSpeed;
            for (int i = 0; i < 3; ++i) {
                Pose p = PoseOf(w.ships[0][i]);
                // Records only the first step on which a ship is off the old course; -1 means it
                // has not turned yet.
                if (startedAt[i] < 0 && HeadingError(p.heading, 90.0f) > 0.01f) {
                    startedAt[i] = run;
                    startedWhere[i] = p;
                }
            }
            over = !d.IsFirstLegStarted();
        }
        ASSERT_TRUE(over);
        for (int i = 0; i < 3; ++i) {
            EXPECT_LT(Distance(startedWhere[i].x, startedWhere[i].z, turningPoint.x, turningPoint.z), 5.0f)
                << "ship " << i << " turns at the head's turning point";
            // Ship 1 should begin 600 after the head and ship 2 1200 after it, within 5 because a
            // turn is only noticed at the end of a step.
            EXPECT_NEAR(startedAt[i] - startedAt[0], 600.0f * i, 5.0f) << "ship " << i;
        }
        EXPECT_FLOAT_EQ(d.formationHeading, c.newHeading);
        EXPECT_EQ(d.formation, FORMATION_COLUMN);
        // Finishing the turn takes the division back to leg 0 with its angle cleared, ready for a
        // new order.
        EXPECT_EQ(d.currentLeg, 0);
        EXPECT_FLOAT_EQ(d.turnAngle[0], 0.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_LT(HeadingError(PoseOf(w.ships[0][i]).heading, c.newHeading), 0.01f) << "ship " << i;
        // Straight on again: the line sits on its stations along the new course.
        for (int s = 0; s < 60; ++s)
            d.Update(1.0f);
        EXPECT_LT(LargestStationError(), 1.0f);
        EndBattle();
    }
}

TEST_F(Turns, SimultaneousTurns)
{
    // After a turn together the formation axis and the course are separate things. At 180 degrees
    // the ships are still in line, so the axis turns round to 270 and the last ship becomes head.
    // At 90 degrees the axis stays 090 while the ships steer 180 or 000, which makes a line of
    // bearing.
    struct Case {
        const char* what;
        float angle;
        int direction;
        float newHeading;
        int formation;
        float formationHeading;
        int headShip;
    } cases[] = {
        { "180 degrees: the axis reverses and the former last ship leads", 180.0f, 0, 270.0f, FORMATION_COLUMN, 270.0f,
            2 },
        { "90 to starboard: the ships steam abreast", 90.0f, 0, 180.0f, FORMATION_LINE_OF_BEARING, 90.0f, 0 },
        { "90 to port", 270.0f, 1, 0.0f, FORMATION_LINE_OF_BEARING, 90.0f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load());
        DIVISION_C& d = Div();
        Pose start[3];
        for (int i = 0; i < 3; ++i)
            start[i] = PoseOf(w.ships[0][i]);
        d.SetTurnStrategy(1);
        d.SetTurnDirection(c.direction);
        d.SetTurnAngle(c.angle);
        d.StartTurn();
        EXPECT_TRUE(d.IsTurnLocked());
        ASSERT_TRUE(RunTurn(0.5f));
        EXPECT_FLOAT_EQ(d.GetReferenceHeading(), c.newHeading);
        EXPECT_EQ(d.formation, c.formation);
        EXPECT_FLOAT_EQ(d.formationHeading, c.formationHeading);
        // Slot 1 is the head's place, and shipIndex counts from 0, so 2 is the former last ship.
        EXPECT_EQ(d.slots[1].shipIndex, c.headShip);
        for (int i = 0; i < 3; ++i) {
            Pose p = PoseOf(w.ships[0][i]);
            EXPECT_LT(HeadingError(p.heading, c.newHeading), 0.01f);
            // Turning together keeps the ships' places relative to each other.
            EXPECT_NEAR(p.x - PoseOf(w.ships[0][1]).x, start[i].x - start[1].x, 0.5f) << "ship " << i;
            EXPECT_NEAR(p.z - PoseOf(w.ships[0][1]).z, start[i].z - start[1].z, 0.5f) << "ship " << i;
        }
        EXPECT_FALSE(d.IsTurnLocked());
        EndBattle();
    }
}

TEST_F(Turns, OrdersPlotTheAngleAndDirection)
{
    // A pending direction of 0 holds the turn clockwise, 1 holds it counter-clockwise and 2 takes
    // the shorter way. From 090 to 100 is 10 degrees clockwise, so held counter-clockwise it is
    // 360 - 10 = 350.
    struct Case {
        const char* what;
        float from;
        float to;
        int pending;
        int direction;
        float arcDegrees;
    } cases[] = {
        { "350 to 010 the shorter way is clockwise", 350.0f, 10.0f, 2, 0, 20.0f },
        { "000 to 270 the shorter way is to port", 0.0f, 270.0f, 2, 1, 90.0f },
        { "000 to 270 held clockwise runs 270 degrees", 0.0f, 270.0f, 0, 0, 270.0f },
        { "090 to 100 held counter-clockwise runs 350 degrees", 90.0f, 100.0f, 1, 1, 350.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load());
        DIVISION_C& d = Div();
        // Sets the starting course directly, since the cases need one other than the scenario's
        // 090.
        d.slots[0].heading = d.slots[1].heading = c.from;
        pendingTurnDirection = c.pending;
        d.SetCourse(c.to, false);
        EXPECT_EQ(d.turnDirection[0], c.direction);
        EXPECT_NEAR(d.orderedHeading[0], c.to, 0.001f);
        // Arc length over radius is the angle in radians; 57.29578 turns it into degrees, which
        // makes the check independent of the radius.
        EXPECT_NEAR(d.arcLength[0] / d.turnRadius[0] * 57.29578f, c.arcDegrees, 0.01f);
        EndBattle();
    }
}

TEST_F(Turns, LegsOfNoAngleAndOneShipColumns)
{
    ASSERT_TRUE(Load());
    DIVISION_C& d = Div();
    // Counter-clockwise is the hard case for an angle of 0: an arc reckoned as 360 less the angle
    // would be a full circle, but a leg of no angle must have no arc.
    d.SetTurnDirection(1);
    d.StartTurn();
    EXPECT_FLOAT_EQ(d.arcLength[0], 0.0f) << "no arc, whichever way";
    ASSERT_TRUE(RunTurn(1.0f, 300.0f));
    EXPECT_FLOAT_EQ(d.formationHeading, 90.0f);

    // Moves the other two ships to another division number, so that Init builds this division from
    // the first ship alone.
    for (int i = 1; i < 3; ++i)
        w.ships[0][i]->division = 5;
    ASSERT_TRUE(d.Init(0, 0, "DIV 1", 0, FORMATION_COLUMN, 90.0f, 600.0f));
    // Written straight to the field, so the change to 1 expected below has to come from the calls
    // that follow.
    d.turnStrategy = 0;
    d.SetTurnAngle(45.0f);
    d.StartTurn();
    EXPECT_EQ(d.turnStrategy, 1) << "a lone ship turns together";
}

TEST_F(Turns, TurnRadiusFromHandlingSpeedDamageAndRudder)
{
    ASSERT_TRUE(Load());
    DIVISION_C& d = Div();
    // The battleship's grade 5 (handling class 2) is the division's; less 1 for a division of several ships.
    const float yards = 0.9144f;
    // The radius does not simply grow with speed: 4 knots gives 525 yards, less than the 600 when
    // stopped. Half the flotation adds 100 to the 650 at 20 knots, and hard rudder takes a quarter
    // off, leaving 487.5.
    struct Case {
        const char* what;
        float speedKnots;
        float battleshipFlotation;
        bool hard;
        float radiusYards;
    } cases[] = {
        { "20 knots", 19.9f, 800.0f, false, 650.0f },
        { "4 knots", 4.0f, 800.0f, false, 525.0f },
        { "stopped", 0.0f, 800.0f, false, 600.0f },
        { "30 knots", 30.0f, 800.0f, false, 750.0f },
        { "half flooded", 19.9f, 400.0f, false, 750.0f },
        { "hard rudder", 19.9f, 800.0f, true, 650.0f * 0.75f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.currentSpeed = c.speedKnots * 0.5144445f;
        // Only the battleship is damaged, yet the radius of the whole division widens, because its
        // handling is the one that counts.
        w.ships[0][0]->flotation = c.battleshipFlotation;
        d.hardTurn[0] = c.hard ? 1 : 0;
        EXPECT_NEAR(d.ComputeTurnRadius(), c.radiusYards * yards, 0.01f);
    }
}

TEST_F(Turns, TurnFailureChances)
{
    ASSERT_TRUE(Load());
    DIVISION_C& d = Div();
    Ship* member = ShipOf(3);
    // The guide's chance is 0 whatever its crew, so the cases would mean nothing if slot 3 held
    // it.
    ASSERT_NE(d.slots[3].shipIndex, d.guideShip);
    // The chance is a sum of steps and may fall below zero. In the two night cases the speed gives
    // 1 at 0.75 of full speed and 0 at 0.65, the tired crew adds 1 and the night 3; night training
    // of 2 then adds 2, while 5 takes 2 off, for totals of 7 and 2.
    struct Case {
        const char* what;
        float speedShare;
        int quality, fatigue, night;
        bool isNight, hard;
        int chance;
    } cases[] = {
        { "full speed, green and fatigued, hard rudder", 1.0f, 2, 5, 3, false, true, 18 },
        { "85 per cent, average and fresh", 0.85f, 3, 2, 3, false, false, 2 },
        { "half speed, elite and fresh", 0.5f, 5, 2, 3, false, false, -3 },
        { "night adds three and the night training", 0.75f, 3, 3, 2, true, false, 1 + 1 + 3 + 2 },
        { "expert night training at night", 0.65f, 3, 3, 5, true, false, 0 + 1 + 3 - 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        d.currentSpeed = d.fullSpeed * c.speedShare;
        member->crewQuality = c.quality;
        member->crewFatigue = c.fatigue;
        member->nightTraining = c.night;
        w.isNight = c.isNight ? 1 : 0;
        d.hardTurn[0] = c.hard ? 1 : 0;
        EXPECT_EQ(d.TurnFailureChance(3), c.chance);
    }
    EXPECT_EQ(d.TurnFailureChance(1), 0) << "the guide never fails";
    w.isNight = 0;
}

// Uses the conditions of the 18 per cent case above: full speed, crew quality 2, fatigue 5 and
// hard rudder. Over 2000 rolls the standard deviation of the share is about 0.0086, so the
// tolerance of 0.03 is some three and a half of them and a chance miss is rare.
TEST_F(Turns, TurnFailureRollsFollowTheChance)
{
    ASSERT_TRUE(Load());
    DIVISION_C& d = Div();
    for (int i = 1; i <= 3; ++i) {
        Ship* s = ShipOf(i);
        s->crewQuality = 2;
        s->crewFatigue = 5;
    }
    d.currentSpeed = d.fullSpeed;
    d.hardTurn[0] = 1;
    game.world.mistakenManeuvers = 1;
    int fails[4] = {};
    for (int n = 0; n < 2000; ++n) {
        d.RollTurnFailures();
        for (int i = 1; i <= 3; ++i)
            fails[i] += d.slots[i].failsTurn;
    }
    EXPECT_EQ(fails[1], 0) << "the guide";
    for (int i = 2; i <= 3; ++i)
        EXPECT_NEAR(fails[i] / 2000.0, 0.18, 0.03) << "slot " << i;

    game.world.mistakenManeuvers = 0;
    // Cleared by hand, because the last roll of the loop above may have left it at 1.
    d.slots[2].failsTurn = 0;
    for (int n = 0; n < 200; ++n)
        d.RollTurnFailures();
    EXPECT_EQ(d.slots[2].failsTurn, 0) << "the option off rolls nothing";
}

// With the sea too high for any ship to move, the division neither fails turns
// for a speed it cannot make nor sheds a ship every step.
TEST_F(Turns, ASeaThatStopsEveryShip)
{
    ASSERT_TRUE(Load("Column", 90.0f, { { 0, 0 }, { -550, 0 }, { -1100, 0 } }, "SEASTATE=10"));
    DIVISION_C& d = Div();
    // A full speed of 0 is the edge case here: the current speed cannot be expressed as a share of
    // it.
    EXPECT_FLOAT_EQ(d.fullSpeed, 0.0f);
    EXPECT_GT(d.currentSpeed, 0.0f) << "set up at the scenario's speed";
    ShipOf(3)->crewQuality = 3;
    ShipOf(3)->crewFatigue = 3;
    // The speed counts as its lowest step, -1, average quality adds nothing and fatigue 3 adds 1,
    // so the chance is 0.
    EXPECT_EQ(d.TurnFailureChance(3), -1 + 0 + 1);
    // Long enough for the speed to fall to 0. Division 1, where a detached ship would go, must
    // still be empty afterwards.
    for (int s = 0; s < 600; ++s)
        d.Update(1.0f);
    EXPECT_EQ(d.shipCount, 3);
    EXPECT_EQ(divisions[0][1].shipCount, 0);
    EXPECT_FLOAT_EQ(d.currentSpeed, 0.0f);
}

// The counterpart of the test above: only one ship stops while the others can still steam, so it
// is put into the first free division, number 1, within a single step.
TEST_F(Turns, AMemberWhoseEnginesStopIsDetached)
{
    ASSERT_TRUE(Load());
    Ship* last = ShipOf(3);
    last->propulsionDamage = 300;
    Div().Update(1.0f);
    EXPECT_EQ(Div().shipCount, 2);
    EXPECT_EQ(last->division, 1);
    EXPECT_EQ(divisions[0][1].shipCount, 1);
}

// Orders are refused while a leg runs, and a column may queue legs behind
// its head.
TEST_F(Turns, LegLockAndQueuedLegs)
{
    ASSERT_TRUE(Load());
    DIVISION_C& d = Div();
    d.SetTurnAngle(90.0f);
    d.StartTurn();
    EXPECT_TRUE(d.IsTurnLocked());
    d.SetTurnAngle(10.0f);
    EXPECT_FLOAT_EQ(d.turnAngle[0], 90.0f) << "locked";
    int guard = 0;
    // The current leg moves on when the head has finished its arc, while the ships behind it are
    // still on leg 0. That is the moment at which a new order is accepted again.
    while (d.currentLeg == 0 && guard++ < 2000)
        d.Update(0.5f);
    ASSERT_EQ(d.currentLeg, 1) << "the head's finishing opens the next leg";
    EXPECT_FALSE(d.IsTurnLocked());
    // The second leg starts from the course at the end of the first, 90 + 90 = 180, so another 90
    // leads to 270.
    EXPECT_FLOAT_EQ(d.legStartHeading[1], 180.0f);
    d.SetTurnAngle(90.0f);
    d.StartTurn();
    ASSERT_TRUE(RunTurn(0.5f));
    // RunTurn may return with the queued leg still under way or with all of it over; the loop
    // below runs on until no leg is left.
    ASSERT_TRUE(d.IsFirstLegStarted() || d.currentLeg == 0);
    for (int s = 0; s < 4000 && d.IsFirstLegStarted(); ++s)
        d.Update(0.5f);
    EXPECT_FALSE(d.IsFirstLegStarted());
    EXPECT_FLOAT_EQ(d.formationHeading, 270.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(HeadingError(PoseOf(w.ships[0][i]).heading, 270.0f), 0.01f);
}

TEST_F(Turns, DetachInMidTurn)
{
    struct Case {
        const char* what;
        int members;
        int detachSlot;
        int remaining;
        bool remainingStillTurning;
    } cases[] = {
        { "the middle of three leaves; the others finish the turn", 3, 2, 2, true },
        { "the second of two leaves; the head starts again on its heading", 2, 2, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load());
        if (c.members == 2) {
            w.ships[0][2]->division = 5;
            // Init has to run again after the third ship is given another number, so that the
            // division is rebuilt with two members.
            ASSERT_TRUE(Div().Init(0, 0, "DIV 1", 0, FORMATION_COLUMN, 90.0f, 600.0f));
        }
        DIVISION_C& d = Div();
        d.SetTurnAngle(90.0f);
        d.StartTurn();
        // Steps until the head's turn state is 2, on the arc; the ships behind have not reached
        // the turning point yet.
        for (int s = 0; s < 200 && d.slots[1].turnState != 2; ++s)
            d.Update(0.5f);
        ASSERT_EQ(d.slots[1].turnState, 2) << "the head is on the arc";
        Ship* leaving = ShipOf(c.detachSlot);
        // Read before the detach: the new division must take the ship's own heading as its
        // reference, not the course of the division it leaves.
        float headingThen = PoseOf(leaving).heading;
        int number = DetachShipFromItsDivision(leaving, -99999.0f, 0, -99999.0f);
        ASSERT_GE(number, 1);
        EXPECT_EQ(leaving->division, number);
        EXPECT_EQ(divisions[0][number].shipCount, 1);
        EXPECT_FLOAT_EQ(divisions[0][number].GetReferenceHeading(), headingThen);
        EXPECT_EQ(d.shipCount, c.remaining);
        EXPECT_EQ(d.IsFirstLegStarted(), c.remainingStillTurning);
        if (c.remainingStillTurning) {
            ASSERT_TRUE(RunTurn(0.5f));
            EXPECT_FLOAT_EQ(d.formationHeading, 180.0f);
        } else {
            EXPECT_EQ(d.currentLeg, 0);
            // A single ship is no column any more, so its leg is dropped and the formation
            // changes.
            EXPECT_EQ(d.formation, FORMATION_CONVOY);
        }
        // The slots close up after a detach, so slots 1 to shipCount must again name ships of
        // division 0.
        for (int i = 1; i <= d.shipCount; ++i)
            EXPECT_EQ(ShipOf(i)->division, 0);
        EndBattle();
    }
}

TEST_F(Turns, ARefusedDetachChangesNothing)
{
    ASSERT_TRUE(Load());
    // Static, so that the lambda below can use it without a capture.
    static std::string logged;
    logged.clear();
    SetLogErrorHook([](const char* message, const char*) { logged += message; });
    // Another ship of the side already holds division 13, so a new one would be the fifteenth.
    w.ships[0][0]->division = 13;
    divisions[0][0].aiControlled = 1;
    struct Case {
        const char* what;
        bool collision;
    } cases[] = { { "the player's detach", false }, { "a line breaking up after a collision", true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logged.clear();
        // The refusal is reported as -1, and it must come before anything is changed: the ship
        // keeps its number and its place, and the ship behind it is not split off either.
        EXPECT_EQ(DetachShipFromItsDivision(w.ships[0][1], 0.0f, 3, -99999.0f, c.collision), -1);
        EXPECT_NE(logged.find("Cannot detach ship. MAX_DIVISIONS exceeded."), std::string::npos);
        EXPECT_EQ(Div().shipCount, 3);
        EXPECT_EQ(w.ships[0][1]->division, 0);
        EXPECT_EQ(w.ships[0][2]->division, 0);
    }
    SetLogErrorHook(nullptr);
    // The division must still be able to step after the refusals.
    Div().Update(1.0f);
}

} // namespace

namespace {

// The AI looks at the divisions of a broken-up line in turn; every entry it
// is given names a division, also for the ship that stays or cannot leave.
TEST_F(Turns, ABrokenUpLineNamesOnlyRealDivisionsToTheAI)
{
    // The collided ship and those behind it are looked at, 3 - collided entries: three when the
    // lead ship collides, two when the second does.
    struct Case {
        const char* what;
        int collided;
        bool numbersUsedUp;
    } cases[] = {
        { "the lead ship collides: the last one left stays in its division", 0, false },
        { "no division number is free", 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Load());
        if (c.numbersUsedUp)
            w.ships[1][0]->division = 13, w.ships[0][0]->division = 13;
        Div().SetAIControlled(true);
        // Wipes what the previous case left in the schedule.
        for (auto& entry : divisionAISchedule)
            entry = { 0, 0 };
        DetachShipFromItsDivision(w.ships[0][c.collided], 0.0f, 1, -1.0f, true);
        for (int j = 0; j < 3 - c.collided; ++j) {
            // A refused detach returns -1, which must never be stored here as a division number.
            EXPECT_GE(divisionAISchedule[j].number, 0) << j;
            EXPECT_LT(divisionAISchedule[j].number, kDivisionsPerSide) << j;
        }
        EndBattle();
    }
}

} // namespace
