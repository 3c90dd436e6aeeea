#pragma once
// Draws interface bitmaps from layout descriptions (see data/art/README.md).

#include "FontStrip.h"
#include "Image.h"

#include <map>
#include <string>
#include <vector>

namespace tools {

// A baked font read back from its strip, for setting labels.
struct StripFont {
    Image strip;
    std::vector<int> x; // per byte value; -1 when the font has no glyph for it
    std::vector<int> width; // per byte value
    int spaceWidth = 0;
};

// Finds the glyphs of a strip in glyph-string order (one black column between glyphs).
bool ScanStripFont(const Image& strip, const std::string& glyphs, StripFont& font, std::string& error);
int StripTextWidth(const StripFont& font, const std::string& text, int spacing);
// Copies the glyphs' non-black pixels; the lowered characters are raised 2 pixels as the game does.
void DrawStripText(Image& target, const StripFont& font, const std::string& text, int x, int y, int spacing);

struct ArtBitmap {
    std::string output; // game path
    Image image;
};

class ArtMaker {
public:
    // fonts: game path -> glyph string, from the font list; dataFolder: where the baked fonts are.
    ArtMaker(std::map<std::string, std::string> fontGlyphs, std::string dataFolder);

    // Runs one description; the bitmaps it makes are appended to out.
    bool Run(const std::string& text, const std::string& sourceName, std::vector<ArtBitmap>& out);
    const std::string& Error() const { return error; }

private:
    bool Command(const std::vector<std::string>& words, const std::string& quoted, std::vector<ArtBitmap>& out);
    const StripFont* Font(const std::string& gamePath);

    std::map<std::string, std::string> fontGlyphs;
    std::string dataFolder;
    std::map<std::string, StripFont> fonts;
    std::string error;
};

} // namespace tools
