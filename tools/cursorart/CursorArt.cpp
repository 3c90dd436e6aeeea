// cursorart FOLDER: draws the three mouse cursors of the data set into
// FOLDER (the data set's "Bitmaps"): the arrow, the busy hourglass and the
// upside-down arrow. Black is the transparent colour, so the outline is a very
// dark grey that stays visible as a colour of its own.
#include "BmpWrite.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* const kArrow[] = {
    "X...........",
    "XX..........",
    "XWX.........",
    "XWWX........",
    "XWWWX.......",
    "XWWWWX......",
    "XWWWWWX.....",
    "XWWWWWWX....",
    "XWWWWWWWX...",
    "XWWWWWWWWX..",
    "XWWWWWWWWWX.",
    "XWWWWWWXXXXX",
    "XWWWXWWX....",
    "XWWX.XWWX...",
    "XWX..XWWX...",
    "XX....XWWX..",
    "X.....XWWX..",
    ".......XWWX.",
    ".......XXX..",
};

const char* const kHourglass[] = {
    "XXXXXXXXXXXXX",
    "XWWWWWWWWWWWX",
    "XXXXXXXXXXXXX",
    ".XWWWWWWWWWX.",
    ".XWSSSSSSSWX.",
    ".XWWSSSSSWWX.",
    "..XWWSSSWWX..",
    "...XWWSWWX...",
    "....XWSWX....",
    ".....XWX.....",
    ".....XWX.....",
    "....XWWWX....",
    "...XWWSWWX...",
    "..XWWWSWWWX..",
    ".XWWWSSSWWWX.",
    ".XWWSSSSSWWX.",
    ".XWSSSSSSSWX.",
    "XXXXXXXXXXXXX",
    "XWWWWWWWWWWWX",
    "XXXXXXXXXXXXX",
};

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

Picture Draw(const char* const* rows, int count, bool upsideDown)
{
    Picture p;
    p.width = static_cast<int>(std::string(rows[0]).size());
    p.height = count;
    for (int i = 0; i < count; ++i) {
        const std::string row = rows[upsideDown ? count - 1 - i : i];
        for (char c : row) {
            uint8_t r = 0, g = 0, b = 0;
            if (c == 'X')
                r = g = b = 24; // survives the cut to 5 and 6 bits, so it is not the key
            else if (c == 'W')
                r = g = b = 255;
            else if (c == 'S') {
                r = 232;
                g = 192;
                b = 96;
            }
            p.rgb.insert(p.rgb.end(), { r, g, b });
        }
    }
    return p;
}

bool Write(const std::filesystem::path& folder, const char* name, const Picture& p)
{
    std::string error;
    if (!bmp::Write24((folder / name).string(), p.width, p.height, p.rgb, &error)) {
        std::fprintf(stderr, "cursorart: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cursorart FOLDER\n");
        return 2;
    }
    std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const int arrowRows = sizeof kArrow / sizeof kArrow[0];
    const int hourglassRows = sizeof kHourglass / sizeof kHourglass[0];
    bool ok = Write(folder, "MouseCursor.BMP", Draw(kArrow, arrowRows, false))
        && Write(folder, "MouseCursorLoading.BMP", Draw(kHourglass, hourglassRows, false))
        && Write(folder, "MouseCursorUpsideDown.BMP", Draw(kArrow, arrowRows, true));
    return ok ? 0 : 1;
}
