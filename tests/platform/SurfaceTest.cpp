/*
 * Tests the 16-bit surface by painting small pictures from rows of letters, running one operation
 * and turning the result back into letters. ColourOf and Picture are inverses of each other, which
 * lets the expected results be written as text. Most drawing rules sit in one table of blits and
 * fills; separate tests cover overlap, pitch and locking, failed creation, moves and colour
 * packing.
 */
#include "platform/Surface.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::Surface;

namespace {

// Pictures as rows of letters: '.' is black (the key), other letters distinct colours.
uint16_t ColourOf(char c)
{
    // 'a' is 0x61 and becomes 0x0161. The added 0x0100 is what Picture subtracts again.
    return c == '.' ? 0 : static_cast<uint16_t>(0x0100 + c);
}

// Sizes the surface from the first row, so rows must not be empty and each row must be at least as
// long as the first. A failed ASSERT leaves only this function, not the test that called it.
void Paint(Surface& s, const std::vector<std::string>& rows)
{
    ASSERT_TRUE(s.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size())));
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            s.SetPixel(x, y, ColourOf(rows[y][x]));
}

std::vector<std::string> Picture(const Surface& s)
{
    std::vector<std::string> rows;
    for (int y = 0; y < s.Height(); ++y) {
        std::string row;
        for (int x = 0; x < s.Width(); ++x) {
            uint16_t p = s.GetPixel(x, y);
            // Works only for colours made by ColourOf; others would be cut down to a misleading
            // character.
            row += p == 0 ? '.' : static_cast<char>(p - 0x0100);
        }
        rows.push_back(row);
    }
    return rows;
}

const std::vector<std::string> kSource = {
    "ab.",
    "cde",
};

// '#' becomes 0x0123, a colour that isn't in the source, so untouched pixels stand out from copied
// and black ones.
const std::vector<std::string> kBlank = {
    "#####",
    "#####",
    "#####",
    "#####",
};

enum class Call { Blt, BltFast, Fill };

// One operation with its expected outcome. When useDst or useSrc is false a null rectangle is
// passed, which stands for the whole surface. BltFast looks at neither useDst nor the right and
// bottom of dst, and Fill uses no source or flags.
struct BltCase {
    const char* name;
    Call call;
    bool useDst;
    Rect dst; // Blt destination / Fill rectangle; BltFast uses left, top
    bool useSrc;
    Rect src;
    uint32_t flags;
    bool ok;
    std::vector<std::string> expect;
};

