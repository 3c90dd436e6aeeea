/*
 * Finds the help text for the mouse position and draws it in a small box beside the pointer.
 * ChooseTooltip searches rectangle tables in order of what lies on top: the map or camera panel,
 * its popup, the function bar, then the tables of the current help context. Some rows depend on
 * the screen's state, so they are rewritten in the shared tables just before the lookup that reads
 * them. An empty record stands for no hit throughout and lets the next table be tried. The box
 * bitmaps are loaded on first use and kept until released.
 */
#include "panels/HoverHelp.h"

#include "engine/BitMapFont.h"
#include "engine/Menu.h"
#include "engine/TextDraw.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace {

// Index 0 holds the general box, index 1 the label box used for records of style 1.
MenuItem helpBoxes[2];

// The result for no hit. Callers test it with IsEmptyTooltip before trying a further table.
TooltipRecord EmptyRecord()
{
    TooltipRecord r;
    r.style = 2;
    return r;
}

// All four edges count as inside, so a row from 586 to 602 is 17 pixels wide and rows sharing an
// edge both match there.
bool Holds(const TooltipRecord& r, int x, int y)
{
    return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

TooltipRecord Lookup(HelpTableId id, int x, int y)
{
    HelpTable t = GetHelpTable(id);
    return FindTooltip(x, y, t.rows, t.count);
}

// The context's own tables in order, each further one only while nothing was found.
TooltipRecord LookupContext(const HoverHelpState& s, int x, int y)
{
    auto chain = [&](std::initializer_list<HelpTableId> ids) {
        for (HelpTableId id : ids) {
            TooltipRecord r = Lookup(id, x, y);
            if (!IsEmptyTooltip(r))
                return r;
        }
        return EmptyRecord();
    };
    switch (s.helpContext) {
    case 1:
        return chain({ HelpTableId::Context1 });
    case 2:
        return chain({ HelpTableId::Context2 });
    case 3: {
        // The button in row 0 switches between two pages, so its text names the page it leads to,
        // not the one showing. It must be set before the lookup below, which copies the row.
        SetHelpRow(
            HelpTableId::Context3, 0, 557, 438, 587, 468, s.environmentPage ? "Mission Info" : "Environmental Info", 0);
        TooltipRecord r = Lookup(HelpTableId::Context3, x, y);
        if (IsEmptyTooltip(r) && s.environmentPage)
            r = Lookup(HelpTableId::Environment, x, y);
        return r;
    }
    case 4:
        return chain({ HelpTableId::Context4 });
    case 6:
        return chain({ HelpTableId::Context6 });
    case 7:
        return chain({ HelpTableId::Context7 });
    case 9:
        return chain({ HelpTableId::Context9 });
    case 11: {
        TooltipRecord r = Lookup(HelpTableId::Context11, x, y);
        if (IsEmptyTooltip(r)) {
            // The nation rows need their own search because the text of the first two depends on
            // the nation states.
            HelpTable t = GetHelpTable(HelpTableId::Nation);
            r = FindNationTooltip(x, y, t.rows, t.count, 11, s.nationStates[0], s.nationStates[1]);
        }
        return r;
    }
    case 12:
        return chain({ HelpTableId::Context12 });
    case 13:
        return chain({ HelpTableId::Context13 });
    case 14:
        return chain({ HelpTableId::Context14 });
    case 15:
        return chain({ HelpTableId::Context15 });
    case 16:
        return chain({ HelpTableId::Context16 });
    case 17:
        return chain({ HelpTableId::Context17 });
    case 18:
        return chain({ HelpTableId::Context18 });
    case 19:
        return chain({ HelpTableId::Context19 });
    case 20:
        return chain({ HelpTableId::Context20 });
    case 21:
        return chain({ HelpTableId::Context21 });
    case 22:
        return chain({ HelpTableId::Context22 });
    case 23:
    case 24:
    case 25:
    case 26:
    case 28:
        return chain({ HelpTableId::Context23 });
    case 27:
        return chain({ HelpTableId::Context27 });
    case 29:
        return chain({ HelpTableId::Context29 });
    case 30:
        // Row 2 is written only for the host; for other players the table is searched as it
        // stands.
        if (s.lobbyHost)
            SetHelpRow(HelpTableId::Context30, 2, 569, 391, 599, 421, "Continue", 0);
        return chain({ HelpTableId::Context30 });
    case 31:
        return chain({ HelpTableId::Context31 });
    case 33:
        return chain({ HelpTableId::Context33, HelpTableId::Core });
    case 34:
        return chain({ HelpTableId::Context34, HelpTableId::Core });
    case 35:
        return chain({ HelpTableId::Context35, HelpTableId::Core });
    case 36:
        return chain({ HelpTableId::Context36, HelpTableId::Core });
    case 37:
        return chain({ HelpTableId::Core });
    case 38: {
        TooltipRecord r = Lookup(HelpTableId::Context38, x, y);
        // The page tables come between the context's own table and Core, so a page's row wins over
        // a Core row covering the same spot.
        if (IsEmptyTooltip(r) && s.singleShipHelpPage == 1)
            r = Lookup(HelpTableId::Context38Page1, x, y);
        if (IsEmptyTooltip(r) && s.singleShipHelpPage == 2)
            r = Lookup(HelpTableId::Context38Page2, x, y);
        if (IsEmptyTooltip(r))
            r = Lookup(HelpTableId::Core, x, y);
        return r;
    }
    case 39:
        return chain({ HelpTableId::Context39, HelpTableId::Core });
    case 40: {
        TooltipRecord r = Lookup(HelpTableId::Context40, x, y);
        if (IsEmptyTooltip(r)) {
            switch (s.singleShipHelpPage) {
            case 4:
                r = Lookup(HelpTableId::Context40Page4, x, y);
                break;
            case 5:
                r = Lookup(HelpTableId::Context40Page5, x, y);
                break;
            case 6:
                r = Lookup(HelpTableId::Context40Page6, x, y);
                break;
            case 7:
                r = Lookup(HelpTableId::Context40Page7, x, y);
                break;
            default:
                break;
            }
        }
        if (IsEmptyTooltip(r))
            r = Lookup(HelpTableId::Core, x, y);
        return r;
    }
    case 41:
        return chain({ HelpTableId::Context41 });
    // Contexts without a case, such as 5, 8, 10 and 32, show no context help.
    default:
        return EmptyRecord();
    }
}

} // namespace

