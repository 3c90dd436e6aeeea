// Whole pictures of each panel, data page and the All Ships screen from two
// fixed saved battles (tests/fixtures/panels), drawn alone on the panel stage
// after the given presses and compared pixel for pixel with tests/golden/panels
// (zlib-packed 24-bit BMPs; rewrite them with --update-golden). Also: every
// bitmap the panels load exists at its size, the single-ship parts load once,
// and drawing every panel after each step of a whole battle changes nothing
// the battle decides.

#include "../battle/BattleTestWorld.h"
#include "BattleHarness.h"
#include "PanelStage.h"
#include "base/Compressor.h"
#include "base/Utilities.h"
#include "battle/SavedGame.h"
#include "battleview/Tags.h"
#include "engine/BitMapFont.h"
#include "engine/UiHost.h"
#include "panels/AllShips.h"
#include "panels/DivisionPanels.h"
#include "panels/IlluminationPanels.h"
#include "panels/SingleShipPanels.h"
#include "support/GoldenFrame.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace battletest;

::testing::AssertionResult MatchesGolden(const platform::Surface& screen, const std::string& name)
{
    // The case name picks the picture inside the panels folder, so renaming a case parts it from
    // its picture.
    return MatchesGoldenFrame(screen, "panels/" + name);
}

struct Click {
    int x, y;
};

// One picture: which save to load, which ship and panel to show, and what to press before the
// comparison. The last three fields have defaults, so an entry can leave them out; they are
// positional, so one that needs a later field must fill in those before it.
struct GoldenCase {
    const char* name;
    const char* save; // tests/fixtures/panels/<save>.sav
    int ship;
    int panel; // 0 for the All Ships screen
    std::vector<Click> clicks;
    int allShipsMode = 0;
    // Goes to the target page of division illumination and to the sub-page of single status,
    // whichever panel is opened.
    int page = 0;
    void (*prepare)(Ship&) = nullptr; // changes the selected ship before the picture
};

// The first enemy in sight, stopped 3000 yards abeam, as the torpedo target.
void TorpedoTargetAbeam(Ship& s)
{
    // The first non-empty entry on another side is taken. With no enemy in sight the ship is left
    // as it is.
    Ship* target = nullptr;
    for (int i = 0; i < s.visibleCount && !target; ++i)
        if (s.visibleShips[i] && s.visibleShips[i]->side != s.side)
            target = s.visibleShips[i];
    if (!target)
        return;
    // The target goes to heading plus 90 degrees at the ship's own height. 3000 yards divided by
    // 1.0936133 is about 2743 metres, the unit of the positions.
    const Vec3 p = s.GetPosition();
    const Vec3 v = Ship::GetHeadingVector(s.GetHeading() + 90.0f);
    const float metres = 3000.0f / 1.0936133f;
    target->SetPosition(Vec3 { p.x + v.x * metres, p.y, p.z + v.z * metres });
    target->speed = 0.0f;
    s.torpedoTarget = target;
}

// Damage of every kind set by hand on the selected ship: the graphs, overlays and repair times show.
void Damage(Ship& s)
{
    const ShipClassData& c = s.ClassData();
    s.structure = c.hitPoints * 0.3f;
    s.flotation = c.floatPoints * 0.55f;
    s.fireCount = 12;
    // The electrical system under repair takes turrets, mounts, searchlights and radar off line.
    s.electricalDamage = 95;
    s.radarRepairing = 1;
    // Copying present into powerLost marks the fitted turrets, and below the mounts and
    // searchlights, while empty slots stay unmarked.
    for (Turret& t : s.mainTurrets)
        t.powerLost = t.present;
    for (TorpedoMount& m : s.torpedoMounts)
        m.powerLost = m.present;
    for (SearchLight& l : s.searchlights)
        l.powerLost = l.present;
    // The first fitted turret gets status -1 and the loop stops there, so the picture can show it
    // beside turrets that have merely lost power.
    for (Turret& t : s.mainTurrets) {
        if (t.present) {
            t.status = -1;
            break;
        }
    }
    // Positive amounts and -1 are mixed over the systems, so that both kinds of value are drawn in
    // one picture.
    s.magazineA.damage = 30;
    s.magazineB.damage = -1;
    s.steeringDamage = 130;
    s.damageControlDamage = 12;
    s.propulsionDamage = -1;
    s.propulsionPercent = 40.0f;
    s.bridgeDamage = 61;
    s.director1Damage = 20;
    s.director2Damage = -1;
    for (int g = 0; g < kSecondarySides; ++g) {
        if (s.secondaryMountCount[g] > 0) {
            s.secondaryMounts[g][0].status = -1;
            break;
        }
    }
}

