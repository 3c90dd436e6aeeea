#pragma once
// Hover help: a small box beside the cursor naming the control under it. Each
// screen or panel sets a help context; each context owns static tables of rows
// (rectangle, text, box style). In a battle the function bar, the tactical map
// and the camera panel have tables searched before the context's. Panels and
// screens rewrite their run-time rows through GetHelpTable.

#include "platform/Surface.h"

#include <cstdint>

struct TooltipRecord {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    char text[200] = {};
    // 0 help box, 1 label box, 2 no help.
    int32_t style = 0;
};

enum class HelpTableId {
    FunctionBar,
    Map,
    MapPopup1,
    MapPopup2,
    SpeedPopup,
    CameraPanel,
    CameraPopup4,
    CameraPopup5,
    Context1,
    Context2,
    Context3,
    Environment,
    Context4,
    Context5,
    Context6,
    Context7,
    Context9,
    Context11,
    Nation,
    Context12,
    Context13,
    Context14,
    Context15,
    Context16,
    Context17,
    Context18,
    Context19,
    Context20,
    Context21,
    Context22,
    Context23, // also 24, 25, 26 and 28
    Context27,
    Context29,
    Context30,
    Context31,
    Context33,
    Context34,
    Context35,
    Context36,
    Core,
    Context38,
    Context38Page1,
    Context38Page2,
    Context39,
    Context40,
    Context40Page4,
    Context40Page5,
    Context40Page6,
    Context40Page7,
    Context41,
};

struct HelpTable {
    TooltipRecord* rows;
    int count;
};
HelpTable GetHelpTable(HelpTableId id);
// Writes one run-time row (out-of-range rows are ignored).
void SetHelpRow(HelpTableId id, int row, int left, int top, int right, int bottom, const char* text, int style);
// Empties rows [first, last] to the no-help state.
void ClearHelpRows(HelpTableId id, int first, int last);

// The last row holding the point (later rows win), or the empty record (style 2).
TooltipRecord FindTooltip(int x, int y, const TooltipRecord* table, int count);
// The first row holding the point; in context 11 rows 0 and 1 are named by the nation buttons.
TooltipRecord FindNationTooltip(
    int x, int y, const TooltipRecord* table, int count, int helpContext, int firstNationState, int secondNationState);
inline bool IsEmptyTooltip(const TooltipRecord& r)
{
    return r.style == 2;
}

// What the hover help reads of the screen around it, each frame.
struct HoverHelpState {
    bool hoverHelpOn = true;
    int helpContext = 0;
    bool mapShown = false;
    bool frontEnd = false;
    bool cameraPanelShown = false;
    bool cameraSteppingShips = false;
    int subPopup = 0;
    int overlay = 0; // the battle's redirect
    bool functionBarOut = false;
    int singleShipHelpPage = 0;
    bool environmentPage = false;
    bool lobbyHost = false;
    int nationStates[2] = {};
};

// The record under the cursor by the rules of the view and the context (empty: style 2).
TooltipRecord ChooseTooltip(const HoverHelpState& state, int x, int y);
// The box beside the cursor: right of and below it, turned back at the screen's
// right and bottom edges; a box larger than the box bitmap tiles it.
void DrawTooltipBox(const TooltipRecord& record, int x, int y, platform::Surface& dest);
// One frame: choose and draw (nothing during the multiplayer pause or wait).
void DrawTooltips(const HoverHelpState& state, int x, int y, platform::Surface& dest);
// The two box bitmaps, "MenuInterface\Help.bmp" and "HelpLabel.bmp"; loaded on first use too.
void LoadHelpBoxes();
void ReleaseHelpBoxes();
