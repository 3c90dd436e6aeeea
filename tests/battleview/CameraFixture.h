#pragma once
// The tiny fixture battle with a camera made before it loads, as the engine makes one with
// the scene, and the camera's host and report list reset.

#include "../battle/BattleTestWorld.h"
#include "battleview/Camera.h"

#include <gtest/gtest.h>
#include <memory>

namespace cameratest {

class CameraFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        battletest::UseFixtureWorld();
        SetCameraHost(nullptr);
        CameraReports().clear();
        SeedCameraRandom(1);
        ResetAverageFrameRate();
        camera = std::make_unique<CAMERA>();
        ASSERT_TRUE(battletest::LoadText(dir, battletest::TinyScenario()));
        SetUpBattle();
        w.UpdateDetectionLevels();
        w.mapShown = 0;
        w.gameSpeed = 0;
    }
    void TearDown() override { camera.reset(); }

    Ship* S(int side, int index) { return w.ships[side][index]; }

    GameWorld& w = game.world;
    std::unique_ptr<CAMERA> camera;
    testsupport::ScratchDir dir;
};

} // namespace cameratest
