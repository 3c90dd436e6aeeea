/*
 * Exercises the division record: choosing the guide, building from a loaded scenario, removing a
 * member, detaching ships into divisions of their own and shifting turn legs. The first tests work
 * on bare records filled by hand, and the fixture classes load the Tiny scenario and use the
 * global divisions and game.world. A typical test edits Ship or DIVISION_C fields directly, calls
 * Init, RemoveMember or a detach function, then reads both the ships and the divisions, since the
 * two must agree on who belongs where. That state is global, so each fixture loads a battle before
 * its test and ends it afterwards.
 */
#include "battle/BattleTestWorld.h"
#include "divisions/DivisionAI.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

using namespace battletest;

namespace {

// Class rows of the fixture table: 0 battleship, 1 destroyer, 2 cruiser.
DIVISION_C WithMembers(std::initializer_list<int> classRows)
{
    // Members start at slot 1, and the ship in slot n gets index 10 + n. A slot number mistaken
    // for a ship index therefore cannot pass by chance.
    DIVISION_C d;
    int i = 1;
    for (int row : classRows) {
        d.slots[i].classIndex = row;
        d.slots[i].shipIndex = 10 + i;
        ++i;
    }
    d.shipCount = i - 1;
    d.guideShip = -1;
    return d;
}

// The guide is the member at position count / 2 + 1 among the heaviest ships: four equal
// destroyers give 4 / 2 + 1 = 3. With battleships in slots 1 and 3 only those two count, so 2 / 2
// + 1 = 2 picks the second of them, in slot 3.
TEST(DivisionGuide, HeaviestOrMiddleMember)
{
    UseFixtureWorld();
    struct Case {
        const char* what;
        DIVISION_C division;
        int guideSlot;
    } cases[] = {
        { "four destroyers of one type", WithMembers({ 1, 1, 1, 1 }), 3 },
        { "three destroyers", WithMembers({ 1, 1, 1 }), 2 },
        { "a battleship and three cruisers", WithMembers({ 0, 2, 2, 2 }), 1 },
        { "battleships in slots 1 and 3, a cruiser between", WithMembers({ 0, 2, 0 }), 3 },
        { "one ship", WithMembers({ 2 }), 1 },
    };
    for (Case& c : cases) {
        c.division.SelectGuideShip();
        EXPECT_EQ(c.division.guideShip, 10 + c.guideSlot) << c.what;
    }
}

TEST(DivisionRecord, ClearZeroesEveryByte)
{
    DIVISION_C d;
    // Non-zero values go in first, so that Clear has something to erase. The loop below runs over
    // sizeof d and so covers padding bytes as well as fields.
    d.shipCount = 4;
    d.stepDistance = 12.5;
    d.Clear();
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&d);
    for (size_t i = 0; i < sizeof d; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
}

// Loads a fresh battle for each test, so a test may change ships and divisions freely. The fixture
// tables must be in place before the scenario is loaded.
class DivisionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        ASSERT_TRUE(LoadText(dir, TinyScenario()));
    }
    void TearDown() override { EndBattle(); }
    GameWorld& w = game.world;
    testsupport::ScratchDir dir;
};

TEST_F(DivisionTest, InitFromTheScenario)
{
    const DIVISION_C& d = divisions[0][0];
    EXPECT_EQ(d.side, 0);
    EXPECT_EQ(d.number, 0);
    EXPECT_EQ(d.shipCount, 3);
    // GetMemberShipIndex counts members from 0 while slots count from 1, so member 0 is the ship
    // in slot 1.
    EXPECT_EQ(d.GetMemberShipIndex(0), 0);
    EXPECT_EQ(d.GetMemberShipIndex(2), 2);
    EXPECT_EQ(d.slots[0].shipIndex, d.slots[1].shipIndex) << "slot 0 keeps a copy of the first member";
    EXPECT_EQ(d.formation, FORMATION_COLUMN);
    EXPECT_EQ(d.turnStrategy, 0);
    EXPECT_FLOAT_EQ(d.spacing, 600.0f) << "the number as read, laid out as metres";
    EXPECT_FLOAT_EQ(d.formationHeading, 90.0f);
    EXPECT_FLOAT_EQ(d.orderedHeading[0], 90.0f);
    EXPECT_EQ(d.firstPlot[0], -1);
    EXPECT_EQ(d.holdFire, 1);
    EXPECT_EQ(d.targetShip, -1);
    EXPECT_FLOAT_EQ(d.strength, 1.0f);
    EXPECT_EQ(d.nation, 0);
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.lowestHandlingClass, 2); // StandardBB
    EXPECT_EQ(d.lowestAccelerationClass, 2); // NormalBB
    // Sea state 3 limits every type to 40 knots; the battleship's 28 is the slowest.
    EXPECT_FLOAT_EQ(d.fullSpeed, 28.0f * 0.5144445f);
    EXPECT_FLOAT_EQ(d.currentSpeed, 20.0f * 0.5144445f);
    // Worked out: 121.5 + 18 = 139.5 yards, times 0.9144 is 127.56 m, and with the 45.72 m added
    // about 173.28 m.
    EXPECT_FLOAT_EQ(d.clearance, (729 / 3.0f * 0.5f + 108 / 3.0f * 0.5f) * 0.9144f + 45.72f);
    EXPECT_FLOAT_EQ(d.reservedAiTimers[0], 0.0f);
    EXPECT_FLOAT_EQ(divisions[1][0].reservedAiTimers[0], 0.0f);
    EXPECT_EQ(divisions[1][0].kind, 2);
    EXPECT_EQ(divisions[1][0].nation, 2);
    EXPECT_EQ(d.slots[1].masterListIndex, 0) << "battleships sort before destroyers";
    EXPECT_EQ(d.slots[3].masterListIndex, 2);
}

