#include "panels/PopupRequests.h"

#include "battle/GameWorld.h"
#include "panels/DivisionNavigationPanel.h"
#include "panels/IlluminationPanels.h"
#include "panels/PanelServices.h"
#include "ships/Ship.h"

namespace panels {

namespace {

constexpr int kTransport = 5;

} // namespace

bool FillNavigationSelection(const Ship* selected, ShipPopupRequest& request, Point& anchor)
{
    DivisionNavigationPanel& nav = TheDivisionNavigationPanel();
    if (!nav.smokeSelection && !nav.lightsSelection)
        return false;
    const bool smoke = nav.smokeSelection != 0;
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
    const bool smoke = nav.smokeSelection != 0;
    for (int j = 0; j < request.count && j < kPopupShips; ++j) {
        Ship* s = request.ships[j];
        if (!s)
            continue;
        const uint8_t tick = request.ticked[j] ? 1 : 0;
        if (smoke) {
            s->makingSmoke = tick;
            if (s->smokeGenerator) {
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
    for (int k = 0; k < 4 && which < 0; ++k)
        if (panel.requests[k])
            which = k;
    if (which < 0 || !selected)
        return -1;
    Ship* const* slots = which < 2 ? selected->starShellTargets : selected->searchlightTargets;
    const Ship* current = slots[which % 2];
    request = ShipPopupRequest {};
    request.open = true;
    request.AskSingle();
    for (int i = 0; i < selected->visibleCount && i < kSides * kShipsPerSide; ++i) {
        Ship* s = selected->visibleShips[i];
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

} // namespace panels
