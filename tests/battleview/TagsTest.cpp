// The ID tags: placement on the grid, the right button's toggle, the composed images of a
// gamedata battle against golden pictures, the targeting pips, the status icons, and
// picking in the 3D view.

#include "battleview/Tags.h"

#include "../battle/BattleTestWorld.h"
#include "battle/SavedGame.h"
#include "battleview/Camera.h"
#include "engine/BitMapFont.h"
#include "engine/Engine3D.h"
#include "engine/UiHost.h"
#include "platform/rm/RmMath.h"
#include "scene/SCENE.h"
#include "scene/SPATIALOBJECT.h"
#include "scene/SceneServices.h"
#include "ships/Ship.h"
#include "support/GoldenFrame.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace battletest;

// Expected places lie on a grid of 57 by 35 pixels, except for the lone tag, which is not snapped.
// (114, 105) is column 2, row 3, and the cell above it is (114, 70). A tag at x 600 is nearest to
// column 11, so it lands on 627. Tags behind the camera start at column 5 of row 12, (285, 420),
// then take columns 6 and 4.
TEST(TagPlacement, TagsKeepTheirPlaceOrMoveToTheNearestFreeCell)
{
    struct Case {
        const char* what;
        std::vector<TagPlacement> in;
        std::vector<Point> out;
    } cases[] = {
        { "one tag stays where it wanted to be", { { 100, 100, false, 0, 0 } }, { { 100, 100 } } },
        { "the second of two on one point spirals to the cell above",
            { { 114, 105, false, 0, 0 }, { 114, 105, false, 0, 0 } }, { { 114, 105 }, { 114, 70 } } },
        { "at the right edge the grid position holds", { { 600, 140, false, 0, 0 } }, { { 627, 140 } } },
        { "behind the camera: the bottom middle, then sideways",
            { { 0, 0, true, 0, 0 }, { 0, 0, true, 0, 0 }, { 0, 0, true, 0, 0 } },
            { { 285, 420 }, { 342, 420 }, { 228, 420 } } },
    };
    for (const Case& c : cases) {
        // PlaceTags writes the final positions into the array it is given, so it works on a copy
        // of the const case.
        std::vector<TagPlacement> tags = c.in;
        PlaceTags(tags.data(), static_cast<int>(tags.size()), 11, 13, 0);
        for (size_t i = 0; i < tags.size(); ++i) {
            EXPECT_EQ(tags[i].x, c.out[i].x) << c.what << " #" << i;
            EXPECT_EQ(tags[i].y, c.out[i].y) << c.what << " #" << i;
        }
    }
}

namespace {

// Stands in for the game behind the tags: a test sets the right button by hand and counts the menu
// sounds. The holdOff value that the toggle test reads is inherited from TagHost.
class Holder : public TagHost {
public:
    bool RightButtonDown() const override { return right; }
    void PlayMenuSelectSound() override { ++sounds; }
    bool right = false;
    int sounds = 0;
};

// A gamedata battle with its fonts, the tags composed for a frame.
class TagsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!UseGamedataWorld()) {
            RestoreFixtureWorld();
            GTEST_SKIP() << "the generated data set is not built";
        }
        in = std::make_unique<InDataFolder>(testsupport::GamedataPath(""));
        LoadFirstFont();
        LoadOtherFonts();
        saved = engine::Ui();
        // The host is a member of this fixture, so TearDown has to unregister it before the
        // fixture is destroyed.
        SetTagHost(&holder);
        ASSERT_TRUE(game.world.LoadScenario("Scenarios\\Tests\\Gunnery Duel.scn"));
        SetUpBattle();
        game.world.mapShown = 0;
        game.world.dataTagMode = 1;
    }
    void TearDown() override
    {
        // A skipped SetUp has already restored the fixture world and never filled in the saved UI
        // host. Going on would write an empty host over the real one.
        if (IsSkipped())
            return;
        // Tags are released first, while the host, the UI and the battle they were composed with
        // still stand.
        ReleaseTags();
        SetTagHost(nullptr);
        engine::Ui() = saved;
        EndBattle();
        in.reset();
        RestoreFixtureWorld();
    }
    Ship* S(int side, int index) { return game.world.ships[side][index]; }

    std::unique_ptr<InDataFolder> in;
    engine::UiHost saved;
    Holder holder;
    platform::Surface screen { 640, 480 };
};

