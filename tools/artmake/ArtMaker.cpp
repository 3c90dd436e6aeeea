/*
 * Turns a text description into bitmaps, one command a line. Run strips quotes and comments from a
 * line, splits it into words and hands them to Command, which either starts a new bitmap or draws
 * into the latest one with the shape helpers above it. Text goes through Font, which loads a strip
 * once, finds its glyphs with ScanStripFont and keeps the result for later lines. A failure leaves
 * its message in the shared error field, and each caller puts its own context in front.
 */
#include "ArtMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tools {

namespace {

// Rgb {} is the strip's background colour, so a column counts as empty only when it holds nothing
// else.
bool ColumnEmpty(const Image& image, int x)
{
    for (int y = 0; y < image.Height(); ++y)
        if (!(image.Get(x, y) == Rgb {}))
            return false;
    return true;
}

// Scales towards black: 55 percent of 200 is 110.
Rgb Shade(Rgb c, int percent)
{
    auto scale = [percent](int v) { return static_cast<uint8_t>(std::clamp(v * percent / 100, 0, 255)); };
    return Rgb { scale(c.r), scale(c.g), scale(c.b) };
}

// Moves each channel part of the way to 255: 45 percent on 200 adds 55 * 45 / 100 = 24, giving
// 224. No clamp is needed while percent is 0 to 100.
Rgb Lighten(Rgb c, int percent)
{
    auto up = [percent](int v) { return static_cast<uint8_t>(v + (255 - v) * percent / 100); };
    return Rgb { up(c.r), up(c.g), up(c.b) };
}

bool ParseInt(const std::string& word, int& value)
{
    try {
        size_t used = 0;
        value = std::stoi(word, &used);
        // stoi stops at the first character that is no digit, so "12px" would pass as 12 without
        // this test. Words with no number or one too large throw and end in the catch.
        return used == word.size();
    } catch (...) {
        return false;
    }
}

// Distances are compared in whole pixels after rounding, on exact integers, so
// the same shape gives the same bytes everywhere: round(d) <= r is 4d^2 < (2r+1)^2.
bool WithinRounded(long long d2, int r)
{
    // With r = 2 the limit is 4 * d2 < 25, so d2 = 5 (distance 2.24) is in and d2 = 8 (2.83) is
    // out. A negative r is refused first, since squaring would lose its sign.
    return r >= 0 && 4 * d2 < static_cast<long long>(2 * r + 1) * (2 * r + 1);
}

// The matching lower bound, round(d) >= r. A radius of 0 or less accepts every pixel, which is how
// a disc has no hole.
bool AtLeastRounded(long long d2, int r)
{
    return r <= 0 || 4 * d2 >= static_cast<long long>(2 * r - 1) * (2 * r - 1);
}

// Pixels whose rounded distance from the centre lies in inner..outer and, for a
// sector, whose bearing (clockwise from straight up) lies from `from` to `to`.
void FillAnnulus(Image& image, int cx, int cy, int outer, int inner, Rgb colour, const double* from = nullptr,
    const double* to = nullptr)
{
    for (int y = cy - outer; y <= cy + outer; ++y)
        for (int x = cx - outer; x <= cx + outer; ++x) {
            const long long dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
            if (!WithinRounded(d2, outer) || !AtLeastRounded(d2, inner))
                continue;
            // The centre pixel has no bearing, so it skips the sector test.
            if (from && (dx != 0 || dy != 0)) {
                // Passing dx first and -dy second puts 0 at the top, as y grows downwards, and
                // makes angles grow clockwise: dx = 1, dy = 0 gives 90.
                double bearing
                    = std::atan2(static_cast<double>(dx), static_cast<double>(-dy)) * 180.0 / 3.14159265358979323846;
                if (bearing < 0.0)
                    bearing += 360.0;
                // The doubled fmod brings negative angles into range as well: -30 becomes 330.
                const double a = std::fmod(std::fmod(*from, 360.0) + 360.0, 360.0);
                const double b = std::fmod(std::fmod(*to, 360.0) + 360.0, 360.0);
                // When the start is past the end the sector runs through the top: 300 to 60 takes
                // bearings from 300 up or up to 60.
                const bool inside = a <= b ? (bearing >= a && bearing <= b) : (bearing >= a || bearing <= b);
                if (!inside)
                    continue;
            }
            image.Set(x, y, colour);
        }
}

// A square brush of the given width centred on each point of the line.
void DrawLine(Image& image, int x0, int y0, int x1, int y1, int width, Rgb colour)
{
    // Splits the width around the point, with the extra pixel of an even width to the right and
    // below: 3 covers -1 to 1, 4 covers -1 to 2.
    const int low = -(width - 1) / 2, high = width / 2;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // Bresenham's line with dy kept negative, so one error term serves all slopes and directions.
    int error = dx + dy;
    for (;;) {
        image.FillRect(x0 + low, y0 + low, x0 + high + 1, y0 + high + 1, colour);
        if (x0 == x1 && y0 == y1)
            return;
        // Taken once before both tests, since the first changes error. Both may pass in one round,
        // which makes a diagonal step.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += sx;
        }
        if (twice <= dx) {
            error += dx;
            y0 += sy;
        }
    }
}

