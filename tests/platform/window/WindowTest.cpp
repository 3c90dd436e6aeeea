// Runs against a real window system: ctest starts it under Xvfb with SDL's
// x11 driver and again with SDL's offscreen driver (see CMakeLists.txt).
#include "platform/InputDevices.h"
#include "platform/Log.h"
#include "platform/Video.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// A patterned picture is presented through the platform layer and read back from the window, and
// injected keys are followed to both the key array and the event queue. The tests share one
// window, opened once for the suite, so a test that replaces it has to put back a windowed 640x480
// one for the next. The pattern mixes x and y into the colour and wraps at 16 bits, so that
// neighbouring pixels differ: (1,0) holds 7 ^ 512 = 519 and (0,1) holds 131.
platform::Surface KnownPicture()
{
    platform::Surface s(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            s.SetPixel(x, y, static_cast<uint16_t>((x * 7 + y * 131) ^ (x << 9)));
    // Corners and edges make a flipped or shifted picture show at once.
    s.SetPixel(0, 0, 0xF800);
    s.SetPixel(639, 0, 0x07E0);
    s.SetPixel(0, 479, 0x001F);
    s.SetPixel(639, 479, 0xFFFF);
    return s;
}

// One window for the whole program, as the game has.
class WindowTest : public testing::Test {
protected:
    // Runs once before the first test of the suite and leaves its outcome in started.
    static void SetUpTestSuite()
    {
        platform::SetLogToStderr(true);
        started = platform::StartVideo(platform::VideoDriver::Sdl)
            && platform::OpenWindow("Thalassomachia", 640, 480, false);
    }
    // A fatal failure here keeps the test body from running without a window.
    void SetUp() override { ASSERT_TRUE(started) << "no window: " << platform::VideoDescription(); }

    static bool started;
};

bool WindowTest::started = false;

TEST_F(WindowTest, PresentedPictureIsWhatTheWindowShows)
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    std::string description = platform::VideoDescription();
    // Under x11 the picture has to go through the GL path, so a fallback to another one fails even
    // if its pixels are right.
    if (driver && std::string(driver) == "x11") {
        EXPECT_NE(description.find("+gl"), std::string::npos) << description;
    }
    platform::Surface picture = KnownPicture();
    for (int frame = 0; frame < 3; ++frame) {
        platform::PumpEvents();
        ASSERT_TRUE(platform::Present(picture)) << description;
    }
    platform::Surface shown;
    ASSERT_TRUE(platform::ReadWindowPicture(shown)) << description;
    ASSERT_EQ(shown.Width(), 640);
    ASSERT_EQ(shown.Height(), 480);
    // The count is raised only for pixels that differ, and it goes on past five although only the
    // first five are printed.
    int differences = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (shown.GetPixel(x, y) != picture.GetPixel(x, y) && differences++ < 5)
                ADD_FAILURE() << description << " pixel " << x << "," << y << " shows " << shown.GetPixel(x, y)
                              << " for " << picture.GetPixel(x, y);
    EXPECT_EQ(differences, 0);
}

TEST_F(WindowTest, InjectedKeysReachTheKeyArrayThroughTheWindowSystem)
{
    // Pumping before flushing moves waiting events into the queue, where they are dropped, so the
    // first event read below is the injected press.
    platform::PumpEvents();
    platform::FlushKeyEvents();
    platform::InjectKey(platform::DIK_X, true);
    platform::PumpEvents();
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_X], 0x80);
    platform::InjectKey(platform::DIK_X, false);
    platform::PumpEvents();
    EXPECT_EQ(platform::KeyboardState()[platform::DIK_X], 0);
    platform::KeyEvent e;
    // The press is the older of the two queued events, so it comes out first, with down set
    // although the key is already up again.
    ASSERT_TRUE(platform::ReadKeyEvent(e));
    EXPECT_EQ(e.code, platform::DIK_X);
    EXPECT_TRUE(e.down);
}

} // namespace

namespace {

// Filling the desktop keeps the picture's aspect, in whole steps where they fit, with no mode change.
TEST_F(WindowTest, WholeDesktopShowsThePictureInWholeSteps)
{
    platform::CloseWindow();
    ASSERT_TRUE(platform::OpenWindow("Thalassomachia", 640, 480, true));
    platform::Surface picture = KnownPicture();
    for (int frame = 0; frame < 5; ++frame) {
        platform::PumpEvents();
        ASSERT_TRUE(platform::Present(picture));
    }
    Rect area = platform::PictureArea();
    const int w = area.right - area.left;
    const int h = area.bottom - area.top;
    // Multiplying across tests 4:3 without rounding: 1280x960 gives 3840 on both sides.
    EXPECT_EQ(w * 3, h * 4) << w << "x" << h;
    // An area narrower than 640 has no room for even one whole step, so only the aspect is checked
    // then.
    if (w >= 640) {
        EXPECT_EQ(w % 640, 0) << w;
    }
    platform::Surface shown;
    ASSERT_TRUE(platform::ReadWindowPicture(shown));
    int differences = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            differences += shown.GetPixel(x, y) != picture.GetPixel(x, y);
    EXPECT_EQ(differences, 0) << platform::VideoDescription() << " area " << area.left << "," << area.top << " " << w
                              << "x" << h;
    // Later tests in the suite expect the windowed 640x480 window again.
    platform::CloseWindow();
    ASSERT_TRUE(platform::OpenWindow("Thalassomachia", 640, 480, false));
}

} // namespace
