/*
 * Cuts proportional fonts out of 16-bit picture strips and draws text with them. Load reads a
 * picture and hands it to LoadFromSurface, which takes it over, builds a one-byte-per-pixel mask
 * and lets ScanGlyphs measure where the characters sit. DrawText then blits glyph rectangles from
 * the strip, while DrawTextLocked paints one colour through the mask; both look characters up in
 * the same 256-entry table. Loading has to come before drawing: until then characters other than
 * the space are reported as missing and take no room.
 */
#include "engine/BitMapFont.h"

#include "engine/UiHost.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

// The order has to match the strips from left to right, because ScanGlyphs pairs the n-th
// character with the n-th lit block. The seven bytes at the end are the ones IsRaisedGlyph tests
// for.
const char* const kStandardGlyphString = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
                                         ".,'\":!\\?/@#$%^&*()_+-="
                                         "\xE4\xC4\xF6\xD6\xFC\xDC\xDF";

// Constructed in this order before the program starts; loaded at start-up.
BitMapFont WrapperFont_2;
BitMapFont ArielAlph6pt_2;
BitMapFont ArielAlph6ptBlue_2;
BitMapFont NewBlack6pt_2;
BitMapFont ArielAlph6ptRed_2;
BitMapFont Yellow6pt_3;
BitMapFont Red8pt_3;
BitMapFont ArielAlph8pt_3;
BitMapFont ArielAlph8ptWhite_3;
BitMapFont ArielAlph10ptBlack_2;
BitMapFont ArielAlph10ptWhite_2;
BitMapFont ArielAlph12ptBlue_2;
BitMapFont NewBlack12pt_2;
BitMapFont ArielAlph12ptRed_2;
BitMapFont ArielAlph12pt_2;
BitMapFont White12pt_2;
BitMapFont Yellow12pt_2;
BitMapFont TimesNew12ptBlack_2;

bool IsRaisedGlyph(unsigned char c)
{
    return c == 0xE4 || c == 0xC4 || c == 0xF6 || c == 0xD6 || c == 0xFC || c == 0xDC || c == 0xDF;
}

void BitMapFont::Load(const char* path, const char* glyphString)
{
    platform::Surface picture;
    if (!engine::UiLoadBitmap(path ? path : "", picture)) {
        // No picture: every character drawn with this font reports itself missing.
        Release();
        // The name is kept even without a picture, so that ReportMissing can still say which font
        // lacks the character.
        std::snprintf(name, sizeof(name), "%s", path ? path : "");
        mask.clear();
        for (Glyph& g : glyphs)
            g = Glyph {};
        return;
    }
    LoadFromSurface(path, std::move(picture), glyphString);
}

void BitMapFont::LoadFromSurface(const char* path, platform::Surface&& picture, const char* glyphString)
{
    std::snprintf(name, sizeof(name), "%s", path ? path : "");
    surface = std::move(picture);
    width = surface.Width();
    height = surface.Height();
    mask.clear();
    for (Glyph& g : glyphs)
        g = Glyph {};

    const uint16_t* pixels = surface.Lock();
    // The glyph table is already cleared here, so a failed lock leaves a font whose characters
    // count as missing.
    if (!pixels) {
        platform::DebugOutput("BitMapFont: Could not lock surface!\n");
        return;
    }
    // The mask has no padding at the row ends, whereas the surface's rows are a pitch apart,
    // counted in bytes; hence the two different row steps below.
    mask.assign(static_cast<size_t>(width) * height, 0);
    const int pitchPixels = surface.Pitch() / 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(y) * pitchPixels + x] != 0;
    // Released before ScanGlyphs takes its own lock on the same surface.
    surface.Unlock();

    // Loading drops a spacing chosen with SetSpacing, so it has to be set afterwards.
    spacing = 0;
    ScanGlyphs(glyphString);
}

bool BitMapFont::IsColumnEmpty(int column, const uint16_t* pixels, int pitchBytes, int rows)
{
    for (int y = 0; y < rows; ++y)
        if (pixels[static_cast<size_t>(y) * (pitchBytes / 2) + column] != 0)
            return false;
    return true;
}

