/*
 * Sorts the battle's ships into a 28-slot list, inserts blanks so that the sides separate, and
 * draws the result as three columns of strips. Init_Ship_List must run first: it clears the shared
 * lists and fills the full one, which mode 2 shows. In other modes each drawing rebuilds the known
 * list from the ships the player may see. Insert_Ship finds a place through Ship_Precedes,
 * Spread_Ship_List opens the blanks, and Division_Gap sets the space between divisions. The lists
 * hold bare pointers, so they must be refilled when the ships are replaced.
 */
#include "panels/AllShips.h"

#include "battle/GameWorld.h"
#include "battle/ServiceStandIns.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "panels/PanelServices.h"
#include "panels/ShipTags.h"
#include "platform/Log.h"
#include "platform/Video.h"
#include "ships/Ship.h"

#include <cstdio>

namespace panels {

namespace {

const Ship* sightingOrder[kShipListSlots] = {};
int sightingCount = 0;
ShipList fullList = {};
ShipList knownList = {};
platform::Surface background;
platform::Surface flags;
// Indexed by list slot, not by drawing order.
Point rowPlaces[kShipListSlots];
int captionCount = 0;

constexpr int kNone = -1;

bool DivisionModeBattle()
{
    return multiplayerSession && World().singleDivisionMode;
}

// In a multiplayer single-division battle a ship of the player's side counts as own at visibility
// 2 or more; at 1 it is listed with the others. The index test guards the array read.
bool CountsAsOwn(const Ship* s)
{
    GameWorld& w = World();
    if (s->side != w.playerSide)
        return false;
    if (DivisionModeBattle())
        return s->index >= 0 && s->index < kShipsPerSide && w.visibleToPlayer[s->side][s->index] > 1;
    return true;
}

// Rank in list order: 1 own and fighting, 2 own and out, 3 other and out, 4 other and fighting.
// The two groups of losses meet in the middle, which Spread_Ship_List relies on.
int Category(const Ship* s)
{
    const bool own = CountsAsOwn(s);
    const bool out = s->IsOutOfBattle();
    if (own)
        return out ? 2 : 1;
    return out ? 3 : 4;
}

// A ship without a division, or not found in it, gets kShipsPerSide and so sorts behind the
// members.
int MemberPosition(const Ship* s)
{
    const DIVISION_C* d = DivisionOf(s);
    if (!d)
        return kShipsPerSide;
    for (int p = 0; p < d->GetShipCount() && p < kShipsPerSide; ++p)
        if (d->GetMemberShipIndex(p) == s->index)
            return p;
    return kShipsPerSide;
}

const Ship* SelectedShip()
{
    GameWorld& w = World();
    return w.GetShip(w.playerSide, w.selectedShip);
}

int FilledRun(const ShipList& list)
{
    int n = 0;
    while (n < kShipListSlots && list[n])
        ++n;
    return n;
}

int FindSlot(const ShipList& list, const Ship* ship)
{
    for (int i = 0; i < kShipListSlots; ++i)
        if (list[i] == ship)
            return i;
    return kNone;
}

// Where each column begins and how many slots it has.
struct Column {
    int first, last, x, y;
};
// The middle column is shared: slots 10 to 13 end the first half of the list, slots 14 to 17 begin
// the second.
const Column kColumns[3] = { { 0, 9, 17, 43 }, { 10, 17, 233, 24 }, { 18, 27, 449, 43 } };

} // namespace

void Init_Ship_List()
{
    for (int i = 0; i < kShipListSlots; ++i) {
        sightingOrder[i] = nullptr;
        fullList[i] = nullptr;
        knownList[i] = nullptr;
    }
    sightingCount = 0;
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i)
            if (Ship* s = w.ships[side][i])
                Insert_Ship(s, fullList, 2);
}

void Record_Sighting(const Ship* ship)
{
    if (!ship)
        return;
    for (int i = 0; i < sightingCount; ++i)
        if (sightingOrder[i] == ship)
            return;
    if (sightingCount < kShipListSlots)
        sightingOrder[sightingCount++] = ship;
}

int SightingCount()
{
    return sightingCount;
}

