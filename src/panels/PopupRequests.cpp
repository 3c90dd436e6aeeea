/*
 * A Fill function turns an open panel choice into a ship popup request, and the matching Apply
 * function writes the ticks back into the ships. For target lists, the slot number that Fill
 * returns has to be handed to Apply, because the request does not carry it. While the request
 * stays open the panel's flag stays raised; once it is closed, Apply lowers the flag and restores
 * the saved help context. Two further functions keep the plotted torpedo spread in step with its
 * target and find the target box under the cursor.
 */
#include "panels/PopupRequests.h"

#include "battle/GameWorld.h"
#include "panels/DivisionNavigationPanel.h"
#include "panels/IlluminationPanels.h"
#include "panels/PanelServices.h"
#include "panels/SingleShipPanels.h"
#include "ships/Ship.h"
#include "ships/Spread.h"

namespace panels {

namespace {

constexpr int kTransport = 5;

} // namespace

bool FillNavigationSelection(const Ship* selected, ShipPopupRequest& request, Point& anchor)
{
    DivisionNavigationPanel& nav = TheDivisionNavigationPanel();
    if (!nav.smokeSelection && !nav.lightsSelection)
        return false;
    // Smoke wins when both flags are raised. ApplyNavigationSelection tests the same flag, so the
    // ticks go back to the kind of flag they were read from.
    const bool smoke = nav.smokeSelection != 0;
    // Starting afresh discards earlier ticks, so a press survives the next fill only if
    // ApplyNavigationSelection has stored it in the ships first.
    request = ShipPopupRequest {};
    request.open = true;
    request.AskMultiple();
    Ship* members[14];
    const int count = DivisionMembers(selected, members);
    for (int i = 0; i < count; ++i) {
        Ship* s = members[i];
        if (smoke && s->shipType == kTransport)
            continue;
        request.Add(s, smoke ? s->makingSmoke != 0 : s->lightsIndicator != 0);
    }
    anchor = kSmokeLightsAnchor;
    return true;
}

void ApplyNavigationSelection(const ShipPopupRequest& request)
{
    DivisionNavigationPanel& nav = TheDivisionNavigationPanel();
    // The selection must still be raised at this point: with smokeSelection at 0 the ticks are
    // written as running lights.
    const bool smoke = nav.smokeSelection != 0;
    for (int j = 0; j < request.count && j < kPopupShips; ++j) {
        Ship* s = request.ships[j];
        if (!s)
            continue;
        const uint8_t tick = request.ticked[j] ? 1 : 0;
        if (smoke) {
            s->makingSmoke = tick;
            if (s->smokeGenerator) {
                // Start or Stop is called for each listed ship that has a generator, whether or
                // not its tick has changed.
                if (tick)
                    s->smokeGenerator->Start();
                else
                    s->smokeGenerator->Stop(0);
            }
        } else {
            s->lightsIndicator = tick;
        }
    }
    if (!request.open) {
        nav.smokeSelection = 0;
        nav.lightsSelection = 0;
        Services().HelpContext() = Services().SavedHelpContext();
    }
}

int FillIlluminationTargetRequest(const Ship* selected, ShipPopupRequest& request, Point& anchor)
{
    SingleIlluminationPanel& panel = TheSingleIlluminationPanel();
    int which = -1;
    // The lowest raised index wins; another raised request waits until
    // ApplyIlluminationTargetRequest has cleared this one.
    for (int k = 0; k < 4 && which < 0; ++k)
        if (panel.requests[k])
            which = k;
    if (which < 0 || !selected)
        return -1;
    // Values 0 and 1 mean the star shell slots, 2 and 3 the searchlight slots, and which % 2 is
    // the place within the pair. A value of 3 gives searchlightTargets[1] and the anchor
    // (472,462).
    Ship* const* slots = which < 2 ? selected->starShellTargets : selected->searchlightTargets;
    const Ship* current = slots[which % 2];
    request = ShipPopupRequest {};
    request.open = true;
    request.AskSingle();
    for (int i = 0; i < selected->visibleCount && i < kSides * kShipsPerSide; ++i) {
        Ship* s = selected->visibleShips[i];
        // Ships of the same side are passed over, so a row number in the popup is not an index
        // into visibleShips.
        if (s && s->side != selected->side)
            request.Add(s, s == current);
    }
    anchor = which < 2 ? kStarShellTargetAnchors[which % 2] : kSearchlightTargetAnchors[which % 2];
    return which;
}

void ApplyIlluminationTargetRequest(Ship* selected, int which, const ShipPopupRequest& request)
{
    if (!selected || which < 0 || which > 3)
        return;
    Ship** slots = which < 2 ? selected->starShellTargets : selected->searchlightTargets;
    // Starting from null lets a list without ticks empty the slot. If several were ticked the last
    // would count, but a press on a ship in single choice leaves at most one.
    Ship* chosen = nullptr;
    for (int j = 0; j < request.count && j < kPopupShips; ++j)
        if (request.ticked[j])
            chosen = request.ships[j];
    slots[which % 2] = chosen;
    if (!request.open) {
        TheSingleIlluminationPanel().requests[which] = 0;
        Services().HelpContext() = Services().SavedHelpContext();
    }
}

namespace {

// Null means the id belongs to neither gun panel, which lets the fill function go on to its
// torpedo case.
SingleGunPanel* GunPanelOf(int32_t panelId)
{
    if (panelId == kPanelSingleMainGuns)
        return &TheSingleMainGunPanel();
    if (panelId == kPanelSingleSecondaryGuns)
        return &TheSingleSecondaryGunPanel();
    return nullptr;
}

} // namespace

int FillSingleShipTargetRequest(Ship* selected, int32_t panelId, ShipPopupRequest& request, Point& anchor)
{
    if (!selected)
        return -1;
    int which = -1;
    const Ship* current = nullptr;
    if (SingleGunPanel* gun = GunPanelOf(panelId)) {
        Ship* const* targets = gun->IsSecondary() ? selected->secondaryTargets : selected->mainTargets;
        if (gun->choosingFirst)
            which = 0;
        else if (gun->choosingSecond)
            which = 1;
        // A gun panel with neither choice open raises no popup, and request and anchor are left as
        // they were.
        if (which < 0)
            return -1;
        current = targets[which];
        anchor = kGunTargetAnchors[which];
    } else if (panelId == kPanelSingleTorpedoes && TheSingleTorpedoPanel().choosingTarget) {
        // 2 lies outside the two gun slots, so ApplySingleShipTargetRequest can recognise the
        // torpedo target by this number without looking at the panel id.
        which = 2;
        current = selected->torpedoTarget;
        anchor = kTorpedoTargetAnchor;
    } else {
        return -1;
    }
    request = ShipPopupRequest {};
    request.open = true;
    request.AskSingle();
    for (int i = 0; i < selected->visibleCount && i < kSides * kShipsPerSide; ++i) {
        Ship* s = selected->visibleShips[i];
        if (s && s->side != selected->side)
            request.Add(s, s == current);
    }
    return which;
}

void ApplySingleShipTargetRequest(Ship* selected, int32_t panelId, int which, const ShipPopupRequest& request)
{
    if (!selected || which < 0 || which > 2)
        return;
    Ship* chosen = nullptr;
    for (int j = 0; j < request.count && j < kPopupShips; ++j)
        if (request.ticked[j])
            chosen = request.ships[j];
    if (which == 2) {
        SingleTorpedoPanel& panel = TheSingleTorpedoPanel();
        // Applying the same target again must not cost the player the mounts already chosen or the
        // spread already plotted, so both are dropped only on a real change.
        if (chosen != selected->torpedoTarget) {
            selected->torpedoTarget = chosen;
            // Mounts chosen for the old target are not chosen for the new one.
            for (TorpedoMount& m : selected->torpedoMounts)
                if (m.present && m.target != chosen)
                    m.target = nullptr;
            panel.DiscardPlottedSpread();
        }
        if (!request.open) {
            panel.choosingTarget = 0;
            Services().HelpContext() = Services().SavedHelpContext();
        }
        return;
    }
    SingleGunPanel* gun = GunPanelOf(panelId);
    if (!gun)
        return;
    const bool secondary = gun->IsSecondary();
    Ship** targets = secondary ? selected->secondaryTargets : selected->mainTargets;
    targets[which] = chosen;
    // Only a first target is passed on to the guns. A second target, or an emptied first one,
    // changes the ship's slot and leaves the target held by each gun alone.
    if (which == 0 && chosen) {
        Turret* guns[40];
        const int n = gun->FittedGuns(*selected, guns);
        for (int i = 0; i < n; ++i) {
            guns[i]->target = chosen;
            guns[i]->targetSlot = 0;
        }
    }
    if (!request.open) {
        (which == 0 ? gun->choosingFirst : gun->choosingSecond) = 0;
        Services().HelpContext() = Services().SavedHelpContext();
    }
}

bool UpdateTorpedoPlotting(Ship* selected, int32_t openPanelId, Ship*& target, float& spreadHeading)
{
    SingleTorpedoPanel& panel = TheSingleTorpedoPanel();
    // The target is cleared on every path, but spreadHeading is written only when the result is
    // true, so the caller must not read the heading after false.
    target = nullptr;
    if (openPanelId != kPanelSingleTorpedoes) {
        panel.DiscardPlottedSpread();
        return false;
    }
    // With the panel open but no ship selected, the spread and the remembered target stay as they
    // are.
    if (!selected)
        return false;
    // This has to come before the remembered target is updated and before the spread is fetched.
    // Otherwise the change would go unnoticed and a fan plotted for the old target would be
    // reported with the new one.
    if (selected->torpedoTarget != panel.rememberedTarget)
        panel.DiscardPlottedSpread();
    panel.rememberedTarget = selected->torpedoTarget;
    Spread* plotted = panel.PlottedSpread();
    if (!selected->torpedoTarget || !plotted)
        return false;
    target = selected->torpedoTarget;
    spreadHeading = plotted->centreHeading;
    return true;
}

const Ship* PanelTargetUnderCursor(const Ship* selected, int32_t panelId, Point cursor, Point& at)
{
    if (!selected)
        return nullptr;
    struct Box {
        int32_t panel;
        Rect rect;
        const Ship* ship;
        Point at;
    };
    // The two gun panels use the same rectangles, so the panel id decides between them. With the
    // main gun panel open, a cursor at (400,440) misses the first box (y 383 to 417), falls in the
    // second (431 to 465) and yields mainTargets[1] with the tag corner (192,405).
    const Box boxes[] = {
        { kPanelSingleMainGuns, { 381, 383, 467, 417 }, selected->mainTargets[0], { 192, 371 } },
        { kPanelSingleMainGuns, { 381, 431, 467, 465 }, selected->mainTargets[1], { 192, 405 } },
        { kPanelSingleSecondaryGuns, { 381, 383, 467, 417 }, selected->secondaryTargets[0], { 192, 371 } },
        { kPanelSingleSecondaryGuns, { 381, 431, 467, 465 }, selected->secondaryTargets[1], { 192, 405 } },
        { kPanelSingleTorpedoes, { 361, 373, 448, 408 }, selected->torpedoTarget, { 180, 359 } },
        { kPanelSingleIllumination, { 141, 380, 228, 415 }, selected->starShellTargets[0], { 245, 361 } },
        { kPanelSingleIllumination, { 141, 427, 228, 462 }, selected->starShellTargets[1], { 245, 406 } },
        { kPanelSingleIllumination, { 381, 380, 468, 415 }, selected->searchlightTargets[0], { 195, 361 } },
        { kPanelSingleIllumination, { 381, 428, 468, 463 }, selected->searchlightTargets[1], { 195, 406 } },
    };
    for (const Box& b : boxes) {
        // A box without a target counts as a miss, and "at" is written only on a hit.
        if (b.panel != panelId || !b.ship)
            continue;
        if (cursor.x >= b.rect.left && cursor.x <= b.rect.right && cursor.y >= b.rect.top
            && cursor.y <= b.rect.bottom) {
            at = b.at;
            return b.ship;
        }
    }
    return nullptr;
}

} // namespace panels
