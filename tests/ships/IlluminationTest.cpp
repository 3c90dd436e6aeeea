/*
 * Checks night lighting in the small test battle: which searchlights come on, how far a light
 * trains, how target lists are tidied, when a star shell goes up and which mount is held to fire
 * it. SetUp puts the ship bb at the origin on heading 0, so target coordinates read as bearings:
 * negative x is port, positive x starboard, positive z ahead. Cooldowns and bursts are kept
 * outside the ships, so the fixture clears them around each test. A test then sets targets, calls
 * one of the updates and reads the lights, bursts, cooldowns or mount states.
 */
#include "ships/Illumination.h"

#include "ships/Targeting.h"
#include "ships/TinyBattle.h"

#include <cmath>

using namespace shiptest;

namespace {

class IlluminationTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        bb = S(0, 0);
        Pose(bb, 0.0f, 0.0f, 0.0f);
        bb->illuminationDivisionControl = 0;
        bb->searchlightsOn = 1;
        // Levels are indexed by side, then ship. Level 3 on all ships of side 1 means that no test
        // stays dark for want of a contact.
        for (int i = 0; i < w.shipCount[1]; ++i)
            bb->contactLevel[1][i] = 3;
        // Cooldowns are held by side and division; a value left over from another test would hold
        // back the first shell.
        for (auto& side : starShellCooldown)
            for (int& c : side)
                c = 0;
    }
    void TearDown() override
    {
        DestroyTracers();
        for (StarShellBurst& b : w.starShellBursts)
            b.burnTime = 0.0f;
        TinyBattle::TearDown();
    }
    // Lit lights by side: bit 0 port, bit 1 starboard.
    int LitSides() const
    {
        int lit = 0;
        // Several lights on one side set the same bit, and lights on both sides would give 3.
        for (const SearchLight& l : bb->searchlights) {
            if (l.present && l.light && l.light->on)
                lit |= 1 << l.side;
        }
        return lit;
    }
    Ship* bb = nullptr;
};

TEST_F(IlluminationTest, SearchlightsReachTheirOwnSideOnly)
{
    ASSERT_TRUE(bb->searchlights[0].present || bb->searchlights[1].present);
    struct Case {
        const char* what;
        float x1, z1;
        bool second;
        float x2, z2;
        int lit;
    } cases[] = {
        { "5000 m away: dark", -5000, 0, false, 0, 0, 0 },
        { "4500 m on the port beam: port lights only", -4500, 0, false, 0, 0, 1 },
        { "4500 m on the starboard beam: starboard lights only", 4500, 0, false, 0, 0, 2 },
        { "first target to port, second to starboard: port only", -4000, 0, true, 4000, 0, 1 },
    };
    // The rows share one ship, so an update must also put lights out: the third row expects the
    // port lights, lit by the second, to be dark again.
    for (const Case& c : cases) {
        Pose(S(1, 0), c.x1, c.z1, 0.0f);
        Pose(S(1, 1), c.x2, c.z2, 0.0f);
        bb->searchlightTargets[0] = S(1, 0);
        bb->searchlightTargets[1] = c.second ? S(1, 1) : nullptr;
        bb->UpdateSearchlights(1.0f);
        EXPECT_EQ(LitSides(), c.lit) << c.what;
    }
    // Switched off by the division and by the ship: dark.
    bb->searchlightsOn = 0;
    bb->UpdateSearchlights(1.0f);
    EXPECT_EQ(LitSides(), 0);
}

TEST_F(IlluminationTest, APortLightHoldsThePortBeamForAStarboardTarget)
{
    SearchLight* port = nullptr;
    for (SearchLight& l : bb->searchlights) {
        if (l.present && l.side == 0)
            port = &l;
    }
    ASSERT_NE(port, nullptr);
    Pose(S(1, 0), 3000.0f, 0.0f, 0.0f);
    port->target = S(1, 0);
    port->light->bearing = 0.0f;
    // Twenty seconds in half-second steps. The target bears 90, which a port light cannot reach,
    // so it stops at 270, the port beam.
    for (int k = 0; k < 40; ++k)
        port->Update(0.5f);
    EXPECT_NEAR(port->light->bearing, 270.0f, 0.01f);
    EXPECT_TRUE(std::isfinite(port->light->elevation));
    // A target right on the light leaves every angle finite.
    Pose(S(1, 0), 0.0f, 0.0f, 0.0f);
    port->Update(0.5f);
    EXPECT_TRUE(std::isfinite(port->light->elevation));
}

