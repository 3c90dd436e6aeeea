/*
 * Runs art descriptions through ArtMaker and looks at the bitmaps that come out, pixel by pixel.
 * The fixture first bakes a font into a scratch folder, since the text command takes its letters
 * from a baked strip on disk. Small descriptions written in the tests cover painting and refusals.
 * The last test runs the game's own descriptions with its whole font list and checks the sizes and
 * the absence of black that the screens rely on.
 */
#include "ArtMaker.h"

#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using tools::ArtBitmap;
using tools::ArtMaker;
using tools::Rgb;

const char* const kFont = "Fonts\\Test12.bmp";
const Rgb kFontColour { 20, 20, 20 };

// Each test gets a new fixture and with it a new scratch folder, so no strip or picture carries
// over.
class Art : public ::testing::Test {
protected:
    void SetUp() override
    {
        tools::FontSpec spec { kFont, "DejaVuSans-Bold.ttf", 12, kFontColour, tools::kStandardGlyphs };
        tools::BakedFont font;
        std::string error;
        ASSERT_TRUE(tools::BakeFont(spec, TM_FONT_FACES_DIR, font, error)) << error;
        // The font's name has the game's backslashes; it is turned into a path of the host below
        // the scratch folder, the same root the makers are given.
        ASSERT_TRUE(tools::WriteBmp24(tools::HostPathBelow(scratch.Path(), kFont), font.strip));
    }

    // The glyph string must be the one the strip was baked with, because the strip alone does not
    // say which letter a glyph is.
    ArtMaker Maker() { return ArtMaker({ { kFont, tools::kStandardGlyphs } }, scratch.Path()); }

    // A maker with every font of the game's font list baked, as the build has them for the real art.
    ArtMaker GameFontsMaker()
    {
        std::string text, error;
        std::vector<tools::FontSpec> specs;
        EXPECT_TRUE(testsupport::ReadFile(std::string(TM_DATA_DIR) + "/fonts/Fonts.txt", text));
        EXPECT_TRUE(tools::ParseFontList(text, specs, error)) << error;
        std::map<std::string, std::string> glyphs;
        for (const tools::FontSpec& spec : specs) {
            tools::BakedFont font;
            EXPECT_TRUE(tools::BakeFont(spec, TM_FONT_FACES_DIR, font, error)) << error;
            EXPECT_TRUE(tools::WriteBmp24(tools::HostPathBelow(scratch.Path(), spec.output), font.strip));
            // Keyed by the output path, the name by which a text command asks for its font.
            glyphs[spec.output] = spec.glyphs;
        }
        return ArtMaker(glyphs, scratch.Path());
    }

    testsupport::ScratchDir scratch;
};

TEST_F(Art, CommandsPaintTheirRectangles)
{
    ArtMaker maker = Maker();
    std::vector<ArtBitmap> out;
    // Rectangles are left, top, right, bottom, with right and bottom exclusive. The gradient fills
    // rows 20 to 29, so its nine steps from 0 to 90 end exactly on the second colour in row 29.
    ASSERT_TRUE(maker.Run("bitmap Campaign\\Test.bmp 40 30 1 2 3\n"
                          "fill 0 0 10 10 255 0 0   # red corner\n"
                          "frame 20 0 40 10 1 0 255 0\n"
                          "panel 0 10 20 30 100 100 100 2 raised\n"
                          "gradient 20 20 40 30 0 0 0 90 90 90\n",
        "test", out))
        << maker.Error();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].output, "Campaign\\Test.bmp");
    const tools::Image& image = out[0].image;
    EXPECT_EQ(image.Width(), 40);
    EXPECT_EQ(image.Height(), 30);
    // The raised panel of colour 100 gets edges of 169 and 55; its middle keeps 100.
    const struct {
        int x, y;
        Rgb colour;
    } cases[] = {
        { 9, 9, { 255, 0, 0 } },
        { 10, 9, { 1, 2, 3 } }, // right edge exclusive
        { 20, 5, { 0, 255, 0 } },
        { 30, 5, { 1, 2, 3 } }, // inside the frame
        { 10, 20, { 100, 100, 100 } },
        { 0, 10, { 169, 169, 169 } }, // raised: light top-left
        { 19, 29, { 55, 55, 55 } }, // and dark bottom-right
        { 25, 20, { 0, 0, 0 } },
        { 25, 29, { 90, 90, 90 } },
    };
    for (const auto& k : cases)
        EXPECT_TRUE(image.Get(k.x, k.y) == k.colour) << k.x << "," << k.y;
}

