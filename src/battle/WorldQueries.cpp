/*
 * Answers small questions about the world: ships present, map pixels to positions, clock text and
 * ship picking.
 */
#include "battle/GameWorld.h"

#include <cmath>
#include <cstdio>

int GameWorld::CountPresentShips(int side) const
{
    if (side < 0 || side > 1)
        return 0;
    int n = 0;
    for (const Ship* s : ships[side])
        n += (s && s->inUse) ? 1 : 0;
    return n;
}

Vec3 GameWorld::MapToWorld(int px, int py) const
{
    // Pixel (288, 162) is the map centre. Rows grow downward but z upward: at 10 metres per pixel,
    // row 152 lies 100 metres further along z.
    return Vec3 { (px - 288) * metresPerPixel + mapCentreX, 0.0f, (162 - py) * metresPerPixel + mapCentreZ };
}

void FormatMinutesSeconds(float seconds, char* text, size_t size)
{
    int s = static_cast<int>(seconds);
    snprintf(text, size, "%2d:%2d", s / 60, s % 60);
}

namespace {
ShipPicker shipPicker = nullptr;
}

void SetShipPicker(ShipPicker picker)
{
    shipPicker = picker;
}

int GameWorld::PickShip(int x, int y, int side, float* latch) const
{
    // kShipsPerSide means that no ship was picked.
    int index = shipPicker && side >= 0 && side <= 1 ? shipPicker(x, y, side) : kShipsPerSide;
    if (index < 0 || index >= kShipsPerSide)
        return kShipsPerSide;
    if (latch)
        *latch += 1.0f;
    return index;
}
