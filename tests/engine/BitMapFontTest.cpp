/*
 * Tests the bitmap font and the text helpers built around it. A fixture strip is scanned into
 * glyphs, and text is then measured, drawn by blit or straight into a locked surface, and placed
 * in boxes, with single pixels or a stored picture as the proof. The two ways of drawing differ on
 * purpose in places, for example in raising umlauts. The number and contact formatting tests need
 * no font; they check the wording and that a short buffer is cut and not overrun.
 */
#include "engine/BitMapFont.h"

#include "UiKitFixtures.h"
#include "engine/TextDraw.h"
#include "platform/Log.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>

using uikit::kInk;

namespace {

// The character is unsigned because the table goes above 127, with 0xE4 for the umlaut.
struct GlyphCase {
    unsigned char c;
    int x;
    int width;
    bool present;
};

TEST(BitMapFontScan, FindsGlyphsBySeparatorColumns)
{
    BitMapFont font;
    uikit::LoadFixtureFont(font);
    // A glyph begins one column after the separator that ends the one before it: A is 0 + 3 wide,
    // so B is at 4; B is 2 wide, so C is at 7; C has no width, so the umlaut is at 8, and D
    // follows at 8 + 3 + 1 = 12.
    const GlyphCase cases[] = {
        { 'A', 0, 3, true },
        { 'B', 4, 2, true },
        { 'C', 7, 0, true }, // two black columns in a row: a glyph of width 0
        { 0xE4, 8, 3, true },
        { 'D', 12, 1, true },
        { ' ', 0, 3, false }, // as wide as the first glyph, never drawn
        { '~', 0, 0, false },
    };
    for (const GlyphCase& k : cases) {
        SCOPED_TRACE(k.c);
        EXPECT_EQ(font.GetGlyph(k.c).x, k.x);
        EXPECT_EQ(font.GetGlyph(k.c).width, k.width);
        EXPECT_EQ(font.GetGlyph(k.c).present, k.present);
    }
    EXPECT_EQ(font.GetHeight(), 6);
}

TEST(BitMapFontScan, StripTooNarrowLeavesTheRestAbsent)
{
    platform::LogCapture log;
    BitMapFont font;
    // The literal is split after \xE4 because D, E and F are hex digits and would be read as part
    // of the escape.
    uikit::LoadFixtureFont(font,
        "ABC\xE4"
        "DEF");
    EXPECT_TRUE(font.GetGlyph(0xE4).present);
    EXPECT_FALSE(font.GetGlyph('D').present); // the glyph that runs into the edge
    // Once the strip has run out, the characters after it are left absent as well, while those
    // already found stay usable.
    EXPECT_FALSE(font.GetGlyph('E').present);
    EXPECT_FALSE(font.GetGlyph('F').present);
    EXPECT_TRUE(log.Contains("ERROR in font \"Fixture.bmp\"! (Abrupt end in bitmap)\n"));
}

TEST(BitMapFontScan, MissingBitmapLeavesAnEmptyFontThatReportsCharacters)
{
    uikit::ScriptedHost host;
    platform::LogCapture log;
    BitMapFont font;
    // A failed load must leave an object on which drawing can still be called; it then reports the
    // characters it lacks.
    font.Load("Fonts\\Nowhere.bmp", kStandardGlyphString);
    EXPECT_FALSE(font.IsLoaded());
    font.DrawText(10, 10, "Q", host.back, 0);
    EXPECT_TRUE(log.Contains("BitmapFont Fonts\\Nowhere.bmp: character Q not in font!"));
}

TEST(BitMapFontMeasure, WidthsCountSpacingAsTheGameDoes)
{
    BitMapFont font;
    uikit::LoadFixtureFont(font);
    font.SetSpacing(1);
    // The width is the sum of the glyph widths plus the spacing times one less than the number of
    // characters. An empty text therefore measures 0 - 1 = -1, and callers must be ready for that.
    struct {
        const char* text;
        int width;
    } cases[] = {
        { "AB", 3 + 2 + 1 },
        { "A B", 3 + 3 + 2 + 2 },
        { "\xE4", 3 },
        { "A~B", 3 + 0 + 2 + 2 }, // a missing character still counts its spacing
        { "", -1 },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(font.GetTextWidth(k.text), k.width);
    }
}

// Column extents of ink on one row of a surface.
int FirstInkColumn(const platform::Surface& s, int y)
{
    for (int x = 0; x < s.Width(); ++x)
        if (s.GetPixel(x, y))
            return x;
    return -1;
}

TEST(BitMapFontDraw, BlitRaisesUmlautsAndSkipsMissingCharacters)
{
    platform::LogCapture log;
    BitMapFont font;
    uikit::LoadFixtureFont(font);
    font.SetSpacing(1);
    platform::Surface dest(40, 20);
    // Drawing and measuring treat a missing character differently: here the umlaut starts at 2 + 3
    // + 1 = 6, whereas the width would count another spacing for the ~.
    font.DrawText(2, 5, "A~\xE4", dest, 0);
    // A at 2..4; the missing ~ does not move x; ä at 6..8, its middle column (ink on glyph rows
    // 2 and 4) 2 rows higher: rows 5 and 7 instead of 7 and 9.
    EXPECT_EQ(dest.GetPixel(3, 5), kInk);
    EXPECT_EQ(dest.GetPixel(7, 5), kInk);
    EXPECT_EQ(dest.GetPixel(7, 7), kInk);
    EXPECT_EQ(dest.GetPixel(7, 9), 0);
    EXPECT_TRUE(log.Contains("character ~ not in font!"));

    platform::Surface locked(40, 20);
    ASSERT_TRUE(locked.Lock());
    // This path writes the pixels itself in the colour it is given, so full red, green and blue
    // show as 0xFFFF and not as the strip's kInk.
    font.DrawTextLocked(Rect { 2, 5, 39, 19 }, "A~\xE4", locked, 1.0f, 1.0f, 1.0f, 0);
    locked.Unlock();
    // The locked path raises nothing.
    EXPECT_EQ(locked.GetPixel(7, 5), 0);
    EXPECT_EQ(locked.GetPixel(7, 7), 0xFFFF);
    EXPECT_EQ(locked.GetPixel(7, 9), 0xFFFF);
}

TEST(BitMapFontDraw, LockedTextStaysInsideASmallSurface)
{
    BitMapFont font;
    uikit::LoadFixtureFont(font);
    // Width 5 gives a padded pitch: writes past the width would land in the padding.
    platform::Surface small(5, 4);
    ASSERT_TRUE(small.Lock());
    // Starts above and to the left of the surface and, with a box far larger than 5 by 4, also
    // runs off the right and the bottom.
    font.DrawTextLocked(Rect { -2, -2, 319, 199 }, "ABABAB", small, 1.0f, 0.0f, 0.0f, 0);
    font.DrawTextLocked(
        Rect { 0, 0, 319, 199 }, "ABABAB", small, 1.0f, 0.0f, 0.0f, BitMapFont::CentreX | BitMapFont::CentreY);
    small.Unlock();
    const uint16_t* pixels = small.Pixels();
    int inside = 0;
    for (int y = 0; y < small.Height(); ++y) {
        // Walks the full pitch, so the padding behind each row is looked at too.
        for (int x = 0; x < small.PitchPixels(); ++x) {
            const uint16_t v = pixels[y * small.PitchPixels() + x];
            if (x >= small.Width())
                EXPECT_EQ(v, 0) << "padding at " << x << "," << y;
            else if (v)
                ++inside;
        }
    }
    // Without this the test would also pass if nothing were drawn.
    EXPECT_GT(inside, 0);
}

TEST(BitMapFontDraw, GlyphsAtTheEdgesAreCutNotOverrun)
{
    BitMapFont font;
    uikit::LoadFixtureFont(font);
    platform::Surface dest(6, 5);
    font.DrawText(-1, -1, "A", dest, 0);
    font.DrawText(4, 3, "AB", dest, 0);
    // Lies wholly outside the surface and must be dropped.
    font.DrawText(100, 100, "A", dest, 0);
    // A drawn one pixel up and left: its row 2 (###) lands on row 1 columns 0..1.
    EXPECT_EQ(dest.GetPixel(0, 1), kInk);
    EXPECT_EQ(dest.GetPixel(1, 1), kInk);
    // Second A cut at the right and bottom: its column 0 rows 1..2 at (4, 4).
    EXPECT_EQ(dest.GetPixel(4, 4), kInk);
    EXPECT_EQ(dest.GetPixel(5, 3), kInk); // row 0 middle dot
}

TEST(TextInBox, AlignmentCodesPlaceTheText)
{
    BitMapFont font;
    uikit::LoadFixtureFont(font);
    // The codes $, % and & align left, centre and right, and all three centre the text vertically:
    // the font is 6 high in a box of 10, so it starts at 10 + 2 = 12. A space leaves the text at
    // the box's top left corner.
    struct Case {
        char code;
        const char* text;
        Rect box;
        int x;
        int y;
    } cases[] = {
        { '$', "AB", { 10, 10, 30, 20 }, 10, 12 }, { '%', "AB", { 10, 10, 30, 20 }, 10 + (20 - 6) / 2, 12 },
        { '&', "AB", { 10, 10, 30, 20 }, 30 - 6, 12 }, { ' ', "AB", { 10, 10, 30, 20 }, 10, 10 },
        { '&', "ABAB", { 10, 10, 23, 20 }, 10, 12 }, // as wide as the box: starts at its left
        { '%', "ABABAB", { 10, 10, 20, 20 }, 5, 12 }, // 20 wide in a box of 10: 5 to the left
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(1, k.code) + k.text);
        platform::Surface dest(60, 30);
        DrawTextInBox(dest, font, k.text, k.box.left, k.box.top, k.box.right, k.box.bottom, 1, k.code);
        // The spacing passed to DrawTextInBox stays set in the font after the call.
        EXPECT_EQ(font.GetSpacing(), 1);
        // Column 0 of A has ink on rows 1..4; row 0 has only its middle dot.
        int top = -1;
        for (int y = 0; y < dest.Height() && top < 0; ++y)
            if (FirstInkColumn(dest, y) >= 0)
                top = y;
        EXPECT_EQ(top, k.y);
        // Looks one row below the top, since the dot in row 0 would give a column one too far
        // right.
        EXPECT_EQ(FirstInkColumn(dest, k.y + 1), k.x);
    }
}

