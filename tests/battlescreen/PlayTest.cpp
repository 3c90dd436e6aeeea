// A battle played as a player plays it, in the program as it starts up, on the
// null video and 3D back ends. What the player sees is checked through the
// state the screen keeps: the camera's type and pose, the tags, the panels'
// orders, the clock's hands.
#include "PlayFixture.h"
#include "battle/SavedGame.h"
#include "battleview/Clock.h"
#include "battleview/Tags.h"
#include "divisions/Division.h"
#include "panels/PanelServices.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace battleplay;

namespace {

TEST_F(BattlePlay, EveryCameraTypeFromThePanelAndTheKeys)
{
    ASSERT_NE(CameraListHead(), nullptr);
    CAMERA& c = Camera();
    EXPECT_EQ(c.panelShown, 1);
    const Ship* s = PanelFrame::SelectedShip();
    ASSERT_NE(s, nullptr);

    // The camera selection row: each choice, then the glide to its view.
    struct Choice {
        const char* name;
        int x;
        int type, subMode;
    };
    const Choice choices[] = {
        { "overhead", kRowX[2], CAM_OVERHEAD, -1 },
        { "behind", kRowX[3], CAM_SHIPVIEW, SHIPVIEW_BEHIND },
        { "orbit", kRowX[0], CAM_SHIPVIEW, SHIPVIEW_ORBIT },
        { "target", kRowX[1], CAM_SHIPVIEW, SHIPVIEW_TARGET },
        { "own ship", kRowX[4], CAM_OWNSHIP, -1 },
    };
    for (const Choice& choice : choices) {
        SCOPED_TRACE(choice.name);
        Click(kPanelX, kCameraY);
        EXPECT_EQ(w.subPopup, 5) << "the row is open";
        Click(choice.x, kCameraY);
        EXPECT_EQ(c.type, choice.type);
        if (choice.subMode >= 0) {
            EXPECT_EQ(c.subMode, choice.subMode);
        }
        EXPECT_EQ(w.subPopup, 0) << "a choice closes the row";
        Frame(60);
        const Vec3 eye = c.GetPosition();
        EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z));
        if (choice.type == CAM_OVERHEAD) {
            EXPECT_NEAR(c.GetPitch(), 270.0f, 0.5f) << "looking straight down";
            EXPECT_GT(eye.y, s->GetPosition().y + 100.0f);
        }
        if (choice.subMode == SHIPVIEW_BEHIND) {
            const Vec3 ahead = UnitOfHeading(s->GetHeading());
            const Vec3 from = s->GetPosition();
            EXPECT_LT((eye.x - from.x) * ahead.x + (eye.z - from.z) * ahead.z, 0.0f) << "astern of the ship";
        }
    }

    // F takes the free camera, which the arrows fly and turn; F again goes back.
    Tap(DIK_F);
    ASSERT_EQ(c.type, CAM_FREE);
    const Vec3 before = c.GetPosition();
    const float heading = c.GetHeading();
    Hold(DIK_UP, 10);
    const Vec3 ahead = UnitOfHeading(heading);
    const Vec3 after = c.GetPosition();
    EXPECT_GT((after.x - before.x) * ahead.x + (after.z - before.z) * ahead.z, 100.0f);
    Hold(DIK_LEFT, 10);
    EXPECT_LT(SignedAngleDifference(c.GetHeading(), heading), -5.0f);
    Tap(DIK_F);
    EXPECT_EQ(c.type, CAM_OWNSHIP);

    // Z frames the division or the ship, A switches the event camera; F3 hides and shows the panel.
    const int framing = c.divisionFraming;
    Tap(DIK_Z);
    EXPECT_NE(c.divisionFraming, framing);
    const int autocam = c.autocam;
    Tap(DIK_A);
    EXPECT_NE(c.autocam, autocam);
    Tap(DIK_F3);
    EXPECT_EQ(c.panelShown, 0);
    Tap(DIK_F3);
    EXPECT_EQ(c.panelShown, 1);
}

TEST_F(BattlePlay, ThePanelsClockRunsWithTheBattle)
{
    // Unpaused from the panel's speed row, FAST.
    Click(kPanelX, kSpeedY);
    Click(kRowX[2], kSpeedY);
    EXPECT_EQ(w.paused, 0);
    EXPECT_EQ(w.gameSpeed, 1);
    Frame(40);
    EXPECT_EQ(CLOCK::LastSecond(), static_cast<int>(w.seconds));
    EXPECT_EQ(CLOCK::LastMinute(), w.minutes);
}

