#pragma once
// The program as it starts up (the engine with its camera and picking, the 3D
// world, fonts, panels) in a data folder of its own, and a battle of the first
// tutorial set up as the battle runner sets it up, played by input injected
// as window events frame by frame at a fixed frame time.
#include "DataFolder.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battleview/Camera.h"
#include "battleview/Ticker.h"
#include "frontend/Options.h"
#include "game/Game.h"
#include "platform/InputDevices.h"
#include "platform/rm/Viewport.h"
#include "scene/SceneServices.h"
#include "ships/Ship.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace battleplay {

using namespace platform;

constexpr const char* kScenario = "Scenarios\\Tutorial I.sch";
constexpr long kSeed = 1942;
constexpr float kFrameTime = 0.05f;

// The camera panel's buttons and the choices of its three pop-up rows.
constexpr int kPanelX = 608;
constexpr int kSpeedY = 79, kCameraY = 208, kTagY = 297;
constexpr int kRowX[5] = { 336, 389, 442, 495, 548 };
constexpr int kTagRowX[3] = { 437, 490, 543 };

class BattlePlay : public ::testing::Test {
protected:
    // drawn: the real video and 3D back ends (SDL's offscreen driver, GL); else the null ones.
    static void StartProgram(bool drawn)
    {
        folder = new DataFolder;
        if (!folder->ok || chdir(folder->path.c_str()) != 0)
            return;
        if (!drawn)
            setenv("TM_VIDEO", "null", 1);
        // The battle as it was played before the player's preferences applied: every realism
        // choice free, the sea's swells on and camera moves always gliding.
        options::SetRealismBits(0x1ff);
        options::OptionsScreen(options::kGamePage).elements[4].state = 1;
        options::OptionsScreen(options::kCameraPage).elements[5].state = 0;
        options::WriteOptionsFile();
        ready = game.StartUp();
        game.showTitleSwitch = 0;
        ready = ready && game.StartEngine();
        if (ready)
            game.InitInterface();
    }
    static void SetUpTestSuite() { StartProgram(false); }
    static void TearDownTestSuite()
    {
        if (ready)
            game.ShutDown();
        if (folder && chdir(testsupport::GamedataPath("").c_str()) == 0)
            delete folder;
        folder = nullptr;
    }

    void SetUp() override
    {
        if (!ready)
            GTEST_SKIP() << "the generated data set is not built";
        ASSERT_EQ(chdir(folder->path.c_str()), 0);
        StartBattle([] { return World().LoadScenario(kScenario); });
    }
    void TearDown() override
    {
        if (!ready)
            return;
        w.accelerating = 0;
        FinishBattle(true);
        ClearTickerMessages();
    }

    // The battle set up as the battle runner sets it up, from a scenario or a saved game.
    template <class Load> void StartBattle(Load load)
    {
        SeedRandom(static_cast<int>(kSeed));
        SeedCameraRandom(1);
        ASSERT_TRUE(load());
        Panels().ResetForBattle();
        game.redirect = 0;
        game.quitRequested = 0;
        SetUpBattle();
        w.autosaveInterval = 0;
        game.fixedFrameTime = kFrameTime;
        game.RestartFrameTimer();
        for (int k = 0; k < kKeyCount; ++k) {
            if (KeyboardState()[k])
                InjectKey(static_cast<uint8_t>(k), false);
        }
        InjectMouseButton(0, false);
        InjectMouseButton(1, false);
        InjectMouseMove(300, 200);
        Frame();
    }

    static void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            game.BattleFrame();
    }
    static void Tap(uint8_t key)
    {
        InjectKey(key, true);
        Frame();
        InjectKey(key, false);
        Frame();
    }
    static void Hold(uint8_t key, int frames)
    {
        InjectKey(key, true);
        Frame(frames);
        InjectKey(key, false);
        Frame();
    }
    static void Click(int x, int y, int button = 0)
    {
        InjectMouseMove(x, y);
        InjectMouseButton(button, true);
        Frame();
        InjectMouseButton(button, false);
        Frame();
    }
    static CAMERA& Camera() { return *CameraListHead(); }
    // Where a point of the world shows in the 3D view; false behind the eye.
    static bool ScreenPoint(const Vec3& at, int& x, int& y)
    {
        const rm::Viewport* vp = Services().viewport;
        rm::Vec4 p;
        if (!vp || !vp->Transform(at, p) || p.w <= 0.0f)
            return false;
        x = static_cast<int>(p.x / p.w) + vp->X();
        y = static_cast<int>(p.y / p.w) + vp->Y();
        return true;
    }
    // The first ship of a side inside the view, away from the camera panel.
    static Ship* ShipInView(int side, int& x, int& y)
    {
        for (int i = 0; i < World().shipCount[side]; ++i) {
            Ship* s = World().ships[side][i];
            if (s && s->inUse && ScreenPoint(s->GetPosition(), x, y) && x > 20 && x < 560 && y > 20 && y < 300)
                return s;
        }
        return nullptr;
    }

    GameWorld& w = game.world;
    static inline DataFolder* folder = nullptr;
    static inline bool ready = false;
};

} // namespace battleplay