// Walks the strip once, giving each character the next run of lit columns and then stepping over
// one black column. With lit columns 0-2 and 4-6 in a strip 7 wide, the first glyph gets x 0,
// width 3 and the second x 4, width 3. A second black column in a gap would become a glyph of
// width 0 and shift the characters after it; a black column inside a glyph would split it in two.
void BitMapFont::ScanGlyphs(const char* glyphString)
{
    for (Glyph& g : glyphs)
        g = Glyph {};
    const uint16_t* pixels = surface.Lock();
    if (!pixels || !glyphString)
        return;

    int column = 0;
    const size_t count = std::strlen(glyphString);
    for (size_t i = 0; i < count; ++i) {
        // The cast keeps bytes from 0x80 up from becoming negative indices where char is signed.
        Glyph& glyph = glyphs[static_cast<unsigned char>(glyphString[i])];
        glyph.x = column;
        glyph.width = 0;
        while (column < width && !IsColumnEmpty(column, pixels, surface.Pitch(), height)) {
            ++glyph.width;
            ++column;
        }
        ++column;
        // After a last glyph that touches the right edge, column is width + 1, which is fine for
        // the final character. With characters still to come the strip is too short, and this one
        // and the rest stay missing.
        if (column > width && i + 1 < count) {
            platform::DebugPrintf("ERROR in font \"%s\"! (Abrupt end in bitmap)\n", name);
            break;
        }
        glyph.present = true;
    }
    surface.Unlock();

    // The space has no glyph: it is as wide as the first one and never drawn.
    glyphs[' '].x = 0;
    glyphs[' '].width = count > 0 ? glyphs[static_cast<unsigned char>(glyphString[0])].width : 0;
}

// Adds up glyph widths with spacing between them and none after the last: widths 5, 3 and 4 with
// spacing 1 give 6 + 4 + 5 - 1 = 14. A null text is measured like an empty one.
int32_t BitMapFont::GetTextWidth(const char* text) const
{
    int32_t total = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        const Glyph& g = glyphs[*p];
        // The space needs its own test because ScanGlyphs gives it a width without marking it
        // present.
        total += (g.present || *p == ' ' ? g.width : 0) + spacing;
    }
    return total - spacing;
}

void BitMapFont::ReportMissing(unsigned char c) const
{
    platform::DebugPrintf("BitmapFont %s: character %c not in font!\n", name, c);
}

// Takes x and y as the top left corner, or as the middle of the text for each centring flag.
// Missing characters are logged and skipped without moving x.
void BitMapFont::DrawText(int x, int y, const char* text, platform::Surface& dest, int flags) const
{
    if (!text)
        return;
    if (flags & CentreX)
        x -= GetTextWidth(text) / 2;
    if (flags & CentreY)
        y -= height / 2;
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ') {
            x += glyphs[' '].width;
            continue;
        }
        const Glyph& g = glyphs[c];
        if (!g.present) {
            ReportMissing(c);
            continue;
        }
        Rect d { x, y - (IsRaisedGlyph(c) ? 2 : 0), x + g.width, 0 };
        d.bottom = d.top + height;
        Rect s { g.x, 0, g.x + g.width, height };
        // Glyphs reaching past the destination are cut at its edge, never written beyond it.
        if (d.left < 0) {
            // The source is cut by as much as the destination: a glyph 8 wide at x = -3 loses its
            // first 3 columns, and the other 5 land at 0 to 4.
            s.left -= d.left;
            d.left = 0;
        }
        if (d.top < 0) {
            s.top -= d.top;
            d.top = 0;
        }
        if (d.right > dest.Width()) {
            s.right -= d.right - dest.Width();
            d.right = dest.Width();
        }
        if (d.bottom > dest.Height()) {
            s.bottom -= d.bottom - dest.Height();
            d.bottom = dest.Height();
        }
        // A glyph wholly outside ends up with an empty or reversed rectangle and is not blitted,
        // yet x still advances so that later glyphs keep their places.
        if (d.left < d.right && d.top < d.bottom)
            dest.Blt(&d, surface, &s, platform::BltKeySrc);
        x += g.width + spacing;
    }
}

