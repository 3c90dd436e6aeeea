#pragma once
// Bakes a bitmap-strip font from an outline face: glyphs left to right in the
// order of a glyph string, one all-black column between neighbours, no
// all-black column inside a glyph, black as background.

#include "Image.h"

#include <string>
#include <vector>

namespace tools {

// The glyph strings the game loads its fonts with (code page 1252 bytes).
extern const char* const kStandardGlyphs;
extern const char* const kCapitalGlyphs;
extern const char* const kViewerGlyphs;

// The characters the game raises by 2 pixels when it blits them; the strip holds them 2 pixels lower.
bool IsLoweredGlyph(unsigned char c);

struct FontSpec {
    std::string output; // game path, e.g. "Fonts\\Red8pt_3.bmp"
    std::string face; // file name of the outline face
    int pixelSize = 0; // em size in pixels
    Rgb colour;
    std::string glyphs;
};

struct BakedFont {
    Image strip;
    std::vector<int> glyphX; // first column of each glyph of the string
    std::vector<int> glyphWidth; // its number of columns
    int baseline = 0; // strip row of the baseline
};

// Parses the font list: one font a line, "output face size r g b glyphs", '#' starts a comment.
bool ParseFontList(const std::string& text, std::vector<FontSpec>& fonts, std::string& error);

// Colours that pack to 0 in 16 bits would vanish under the black colour key.
bool PacksToBlack(Rgb colour);

bool BakeFont(const FontSpec& spec, const std::string& faceFolder, BakedFont& font, std::string& error);

} // namespace tools
