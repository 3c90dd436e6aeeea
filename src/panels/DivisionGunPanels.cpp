/*
 * Draws and operates the division gun panel for either battery, with one class whose secondary
 * flag picks the ship fields, bitmaps and command ids. Load registers nine hot spots under
 * consecutive ids, LoadParts then fills the sheet of lit lamps, and Release drops that sheet.
 * Drawing reads the selected ship for the lamps and the shown columns for targets and hand marks.
 * HandleMouse turns an id back into a table index and writes to the division's ships, so the next
 * draw shows the result.
 */
#include "panels/DivisionGunPanels.h"

#include "battle/GameWorld.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "panels/PanelServices.h"
#include "ships/Ship.h"

namespace panels {

namespace {

// Rectangles are in screen coordinates. A control's place in its table, added to firstCommand, is
// its command id, so the order of the rows must match the cases in HandleMouse.
struct Control {
    Rect rect;
    const char* help;
};

// In the order added; the later one wins where two touch.
const Control kMainControls[9] = {
    { { 32, 372, 54, 395 }, "COMMON AMMO" },
    { { 10, 372, 32, 395 }, "ARMOR PIERCING AMMO" },
    { { 54, 372, 76, 395 }, "HIGH EXPLOSIVE AMMO" },
    { { 76, 372, 101, 395 }, "AUTO SELECT AMMO" },
    { { 142, 398, 274, 473 }, "RANGE TARGETING" },
    { { 272, 398, 406, 473 }, "THREAT TARGETING" },
    { { 10, 398, 144, 473 }, "BATTLELINE TARGETING" },
    { { 451, 398, 534, 473 }, "HOLD FIRE" },
    { { 118, 373, 570, 391 }, nullptr },
};
const Control kSecondaryControls[9] = {
    { { 32, 372, 54, 395 }, "COMMON AMMO" },
    { { 10, 372, 32, 395 }, "ARMOR PIERCING AMMO" },
    { { 54, 372, 76, 395 }, "HIGH EXPLOSIVE AMMO" },
    { { 76, 372, 98, 395 }, "AUTO SELECT AMMO" },
    { { 144, 400, 272, 475 }, "RANGE TARGETING" },
    { { 274, 400, 402, 475 }, "THREAT TARGETING" },
    { { 14, 400, 142, 475 }, "BATTLELINE TARGETING" },
    { { 452, 400, 531, 475 }, "HOLD FIRE" },
    { { 118, 373, 570, 391 }, nullptr },
};

// Panel-relative lamps, cut from the parts sheet at their own place.
const Rect kAmmoLamps[3] = { { 54, 3, 76, 26 }, { 10, 3, 32, 26 }, { 32, 3, 54, 26 } }; // HE, AP, COM
const Rect kAutoAmmoLamp { 76, 3, 101, 26 };
// Indexed by target mode: 0 hold fire, 1 range, 2 threat, 3 battle line. This differs from the
// order of the controls, which HandleMouse converts.
const Rect kModeLamps[4]
    = { { 451, 29, 534, 104 }, { 142, 29, 274, 104 }, { 272, 29, 406, 104 }, { 10, 29, 144, 104 } };

constexpr int kPanelTop = 369;

// The parts sheet has the same layout as the panel, so one rectangle serves as the source and,
// moved down by kPanelTop, as the destination: a lamp at row 3 lands on screen row 372.
void BltPart(platform::Surface& dest, const MenuItem* parts, const Rect& panelRelative)
{
    if (!parts)
        return;
    Rect src = panelRelative;
    Rect dst { panelRelative.left, panelRelative.top + kPanelTop, panelRelative.right,
        panelRelative.bottom + kPanelTop };
    parts->Blt(dest, dst, src, kMenuBltWait);
}

} // namespace

DivisionGunPanel::DivisionGunPanel(bool isSecondary)
    : secondary(isSecondary)
    , firstCommand(isSecondary ? 259 : 244)
{
}

// Makes the parts item even when the core menu has no such submenu. LoadParts does nothing until
// this has run, and again after Release has deleted the item.
void DivisionGunPanel::Load()
{
    Menu* item = Services().CoreMenu().GetSubMenu(secondary ? kItemDivisionSecondaryGuns : kItemDivisionMainGuns);
    if (item) {
        if (secondary)
            item->Load(
                "MenuInterface\\DivisionSecondaryGun", "SecondaryGuns.bmp", 0, 369, 570, 480, kMenuBltWait, false);
        else
            item->Load("MenuInterface\\DivisionMainGun", "Guns.bmp", 0, 369, 570, 480, kMenuBltWait, false);
        const Control* controls = secondary ? kSecondaryControls : kMainControls;
        for (int i = 0; i < 9; ++i) {
            const Rect& r = controls[i].rect;
            item->AddItem(r.left, r.top, r.right, r.bottom, false, firstCommand + i, 0);
        }
    }
    if (!parts)
        parts = new MenuItem;
}

void DivisionGunPanel::LoadParts()
{
    if (!parts || parts->HasSurface())
        return;
    if (secondary)
        parts->Load(
            "MenuInterface\\DivisionSecondaryGun", "SecondaryGunParts.bmp", 0, 369, 570, 480, kMenuBltWait, true);
    else
        parts->Load("MenuInterface\\DivisionMainGun", "MainGunParts.bmp", 0, 369, 570, 480, kMenuBltWait, true);
}

void DivisionGunPanel::Release()
{
    // An item that never got a surface is kept, and Load reuses it because it makes a new one only
    // for a null pointer.
    if (parts && parts->HasSurface()) {
        parts->Release();
        delete parts;
        parts = nullptr;
    }
}

void DivisionGunPanel::Draw(platform::Surface& dest, Ship* selected)
{
    DrawGraphics(dest, selected);
    DrawText(dest, selected);
}

void DivisionGunPanel::DrawGraphics(platform::Surface& dest, Ship* s)
{
    if (!s)
        return;
    uint8_t autoAmmo = secondary ? s->secondaryAutoAmmunition : s->mainAutoAmmunition;
    int32_t ammo = secondary ? s->secondaryAmmunition : s->mainAmmunition;
    int32_t mode = secondary ? s->secondaryTargetMode : s->mainTargetMode;
    // The automatic lamp takes the place of the three ammunition lamps, so the stored ammunition
    // is not shown while the flag is set. A value outside 0 to 2 lights nothing.
    if (autoAmmo)
        BltPart(dest, parts, kAutoAmmoLamp);
    else if (ammo >= 0 && ammo <= 2)
        BltPart(dest, parts, kAmmoLamps[ammo]);
    if (mode >= 0 && mode <= 3)
        BltPart(dest, parts, kModeLamps[mode]);
}

void DivisionGunPanel::DrawText(platform::Surface& dest, Ship* s)
{
    // Old rows go before the test for a ship, so no help for targets remains when nothing is
    // selected. Five columns of two targets fill at most rows 8 to 17.
    ClearHelpRows(kHelpDivisionGuns, 8, 39);
    if (!s)
        return;
    Ship* shown[5];
    int columns = ShownColumns(s, Services().FirstShipTab(), shown);
    int row = 8;
    for (int c = 0; c < columns; ++c) {
        Ship* ship = shown[c];
        for (int k = 0; k < 2; ++k) {
            Rect box { 120 + 92 * c, 375 + 12 * k, 202 + 92 * c, 381 + 12 * k };
            char text[48];
            TargetText(secondary ? ship->secondaryTargets[k] : ship->mainTargets[k], text, sizeof text);
            if (Yellow6pt_3.IsLoaded())
                DrawTextInBox(dest, Yellow6pt_3, text, box.left, box.top, box.right, box.bottom, 1, '$');
            SetHelpRow(kHelpDivisionGuns, row++, box, k == 0 ? "FIRST TARGET" : "SECOND TARGET", 1);
        }
        uint8_t automatic = secondary ? ship->secondaryDivisionControl : ship->mainDivisionControl;
        // Flag 0 means targets set by hand. The mark is cut from the sheet at the same x as it has
        // on screen.
        if (!automatic && parts) {
            int x = kColumnIconX[c];
            Rect src { x, 4, x + 14, 22 };
            Rect dst { x, kColumnIconY, x + 14, kColumnIconY + 18 };
            parts->Blt(dest, dst, src, kMenuBltWait);
        }
    }
}

void DivisionGunPanel::HandleMouse(int32_t id, int32_t, Ship* s)
{
    int c = id - firstCommand;
    if (!s || c < 0 || c > 8)
        return;
    Ship* members[14];
    int count = DivisionMembers(s, members);
    if (c <= 2) {
        UseClick();
        // Control order is common, armor piercing, high explosive, while the ammunition numbers
        // run the other way: 2, 1, 0. The flags are cleared below because automatic choice would
        // otherwise still hide the chosen lamp.
        const int32_t ammo = c == 0 ? 2 : (c == 1 ? 1 : 0);
        if (secondary)
            s->SetDivisionSecondaryAmmunition(ammo);
        else
            s->SetDivisionMainAmmunition(ammo);
        for (int i = 0; i < count; ++i)
            (secondary ? members[i]->secondaryAutoAmmunition : members[i]->mainAutoAmmunition) = 0;
        return;
    }
    if (c == 3) {
        UseClick();
        for (int i = 0; i < count; ++i) {
            uint8_t& flag = secondary ? members[i]->secondaryAutoAmmunition : members[i]->mainAutoAmmunition;
            flag = flag ? 0 : 1;
        }
        return;
    }
    if (c <= 7) {
        UseClick();
        // Controls 4, 5, 6 and 7 give modes 1, 2, 3 and 0, the index order of kModeLamps.
        int32_t mode = c == 4 ? 1 : (c == 5 ? 2 : (c == 7 ? 0 : 3));
        if (c == 6) {
            // Fire distribution needs both ends to agree on targets: in a network battle the
            // main battery's battle line falls back to holding fire.
            if (!secondary && IsMultiplayerBattle()) {
                mode = 0;
            } else if (DIVISION_C* d = DivisionOf(s)) {
                d->DistributeFire(secondary ? 1 : 0);
            }
        }
        if (secondary)
            s->SetDivisionSecondaryTargetMode(mode);
        else
            s->SetDivisionMainTargetMode(mode);
        // Ships under hand targeting keep their targets. For the others both the ship's targets
        // and those of the fitted mounts are cleared, so no mount holds on to a target of the
        // former rule.
        for (int i = 0; i < count; ++i) {
            Ship* m = members[i];
            if (secondary) {
                if (!m->secondaryDivisionControl)
                    continue;
                for (auto& group : m->secondaryMounts)
                    for (Turret& t : group)
                        if (t.present)
                            t.target = nullptr;
                m->secondaryTargets[0] = m->secondaryTargets[1] = nullptr;
            } else {
                if (!m->mainDivisionControl)
                    continue;
                for (Turret& t : m->mainTurrets)
                    if (t.present)
                        t.target = nullptr;
                m->mainTargets[0] = m->mainTargets[1] = nullptr;
            }
        }
        return;
    }
    // The icon strip: only a hit on a mark uses the press.
    Point cursor = Services().Cursor();
    int n = 0;
    for (int i = 0; i < count; ++i) {
        n = i + 1;
        int t = Services().FirstShipTab();
        // The window holds the five members after the first tab: with a tab of 5, n runs from 6 to
        // 10 and the remainder gives columns 0 to 4.
        if (!(t < n && n < t + 6))
            continue;
        Ship* m = members[i];
        uint8_t& automatic = secondary ? m->secondaryDivisionControl : m->mainDivisionControl;
        int x = kColumnIconX[(n - 1) % 5];
        if (!automatic && cursor.x >= x && cursor.x <= x + 14 && cursor.y >= kColumnIconY
            && cursor.y <= kColumnIconY + 18) {
            UseClick();
            automatic = 1;
            return;
        }
    }
}

DivisionGunPanel& DivisionMainGunPanel()
{
    static DivisionGunPanel panel(false);
    return panel;
}

DivisionGunPanel& DivisionSecondaryGunPanel()
{
    static DivisionGunPanel panel(true);
    return panel;
}

} // namespace panels