// A recorded ship comes before an unrecorded one; two unrecorded ships give false either way
// round.
bool Sighted_Before(const Ship* a, const Ship* b)
{
    for (int i = 0; i < sightingCount; ++i) {
        if (sightingOrder[i] == a)
            return true;
        if (sightingOrder[i] == b)
            return false;
    }
    return false;
}

// True when n belongs in front of entry e. A blank accepts any ship, so a packed list stays
// packed.
bool Ship_Precedes(const Ship* n, const Ship* e, int32_t mode)
{
    if (!e)
        return true;
    if (mode == 2) {
        const int player = World().playerSide;
        if (n->side == player && e->side != player)
            return true;
        if (n->side == player && e->side == player) {
            if (n->division < e->division)
                return true;
            return n->division == e->division && MemberPosition(n) < MemberPosition(e);
        }
        // Ships of the other side go ahead of nobody here, so they keep the order in which they
        // were inserted.
        return false;
    }
    const int cn = Category(n);
    switch (Category(e)) {
    case 1:
        if (cn != 1)
            return false;
        if (n->division == e->division)
            return MemberPosition(n) < MemberPosition(e);
        if (mode == 0)
            return n->division < e->division;
        {
            // Mode 1 puts the selected ship's division first; the rest follow by division number.
            const Ship* selected = SelectedShip();
            const int division = selected ? selected->division : -1;
            if (n->division == division)
                return true;
            if (e->division == division)
                return false;
        }
        return n->division < e->division;
    case 2:
        return cn == 1;
    case 3:
        return cn == 1 || cn == 2;
    default:
        if (cn != 4)
            return true;
        // These ships are stored backwards because the right column is drawn from slot 27 up to
        // slot 18. Divisions 3, 4 and 5 are stored as 5, 4, 3 and read 3, 4, 5 from the top.
        // Otherwise the later sighting goes in front, so the earliest ends nearest slot 27.
        if (mode == 0) {
            if (n->division != e->division)
                return n->division > e->division;
        }
        return !Sighted_Before(n, e);
    }
}

// Shifts from the end so that no entry is overwritten before it is copied. Whatever stood in slot
// 27 is lost, so the spreading methods insert no more blanks than the list has free slots.
void InsertShipAt(Ship* value, ShipList& list, int slot)
{
    if (slot < 0 || slot >= kShipListSlots)
        return;
    for (int i = kShipListSlots - 1; i > slot; --i)
        list[i] = list[i - 1];
    list[slot] = value;
}

void Insert_Ship(Ship* ship, ShipList& list, int32_t mode)
{
    for (int slot = 0; slot < kShipListSlots; ++slot) {
        if (Ship_Precedes(ship, list[slot], mode)) {
            InsertShipAt(ship, list, slot);
            return;
        }
    }
    platform::DebugOutput("Insert_Ship: TOO MANY SHIPS!\n");
}

// Needs a packed list in Category order. Own losses are moved to end at slot 13, other losses to
// start at 14, and the others still fighting to end at 27, as far as the blanks allow.
void Spread_Ship_List(ShipList& list, int32_t mode)
{
    if (mode == 2) {
        Spread_Ship_List_By_Side(list);
        return;
    }
    const int n = FilledRun(list);
    int b = kNone;
    for (int i = 0; i < n; ++i) {
        if (!CountsAsOwn(list[i])) {
            b = i;
            break;
        }
    }
    if (n == kShipListSlots || b == 0)
        return;
    if (b == kNone) {
        // Own ships alone: with 9 ships and the first loss at slot 7, five blanks move the two
        // losses to slots 12 and 13.
        for (int i = 0; i < n; ++i) {
            if (list[i]->IsOutOfBattle()) {
                for (int k = n; k < 14; ++k)
                    InsertShipAt(nullptr, list, i);
                break;
            }
        }
        return;
    }
    // f becomes the first own loss, g the first other ship still fighting. With groups of 6, 2, 1
    // and 3 ships, n is 12, b 8, f 6 and g 9. Six blanks at 6 bring the other loss to slot 14 and
    // g to 15; the remaining ten at 15 move the last three ships to slots 25 to 27.
    int f = b;
    while (f > 0 && list[f - 1]->IsOutOfBattle())
        --f;
    int g = b;
    while (g < n && list[g]->IsOutOfBattle())
        ++g;
    const Ship* first = list[b];
    int inserted = 0;
    while (inserted < kShipListSlots - n && FindSlot(list, first) < 14) {
        InsertShipAt(nullptr, list, f);
        ++g;
        ++inserted;
    }
    for (; inserted < kShipListSlots - n; ++inserted)
        InsertShipAt(nullptr, list, g);
}

