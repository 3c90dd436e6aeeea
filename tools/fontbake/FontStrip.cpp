/*
 * Turns a font list into specifications and renders each one into a single strip image with
 * FreeType. ParseFontList checks sizes, colours and glyph set names, and refuses colours that the
 * black key would swallow. BakeFont then works in three passes: it collects the ink of every
 * glyph, derives the common baseline and strip size from all of them, and paints the columns side
 * by side. The strip cannot be sized until the last glyph is rendered, which is why the ink is
 * held in between.
 */
#include "FontStrip.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>
#include <sstream>

namespace tools {

const char* const kStandardGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                    ".,'\":!\\?/@#$%^&*()_+-="
                                    "\xE4\xC4\xF6\xD6\xFC\xDC\xDF";
const char* const kCapitalGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const kViewerGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,";

bool IsLoweredGlyph(unsigned char c)
{
    // These are the seven bytes that end kStandardGlyphs. The parameter has to be unsigned, since
    // a signed char of 0xE4 would be negative and match none of them.
    return c == 0xE4 || c == 0xC4 || c == 0xF6 || c == 0xD6 || c == 0xFC || c == 0xDC || c == 0xDF;
}

bool PacksToBlack(Rgb colour)
{
    // Tests the bits that survive packing to 5, 6 and 5 bits: (7, 3, 7) becomes 0 and counts as
    // black, while (8, 0, 0) keeps one red bit and does not.
    return (colour.r >> 3) == 0 && (colour.g >> 2) == 0 && (colour.b >> 3) == 0;
}

bool ParseFontList(const std::string& text, std::vector<FontSpec>& fonts, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // The comment is cut off before the words are read, so a line holding nothing but a
        // comment fails on its first word and is skipped like a blank one, yet still counts in the
        // line number.
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        FontSpec spec;
        std::string glyphs;
        int r = -1, g = -1, b = -1;
        if (!(words >> spec.output))
            continue;
        // The colour parts are read as int and checked here, because the casts to uint8_t below
        // would silently wrap 256 to 0.
        if (!(words >> spec.face >> spec.pixelSize >> r >> g >> b >> glyphs) || spec.pixelSize < 4
            || spec.pixelSize > 96 || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
            error = "line " + std::to_string(number) + ": expected \"output face size r g b glyphs\"";
            return false;
        }
        spec.colour = Rgb { static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b) };
        if (glyphs == "standard")
            spec.glyphs = kStandardGlyphs;
        else if (glyphs == "capitals")
            spec.glyphs = kCapitalGlyphs;
        else if (glyphs == "viewer")
            spec.glyphs = kViewerGlyphs;
        else {
            error = "line " + std::to_string(number) + ": unknown glyph set \"" + glyphs + "\"";
            return false;
        }
        if (PacksToBlack(spec.colour)) {
            error = "line " + std::to_string(number) + ": colour packs to black and would be transparent";
            return false;
        }
        // Fonts are appended to what the caller passes in, and those of earlier lines remain there
        // when a later line fails.
        fonts.push_back(spec);
    }
    return true;
}