TEST_F(BattlePlay, EventCutsPostTheirLinesOnTheTicker)
{
    CAMERA& c = Camera();
    Click(kPanelX, kSpeedY);
    Click(kRowX[4], kSpeedY);
    ASSERT_EQ(w.gameSpeed, 3);
    const int before = c.type;
    int frames = 0;
    while (c.type != CAM_EVENT && frames < 4000 && !w.battleOver) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(c.type, CAM_EVENT) << "no cut in " << frames << " frames";
    EXPECT_GE(c.eventSlot, 0);
    ASSERT_NE(TickerHead(), nullptr);
    EXPECT_NE(std::strstr(TickerHead()->text, " fires at the "), nullptr) << TickerHead()->text;
    // The cut ends by itself and gives back the camera it took.
    for (int i = 0; i < 2000 && c.type == CAM_EVENT; ++i)
        Frame();
    EXPECT_EQ(c.type, before);
}

TEST_F(BattlePlay, TagsFollowTheCursorAndTheRightButton)
{
    // ALL from the tag row.
    Click(kPanelX, kTagY);
    Click(kTagRowX[1], kTagY);
    EXPECT_EQ(w.dataTagMode, 1);
    Frame(2);
    ASSERT_GT(TagCellCount(), 0);
    const TagCellInfo cell = TagCell(0);
    // Held on a tag, the right button shows its big tag; let go, it is gone.
    InjectMouseMove(cell.x + 10, cell.y + 10);
    InjectMouseButton(1, true);
    Frame(2);
    EXPECT_TRUE(cell.tag->expanded);
    EXPECT_TRUE(IsBigTagShown());
    InjectMouseButton(1, false);
    Frame(2);
    EXPECT_FALSE(cell.tag->expanded);
    EXPECT_FALSE(IsBigTagShown());

    // CURSOR: no tag until the cursor rests on a ship long enough for a pick.
    Click(kPanelX, kTagY);
    Click(kTagRowX[0], kTagY);
    EXPECT_EQ(w.dataTagMode, 0);
    // The own-ship view settles after its glide; the battle is paused.
    Frame(60);
    int x = 0, y = 0;
    Ship* own = ShipInView(w.playerSide, x, y);
    ASSERT_NE(own, nullptr) << "an own ship in the view";
    InjectMouseMove(x, y);
    Frame(13);
    ASSERT_NE(own->tag, nullptr);
    EXPECT_TRUE(own->tag->hovered);
    // A left click on it is taken by the pick: the press goes no further.
    EXPECT_EQ(PickShipIndex(x, y, w.playerSide), own->index);
    InjectMouseButton(0, true);
    Frame();
    EXPECT_GT(game.clickLatch, 0.0f);
    InjectMouseButton(0, false);
    Frame();
    EXPECT_EQ(game.clickLatch, 0.0f);
}