TEST_F(DivisionTest, OneShipDivisionIsAConvoyTurningTogether)
{
    // Init gathers members by each ship's division number, so moving ships 1 and 2 to number 4
    // leaves only ship 0 to be found.
    for (int i = 1; i < 3; ++i)
        w.ships[0][i]->division = 4;
    DIVISION_C& d = divisions[0][0];
    // Column formation and guide -1 are passed in, but a lone member overrides both: the formation
    // becomes convoy and the guide becomes ship 0.
    ASSERT_TRUE(d.Init(0, 0, "DIV 1", -1, FORMATION_COLUMN, 45.0f, 500.0f));
    EXPECT_EQ(d.shipCount, 1);
    EXPECT_EQ(d.formation, FORMATION_CONVOY);
    EXPECT_EQ(d.turnStrategy, 1);
    EXPECT_EQ(d.guideShip, 0);
}

TEST_F(DivisionTest, SunkAndDisengagedShipsAreNotMembers)
{
    w.ships[0][0]->state = SHIPSTATE_SUNK;
    w.ships[0][1]->state = SHIPSTATE_DISENGAGED;
    w.ships[0][2]->state = SHIPSTATE_SUNK;
    DIVISION_C& d = divisions[0][0];
    // Init succeeds even with no member left, and still sets the name.
    ASSERT_TRUE(d.Init(0, 0, "DIV 1", 0, FORMATION_COLUMN, 45.0f, 500.0f));
    EXPECT_EQ(d.shipCount, 0);
    EXPECT_STREQ(d.name, "DIV 1");
    // A ship out of action still counts as a member, unlike a sunk or disengaged one.
    w.ships[0][2]->state = SHIPSTATE_OUT_OF_ACTION;
    ASSERT_TRUE(d.Init(0, 0, "DIV 1", 0, FORMATION_COLUMN, 45.0f, 500.0f));
    EXPECT_EQ(d.shipCount, 1);
}

TEST_F(DivisionTest, MasterListMatchIgnoresCaseAndAMissingShipFailsInit)
{
    snprintf(w.ships[0][1]->name, 32, "bEnSoN");
    // The argument is not a slot number: 1 means ships[0][1], which sits in slot 2.
    EXPECT_GE(divisions[0][0].FindShipInMasterShipList(1), 0);
    snprintf(w.ships[0][1]->name, 32, "FARRAGUT");
    // The capture has to exist before the failing lookup, or the message would not be recorded.
    platform::LogCapture log;
    EXPECT_EQ(divisions[0][0].FindShipInMasterShipList(1), -1);
    EXPECT_TRUE(log.Contains("DIVISION_C: ERROR!!!! COULD NOT FIND SHIP (FARRAGUT) in the Master Ship List!"));
    EXPECT_FALSE(divisions[0][0].Init(0, 0, "DIV 1", 0, FORMATION_COLUMN, 90.0f, 600.0f));
}