// The amber of the atlas's pips, in the 16-bit picture.
constexpr uint16_t kPipColour = (240 >> 3) << 11 | (176 >> 2) << 5 | (64 >> 3);

// Pips drawn in the column at x: each is 5 pixels down, its first row one below the column's top.
int PipsAt(const platform::Surface& big, int x)
{
    int n = 0;
    // Samples one pixel in the first row of each of four possible pips, at y 40, 45, 50 and 55, so
    // the result runs from 0 to 4.
    for (int k = 0; k < 4; ++k)
        n += big.GetPixel(x + 6, 40 + 5 * k) == kPipColour ? 1 : 0;
    return n;
}

// Clears every ship state that puts an icon on the name plate.
void ClearStatus(Ship& s)
{
    s.makingSmoke = 0;
    s.searchlightsOn = 0;
    s.illuminating = 0;
    s.fallingBehind = 0;
    s.steeringDamage = 0;
    s.transportTask = 0;
}

// Whether the name plate shows the atlas icon spanning x left..right first in its row.
bool ShowsIconFirst(const platform::Surface& third, const platform::Surface& atlas, int left, int right)
{
    // Counts the opaque pixels compared. If the atlas area were wholly transparent, no pixel could
    // differ, and the zero count keeps that from passing as a match.
    int drawn = 0;
    for (int y = 219; y < 228; ++y) {
        for (int x = left; x <= right; ++x) {
            uint16_t p = atlas.GetPixel(x, y);
            if (p == 0)
                continue; // transparent
            // The icon's left edge maps to x 3 and atlas row 219 to y 10 of the name plate. With
            // left 33, atlas pixel (35, 220) is compared with plate pixel (5, 11).
            if (third.GetPixel(3 + x - left, 10 + y - 219) != p)
                return false;
            ++drawn;
        }
    }
    return drawn > 0;
}

// Walks the size of the first picture, so the second must be at least as large. The caller creates
// its copy with the same width and height.
bool SamePicture(const platform::Surface& a, const platform::Surface& b)
{
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.GetPixel(x, y) != b.GetPixel(x, y))
                return false;
        }
    }
    return true;
}

// The raw saved-game stream of the battle as it stands.
std::string SavedStream()
{
    FILE* file = tmpfile();
    // EXPECT is used because ASSERT cannot return from a function that yields a value. The check
    // below then leaves with an empty string if there is no file.
    EXPECT_TRUE(file && WriteSavedGame(file, "tags"));
    if (!file)
        return {};
    // A stream open for both writing and reading needs a flush or a reposition between the two.
    fflush(file);
    // The position after the write serves as the length of the stream, so it must be read before
    // the rewind.
    std::string bytes(static_cast<size_t>(ftell(file)), '\0');
    rewind(file);
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    return bytes;
}

} // namespace

