/*
 * Checks how error codes turn into text and how a message reaches the log and the screen. The box
 * tests draw onto a plain 640x480 surface with a fixture font and a recording sleep function, so
 * they do not wait. The fatal path ends its process, so it runs in a child process.
 */
#include "engine/ErrorScreen.h"

#include "UiKitFixtures.h"
#include "engine/BitMapFont.h"
#include "engine/DXErrorText.h"
#include "platform/Fatal.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(DXErrorText, MapsCodesToTheirTexts)
{
    const struct {
        HRESULT code;
        const char* text;
    } cases[] = {
        { dxcode::DD_OK, "No error." },
        { dxcode::DDERR_GENERIC, "Generic failure." },
        { dxcode::DDERR_ALREADYINITIALIZED, "This object is already initialized." },
        { dxcode::DDERR_NOCOLORKEY, "Surface doesn't currently have a color key" },
        { dxcode::D3DERR_BADMAJORVERSION, "D3DERR_BADMAJORVERSION" },
        { dxcode::D3DERR_NOCURRENTVIEWPORT, "NOCURRENTVIEWPORT" },
        { dxcode::D3DRMERR_BADOBJECT, "D3DRMERR_BADOBJECT" },
        { dxcode::D3DRMERR_FILENOTFOUND, "The file was not found." },
        { 1, "Unrecognized error value." },
    };
    for (const auto& k : cases)
        EXPECT_STREQ(GetDXErrorText(k.code), k.text) << std::hex << k.code;
    EXPECT_STREQ(GetDXErrorName(dxcode::DDERR_SURFACELOST), "DDERR_SURFACELOST");
}

TEST(DXErrorText, FirstTraceOfARunIsHeaded)
{
    // The heading is printed once per run and that state outlives a test, so it is reset here to
    // make the result independent of test order.
    ResetDXErrorTrace();
    platform::LogCapture log;
    TraceDXError(dxcode::DDERR_GENERIC, "VKTLIB::Flip");
    TraceDXError(dxcode::DDERR_GENERIC, "VKTLIB::Flip");
    EXPECT_EQ(log.Text(), "NEW RUN\n---------\nVKTLIB::Flip : Generic failure.\nVKTLIB::Flip : Generic failure.\n");
}

class ErrorBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        uikit::LoadFixtureFont(ArielAlph12pt_2);
        platform::SetSleepFunction([this](uint32_t ms) { sleeps.push_back(ms); });
    }
    void TearDown() override
    {
        // The function set in SetUp holds this fixture's address, so it has to be replaced before
        // the fixture is destroyed.
        platform::SetSleepFunction([](uint32_t) {});
    }

    std::vector<uint32_t> sleeps;
};

TEST_F(ErrorBox, ShowsTheMessageCentredForFiveSeconds)
{
    platform::Surface screen(640, 480);
    ErrorScreen box;
    box.SetTarget(&screen);
    platform::LogCapture log;
    box.ShowMessage("ABBA");
    EXPECT_EQ(log.Text(), "ABBA");
    EXPECT_EQ(sleeps, std::vector<uint32_t> { 5000 });
    // A 320 x 200 box centred on 640 x 480 starts at (320 / 2, 280 / 2) = (160, 140); with 319 x
    // 199 pixels copied, the last one is (478, 338).
    EXPECT_EQ(screen.GetPixel(160, 140), 4);
    EXPECT_EQ(screen.GetPixel(478, 338), 4);
    EXPECT_EQ(screen.GetPixel(479, 339), 0); // 319 x 199 pixels are copied
    int text = 0;
    for (int y = 140; y < 339; ++y)
        for (int x = 160; x < 479; ++x)
            text += screen.GetPixel(x, y) == platform::PackColour(0.8f, 0.8f, 1.0f);
    EXPECT_GT(text, 0);
    EXPECT_TRUE(uikit::MatchesGolden(uikit::Crop(screen, Rect { 160, 140, 480, 340 }), "ErrorBox.bmp"));
}

TEST_F(ErrorBox, WithoutTargetOnlyLogs)
{
    ErrorScreen box;
    platform::LogCapture log;
    box.ShowMessage("A");
    EXPECT_TRUE(sleeps.empty());
    EXPECT_TRUE(box.CheckResult(0));
}

TEST_F(ErrorBox, FatalResultShowsTheTextAndEndsWithAFailureCode)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    platform::Surface screen(640, 480);
    ErrorScreen box;
    box.SetTarget(&screen);
    // EXPECT_EXIT matches its pattern against the child's standard error, so the log has to go
    // there; the setting is global and is put back below.
    platform::SetLogToStderr(true);
    EXPECT_EXIT(box.CheckResult(dxcode::DDERR_SURFACELOST), ::testing::ExitedWithCode(platform::kFatalExitCode),
        "surface memory is gone");
    platform::SetLogToStderr(false);
}

} // namespace
