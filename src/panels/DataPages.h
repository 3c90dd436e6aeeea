#pragma once
// The six data pages (panel ids 5 to 10): read-only tables of up to five
// ships of the selected ship's division under a column of row captions. They
// keep no state and handle no clicks; each is drawn every frame from the ships.

#include "platform/Surface.h"

#include <cstddef>
#include <cstdint>

class BitMapFont;
class Ship;

namespace panels {

void DrawCrewDamageDataPage(platform::Surface& dest, Ship* selected);
void DrawPropulsionDataPage(platform::Surface& dest, Ship* selected);
void DrawMainGunDataPage(platform::Surface& dest, Ship* selected);
void DrawTorpedoDataPage(platform::Surface& dest, Ship* selected);
void DrawIlluminationDataPage(platform::Surface& dest, Ship* selected);
void DrawSecondaryGunDataPage(platform::Surface& dest, Ship* selected);
// The page of a panel id 5 to 10; nothing for another id.
void DrawDataPage(int32_t panelId, platform::Surface& dest, Ship* selected);

// A value cell, (104 + 94a, 373 + 12b)-(193 + 94a, 382 + 12b).
Rect GetDataPageCell(int column, int row);
// The caption band of a row, from x 6 to the edge of the first value column.
Rect GetDataPageCaption(int row);

// What a page writes into a cell, for the ship in a column; the font is chosen apart.
// Empty when the cell stays empty. Exposed for the tests and the harness.
void DataPageValue(int32_t panelId, int row, const Ship* selected, const Ship* ship, char* out, size_t size);
// The font of a value: white, or yellow and red for the warning bands of the crew and
// propulsion pages.
BitMapFont& DataPageValueFont(int32_t panelId, int row, const Ship* ship);
// The turning circle in yards, and the acceleration and deceleration in metres per second squared.
float TurningCircleYards(const Ship* ship);
float AccelerationRate(const Ship* ship);
float DecelerationRate(const Ship* ship);

} // namespace panels
