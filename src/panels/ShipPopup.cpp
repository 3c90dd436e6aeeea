/*
 * Lays out, draws and answers presses on a column of selectable rows. Drawing and press handling
 * each rebuild the one shared layout from the anchor and the request, then walk its rows with a
 * counter in the order they were added: the buttons present, then the ships. That order must stay
 * the same in all three places, or a press would act on a different row from the one drawn. Ticks
 * live in the request, not in the layout.
 */
#include "panels/ShipPopup.h"

#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "panels/PanelServices.h"
#include "panels/ShipTags.h"

namespace panels {

namespace {

ShipPopupLayout layout;
platform::Surface shipBackground;
platform::Surface shipBackgroundLit;
platform::Surface buttonBackground;

// Both edges count, so a press on the line where two rows meet matches both, and the order of the
// tests in HandleShipPopupClick settles which one acts.
bool Hit(const Rect& r, Point p)
{
    return r.left <= p.x && p.x <= r.right && r.top <= p.y && p.y <= r.bottom;
}

void AddRow(int x, int y, int height)
{
    // Three buttons and 28 ships fill the 31 rows exactly.
    if (layout.rowCount >= kPopupRows)
        return;
    layout.rows[layout.rowCount++] = Rect { x, y - height, x + kPopupWidth, y };
}

void LoadSurfaces()
{
    // A missing ship row makes the next draw try all three again.
    if (shipBackground.IsValid())
        return;
    engine::UiLoadBitmap("MenuInterface\\ShipPopup\\Popup_ShipBG.bmp", shipBackground);
    engine::UiLoadBitmap("MenuInterface\\ShipPopup\\Popup_ShipBGLite.bmp", shipBackgroundLit);
    engine::UiLoadBitmap("MenuInterface\\ShipPopup\\Popup_ButtonBG.bmp", buttonBackground);
}

void Close(ShipPopupRequest& request)
{
    request.open = false;
    Services().ClickLatch() = 1.0f;
}

} // namespace

bool ShipPopupRequest::Add(Ship* ship, bool tick)
{
    // A negative count is refused as well, since it would write in front of the arrays.
    if (count < 0 || count >= kPopupShips)
        return false;
    ships[count] = ship;
    ticked[count] = tick;
    ++count;
    return true;
}

ShipPopupRequest& TheShipPopupRequest()
{
    static ShipPopupRequest request;
    return request;
}

void ResetShipPopup()
{
    layout = ShipPopupLayout {};
    // An all-zero rectangle would match a press at (0,0); corners of -1 do not.
    for (Rect& r : layout.rows)
        r = Rect { -1, -1, -1, -1 };
}

void LayoutShipPopup(Point anchor, const ShipPopupRequest& request)
{
    ResetShipPopup();
    int x = anchor.x;
    int y = anchor.y;
    int count = request.count < 0 ? 0 : (request.count > kPopupShips ? kPopupShips : request.count);
    if (request.closeButton) {
        AddRow(x, y, kPopupButtonHeight);
        y -= kPopupButtonHeight;
        layout.hasClose = true;
    }
    // "None" and "All" need ships to act on. An empty single-choice request therefore gets no rows
    // at all, which HandleShipPopupClick takes as a reason to close.
    if (request.noneButton && count > 0) {
        AddRow(x, y, kPopupButtonHeight);
        y -= kPopupButtonHeight;
        layout.hasNone = true;
    }
    if (request.allButton && count > 0) {
        AddRow(x, y, kPopupButtonHeight);
        y -= kPopupButtonHeight;
        layout.hasAll = true;
    }
    for (int j = 0; j < count; ++j) {
        // From anchor (320,470) with three buttons, the first ship's bottom edge is 470 - 48 =
        // 422. Twelve ships bring y down to 2, and a thirteenth would reach above 0, so it moves
        // to x 416 with its bottom edge at 435, one ship height above the anchor.
        if (y - kPopupShipHeight < 0) {
            x = anchor.x < 544 ? anchor.x + kPopupWidth : anchor.x - kPopupWidth;
            y = anchor.y - kPopupShipHeight;
        }
        AddRow(x, y, kPopupShipHeight);
        y -= kPopupShipHeight;
    }
}

const ShipPopupLayout& GetShipPopupLayout()
{
    return layout;
}

void DrawShipPopup(platform::Surface& dest, Point anchor, const ShipPopupRequest& request)
{
    if (!request.open)
        return;
    LoadSurfaces();
    LayoutShipPopup(anchor, request);
    int k = 0;
    const char* labels[3] = { "Close", "None", "All" };
    const bool present[3] = { layout.hasClose, layout.hasNone, layout.hasAll };
    for (int b = 0; b < 3; ++b) {
        if (!present[b])
            continue;
        const Rect& r = layout.rows[k++];
        if (buttonBackground.IsValid())
            dest.BltFast(r.left, r.top, buttonBackground, nullptr, 0);
        if (ArielAlph12pt_2.IsLoaded())
            DrawTextInBox(dest, ArielAlph12pt_2, labels[b], r.left, r.top, r.right, r.bottom, 1, '%');
    }
    // k carries on from the button rows, so the first ship takes the row just after them.
    for (int j = 0; j < request.count && j < kPopupShips && k < layout.rowCount; ++j, ++k) {
        const Rect& r = layout.rows[k];
        const platform::Surface& back = request.ticked[j] ? shipBackgroundLit : shipBackground;
        if (back.IsValid())
            dest.BltFast(r.left, r.top, back, nullptr, 0);
        BltTag(request.ships[j], dest, r.left, r.top, 3);
    }
}

void HandleShipPopupClick(Point click, Point anchor, ShipPopupRequest& request)
{
    Services().PanelChanged() = 1;
    if (!request.open)
        return;
    // The shared layout may stem from another anchor or request, so it is rebuilt before any row
    // is tested.
    LayoutShipPopup(anchor, request);
    bool hit = false;
    int k = 0;
    int count = request.count < 0 ? 0 : (request.count > kPopupShips ? kPopupShips : request.count);
    if (layout.hasClose) {
        if (Hit(layout.rows[k], click)) {
            Close(request);
            hit = true;
        }
        // k moves on for a button that is present, hit or not, to keep the later rows matched.
        ++k;
    }
    if (layout.hasNone && !hit) {
        if (Hit(layout.rows[k], click)) {
            for (int j = 0; j < count; ++j)
                request.ticked[j] = false;
            hit = true;
        }
        ++k;
    }
    // The "All" row is tested even after a hit: on the pixel row it shares with "None", "All" wins.
    if (layout.hasAll) {
        if (Hit(layout.rows[k], click)) {
            for (int j = 0; j < count; ++j)
                request.ticked[j] = true;
            hit = true;
        }
        ++k;
    }
    // Ships are tested only when no button was hit, so the edge shared with the topmost button
    // belongs to the button.
    for (int j = 0; j < count && k < layout.rowCount && !hit; ++j, ++k) {
        if (!Hit(layout.rows[k], click))
            continue;
        // The new state is taken before the other ticks are cleared. In single choice, pressing
        // the ship already ticked therefore leaves none chosen.
        bool tick = !request.ticked[j];
        if (!request.closeButton) {
            for (int i = 0; i < count; ++i)
                request.ticked[i] = false;
        }
        request.ticked[j] = tick;
        hit = true;
    }
    // Single choice closes after a hit on a ship or on "None", while a press beside the rows
    // leaves it open. The row count test closes a popup that has nothing to press.
    if ((hit && !request.closeButton) || layout.rowCount == 0)
        Close(request);
}

void ReleaseShipPopupSurfaces()
{
    // The three go together because LoadSurfaces checks just shipBackground: a button bitmap
    // released alone would not be loaded again.
    shipBackground.Release();
    shipBackgroundLit.Release();
    buttonBackground.Release();
}

} // namespace panels
