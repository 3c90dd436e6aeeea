/*
 * Starts the engine object from small settings files and checks what it makes of them: the fields,
 * the surfaces, the first viewport and the log. Further tests take a started engine through
 * viewport changes, a flip and its two error boxes, reading the pixels that reach the primary
 * surface or the window. Most work below the fixture, which supplies the settings file and the
 * engine; the last one reads the data set's own file and so starts and stops the video itself.
 */
#include "EngineFixture.h"
#include "platform/Fatal.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SceneServices.h"

#include <cmath>
#include <cstdio>

namespace {

using VKTLIBTest = EngineTest;

TEST_F(VKTLIBTest, SettingsComeFromTheIniGroup)
{
    // The group before [VKTLIB] has a SCREENX of its own; a reader that ignored group names would
    // take 1 for the width.
    WriteIni("[OTHER]\nSCREENX = 1\n"
             "[VKTLIB]\nFULLSCREEN = 0\nHARDWARE = 1\nVIEWDISTANCE = 20000.5\nFOV = 60\nSCREENX = 640\nSCREENY = 480\n"
             "VIEWPORTLEFT = 0\nVIEWPORTTOP = 0\nVIEWPORTRIGHT = 640\nVIEWPORTBOTTOM = 320\nCDROM = D:\\\n"
             "SOUND = 0\nGRAPHICS = 1\nMovies = Movies Folder\n");
    VKTLIB e;
    e.renderBackend = rm::BackendKind::Null;
    platform::LogCapture log;
    ASSERT_TRUE(e.Init("Ini\\VktLib.ini"));
    EXPECT_EQ(e.fullScreen, 0);
    EXPECT_EQ(e.hardware, 1);
    EXPECT_FLOAT_EQ(e.viewDistance, 20000.5f);
    EXPECT_FLOAT_EQ(e.fov, 60.0f);
    EXPECT_EQ(e.screenX, 640);
    EXPECT_EQ(e.screenY, 480);
    EXPECT_EQ(e.viewportRect.right, 640);
    EXPECT_EQ(e.viewportRect.bottom, 320);
    // The requested rectangle is kept beside the one in force; they agree as long as the request
    // fits the screen.
    EXPECT_EQ(e.requestedView.bottom, 320);
    EXPECT_STREQ(e.cdrom, "D:\\");
    EXPECT_EQ(e.soundOn, 0);
    EXPECT_EQ(e.graphics, 1);
    EXPECT_STREQ(e.movieFolder, "Movies Folder");
    EXPECT_EQ(e.backBuffer.Width(), 640);
    EXPECT_EQ(e.primary.Height(), 480);
    EXPECT_TRUE(platform::WindowIsOpen());
    // HARDWARE = 1 makes the engine look for a device; finding none is logged and does not fail
    // Init().
    EXPECT_TRUE(log.Contains("TMLOG: Enumerating 2D Hardware Devices\n"));
    EXPECT_TRUE(log.Contains("TMLOG: No 2D Hardware Device. Resorting to 2D HEL\n"));
    EXPECT_TRUE(log.Contains("REGISTRY NOTE: File name was found in the registry!\n"));
    // First viewport: back clip a thousandth beyond the view distance, field from the FOV.
    ASSERT_NE(e.engine3D, nullptr);
    ASSERT_NE(e.engine3D->viewport, nullptr);
    EXPECT_FLOAT_EQ(e.engine3D->viewport->GetBack(), 20000.5f * 1.001f);
    // The field is the tangent of half the angle: 60 degrees give tan(30 degrees), about 0.577.
    // The factor turns degrees into radians.
    EXPECT_FLOAT_EQ(e.engine3D->viewport->GetField(), std::tan(30.0f * 0.017453292f));
}

TEST_F(VKTLIBTest, AbsentKeysLeaveDefaults)
{
    WriteIni("[VKTLIB]\nSCREENX = 640\nSCREENY = 480\n");
    VKTLIB e;
    e.renderBackend = rm::BackendKind::Null;
    platform::LogCapture log;
    ASSERT_TRUE(e.Init("Ini\\VktLib.ini"));
    EXPECT_EQ(e.fullScreen, 0);
    EXPECT_EQ(e.hardware, 0);
    EXPECT_EQ(e.soundOn, 1) << "sound is on unless switched off";
    EXPECT_EQ(e.graphics, 0);
    EXPECT_STREQ(e.cdrom, "");
    EXPECT_STREQ(e.movieFolder, "");
    // With HARDWARE absent no device is looked for at all.
    EXPECT_FALSE(log.Contains("Enumerating"));
    // An absent viewport reads as 0,0,0,0, which is reported and replaced by the whole screen, 640
    // by 480 here.
    EXPECT_TRUE(log.Contains("WARNING: VKTLIB::Init() - viewport 0,0,0,0"));
    EXPECT_EQ(e.viewportRect.right, 640);
    EXPECT_EQ(e.viewportRect.bottom, 480);
    // Compared as one string, so the three notes must follow each other directly and in this
    // order.
    EXPECT_TRUE(log.Contains("REGISTRY NOTE: Registry file is Opened!\nREGISTRY NOTE: Could not find the Registry "
                             "file!\nREGISTRY NOTE: Registry file is Closed!\n"));
}

TEST_F(VKTLIBTest, AViewDistanceThatLeavesNoSeaGivesTheDefault)
{
    // The sea plane is the view distance less 500 m across each way: 500 would leave none.
    struct Case {
        const char* line;
        float expected;
    } cases[] = { { "VIEWDISTANCE = 500\n", VKTLIB::kDefaultViewDistance },
        { "VIEWDISTANCE = -3\n", VKTLIB::kDefaultViewDistance }, { "", VKTLIB::kDefaultViewDistance },
        { "VIEWDISTANCE = 1e30\n", VKTLIB::kDefaultViewDistance }, { "VIEWDISTANCE = 12000\n", 12000.0f } };
    // Too small, negative, absent and absurdly large values all fall back to the default; 12000 is
    // the one case that is kept.
    for (const Case& c : cases) {
        WriteIni(std::string("[VKTLIB]\nSCREENX = 640\nSCREENY = 480\n") + c.line);
        VKTLIB e;
        e.renderBackend = rm::BackendKind::Null;
        platform::LogCapture log;
        ASSERT_TRUE(e.Init("Ini\\VktLib.ini"));
        EXPECT_FLOAT_EQ(e.viewDistance, c.expected) << c.line;
        // Falling back must name the key in the log, even when the key is merely absent, and an
        // accepted value must not.
        EXPECT_EQ(log.Contains("VIEWDISTANCE"), c.expected != 12000.0f) << c.line;
    }
}

TEST_F(VKTLIBTest, LongCdromValueIsCutTo127Characters)
{
    std::string longCd(200, 'c');
    WriteIni("[VKTLIB]\nSCREENX = 640\nSCREENY = 480\nCDROM = " + longCd + "\n");
    VKTLIB e;
    ASSERT_TRUE(e.Init("Ini\\VktLib.ini"));
    // 127 characters and the closing zero make 128; the comparison through std::string relies on
    // that zero being there.
    EXPECT_EQ(std::string(e.cdrom), std::string(127, 'c'));
}

TEST_F(VKTLIBTest, ImpossibleScreenSizeIsRefused)
{
    // In turn: no size at all, a negative height, and a width far too large.
    for (const char* ini :
        { "[VKTLIB]\n", "[VKTLIB]\nSCREENX = 640\nSCREENY = -480\n", "[VKTLIB]\nSCREENX = 100000\nSCREENY = 480\n" }) {
        WriteIni(ini);
        VKTLIB e;
        platform::LogCapture log;
        EXPECT_FALSE(e.Init("Ini\\VktLib.ini")) << ini;
        EXPECT_TRUE(log.Contains("TMERR: Impossible screen size")) << ini;
    }
}

TEST_F(VKTLIBTest, SetViewportRules)
{
    StartEngine();
    VKTLIB& e = *engine;
    // Kept to tell by its address whether a call has replaced the viewport.
    const rm::Viewport* first = e.engine3D->viewport;
    const float defaultField = 0.5f;

    // Asking for the rectangle already in force must leave the viewport object alone.
    e.SetViewport(0, 0, 640, 320); // the current rectangle
    EXPECT_EQ(e.engine3D->viewport, first);

    e.SetViewport(0, 0, 641, 480); // beyond the screen: only the request is kept
    EXPECT_EQ(e.requestedView.right, 641);
    EXPECT_EQ(e.viewportRect.right, 640);
    EXPECT_EQ(e.viewportRect.bottom, 320);
    EXPECT_EQ(e.engine3D->viewportRect.bottom, 320);

    // An accepted change gives a viewport with the plain view distance and a field of 0.5, not the
    // values Init() derives from the settings.
    e.SetViewport(0, 0, 640, 480);
    EXPECT_EQ(e.viewportRect.bottom, 480);
    EXPECT_EQ(e.engine3D->viewportRect.bottom, 480);
    EXPECT_FLOAT_EQ(e.engine3D->viewport->GetBack(), 20000.0f);
    EXPECT_FLOAT_EQ(e.engine3D->viewport->GetField(), defaultField);

    // Resetting the scene brings back the thousandth beyond the view distance and the field from
    // the FOV, but keeps the enlarged rectangle.
    e.ResetScene();
    EXPECT_FLOAT_EQ(e.engine3D->viewport->GetBack(), 20000.0f * 1.001f);
    EXPECT_FLOAT_EQ(e.engine3D->viewport->GetField(), std::tan(30.0f * 0.017453292f));
    EXPECT_EQ(e.engine3D->viewportRect.bottom, 480);
}

TEST_F(VKTLIBTest, FlipShowsTheBackBufferAndKeepsIt)
{
    StartEngine();
    // Static because the hooks capture nothing; they are set to zero separately since statics
    // outlive one run of the test.
    static int reaped = 0, popups = 0;
    reaped = popups = 0;
    FlipHooks hooks;
    hooks.reapSounds = [] { ++reaped; };
    hooks.updateGeneralPopup = [] { ++popups; };
    engine->SetFlipHooks(hooks);
    // The first probe, (15, 15), lies inside the box and the second, (25, 15), outside it, so both
    // the fill and its limits are seen.
    Rect box { 10, 10, 20, 20 };
    engine->backBuffer.Fill(0x0841);
    engine->FillSurface(&engine->backBuffer, 0xF800, &box);
    engine->Flip();
    platform::Surface shown;
    ASSERT_TRUE(platform::ReadWindowPicture(shown));
    EXPECT_EQ(shown.GetPixel(15, 15), 0xF800);
    EXPECT_EQ(shown.GetPixel(25, 15), 0x0841);
    EXPECT_EQ(engine->primary.GetPixel(15, 15), 0xF800);
    // The back buffer is not swapped away: the next frame starts from it.
    EXPECT_EQ(engine->backBuffer.GetPixel(15, 15), 0xF800);
    EXPECT_EQ(reaped, 1);
    EXPECT_EQ(popups, 1);
}

TEST_F(VKTLIBTest, TextureErrorsShowTheBoxOnTheEngineScreen)
{
    StartEngine();
    // On a black screen any other pixel must come from the box.
    engine->primary.Fill(0);
    platform::LogCapture log;
    // A texture that exists nowhere: the cache reports it through the engine's error box.
    RMTEXTUREMANAGER* cache = Services().textureManager;
    ASSERT_NE(cache, nullptr);
    rm::Texture* texture = nullptr;
    EXPECT_FALSE(cache->LoadTexture("NoSuchTexture.bmp", &texture));
    // The log carries the name in capitals, although it was asked for in mixed case.
    EXPECT_TRUE(log.Contains("NOSUCHTEXTURE"));
    int lit = 0;
    // Scans the middle 320 by 200 pixels of the 640 by 480 screen: (640 - 320) / 2 = 160 and (480
    // - 200) / 2 = 140.
    for (int y = 140; y < 340; ++y) {
        for (int x = 160; x < 480; ++x)
            lit += engine->primary.GetPixel(x, y) != 0;
    }
    EXPECT_GT(lit, 0) << "the box was not drawn on the screen";

    // Once the engine is gone nothing points at its screen any more.
    engine.reset();
    EXPECT_EQ(Services().errorBox, nullptr);
}

TEST_F(VKTLIBTest, AFatalErrorShowsItsBoxInTheWindowThenEndsTheProgram)
{
    // In this style the child process runs the test again from its start, so it builds its own
    // engine and window before it reaches the fatal error.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StartEngine();
    // Shows a black window first, so that the pixel read during the wait can only come from the
    // box.
    engine->primary.Fill(0);
    ASSERT_TRUE(platform::Present(engine->primary));
    // While the box waits, the window must already show it.
    platform::SetSleepFunction([](uint32_t ms) {
        platform::Surface shown(640, 480);
        if (platform::ReadWindowPicture(shown))
            std::fprintf(stderr, "waited %u with %d shown\n", ms, shown.GetPixel(160, 140));
    });
    // EXPECT_EXIT matches the child's stderr, so the log has to go there for the message to be
    // found.
    platform::SetLogToStderr(true);
    // The pattern asks for the message first and then the wait of 5000 ms with the box's pixel
    // already in the window.
    EXPECT_EXIT(
        {
            InstallFatalErrorBox();
            platform::FatalError("the end");
        },
        ::testing::ExitedWithCode(platform::kFatalExitCode), "the end\n(.|\n)*waited 5000 with 4 shown");
    platform::SetLogToStderr(false);
    platform::SetSleepFunction([](uint32_t) {});
}

} // namespace

