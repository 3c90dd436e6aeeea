/*
 * Shows and switches one ship's searchlights and star shells, and asks for targets for them. The
 * ship carries two sets of on flags, the division's and its own, and illuminationDivisionControl
 * decides which set is shown; clicks change only the ship's own set. A click on a target box
 * raises an entry in requests instead of choosing a target here. Load must come before drawing,
 * since it creates the part bitmap that the lamps are cut from.
 */
#include "battle/GameWorld.h"
#include "panels/IlluminationPanels.h"
#include "panels/PanelServices.h"
#include "panels/ShipTags.h"
#include "ships/Ship.h"

namespace panels {

namespace {

constexpr const char* kFolder = "MenuInterface\\SingleIllumination";

struct Control {
    int32_t id;
    Rect rect;
};
// In the order added; the later one wins where two touch.
const Control kControls[8] = {
    { 337, { 349, 408, 374, 434 } },
    { 339, { 111, 408, 136, 434 } },
    { 340, { 11, 394, 47, 416 } },
    { 341, { 11, 372, 47, 394 } },
    { 394, { 140, 380, 227, 415 } },
    { 395, { 140, 427, 227, 462 } },
    { 396, { 380, 380, 467, 415 } },
    { 397, { 380, 427, 467, 462 } },
};

// Each source is exactly as large as the control it lights, 25x26 for the lights and 36x22 for the
// control buttons, so no lamp is stretched.
const Rect kSearchlightLamp { 5, 5, 30, 31 };
const Rect kStarShellLamp { 5, 42, 30, 68 };
const Rect kLocalLamp { 47, 17, 83, 39 };
const Rect kDivisionLamp { 47, 39, 83, 61 };

// Lamps take their place from the same table as the hot spots, so moving a control moves both. An
// unknown id gives an empty rectangle.
Rect ControlRect(int32_t id)
{
    for (const Control& c : kControls)
        if (c.id == id)
            return c.rect;
    return Rect {};
}

} // namespace

void SingleIlluminationPanel::ClearRequests()
{
    for (uint8_t& r : requests)
        r = 0;
}

void SingleIlluminationPanel::Load()
{
    Menu* item = Services().CoreMenu().GetSubMenu(kItemSingleIllumination);
    // Without the menu item the picture and hot spots are skipped, but the parts are still created
    // and loaded.
    if (item) {
        item->Load(kFolder, "SingleShipIllumBase.bmp", 0, 369, 569, 479, kMenuBltWait, true);
        for (const Control& c : kControls)
            item->AddItem(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, false, c.id, 0);
    }
    if (!parts)
        parts = new MenuItem;
    ClearRequests();
    LoadParts();
}

void SingleIlluminationPanel::LoadParts()
{
    // Needs the object that Load creates; once it has its surface, further calls neither read the
    // file nor raise the count.
    if (!parts || parts->HasSurface())
        return;
    ++partsLoads;
    parts->Load(kFolder, "ShipPartsIllumination.bmp", 0, 369, 569, 479, kMenuBltWait, true);
}

void SingleIlluminationPanel::Release()
{
    if (!parts)
        return;
    parts->Release();
    delete parts;
    // Clearing the pointer makes a second Release harmless and lets the next Load create the
    // object anew; LoadParts alone does nothing until then.
    parts = nullptr;
}

void SingleIlluminationPanel::Draw(platform::Surface& dest, Ship* selected)
{
    DrawGraphics(dest, selected);
    DrawText(dest, selected);
}

void SingleIlluminationPanel::DrawGraphics(platform::Surface& dest, Ship* s)
{
    if (!s)
        return;
    auto lamp = [&](const Rect& source, int32_t control) {
        if (!parts)
            return;
        Rect src = source;
        Rect dst = ControlRect(control);
        parts->Blt(dest, dst, src, kMenuBltWait);
    };
    // Only lamps that are on are drawn; a light that is off leaves the background as it is.
    if (s->illuminationDivisionControl) {
        if (s->searchlightsOn)
            lamp(kSearchlightLamp, 337);
        if (s->starShellsOn)
            lamp(kStarShellLamp, 339);
        lamp(kDivisionLamp, 340);
    } else {
        if (s->searchlightsOnOwn)
            lamp(kSearchlightLamp, 337);
        if (s->starShellsOnOwn)
            lamp(kStarShellLamp, 339);
        lamp(kLocalLamp, 341);
    }
    // An empty target slot needs no test here, because BltTag draws nothing for a null ship.
    BltTag(s->starShellTargets[0], dest, 140, 379, 3);
    BltTag(s->starShellTargets[1], dest, 140, 427, 3);
    BltTag(s->searchlightTargets[0], dest, 380, 379, 3);
    BltTag(s->searchlightTargets[1], dest, 380, 427, 3);
}

void SingleIlluminationPanel::HandleMouse(int32_t id, int32_t, Ship* s)
{
    if (!s)
        return;
    // Asking for a target takes the ship out of division control and switches its own light on at
    // once, before a target is chosen. The help context is saved before it is zeroed, so that it
    // is not lost.
    auto raise = [&](int request, bool starShells) {
        s->illuminationDivisionControl = 0;
        requests[request] = 1;
        Services().SavedHelpContext() = Services().HelpContext();
        Services().HelpContext() = 0;
        (starShells ? s->starShellsOnOwn : s->searchlightsOnOwn) = 1;
    };
    switch (id) {
    case 337:
        UseClick();
        // Under division control the click leaves the ship's own setting alone.
        if (!s->illuminationDivisionControl)
            s->searchlightsOnOwn = s->searchlightsOnOwn ? 0 : 1;
        break;
    case 339:
        UseClick();
        if (!s->illuminationDivisionControl)
            s->starShellsOnOwn = s->starShellsOnOwn ? 0 : 1;
        break;
    case 340:
        UseClick();
        s->illuminationDivisionControl = 1;
        break;
    case 341:
        UseClick();
        s->illuminationDivisionControl = 0;
        break;
    case 394:
        UseClick();
        raise(kRequestStarShell1, true);
        break;
    case 395:
        UseClick();
        // The second target can be asked for only once the first is set; the searchlights follow
        // the same rule.
        if (s->starShellTargets[0])
            raise(kRequestStarShell2, true);
        break;
    case 396:
        UseClick();
        raise(kRequestSearchlight1, false);
        break;
    case 397:
        UseClick();
        if (s->searchlightTargets[0])
            raise(kRequestSearchlight2, false);
        break;
    default:
        break;
    }
}

SingleIlluminationPanel& TheSingleIlluminationPanel()
{
    static SingleIlluminationPanel panel;
    return panel;
}

} // namespace panels
