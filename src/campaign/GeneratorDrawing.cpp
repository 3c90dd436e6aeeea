/*
 * Draws the items of one option group and the visibility number being typed, taking boxes, item
 * states and entry text from the option groups and screen state that the settings code keeps.
 */
#include "campaign/GeneratorSettings.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"

#include <cstdio>

void DrawBattleGeneratorChoices(int group, platform::Surface& backBuffer, const platform::Surface& lit,
    const platform::Surface& dark, BitMapFont& font)
{
    if (group < 0 || group >= kGeneratorGroups)
        return;
    const BattleGeneratorOptionGroup& g = GeneratorOptionGroups()[group];
    // Stopping at i + 1 leaves out the end marker that itemCount includes. State 0 is the chosen
    // item and takes the lit surface, state 1 the dark one.
    for (int i = 0; i + 1 < g.itemCount && i < kGeneratorGroupItems; ++i) {
        const BattleGeneratorItem& item = g.items[i];
        if (item.state != 0 && item.state != 1)
            continue;
        backBuffer.Blt(&item.target, item.state == 0 ? lit : dark, &item.source);
        DrawTextInBox(backBuffer, font, item.text, item.target.left, item.target.top, item.target.right,
            item.target.bottom, 1, '%');
    }
    if (group == 8)
        DrawTextInBox(backBuffer, font, "  (11-100)", g.items[0].target.left, g.items[0].target.top,
            g.items[0].target.right, g.items[0].target.bottom, 1, '$');
}

void DrawVisibilityEntry(platform::Surface& backBuffer, BitMapFont& font, bool caret)
{
    const Rect& box = GeneratorOptionGroups()[8].items[0].target;
    // One byte more than the entry, which makes room for the caret; sizeof doesn't call
    // GeneratorScreen.
    char text[sizeof GeneratorScreen().visibilityEntry + 1];
    std::snprintf(text, sizeof text, "%s%s", GeneratorScreen().visibilityEntry, caret ? "_" : "");
    DrawTextInBox(backBuffer, font, text, box.left + 75, box.top, box.right, box.bottom, 1, '$');
}