namespace {

// One glyph's ink: its columns of ink (empty columns removed), rows relative to the baseline.
struct Ink {
    // Indexed by column first and then by row from the top, so that an empty column can be dropped
    // whole.
    std::vector<std::vector<bool>> columns;
    int top = 0; // rows above the baseline of the first bitmap row (FreeType's bitmap_top)
    int rows = 0;
};

class FaceHolder {
public:
    ~FaceHolder()
    {
        // The face goes first, because closing the library also destroys the faces it still owns.
        // Both pointers may be null when BakeFont returns early.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

} // namespace

bool BakeFont(const FontSpec& spec, const std::string& faceFolder, BakedFont& font, std::string& error)
{
    FaceHolder holder;
    if (FT_Init_FreeType(&holder.library) != 0) {
        error = "FreeType did not start";
        return false;
    }
    const std::string facePath = faceFolder.empty() ? spec.face : faceFolder + "/" + spec.face;
    if (FT_New_Face(holder.library, facePath.c_str(), 0, &holder.face) != 0) {
        error = "cannot open face " + facePath;
        return false;
    }
    // A width of 0 tells FreeType to use the same value as the height.
    if (FT_Set_Pixel_Sizes(holder.face, 0, spec.pixelSize) != 0) {
        error = "face " + facePath + " has no size " + std::to_string(spec.pixelSize);
        return false;
    }

    std::vector<Ink> inks;
    // The unsigned loop variable keeps bytes such as 0xE4 positive; as a signed char they would
    // turn into huge character codes.
    for (unsigned char c : spec.glyphs) {
        // Code page 1252 and Unicode agree on every character of the glyph strings.
        const FT_ULong code = c;
        // Index 0 is the face's "missing glyph" box, which would otherwise be baked without any
        // error.
        if (FT_Get_Char_Index(holder.face, code) == 0) {
            error = "face " + facePath + " lacks character " + std::to_string(c);
            return false;
        }
        // Monochrome hinted outlines: the ink is exactly the key mask, with no dark fringe.
        if (FT_Load_Char(holder.face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
            error = "cannot render character " + std::to_string(c);
            return false;
        }
        // The bitmap belongs to the face's glyph slot and is replaced by the next FT_Load_Char, so
        // its bits are copied into Ink within this pass.
        const FT_Bitmap& bitmap = holder.face->glyph->bitmap;
        Ink ink;
        // A smaller top moves the glyph down: the painting row is baseline - top + row, so 2 less
        // here means 2 rows lower in the strip.
        ink.top = holder.face->glyph->bitmap_top - (IsLoweredGlyph(c) ? 2 : 0);
        ink.rows = static_cast<int>(bitmap.rows);
        for (unsigned x = 0; x < bitmap.width; ++x) {
            std::vector<bool> column(bitmap.rows);
            bool any = false;
            for (unsigned y = 0; y < bitmap.rows; ++y) {
                const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
                // Monochrome rows hold eight pixels a byte with the leftmost in the highest bit: x
                // = 10 is byte 1, mask 0x20. Any other pixel mode is read as one byte a pixel and
                // cut at half intensity.
                bool on
                    = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0 : row[x] >= 128;
                column[y] = on;
                any = any || on;
            }
            // A gap inside a glyph (the two strokes of a double quote) would split it in two.
            if (any)
                ink.columns.push_back(std::move(column));
        }
        inks.push_back(std::move(ink));
    }

    // The highest glyph sets the baseline so that its first row lands on strip row 0. With tops 10
    // and 7 and 10 and 9 rows, the baseline is 10 and the height is max(10, 10 - 7 + 9) = 12.
    int baseline = 0;
    int height = 1;
    for (const Ink& ink : inks)
        if (!ink.columns.empty())
            baseline = std::max(baseline, ink.top);
    for (const Ink& ink : inks)
        if (!ink.columns.empty())
            height = std::max(height, baseline - ink.top + ink.rows);

    int width = 0;
    for (const Ink& ink : inks)
        width += static_cast<int>(ink.columns.size()) + 1;
    // Each glyph was counted with a separator, but the last one needs none: widths 3 and 5 give 4
    // + 6 - 1 = 9. An empty glyph string would give -1 and is raised to 1.
    width = std::max(1, width - 1);

    font.strip = Image(width, height);
    font.glyphX.clear();
    font.glyphWidth.clear();
    font.baseline = baseline;
    int x = 0;
    for (const Ink& ink : inks) {
        font.glyphX.push_back(x);
        font.glyphWidth.push_back(static_cast<int>(ink.columns.size()));
        for (const std::vector<bool>& column : ink.columns) {
            for (int row = 0; row < ink.rows; ++row)
                if (column[row])
                    font.strip.Set(x, baseline - ink.top + row, spec.colour);
            ++x;
        }
        // Steps over the separator column, which stays black because the image was created black.
        ++x;
    }
    return true;
}

} // namespace tools
