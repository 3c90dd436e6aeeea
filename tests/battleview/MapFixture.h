#pragma once
// The tiny fixture battle with the map's stand-in host reset, for the map's tests.

#include "../battle/BattleTestWorld.h"
#include "battle/MapView.h"
#include "battleview/Map.h"

#include <gtest/gtest.h>

namespace maptest {

class MapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        battletest::UseFixtureWorld();
        ASSERT_TRUE(battletest::LoadText(dir, Scenario()));
        SetUpBattle();
        GameWorld& w = game.world;
        host = &GetStandInMapHost();
        *host = StandInMapHost();
        SetMapHost(nullptr);
        w.ResetMapOptions();
        w.UpdateDetectionLevels();
    }
    void TearDown() override { ShutDownMap(); }
    virtual std::string Scenario() { return battletest::TinyScenario(); }

    GameWorld& w = game.world;
    StandInMapHost* host = nullptr;
    testsupport::ScratchDir dir;
};

} // namespace maptest
