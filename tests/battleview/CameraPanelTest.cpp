// The camera control panel driven as a framework screen with a scripted cursor and button,
// the keys, and the panel's art against its element table.

#include "CameraFixture.h"
#include "engine/UiHost.h"
#include "platform/KeyCodes.h"
#include "ships/Ship.h"

#include <cstring>

using namespace cameratest;

namespace {

// The two UI hooks installed in SetUp capture nothing, so the scripted button and cursor live at
// file scope, where the hooks and the tests both reach them.
bool buttonDown = false;
Point cursorAt;

// Counts what the panel asks of the battle screen.
class RecordingHost : public CameraHost {
public:
    void PlayMenuSelectSound() override { ++selects; }
    void PlayRefusalSound() override { ++refusals; }
    int selects = 0;
    int refusals = 0;
};

class CameraPanelTest : public CameraFixture {
protected:
    // The base SetUp clears the camera host, so it must run before the recording host is
    // installed. The UI host is copied before its hooks are replaced, so that TearDown can put it
    // back. The panel screen is reached by reference and outlives a test, hence its surfaces and
    // element states are reset here. The closing RunPanel gives the panel one frame with the
    // button up before the first press.
    void SetUp() override
    {
        CameraFixture::SetUp();
        saved = engine::Ui();
        engine::Ui().leftButtonDown = [] { return buttonDown; };
        engine::Ui().cursor = [] { return cursorAt; };
        engine::Ui().backBuffer = &picture;
        SetCameraHost(&host);
        buttonDown = false;
        Screen& s = CameraPanelScreen();
        Screen::ReleaseSurfaces(s);
        for (int i = 0; i < s.ElementCount(); ++i)
            s.elements[i].state = 0;
        // These three elements start from -1, unlike the states above, which start from 0.
        s.elements[10].handlerData[0] = s.elements[11].handlerData[0] = s.elements[15].handlerData[0] = -1;
        RunPanel();
    }
    void TearDown() override
    {
        // The panel lets go of its surfaces while the test's UI host is still in place. The host
        // pointer is cleared because it points at a member of this fixture, and the base destroys
        // the camera last.
        Screen::ReleaseSurfaces(CameraPanelScreen());
        engine::Ui() = saved;
        SetCameraHost(nullptr);
        CameraFixture::TearDown();
    }
    // A press and release at a screen point, then a frame to redraw.
    void Click(int x, int y)
    {
        cursorAt = Point { x, y };
        buttonDown = true;
        // The panel needs one frame that sees the button down and another that sees it up at the
        // same point; without the second, the next Click would not begin with a fresh press.
        RunPanel();
        buttonDown = false;
        RunPanel();
    }
    ScreenElement& E(int index) { return CameraPanelScreen().elements[index]; }

    engine::UiHost saved;
    RecordingHost host;
    platform::Surface picture { 640, 480 };
};

} // namespace

TEST_F(CameraPanelTest, TheRecordPassesTheStartUpCheck)
{
    EXPECT_TRUE(Screen::CheckTable(CameraPanelScreen(), "camera control panel"));
}

TEST_F(CameraPanelTest, OpeningOneRowClosesTheOthers)
{
    Click(590, 70); // speed button
    // The low bit of the state tells whether the row is open; the rest picks the icon of the
    // closed button. Testing the remainder keeps the check independent of the speed shown.
    EXPECT_EQ(E(1).state % 2, 1);
    EXPECT_EQ(w.subPopup, 3);
    Click(590, 290); // tag mode button
    EXPECT_EQ(E(12).state % 2, 1);
    EXPECT_EQ(E(1).state % 2, 0) << "the speed row closed";
    EXPECT_EQ(w.subPopup, 4);
    Click(590, 200); // camera selection
    EXPECT_EQ(E(7).state, 1);
    EXPECT_EQ(E(12).state % 2, 0);
    EXPECT_EQ(w.subPopup, 5);
}

