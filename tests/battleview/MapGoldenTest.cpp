// Whole frames of the map from the test scenarios of the generated data set,
// compared pixel for pixel with tests/golden/map (zlib-packed 24-bit BMPs;
// rewrite them with --update-golden or TM_UPDATE_GOLDEN=1).

#include "MapFixture.h"
#include "base/Compressor.h"
#include "base/Utilities.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"
#include "engine/Bitmap.h"
#include "ships/SmokeScreen.h"
#include "support/GoldenFrame.h"

#include <string>
#include <vector>

namespace {

using namespace battletest;

struct GoldenCase {
    const char* name;
    const char* scenario;
    float minutes;
    std::vector<int> commands;
    bool allAi = false; // every division under the computer, which fires torpedoes
    bool scenery = false; // a smoke screen, a star shell and an objective beside the flagship
};

// Smoke puffs of every age frame in a line east of the player's first ship, a star shell
// burning north of it, and a bombardment objective to its south.
void AddScenery(GameWorld& w)
{
    const Vec3 at = w.ships[w.playerSide][0]->GetPosition();
    for (int i = 11; i >= 0; --i)
        SMOKESCREEN::MakePuff(Vec3 { at.x + 300.0f + i * 120.0f, 0.0f, at.z + 200.0f }).age = static_cast<float>(i);
    w.starShellBursts[0] = StarShellBurst { 30.0f, at.x, 300.0f, at.z + 2500.0f };
    w.battleType = 1;
    w.targetBoxSize[0] = 1000.0f;
    w.targetBoxCentre[0] = Vec3 { at.x, 0.0f, at.z - 3000.0f };
}

::testing::AssertionResult MatchesMapGolden(const platform::Surface& screen, const std::string& name)
{
    return MatchesGoldenFrame(screen, "map/" + name);
}

class MapGolden : public ::testing::TestWithParam<GoldenCase> {
protected:
    void SetUp() override
    {
        if (!UseGamedataWorld()) {
            RestoreFixtureWorld();
            GTEST_SKIP() << "the generated data set is not built";
        }
    }
    void TearDown() override
    {
        ShutDownMap();
        EndBattle();
        RestoreFixtureWorld();
    }
};

TEST_P(MapGolden, FrameMatches)
{
    const GoldenCase& c = GetParam();
    InDataFolder in(testsupport::GamedataPath(""));
    LoadOtherFonts();
    SeedRandom(7);
    const std::string scenario = std::string("Scenarios\\Tests\\") + c.scenario + ".scn";
    ASSERT_TRUE(game.world.LoadScenario(scenario.c_str()));
    SetUpBattle();
    GameWorld& w = game.world;
    w.autosaveInterval = 0;
    w.paused = 0;
    for (auto& side : divisions)
        for (DIVISION_C& d : side)
            d.SetAIControlled(c.allAi);
    SetMapHost(nullptr);
    GetStandInMapHost() = StandInMapHost();
    while (w.elapsedMinutes < c.minutes && !w.battleOver)
        StepBattleFrame(0.1f);
    // The view as a new run of the program starts it.
    if (c.scenery)
        AddScenery(w);
    w.ResetMapOptions();
    w.gridSetting = kGridFine;
    w.viewLocked = 0;
    w.zoomLevel = 2;
    platform::Surface screen(640, 480);
    for (int id : c.commands) {
        if (id == 0) {
            DrawMap(screen); // a frame in between
            continue;
        }
        HandleMapCommand(id, 0);
    }
    DrawMap(screen);
    EXPECT_TRUE(MatchesMapGolden(screen, c.name));
}

// 57 grid pop-up, 61 no grid, 67 lock, 89 rings, 91 options, 92-97 rings, 98 every ship,
// 104 plots, 107 30-minute plots, 108/109 fire lines, 119 speed, 144 zoom pop-up, 145-152 zoom 0-7.
INSTANTIATE_TEST_SUITE_P(Frames, MapGolden,
    ::testing::Values(GoldenCase { "day_zoom0_no_grid", "Gunnery Duel", 1, { 61, 145 } },
        GoldenCase { "day_zoom2", "Gunnery Duel", 1, { 147 } },
        GoldenCase { "day_zoom5_icons_and_labels", "Column Turn", 2, { 150 } },
        GoldenCase { "day_zoom7_no_grid", "Gunnery Duel", 1, { 61, 152 } },
        GoldenCase { "night_zoom0", "Night Torpedo Attack", 1, { 145 } },
        GoldenCase { "night_zoom2", "Night Torpedo Attack", 1, { 147 } },
        GoldenCase { "night_zoom5", "Night Torpedo Attack", 1, { 150 } },
        GoldenCase { "night_zoom7", "Night Torpedo Attack", 1, { 152 } },
        GoldenCase { "automatic_view", "Collision Course", 1, {} },
        GoldenCase { "rings_popup_all_rings", "Gunnery Duel", 1, { 147, 98, 92, 93, 94, 95, 96, 97, 89 } },
        GoldenCase { "fire_lines", "Gunnery Duel", 6, { 146, 98, 108, 109 } },
        GoldenCase { "plots_options_popup", "Column Turn", 2, { 148, 104, 107, 108, 91 } },
        GoldenCase { "torpedo_fans_night", "Night Torpedo Attack", 3, { 147, 98 }, true },
        GoldenCase { "smoke_star_shell_objective", "Gunnery Duel", 1, { 148 }, false, true },
        GoldenCase { "smoke_star_shell_objective_night", "Night Torpedo Attack", 1, { 148 }, false, true },
        GoldenCase { "grid_popup", "Gunnery Duel", 1, { 147, 57, 0, 0 } },
        GoldenCase { "zoom_popup", "Gunnery Duel", 1, { 149, 144 } },
        GoldenCase { "speed_popup", "Gunnery Duel", 1, { 147, 123, 119 } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
