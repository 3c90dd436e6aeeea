#include "panels/PanelServices.h"

#include "battle/GameWorld.h"
#include "battle/ServiceStandIns.h"
#include "divisions/Division.h"
#include "engine/TextDraw.h"

#include <cstdio>
#include <cstring>

namespace panels {

namespace {

PanelServices* installed = nullptr;

int TableSlot(int32_t context)
{
    switch (context) {
    case kHelpNavigation:
        return 0;
    case kHelpDivisionGuns:
        return 1;
    case kHelpDivisionIllumination:
        return 2;
    case kHelpSingleIllumination:
        return 3;
    default:
        return -1;
    }
}

} // namespace

StandInPanelServices::StandInPanelServices()
{
    // The items are added blank so that fixed indexes such as kItemSingleIllumination (8) exist in
    // the menu from the start.
    for (int i = 0; i < kCoreMenuItems; ++i)
        coreMenu.AddItem(0, 0, 0, 0, true, 0, 0);
}

HelpRow* StandInPanelServices::HelpTable(int32_t context)
{
    int slot = TableSlot(context);
    return slot < 0 ? nullptr : help[slot];
}

void SetPanelServices(PanelServices* host)
{
    // Just the pointer is kept: the caller still owns the host and must install null or another
    // host before destroying it.
    installed = host;
}

StandInPanelServices& GetStandInPanelServices()
{
    static StandInPanelServices standIn;
    return standIn;
}

PanelServices& Services()
{
    return installed ? *installed : GetStandInPanelServices();
}

void UseClick()
{
    Services().ClickLatch() += Services().FrameTime();
}

void StandInPanelServices::ClearHelpRows(int32_t context, int from, int to)
{
    HelpRow* table = HelpTable(context);
    if (!table)
        return;
    // Both ends are clamped and "to" is included: -3 to 2 clears rows 0, 1 and 2, and a "to" of 99
    // stops at row 39.
    for (int r = from < 0 ? 0 : from; r <= to && r < kHelpRows; ++r)
        table[r] = HelpRow {};
}

void StandInPanelServices::WriteHelpRow(int32_t context, int row, const Rect& rect, const char* text, int32_t style)
{
    HelpRow* table = HelpTable(context);
    if (!table || row < 0 || row >= kHelpRows)
        return;
    table[row].rect = rect;
    // Longer text is cut to 47 characters plus the terminator.
    std::snprintf(table[row].text, sizeof table[row].text, "%s", text);
    table[row].style = style;
}

void ClearHelpRows(int32_t context, int from, int to)
{
    Services().ClearHelpRows(context, from, to);
}

void SetHelpRow(int32_t context, int row, const Rect& rect, const char* text, int32_t style)
{
    Services().WriteHelpRow(context, row, rect, text, style);
}

DIVISION_C* DivisionOf(const Ship* ship)
{
    if (!ship || ship->side < 0 || ship->side > 1 || ship->division < 0 || ship->division >= kDivisionsPerSide)
        return nullptr;
    return &divisions[ship->side][ship->division];
}

int DivisionMembers(const Ship* ship, Ship* out[14])
{
    if (!ship)
        return 0;
    GameWorld& w = World();
    int n = 0;
    for (int i = 0; i < kShipsPerSide; ++i) {
        // The side searched is the player's; ship supplies just the division number.
        Ship* s = w.ships[w.playerSide][i];
        if (s && s->inUse && s->division == ship->division)
            out[n++] = s;
    }
    return n;
}

int ShownColumns(const Ship* ship, int32_t firstTab, Ship* out[5])
{
    Ship* members[14];
    int count = DivisionMembers(ship, members);
    int shown = 0;
    for (int k = 0; k < count && shown < 5; ++k) {
        int n = k + 1;
        // n is the one-based position. With firstTab 5 it passes 6 to 10, so members[5] to
        // members[9] land in out[0] to out[4].
        if (firstTab < n && n < firstTab + 6)
            out[shown++] = members[k];
    }
    return shown;
}

namespace {

void ContactText(const Ship* target, int level, char* out, size_t size)
{
    if (!target) {
        std::snprintf(out, size, "None");
        return;
    }
    ContactShip c { target->typeText, target->name };
    // A failed lookup reads the same as having no target.
    if (!GetContactText(&c, level, out, size))
        std::snprintf(out, size, "None");
}

} // namespace

void TargetText(const Ship* target, char* out, size_t size)
{
    // Level 0 stays for a null target or one whose side or index would fall outside the table.
    int level = 0;
    if (target && target->side >= 0 && target->side < 2 && target->index >= 0 && target->index < kShipsPerSide)
        level = World().visibleToPlayer[target->side][target->index];
    ContactText(target, level, out, size);
}

void TargetTextSeenBy(const Ship* viewer, const Ship* target, char* out, size_t size)
{
    int level = 0;
    if (viewer && target && target->side >= 0 && target->side < 2 && target->index >= 0
        && target->index < kShipsPerSide)
        level = viewer->contactLevel[target->side][target->index];
    ContactText(target, level, out, size);
}

bool IsMultiplayerBattle()
{
    return multiplayerSession != nullptr;
}

} // namespace panels