TEST_F(DivisionTest, AlliedShipsAreFoundInTheirOwnNavysList)
{
    // A KM cruiser joins the USN division: it is found in the KM list, not refused.
    w.ships[1][0]->division = 0;
    w.ships[1][0]->side = 0;
    // Swaps the two pointers rather than overwriting one, so no ship is lost from the table. The
    // count of 4 below brings index 3 within the side's ships.
    Ship* moved = w.ships[1][0];
    w.ships[1][0] = w.ships[0][3];
    w.ships[0][3] = moved;
    w.shipCount[0] = 4;
    DIVISION_C& d = divisions[0][0];
    ASSERT_TRUE(d.Init(0, 0, "DIV 1", 0, FORMATION_COLUMN, 90.0f, 600.0f));
    EXPECT_EQ(d.shipCount, 4);
    ASSERT_NE(d.MemberMasterEntry(4), nullptr);
    EXPECT_STREQ(d.MemberMasterEntry(4)->name, "Hipper");
    EXPECT_EQ(d.nation, 0);
    // Undoes the swap before the battle is ended. ships[1][0] still holds the former ships[0][3]
    // entry, so it must be copied back before it is overwritten.
    w.ships[0][3] = w.ships[1][0];
    w.ships[1][0] = moved;
    moved->side = 1;
    w.shipCount[0] = 3;
}

TEST_F(DivisionTest, RemovingTheGuideChoosesAnother)
{
    DIVISION_C& d = divisions[0][0];
    ASSERT_EQ(d.guideShip, 0);
    // A marker value: RemoveMember returns the heading stored in the slot it removes.
    d.slots[1].heading = 33.0f;
    w.ships[0][0]->division = 7;
    EXPECT_FLOAT_EQ(d.RemoveMember(1), 33.0f);
    EXPECT_EQ(d.shipCount, 2);
    EXPECT_EQ(d.GetMemberShipIndex(0), 1);
    EXPECT_EQ(d.guideShip, 2) << "two destroyers of one type: slot 2 / 2 + 1";
    EXPECT_EQ(d.restationPending, 1);
    // With the 28 knot battleship gone, the destroyers set the limit: 36.5 knots is about 18.78
    // m/s.
    EXPECT_FLOAT_EQ(d.fullSpeed, 36.5f * 0.5144445f);
    // Slot 0 is only a copy, not a member, so removing it returns its heading and leaves the count
    // at 2.
    EXPECT_FLOAT_EQ(d.RemoveMember(0), d.slots[0].heading);
    EXPECT_EQ(d.shipCount, 2);
}

TEST_F(DivisionTest, ColumnTurnStepsBackWhenTheNewHeadHasNotTurned)
{
    DIVISION_C& d = divisions[0][0];
    d.turnStrategy = 0;
    d.nextLegOpen = 0;
    // The division is already on leg 1, but the ship in slot 2 has not finished leg 0. Once slot 1
    // is removed that ship leads, so the division must return to leg 0 and reopen the next leg.
    d.currentLeg = 1;
    d.legStarted[0] = 1;
    d.slots[2].legStatus[0] = 2;
    d.RemoveMember(1);
    EXPECT_EQ(d.currentLeg, 0);
    EXPECT_EQ(d.nextLegOpen, 1);
}

} // namespace

namespace {

class DetachTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        ASSERT_TRUE(LoadText(dir, TinyScenario()));
    }
    void TearDown() override { EndBattle(); }
    GameWorld& w = game.world;
    testsupport::ScratchDir dir;
};

TEST_F(DetachTest, AShipLeavesForTheNextFreeNumber)
{
    DIVISION_C& d = divisions[0][0];
    // Control, mission and orders are set before the detach because the new division takes them
    // over from the old one.
    d.SetAIControlled(true);
    d.mission = 4;
    d.orders = 2;
    Ship* dd = w.ships[0][2];
    EXPECT_EQ(DetachShipFromItsDivision(dd, -99999.0f, 0, -99999.0f), 1);
    EXPECT_EQ(dd->division, 1);
    EXPECT_EQ(dd->originalDivision, 0);
    EXPECT_EQ(d.shipCount, 2);
    EXPECT_EQ(w.divisionCount[0], 2);
    const DIVISION_C& fresh = divisions[0][1];
    EXPECT_EQ(fresh.shipCount, 1);
    // The name counts from 1 while the number counts from 0, so division 1 is called "Div 2".
    EXPECT_STREQ(fresh.name, "Div 2");
    EXPECT_EQ(fresh.formation, FORMATION_CONVOY);
    EXPECT_TRUE(fresh.IsAIControlled());
    EXPECT_EQ(fresh.mission, 4);
    EXPECT_EQ(fresh.orders, 2);
    EXPECT_EQ(fresh.guideShip, 2);
}

