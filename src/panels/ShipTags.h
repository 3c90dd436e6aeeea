#pragma once
// The ships' ID tags as the panels draw them: the name plate (image 3) of the
// popup rows and target pictures, and the top strip of the big tag on the All
// Ships screen, each composed afresh from the ship. Display only.

#include "platform/Surface.h"

class Ship;

namespace panels {

constexpr int kTagPlateWidth = 87;
constexpr int kTagPlateHeight = 35;
constexpr int kTagBigWidth = 174;
constexpr int kTagBigHeight = 70;

// The tag image with its top-left corner at (x, y), black transparent; nothing for no ship.
void BltTag(const Ship* ship, platform::Surface& dest, int x, int y, int image);
// The top 174x35 of the ship's big tag, recomposed, at (x, y), opaque.
void BltBigTagStrip(const Ship* ship, platform::Surface& dest, int x, int y);

} // namespace panels
