// The UI kit on the real engine object (null video): bitmaps read from the
// data folder, the message box without a display, and the popup driven by
// mouse events through the engine's flip.
#include "EngineFixture.h"
#include "UiKitFixtures.h"
#include "engine/BitMapFont.h"
#include "engine/GeneralPopup.h"
#include "engine/Menu.h"
#include "engine/UiHost.h"
#include "platform/InputDevices.h"
#include "platform/Log.h"

namespace {

// Puts the default host in place of whatever engine::Ui() held, so the widgets read real files
// below the test's folder.
class UiOnEngine : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        saved = engine::Ui();
        engine::Ui() = engine::DefaultUiHost();
    }
    void TearDown() override
    {
        // The host goes back before the base class takes the engine down, in the reverse order of
        // SetUp().
        engine::Ui() = saved;
        EngineTest::TearDown();
    }

    static void WritePlain(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> rgb;
        for (int i = 0; i < w * h; ++i) {
            rgb.push_back(r);
            rgb.push_back(g);
            rgb.push_back(b);
        }
        WriteBmp24(path, w, h, rgb);
    }

    engine::UiHost saved;
};

TEST_F(UiOnEngine, FontsAreReadFromTheDataFolder)
{
    std::filesystem::create_directories("Fonts");
    ASSERT_TRUE(testsupport::WriteFile("Fonts/Fixture.bmp", uikit::EncodeSurface(uikit::FixtureStrip())));
    platform::LogCapture log;
    BitMapFont font;
    // The name differs from the file on disk in case and in its slash, and must still be found.
    font.Load("Fonts\\fixture.bmp", uikit::kFixtureGlyphs);
    EXPECT_TRUE(font.IsLoaded());
    // The glyph starts at column 8 of the strip, after A, B, the empty C and their black columns.
    EXPECT_EQ(font.GetGlyph(0xE4).x, 8);
    EXPECT_TRUE(font.GetGlyph('D').present);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(UiOnEngine, MissingWidgetBitmapAnswersTheBoxByDefault)
{
    platform::LogCapture log;
    MenuItem item;
    // With no display to show the error box, the load must come back with false and not wait for
    // an answer.
    EXPECT_FALSE(item.Load("MenuInterface", "Missing.bmp", 0, 0, 10, 10, kMenuBltWait, true));
    EXPECT_TRUE(log.Contains("MenuItem::Load() - could not read"));
}

TEST_F(UiOnEngine, WidgetBitmapsOfEitherDepthLoadInTheirColours)
{
    std::filesystem::create_directories("MenuInterface");
    WritePlain("MenuInterface/Deep.bmp", 7, 3, 200, 100, 40);
    std::string error;
    // All ten pixels use palette entry 1, while entry 0 is black, so a reader that ignored the
    // indexes would show up in the colour.
    ASSERT_TRUE(bmp::Write8("MenuInterface/Indexed.bmp", 5, 2, std::vector<uint8_t>(10, 1),
        { bmp::Rgb { 0, 0, 0 }, bmp::Rgb { 40, 160, 240 } }, &error))
        << error;
    const struct {
        const char* file;
        int width, height;
        uint16_t colour;
    } cases[] = {
        { "Deep.bmp", 7, 3, platform::Rgb565(200, 100, 40) },
        { "Indexed.BMP", 5, 2, platform::Rgb565(40, 160, 240) },
    };
    for (const auto& k : cases) {
        MenuItem item;
        ASSERT_TRUE(item.Load("MenuInterface", k.file, 0, 0, k.width, k.height, kMenuBltWait, true)) << k.file;
        EXPECT_EQ(item.GetSourceRect().right, k.width);
        EXPECT_EQ(item.GetSourceRect().bottom, k.height);
        // The last pixel shows errors in row padding: rows of 21 and 5 bytes are stored as 24 and
        // 8.
        EXPECT_EQ(item.GetSurface().GetPixel(k.width - 1, k.height - 1), k.colour) << k.file;
    }
}

TEST_F(UiOnEngine, PopupAnswersAClickThroughTheFlip)
{
    StartEngine();
    ConnectUiHost(*engine);
    FlipHooks hooks;
    // The popup gets its input and is drawn only from within Flip(), so without this hook it would
    // never open on the screen or close.
    hooks.updateGeneralPopup = UpdateGeneralPopup;
    engine->SetFlipHooks(hooks);
    std::filesystem::create_directories("Campaign/Strategy");
    WritePlain("Campaign/Strategy/Strat_Popup.bmp", 264, 143, 90, 100, 110);
    WritePlain("Campaign/Strategy/Strat_YesNoOK.bmp", 63, 63, 200, 190, 170);
    uikit::LoadFixtureFont(NewBlack12pt_2);
    // Reading the result also clears it, so an answer left by an earlier test cannot be taken for
    // this one's.
    GetGeneralPopupResult();

    const char* labels[] = { "A", "B" };
    OpenGeneralPopup(2, "AB", labels, 188, 168);
    engine->Flip();
    EXPECT_TRUE(IsGeneralPopupOpen());
    // Two pixels inside the popup's corner at (188, 168), where only its background is painted.
    EXPECT_EQ(engine->backBuffer.GetPixel(190, 170), platform::Rgb565(90, 100, 110));

    // The second button stands at (188 + 158, 168 + 98).
    platform::InjectMouseMove(360, 280);
    platform::InjectMouseButton(0, true);
    // The limit of four frames makes a popup that never closes fail the test instead of hanging
    // it.
    for (int i = 0; i < 4 && IsGeneralPopupOpen(); ++i)
        engine->Flip();
    platform::InjectMouseButton(0, false);
    engine->Flip();
    EXPECT_FALSE(IsGeneralPopupOpen());
    // The answer is the button's index, so the second label gives 1; the second reading finds it
    // already taken.
    EXPECT_EQ(GetGeneralPopupResult(), 1);
    EXPECT_EQ(GetGeneralPopupResult(), -1);
}

} // namespace
