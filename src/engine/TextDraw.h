#pragma once
// Placing text in boxes and writing numbers and ship names into text, for
// every screen, panel and overlay.

#include "platform/Surface.h"

#include <cstddef>
#include <cstdint>

class BitMapFont;

// Alignment codes: '$' left and centred down, '%' centred both ways, '&' right
// and centred down; anything else (callers use ' ') left and at the top. The
// text is neither clipped to the box nor wrapped; glyphs stay inside dest.
void DrawTextInBox(platform::Surface& dest, BitMapFont& font, const char* text, int left, int top, int right,
    int bottom, int spacing, char alignment);

// Decimal text with a comma before every third digit from the right, for values
// of 1000 and more (negative values get none). Writes at most outSize bytes,
// terminator included; a too-small output gets the text cut short.
void FormatThousands(int32_t value, char* out, size_t outSize);

// The magnitude of value rounded to the given decimals ("12.35", "0.05", "7"); no sign is written.
void FormatFloat(float value, int32_t decimals, char* out, size_t outSize);

// What the contact texts need of a ship: its type abbreviation ("BB", "CL", ...) and its name.
struct ContactShip {
    const char* type = "";
    const char* name = "";
};

// The text under which the player's side knows a ship: "None" (level 0 and above 4),
// "Contact" (1), its type (2; a light cruiser shows as "CA", a battlecruiser as "BB"),
// its name (3 and 4). False without a ship at a level other than 0. Cut to outSize.
bool GetContactText(const ContactShip* ship, int32_t level, char* out, size_t outSize);