TEST(TextGolden, DrawnTextMatchesTheStoredPictures)
{
    BitMapFont font;
    uikit::LoadFixtureFont(font);
    platform::Surface picture(64, 40);
    picture.Fill(platform::Rgb565(0, 0, 96));
    // The literal is split so that the D is not taken into the hex escape.
    DrawTextInBox(picture, font,
        "AB \xE4"
        "D",
        0, 0, 63, 12, 1, '%');
    DrawTextInBox(picture, font, "DBA", 0, 12, 63, 24, 1, '&');
    // The lock is held only around DrawTextLocked; the two boxes above are drawn while the surface
    // is unlocked.
    ASSERT_TRUE(picture.Lock());
    font.DrawTextLocked(Rect { 0, 26, 63, 39 }, "A\xE4 B", picture, 0.8f, 0.8f, 1.0f, BitMapFont::CentreX);
    picture.Unlock();
    EXPECT_TRUE(uikit::MatchesGolden(picture, "FixtureText.bmp"));
}

struct ThousandsCase {
    int32_t value;
    const char* text;
};

TEST(FormatThousands, GroupsDigitsInThrees)
{
    // Only values from 0 up are grouped: -5000 comes out without a comma. INT32_MIN is included
    // because it has no positive counterpart in 32 bits.
    const ThousandsCase cases[] = {
        { 0, "0" },
        { 999, "999" },
        { 1000, "1,000" },
        { 1234, "1,234" },
        { 100000, "100,000" },
        { 123456, "123,456" },
        { 1234567, "1,234,567" },
        { INT32_MAX, "2,147,483,647" },
        { -5000, "-5000" },
        { INT32_MIN, "-2147483648" },
    };
    for (const ThousandsCase& k : cases) {
        char out[62];
        FormatThousands(k.value, out, sizeof(out));
        EXPECT_STREQ(out, k.text) << k.value;
    }
}

