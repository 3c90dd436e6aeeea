#pragma once
// Stand-in for the ship ID tags until they land with the camera: a ship's
// 87x35 name plate (the tag's image 3) and its 174x70 big image, composed
// from what the player knows of the ship, so the panels, the popup and the
// All Ships screen can show ships now. Display only: reads, never writes.

#include "platform/Surface.h"

class Ship;

namespace panels {

constexpr int kTagPlateWidth = 87;
constexpr int kTagPlateHeight = 35;
constexpr int kTagBigWidth = 174;
constexpr int kTagBigHeight = 70;

// Draws the name plate with its top-left corner at (x, y); nothing for no ship or a
// place that leaves the surface. image is accepted for the tags' call shape; every image
// here is the name plate.
void BltTag(const Ship* ship, platform::Surface& dest, int x, int y, int image);
// Composes the ship's big image afresh into out (174x70).
void ComposeBigTag(const Ship* ship, platform::Surface& out);

} // namespace panels
