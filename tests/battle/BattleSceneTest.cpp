// A battle loaded while the engine has its 3D device: every ship's model is a drawn model,
// filed in the engine's scene with the named parts ship set-up found, posed where the ship
// is, and it shows in the picture. GL 3.3 through SDL's offscreen driver on llvmpipe.
#include "battle/BattleTestWorld.h"
#include "engine/Engine3D.h"
#include "platform/Log.h"
#include "platform/Surface.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SPATIALOBJECT.h"
#include "scene/SceneServices.h"
#include "support/GlTestEnvironment.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using namespace battletest;

constexpr uint16_t kBackground = 0x07E0 >> 1; // a dark green no model has

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The parts ship set-up took from the full-detail model carry the names it looked for.
void ExpectNamedParts(const Ship& s, const PartModel& full)
{
    SCOPED_TRACE(s.name);
    int turrets = 0;
    for (const Turret& t : s.mainTurrets) {
        if (!t.present)
            continue;
        ++turrets;
        EXPECT_TRUE(StartsWith(full.PartName(t.part), "Gun")) << full.PartName(t.part);
        for (const Barrel& b : t.barrels) {
            if (b.present) {
                EXPECT_TRUE(StartsWith(full.PartName(b.part), "Bar")) << full.PartName(b.part);
            }
        }
    }
    if (s.ClassData().mainGunCount > 0) {
        EXPECT_GT(turrets, 0);
    }
    ASSERT_NE(s.smokestackPart[0], -1);
    for (int part : s.smokestackPart) {
        if (part != -1) {
            EXPECT_EQ(full.PartName(part), "Smokestack");
        }
    }
    ASSERT_NE(s.flagPart, -1);
    EXPECT_TRUE(StartsWith(full.PartName(s.flagPart), "Flag"));
    ASSERT_NE(s.frontWakePart, -1);
    EXPECT_TRUE(StartsWith(full.PartName(s.frontWakePart), "FrontWake"));
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (s.damagePart[g][l] != -1) {
                EXPECT_EQ(full.PartName(s.damagePart[g][l]), kDamageLocationNames[g][l]);
            }
        }
    }
}

// The model's frames: shown parts hang on their parent part, hidden ones are off the tree,
// and the root stands at the ship's place with its bow (the file's -z) along the heading.
void ExpectPosedAtTheShip(const Ship& s, const SPATIALOBJECT& model)
{
    SCOPED_TRACE(s.name);
    for (int i = 1; i < model.partCount; ++i) {
        if (model.partParents[i] < 0)
            continue;
        rm::Frame* parent = model.partFrames[i]->GetParent();
        rm::Frame* expected = model.partVisible[i] ? model.partFrames[model.partParents[i]] : nullptr;
        EXPECT_EQ(parent, expected) << model.partNames[i];
    }
    rm::Matrix root = model.partFrames[0]->WorldMatrix();
    Vec3 at = root.TransformPoint({ 0, 0, 0 });
    Vec3 ship = s.GetPosition();
    EXPECT_NEAR(at.x, ship.x, 0.01f);
    EXPECT_NEAR(at.y, ship.y, 0.01f);
    EXPECT_NEAR(at.z, ship.z, 0.01f);
    Vec3 bow = root.TransformDirection({ 0, 0, -1 });
    float h = s.GetHeading() * 0.017453292f;
    EXPECT_NEAR(bow.x, std::sin(h), 1e-3f);
    EXPECT_NEAR(bow.z, std::cos(h), 1e-3f);
}

