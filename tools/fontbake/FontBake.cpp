// fontbake <font list> <face folder> <data folder>
// Writes every font of the list as a 24-bit strip bitmap below the data folder.
#include "FontStrip.h"

#include <cstdio>
#include <fstream>
#include <sstream>

// Parses the whole list before baking, so a bad line stops the run with no bitmap written. A later
// failure ends the run at that font, and the strips written before it stay. The exit code is 2 for
// a wrong call, 1 for a failure and 0 when every font is written.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: fontbake <font list> <face folder> <data folder>\n");
        return 2;
    }
    std::ifstream listFile(argv[1]);
    if (!listFile) {
        std::fprintf(stderr, "fontbake: cannot open %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << listFile.rdbuf();
    std::vector<tools::FontSpec> fonts;
    std::string error;
    if (!tools::ParseFontList(text.str(), fonts, error)) {
        std::fprintf(stderr, "fontbake: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    for (const tools::FontSpec& spec : fonts) {
        tools::BakedFont font;
        if (!tools::BakeFont(spec, argv[2], font, error)) {
            std::fprintf(stderr, "fontbake: %s: %s\n", spec.output.c_str(), error.c_str());
            return 1;
        }
        // The list holds game paths with backslashes; they must become slashes before WriteBmp24
        // derives the parent folder from the path.
        const std::string path = tools::HostPathBelow(argv[3], spec.output);
        if (!tools::WriteBmp24(path, font.strip)) {
            std::fprintf(stderr, "fontbake: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