// Even-odd fill of the pixels whose centres lie inside the polygon.
void FillPolygon(Image& image, const std::vector<int>& xy, Rgb colour)
{
    // The points are x, y pairs and there must be at least one, as the next line reads it; Command
    // lets through no fewer than three.
    const size_t count = xy.size() / 2;
    int top = xy[1], bottom = xy[1];
    for (size_t i = 0; i < count; ++i) {
        top = std::min(top, xy[2 * i + 1]);
        bottom = std::max(bottom, xy[2 * i + 1]);
    }
    std::vector<double> crossings;
    for (int y = top; y < bottom; ++y) {
        // Corners have whole coordinates, so a row at y + 0.5 cannot pass through one. A
        // horizontal edge is thus never crossed, and the division by by - ay below cannot be by
        // zero.
        const double row = y + 0.5;
        crossings.clear();
        for (size_t i = 0; i < count; ++i) {
            const double ax = xy[2 * i], ay = xy[2 * i + 1];
            const double bx = xy[2 * ((i + 1) % count)], by = xy[2 * ((i + 1) % count) + 1];
            if ((ay <= row) != (by <= row))
                crossings.push_back(ax + (row - ay) * (bx - ax) / (by - ay));
        }
        std::sort(crossings.begin(), crossings.end());
        for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Rounds to the first pixel whose centre is at or past the crossing. Crossings at 2.0
            // and 5.0 give 2 and 5, filling pixels 2 to 4, so shapes that share an edge neither
            // overlap nor leave a gap.
            const int left = static_cast<int>(std::ceil(crossings[i] - 0.5));
            const int right = static_cast<int>(std::ceil(crossings[i + 1] - 0.5));
            image.FillRect(left, y, right, y + 1, colour);
        }
    }
}

} // namespace

// Glyphs stand in the strip in the order of the glyph string, with exactly one empty column
// between them; a second empty column would be read as a glyph of width 0. Characters that are not
// in the string keep x = -1, which DrawStripText takes as missing.
bool ScanStripFont(const Image& strip, const std::string& glyphs, StripFont& font, std::string& error)
{
    font.strip = strip;
    font.x.assign(256, -1);
    font.width.assign(256, 0);
    int column = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(glyphs[i]);
        int start = column;
        while (column < strip.Width() && !ColumnEmpty(strip, column))
            ++column;
        font.x[c] = start;
        font.width[c] = column - start;
        // Steps over the separating column: a glyph in columns 0 to 4 puts the next at 6.
        ++column;
        // The last glyph may touch the right edge, which leaves column one past the width; that is
        // an error only when more glyphs are due.
        if (column > strip.Width() && i + 1 < glyphs.size()) {
            error = "font strip ends before its glyph string";
            return false;
        }
    }
    // A space has no columns of its own in the strip, so it borrows the width of the first glyph.
    font.spaceWidth = glyphs.empty() ? 0 : font.width[static_cast<unsigned char>(glyphs[0])];
    return true;
}

int StripTextWidth(const StripFont& font, const std::string& text, int spacing)
{
    int width = 0;
    for (unsigned char c : text)
        width += (c == ' ' ? font.spaceWidth : std::max(0, font.width[c])) + spacing;
    // The loop adds spacing after the last character too, so it is taken off again: widths 5 and 7
    // with spacing 1 give 13.
    return width - spacing;
}

void DrawStripText(Image& target, const StripFont& font, const std::string& text, int x, int y, int spacing)
{
    for (unsigned char c : text) {
        if (c == ' ') {
            x += font.spaceWidth;
            continue;
        }
        // A character the font lacks is skipped without moving x.
        if (font.x[c] < 0)
            continue;
        const int raise = IsLoweredGlyph(c) ? 2 : 0;
        for (int gx = 0; gx < font.width[c]; ++gx)
            for (int gy = 0; gy < font.strip.Height(); ++gy) {
                Rgb p = font.strip.Get(font.x[c] + gx, gy);
                // Background pixels are not copied, so the picture underneath shows between the
                // strokes.
                if (!(p == Rgb {}))
                    target.Set(x + gx, y + gy - raise, p);
            }
        x += font.width[c] + spacing;
    }
}

ArtMaker::ArtMaker(std::map<std::string, std::string> fontGlyphs, std::string dataFolder)
    : fontGlyphs(std::move(fontGlyphs))
    , dataFolder(std::move(dataFolder))
{
}