TEST_F(Art, TextIsSetWithTheBakedFontAndCentred)
{
    ArtMaker maker = Maker();
    std::vector<ArtBitmap> out;
    ASSERT_TRUE(
        maker.Run("bitmap B.bmp 100 40 200 200 200\ntext 0 0 100 40 Fonts\\Test12.bmp centre \"OK\"\n", "t", out))
        << maker.Error();
    const tools::Image& image = out[0].image;
    // The limits start crossed over, so the first inked pixel sets both; with no ink at all they
    // would stay at 100 and -1.
    int left = 100, right = -1, ink = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            if (image.Get(x, y) == kFontColour) {
                ++ink;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(ink, 10);
    // The middle of the ink may be two pixels off 50, since letters need not fill their cells
    // evenly: ink from 38 to 61 gives 49 and passes.
    EXPECT_LE(std::abs((left + right) / 2 - 50), 2) << left << ".." << right;
}

TEST_F(Art, ShapesCoverTheirPixels)
{
    ArtMaker maker = Maker();
    std::vector<ArtBitmap> out;
    // A bitmap line without a colour starts black, which is what the expected colour none stands
    // for. Later commands paint over earlier ones, so the order of these lines matters.
    ASSERT_TRUE(maker.Run("bitmap A.bmp 40 40\n"
                          "disc 10 10 3 255 0 0\n"
                          "ring 30 10 5 3 0 255 0\n"
                          "circle 10 30 6 1 0 0 255\n"
                          "line 20 20 39 39 1 9 9 9\n"
                          "polygon 200 200 200 30 25 39 39 21 39\n"
                          "arc 30 10 2 0 0 90 7 7 7\n",
        "shapes", out))
        << maker.Error();
    const tools::Image& image = out[0].image;
    const Rgb none {}, red { 255, 0, 0 }, green { 0, 255, 0 }, blue { 0, 0, 255 }, grey { 200, 200, 200 },
        line { 9, 9, 9 }, arc { 7, 7, 7 };
    // The ring covers distances 3 to 5 from (30, 10), so (30, 7) and (30, 5) are green and (30, 4)
    // is not. The pixels (30, 30) and (38, 38) lie on the line but are grey, as the polygon is
    // painted after it.
    const struct {
        int x, y;
        Rgb colour;
    } cases[] = {
        { 10, 10, red }, { 13, 10, red }, { 14, 10, none }, // radius 3 reaches 3 pixels out
        { 12, 12, red }, { 13, 13, none }, // the corner rounds out (4.24 > 3.5)
        { 30, 5, green }, { 30, 7, green }, { 35, 10, green }, { 30, 4, none }, { 30, 9, arc }, { 31, 9, arc },
        { 32, 10, arc }, { 29, 9, none }, // the sector runs from up to the right
        { 10, 24, blue }, { 16, 30, blue }, { 10, 30, none }, { 10, 25, none }, // a one-pixel outline
        { 20, 20, line }, { 25, 25, line }, { 24, 25, none }, { 30, 30, grey }, { 38, 38, grey }, { 22, 38, grey },
        { 21, 26, none }, // drawn over the line
    };
    for (const auto& k : cases)
        EXPECT_EQ(image.Get(k.x, k.y), k.colour) << k.x << "," << k.y;
}

TEST_F(Art, BrokenDescriptionsAreRefusedWithTheirLine)
{
    // Each text breaks one rule, and the second field is a part of the message that must name it.
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        { "fill 0 0 1 1 0 0 0\n", "before the first bitmap" },
        { "bitmap A.bmp 10 10\nsparkle 1 2\n", "unknown or malformed" }, { "bitmap A.bmp 10 ten\n", "not a number" },
        { "bitmap A.bmp 0 10\n", "expected: bitmap" },
        { "bitmap A.bmp 10 10\ntext 0 0 10 10 Fonts\\Test12.bmp centre \"OK\n", "unclosed quote" },
        { "bitmap A.bmp 10 10\ntext 0 0 10 10 Fonts\\Other.bmp centre \"OK\"\n", "not in the font list" },
        { "bitmap A.bmp 10 10\ntext 0 0 10 10 Fonts\\Test12.bmp middle \"OK\"\n", "alignment" },
        { "bitmap A.bmp 10 10\npolygon 1 1 1 0 0 5 5\n", "unknown or malformed" }, // two points
        { "bitmap A.bmp 10 10\npolygon 1 1 1 0 0 5 5 9\n", "unknown or malformed" }, // odd coordinate
        { "bitmap A.bmp 10 10\nring 5 5 2 3 1 1 1\n", "unknown or malformed" }, // inner beyond outer
        { "bitmap A.bmp 10 10\nline 0 0 5 5 0 1 1 1\n", "unknown or malformed" }, // no width
    };
    for (const auto& k : cases) {
        // A new maker for each case keeps an earlier error text from satisfying the checks.
        ArtMaker maker = Maker();
        std::vector<ArtBitmap> out;
        EXPECT_FALSE(maker.Run(k.text, "bad.art", out)) << k.text;
        EXPECT_NE(maker.Error().find(k.why), std::string::npos) << maker.Error();
        // The name passed to Run() must stand in the message, followed by a colon, so that an
        // author can find the file.
        EXPECT_NE(maker.Error().find("bad.art:"), std::string::npos) << maker.Error();
    }
}