TEST_F(CameraPanelTest, TheSpeedRowPausesAndSetsTheSpeed)
{
    w.paused = 0;
    RunPanel();
    // Closed states are even: 0 is the pause icon, and a running game shows twice the speed plus
    // two. Speed 0 gives 2 here, and speed 2 gives 6 further down.
    EXPECT_EQ(E(1).state, 2) << "NORMAL";
    Click(590, 70);
    Click(320, 75); // pause
    EXPECT_EQ(w.paused, 1);
    // The choice changes the world at once, but the button takes its new icon on a later run of
    // the panel, so one more frame comes before the state is read.
    RunPanel();
    EXPECT_EQ(E(1).state, 0) << "the pause icon";
    Click(590, 70);
    Click(480, 75); // the fourth choice: FASTER
    // Choosing a speed also ends the pause, with no separate click for it.
    EXPECT_EQ(w.paused, 0);
    EXPECT_EQ(w.gameSpeed, 2);
    RunPanel();
    EXPECT_EQ(E(1).state, 6);
    EXPECT_EQ(w.subPopup, 0);
    EXPECT_GE(host.selects, 2);
}

TEST_F(CameraPanelTest, TheTagRowSetsTheTagMode)
{
    Click(590, 290);
    Click(420, 290);
    EXPECT_EQ(w.dataTagMode, 0);
    RunPanel();
    EXPECT_EQ(E(12).state, 0);
    Click(590, 290);
    Click(470, 290);
    EXPECT_EQ(w.dataTagMode, 1);
}

TEST_F(CameraPanelTest, CameraChoicesAndRefusals)
{
    // With no enemy visible to the player there is nothing to orbit, which is what makes the next
    // choice a refused one.
    for (int i = 0; i < kShipsPerSide; ++i)
        w.visibleToPlayer[1][i] = 0;
    Click(590, 200);
    Click(320, 200); // orbit view without any target
    EXPECT_EQ(host.refusals, 1);
    EXPECT_EQ(camera->type, CAM_OWNSHIP);
    EXPECT_EQ(E(7).state, 1) << "a refused choice leaves the row open";
    Click(430, 200); // overhead
    EXPECT_EQ(camera->type, CAM_OVERHEAD);
    EXPECT_EQ(E(7).state, 0) << "the row closes";
    RunPanel();
    // This button's state only tells open from closed, so the icon for the current camera is
    // chosen by moving the source rectangle of state 0.
    EXPECT_EQ(E(7).rects[0].left, 109) << "the overhead icon";
    Click(590, 200);
    Click(480, 200); // behind view
    EXPECT_EQ(camera->type, CAM_SHIPVIEW);
    EXPECT_EQ(camera->subMode, SHIPVIEW_BEHIND);
}

TEST_F(CameraPanelTest, TogglesAndTheGreyedScrollButtons)
{
    Click(590, 130); // free camera
    EXPECT_EQ(camera->type, CAM_FREE);
    Click(590, 130);
    EXPECT_EQ(camera->type, CAM_OWNSHIP);
    // Only a change is checked, so the test does not depend on which framing the battle starts
    // with.
    int framing = camera->divisionFraming;
    Click(590, 165);
    EXPECT_NE(camera->divisionFraming, framing);
    Click(590, 255);
    EXPECT_EQ(camera->autocam, 0);
    // Overhead keeps no target list: both scroll buttons grey and refuse.
    camera->SetMode(CAM_OVERHEAD, 3);
    camera->Update(0.05f);
    RunPanel();
    EXPECT_EQ(E(10).state, 2);
    Click(590, 230);
    EXPECT_EQ(host.refusals, 1);
}

TEST_F(CameraPanelTest, TheOffButtonHidesThePanelOnTheSixthDraw)
{
    // The press is scripted by hand because Click would run two frames without a look in between.
    // The frame with the button down is the first draw, the checks for i from 0 to 4 follow draws
    // one to five, and the last pass of the loop makes the sixth.
    cursorAt = Point { 590, 100 };
    buttonDown = true;
    RunPanel();
    buttonDown = false;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(camera->panelShown, 1) << i;
        RunPanel();
    }
    EXPECT_EQ(camera->panelShown, 0);
    TogglePanel();
    EXPECT_EQ(camera->panelShown, 1) << "F3 brings it back";
}