TEST_F(IlluminationTest, TargetUpkeepDropsRecognisedFriendsAndDuplicates)
{
    Ship* dd = S(0, 1);
    bb->searchlightTargets[0] = dd;
    bb->searchlightTargets[1] = S(1, 0);
    // This is bb's level on the friend in slot 0. At 2 the friend leaves the list and the enemy
    // moves up from slot 1.
    bb->contactLevel[0][1] = 2;
    bb->UpdateSearchlights(0.0f);
    EXPECT_EQ(bb->searchlightTargets[0], S(1, 0));
    EXPECT_EQ(bb->searchlightTargets[1], nullptr);
    bb->starShellTargets[0] = bb->starShellTargets[1] = S(1, 1);
    bb->UpdateIlluminationTargets(0.0f);
    EXPECT_EQ(bb->starShellTargets[0], S(1, 1));
    EXPECT_EQ(bb->starShellTargets[1], nullptr);
}

TEST_F(IlluminationTest, StarShellsWaitForTheDivisionCooldownAndTheLastBurst)
{
    Ship* ca = S(1, 0);
    Pose(ca, 0.0f, 8000.0f, 0.0f);
    bb->starShellsOn = 1;
    bb->starShellTargets[0] = ca;
    // Read before the update, because the burst goes into the slot that was next at that moment.
    int next = w.nextStarShellBurst;
    bb->UpdateIlluminationTargets(1.0f);
    EXPECT_EQ(TracerCount(), 1);
    EXPECT_FLOAT_EQ(w.starShellBursts[next].burnTime, kStarShellBurnSeconds);
    EXPECT_FLOAT_EQ(w.starShellBursts[next].z, 8000.0f);
    EXPECT_EQ(starShellCooldown[0][bb->division], kStarShellCooldownPasses);

    // A division of three ships counts down three times as fast.
    for (int pass = 0; pass < 33; ++pass) {
        // 33 passes by three ships take 99 off the cooldown, so 1 is left of the 100 set by the
        // first shell.
        for (int i = 0; i < 3; ++i)
            S(0, i)->UpdateIlluminationTargets(1.0f);
    }
    EXPECT_EQ(starShellCooldown[0][bb->division], 1);
    EXPECT_EQ(TracerCount(), 1);

    // The target still near a burning shell gets no second one.
    starShellCooldown[0][bb->division] = 0;
    // Sets the flag from the burning shell. With the cooldown already at 0, the flag is what holds
    // back a second shell.
    ca->UpdateVisibilityFlags(0.0f);
    ASSERT_EQ(ca->nearStarShell, 1);
    bb->UpdateIlluminationTargets(1.0f);
    EXPECT_EQ(TracerCount(), 1);

    // A target alongside: the shell goes up, not backwards.
    ca->nearStarShell = 0;
    for (StarShellBurst& b : w.starShellBursts)
        b.burnTime = 0.0f;
    Pose(ca, 0.0f, 100.0f, 0.0f);
    bb->UpdateIlluminationTargets(1.0f);
    ASSERT_EQ(TracerCount(), 2);
}

TEST_F(IlluminationTest, StarShellGunsAreHeldByArcAndReleased)
{
    Ship* ca = S(1, 0);
    Pose(ca, -8000.0f, 0.0f, 0.0f);
    bb->starShellTargets[0] = ca;
    bb->AssignStarShellGuns();
    int held = 0;
    for (auto& group : bb->secondaryMounts) {
        // Status 100 marks a mount held for star shells; one target takes one mount, even where
        // several bear.
        for (Turret& t : group)
            held += t.present && t.status == 100 ? 1 : 0;
    }
    EXPECT_EQ(held, 1);
    EXPECT_EQ(bb->secondaryMounts[0][0].status, 100) << "the first port mount covers a target on the port beam";
    bb->starShellTargets[0] = nullptr;
    bb->AssignStarShellGuns();
    EXPECT_EQ(bb->secondaryMounts[0][0].status, 0);
    // A mount under repair keeps its repair time.
    bb->secondaryMounts[0][0].status = 30;
    bb->starShellTargets[0] = ca;
    bb->AssignStarShellGuns();
    EXPECT_EQ(bb->secondaryMounts[0][0].status, 30);
}

TEST_F(IlluminationTest, DivisionOrdersSwitchAndSetModes)
{
    for (int i = 0; i < 3; ++i)
        S(0, i)->searchlightsOn = 0;
    bb->ToggleDivisionSearchlights();
    // Off again after the toggle, so the mode order that follows has to pass this ship by.
    S(0, 2)->searchlightsOn = 0;
    bb->SetDivisionSearchlightTargetMode(kTargetModeNearest);
    EXPECT_EQ(S(0, 1)->searchlightTargetMode, kTargetModeNearest);
    EXPECT_NE(S(0, 2)->searchlightTargetMode, kTargetModeNearest) << "its order is off";
    EXPECT_EQ(S(1, 0)->searchlightsOn, 0);
}

} // namespace
