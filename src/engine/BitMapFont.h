#pragma once
// Proportional fonts cut from a bitmap strip: glyphs left to right in the
// order of a glyph string, one black column between neighbours. Text is drawn
// either by blitting glyphs (the bitmap's own colours, black transparent) or
// by writing one colour into a locked surface through the glyph mask.

#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>
#include <vector>

class BitMapFont {
public:
    static constexpr int kNameSize = 148;

    BitMapFont() = default;
    BitMapFont(const BitMapFont&) = delete;
    BitMapFont& operator=(const BitMapFont&) = delete;

    // Loads the bitmap through the engine's reader and scans its glyphs.
    void Load(const char* path, const char* glyphString);
    // Same from a picture already in memory (the engine's reader ends here).
    void LoadFromSurface(const char* path, platform::Surface&& picture, const char* glyphString);
    void ScanGlyphs(const char* glyphString);
    static bool IsColumnEmpty(int column, const uint16_t* pixels, int pitchBytes, int rows);

    int32_t GetTextWidth(const char* text) const;
    int32_t GetHeight() const { return height; }
    void SetSpacing(int32_t pixels) { spacing = pixels; }
    int32_t GetSpacing() const { return spacing; }

    enum Flags { CentreX = 1, CentreY = 2 };
    // Blits each glyph; the lowered characters (umlauts, sharp s) go 2 pixels up.
    void DrawText(int x, int y, const char* text, platform::Surface& dest, int flags) const;
    // box: right and bottom are the last column and row that may be drawn. Draws
    // only inside both the box and the locked surface.
    void DrawTextLocked(
        const Rect& box, const char* text, platform::Surface& locked, float r, float g, float b, int flags) const;
    void DrawTextUnlocked(
        const Rect& box, const char* text, platform::Surface& surface, float r, float g, float b, int flags) const;

    void Release();
    bool IsLoaded() const { return surface.IsValid(); }

    struct Glyph {
        int32_t x = 0;
        int32_t width = 0;
        bool present = false;
    };
    const Glyph& GetGlyph(unsigned char c) const { return glyphs[c]; }
    const char* GetName() const { return name; }
    const platform::Surface& GetSurface() const { return surface; }

private:
    void ReportMissing(unsigned char c) const;

    char name[kNameSize + 1] = {};
    int32_t width = 0;
    int32_t height = 0;
    platform::Surface surface;
    std::vector<uint8_t> mask;
    Glyph glyphs[256];
    int32_t spacing = 0;
};

// True for the characters the bitmap strips hold 2 pixels lower (ä Ä ö Ö ü Ü ß).
bool IsRaisedGlyph(unsigned char c);

// The glyph string of every global font but the front end's captions.
extern const char* const kStandardGlyphString;

// The 18 global fonts.
extern BitMapFont WrapperFont_2;
extern BitMapFont ArielAlph6pt_2;
extern BitMapFont ArielAlph6ptBlue_2;
extern BitMapFont NewBlack6pt_2;
extern BitMapFont ArielAlph6ptRed_2;
extern BitMapFont Yellow6pt_3;
extern BitMapFont Red8pt_3;
extern BitMapFont ArielAlph8pt_3;
extern BitMapFont ArielAlph8ptWhite_3;
extern BitMapFont ArielAlph10ptBlack_2;
extern BitMapFont ArielAlph10ptWhite_2;
extern BitMapFont ArielAlph12ptBlue_2;
extern BitMapFont NewBlack12pt_2;
extern BitMapFont ArielAlph12ptRed_2;
extern BitMapFont ArielAlph12pt_2;
extern BitMapFont White12pt_2;
extern BitMapFont Yellow12pt_2;
extern BitMapFont TimesNew12ptBlack_2;

// Start-up: the first font (before the title splash), then the rest after the 3D world.
void LoadFirstFont();
void LoadOtherFonts();