// With 8 own ships and 6 others, six blanks at slot 8 start the others at 14, then eight more at
// 14 push them to slots 22 to 27. The full list keeps its blanks between drawings; the next call
// finds own ships alone in the front run and returns, so the rows stay put.
void Spread_Ship_List_By_Side(ShipList& list)
{
    const int n = FilledRun(list);
    int a = kNone;
    for (int i = 0; i < n; ++i) {
        if (list[i]->side != World().playerSide) {
            a = i;
            break;
        }
    }
    if (n == kShipListSlots || a == 0 || a == kNone)
        return;
    const Ship* first = list[a];
    int inserted = 0;
    while (inserted < kShipListSlots - n && FindSlot(list, first) < 14) {
        InsertShipAt(nullptr, list, a);
        ++inserted;
    }
    for (; inserted < kShipListSlots - n; ++inserted)
        InsertShipAt(nullptr, list, 14);
}

// The order of p and q matters in mode 1, where a break is the step out of the division of the
// player's ship 0. A blank or kNone on either side gives no break.
bool Is_Division_Break(int32_t mode, const ShipList& list, int p, int q)
{
    if (p < 0 || q < 0 || p >= kShipListSlots || q >= kShipListSlots || !list[p] || !list[q])
        return false;
    const Ship* a = list[p];
    const Ship* b = list[q];
    switch (mode) {
    case 0:
        return a->division != b->division && CountsAsOwn(a) && CountsAsOwn(b);
    case 1: {
        const Ship* first = World().GetShip(World().playerSide, 0);
        const int division = first ? first->division : -1;
        return a->division == division && b->division != division;
    }
    case 2:
        return a->originalDivision != b->originalDivision && CountsAsOwn(a) && CountsAsOwn(b);
    default:
        return false;
    }
}

// Ten ships with five breaks in column 0: h is 370 and 70 / 5 gives 14. The last row ends at 43 +
// 333 + 35 = 411, which leaves 69, less than 5 * 14, so the gap becomes 13.
int32_t Division_Gap(const ShipList& list, int column, int32_t mode)
{
    if (column < 0 || column > 2)
        return 0;
    const Column& c = kColumns[column];
    int previous = kNone;
    int h = 0;
    int breaks = 0;
    for (int s = c.first; s <= c.last; ++s) {
        if (list[s]) {
            h += 37;
            if (Is_Division_Break(mode, list, previous, s))
                ++breaks;
            previous = s;
        } else {
            previous = kNone;
        }
    }
    if (breaks == 0)
        return 0;
    int gap = (440 - h) / breaks;
    gap = gap < 0 ? 0 : (gap > 20 ? 20 : gap);
    // The column's last row must end on the screen: ten full rows with five or seven breaks
    // would otherwise reach y 481.
    const int lastRowBottom = c.y + 37 * (c.last - c.first) + 35;
    const int room = 480 - lastRowBottom;
    if (gap * breaks > room)
        gap = room / breaks;
    return gap;
}

void Draw_Ship_Row(platform::Surface& dest, const Ship* ship, int x, int y)
{
    BltBigTagStrip(ship, dest, x, y);
}

ShipList& FullShipList()
{
    return fullList;
}

ShipList& KnownShipList()
{
    return knownList;
}

Point AllShipsRowPlace(int slot)
{
    return slot >= 0 && slot < kShipListSlots ? rowPlaces[slot] : Point { -1, -1 };
}

int AllShipsCaptionCount()
{
    return captionCount;
}