// Looks at the ship from astern and above; true when its middle is drawn.
bool ShipShowsInThePicture(Engine3D& engine, const Ship& s)
{
    Vec3 p = s.GetPosition();
    float h = s.GetHeading() * 0.017453292f;
    Vec3 eye { p.x - 250.0f * std::sin(h), 60.0f, p.z - 250.0f * std::cos(h) };
    engine.cameraFrame->SetPosition(nullptr, eye);
    engine.cameraFrame->SetOrientation(nullptr, { p.x - eye.x, 2.0f - eye.y, p.z - eye.z }, { 0, 1, 0 });
    platform::Surface back(200, 120);
    back.Fill(kBackground);
    engine.ClearZBuffer();
    engine.Render(nullptr, nullptr, false, &back);
    rm::Vec4 mid;
    if (!engine.viewport->Transform({ p.x, 2.0f, p.z }, mid) || mid.w <= 0.0f)
        return false;
    int x = static_cast<int>(mid.x / mid.w), y = static_cast<int>(mid.y / mid.w);
    if (x < 0 || x >= 200 || y < 0 || y >= 120)
        return false;
    return back.Pixels()[y * back.Pitch() / 2 + x] != kBackground;
}

TEST(BattleScene, EveryShipStandsInTheDrawnSceneWithItsNamedParts)
{
    // Held until the process ends, so that Mesa's driver is still loaded when the leak check
    // runs and its own allocations can be told apart (and suppressed) by their frames.
    static rm::Device* keepDriverLoaded = rm::Device::Create(8, 8, rm::BackendKind::Gl);
    ASSERT_NE(keepDriverLoaded, nullptr) << "OpenGL 3.3 is needed (SDL_VIDEODRIVER=offscreen, Mesa llvmpipe)";
    if (!UseGamedataWorld()) {
        RestoreFixtureWorld();
        GTEST_SKIP() << "the generated data set is not built";
    }
    {
        Engine3D engine;
        Engine3DSettings settings = testsupport::SmallGlEngineSettings();
        ASSERT_TRUE(engine.Init(settings));
        engine.textureManager->AddSearchPath(testsupport::GamedataPath("Textures").c_str());
        InDataFolder in(testsupport::GamedataPath(""));
        GameWorld& w = game.world;
        for (const char* scenario :
            { "Scenarios\\Denmark Strait.sch", "Scenarios\\Guadalcanal I.sch", "Scenarios\\Tests\\Column Turn.scn" }) {
            SCOPED_TRACE(scenario);
            platform::LogCapture log;
            ASSERT_TRUE(w.LoadScenario(scenario)) << log.Text();
            EXPECT_FALSE(log.Contains("Open File")) << log.Text();
            SetUpBattle();
            w.paused = 0;
            for (int step = 0; step < 2; ++step)
                w.Update(0.5f);
            int shown = 0;
            for (int side = 0; side < 2; ++side) {
                for (int i = 0; i < w.shipCount[side]; ++i) {
                    const Ship* s = w.ships[side][i];
                    ASSERT_NE(s, nullptr);
                    const auto* model = dynamic_cast<const SPATIALOBJECT*>(s->GetCurrentLOD());
                    ASSERT_NE(model, nullptr) << s->name << ": a ship of a drawn battle has a drawn model";
                    ASSERT_NE(dynamic_cast<const SPATIALOBJECT*>(s->lods[0]), nullptr);
                    ExpectNamedParts(*s, *s->lods[0]);
                    if (s->state != SHIPSTATE_NORMAL)
                        continue;
                    EXPECT_EQ(engine.scene->Contains(model), s->visible != 0) << s->name;
                    if (!s->visible)
                        continue;
                    ++shown;
                    EXPECT_EQ(model->frame->GetParent(), engine.scene->objectFrame) << s->name;
                    ExpectPosedAtTheShip(*s, *model);
                }
            }
            EXPECT_GE(shown, w.shipCount[w.playerSide]) << "the player's own ships are shown";
            // The world's sun and ambient light hang in the scene the ships are drawn in.
            EXPECT_TRUE(engine.scene->Contains(w.sunLight));
            EXPECT_TRUE(engine.scene->Contains(w.ambientLight));
            EXPECT_EQ(w.sunLight->frame->GetParent(), engine.scene->objectFrame);
            const Ship* first = w.ships[w.playerSide][0];
            EXPECT_TRUE(ShipShowsInThePicture(engine, *first)) << first->name;
            EndBattle();
        }
    }
    RestoreFixtureWorld();
}

} // namespace
