// The baked strips as the game reads them: through 16-bit pixels and the
// engine's own glyph scan.
#include "FontStrip.h"
#include "engine/BitMapFont.h"
#include "platform/Log.h"
#include "platform/Surface.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Packing to 565 drops the low bits of each channel, so a dim 24-bit colour such as 4, 3, 7
// becomes 0, 0, 0 and reads as background. The engine test therefore goes through this step
// instead of checking the 24-bit strip.
platform::Surface ToSurface(const tools::Image& image)
{
    platform::Surface s(image.Width(), image.Height());
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const tools::Rgb p = image.Get(x, y);
            s.SetPixel(x, y, platform::Rgb565(p.r, p.g, p.b));
        }
    return s;
}

TEST(BakedFontsInTheEngine, EveryGlyphIsFoundAndTheLabelsFit)
{
    std::string text;
    ASSERT_TRUE(testsupport::ReadFile(std::string(TM_DATA_DIR) + "/fonts/Fonts.txt", text));
    std::vector<tools::FontSpec> fonts;
    std::string error;
    ASSERT_TRUE(tools::ParseFontList(text, fonts, error)) << error;
    for (const tools::FontSpec& spec : fonts) {
        SCOPED_TRACE(spec.output);
        tools::BakedFont baked;
        ASSERT_TRUE(tools::BakeFont(spec, TM_FONT_FACES_DIR, baked, error)) << error;
        platform::LogCapture log;
        BitMapFont font;
        font.LoadFromSurface(spec.output.c_str(), ToSurface(baked.strip), spec.glyphs.c_str());
        EXPECT_EQ(log.Text(), "");
        for (size_t i = 0; i < spec.glyphs.size(); ++i) {
            // The cast keeps characters above 0x7F usable as an index: where char is signed,
            // '\xE4' would otherwise arrive as -28 instead of 228.
            const auto& glyph = font.GetGlyph(static_cast<unsigned char>(spec.glyphs[i]));
            EXPECT_TRUE(glyph.present) << i;
            EXPECT_EQ(glyph.width, baked.glyphWidth[i]) << i;
        }
        // Set before any text is measured, so the widths below are those of text at spacing 1.
        font.SetSpacing(1);
        if (spec.output == "Fonts\\NewBlack12pt_2.bmp") {
            // Popup buttons are 61 x 30; the message has two lines of 256 pixels, 12 apart.
            for (const char* label : { "Yes", "No", "OK" })
                EXPECT_LE(font.GetTextWidth(label), 61 - 8) << label;
            EXPECT_LE(font.GetHeight(), 12);
            // Two lines hold 512 pixels, but a word that does not fit moves whole to the second
            // line. The limit gives up the width of one long word for that: if "installed "
            // measured 70, the message could take 442.
            EXPECT_LE(font.GetTextWidth("The Scenario Editor needs to be installed before it can be accessed."),
                2 * 256 - font.GetTextWidth("installed "));
        }
        if (spec.output == "Fonts\\NewBlack6pt_2.bmp") {
            // Hover-help boxes are cut from 160 x 88 bitmaps: text height + 6 rows.
            EXPECT_LE(font.GetHeight() + 6, 88);
            EXPECT_LE(font.GetTextWidth("Toggle the tactical map") + 6, 160);
        }
    }
}

} // namespace