TEST_F(DetachTest, TheOnlyShipStaysAndKeepsItsOrders)
{
    Ship* dd = w.ships[0][2];
    ASSERT_EQ(DetachShipFromItsDivision(dd, 0.0f, 0, -1.0f), 1);
    DIVISION_C& single = divisions[0][1];
    // Set after the first detach, with values of their own, so that a refused second detach which
    // still reset the division would show.
    single.SetAIControlled(true);
    single.mission = 7;
    single.orders = 3;
    EXPECT_EQ(single.DetachShipFromDivision(1, 0.0f, 0, -1.0f, 0, 14, 10), -1);
    EXPECT_EQ(single.shipCount, 1);
    EXPECT_TRUE(single.IsAIControlled());
    EXPECT_EQ(single.mission, 7);
    EXPECT_EQ(single.orders, 3);
    EXPECT_EQ(dd->division, 1);
}

TEST_F(DetachTest, NoNumberBeyondThirteen)
{
    // Leaves ship 2 alone under number 13, while ship 1 returns to division 0 below. None of this
    // side's ships carries 1 to 12, yet the detach is still expected to fail with -1.
    for (int i = 0; i < 3; ++i)
        w.ships[0][i]->division = i == 0 ? 0 : 13;
    ASSERT_TRUE(divisions[0][0].Init(0, 0, "DIV 1", 0, FORMATION_COLUMN, 90.0f, 600.0f));
    w.ships[0][1]->division = 0;
    ASSERT_TRUE(divisions[0][0].Init(0, 0, "DIV 1", 0, FORMATION_COLUMN, 90.0f, 600.0f));
    ASSERT_EQ(divisions[0][0].shipCount, 2);
    EXPECT_EQ(divisions[0][0].DetachShipFromDivision(2, 0.0f, 0, -1.0f, 0, 14, 10), -1);
    EXPECT_EQ(w.ships[0][1]->division, 0) << "the ship stays where it was";
    EXPECT_EQ(divisions[0][0].shipCount, 2);
}

TEST_F(DetachTest, NothingIsDetachedWhilePredicting)
{
    predictionMode = 1;
    EXPECT_EQ(DetachShipFromItsDivision(w.ships[0][1], 0.0f, 0, -1.0f), -1);
    // Reset before the last check because the flag is global and would otherwise carry over into
    // later tests. The check above is an EXPECT, so a failure there still reaches this line.
    predictionMode = 0;
    EXPECT_EQ(w.ships[0][1]->division, 0);
}

TEST_F(DetachTest, CollisionBreaksAnAIColumnBehindTheShip)
{
    DIVISION_C& d = divisions[0][0];
    d.SetAIControlled(true);
    // Fixes the random sequence so that the outcome repeats from run to run.
    SeedRandom(3);
    int result = DetachShipFromItsDivision(w.ships[0][1], 0.0f, 1, -1.0f, true);
    EXPECT_EQ(d.shipCount, 1);
    EXPECT_NE(w.ships[0][1]->division, 0);
    EXPECT_NE(w.ships[0][2]->division, 0);
    EXPECT_NE(w.ships[0][1]->division, w.ships[0][2]->division);
    // Ships 1 and 2 both leave, each to a different division, but the return value is the number
    // given to the ship that was asked for.
    EXPECT_EQ(result, w.ships[0][1]->division);
    EXPECT_EQ(divisionAIScheduleLength, 4);
    EXPECT_EQ(divisionAIDecisionPosition, 2);
    EXPECT_EQ(divisionAISchedule[0].number, w.ships[0][2]->division) << "the last member goes first";
}

TEST_F(DetachTest, DropFirstLegMovesTheLegsDown)
{
    DIVISION_C& d = divisions[0][0];
    d.currentLeg = 2;
    d.turnAngle[1] = 30.0f;
    d.turnAngle[2] = 45.0f;
    d.legStarted[1] = 1;
    d.slots[2].legStatus[2] = 3;
    // Every leg moves down one place: angles 30 and 45 go from legs 1 and 2 to legs 0 and 1, and
    // each ship's leg status moves with them. The freed last leg is emptied, with -1 as its first
    // plot, the same value Init leaves in firstPlot[0].
    d.DropFirstLeg();
    EXPECT_EQ(d.currentLeg, 1);
    EXPECT_FLOAT_EQ(d.turnAngle[0], 30.0f);
    EXPECT_FLOAT_EQ(d.turnAngle[1], 45.0f);
    EXPECT_EQ(d.legStarted[0], 1);
    EXPECT_EQ(d.legStarted[2], 0);
    EXPECT_EQ(d.firstPlot[2], -1);
    EXPECT_EQ(d.slots[2].legStatus[1], 3);
}

} // namespace
