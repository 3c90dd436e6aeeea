#pragma once
// The All Ships screen: every ship of the battle in three columns of tag
// strips under the two navies' flags. In a battle (mode 0, or 1 in the
// multiplayer division mode) the player's ships by division, the player's
// ships out of the battle, the other side's known ships out of it and those
// still in it; after the battle (mode 2) both sides whole. The order of first
// sightings, which the spotting code feeds, orders the other side's ships.

#include "platform/Surface.h"

#include <cstdint>

class Ship;

namespace panels {

constexpr int kShipListSlots = 28;
using ShipList = Ship* [kShipListSlots];

// The battle's start: the three lists emptied, every ship of the battle into the full list.
void Init_Ship_List();
// Appends a ship to the order of first sightings, once.
void Record_Sighting(const Ship* ship);
int SightingCount();
bool Sighted_Before(const Ship* a, const Ship* b);
bool Ship_Precedes(const Ship* ship, const Ship* entry, int32_t mode);
void InsertShipAt(Ship* value, ShipList& list, int slot);
void Insert_Ship(Ship* ship, ShipList& list, int32_t mode);
void Spread_Ship_List(ShipList& list, int32_t mode);
void Spread_Ship_List_By_Side(ShipList& list);
bool Is_Division_Break(int32_t mode, const ShipList& list, int previous, int slot);
int32_t Division_Gap(const ShipList& list, int column, int32_t mode);
void Draw_Ship_Row(platform::Surface& dest, const Ship* ship, int x, int y);

// The lists as the screen last used them.
ShipList& FullShipList();
ShipList& KnownShipList();

// Draws the whole screen into dest; no flip.
void DrawAllShipsScreen(platform::Surface& dest, int32_t mode);
// The Continue box, edges included.
bool IsOnAllShipsContinue(int x, int y);
// The modal loop after a battle: until a press on Continue, or the window is closed.
void RunAllShipsScreen(platform::Surface& dest, int32_t mode);
// The row places of the last drawing: slot s drawn with its top-left corner at (x, y); -1 when not drawn.
Point AllShipsRowPlace(int slot);
// Captions of the last drawing, with their boxes.
int AllShipsCaptionCount();

} // namespace panels