// Returns a font kept in fonts, or null with error set. Only a complete load is stored, so a font
// that failed is tried again at the next request.
const StripFont* ArtMaker::Font(const std::string& gamePath)
{
    if (auto it = fonts.find(gamePath); it != fonts.end())
        return &it->second;
    auto glyphs = fontGlyphs.find(gamePath);
    if (glyphs == fontGlyphs.end()) {
        error = "font " + gamePath + " is not in the font list";
        return nullptr;
    }
    Image strip;
    if (!ReadBmp24(HostPathBelow(dataFolder, gamePath), strip, error))
        return nullptr;
    StripFont font;
    if (!ScanStripFont(strip, glyphs->second, font, error)) {
        // The scan reports no file name, so the path is added here; Run later adds the source and
        // line number.
        error = gamePath + ": " + error;
        return nullptr;
    }
    return &(fonts[gamePath] = std::move(font));
}

// Appends to out and stops at the first bad line, leaving the bitmaps made so far in out, so a
// caller must look at the result before using them.
bool ArtMaker::Run(const std::string& text, const std::string& sourceName, std::vector<ArtBitmap>& out)
{
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    const size_t first = out.size();
    while (std::getline(lines, line)) {
        ++number;
        std::string quoted;
        // The quoted label is taken out before the comment is cut, so a label such as "Gun #1"
        // keeps its hash and its spaces do not split it into words.
        if (size_t open = line.find('"'); open != std::string::npos) {
            // Searching from the end lets a label contain quotes itself.
            size_t close = line.rfind('"');
            if (close == open) {
                error = sourceName + ":" + std::to_string(number) + ": unclosed quote";
                return false;
            }
            quoted = line.substr(open + 1, close - open - 1);
            line = line.substr(0, open) + line.substr(close + 1);
        }
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        if (words.empty())
            continue;
        // Compares with the size at entry, so drawing cannot continue on a bitmap that an earlier
        // call left in out. Command relies on this when it takes out.back().
        if (words[0] != "bitmap" && out.size() == first) {
            error = sourceName + ":" + std::to_string(number) + ": drawing before the first bitmap line";
            return false;
        }
        if (!Command(words, quoted, out)) {
            error = sourceName + ":" + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

// Carries out one line. The numeric words are parsed into n first, then each branch tests the verb
// together with the size of n, so the indexes it uses exist.
bool ArtMaker::Command(const std::vector<std::string>& words, const std::string& quoted, std::vector<ArtBitmap>& out)
{
    const std::string& verb = words[0];
    // Which words are names rather than numbers: the path of a bitmap, the font and
    // alignment of a text, the style of a panel.
    size_t from = 1, to = words.size();
    if (verb == "bitmap")
        from = 2;
    else if (verb == "text")
        to = std::min<size_t>(5, words.size());
    else if (verb == "panel")
        to = words.size() - 1;
    // Checked before parsing because these two verbs read words by position: the path at 1, the
    // font at 5 and the alignment at 6.
    if ((verb == "bitmap" && words.size() < 2) || (verb == "text" && words.size() != 7)) {
        error = "malformed \"" + verb + "\" line";
        return false;
    }
    std::vector<int> n;
    for (size_t i = from; i < to; ++i) {
        int v = 0;
        if (!ParseInt(words[i], v)) {
            error = "\"" + words[i] + "\" is not a number";
            return false;
        }
        n.push_back(v);
    }
    // Reads three entries of n from the given index without a check, so it may be called only
    // after the size of n has been tested.
    auto colour = [&](size_t at) {
        return Rgb { static_cast<uint8_t>(std::clamp(n[at], 0, 255)),
            static_cast<uint8_t>(std::clamp(n[at + 1], 0, 255)), static_cast<uint8_t>(std::clamp(n[at + 2], 0, 255)) };
    };

    if (verb == "bitmap") {
        if ((n.size() != 2 && n.size() != 5) || n[0] <= 0 || n[1] <= 0 || n[0] > 4096 || n[1] > 4096) {
            error = "expected: bitmap path width height [r g b]";
            return false;
        }
        // The new bitmap becomes the target of the drawing lines that follow, filled with the
        // given colour or with Rgb {}.
        out.push_back(ArtBitmap { words[1], Image(n[0], n[1], n.size() == 5 ? colour(2) : Rgb {}) });
        return true;
    }
    Image& image = out.back().image;
    if (verb == "fill" && n.size() == 7) {
        image.FillRect(n[0], n[1], n[2], n[3], colour(4));
        return true;
    }
    if (verb == "gradient" && n.size() == 10) {
        const Rgb a = colour(4), b = colour(7);
        // One less than the row count, so the last row gets exactly the second colour: over 11
        // rows from 0 to 100, t = 5 gives 50 and t = 10 gives 100. The minimum of 1 avoids
        // dividing by zero on a single row.
        const int rows = std::max(1, n[3] - n[1] - 1);
        for (int y = n[1]; y < n[3]; ++y) {
            const int t = y - n[1];
            auto mix = [&](int p, int q) { return static_cast<uint8_t>(p + (q - p) * t / rows); };
            image.FillRect(n[0], y, n[2], y + 1, Rgb { mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b) });
        }
        return true;
    }
    if (verb == "frame" && n.size() == 8) {
        const Rgb c = colour(5);
        // Each round draws a border one pixel thick, one pixel further in, so the frame grows
        // inwards from the given rectangle.
        for (int i = 0; i < n[4]; ++i) {
            image.FillRect(n[0] + i, n[1] + i, n[2] - i, n[1] + i + 1, c);
            image.FillRect(n[0] + i, n[3] - i - 1, n[2] - i, n[3] - i, c);
            image.FillRect(n[0] + i, n[1] + i, n[0] + i + 1, n[3] - i, c);
            image.FillRect(n[2] - i - 1, n[1] + i, n[2] - i, n[3] - i, c);
        }
        return true;
    }
    if (verb == "panel" && n.size() == 8 && (words.back() == "raised" || words.back() == "sunken")) {
        const Rgb face = colour(4);
        const bool raised = words.back() == "raised";
        const Rgb light = Lighten(face, 45), dark = Shade(face, 55);
        image.FillRect(n[0], n[1], n[2], n[3], face);
        // The order settles the corners: the bottom edge overwrites the left edge's last pixel,
        // while the right edge starts one row lower and leaves the top right corner to the top
        // edge.
        for (int i = 0; i < n[7]; ++i) {
            const Rgb topLeft = raised ? light : dark, bottomRight = raised ? dark : light;
            image.FillRect(n[0] + i, n[1] + i, n[2] - i, n[1] + i + 1, topLeft);
            image.FillRect(n[0] + i, n[1] + i, n[0] + i + 1, n[3] - i, topLeft);
            image.FillRect(n[0] + i, n[3] - i - 1, n[2] - i, n[3] - i, bottomRight);
            image.FillRect(n[2] - i - 1, n[1] + i + 1, n[2] - i, n[3] - i, bottomRight);
        }
        return true;
    }
    if (verb == "text" && n.size() == 4) {
        const StripFont* font = Font(words[5]);
        if (!font)
            return false;
        const std::string& align = words[6];
        const int width = StripTextWidth(*font, quoted, 1);
        const int height = font->strip.Height();
        // The four numbers are the box. Centring a text 60 wide in 10 to 110 gives 10 + (100 - 60)
        // / 2 = 30; a text wider than the box sticks out on both sides.
        int x = n[0];
        if (align == "centre")
            x = n[0] + (n[2] - n[0] - width) / 2;
        else if (align == "right")
            x = n[2] - width;
        else if (align != "left") {
            error = "alignment must be left, centre or right";
            return false;
        }
        const int y = n[1] + (n[3] - n[1] - height) / 2;
        DrawStripText(image, *font, quoted, x, y, 1);
        return true;
    }
    if (verb == "line" && n.size() == 8 && n[4] > 0) {
        DrawLine(image, n[0], n[1], n[2], n[3], n[4], colour(5));
        return true;
    }
    if (verb == "circle" && n.size() == 7 && n[3] > 0) {
        // The width is counted inwards and includes the outer radius: radius 10 and width 3 cover
        // distances 8 to 10.
        FillAnnulus(image, n[0], n[1], n[2], n[2] - n[3] + 1, colour(4));
        return true;
    }
    if (verb == "disc" && n.size() == 6) {
        FillAnnulus(image, n[0], n[1], n[2], 0, colour(3));
        return true;
    }
    if (verb == "ring" && n.size() == 7 && n[3] <= n[2]) {
        // Unlike a circle, a ring gives its inner radius directly, and pixels at that radius are
        // drawn.
        FillAnnulus(image, n[0], n[1], n[2], n[3], colour(4));
        return true;
    }
    if (verb == "arc" && n.size() == 9 && n[3] <= n[2]) {
        // Held in locals because FillAnnulus takes the angles by pointer, null meaning a full
        // turn.
        const double from = n[4], to = n[5];
        FillAnnulus(image, n[0], n[1], n[2], n[3], colour(6), &from, &to);
        return true;
    }
    // Three colour numbers and then x, y pairs make the count odd, and 9 is the least that gives
    // three corners. The colour comes first because the number of points varies.
    if (verb == "polygon" && n.size() >= 9 && n.size() % 2 == 1) {
        FillPolygon(image, std::vector<int>(n.begin() + 3, n.end()), colour(0));
        return true;
    }
    // A known verb with the wrong count of numbers also ends here, since no branch accepted it.
    error = "unknown or malformed command \"" + verb + "\"";
    return false;
}

} // namespace tools