// Changes the shared table, so the new row stays for every later lookup until it is written again.
// A row outside the table is ignored, a null text becomes empty, and a text too long for the
// record is cut to fit with its terminator kept.
void SetHelpRow(HelpTableId id, int row, int left, int top, int right, int bottom, const char* text, int style)
{
    HelpTable t = GetHelpTable(id);
    if (row < 0 || row >= t.count)
        return;
    TooltipRecord& r = t.rows[row];
    r.left = left;
    r.top = top;
    r.right = right;
    r.bottom = bottom;
    std::snprintf(r.text, sizeof r.text, "%s", text ? text : "");
    r.style = style;
}

// Both ends are included: first 2 and last 4 clear three rows. The rows stay in the table, so the
// indexes of the others do not shift.
void ClearHelpRows(HelpTableId id, int first, int last)
{
    for (int row = first; row <= last; ++row)
        SetHelpRow(id, row, 0, 0, 0, 0, "", 2);
}

// The search runs to the end and the last match wins, so where rectangles overlap the later row is
// shown. A null table gives the empty record.
TooltipRecord FindTooltip(int x, int y, const TooltipRecord* table, int count)
{
    TooltipRecord found = EmptyRecord();
    for (int i = 0; table && i < count; ++i) {
        if (Holds(table[i], x, y))
            found = table[i];
    }
    return found;
}

// Unlike FindTooltip, this stops at the first match, so row order matters the other way round. The
// text is changed in a copy and the table keeps its own. With states 1 and 0 in context 11, row 0
// reads "Opponent Nation" and row 1 "Player Nation".
TooltipRecord FindNationTooltip(
    int x, int y, const TooltipRecord* table, int count, int helpContext, int firstNationState, int secondNationState)
{
    for (int i = 0; table && i < count; ++i) {
        if (!Holds(table[i], x, y))
            continue;
        TooltipRecord r = table[i];
        if (helpContext == 11 && (i == 0 || i == 1)) {
            int state = i == 0 ? firstNationState : secondNationState;
            std::snprintf(r.text, sizeof r.text, "%s", state == 0 ? "Player Nation" : "Opponent Nation");
        }
        return r;
    }
    return EmptyRecord();
}

