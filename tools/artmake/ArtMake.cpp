// artmake <font list> <data folder> <description>...
// Draws every bitmap of the descriptions into the data folder, setting labels
// with the fonts already baked there.
#include "ArtMaker.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

bool ReadText(const char* path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::stringstream all;
    all << file.rdbuf();
    text = all.str();
    return true;
}

} // namespace

// Returns 2 for wrong usage and 1 at the first failure, which ends the run.
int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: artmake <font list> <data folder> <description>...\n");
        return 2;
    }
    std::string text, error;
    std::vector<tools::FontSpec> fontSpecs;
    // The error text stays empty when the file could not be read, because the parser is then not
    // called; that is how the message below tells the two failures apart.
    if (!ReadText(argv[1], text) || !tools::ParseFontList(text, fontSpecs, error)) {
        std::fprintf(stderr, "artmake: %s: %s\n", argv[1], error.empty() ? "cannot read" : error.c_str());
        return 1;
    }
    std::map<std::string, std::string> glyphs;
    // Keyed by the font's output path, which is the name a text line must use for it.
    for (const tools::FontSpec& spec : fontSpecs)
        glyphs[spec.output] = spec.glyphs;

    // One maker serves all descriptions, so a font strip loaded for one is reused by the next.
    tools::ArtMaker maker(glyphs, argv[2]);
    for (int i = 3; i < argc; ++i) {
        std::vector<tools::ArtBitmap> bitmaps;
        if (!ReadText(argv[i], text)) {
            std::fprintf(stderr, "artmake: cannot read %s\n", argv[i]);
            return 1;
        }
        // A bad line stops this description before any of its bitmaps is written; those of earlier
        // descriptions are already on disk.
        if (!maker.Run(text, argv[i], bitmaps)) {
            std::fprintf(stderr, "artmake: %s\n", maker.Error().c_str());
            return 1;
        }
        for (const tools::ArtBitmap& bitmap : bitmaps) {
            const std::string path = tools::HostPathBelow(argv[2], bitmap.output);
            if (!tools::WriteBmp24(path, bitmap.image)) {
                std::fprintf(stderr, "artmake: cannot write %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
