/*
 * Draws and operates the division's searchlight and star-shell panel. Load registers the hot spots
 * and loads eight overlays that light up the state and rule of the selected ship; LoadParts adds
 * the sheet holding the page lamps and hand marks. The targetPage field decides which of the two
 * kinds of target the columns list. HandleMouse splits the ids into switches, rules, page buttons
 * and the icon strip, and writes to the division's ships, which the next draw reads.
 */
#include "battle/GameWorld.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "panels/DivisionGunPanels.h"
#include "panels/IlluminationPanels.h"
#include "panels/PanelServices.h"
#include "ships/Ship.h"

namespace panels {

namespace {

constexpr const char* kFolder = "MenuInterface\\DivisionIllumination";

// dest is the place on screen, handed to the item when its bitmap is loaded and read back in
// DrawOverlay.
struct Overlay {
    const char* file;
    Rect dest;
};
// Searchlights on, star shells on, then the searchlight and star-shell rules: battle line, range, threat.
const Overlay kOverlays[8] = {
    { "Ill_SearchLights.bmp", { 271, 407, 298, 434 } },
    { "Ill_Flares.bmp", { 271, 434, 298, 461 } },
    { "Ill_SLBattleLineAi.bmp", { 14, 399, 95, 475 } },
    { "Ill_SLRangeAi.bmp", { 94, 399, 175, 475 } },
    { "Ill_SLThreatAi.bmp", { 174, 399, 255, 475 } },
    { "Ill_FLBattleLineAi.bmp", { 317, 399, 399, 475 } },
    { "Ill_FLRangeAi.bmp", { 397, 399, 479, 475 } },
    { "Ill_FLThreatAi.bmp", { 476, 399, 558, 475 } },
};

// In the order added; the later one wins where two touch.
const Rect kControls[11] = {
    { 94, 399, 175, 475 },
    { 174, 399, 255, 475 },
    { 14, 399, 95, 475 },
    { 397, 399, 479, 475 },
    { 476, 399, 558, 475 },
    { 317, 399, 399, 475 },
    { 271, 434, 298, 461 },
    { 271, 407, 298, 434 },
    { 76, 383, 90, 396 },
    { 76, 369, 90, 382 },
    { 118, 373, 570, 391 },
};

// Copies the whole bitmap to the place given at loading. The colour key lets the panel show
// through around the lit part, and an overlay without a surface is skipped.
void DrawOverlay(platform::Surface& dest, const MenuItem& item)
{
    if (!item.HasSurface())
        return;
    Rect dst = item.GetDestRect();
    Rect src { 0, 0, item.GetSurface().Width(), item.GetSurface().Height() };
    item.Blt(dest, dst, src, kMenuBltWait | kMenuBltKeySrc);
}

// Overlay index of a rule: 1 range, 2 threat, 3 battle line; -1 for none.
int RuleOverlay(int32_t mode, int first)
{
    switch (mode) {
    case 1:
        return first + 1;
    case 2:
        return first + 2;
    case 3:
        return first;
    default:
        return -1;
    }
}

} // namespace

void DivisionIlluminationPanel::Load()
{
    Menu* item = Services().CoreMenu().GetSubMenu(kItemDivisionIllumination);
    if (item) {
        item->Load(kFolder, "Gunnery_Illumination.bmp", 0, 369, 570, 480, kMenuBltWait, false);
        for (int i = 0; i < 11; ++i) {
            const Rect& r = kControls[i];
            item->AddItem(r.left, r.top, r.right, r.bottom, false, 274 + i, 0);
        }
    }
    if (!parts)
        parts = new MenuItem;
    for (int i = 0; i < 8; ++i) {
        const Rect& d = kOverlays[i].dest;
        // Release leaves the overlays loaded, so a second Load must not read their files again.
        if (!overlays[i].HasSurface())
            overlays[i].Load(kFolder, kOverlays[i].file, d.left, d.top, d.right, d.bottom, kMenuBltWait, true);
    }
}

void DivisionIlluminationPanel::LoadParts()
{
    // Needs the empty item made by Load; after Release it does nothing until Load has run again.
    if (parts && !parts->HasSurface())
        parts->Load(kFolder, "Gunnery_IlluminationParts.bmp", 0, 369, 570, 480, kMenuBltWait, true);
}

void DivisionIlluminationPanel::Release()
{
    if (parts && parts->HasSurface()) {
        parts->Release();
        delete parts;
        parts = nullptr;
    }
}

void DivisionIlluminationPanel::Draw(platform::Surface& dest, Ship* selected)
{
    DrawGraphics(dest, selected);
    DrawText(dest, selected);
}

void DivisionIlluminationPanel::DrawGraphics(platform::Surface& dest, Ship* s)
{
    if (s) {
        if (s->searchlightsOn) {
            DrawOverlay(dest, overlays[0]);
            // Searchlight rules start at overlay 2 and star-shell rules at 5: a star-shell mode of
            // 2 gives 5 + 2 = 7, the threat overlay. The rule shows only while the lights are on.
            int o = RuleOverlay(s->searchlightTargetMode, 2);
            if (o >= 0)
                DrawOverlay(dest, overlays[o]);
        }
        if (s->starShellsOn) {
            DrawOverlay(dest, overlays[1]);
            int o = RuleOverlay(s->starShellTargetMode, 5);
            if (o >= 0)
                DrawOverlay(dest, overlays[o]);
        }
    }
    if (!parts)
        return;
    // Page 0, the searchlight targets, lights the upper button and page 1, the star-shell targets,
    // the lower one. This part is drawn even without a ship.
    Rect src = targetPage ? Rect { 76, 14, 90, 27 } : Rect { 76, 0, 90, 13 };
    Rect dst = targetPage ? Rect { 76, 383, 90, 396 } : Rect { 76, 369, 90, 382 };
    parts->Blt(dest, dst, src, kMenuBltWait | kMenuBltKeySrc);
}

void DivisionIlluminationPanel::DrawText(platform::Surface& dest, Ship* s)
{
    ClearHelpRows(kHelpDivisionIllumination, 10, 39);
    if (!s)
        return;
    Ship* shown[5];
    int columns = ShownColumns(s, Services().FirstShipTab(), shown);
    int row = 10;
    for (int c = 0; c < columns; ++c) {
        Ship* ship = shown[c];
        for (int k = 0; k < 2; ++k) {
            Rect box { 120 + 92 * c, 375 + 12 * k, 202 + 92 * c, 381 + 12 * k };
            char text[48];
            TargetText(targetPage ? ship->starShellTargets[k] : ship->searchlightTargets[k], text, sizeof text);
            if (Yellow6pt_3.IsLoaded())
                DrawTextInBox(dest, Yellow6pt_3, text, box.left, box.top, box.right, box.bottom, 1, '$');
            if (targetPage == 0)
                SetHelpRow(kHelpDivisionIllumination, row++, box, k == 0 ? "FIRST TARGET" : "SECOND TARGET", 1);
        }
        // One flag covers searchlights and star shells, so the mark is the same on both pages.
        if (!ship->illuminationDivisionControl && parts) {
            int x = kColumnIconX[c];
            Rect src { x, 4, x + 14, 22 };
            Rect dst { x, kColumnIconY, x + 14, kColumnIconY + 18 };
            parts->Blt(dest, dst, src, kMenuBltWait);
        }
    }
}

void DivisionIlluminationPanel::HandleMouse(int32_t id, int32_t, Ship* s)
{
    if (!s || id < 274 || id > 284)
        return;
    Ship* members[14];
    int count = DivisionMembers(s, members);
    if (id == 281 || id == 280) {
        UseClick();
        if (id == 281) {
            // The rule goes back to 0 before the switch is flipped, so freshly lit searchlights
            // show no rule until one is picked.
            s->SetDivisionSearchlightTargetMode(0);
            s->ToggleDivisionSearchlights();
        } else {
            s->SetDivisionStarShellTargetMode(0);
            s->ToggleDivisionStarShells();
        }
        return;
    }
    if (id >= 274 && id <= 279) {
        UseClick();
        bool starShells = id >= 277;
        // Id 278 is the fifth control: star shells, with remainder 1, so threat and mode 2.
        int which = (id - 274) % 3; // range, threat, battle line
        int32_t mode = which == 0 ? 1 : (which == 1 ? 2 : 3);
        // Both targets of every member are cleared, whatever its illuminationDivisionControl says.
        // This happens before DistributeFire, so nothing that call assigns is wiped here.
        for (int i = 0; i < count; ++i) {
            Ship** targets = starShells ? members[i]->starShellTargets : members[i]->searchlightTargets;
            targets[0] = targets[1] = nullptr;
        }
        if (mode == 3) {
            if (DIVISION_C* d = DivisionOf(s))
                d->DistributeFire(starShells ? 3 : 2);
        }
        if (starShells)
            s->SetDivisionStarShellTargetMode(mode);
        else
            s->SetDivisionSearchlightTargetMode(mode);
        return;
    }
    if (id == 282 || id == 283) {
        UseClick();
        targetPage = id == 282 ? 1 : 0;
        return;
    }
    // Only id 284, the strip, gets this far. The drawing puts marks in the same five places, and a
    // press that misses them is not used up.
    Point cursor = Services().Cursor();
    int t = Services().FirstShipTab();
    for (int i = 0; i < count; ++i) {
        int n = i + 1;
        if (!(t < n && n < t + 6))
            continue;
        int x = kColumnIconX[(n - 1) % 5];
        if (!members[i]->illuminationDivisionControl && cursor.x >= x && cursor.x <= x + 14 && cursor.y >= kColumnIconY
            && cursor.y <= kColumnIconY + 18) {
            UseClick();
            // The mark is drawn only for a flag of 0, so it disappears with the next draw.
            members[i]->illuminationDivisionControl = 1;
            return;
        }
    }
}

DivisionIlluminationPanel& TheDivisionIlluminationPanel()
{
    static DivisionIlluminationPanel panel;
    return panel;
}

} // namespace panels