// The real descriptions: every bitmap has the size its screen cuts it by.
TEST_F(Art, GameArtHasTheSizesTheScreensUse)
{
    // One list collects the bitmaps of all files, as the lookups below do not know which
    // description makes which picture.
    std::vector<ArtBitmap> out;
    ArtMaker maker = GameFontsMaker();
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TM_DATA_DIR) + "/art")) {
        // Other files may lie in the folder; only descriptions are run.
        if (entry.path().extension() != ".art")
            continue;
        std::string text;
        ASSERT_TRUE(testsupport::ReadFile(entry.path().string(), text));
        ASSERT_TRUE(maker.Run(text, entry.path().string(), out)) << maker.Error();
    }
    const struct {
        const char* path;
        int width, height;
    } expected[] = {
        { "Campaign\\Strategy\\Strat_Popup.bmp", 264, 143 },
        { "Campaign\\Strategy\\Strat_YesNoOK.bmp", 63, 63 },
        { "MenuInterface\\Help.bmp", 160, 88 },
        { "MenuInterface\\HelpLabel.bmp", 160, 88 },
    };
    for (const auto& k : expected) {
        auto it = std::find_if(out.begin(), out.end(), [&](const ArtBitmap& b) { return b.output == k.path; });
        // This must stop the test, since the iterator is used next and the search for the button
        // picture further down relies on it having been found.
        ASSERT_NE(it, out.end()) << k.path;
        EXPECT_EQ(it->image.Width(), k.width) << k.path;
        EXPECT_EQ(it->image.Height(), k.height) << k.path;
        // No black inside the shown parts: black would be cut out by the colour key.
        if (std::string(k.path).find("YesNoOK") == std::string::npos) {
            for (const Rgb& p : it->image.Pixels())
                EXPECT_FALSE(p == Rgb {}) << k.path;
        }
    }
    auto buttons = std::find_if(
        out.begin(), out.end(), [](const ArtBitmap& b) { return b.output == "Campaign\\Strategy\\Strat_YesNoOK.bmp"; });
    // Both state rectangles, (1,1)-(62,31) and (1,32)-(62,62), are painted.
    for (int y = 1; y < 62; ++y) {
        // Right and bottom are exclusive, so the states cover columns 1 to 61 and rows 1 to 30 and
        // 32 to 61. Row 31 belongs to neither and may be black.
        for (int x = 1; x < 62; ++x) {
            if (y != 31) {
                EXPECT_FALSE(buttons->image.Get(x, y) == Rgb {}) << x << "," << y;
            }
        }
    }
}

} // namespace