TEST_F(CameraFixture, KeysMoveTheOffsetsFasterWithModifiersAndNotDuringAGlide)
{
    uint8_t keys[256] = {};
    keys[platform::DIK_UP] = 1;
    camera->SetMode(CAM_FREE, 3);
    // At heading 0 forward is along +z, so the whole step shows up in one coordinate.
    camera->heading = 0.0f;
    camera->KeyboardControl(keys, 0.03f);
    EXPECT_FLOAT_EQ(camera->freeOffset.position.z, 20.0f);
    keys[platform::DIK_LCONTROL] = 1;
    camera->KeyboardControl(keys, 0.03f);
    // The offset accumulates: the plain step of 20 stays, and the second call adds 20 x 16 = 320,
    // for 340 in all.
    EXPECT_FLOAT_EQ(camera->freeOffset.position.z, 20.0f + 320.0f) << "control: 16 times";
    std::memset(keys, 0, sizeof keys);
    keys[platform::DIK_PRIOR] = 1;
    keys[platform::DIK_RIGHT] = 1;
    camera->KeyboardControl(keys, 0.03f);
    EXPECT_FLOAT_EQ(camera->freeOffset.position.y, 5.0f);
    EXPECT_FLOAT_EQ(camera->freeOffset.heading, 1.0f);

    camera->SetMode(CAM_OWNSHIP, 3);
    camera->StartGlide(2.0f);
    Vec3 before = camera->ownShipOffset.position;
    keys[platform::DIK_UP] = 1;
    camera->KeyboardControl(keys, 0.03f);
    EXPECT_FLOAT_EQ(camera->ownShipOffset.position.x, before.x) << "a glide holds the offsets";
    EXPECT_FLOAT_EQ(camera->ownShipOffset.position.z, before.z);

    std::memset(keys, 0, sizeof keys);
    keys[platform::DIK_A] = 1;
    camera->KeyboardControl(keys, 0.03f);
    EXPECT_EQ(camera->autocam, 0);
    // The key is lifted first, or the next call would toggle autocam again.
    keys[platform::DIK_A] = 0;
    keys[platform::DIK_F] = 1;
    camera->KeyboardControl(keys, 0.03f);
    EXPECT_EQ(camera->type, CAM_FREE);
    // F is still set in the array and toggles once more, so a key counts on each call, with no
    // memory of having been held.
    camera->KeyboardControl(keys, 0.03f);
    EXPECT_EQ(camera->type, CAM_OWNSHIP);
}

TEST(CameraPanelArt, EveryRectangleLiesInsideItsBitmap)
{
    battletest::InDataFolder in(testsupport::GamedataPath(""));
    if (!in.ok)
        GTEST_SKIP() << "the generated data set is not built";
    Screen& s = CameraPanelScreen();
    for (int i = 0; i < s.ElementCount(); ++i) {
        const ScreenElement& e = s.elements[i];
        platform::Surface bitmap;
        ASSERT_TRUE(engine::UiLoadBitmap(std::string(s.folder) + e.bitmap, bitmap)) << e.bitmap;
        // An element may use fewer than the maximum number of states; a left edge of -1 ends its
        // list.
        for (int k = 0; k < ScreenElement::kMaxStates && e.rects[k].left != -1; ++k) {
            const Rect& r = e.rects[k];
            // Right and bottom edges are exclusive, so they may equal the bitmap's size.
            EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= bitmap.Width() && r.bottom <= bitmap.Height())
                << e.name << " state " << k;
        }
    }
    platform::Surface modes;
    ASSERT_TRUE(engine::UiLoadBitmap("CameraViewer\\Cam_Modes.bmp", modes));
    EXPECT_EQ(modes.Width(), 541);
    EXPECT_EQ(modes.Height(), 63);
}