TooltipRecord ChooseTooltip(const HoverHelpState& s, int x, int y)
{
    TooltipRecord r = EmptyRecord();
    if (!s.hoverHelpOn)
        return r;
    // 0 is neither view, 1 the map, 2 the camera panel. The map wins when both are shown, and the
    // camera panel counts only outside the front end, with no overlay and a context other than 41.
    int view = 0;
    if (s.mapShown) {
        view = 1;
    } else if (!s.frontEnd && s.cameraPanelShown && s.overlay == 0 && s.helpContext != 41) {
        view = 2;
        // The same two buttons step through ships or change the view, so their rows are relabelled
        // on each call before the table is searched.
        const bool stepping = s.cameraSteppingShips;
        SetHelpRow(HelpTableId::CameraPanel, 7, 586, 226, 602, 244, stepping ? "PREVIOUS SHIP" : "CHANGE VIEW", 0);
        SetHelpRow(HelpTableId::CameraPanel, 8, 611, 226, 627, 244, stepping ? "NEXT SHIP" : "CHANGE VIEW", 0);
    }
    const bool bar = s.functionBarOut && s.overlay == 0 && s.helpContext != 41 && !s.frontEnd;
    if (view == 0) {
        if (bar)
            r = Lookup(HelpTableId::FunctionBar, x, y);
    } else {
        const bool map = view == 1;
        r = Lookup(map ? HelpTableId::Map : HelpTableId::CameraPanel, x, y);
        if (IsEmptyTooltip(r)) {
            // Popup 3 can open over either view; 1 and 2 belong to the map, 4 and 5 to the camera
            // panel. A popup number of the other view finds nothing.
            if (s.subPopup == 3)
                r = Lookup(HelpTableId::SpeedPopup, x, y);
            else if (map && s.subPopup == 1)
                r = Lookup(HelpTableId::MapPopup1, x, y);
            else if (map && s.subPopup == 2)
                r = Lookup(HelpTableId::MapPopup2, x, y);
            else if (!map && s.subPopup == 4)
                r = Lookup(HelpTableId::CameraPopup4, x, y);
            else if (!map && s.subPopup == 5)
                r = Lookup(HelpTableId::CameraPopup5, x, y);
        }
        if (bar && s.helpContext != 7)
            r = Lookup(HelpTableId::FunctionBar, x, y);
    }
    if (IsEmptyTooltip(r))
        r = LookupContext(s, x, y);
    return r;
}

void LoadHelpBoxes()
{
    // The surface check makes repeated calls cheap, so DrawTooltipBox can call this on every draw,
    // even after a release.
    if (!helpBoxes[0].HasSurface())
        helpBoxes[0].Load("MenuInterface", "Help.bmp", 0, 0, 160, 88, kMenuBltWait | kMenuBltKeySrc, true);
    if (!helpBoxes[1].HasSurface())
        helpBoxes[1].Load("MenuInterface", "HelpLabel.bmp", 0, 0, 160, 88, kMenuBltWait | kMenuBltKeySrc, true);
}

void ReleaseHelpBoxes()
{
    helpBoxes[0].Release();
    helpBoxes[1].Release();
}

void DrawTooltipBox(const TooltipRecord& record, int x, int y, platform::Surface& dest)
{
    const BitMapFont& font = NewBlack6pt_2;
    const int w = font.GetTextWidth(record.text);
    const int h = font.GetHeight() + 4;
    // The box starts 16 pixels below the pointer, leaving room for the cursor, and is a little
    // larger than the text.
    int left = x, top = y + 16, right = x + w + 6, bottom = top + h + 2;
    // At the edge of the 640 by 480 screen the box flips to the pointer's other side. With x 600
    // and a text 80 wide, right would be 686, so the box runs from 520 to 600 instead. The
    // vertical flip works alone in the same way.
    if (right >= 640) {
        right = x;
        left = x - w;
    }
    if (bottom >= 480) {
        bottom = y;
        top = y - h;
    }
    LoadHelpBoxes();
    const MenuItem& box = helpBoxes[record.style == 1 ? 1 : 0];
    // Without a bitmap the background is skipped and the text is still drawn.
    if (box.HasSurface()) {
        // A box larger than the bitmap repeats it.
        const int bw = box.GetSurface().Width(), bh = box.GetSurface().Height();
        for (int ty = top; ty < bottom; ty += bh) {
            for (int tx = left; tx < right; tx += bw) {
                // The last column and row are cut to what is left: a box 200 wide over a 160 wide
                // bitmap takes one full tile and one of 40. Source and target sizes stay equal, so
                // nothing is stretched.
                Rect dst { tx, ty, tx + std::min(bw, right - tx), ty + std::min(bh, bottom - ty) };
                Rect src { 0, 0, dst.right - dst.left, dst.bottom - dst.top };
                box.Blt(dest, dst, src, kMenuBltWait | kMenuBltKeySrc);
            }
        }
    }
    DrawTextInBox(dest, NewBlack6pt_2, record.text, left, top + 2, right, bottom, 1, '%');
}

void DrawTooltips(const HoverHelpState& state, int x, int y, platform::Surface& dest)
{
    if (!state.hoverHelpOn)
        return;
    TooltipRecord r = ChooseTooltip(state, x, y);
    // Overlays 3 and 5 suppress the box even when a text was found.
    if (state.overlay == 3 || state.overlay == 5 || IsEmptyTooltip(r))
        return;
    DrawTooltipBox(r, x, y, dest);
}