void DrawAllShipsScreen(platform::Surface& dest, int32_t mode)
{
    GameWorld& w = World();
    if (!background.IsValid()) {
        engine::UiLoadBitmap("AllShips\\AllShipsBG.bmp", background);
        if (!flags.IsValid())
            engine::UiLoadBitmap("AllShips\\AllShipsFlags.bmp", flags);
    }
    ShipList* list = &fullList;
    if (mode != 2) {
        // Refilled at each drawing because visibility, losses and the selection change the order.
        // Ships out of the battle are listed even when not visible.
        for (Ship*& s : knownList)
            s = nullptr;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
                Ship* s = w.ships[side][i];
                if (s && (w.visibleToPlayer[side][i] > 0 || s->IsOutOfBattle()))
                    Insert_Ship(s, knownList, mode);
            }
        }
        list = &knownList;
    }
    Spread_Ship_List(*list, mode);

    if (background.IsValid())
        dest.BltFast(0, 0, background, nullptr, 0);
    if (flags.IsValid()) {
        const int sides[2] = { w.playerSide, w.enemySide };
        const int placeX[2] = { 18, 585 };
        for (int k = 0; k < 2; ++k) {
            const Ship* first = w.GetShip(sides[k], 0);
            if (!first)
                continue;
            // A nation outside 0 to 3 gets flag 0. Nation 2 reads the cell from x 79 to 117.
            const int n = first->nation < 0 || first->nation > 3 ? 0 : first->nation;
            const Rect cell { 39 * n + 1, 1, 39 * n + 39, 29 };
            dest.BltFast(placeX[k], 3, flags, &cell, 0);
        }
    }

    int x = kColumns[0].x;
    int y = kColumns[0].y;
    int gap = Division_Gap(*list, 0, mode);
    int previous = kNone;
    captionCount = 0;
    for (Point& p : rowPlaces)
        p = Point { -1, -1 };
    for (int i = 0; i < kShipListSlots; ++i) {
        // The third column runs backwards: i 18 takes slot 27 and i 27 takes slot 18.
        const int s = i < 18 ? i : 45 - i;
        bool opens = false;
        Ship* ship = (*list)[s];
        if (ship) {
            if (Is_Division_Break(mode, *list, previous, s)) {
                // Added before the strip is drawn, which opens space above it for the caption box.
                y += gap;
                opens = true;
            }
            Draw_Ship_Row(dest, ship, x, y);
            rowPlaces[s] = Point { x, y };
            previous = s;
        } else {
            previous = kNone;
        }
        if (i == 0 || (opens && !IsMultiplayerBattle())) {
            ++captionCount;
            char caption[32];
            std::snprintf(caption, sizeof caption, "division %d", captionCount);
            if (Red8pt_3.IsLoaded())
                DrawTextInBox(dest, Red8pt_3, caption, x, y - 9, x + 170, y - 1, 1, '$');
        }
        if (IsMultiplayerBattle() && (i == 0 || opens) && ship) {
            const char* name = Services().ControllerName(ship);
            if (name && name[0] && Red8pt_3.IsLoaded())
                DrawTextInBox(dest, Red8pt_3, name, x, y - 9, x + 170, y - 1, 1, '&');
        }
        // A blank takes a full row too, which keeps the groups apart on the screen.
        y += 37;
        if (i == 9) {
            gap = Division_Gap(*list, 1, mode);
            x = kColumns[1].x;
            y = kColumns[1].y;
        } else if (i == 17) {
            gap = Division_Gap(*list, 2, mode);
            x = kColumns[2].x;
            y = kColumns[2].y;
        }
    }
}

bool IsOnAllShipsContinue(int x, int y)
{
    return x >= 584 && x <= 614 && y >= 428 && y <= 458;
}

// Draws before testing anything, so the screen appears at least once. The cursor is read after
// updateInput so that it matches the button state of the same pass.
void RunAllShipsScreen(platform::Surface& dest, int32_t mode)
{
    engine::UiHost& ui = engine::Ui();
    Services().ClickLatch() = 1.0f;
    for (;;) {
        if (ui.pumpMessages)
            ui.pumpMessages();
        DrawAllShipsScreen(dest, mode);
        if (ui.flip)
            ui.flip();
        if (ui.updateInput)
            ui.updateInput();
        // A closed window ends the screen as Continue does, so the quit reaches the loop above.
        if (platform::QuitRequested())
            break;
        const Point c = engine::UiCursor();
        if (ui.leftButtonDown && ui.leftButtonDown() && IsOnAllShipsContinue(c.x, c.y))
            break;
        // Without input there is nothing to wait for.
        if (!ui.leftButtonDown)
            break;
    }
    Services().PanelChanged() = 1;
}

} // namespace panels