TEST_F(TagsTest, StatusIconsFollowTheShipAndOwnOnlyOnesStayOffEnemyTags)
{
    GameWorld& w = game.world;
    platform::Surface atlas;
    ASSERT_TRUE(engine::UiLoadBitmap("DataTags\\Ships.bmp", atlas));
    // Each row sets one state on an otherwise cleared ship. The searchlight and illuminating rows
    // share the icon at 44 to 54. Slowing, a jammed rudder and the transport task show on own tags
    // but not on enemy ones, and a transport task of -1 shows on neither.
    struct Case {
        const char* name;
        std::function<void(Ship&)> set;
        int left, right; // the icon in the atlas
        bool onOwn, onEnemy;
    } cases[] = {
        { "making smoke", [](Ship& s) { s.makingSmoke = 1; }, 33, 43, true, true },
        { "searchlight on", [](Ship& s) { s.searchlightsOn = 1; }, 44, 54, true, true },
        { "illuminating", [](Ship& s) { s.illuminating = 1; }, 44, 54, true, true },
        { "slowing its division", [](Ship& s) { s.fallingBehind = 1; }, 22, 32, true, false },
        { "rudder jammed", [](Ship& s) { s.steeringDamage = 30; }, 68, 83, true, false },
        { "carrying the transport task", [](Ship& s) { s.transportTask = 1; }, 3, 21, true, false },
        { "transport task delivered", [](Ship& s) { s.transportTask = -1; }, 3, 21, false, false },
    };
    for (bool own : { true, false }) {
        Ship* ship = S(own ? w.playerSide : 1 - w.playerSide, 0);
        ASSERT_TRUE(ship);
        // The highest level these tests use. With the enemy recognised this well, an icon missing
        // from its tag comes from the ownership rule and not from poor sighting.
        w.visibleToPlayer[ship->side][ship->index] = 4;
        TAG* t = TagOf(*ship);
        ASSERT_TRUE(t && t->loaded);
        for (const Case& c : cases) {
            ClearStatus(*ship);
            t->Update(*ship);
            // The plate without icons is copied to a surface of its own, because the next Update
            // composes into the same third surface again.
            platform::Surface plain(t->third.Width(), t->third.Height());
            plain.BltFast(0, 0, t->third, nullptr, 0);
            c.set(*ship);
            t->Update(*ship);
            bool expected = own ? c.onOwn : c.onEnemy;
            EXPECT_EQ(ShowsIconFirst(t->third, atlas, c.left, c.right), expected)
                << c.name << (own ? " own" : " enemy");
            // Finding no icon in the first place is not enough, since it could have been drawn
            // elsewhere. The whole plate must equal the one composed with no status set.
            if (!expected) {
                EXPECT_TRUE(SamePicture(t->third, plain)) << c.name << (own ? " own" : " enemy");
            }
        }
        ClearStatus(*ship);
    }
}

TEST_F(TagsTest, BigTagsWithEveryStatusMatchTheirGolden)
{
    GameWorld& w = game.world;
    // Gives the pixels that the tags leave untouched a known colour in the golden picture.
    screen.Fill(0x18E3);
    int row = 0;
    for (Ship* ship : { S(w.playerSide, 0), S(1 - w.playerSide, 0) }) {
        ASSERT_TRUE(ship);
        w.visibleToPlayer[ship->side][ship->index] = 4;
        ship->makingSmoke = 1;
        ship->searchlightsOn = 1;
        ship->fallingBehind = 1;
        ship->steeringDamage = 30;
        ship->transportTask = 1;
        TAG* t = TagOf(*ship);
        ASSERT_TRUE(t && t->loaded);
        t->Update(*ship);
        t->BltTag(screen, 4, 4 + 75 * row, 2);
        ++row;
        // The tag is already on the screen surface, so clearing the ship now does not change the
        // picture.
        ClearStatus(*ship);
    }
    EXPECT_TRUE(goldenframe::MatchesGoldenFrame(screen, "tags/status_icons"));
}

// Two streams are written, each with a single status set, and both before the first load because
// loading replaces the battle. Each is then read back, and the icon has to follow from the loaded
// ship alone.
TEST_F(TagsTest, StatusIconsComeBackWithALoadedGame)
{
    GameWorld& w = game.world;
    platform::Surface atlas;
    ASSERT_TRUE(engine::UiLoadBitmap("DataTags\\Ships.bmp", atlas));
    Ship* ship = S(w.playerSide, 0);
    ASSERT_TRUE(ship);
    w.visibleToPlayer[ship->side][ship->index] = 4;
    ClearStatus(*ship);
    ship->fallingBehind = 1;
    std::string slowing = SavedStream();
    ship->fallingBehind = 0;
    ship->transportTask = 1;
    std::string carrying = SavedStream();
    // The live ship ends with neither status, so an icon seen after a load must have come from the
    // stream.
    ship->transportTask = 0;
    struct Case {
        const std::string* stream;
        int left, right;
        uint8_t fallingBehind;
        int8_t transportTask;
    } cases[] = { { &slowing, 22, 32, 1, 0 }, { &carrying, 3, 21, 0, 1 } };
    for (const Case& c : cases) {
        ASSERT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(c.stream->data()), c.stream->size()));
        // The ship is looked up again after the load instead of using the earlier pointer, as the
        // battle has been read anew. Its sighting level and its tag are set and fetched again for
        // the same reason.
        Ship* loaded = S(w.playerSide, 0);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->fallingBehind, c.fallingBehind);
        EXPECT_EQ(loaded->transportTask, c.transportTask);
        w.visibleToPlayer[loaded->side][loaded->index] = 4;
        TAG* t = TagOf(*loaded);
        ASSERT_TRUE(t && t->loaded);
        t->Update(*loaded);
        EXPECT_TRUE(ShowsIconFirst(t->third, atlas, c.left, c.right)) << c.left;
    }
}

