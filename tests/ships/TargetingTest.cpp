/*
 * Checks how a ship chooses its first and second targets for each battery, by nearness or by
 * value, and how its target slots are kept up to date. The cases pose ships at known ranges, fill
 * the battleship's list of visible ships by hand and then call the selection, which reads the
 * present targets from its two arguments and writes the new ones back. The update tests go one
 * level up, where the control flag and target mode decide whether a choice is made at all. Ship
 * types, states and division control are changed on live ships, so the cases put them back or
 * leave that to the fixture.
 */
#include "ships/Targeting.h"

#include "ships/TinyBattle.h"

#include <cmath>

using namespace shiptest;

namespace {

// The battleship of side 0 picks among the two cruisers and, where a case needs it, a destroyer.
class TargetingTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        bb = S(0, 0);
        a = S(1, 0);
        b = S(1, 1);
        Pose(bb, 0.0f, 0.0f, 0.0f);
        // An AI division treats ships out of action differently, so the cases start from a
        // player's division.
        divisions[0][bb->division].SetAIControlled(false);
    }
    void TearDown() override
    {
        // The cases overwrite ship types to reach other rows of the value table. Other changes,
        // such as a ship's state, are put back by the cases themselves.
        a->shipType = b->shipType = SHIP_CA;
        bb->shipType = SHIP_BB;
        TinyBattle::TearDown();
    }
    // Stands in for a sighting pass: fills the list in the order given and sets full contact. Only
    // the count is reset, so contact levels set by an earlier call remain.
    void See(std::initializer_list<Ship*> ships)
    {
        bb->visibleCount = 0;
        for (Ship* s : ships) {
            bb->visibleShips[bb->visibleCount++] = s;
            bb->contactLevel[s->side][s->index] = 3;
        }
    }
    // Any other character, such as the 0 in the case tables, means an empty slot.
    Ship* Pick(char name) const { return name == 'a' ? a : name == 'b' ? b : nullptr; }
    Ship* bb = nullptr;
    Ship* a = nullptr;
    Ship* b = nullptr;
};

TEST_F(TargetingTest, NearestRuleKeepsTheTargetUntilAClearlyNearerOneComes)
{
    // The present target is held until another is clearly nearer: 9100 / 10000 = 0.91 is not
    // enough, 8900 / 10000 = 0.89 is. This keeps guns from swinging between two ships at nearly
    // equal range.
    struct Case {
        const char* what;
        float rangeA, rangeB;
        bool presentA;
        char first;
        char second;
    } cases[] = {
        { "no present target: the nearest", 10000, 9100, false, 'b', 'a' },
        { "0.91 of the range: the present target stays", 10000, 9100, true, 'a', 'b' },
        { "0.89 of the range: the nearer one takes over", 10000, 8900, true, 'b', 'a' },
        { "the present target is the nearest", 8000, 9000, true, 'a', 'b' },
    };
    for (const Case& c : cases) {
        Pose(a, 0.0f, c.rangeA, 0.0f);
        // The two ships lie on opposite sides of the battleship, so each range is set
        // independently.
        Pose(b, 0.0f, -c.rangeB, 0.0f);
        See({ a, b });
        // The arguments carry the present targets in and the choice out.
        Ship* first = c.presentA ? a : nullptr;
        Ship* second = nullptr;
        bb->SelectTargets(kBatteryMain, first, second);
        EXPECT_EQ(first, Pick(c.first)) << c.what;
        EXPECT_EQ(second, Pick(c.second)) << c.what;
        // The choice must leave the list of visible ships as long as it was.
        EXPECT_EQ(bb->visibleCount, 2) << c.what;
    }
    See({ a });
    Ship* first = nullptr;
    // b goes in as second target but is not on the list, so it must be cleared.
    Ship* second = b;
    bb->SelectTargets(kBatteryMain, first, second);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, nullptr) << "one candidate leaves the second slot empty";
}

