/*
 * Checks the font list parser and the strip baker against the real list and against small specs
 * made up here. GameFonts turns Fonts.txt into specs, BakeFont turns a spec into a strip with its
 * glyph positions and widths, and the column helpers read the pixels back without using those
 * tables. Agreement between the two views is what the strip test proves. The remaining tests feed
 * in broken lines, a glyph made of two strokes and a face that does not exist.
 */
#include "FontStrip.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using tools::BakedFont;
using tools::FontSpec;
using tools::Image;
using tools::Rgb;

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns one. After a failure the caller still gets whatever was parsed, perhaps nothing, but the
// test is already marked as failed.
std::vector<FontSpec> GameFonts()
{
    std::string text;
    EXPECT_TRUE(testsupport::ReadFile(std::string(TM_DATA_DIR) + "/fonts/Fonts.txt", text));
    std::vector<FontSpec> fonts;
    std::string error;
    EXPECT_TRUE(tools::ParseFontList(text, fonts, error)) << error;
    return fonts;
}

bool ColumnEmpty(const Image& image, int x)
{
    for (int y = 0; y < image.Height(); ++y)
        if (!(image.Get(x, y) == Rgb {}))
            return false;
    return true;
}

// Rows count downwards, so the lowest ink has the largest y. The result is -1 if the range holds
// no ink; x0 + width must stay within the image.
int LowestInkRow(const Image& image, int x0, int width)
{
    int lowest = -1;
    for (int x = x0; x < x0 + width; ++x)
        for (int y = 0; y < image.Height(); ++y)
            if (!(image.Get(x, y) == Rgb {}))
                lowest = std::max(lowest, y);
    return lowest;
}

TEST(FontList, NamesEveryGameFontOnce)
{
    const std::vector<FontSpec> fonts = GameFonts();
    std::map<std::string, int> seen;
    for (const FontSpec& f : fonts)
        ++seen[f.output];
    const char* expected[] = { "Fonts\\WrapperFont_2.bmp", "Fonts\\ArielAlph6pt_2.bmp", "Fonts\\ArielAlph6ptBlue_2.bmp",
        "Fonts\\NewBlack6pt_2.bmp", "Fonts\\ArielAlph6ptRed_2.bmp", "Fonts\\Yellow6pt_3.bmp", "Fonts\\Red8pt_3.bmp",
        "Fonts\\ArielAlph8pt_3.bmp", "Fonts\\ArielAlph8ptWhite_3.bmp", "Fonts\\ArielAlph10ptBlack_2.bmp",
        "Fonts\\ArielAlph10ptWhite_2.bmp", "Fonts\\ArielAlph12ptBlue_2.bmp", "Fonts\\NewBlack12pt_2.bmp",
        "Fonts\\ArielAlph12ptRed_2.bmp", "Fonts\\ArielAlph12pt_2.bmp", "Fonts\\White12pt_2.bmp",
        "Fonts\\Yellow12pt_2.bmp", "Fonts\\TimesNew12ptBlack_2.bmp", "Viewer\\ViewerFont.bmp" };
    // The map's operator[] adds a missing name with count 0, so an absent font fails here as 0
    // against 1.
    for (const char* name : expected)
        EXPECT_EQ(seen[name], 1) << name;
    // With each expected name seen exactly once, an equal total rules out extra fonts.
    EXPECT_EQ(fonts.size(), std::size(expected));
}

TEST(FontList, RefusesBrokenLines)
{
    // The colour 4, 3, 7 is not black in 24 bits, but 565 keeps 4 / 8, 3 / 4 and 7 / 8, which are
    // all 0, so its glyphs would vanish into the background.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        { "Fonts\\A.bmp DejaVuSans.ttf 9 255 255 255 greek\n", "unknown glyph set" },
        { "Fonts\\A.bmp DejaVuSans.ttf 9 0 0 0 standard\n", "packs to black" },
        { "Fonts\\A.bmp DejaVuSans.ttf 9 4 3 7 standard\n", "packs to black" },
        { "Fonts\\A.bmp DejaVuSans.ttf 9 255 255\n", "expected" },
        { "Fonts\\A.bmp DejaVuSans.ttf 300 255 255 255 standard\n", "expected" },
    };
    for (const auto& k : cases) {
        std::vector<FontSpec> fonts;
        std::string error;
        EXPECT_FALSE(tools::ParseFontList(k.line, fonts, error)) << k.line;
        EXPECT_NE(error.find(k.why), std::string::npos) << error;
    }
}

// Every baked strip reads back, by the game's own rule of separator columns,
// into exactly the glyphs of its string, in its own colour, with the lowered
// characters 2 rows down and a height that fits the boxes the screens use.
TEST(FontBake, GameFontsFollowTheStripConvention)
{
    for (const FontSpec& spec : GameFonts()) {
        SCOPED_TRACE(spec.output);
        BakedFont font;
        std::string error;
        ASSERT_TRUE(tools::BakeFont(spec, TM_FONT_FACES_DIR, font, error)) << error;
        const Image& strip = font.strip;

        int column = 0;
        for (size_t i = 0; i < spec.glyphs.size(); ++i) {
            int start = column;
            while (column < strip.Width() && !ColumnEmpty(strip, column))
                ++column;
            EXPECT_EQ(start, font.glyphX[i]) << "glyph " << i;
            EXPECT_GT(column - start, 0) << "glyph " << i << " has no ink";
            EXPECT_EQ(column - start, font.glyphWidth[i]) << "glyph " << i;
            // Steps over the separator. No separator follows the last glyph, so the walk ends one
            // past the width: glyphs 3 and 2 wide make a strip of 6, and column goes 3, 4, 6, 7.
            ++column;
        }
        EXPECT_EQ(column, strip.Width() + 1) << "the strip ends right after its last glyph";

        for (const Rgb& p : strip.Pixels())
            EXPECT_TRUE(p == Rgb {} || p == spec.colour);

        EXPECT_LE(strip.Height(), spec.pixelSize + 6);
        EXPECT_GE(strip.Height(), spec.pixelSize * 2 / 3);

        // The position in the glyph string is also the index into glyphX and glyphWidth. Fonts
        // without both characters skip the comparison.
        const size_t a = spec.glyphs.find('a');
        const size_t umlaut = spec.glyphs.find('\xE4');
        if (a != std::string::npos && umlaut != std::string::npos) {
            EXPECT_EQ(LowestInkRow(strip, font.glyphX[umlaut], font.glyphWidth[umlaut]),
                LowestInkRow(strip, font.glyphX[a], font.glyphWidth[a]) + 2);
        }
    }
}

TEST(FontBake, DoubleQuoteIsOneGlyph)
{
    FontSpec spec { "Fonts\\Q.bmp", "DejaVuSans.ttf", 13, Rgb { 255, 255, 255 }, "\"A" };
    BakedFont font;
    std::string error;
    ASSERT_TRUE(tools::BakeFont(spec, TM_FONT_FACES_DIR, font, error)) << error;
    // The gap between the two strokes is closed, so the scan does not split it.
    for (int x = 0; x < font.glyphWidth[0]; ++x)
        EXPECT_FALSE(ColumnEmpty(font.strip, x)) << x;
}

TEST(FontBake, MissingFaceIsAnError)
{
    FontSpec spec { "Fonts\\Q.bmp", "NoSuchFace.ttf", 13, Rgb { 255, 255, 255 }, "A" };
    BakedFont font;
    std::string error;
    EXPECT_FALSE(tools::BakeFont(spec, TM_FONT_FACES_DIR, font, error));
    EXPECT_NE(error.find("NoSuchFace.ttf"), std::string::npos);
}

} // namespace