// Expects the surface to be locked by the caller, as DrawTextUnlocked does. Unlike DrawText it
// applies no 2-pixel lift to the characters of IsRaisedGlyph.
void BitMapFont::DrawTextLocked(
    const Rect& box, const char* text, platform::Surface& locked, float r, float g, float b, int flags) const
{
    if (!text)
        return;
    int x = (flags & CentreX) ? box.left + ((box.right - box.left) - GetTextWidth(text)) / 2 : box.left;
    const int y = (flags & CentreY) ? box.top + ((box.bottom - box.top) - height) / 2 : box.top;
    const uint16_t colour = platform::PackColour(r, g, b);

    // Clipped to the screen and also to the surface drawn into: a box past a
    // surface smaller than the screen (the error box's) must not write beyond it.
    const int clipLeft = std::max(box.left, 0);
    const int clipTop = std::max(box.top, 0);
    // The limits are inclusive, hence the - 1: a surface 640 wide ends at column 639.
    const int clipRight = std::min({ box.right, engine::Ui().screenWidth - 1, locked.Width() - 1 });
    const int clipBottom = std::min({ box.bottom, engine::Ui().screenHeight - 1, locked.Height() - 1 });
    uint16_t* pixels = locked.Pixels();
    const int pitchPixels = locked.Pitch() / 2;

    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == ' ') {
            x += glyphs[' '].width;
            continue;
        }
        const Glyph& glyph = glyphs[*p];
        if (!glyph.present) {
            ReportMissing(*p);
            continue;
        }
        // Without pixels or a mask nothing is painted, but the loop still reports missing
        // characters.
        if (pixels && !mask.empty()) {
            for (int row = 0; row < height; ++row) {
                const int py = y + row;
                if (py < clipTop || py > clipBottom)
                    continue;
                for (int col = 0; col < glyph.width; ++col) {
                    const int px = x + col;
                    if (px < clipLeft || px > clipRight)
                        continue;
                    if (mask[static_cast<size_t>(row) * width + glyph.x + col])
                        pixels[static_cast<size_t>(py) * pitchPixels + px] = colour;
                }
            }
        }
        x += glyph.width + spacing;
    }
}

void BitMapFont::DrawTextUnlocked(
    const Rect& box, const char* text, platform::Surface& target, float r, float g, float b, int flags) const
{
    if (!target.Lock()) {
        platform::DebugOutput("BitMapFont: DrawTextUnlocked() - Could not lock surface!\n");
        return;
    }
    DrawTextLocked(box, text, target, r, g, b, flags);
    target.Unlock();
}

void BitMapFont::Release()
{
    surface.Release();
    width = 0;
    height = 0;
}

void LoadFirstFont()
{
    ArielAlph12pt_2.Load("Fonts\\ArielAlph12pt_2.bmp", kStandardGlyphString);
}

void LoadOtherFonts()
{
    struct Entry {
        BitMapFont* font;
        const char* path;
    };
    // ArielAlph12pt_2 is absent because LoadFirstFont loads it. A picture that fails to load does
    // not stop the loop, since Load returns nothing and leaves that font empty.
    static const Entry order[] = {
        { &ArielAlph6pt_2, "Fonts\\ArielAlph6pt_2.bmp" },
        { &ArielAlph6ptBlue_2, "Fonts\\ArielAlph6ptBlue_2.bmp" },
        { &NewBlack6pt_2, "Fonts\\NewBlack6pt_2.bmp" },
        { &ArielAlph6ptRed_2, "Fonts\\ArielAlph6ptRed_2.bmp" },
        { &Yellow6pt_3, "Fonts\\Yellow6pt_3.bmp" },
        { &Red8pt_3, "Fonts\\Red8pt_3.bmp" },
        { &ArielAlph8pt_3, "Fonts\\ArielAlph8pt_3.bmp" },
        { &ArielAlph8ptWhite_3, "Fonts\\ArielAlph8ptWhite_3.bmp" },
        { &ArielAlph10ptBlack_2, "Fonts\\ArielAlph10ptBlack_2.bmp" },
        { &ArielAlph10ptWhite_2, "Fonts\\ArielAlph10ptWhite_2.bmp" },
        { &NewBlack12pt_2, "Fonts\\NewBlack12pt_2.bmp" },
        { &ArielAlph12ptBlue_2, "Fonts\\ArielAlph12ptBlue_2.bmp" },
        { &ArielAlph12ptRed_2, "Fonts\\ArielAlph12ptRed_2.bmp" },
        { &White12pt_2, "Fonts\\White12pt_2.bmp" },
        { &Yellow12pt_2, "Fonts\\Yellow12pt_2.bmp" },
        { &TimesNew12ptBlack_2, "Fonts\\TimesNew12ptBlack_2.bmp" },
    };
    for (const Entry& e : order)
        e.font->Load(e.path, kStandardGlyphString);
}
