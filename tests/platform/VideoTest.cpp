/*
 * Covers how the 640 x 480 picture is placed in a window, how points map between the two, and how
 * input and presenting behave. The first two tests are pure arithmetic. The others run once per
 * back end and follow one pattern: injected events wait until a pump, which updates the key array,
 * the mouse state and the buffer of key events that the test then reads. Much of the detail
 * concerns taps, where press and release arrive in the same pump and the press must still be seen.
 */
#include "platform/Video.h"

#include "platform/InputDevices.h"
#include "platform/VideoBackend.h"

#include <gtest/gtest.h>

namespace {

// A window size and the rectangle the picture should fill in it; right and bottom are exclusive.
struct FitCase {
    int windowWidth, windowHeight;
    Rect expect;
};

TEST(Video, PictureFitsTheWindowInWholeStepsWhereTheyFitAndKeepsItsAspect)
{
    // In 1920 x 1080 three steps fit the width but only two the height, so the picture is 1280 x
    // 960, with borders of (1920 - 1280) / 2 = 320 and (1080 - 960) / 2 = 60. If not even one step
    // fits, the tighter side sets a fractional scale: 800 x 400 gives a width of 400 * 640 / 480 =
    // 533 and a left border of 133. A window without width gives an empty rectangle.
    const FitCase cases[] = {
        { 640, 480, { 0, 0, 640, 480 } },
        { 1920, 1080, { 320, 60, 1600, 1020 } }, // two steps, centred
        { 1300, 970, { 10, 5, 1290, 965 } }, // two steps with a small border
        { 2560, 1440, { 320, 0, 2240, 1440 } }, // three steps fill the height
        { 320, 240, { 0, 0, 320, 240 } }, // smaller than the picture: scaled down, aspect kept
        { 800, 400, { 133, 0, 666, 400 } }, // wide but short: height decides
        { 500, 1000, { 0, 312, 500, 687 } }, // tall and narrow: width decides
        { 0, 480, { 0, 0, 0, 0 } },
    };
    for (const FitCase& c : cases) {
        Rect r = platform::detail::FitPicture(c.windowWidth, c.windowHeight, 640, 480);
        EXPECT_EQ(r.left, c.expect.left) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(r.top, c.expect.top) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(r.right, c.expect.right) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_EQ(r.bottom, c.expect.bottom) << c.windowWidth << "x" << c.windowHeight;
    }
}

TEST(Video, WindowAndPictureCoordinatesMapBothWays)
{
    // Unscaled, doubled with borders, tripled, and unscaled but shifted by an odd amount.
    for (Rect area :
        { Rect { 0, 0, 640, 480 }, Rect { 320, 60, 1600, 1020 }, Rect { 0, 0, 1920, 1440 }, Rect { 7, 3, 647, 483 } }) {
        for (Point p : { Point { 0, 0 }, Point { 639, 479 }, Point { 320, 240 }, Point { 1, 478 } }) {
            // Only the way from picture to window and back has to be exact. In an enlarged picture
            // several window pixels share one picture pixel, so the opposite round trip can't be.
            Point w = platform::detail::PictureToWindow(area, 640, 480, p);
            Point back = platform::detail::WindowToPicture(area, 640, 480, w.x, w.y);
            EXPECT_EQ(back.x, p.x) << area.left << "," << area.top;
            EXPECT_EQ(back.y, p.y) << area.left << "," << area.top;
        }
    }
    // Points on the black border come to the nearest picture edge.
    Rect area { 320, 60, 1600, 1020 };
    // 5 lies left of the picture's edge at 320, so x is held at 0 instead of going negative.
    Point left = platform::detail::WindowToPicture(area, 640, 480, 5, 500);
    EXPECT_EQ(left.x, 0);
    // 1900 and 1079 are beyond 1600 and 1020, so both coordinates stop at the last pixel, not at
    // 640 and 480.
    Point low = platform::detail::WindowToPicture(area, 640, 480, 1900, 1079);
    EXPECT_EQ(low.x, 639);
    EXPECT_EQ(low.y, 479);
}

// Runs each input test on both back ends: SDL's dummy driver (events go
// through SDL's queue) and the null one (events go straight to the state).
class InputDevicesTest : public testing::TestWithParam<platform::VideoDriver> {
protected:
    // The pump and the flush come last so that events caused by opening the window don't turn up
    // in a test's own readings.
    void SetUp() override
    {
        ASSERT_TRUE(platform::StartVideo(GetParam()));
        ASSERT_TRUE(platform::OpenWindow("Thalassomachia", 640, 480, false));
        platform::PumpEvents();
        platform::FlushKeyEvents();
    }
    void TearDown() override { platform::StopVideo(); }
};

TEST_P(InputDevicesTest, KeysAreIndexedByKeyCodeAndBufferedInOrder)
{
    platform::InjectKey(platform::DIK_LSHIFT, true);
    platform::InjectKey(platform::DIK_6, true);
    platform::InjectKey(platform::DIK_6, false);
    platform::InjectKey(platform::DIK_NUMPADENTER, true);
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_LSHIFT], 0) << "nothing before the pump";
    platform::PumpEvents();
    // This pointer is used again after a later pump, so it must refer to the live array and not to
    // a copy.
    const uint8_t* keys = platform::KeyboardState();
    EXPECT_EQ(keys[platform::DIK_LSHIFT], 0x80);
    EXPECT_EQ(keys[platform::DIK_6], 0x80) << "a tap within one pump is seen by this frame";
    EXPECT_EQ(keys[platform::DIK_NUMPADENTER], 0x80);
    // The two Enter keys have codes of their own, and one must not set the other.
    EXPECT_EQ(keys[platform::DIK_RETURN], 0);
    const platform::KeyEvent expect[] = { { platform::DIK_LSHIFT, true }, { platform::DIK_6, true },
        { platform::DIK_6, false }, { platform::DIK_NUMPADENTER, true } };
    // Unlike the array, the buffer keeps each change, so the tap of DIK_6 appears as a press and
    // then a release.
    for (const platform::KeyEvent& want : expect) {
        platform::KeyEvent got;
        ASSERT_TRUE(platform::ReadKeyEvent(got));
        EXPECT_EQ(got.code, want.code);
        EXPECT_EQ(got.down, want.down);
    }
    platform::KeyEvent none;
    EXPECT_FALSE(platform::ReadKeyEvent(none));
    // The next pump lets the tapped key go; held keys stay down.
    platform::PumpEvents();
    // The release was held back for one pump only.
    EXPECT_EQ(keys[platform::DIK_6], 0);
    EXPECT_EQ(keys[platform::DIK_LSHIFT], 0x80);
}