namespace {

// The settings file of the data set starts the engine as the game needs it.
TEST(GamedataIni, EngineSettingsOfTheDataSet)
{
    const std::string path = testsupport::GamedataPath("Ini/VktLib.ini");
    std::string text;
    ASSERT_TRUE(testsupport::ReadFile(path, text)) << path << " (build the gamedata target)";
    // There is no fixture here, so the video has to be started before the engine opens its window.
    ASSERT_TRUE(platform::StartVideo(platform::VideoDriver::Null));
    {
        VKTLIB e;
        platform::LogCapture log;
        ASSERT_TRUE(e.Init(path.c_str()));
        EXPECT_EQ(e.screenX, 640);
        EXPECT_EQ(e.screenY, 480);
        EXPECT_EQ(e.viewportRect.right, 640);
        EXPECT_EQ(e.viewportRect.bottom, 320);
        EXPECT_GT(e.viewDistance, 8000.0f) << "beyond the fog's start";
        EXPECT_GT(e.fov, 0.0f);
        EXPECT_STRNE(e.movieFolder, "");
        EXPECT_FALSE(log.Contains("Parser:")) << log.Text();
        EXPECT_FALSE(log.Contains("WARNING")) << log.Text();
    }
    // The block above has ended the engine's life by now; it must not outlive the video it was
    // opened on.
    platform::StopVideo();
    // Lines 12 to 20 hold the switches read by position: a word, a tab, a word, a blank and a number.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // On a last line without a line break, end is npos and the length far too large; substr
        // then stops at the end of the text.
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    ASSERT_GE(lines.size(), 20u);
    for (int i = 11; i < 20; ++i) {
        char first[64], second[64];
        int value = -1;
        // The first field runs up to the tab and the second to the next blank; 63 characters and a
        // zero fill each buffer. A result of 3 means that the number was read too, otherwise value
        // stays -1 and fails the next check.
        EXPECT_EQ(std::sscanf(lines[i].c_str(), "%63[^\t]\t%63s %d", first, second, &value), 3) << "line " << i + 1;
        EXPECT_TRUE(value == 0 || value == 1) << "line " << i + 1;
    }
}

} // namespace