TEST_F(TagsTest, ComposedTagsMatchTheirGoldens)
{
    GameWorld& w = game.world;
    Ship* own = S(w.playerSide, 0);
    Ship* enemy = S(1 - w.playerSide, 0);
    ASSERT_TRUE(own && enemy);
    screen.Fill(0x18E3);
    int row = 0;
    // One row for each sighting level of the enemy, at y 4, 79 and 154, with three forms of the
    // tag side by side. The own ship follows in row 3 at y 229, so row must keep its value after
    // the loop.
    for (int level : { 1, 2, 3 }) {
        w.visibleToPlayer[enemy->side][enemy->index] = level;
        TAG* t = TagOf(*enemy);
        ASSERT_TRUE(t && t->loaded);
        t->Update(*enemy);
        t->BltTag(screen, 4, 4 + 75 * row, 1);
        t->BltTag(screen, 70, 4 + 75 * row, 3);
        t->BltTag(screen, 170, 4 + 75 * row, 2);
        ++row;
    }
    w.visibleToPlayer[own->side][own->index] = 4;
    TAG* t = TagOf(*own);
    t->Update(*own);
    t->BltTag(screen, 4, 4 + 75 * row, 1);
    t->BltTag(screen, 70, 4 + 75 * row, 3);
    t->BltTag(screen, 170, 4 + 75 * row, 2);
    EXPECT_TRUE(goldenframe::MatchesGoldenFrame(screen, "tags/composed"));
}

TEST_F(TagsTest, PipsCountTheShipsAimingAtTheTarget)
{
    GameWorld& w = game.world;
    Ship* enemy = S(1 - w.playerSide, 0);
    w.visibleToPlayer[enemy->side][enemy->index] = 3;
    int own = w.shipCount[w.playerSide];
    // A single ship aiming draws no pip at all. From two on there is one pip for each ship, four
    // to a column, so six ships give 4 and 2.
    struct Case {
        int aiming;
        int firstColumn, secondColumn; // pips drawn in each column
    } cases[] = { { 1, 0, 0 }, { 2, 2, 0 }, { 3, 3, 0 }, { 6, 4, 2 } };
    // The one-ship duel has one own ship; the others are stand-ins filling the table for the count.
    std::vector<std::unique_ptr<Ship>> extra;
    std::vector<Ship*> slots; // the battle's own (unused) ships, put back afterwards
    for (int i = own; i < 6; ++i) {
        slots.push_back(w.ships[w.playerSide][i]);
        extra.push_back(std::make_unique<Ship>());
        extra.back()->inUse = 1;
        w.ships[w.playerSide][i] = extra.back().get();
    }
    int savedCount = w.shipCount[w.playerSide];
    w.shipCount[w.playerSide] = 6;
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i)
            w.ships[w.playerSide][i]->mainTargets[0] = i < c.aiming ? enemy : nullptr;
        TAG* t = TagOf(*enemy);
        t->Update(*enemy);
        EXPECT_EQ(PipsAt(t->big, 126), c.firstColumn) << c.aiming;
        EXPECT_EQ(PipsAt(t->big, 146), c.secondColumn) << c.aiming;
    }
    for (int i = own; i < 6; ++i)
        w.ships[w.playerSide][i] = slots[i - own];
    w.shipCount[w.playerSide] = savedCount;
}