TEST(Surface, BlitTable)
{
    using namespace platform;
    // Right and bottom are exclusive, so { 1, 1, 4, 3 } is 3 x 2. Scaling samples at pixel
    // centres: stretching "ab" to 5 columns reads source positions 0.2, 0.6, 1.0, 1.4 and 1.8,
    // giving "aabbb", where sampling at left edges would give "aaabb". Shrinking "cde" to 2
    // columns reads 0.75 and 2.25, giving "ce". The key applies to source pixels, also after
    // stretching or mirroring. Anything reaching outside is refused as a whole, not clipped.
    const BltCase cases[] = {
        { "plain copy at offset", Call::Blt, true, { 1, 1, 4, 3 }, false, {}, 0, true,
            { "#####", "#ab.#", "#cde#", "#####" } },
        { "keyed copy leaves black out", Call::Blt, true, { 1, 1, 4, 3 }, false, {}, BltKeySrc, true,
            { "#####", "#ab##", "#cde#", "#####" } },
        { "fast keyed", Call::BltFast, true, { 2, 2, 0, 0 }, false, {}, BltKeySrc, true,
            { "#####", "#####", "##ab#", "##cde" } },
        { "fast plain part of source", Call::BltFast, true, { 0, 0, 0, 0 }, true, { 1, 0, 3, 2 }, 0, true,
            { "b.###", "de###", "#####", "#####" } },
        { "fast reaching past the right edge is refused", Call::BltFast, true, { 3, 0, 0, 0 }, false, {}, 0, false,
            kBlank },
        { "fast at a negative position is refused", Call::BltFast, true, { -1, 0, 0, 0 }, false, {}, 0, false, kBlank },
        { "fast at an overflowing position is refused", Call::BltFast, true, { INT_MAX, 0, 0, 0 }, false, {}, 0, false,
            kBlank },
        { "destination past the bottom is refused", Call::Blt, true, { 0, 3, 3, 5 }, false, {}, 0, false, kBlank },
        { "destination partly left of the surface is refused", Call::Blt, true, { -1, 0, 2, 2 }, false, {}, 0, false,
            kBlank },
        { "source rectangle outside the source is refused", Call::Blt, true, { 0, 0, 2, 2 }, true, { 2, 0, 4, 2 }, 0,
            false, kBlank },
        { "empty destination is refused", Call::Blt, true, { 2, 2, 2, 3 }, false, {}, 0, false, kBlank },
        { "inverted source is refused", Call::Blt, true, { 0, 0, 2, 2 }, true, { 2, 0, 0, 2 }, 0, false, kBlank },
        { "stretch to double", Call::Blt, true, { 0, 0, 5, 4 }, true, { 0, 0, 2, 2 }, 0, true,
            { "aabbb", "aabbb", "ccddd", "ccddd" } },
        { "shrink by sampling", Call::Blt, true, { 0, 0, 2, 1 }, false, {}, 0, true,
            { "ce###", "#####", "#####", "#####" } },
        { "stretched keyed", Call::Blt, true, { 0, 0, 5, 2 }, true, { 1, 0, 3, 1 }, BltKeySrc, true,
            { "bb###", "bb###", "#####", "#####" } },
        { "mirror left-right", Call::Blt, true, { 0, 0, 3, 2 }, false, {}, BltMirrorLeftRight, true,
            { ".ba##", "edc##", "#####", "#####" } },
        { "mirror up-down", Call::Blt, true, { 0, 0, 3, 2 }, false, {}, BltMirrorUpDown, true,
            { "cde##", "ab.##", "#####", "#####" } },
        { "mirror both keyed", Call::Blt, true, { 1, 1, 4, 3 }, false, {},
            BltMirrorLeftRight | BltMirrorUpDown | BltKeySrc, true, { "#####", "#edc#", "##ba#", "#####" } },
        { "mirror stretched", Call::Blt, true, { 0, 0, 5, 1 }, true, { 0, 1, 3, 2 }, BltMirrorLeftRight, true,
            { "eedcc", "#####", "#####", "#####" } },
        { "fast ignores mirroring", Call::BltFast, true, { 0, 0, 0, 0 }, false, {}, BltMirrorLeftRight, true,
            { "ab.##", "cde##", "#####", "#####" } },
        { "fill a rectangle", Call::Fill, true, { 1, 2, 3, 4 }, false, {}, 0, true,
            { "#####", "#####", "#zz##", "#zz##" } },
        { "fill outside is refused", Call::Fill, true, { 4, 0, 6, 1 }, false, {}, 0, false, kBlank },
        { "fill the whole surface", Call::Fill, false, {}, false, {}, 0, true, { "zzzzz", "zzzzz", "zzzzz", "zzzzz" } },
    };
    for (const BltCase& c : cases) {
        // Fresh surfaces for each case, so no result depends on the order of the table.
        Surface src, dst;
        Paint(src, kSource);
        Paint(dst, kBlank);
        bool ok = false;
        switch (c.call) {
        case Call::Blt:
            ok = dst.Blt(c.useDst ? &c.dst : nullptr, src, c.useSrc ? &c.src : nullptr, c.flags);
            break;
        case Call::BltFast:
            // Takes only a position; the size comes from the source rectangle, so this call can't
            // stretch.
            ok = dst.BltFast(c.dst.left, c.dst.top, src, c.useSrc ? &c.src : nullptr, c.flags);
            break;
        case Call::Fill:
            ok = dst.Fill(ColourOf('z'), c.useDst ? &c.dst : nullptr);
            break;
        }
        EXPECT_EQ(ok, c.ok) << c.name;
        // Checked for refused cases too: they expect kBlank, so a refusal must not leave part of
        // the picture behind.
        EXPECT_EQ(Picture(dst), c.expect) << c.name;
    }
}