// Runs once for each GoldenCase. SetUp switches to the generated data set and TearDown returns to
// the fixture world, so that tests following in the same process do not inherit the generated one.
class PanelGolden : public ::testing::TestWithParam<GoldenCase> {
protected:
    void SetUp() override
    {
        // Without the data set there is nothing to draw. The fixture world is put back before the
        // skip, since GTEST_SKIP returns from SetUp at once.
        if (!UseGamedataWorld()) {
            RestoreFixtureWorld();
            GTEST_SKIP() << "the generated data set is not built";
        }
    }
    // gtest calls this after a skipped SetUp as well, so each step must also work when no battle
    // was loaded. The hooks set by the test are cleared first, and the battle ends before its data
    // set is taken away.
    void TearDown() override
    {
        standin::SetPanelHooks(standin::PanelHooks {});
        ReleaseTags();
        EndBattle();
        RestoreFixtureWorld();
    }
};

// Loads a saved battle as the harness does; false when it is refused. The load
// inflates beside the file, so each test loads its own copy: cases that share a
// save run at the same time.
bool LoadSavedBattle(const std::string& save)
{
    SeedRandom(7);
    // The scratch folder has to live until LoadGameFile is done, because the inflated data is
    // written next to the copy.
    testsupport::ScratchDir scratch;
    std::string bytes;
    const std::string copy = scratch.File(save + ".sav");
    // The steps run from left to right and stop at the first failure, so LoadGameFile is not tried
    // on a copy that was not written, and no battle is set up from a refused file.
    if (!testsupport::ReadFile(testsupport::FixturePath("panels/" + save + ".sav"), bytes)
        || !testsupport::WriteFile(copy, bytes) || !LoadGameFile(copy.c_str()))
        return false;
    SetUpBattle();
    World().autosaveInterval = 0;
    World().paused = 0;
    return true;
}

// The path of one picture: load the save, select and prepare the ship, draw, then press and draw
// in turn, and compare the last picture. Save, ship and seed being fixed, the same pixels are
// expected on each run.
TEST_P(PanelGolden, PictureMatches)
{
    const GoldenCase& c = GetParam();
    // Bitmap paths are relative to the data folder, so this object has to stay in scope until the
    // drawing is done.
    InDataFolder in(testsupport::GamedataPath(""));
    LoadFirstFont();
    LoadOtherFonts();
    panels::InstallDivisionPanelHooks();
    ASSERT_TRUE(LoadSavedBattle(c.save));
    GameWorld& w = game.world;
    w.selectedShip = c.ship;
    Ship* selected = w.GetShip(w.playerSide, c.ship);
    ASSERT_NE(selected, nullptr);
    if (c.prepare)
        c.prepare(*selected);
    // Taken after prepare, so changes made by hand are not counted as changes made by drawing.
    const uint32_t before = BattleChecksum();
    {
        // The inner block ends the stage's life before the second checksum is taken, so its
        // clean-up is covered too.
        panelstage::PanelStage stage;
        if (c.panel == 0) {
            stage.DrawAllShips(c.allShipsMode);
        } else {
            // Both pages are set whatever panel is opened; these are shared panel objects, and a
            // value from an earlier case would otherwise carry over.
            panels::TheDivisionIlluminationPanel().targetPage = static_cast<uint8_t>(c.page);
            panels::TheSingleStatusPanel().subPage = c.page;
            stage.Open(c.panel);
            // One drawing comes before the first press, and one after each, so a press meets the
            // panel in the state the previous one led to. A popup opened by one press can then
            // take the next.
            stage.Draw(selected);
            for (const Click& k : c.clicks) {
                stage.Click(k.x, k.y, selected);
                stage.Draw(selected);
            }
        }
        // An EXPECT rather than an ASSERT, so that the target page below is put back even when the
        // pictures differ.
        EXPECT_TRUE(MatchesGolden(stage.screen, c.name));
        panels::TheDivisionIlluminationPanel().targetPage = 0;
    }
    // A press can give the ship an order and so change the battle by right, hence the check is
    // limited to cases without presses or preparation.
    if (c.clicks.empty() && !c.prepare) {
        EXPECT_EQ(BattleChecksum(), before) << "drawing changed the battle";
    }
}