TEST_F(TagsTest, TheRightButtonTogglesTheTagUnderIt)
{
    GameWorld& w = game.world;
    Ship* enemy = S(1 - w.playerSide, 0);
    w.visibleToPlayer[enemy->side][enemy->index] = 3;
    TAG* t = TagOf(*enemy);
    // No frame has placed the tag yet, so its corner is set by hand. The press at (210, 110) then
    // falls 10 pixels inside it.
    t->screenX = 200;
    t->screenY = 100;
    ToggleTagAt(210, 110);
    EXPECT_TRUE(t->expanded);
    EXPECT_FLOAT_EQ(holder.holdOff, 1.0f);
    ToggleTagAt(210, 110);
    EXPECT_TRUE(t->expanded) << "one toggle per press";
    DrawShipTags(screen, 0.05f, 0, 0); // the button is up: the latch clears and the big tag goes
    EXPECT_FALSE(t->expanded);
    holder.right = true;
    // Uses the tag's current corner, since the frame drawn in between may have placed it somewhere
    // else.
    ToggleTagAt(t->screenX + 5, t->screenY + 5);
    EXPECT_TRUE(t->expanded);
    DrawShipTags(screen, 0.05f, 0, 0);
    EXPECT_TRUE(IsBigTagShown()) << "held open while the button is down";
    holder.right = false;
    DrawShipTags(screen, 0.05f, 0, 0);
    EXPECT_FALSE(IsBigTagShown());
    // A press on no tag closes the one open.
    t->expanded = true;
    int sounds = holder.sounds;
    // The last frame ran with the button up, so the latch is clear and this press counts. It lands
    // 100 pixels from the tag's corner in both directions.
    ToggleTagAt(t->screenX + 100, t->screenY + 100);
    EXPECT_FALSE(t->expanded);
    EXPECT_EQ(holder.sounds, sounds + 1);
}

// Ships whose models are the scene's own, on the 3D layer's null back end (picking runs on the CPU).
TEST(ShipPicking, FindsTheShipUnderAPixelAndNoneOverTheSea)
{
    if (!UseGamedataWorld()) {
        RestoreFixtureWorld();
        GTEST_SKIP() << "the generated data set is not built";
    }
    InDataFolder in(testsupport::GamedataPath(""));
    Engine3DSettings settings;
    settings.screenX = 640;
    settings.screenY = 480;
    settings.viewport = Rect { 0, 0, 640, 320 };
    settings.viewDistance = 20000.0f;
    settings.backend = rm::BackendKind::Null;
    auto engine = std::make_unique<Engine3D>();
    ASSERT_TRUE(engine->Init(settings));
    {
        // The inner block ends the battle and destroys the camera while the engine still exists.
        // The engine itself is reset only afterwards.
        auto camera = std::make_unique<CAMERA>();
        engine->SetCameraFrame(camera->Frame());
        ASSERT_TRUE(game.world.LoadScenario("Scenarios\\Tests\\Gunnery Duel.scn"));
        SetUpBattle();
        GameWorld& w = game.world;
        Ship* bb = w.ships[0][0];
        // Picking needs a real model in the scene, so the test stops here if the ship has none.
        ASSERT_NE(dynamic_cast<SPATIALOBJECT*>(bb->GetCurrentLOD()), nullptr) << "a drawn model";
        // The eye 300 m straight above the ship, looking down on its deck.
        Vec3 at = bb->GetPosition();
        camera->type = CAM_FIXED;
        camera->fixedView.position = rm::operator+(at, Vec3 { 0.0f, 300.0f, 0.0f });
        camera->fixedView.heading = 0.0f;
        camera->fixedView.pitch = -90.0f;
        camera->gliding = 0;
        w.visibleToPlayer[0][0] = 4;
        camera->Update(0.05f);
        // Culling runs after the camera has been placed and before the pick. The check below
        // confirms that it left the ship's model in the scene.
        camera->CullShipVisuals();
        ASSERT_TRUE(GetScene()->Contains(bb->GetCurrentLOD()));
        rm::Vec4 p;
        ASSERT_TRUE(engine->viewport->Transform(at, p));
        // The transform gives homogeneous coordinates, so x and y become pixels only after
        // division by w.
        int x = static_cast<int>(p.x / p.w), y = static_cast<int>(p.y / p.w);
        EXPECT_EQ(GetPickedShip3d(x, y), bb);
        EXPECT_EQ(PickShipIndex(x, y, 0), 0);
        EXPECT_EQ(GetPickedShip3d(5, 5), nullptr) << "the sky";
        // Indices of a side run from 0 to kShipsPerSide - 1, so kShipsPerSide itself means that no
        // ship was found.
        EXPECT_EQ(PickShipIndex(5, 300, 0), kShipsPerSide);
        EndBattle();
    }
    engine.reset();
    RestoreFixtureWorld();
}