TEST_P(InputDevicesTest, TapsWithinOnePumpAreSeenOnceAndOneEventAtATimeSeesEachChange)
{
    platform::InjectKey(platform::DIK_P, true);
    platform::InjectKey(platform::DIK_P, false);
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
    platform::PumpEvents();
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_P], 0x80);
    EXPECT_TRUE(platform::MouseButtonDown(0));
    platform::PumpEvents();
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_P], 0);
    EXPECT_FALSE(platform::MouseButtonDown(0));

    // Released in a later pump than pressed: released at once.
    platform::InjectKey(platform::DIK_P, true);
    platform::PumpEvents();
    platform::InjectKey(platform::DIK_P, false);
    platform::PumpEvents();
    // An earlier pump already showed this press, so the release need not wait.
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_P], 0);

    // Pressed again in the pump that would let a tap go: down.
    platform::InjectKey(platform::DIK_P, true);
    platform::InjectKey(platform::DIK_P, false);
    platform::PumpEvents();
    platform::InjectKey(platform::DIK_P, true);
    platform::PumpEvents();
    // The new press cancels the release still owed from the tap. Without that, the held key would
    // read as up.
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_P], 0x80);
    // Lets the key go so that the next steps start with nothing pressed.
    platform::InjectKey(platform::DIK_P, false);
    platform::PumpEvents();

    // The front end takes one event at a time and sees the press and the release apart.
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
    // Handles a single event, so press and release show up in separate calls and nothing is held
    // back.
    ASSERT_TRUE(platform::PumpOneEvent());
    EXPECT_TRUE(platform::MouseButtonDown(0));
    ASSERT_TRUE(platform::PumpOneEvent());
    EXPECT_FALSE(platform::MouseButtonDown(0));
    // Empties the queue, so that a leftover event can't disturb the next step.
    while (platform::PumpOneEvent()) { }

    // A tap held back by a full pump is let go by the next single event, too.
    platform::InjectKey(platform::DIK_Q, true);
    platform::InjectKey(platform::DIK_Q, false);
    platform::PumpEvents();
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_Q], 0x80);
    // The result isn't checked because no event need be waiting; the owed release has to happen
    // all the same.
    platform::PumpOneEvent();
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_Q], 0);
}

TEST_P(InputDevicesTest, BufferKeepsSixtyFourEventsAndDropsLaterOnes)
{
    // 80 events for DIK_A and one for DIK_B are more than the buffer takes, and DIK_B comes last
    // so that it is among those lost.
    for (int i = 0; i < 40; ++i) {
        platform::InjectKey(platform::DIK_A, true);
        platform::InjectKey(platform::DIK_A, false);
    }
    platform::InjectKey(platform::DIK_B, true);
    platform::PumpEvents();
    int count = 0;
    platform::KeyEvent e;
    while (platform::ReadKeyEvent(e)) {
        // A buffer that dropped its oldest events instead would deliver DIK_B here.
        EXPECT_EQ(e.code, platform::DIK_A);
        ++count;
    }
    EXPECT_EQ(count, platform::kKeyBufferSize);
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_B], 0x80) << "the key array still sees every key";
}