// The case name becomes the test's name, so it has to be unique and made of letters, digits and
// underscores. After the presses come All Ships mode, page and preparation: an entry ending in 0,
// 3, Damage shows single status page 3 of a ship damaged by hand. The night save is used with
// ships 4 and 9, the day save with ship 0.
INSTANTIATE_TEST_SUITE_P(Pictures, PanelGolden,
    ::testing::Values(GoldenCase { "navigation", "night", 4, 1, {} },
        // A 90-degree turn to starboard from the compass, then hard rudder and EXECUTE.
        GoldenCase { "navigation_turn_locked", "night", 4, 1, { { 175, 442 }, { 10, 380 }, { 230, 390 } } },
        // A turn to port plotted, evasive steering on, ordered speed from the dial.
        GoldenCase {
            "navigation_port_evasive", "night", 4, 1, { { 110, 400 }, { 60, 400 }, { 430, 460 }, { 325, 442 } } },
        // The smoke selection open with its popup, one ship ticked.
        GoldenCase { "navigation_smoke_popup", "night", 4, 1, { { 430, 415 }, { 350, 380 } } },
        GoldenCase { "navigation_day", "day", 0, 1, {} },
        GoldenCase { "main_guns_ap_battle_line", "night", 4, 2, { { 20, 380 }, { 50, 420 } } },
        GoldenCase { "secondary_guns_auto_threat", "night", 4, 3, { { 85, 380 }, { 300, 420 } } },
        GoldenCase { "illumination_searchlights_range", "night", 4, 4, { { 280, 420 }, { 130, 430 } } },
        GoldenCase { "illumination_star_shell_page", "night", 4, 4, { { 280, 445 }, { 420, 430 } }, 0, 1 },
        GoldenCase { "single_illumination_popup", "night", 4, 15, { { 400, 400 } } },
        GoldenCase { "single_illumination_targets", "night", 4, 15, { { 400, 400 }, { 500, 380 }, { 160, 390 } } },
        GoldenCase { "page_crew_damage", "night", 4, 5, {} }, GoldenCase { "page_propulsion", "night", 4, 6, {} },
        GoldenCase { "page_main_guns", "night", 4, 7, {} }, GoldenCase { "page_torpedoes", "night", 9, 8, {} },
        GoldenCase { "page_illumination", "night", 4, 9, {} }, GoldenCase { "page_secondary_guns", "night", 4, 10, {} },
        GoldenCase { "all_ships_battle", "night", 4, 0, {}, 0 }, GoldenCase { "all_ships_after", "night", 4, 0, {}, 2 },
        GoldenCase { "all_ships_day", "day", 0, 0, {}, 0 },
        GoldenCase { "single_main_guns_turrets", "night", 4, 12, {} },
        GoldenCase { "single_main_guns_modifiers", "night", 4, 12, { { 30, 428 } } },
        GoldenCase { "single_main_guns_data", "night", 4, 12, { { 30, 464 } } },
        // Local control, HE for the first target, then the second target worked on.
        GoldenCase { "single_main_guns_second_target", "night", 4, 12, { { 30, 385 }, { 525, 400 }, { 420, 450 } } },
        // The first target box twice: the list of ships in sight opens.
        GoldenCase { "single_main_guns_target_list", "night", 4, 12, { { 420, 400 } } },
        // The list opened and its top ship chosen: every turret aimed at it, then each view.
        GoldenCase { "single_main_guns_target_turrets", "night", 4, 12, { { 420, 400 }, { 330, 320 } } },
        GoldenCase { "single_main_guns_target_data", "night", 4, 12, { { 420, 400 }, { 330, 320 }, { 30, 464 } } },
        GoldenCase { "single_main_guns_target_modifiers", "night", 4, 12, { { 420, 400 }, { 330, 320 }, { 30, 428 } } },
        GoldenCase { "single_secondary_guns_turrets", "night", 4, 13, {} },
        GoldenCase { "single_secondary_guns_target_data", "night", 4, 13, { { 420, 400 }, { 330, 320 }, { 30, 464 } } },
        GoldenCase { "single_secondary_guns_target_turrets", "night", 4, 13, { { 420, 400 }, { 330, 320 } } },
        GoldenCase { "single_secondary_guns_modifiers", "night", 4, 13, { { 30, 428 } } },
        GoldenCase { "single_secondary_guns_data", "night", 4, 13, { { 30, 464 } } },
        GoldenCase { "single_status_systems", "night", 4, 11, {}, 0, 0 },
        GoldenCase { "single_status_main_guns", "night", 4, 11, {}, 0, 1 },
        GoldenCase { "single_status_secondary_guns", "night", 4, 11, {}, 0, 2 },
        GoldenCase { "single_status_torpedoes", "night", 9, 11, {}, 0, 3 },
        GoldenCase { "single_status_day", "day", 0, 11, {}, 0, 0 },
        GoldenCase { "single_status_damaged_systems", "night", 4, 11, {}, 0, 0, Damage },
        GoldenCase { "single_status_damaged_main_guns", "night", 4, 11, {}, 0, 1, Damage },
        GoldenCase { "single_status_damaged_secondary_guns", "night", 4, 11, {}, 0, 2, Damage },
        GoldenCase { "single_status_damaged_torpedoes", "night", 4, 11, {}, 0, 3, Damage },
        GoldenCase { "single_torpedoes", "night", 9, 14, {} },
        // Wide spread, then the target list.
        GoldenCase { "single_torpedoes_target_list", "night", 9, 14, { { 200, 450 }, { 400, 390 } } },
        // A target from the list that the mounts cannot reach: the mount is not chosen.
        GoldenCase { "single_torpedoes_out_of_reach", "night", 9, 14, { { 400, 390 }, { 320, 372 }, { 310, 377 } } },
        // A target in reach and the first mount chosen: the fan is plotted and FIRE lit.
        GoldenCase { "single_torpedoes_mount_chosen", "night", 9, 14, { { 310, 377 } }, 0, 0, TorpedoTargetAbeam }),
    [](const auto& info) { return std::string(info.param.name); });