TEST_F(TargetingTest, ValueRuleWeighsTypesRangesAndTorpedoThreats)
{
    // A battleship keeps a heavy cruiser (30) against a battlecruiser (65) only while 65 / 30 <= 1.1: never.
    Pose(a, 0.0f, 10000.0f, 0.0f);
    Pose(b, 0.0f, -10000.0f, 0.0f);
    b->shipType = SHIP_BC;
    See({ a, b });
    Ship* first = a;
    Ship* second = nullptr;
    bb->SelectTargetsByValue(kBatteryMain, first, second);
    EXPECT_EQ(first, b);
    // The target that loses first place moves to second.
    EXPECT_EQ(second, a);

    // The values fit a factor that is 1 at 20000 yards and changes by 3 per cent per 1000 yards.
    // At 30000 it is 0.7, and 80 x 0.7 = 56; at 4000 it is 1.48, and 40 x 1.48 = 59.2. A
    // destroyer's tubes double its value there: 2 x 88.8 = 177.6.
    struct Case {
        const char* what;
        int firing, candidate;
        float rangeYards;
        bool torpedoes;
        float value;
    } cases[] = {
        { "destroyer with tubes at 4000 yards seen from a light cruiser", SHIP_CL, SHIP_DD, 4000, true, 177.6f },
        { "the same destroyer without tubes", SHIP_CL, SHIP_DD, 4000, false, 88.8f },
        { "a heavy cruiser is never a torpedo threat", SHIP_CL, SHIP_CA, 4000, true, 59.2f },
        { "20000 yards: the table value", SHIP_BB, SHIP_BB, 20000, false, 80.0f },
        { "30000 yards: 30 per cent less", SHIP_BB, SHIP_BB, 30000, false, 56.0f },
        { "a transport is worth its table value at any range", SHIP_DD, SHIP_TR, 1000, false, 2.0f },
        { "a transport values nothing", SHIP_TR, SHIP_BB, 5000, false, 0.0f },
        { "an unknown type is held at the table's edge", 17, SHIP_BB, 20000, false, 0.0f },
    };
    Ship* dd = S(0, 1);
    // Without mounts the case with tubes and the one without would test the same thing.
    ASSERT_GT(dd->CountTorpedoMounts(), 0);
    Ship* shooter = a;
    for (const Case& c : cases) {
        shooter->shipType = c.firing;
        // One destroyer plays every type but the heavy cruiser by having its type overwritten.
        Ship* target = c.candidate == SHIP_CA ? b : dd;
        target->shipType = c.candidate;
        bool saved[kTorpedoMounts];
        for (int k = 0; k < kTorpedoMounts; ++k) {
            saved[k] = target->torpedoMounts[k].present;
            if (!c.torpedoes)
                target->torpedoMounts[k].present = 0;
        }
        Pose(shooter, 0.0f, 0.0f, 0.0f);
        // Positions are in metres, the table in yards.
        Pose(target, c.rangeYards / 1.0936133f, 0.0f, 0.0f);
        EXPECT_NEAR(shooter->GetTargetValue(target), c.value, 0.01f) << c.what;
        // The same ship serves several cases, so the mounts cleared for one must be back before
        // the next.
        for (int k = 0; k < kTorpedoMounts; ++k)
            target->torpedoMounts[k].present = saved[k];
    }
    // The fixture's TearDown does not cover this ship.
    dd->shipType = SHIP_DD;
}

TEST_F(TargetingTest, ZeroValuesAndZeroRangesKeepThePresentTarget)
{
    bb->shipType = SHIP_TR; // every candidate is worth 0
    Pose(a, 0.0f, 10000.0f, 0.0f);
    Pose(b, 0.0f, 5000.0f, 0.0f);
    See({ a, b });
    Ship* first = a;
    Ship* second = nullptr;
    // b is nearer, but with both worth 0 nothing favours it, so a stays first.
    bb->SelectTargetsByValue(kBatteryMain, first, second);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, b);

    bb->shipType = SHIP_BB;
    Pose(a, 0.0f, 0.0f, 0.0f); // alongside: range 0
    first = a;
    second = nullptr;
    // A comparison by ratio would have a range of 0 as its divisor here; the present target must
    // stay.
    bb->SelectTargets(kBatteryMain, first, second);
    EXPECT_EQ(first, a);
}

TEST_F(TargetingTest, OutOfActionShipsAndBatteryRanges)
{
    // 4000 yards is 3658 m, so for star shells a at 3000 m is too close and b at 4000 m qualifies.
    // State 3 is the out-of-action state: such a ship can still come second, except under the
    // value rule of an AI division.
    struct Case {
        const char* what;
        int battery;
        bool byValue;
        bool ai;
        float rangeA, rangeB;
        int stateA;
        char first;
        char second;
    } cases[] = {
        { "searchlights reach 4572 m", kBatterySearchlights, false, false, 5000, 4500, 0, 'b', 0 },
        { "star shells only beyond 4000 yards", kBatteryStarShells, false, false, 3000, 4000, 0, 'b', 0 },
        { "out of action: a searchlight candidate at any range", kBatterySearchlights, false, true, 9000, 4000, 3, 'b',
            'a' },
        { "out of action: refused by the value rule of an AI division", kBatteryMain, true, true, 3000, 9000, 3, 'b',
            0 },
        { "out of action: worth 1 to a player's division", kBatteryMain, true, false, 3000, 9000, 3, 'b', 'a' },
    };
    for (const Case& c : cases) {
        Pose(a, 0.0f, c.rangeA, 0.0f);
        Pose(b, 0.0f, -c.rangeB, 0.0f);
        a->state = c.stateA;
        divisions[0][bb->division].SetAIControlled(c.ai);
        See({ a, b });
        Ship* first = nullptr;
        Ship* second = nullptr;
        if (c.byValue)
            bb->SelectTargetsByValue(c.battery, first, second);
        else
            bb->SelectTargets(c.battery, first, second);
        EXPECT_EQ(first, Pick(c.first)) << c.what;
        EXPECT_EQ(second, Pick(c.second)) << c.what;
    }
    a->state = SHIPSTATE_NORMAL;
    divisions[0][bb->division].SetAIControlled(false);
}

