/*
 * Places text in a box from its measured width and height, and turns numbers and contact ships
 * into text. The formatters build or choose a string first and pass it to CopyCut, which cuts it
 * to the caller's buffer and writes nothing when that buffer is null or empty. No state is kept
 * here, but drawing changes the spacing held by the font.
 */
#include "engine/TextDraw.h"

#include "engine/BitMapFont.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void CopyCut(const char* text, char* out, size_t outSize)
{
    if (!out || outSize == 0)
        return;
    std::snprintf(out, outSize, "%s", text);
}

} // namespace

void DrawTextInBox(platform::Surface& dest, BitMapFont& font, const char* text, int left, int top, int right,
    int bottom, int spacing, char alignment)
{
    // Set before measuring, since the width depends on it; the font keeps this spacing after the
    // call.
    font.SetSpacing(spacing);
    const int w = font.GetTextWidth(text);
    const int h = font.GetHeight();
    int x = left;
    int y = top;
    switch (alignment) {
    case '$':
        y = top + (bottom - top - h) / 2;
        break;
    case '%':
        x = left + (right - left - w) / 2;
        y = top + (bottom - top - h) / 2;
        break;
    case '&':
        x = right - w;
        y = top + (bottom - top - h) / 2;
        break;
    default:
        break;
    }
    font.DrawText(x, y, text, dest, 0);
}

void FormatThousands(int32_t value, char* out, size_t outSize)
{
    // 2,147,483,647 is the longest text an int32 gives.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", value);
    if (value < 1000) {
        CopyCut(digits, out, outSize);
        return;
    }
    char grouped[24];
    const size_t count = std::strlen(digits);
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        // A comma goes in where the number of digits left is a multiple of three: for 1234567, at
        // i = 1 (6 left) and i = 4 (3 left), giving 1,234,567.
        if (i > 0 && (count - i) % 3 == 0)
            grouped[at++] = ',';
        grouped[at++] = digits[i];
    }
    grouped[at] = '\0';
    CopyCut(grouped, out, outSize);
}

void FormatFloat(float value, int32_t decimals, char* out, size_t outSize)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > 20)
        decimals = 20;
    // Fixed-point digits of the magnitude; the sign is never shown.
    char text[400];
    std::snprintf(text, sizeof(text), "%.*f", static_cast<int>(decimals), std::fabs(static_cast<double>(value)));
    CopyCut(text, out, outSize);
}

bool GetContactText(const ContactShip* ship, int32_t level, char* out, size_t outSize)
{
    // Written first, so a false return and levels without a case still leave a finished text in
    // out.
    CopyCut("None", out, outSize);
    if (!ship && level != 0)
        return false;
    if (!ship)
        return true;
    switch (level) {
    case 1:
        CopyCut("Contact", out, outSize);
        break;
    case 2: {
        const char* type = ship->type ? ship->type : "";
        if (std::strcmp(type, "CL") == 0)
            type = "CA";
        else if (std::strcmp(type, "BC") == 0)
            type = "BB";
        CopyCut(type, out, outSize);
        break;
    }
    case 3:
    case 4:
        CopyCut(ship->name ? ship->name : "", out, outSize);
        break;
    default:
        break;
    }
    return true;
}