// Prepares the data set as PanelGolden does, but TearDown ends no battle: a test here that starts
// one has to call EndBattle itself.
class PanelData : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!UseGamedataWorld()) {
            RestoreFixtureWorld();
            GTEST_SKIP() << "the generated data set is not built";
        }
    }
    void TearDown() override { RestoreFixtureWorld(); }
};

TEST_F(PanelData, EveryBitmapExistsAtItsSize)
{
    struct Size {
        std::string path;
        int width, height;
    };
    // Fixed names are listed here and families of names are built below. A panel that starts
    // loading another bitmap needs an entry here to be covered.
    std::vector<Size> bitmaps = {
        { "MenuInterface\\DivisionNavigation\\Navigation.bmp", 570, 110 },
        { "MenuInterface\\DivisionNavigation\\NavigationSideArrows.BMP", 14, 25 },
        { "MenuInterface\\DivisionNavigation\\EmergencyTurn.BMP", 21, 30 },
        { "MenuInterface\\DivisionNavigation\\NavigationGetBackInLine.BMP", 19, 32 },
        { "MenuInterface\\DivisionNavigation\\NavigationGetBackInLineBright.BMP", 19, 32 },
        { "MenuInterface\\DivisionNavigation\\SmokeOn.bmp", 25, 23 },
        { "MenuInterface\\DivisionNavigation\\RunningLightsOn.bmp", 25, 23 },
        { "MenuInterface\\DivisionNavigation\\EvasiveSteeringOn.bmp", 25, 23 },
        { "MenuInterface\\DivisionNavigation\\NavigationGreen.BMP", 6, 6 },
        { "MenuInterface\\DivisionNavigation\\DotRed.BMP", 6, 6 },
        { "MenuInterface\\DivisionNavigation\\DotInline.BMP", 6, 6 },
        { "MenuInterface\\DivisionNavigation\\Sign1.BMP", 20, 20 },
        { "MenuInterface\\DivisionNavigation\\Sign2.BMP", 24, 20 },
        { "MenuInterface\\DivisionNavigation\\Sign3.BMP", 24, 20 },
        { "MenuInterface\\DivisionNavigation\\SpeedMax.BMP", 16, 16 },
        { "MenuInterface\\DivisionNavigation\\SpeedTarget.BMP", 29, 19 },
        { "MenuInterface\\DivisionNavigation\\SpeedCurrent.BMP", 19, 15 },
        { "MenuInterface\\DivisionNavigation\\ShipDots.BMP", 56, 22 },
        { "MenuInterface\\ShipPopup\\Popup_ShipBG.bmp", 96, 35 },
        { "MenuInterface\\ShipPopup\\Popup_ShipBGLite.bmp", 96, 35 },
        { "MenuInterface\\ShipPopup\\Popup_ButtonBG.bmp", 96, 16 },
        { "AllShips\\AllShipsBG.bmp", 640, 480 },
        { "AllShips\\AllShipsFlags.bmp", 157, 30 },
        { "MenuInterface\\DivisionMainGun\\Guns.bmp", 570, 111 },
        { "MenuInterface\\DivisionMainGun\\MainGunParts.bmp", 570, 111 },
        { "MenuInterface\\DivisionSecondaryGun\\SecondaryGuns.bmp", 570, 111 },
        { "MenuInterface\\DivisionSecondaryGun\\SecondaryGunParts.bmp", 570, 111 },
        { "MenuInterface\\DivisionIllumination\\Gunnery_Illumination.bmp", 570, 111 },
        { "MenuInterface\\DivisionIllumination\\Gunnery_IlluminationParts.bmp", 570, 111 },
        { "MenuInterface\\DivisionIllumination\\Ill_SearchLights.bmp", 27, 27 },
        { "MenuInterface\\DivisionIllumination\\Ill_Flares.bmp", 27, 27 },
        { "MenuInterface\\SingleIllumination\\SingleShipIllumBase.bmp", 569, 110 },
        { "MenuInterface\\SingleIllumination\\ShipPartsIllumination.bmp", 84, 70 },
        { "MenuInterface\\SingleMainGun\\SingleShipGunsBase.bmp", 570, 111 },
        { "MenuInterface\\SingleMainGun\\TurretIcons.BMP", 112, 83 },
        { "MenuInterface\\SingleMainGun\\TurretIconsDestroyed.BMP", 112, 83 },
        { "MenuInterface\\SingleMainGun\\SecTurretIcons.BMP", 54, 36 },
        { "MenuInterface\\SingleMainGun\\SecTurretIconsDestroyed.bmp", 54, 36 },
        { "MenuInterface\\SingleMainGun\\TurretBase.bmp", 308, 111 },
        { "MenuInterface\\SingleMainGun\\ModsBase.bmp", 308, 111 },
        { "MenuInterface\\SingleMainGun\\TargetBase.bmp", 308, 111 },
        { "MenuInterface\\SingleMainGun\\ModTrack.bmp", 8, 38 },
        { "MenuInterface\\SingleMainGun\\GunsShipParts.bmp", 104, 94 },
        { "MenuInterface\\SingleMainGun\\EnemySelect.BMP", 202, 102 },
        { "MenuInterface\\SingleStatus\\SingleShipDamage.bmp", 570, 111 },
        { "MenuInterface\\SingleStatus\\DamageParts1.BMP", 72, 22 },
        { "MenuInterface\\SingleStatus\\DamageDots.bmp", 292, 60 },
        { "MenuInterface\\SingleStatus\\DamageBars.bmp", 120, 215 },
        { "MenuInterface\\SingleStatus\\DamagedOverlay.bmp", 16, 16 },
        { "MenuInterface\\SingleStatus\\DestroyedOverlay.bmp", 16, 16 },
        { "MenuInterface\\SingleStatus\\OffLineOverlay.bmp", 16, 16 },
        { "MenuInterface\\SingleStatus\\DamagePopupMG.bmp", 182, 46 },
        { "MenuInterface\\SingleStatus\\DamagePopupSG.bmp", 318, 23 },
        { "MenuInterface\\SingleStatus\\DamagePopupTorp.bmp", 53, 23 },
        { "MenuInterface\\SingleStatus\\DamagePopupSystems.bmp", 300, 25 },
        { "MenuInterface\\SingleStatus\\SearchLightPort.bmp", 30, 25 },
        { "MenuInterface\\SingleStatus\\SearchLightStrb.bmp", 30, 25 },
        { "MenuInterface\\SingleStatus\\FullHalfToggle.bmp", 30, 25 },
        { "MenuInterface\\SingleStatus\\ShipGraphic.bmp", 30, 25 },
        { "MenuInterface\\SingleTorpedo\\SingleShipTorpedoBase.bmp", 569, 110 },
        { "MenuInterface\\SingleTorpedo\\TorpedoSpreadParts.bmp", 103, 101 },
        { "MenuInterface\\SingleTorpedo\\TorpedoFireButton.bmp", 114, 36 },
    };
    for (int n = 1; n <= 9; ++n)
        bitmaps.push_back({ "MenuInterface\\SingleTorpedo\\torpSpreadAngle" + std::to_string(n) + ".bmp", 112, 103 });
    for (const char* kind : { "", "Light", "CantHit", "CantHitLight", "NoTorpedosLeft" })
        bitmaps.push_back({ std::string("MenuInterface\\SingleTorpedo\\TorpedoIcons") + kind + ".BMP", 20, 100 });
    for (const char* kind : { "Abreast", "Line", "Convoy" })
        for (const char* turn : { "Clockwise", "CounterClockwise" })
            bitmaps.push_back(
                { std::string("MenuInterface\\DivisionNavigation\\") + kind + "Formation" + turn + "Turn.bmp", 149,
                    75 });
    // The plots use short turn names and put them in different places: LineCWPlot here, PlotCWHard
    // in the next group.
    for (const char* kind : { "Line", "Abreast" })
        for (const char* turn : { "CW", "CCW" })
            bitmaps.push_back(
                { std::string("MenuInterface\\DivisionNavigation\\") + kind + turn + "Plot.BMP", 37, 34 });
    for (const char* turn : { "CW", "CCW" })
        for (const char* rudder : { "Normal", "Hard" })
            bitmaps.push_back(
                { std::string("MenuInterface\\DivisionNavigation\\Plot") + turn + rudder + ".BMP", 38, 34 });
    for (const char* state : { "Locked", "PlayX", "NoTransmit" })
        bitmaps.push_back({ std::string("MenuInterface\\DivisionNavigation\\") + state + ".BMP", 58, 34 });
    for (const char* name : { "InLine", "InLineBright", "Together", "TogetherBright" })
        bitmaps.push_back({ std::string("MenuInterface\\DivisionNavigation\\TurnStrategy") + name + ".BMP", 37, 22 });
    // The SL pictures are 81 pixels wide and the FL pictures 82, so the two cannot share one size
    // entry.
    for (const char* rule : { "BattleLine", "Range", "Threat" }) {
        bitmaps.push_back({ std::string("MenuInterface\\DivisionIllumination\\Ill_SL") + rule + "Ai.bmp", 81, 76 });
        bitmaps.push_back({ std::string("MenuInterface\\DivisionIllumination\\Ill_FL") + rule + "Ai.bmp", 82, 76 });
    }
    InDataFolder in(testsupport::GamedataPath(""));
    for (const Size& b : bitmaps) {
        platform::Surface s;
        // A bitmap that does not load ends the test, as its surface has no size worth comparing; a
        // wrong size is reported and the loop goes on.
        ASSERT_TRUE(engine::UiLoadBitmap(b.path, s)) << b.path;
        EXPECT_EQ(s.Width(), b.width) << b.path;
        EXPECT_EQ(s.Height(), b.height) << b.path;
    }
}