TEST_F(TargetingTest, UpdateDropsInvalidTargetsAndFollowsTheMode)
{
    Pose(a, 0.0f, 10000.0f, 0.0f);
    Pose(b, 0.0f, -12000.0f, 0.0f);
    See({ a, b });
    bb->mainDivisionControl = 1;
    bb->mainTargetMode = kTargetModeNearest;
    bb->UpdateMainTargets();
    EXPECT_EQ(bb->mainTargets[0], a);
    EXPECT_EQ(bb->mainTargets[1], b);

    // Sunk: dropped, and the second moves up.
    a->state = SHIPSTATE_SUNK;
    // No sighting pass runs in this test, so the sunk ship is taken off the list by hand.
    bb->visibleCount = 1;
    bb->visibleShips[0] = b;
    bb->UpdateMainTargets();
    EXPECT_EQ(bb->mainTargets[0], b);
    EXPECT_EQ(bb->mainTargets[1], nullptr);
    a->state = SHIPSTATE_NORMAL;

    // Single-ship control: lost contact and a recognised friend are dropped, nothing is chosen anew.
    Ship* friendDd = S(0, 1);
    bb->mainDivisionControl = 0;
    bb->mainTargets[0] = a;
    bb->mainTargets[1] = friendDd;
    // Contact levels are indexed by side and ship: [1][0] is a, [0][1] the friendly destroyer.
    bb->contactLevel[1][0] = 0;
    bb->contactLevel[0][1] = 2;
    bb->UpdateMainTargets();
    EXPECT_EQ(bb->mainTargets[0], nullptr);
    EXPECT_EQ(bb->mainTargets[1], nullptr);
    bb->mainTargets[0] = friendDd;
    bb->contactLevel[0][1] = 1;
    bb->UpdateMainTargets();
    EXPECT_EQ(bb->mainTargets[0], friendDd) << "an unidentified contact may be a friend taken for an enemy";

    // Mode 0 under division control stops every main turret at once.
    bb->mainDivisionControl = 1;
    bb->mainTargetMode = kTargetModeNone;
    // The turrets are given targets first, so that the check below shows them being cleared.
    for (Turret& t : bb->mainTurrets)
        t.target = t.present ? b : nullptr;
    bb->UpdateMainTargets();
    EXPECT_EQ(bb->mainTargets[0], nullptr);
    for (const Turret& t : bb->mainTurrets)
        EXPECT_EQ(t.target, nullptr);

    // Mode 3 leaves the choice to the division.
    bb->mainTargetMode = kTargetModeDivision;
    bb->mainTargets[0] = b;
    // b needs contact to stay valid; without it the slot would be emptied whatever the mode.
    bb->contactLevel[1][1] = 3;
    bb->UpdateMainTargets();
    EXPECT_EQ(bb->mainTargets[0], b);

    // The secondary battery knows no value rule.
    bb->secondaryDivisionControl = 1;
    bb->secondaryTargetMode = kTargetModeValue;
    // By value the battlecruiser would win, about 78 against 45 with the range factors. That a is
    // chosen shows the nearest rule at work.
    b->shipType = SHIP_BC;
    Pose(a, 0.0f, 3000.0f, 0.0f);
    bb->contactLevel[1][0] = 3;
    See({ a, b });
    bb->UpdateSecondaryTargets();
    EXPECT_EQ(bb->secondaryTargets[0], a);
}

TEST_F(TargetingTest, DivisionOrdersReachEveryShipOfTheDivision)
{
    bb->SetDivisionMainTargetMode(kTargetModeValue);
    bb->SetDivisionSecondaryAmmunition(0);
    // The loop covers all of side 0, which relies on the scenario putting its ships in one
    // division.
    for (int i = 0; i < w.shipCount[0]; ++i) {
        EXPECT_EQ(S(0, i)->mainTargetMode, kTargetModeValue);
        EXPECT_EQ(S(0, i)->secondaryAmmunition, 0);
    }
    EXPECT_NE(a->mainTargetMode, kTargetModeValue);
    EXPECT_EQ(bb->CountMainTurrets(), 3);
    // A negative status takes the turret out of the intact count, from 3 to 2.
    bb->mainTurrets[0].status = -1;
    EXPECT_EQ(bb->CountIntactMainTurrets(), 2);
    bb->mainTurrets[0].status = 0;
}

} // namespace
