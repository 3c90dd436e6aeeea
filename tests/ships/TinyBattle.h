#pragma once
// The fixture battle of the ship tests: the tiny scenario (a battleship and two
// destroyers of side 0 against two heavy cruisers of side 1) loaded and set up,
// with helpers to pose ships where a case needs them.

#include "battle/BattleTestWorld.h"
#include "ships/Ship.h"

#include <cstring>
#include <gtest/gtest.h>

namespace shiptest {

class TinyBattle : public ::testing::Test {
protected:
    void SetUp() override
    {
        battletest::UseFixtureWorld();
        ASSERT_TRUE(battletest::LoadText(dir, battletest::TinyScenario()));
        SetUpBattle();
        w.paused = 0;
        ForgetSightings();
    }
    void TearDown() override { EndBattle(); }

    Ship* S(int side, int index) { return w.ships[side][index]; }
    static void Pose(Ship* ship, float x, float z, float heading)
    {
        ship->SetPosition(Vec3 { x, 0.0f, z });
        ship->SetHeading(heading);
    }
    // Puts every ship far apart so that only the ships a case poses meet.
    void Scatter()
    {
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < w.shipCount[side]; ++i)
                Pose(S(side, i), 50000.0f * (side + 1), 5000.0f * i, 0.0f);
        }
    }

    // Every case starts from no contacts: a case sets the ones it needs, not the battle's set-up pass.
    void ForgetSightings()
    {
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < w.shipCount[side]; ++i) {
                Ship* s = S(side, i);
                memset(s->contactLevel, 0, sizeof s->contactLevel);
                memset(s->sightingProgress, 0, sizeof s->sightingProgress);
                memset(s->radarContact, 0, sizeof s->radarContact);
                memset(s->visibleShips, 0, sizeof s->visibleShips);
                s->visibleCount = 0;
            }
        }
        memset(w.sightingHoldOff, 0, sizeof w.sightingHoldOff);
        memset(w.visibleToPlayer, 0, sizeof w.visibleToPlayer);
    }

    GameWorld& w = game.world;
    testsupport::ScratchDir dir;
};

} // namespace shiptest