TEST_F(PanelData, SingleShipPartsLoadOnce)
{
    InDataFolder in(testsupport::GamedataPath(""));
    // The panel services point at this local object, so they are set back to null before the
    // function returns.
    panels::StandInPanelServices host;
    panels::SetPanelServices(&host);
    panels::SingleIlluminationPanel& panel = panels::TheSingleIlluminationPanel();
    // Released first, because a panel used earlier in the process may still hold its parts, and
    // then Load would have none to read. The counter is compared with its value here, not with
    // zero, for the same reason.
    panel.Release();
    const int loads = panel.PartsLoads();
    panel.Load(); // ends with the parts loader
    panel.LoadParts(); // the core loader calls it again
    EXPECT_TRUE(panel.PartsLoaded());
    EXPECT_EQ(panel.PartsLoads(), loads + 1);
    panel.Release();
    panels::SetPanelServices(nullptr);
}

// A saved game may hold any spread and run: the panel draws them as the nearest it has.
TEST_F(PanelData, OutOfRangeSpreadAndRunDrawAsTheNearest)
{
    InDataFolder in(testsupport::GamedataPath(""));
    LoadFirstFont();
    LoadOtherFonts();
    ASSERT_TRUE(LoadSavedBattle("night"));
    Ship* s = World().GetShip(World().playerSide, 9);
    ASSERT_NE(s, nullptr);
    panelstage::PanelStage stage;
    stage.Open(14);
    // Sets the two values on the ship, draws the panel and returns a copy of the pixels. The copy
    // is needed because the next drawing goes to the same screen. Pitch times height takes in
    // whole rows, with any padding at their ends.
    auto picture = [&](int spread, int run) {
        s->torpedoSpread = spread;
        s->torpedoSpeed = run;
        stage.Draw(s);
        const uint16_t* p = stage.screen.Pixels();
        return std::vector<uint16_t>(p, p + stage.screen.PitchPixels() * stage.screen.Height());
    };
    // Spread and run are both held to 0 to 2: 7 is drawn as 2 and -3 as 0, then -1 as 0 and 9 as
    // 2.
    EXPECT_EQ(picture(7, -3), picture(2, 0));
    EXPECT_EQ(picture(-1, 9), picture(0, 2));
    // Without this, a panel that ignored both values would pass the two comparisons above.
    EXPECT_NE(picture(0, 2), picture(2, 0));
    EndBattle();
}