TEST(FormatThousands, ShortOutputIsCutNeverOverrun)
{
    char out[8];
    std::memset(out, '#', sizeof(out));
    // The size includes the terminator, so 4 leaves room for the three characters 1,2 and the byte
    // after them must stay untouched.
    FormatThousands(1234567, out, 4);
    EXPECT_STREQ(out, "1,2");
    EXPECT_EQ(out[4], '#');
}

TEST(FormatFloat, RoundsAndDropsTheSign)
{
    // Rounding may carry into the whole part, as 99.96 with one decimal gives 100.0, and the sign
    // is lost, so -2.5 reads 2.5. With no decimals there is no point either.
    const struct {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        { 12.345f, 2, "12.35" },
        { 123.0f, 2, "123.00" },
        { 0.05f, 2, "0.05" },
        { 0.5f, 2, "0.50" },
        { 7.0f, 0, "7" },
        { 0.0f, 2, "0.00" },
        { -2.5f, 1, "2.5" },
        { 0.3f, 0, "0" },
        { 0.004f, 2, "0.00" },
        { 99.96f, 1, "100.0" },
    };
    for (const auto& k : cases) {
        char out[32];
        FormatFloat(k.value, k.decimals, out, sizeof(out));
        EXPECT_STREQ(out, k.text) << k.value << " with " << k.decimals;
    }
    char small[5];
    std::memset(small, '#', sizeof(small));
    FormatFloat(123456.0f, 2, small, 4);
    EXPECT_STREQ(small, "123");
    EXPECT_EQ(small[4], '#');
}

