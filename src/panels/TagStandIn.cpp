/*
 * Draws a ship's name plate and its larger picture from the live battle state, straight into the
 * caller's surface. Both entry points go through DrawPlate, which takes the background from side
 * and battle status and the text from how well the player knows the ship. ComposeBigTag then adds
 * a state line and, where allowed, two bars to the right of the plate. Nothing is cached, so a
 * change in the ship shows only after another call.
 */
#include "panels/TagStandIn.h"

#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "panels/PanelServices.h"
#include "ships/Ship.h"

#include <cstdio>

namespace panels {

namespace {

// Ships of the player's side pass without a table lookup. For the rest, side and index are
// range-checked before they index visibleToPlayer, and a value outside the table counts as not
// known.
bool KnownByName(const Ship* ship)
{
    GameWorld& w = World();
    if (ship->side == w.playerSide)
        return true;
    return ship->side >= 0 && ship->side < 2 && ship->index >= 0 && ship->index < kShipsPerSide
        && w.visibleToPlayer[ship->side][ship->index] >= 3;
}

uint16_t PlateColour(const Ship* ship)
{
    // Tested before the side, so a ship out of the battle is grey whichever side it belongs to.
    if (ship->IsOutOfBattle())
        return platform::Rgb565(80, 88, 96);
    return ship->side == World().playerSide ? platform::Rgb565(40, 64, 110) : platform::Rgb565(110, 40, 36);
}

void DrawPlate(const Ship* ship, platform::Surface& s, int x, int y)
{
    Rect outer { x, y, x + kTagPlateWidth, y + kTagPlateHeight };
    s.Fill(platform::Rgb565(184, 150, 60), &outer);
    // Inset by one pixel on each edge, which leaves the first fill visible as a frame.
    Rect inner { x + 1, y + 1, x + kTagPlateWidth - 1, y + kTagPlateHeight - 1 };
    s.Fill(PlateColour(ship), &inner);
    char line1[48];
    // Stays empty for a ship not known by name, and the test on its first character then skips the
    // second text line.
    char line2[48] = {};
    if (KnownByName(ship)) {
        std::snprintf(line1, sizeof line1, "%s", ship->name);
        std::snprintf(line2, sizeof line2, "%s %s", ship->typeText, ship->className);
    } else {
        TargetText(ship, line1, sizeof line1);
    }
    if (ArielAlph6pt_2.IsLoaded()) {
        DrawTextInBox(s, ArielAlph6pt_2, line1, x + 3, y + 3, x + kTagPlateWidth - 3, y + 16, 1, '$');
        if (line2[0])
            DrawTextInBox(s, ArielAlph6pt_2, line2, x + 3, y + 18, x + kTagPlateWidth - 3, y + 31, 1, '$');
    }
}

} // namespace

void BltTag(const Ship* ship, platform::Surface& dest, int x, int y, int)
{
    // A plate that does not fit is dropped, not clipped. On a surface 174 wide, x = 87 still fits
    // and x = 88 draws nothing.
    if (!ship || x < 0 || y < 0 || x + kTagPlateWidth > dest.Width() || y + kTagPlateHeight > dest.Height())
        return;
    DrawPlate(ship, dest, x, y);
}

void ComposeBigTag(const Ship* ship, platform::Surface& out)
{
    if (out.Width() != kTagBigWidth || out.Height() != kTagBigHeight)
        out.Create(kTagBigWidth, kTagBigHeight);
    // Wipes the picture of the ship composed here before; with no ship this plain background is
    // the result.
    out.Fill(platform::Rgb565(28, 36, 44));
    if (!ship)
        return;
    DrawPlate(ship, out, 0, 0);
    // The strip beside the plate: state, then structure and flotation bars.
    const char* state = "IN ACTION";
    switch (ship->state) {
    case SHIPSTATE_SINKING:
        state = "SINKING";
        break;
    case SHIPSTATE_SUNK:
        state = "SUNK";
        break;
    case SHIPSTATE_OUT_OF_ACTION:
        state = "OUT OF ACTION";
        break;
    case SHIPSTATE_DISENGAGED:
        state = "DISENGAGED";
        break;
    default:
        break;
    }
    if (Yellow6pt_3.IsLoaded())
        DrawTextInBox(out, Yellow6pt_3, state, 90, 2, 172, 12, 1, '$');
    bool showDamage = ship->side == World().playerSide || !World().restrictedEnemyDamageInfo;
    if (showDamage) {
        const ShipClassData& c = ship->ClassData();
        // A class maximum of zero gives an empty bar instead of a division by zero.
        float parts[2] = { c.hitPoints > 0 ? ship->structure / c.hitPoints : 0.0f,
            c.floatPoints > 0 ? ship->flotation / c.floatPoints : 0.0f };
        for (int b = 0; b < 2; ++b) {
            float f = parts[b] < 0 ? 0.0f : (parts[b] > 1 ? 1.0f : parts[b]);
            Rect back { 90, 16 + 9 * b, 172, 22 + 9 * b };
            out.Fill(platform::Rgb565(58, 74, 90), &back);
            // The bar is 82 pixels wide when full: f = 0.5 gives 41, so it runs from 90 to 131.
            Rect bar { 90, 16 + 9 * b, 90 + static_cast<int>(82 * f), 22 + 9 * b };
            if (bar.right > bar.left)
                out.Fill(b ? platform::Rgb565(74, 138, 224) : platform::Rgb565(120, 200, 120), &bar);
        }
    }
}

} // namespace panels