TEST_F(PanelData, GunPanelPartsAreReadOnce)
{
    InDataFolder in(testsupport::GamedataPath(""));
    panels::SingleGunPanel& main = panels::TheSingleMainGunPanel();
    panels::SingleGunPanel& secondary = panels::TheSingleSecondaryGunPanel();
    main.Release();
    const int before = panels::GunPanelPartLoads();
    main.LoadParts();
    main.LoadParts();
    secondary.LoadParts(); // the six shared parts are there already
    // Ten is the six shared parts plus four that belong to one panel or the other. If the
    // secondary panel read the shared ones again, the count would rise by 16.
    EXPECT_EQ(panels::GunPanelPartLoads(), before + 10);
    main.Release();
}

// The same battle run twice, once with every panel, page and the All Ships screen drawn
// after each step: the battle's checksum must be the same at every minute and at the end.
TEST_F(PanelData, DrawingEveryPanelAfterEachStepChangesNothing)
{
    InDataFolder in(testsupport::GamedataPath(""));
    LoadFirstFont();
    LoadOtherFonts();
    // Plays one whole battle and returns its checksums. The stage is made in both runs, so drawing
    // is the one difference between them.
    auto run = [](bool draw) {
        std::vector<uint32_t> sums;
        EXPECT_TRUE(StartHarnessBattle("Scenarios\\Tests\\Night Torpedo Attack.scn", 3));
        SetAllDivisionsAIControlled(true);
        GameWorld& w = World();
        panelstage::PanelStage stage;
        int minute = 0;
        while (!w.battleOver && w.elapsedMinutes < 30.0f) {
            StepBattleFrame(1.0f);
            if (draw) {
                Ship* selected = w.GetShip(w.playerSide, w.selectedShip);
                for (int id : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 }) {
                    stage.Open(id);
                    stage.Draw(selected);
                }
                // Every view of the gun panels and every page of the status panel, for every ship.
                for (int side = 0; side < 2; ++side) {
                    for (int i = 0; i < w.shipCount[side]; ++i) {
                        Ship* s = w.ships[side][i];
                        if (!s || !s->inUse)
                            continue;
                        for (int view : { 0, 1, 2 })
                            for (panels::SingleGunPanel* p :
                                { &panels::TheSingleMainGunPanel(), &panels::TheSingleSecondaryGunPanel() }) {
                                // The view is set directly, which reaches all three without a
                                // press that could give an order.
                                p->view = view;
                                p->Draw(*s, stage.screen);
                            }
                        for (int page : { 0, 1, 2, 3 }) {
                            panels::TheSingleStatusPanel().subPage = page;
                            panels::TheSingleStatusPanel().Draw(*s, stage.screen);
                        }
                        panels::TheSingleTorpedoPanel().Draw(*s, stage.screen);
                    }
                }
                stage.DrawAllShips(0);
            }
            // A checksum is kept when the whole minute changes. Counting starts at 0, so going
            // from 0.98 to 1.0 minutes stores the first one, and further steps within minute 1
            // store none.
            if (static_cast<int>(w.elapsedMinutes) != minute) {
                minute = static_cast<int>(w.elapsedMinutes);
                sums.push_back(BattleChecksum());
            }
        }
        // The state at the end is added as well, so a change after the last full minute is still
        // seen.
        sums.push_back(BattleChecksum());
        EndBattle();
        return sums;
    };
    const std::vector<uint32_t> plain = run(false);
    const std::vector<uint32_t> drawn = run(true);
    // Guards against two short lists that agree without proving much: the start is checked with an
    // EXPECT, so a battle that failed to start does not end the test there.
    EXPECT_GT(plain.size(), 5u);
    // Unequal lengths fail too, so a battle that lasts more or fewer minutes when drawn is
    // noticed; the first differing entry tells the minute by which the two runs had parted.
    EXPECT_EQ(plain, drawn);
}

} // namespace