TEST_P(InputDevicesTest, MouseMovesInPicturePixelsAndButtonsFollowEvents)
{
    platform::InjectMouseMove(100, 200);
    // Button 0 is held and button 1 only clicked, so the second pump must release one and keep the
    // other.
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(1, true);
    platform::InjectMouseButton(1, false);
    platform::PumpEvents();
    Point p = platform::CursorPosition();
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 200);
    platform::MouseState m;
    platform::ReadMouse(m);
    EXPECT_EQ(m.buttons[0], 0x80);
    EXPECT_EQ(m.buttons[1], 0x80) << "a click within one pump is seen by this frame";
    platform::PumpEvents();
    platform::ReadMouse(m);
    EXPECT_EQ(m.buttons[0], 0x80);
    EXPECT_EQ(m.buttons[1], 0);
    // Positions outside the picture are clamped to it: 700 becomes 639 and -3 becomes 0.
    platform::SetCursorPosition(Point { 700, -3 });
    p = platform::CursorPosition();
    EXPECT_EQ(p.x, 639);
    EXPECT_EQ(p.y, 0);
}

TEST_P(InputDevicesTest, LosingFocusReleasesKeysAndButtonsAndTellsTheHandler)
{
    static int gained = 0, lost = 0;
    // The counters are static, so the handler needs no capture, but they outlive one run and must
    // be reset for the second back end.
    gained = lost = 0;
    platform::SetFocusHandler([](bool active) { (active ? gained : lost)++; });
    platform::InjectKey(platform::DIK_UP, true);
    platform::InjectMouseButton(0, true);
    platform::InjectFocus(false);
    platform::PumpEvents();
    EXPECT_FALSE(platform::HasFocus());
    // The press came in the same pump, yet it isn't kept for a frame as a tap would be: losing
    // focus clears it at once.
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_UP], 0);
    platform::MouseState m;
    platform::ReadMouse(m);
    EXPECT_EQ(m.buttons[0], 0);
    platform::KeyEvent e;
    // The buffered press is thrown away too, so no old key is acted on after focus returns.
    EXPECT_FALSE(platform::ReadKeyEvent(e));
    platform::InjectFocus(true);
    platform::PumpEvents();
    EXPECT_TRUE(platform::HasFocus());
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(gained, 1);
    // Removed so that later tests don't call into these counters.
    platform::SetFocusHandler(nullptr);
}

TEST_P(InputDevicesTest, PresentedPictureCanBeReadBack)
{
    platform::Surface picture(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            picture.SetPixel(x, y, static_cast<uint16_t>(x * 97 + y * 3));
    // The largest colour is 639 * 97 + 479 * 3 = 63420, which fits 16 bits, and neighbouring
    // pixels always differ, so a shift by one pixel would be noticed.
    ASSERT_TRUE(platform::Present(picture));
    platform::Surface shown;
    ASSERT_TRUE(platform::ReadWindowPicture(shown));
    int differences = 0;
    // Counts mismatches over 307200 pixels, so that a bad picture gives one failure and not
    // thousands.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            differences += shown.GetPixel(x, y) != picture.GetPixel(x, y);
    EXPECT_EQ(differences, 0) << platform::VideoDescription();
    // Present doesn't scale a picture of another size; it refuses it.
    platform::Surface wrongSize(320, 200);
    EXPECT_FALSE(platform::Present(wrongSize));
}

TEST_P(InputDevicesTest, MessageBoxAnswersItsDefaultWithoutADisplay)
{
    // Asked with each default in turn, so a box that always gave the same answer would fail one of
    // the two.
    EXPECT_EQ(
        platform::MessageBox("Thalassomachia", "Proceed anyway?", platform::MessageButtons::YesNo, platform::kAnswerNo),
        platform::kAnswerNo);
    EXPECT_EQ(platform::MessageBox(
                  "Thalassomachia", "Proceed anyway?", platform::MessageButtons::YesNo, platform::kAnswerYes),
        platform::kAnswerYes);
}

// Runs every InputDevicesTest case on both back ends and ends the test names in Sdl or Null
// instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Backends, InputDevicesTest,
    testing::Values(platform::VideoDriver::Sdl, platform::VideoDriver::Null),
    [](const testing::TestParamInfo<platform::VideoDriver>& info) {
        return info.param == platform::VideoDriver::Sdl ? std::string("Sdl") : std::string("Null");
    });

} // namespace