TEST_F(BattlePlay, DivisionOrdersDataPagesAndAllShips)
{
    Ship* s = PanelFrame::SelectedShip();
    ASSERT_NE(s, nullptr);
    DIVISION_C* d = panels::DivisionOf(s);
    ASSERT_NE(d, nullptr);
    Ship* members[14];
    const int count = panels::DivisionMembers(s, members);
    ASSERT_GE(count, 2);

    // Steering: to starboard by five degrees more, executed; a knot more.
    Tap(DIK_N);
    ASSERT_EQ(Panels().openPanelId, kPanelDivisionNavigation);
    const float heading = d->GetOrderedHeading();
    const float speed = d->GetOrderedSpeed();
    Click(140, 418);
    for (int i = 0; i < 5; ++i)
        Click(205, 380);
    EXPECT_NEAR(SignedAngleDifference(d->GetOrderedHeading(), heading), 5.0f, 0.01f);
    Click(230, 390);
    EXPECT_TRUE(d->IsTurnLocked());
    Click(384, 464);
    EXPECT_NEAR((d->GetOrderedSpeed() - speed) * 3600.0f / 1852.0f, 1.0f, 0.01f);

    // Main guns: high explosive, ranged targeting, for the whole division.
    Tap(DIK_M);
    ASSERT_EQ(Panels().openPanelId, kPanelDivisionMainGuns);
    Click(65, 383);
    Click(200, 430);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(members[i]->mainAmmunition, 0) << members[i]->name;
        EXPECT_EQ(members[i]->mainTargetMode, 1) << members[i]->name;
    }
    // Illumination is a night's: refused by day.
    Tap(DIK_I);
    EXPECT_EQ(Panels().openPanelId, kPanelDivisionMainGuns);

    // Each data page opens on its key and is drawn.
    struct Page {
        uint8_t key;
        int id;
    };
    const Page pages[] = { { DIK_U, kPageCrewDamage }, { DIK_V, kPagePropulsion }, { DIK_G, kPageMainGuns },
        { DIK_R, kPageSecondaryGuns }, { DIK_O, kPageTorpedoes }, { DIK_E, kPageIllumination } };
    for (const Page& p : pages) {
        Tap(p.key);
        EXPECT_EQ(Panels().openPanelId, p.id) << p.id;
        EXPECT_EQ(game.panelDirty, 0) << p.id;
    }

    // All Ships: while it is open the tags' name plates carry the ships' states.
    Ship* enemy = w.ships[1 - w.playerSide][0];
    ASSERT_NE(enemy, nullptr);
    enemy->state = SHIPSTATE_OUT_OF_ACTION;
    Tap(DIK_F5);
    ASSERT_EQ(game.redirect, 1);
    ASSERT_NE(enemy->tag, nullptr);
    TAG* tag = enemy->tag;
    tag->Update(*enemy);
    const std::vector<uint16_t> open(
        tag->third.Pixels(), tag->third.Pixels() + tag->third.Height() * tag->third.Pitch() / 2);
    Tap(DIK_SPACE);
    EXPECT_EQ(game.redirect, 0);
    tag->Update(*enemy);
    const std::vector<uint16_t> closed(
        tag->third.Pixels(), tag->third.Pixels() + tag->third.Height() * tag->third.Pitch() / 2);
    EXPECT_NE(open, closed) << "the state line shows only while All Ships is open";
    enemy->state = SHIPSTATE_NORMAL;
}

TEST_F(BattlePlay, DivisionIlluminationAtNight)
{
    FinishBattle(true);
    StartBattle([] { return World().LoadScenario("Scenarios\\Tests\\Night Torpedo Attack.scn"); });
    Ship* s = PanelFrame::SelectedShip();
    ASSERT_NE(s, nullptr);
    // Searchlights switched on, on the nearest in range, for the division.
    Tap(DIK_I);
    ASSERT_EQ(Panels().openPanelId, kPanelDivisionIllumination);
    const uint8_t on = s->searchlightsOn;
    Click(284, 420);
    EXPECT_NE(s->searchlightsOn, on);
    if (!s->searchlightsOn)
        Click(284, 420);
    Click(134, 437);
    EXPECT_EQ(s->searchlightTargetMode, 1);
}

TEST_F(BattlePlay, ALoadedBattleFindsTheCameraAsItWasSaved)
{
    CAMERA* c = &Camera();
    Click(kPanelX, kCameraY);
    Click(kRowX[2], kCameraY);
    ASSERT_EQ(c->type, CAM_OVERHEAD);
    Frame(60);
    Hold(DIK_LEFT, 8);
    Hold(DIK_UP, 8);
    const Vec3 eye = c->GetPosition();
    const float heading = c->GetHeading();
    Tap(DIK_Q);
    ASSERT_TRUE(std::filesystem::exists("SavedGames/autosave.tm"));

    // Another camera in the meantime, then the battle left and the save loaded.
    Click(kPanelX, kCameraY);
    Click(kRowX[4], kCameraY);
    FinishBattle(true);
    StartBattle([] { return LoadGame("autosave"); });
    c = &Camera();
    EXPECT_EQ(c->type, CAM_OVERHEAD);
    const Vec3 now = c->GetPosition();
    EXPECT_NEAR(now.x, eye.x, 1.0f);
    EXPECT_NEAR(now.y, eye.y, 1.0f);
    EXPECT_NEAR(now.z, eye.z, 1.0f);
    EXPECT_NEAR(SignedAngleDifference(c->GetHeading(), heading), 0.0f, 0.5f);
    std::filesystem::remove("SavedGames/autosave.tm");
}

} // namespace