TEST(Surface, OverlappingBlitWithinOneSurfaceReadsTheOldPicture)
{
    Surface s;
    Paint(s, { "abcd.", "efgh." });
    Rect from { 0, 0, 4, 2 };
    Rect to { 1, 0, 5, 2 };
    // The columns 0 to 3 move one to the right over themselves. Copying in place from left to
    // right would spread the first letter and give "aaaaa"; the expected "aabcd" needs the old
    // pixels to be read before they are overwritten.
    ASSERT_TRUE(s.Blt(&to, s, &from));
    EXPECT_EQ(Picture(s), (std::vector<std::string> { "aabcd", "eefgh" }));
}

TEST(Surface, PitchIsInBytesAndRowsMayBePadded)
{
    Surface s(3, 2);
    ASSERT_TRUE(s.IsValid());
    // Three pixels of two bytes need at least 6; a larger pitch is allowed, so code must not
    // assume rows follow each other directly.
    EXPECT_GE(s.Pitch(), 6);
    EXPECT_EQ(s.Pitch() % 2, 0);
    EXPECT_EQ(s.PitchPixels() * 2, s.Pitch());
    uint16_t* p = s.Lock();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(s.IsLocked());
    // p counts pixels while the pitch counts bytes, hence the division by 2. The index is that of
    // column 2 in row 1.
    p[1 * s.Pitch() / 2 + 2] = 0x1234;
    s.Unlock();
    EXPECT_FALSE(s.IsLocked());
    EXPECT_EQ(s.GetPixel(2, 1), 0x1234);
}

TEST(Surface, RefusesImpossibleSizes)
{
    Surface s;
    for (auto [w, h] : { std::pair { 0, 1 }, { 1, 0 }, { -5, 5 }, { Surface::kMaxDimension + 1, 1 }, { 1, INT_MAX } }) {
        // A failed Create must leave a surface that reports itself invalid and locks to null.
        EXPECT_FALSE(s.Create(w, h)) << w << "x" << h;
        EXPECT_FALSE(s.IsValid());
        EXPECT_EQ(s.Lock(), nullptr);
    }
    Surface none;
    Surface dst(4, 4);
    // Null rectangles ask for the whole surface, but a source that was never created has none to
    // give.
    EXPECT_FALSE(dst.Blt(nullptr, none, nullptr));
    EXPECT_FALSE(dst.BltFast(0, 0, none, nullptr));
}

TEST(Surface, MovedFromSurfaceIsEmpty)
{
    Surface a(4, 3);
    a.Fill(0x1234);
    Surface b(std::move(a));
    // Reading a after the move is intended: the class promises an empty surface, not just some
    // valid state.
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a.Lock(), nullptr);
    Surface target(4, 3);
    EXPECT_FALSE(target.Blt(nullptr, a, nullptr)) << "blitting from a moved-from surface";
    // The last pixel of the 4 x 3 picture, so the pixels and the size both moved along.
    EXPECT_EQ(b.GetPixel(3, 2), 0x1234);
    Surface c;
    c = std::move(b);
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(c.Width(), 4);
    EXPECT_EQ(c.GetPixel(0, 0), 0x1234);
}

TEST(Surface, ColourPacking)
{
    EXPECT_EQ(platform::PackColour(1.0f, 1.0f, 1.0f), 0xFFFF);
    // Red takes the top five bits, green the middle six and blue the low five.
    EXPECT_EQ(platform::PackColour(1.0f, 0.0f, 0.0f), 0xF800);
    EXPECT_EQ(platform::PackColour(0.0f, 0.5f, 0.0f), 31 << 5); // trunc(31.5)
    EXPECT_EQ(platform::Rgb565(255, 255, 255), 0xFFFF);
    // Each channel loses its low bits: 8 >> 3 is 1, 4 >> 2 is 1 and 7 >> 3 is 0.
    EXPECT_EQ(platform::Rgb565(8, 4, 7), (1 << 11) | (1 << 5) | 0);
}

} // namespace