TEST(ContactText, FollowsTheContactLevel)
{
    const ContactShip cruiser { "CL", "Leander" };
    const ContactShip battlecruiser { "BC", "Hood" };
    const ContactShip destroyer { "DD", "Z 23" };
    // Level 0 gives None, 1 Contact, 2 a broad type and 3 or 4 the name. At level 2 types are
    // merged: CL reads CA and BC reads BB, while DD stays. A missing ship writes None as well, but
    // the result is false once the level asks for its name.
    const struct {
        const ContactShip* ship;
        int level;
        bool result;
        const char* text;
    } cases[] = {
        { &cruiser, 0, true, "None" },
        { &cruiser, 1, true, "Contact" },
        { &cruiser, 2, true, "CA" },
        { &battlecruiser, 2, true, "BB" },
        { &destroyer, 2, true, "DD" },
        { &cruiser, 3, true, "Leander" },
        { &cruiser, 4, true, "Leander" },
        { &cruiser, 5, true, "None" },
        { nullptr, 0, true, "None" },
        { nullptr, 3, false, "None" },
    };
    for (const auto& k : cases) {
        char out[64];
        EXPECT_EQ(GetContactText(k.ship, k.level, out, sizeof(out)), k.result);
        EXPECT_STREQ(out, k.text) << k.level;
    }
    // A long name is cut to the caller's room.
    std::string longName(300, 'x');
    const ContactShip named { "BB", longName.c_str() };
    char out[16];
    std::memset(out, '#', sizeof(out));
    // Room for 10 means nine letters and the terminator, so the byte at index 10 must be
    // unchanged.
    GetContactText(&named, 3, out, 10);
    EXPECT_EQ(std::strlen(out), 9u);
    EXPECT_EQ(out[10], '#');
}

} // namespace
