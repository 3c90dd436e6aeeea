/*
 * Shows one ship's gun battery and turns clicks on it into orders; the same class serves the main
 * and the secondary guns, told apart by a flag. BatteryOf picks the ship's fields for that flag
 * and hands them out by reference, so a click writes straight into the ship and the next Draw
 * shows it. The selected target slot and the view live in the panel, and both drawing and clicks
 * depend on them. The part bitmaps are common to both panels and must be loaded before drawing.
 * DrawGraphics lays down the backgrounds and DrawText writes over them.
 */
#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "panels/HoverHelp.h"
#include "panels/PanelServices.h"
#include "panels/ShipTags.h"
#include "panels/SingleShipPanels.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace panels {

namespace {

constexpr const char* kFolder = "MenuInterface\\SingleMainGun";
// Leaves out the source's key colour, so that icons stand on the diagram without a box around
// them.
constexpr uint32_t kKeyed = kMenuBltWait | kMenuBltKeySrc;

// The order matters: the four icon sheets that belong to one battery come first, and LoadParts
// loads everything from kTurretBase on for either panel. The values also index kPartFiles.
enum GunPart {
    kSecIconsDestroyed,
    kSecIcons,
    kTurretIconsDestroyed,
    kTurretIcons,
    kTurretBase,
    kModTrack,
    kShipParts,
    kModsBase,
    kEnemySelect,
    kTargetBase,
    kGunPartCount
};
// In the order of GunPart; a new part needs its name at the same position here.
const char* const kPartFiles[kGunPartCount]
    = { "SecTurretIconsDestroyed.bmp", "SecTurretIcons.BMP", "TurretIconsDestroyed.BMP", "TurretIcons.BMP",
          "TurretBase.bmp", "ModTrack.bmp", "GunsShipParts.bmp", "ModsBase.bmp", "EnemySelect.BMP", "TargetBase.bmp" };

// The two panels share one set of part bitmaps; each file is read once.
MenuItem gunParts[kGunPartCount];
int partLoads = 0;

// Does nothing for a slot that already has its surface, so the second panel to load finds the
// common parts ready and the count rises only for real reads.
void LoadPart(int slot)
{
    if (gunParts[slot].HasSurface())
        return;
    ++partLoads;
    gunParts[slot].Load(kFolder, kPartFiles[slot], 0, 369, 569, 479, kMenuBltWait, true);
}

struct HotSpot {
    int32_t id;
    Rect rect;
};
// In the order added.
const HotSpot kHotSpots[16] = {
    { 326, { 475, 393, 494, 410 } },
    { 325, { 497, 393, 516, 410 } },
    { 327, { 519, 393, 538, 410 } },
    { 328, { 541, 393, 560, 410 } },
    { 334, { 4, 456, 58, 473 } },
    { 332, { 4, 420, 58, 437 } },
    { 333, { 4, 438, 58, 455 } },
    { 335, { 14, 396, 47, 415 } },
    { 336, { 14, 375, 47, 394 } },
    { 355, { 475, 440, 494, 457 } },
    { 354, { 497, 440, 516, 457 } },
    { 356, { 519, 440, 538, 457 } },
    { 357, { 541, 440, 560, 457 } },
    { 376, { 381, 383, 468, 418 } },
    { 377, { 381, 431, 468, 466 } },
    { 378, { 74, 377, 353, 468 } },
};

// The left edge of each row's AP, COM and HE button, by ammunition 0 HE, 1 AP, 2 COM.
constexpr int kAmmoButtonX[3] = { 519, 475, 497 };
constexpr int kAutoButtonX = 541;
// Row 0 belongs to the first target, row 1 to the second.
constexpr int kRowTop[2] = { 393, 440 };

// x and y are the icon's place on the screen; iconTop and iconHeight cut its row out of the icon
// sheet. With labelsAbove the letter and target number go over the icon instead of under it.
struct TurretPlace {
    int x, y;
    int iconTop, iconHeight;
    bool labelsAbove;
};
// Indexed by main turret slot. A height of 13 marks the small icons, for which DrawGraphics uses
// tighter label offsets.
const TurretPlace kTurretPlaces[kMainTurretSlots] = {
    { 100, 416, 17, 13, false },
    { 122, 416, 17, 13, false },
    { 144, 416, 17, 13, false },
    { 130, 430, 61, 21, false },
    { 150, 432, 61, 21, false },
    { 130, 395, 35, 21, true },
    { 150, 393, 35, 21, true },
    { 234, 432, 61, 21, false },
    { 254, 430, 61, 21, false },
    { 166, 408, 17, 13, true },
    { 166, 422, 17, 13, false },
    { 182, 426, 61, 21, false },
    { 208, 408, 0, 13, true },
    { 208, 422, 0, 13, false },
    { 182, 400, 35, 21, true },
    { 234, 393, 35, 21, true },
    { 254, 395, 35, 21, true },
    { 233, 416, 0, 13, false },
    { 255, 416, 0, 13, false },
    { 277, 416, 0, 13, false },
};

// A view into the ship, not a copy: writing through it changes the ship, and it must not outlive
// the ship. The arrays are indexed by target slot, 0 or 1.
struct Battery {
    uint8_t& divisionControl;
    Ship** targets;
    int32_t* ammunition;
    uint8_t* autoAmmunition;
};

Battery BatteryOf(Ship& s, bool secondary)
{
    if (secondary)
        return Battery { s.secondaryDivisionControl, s.secondaryTargets, s.secondaryTargetAmmunition,
            s.secondaryTargetAutoAmmunition };
    return Battery { s.mainDivisionControl, s.mainTargets, s.mainTargetAmmunition, s.mainTargetAutoAmmunition };
}

// The destination takes its size from the source rectangle, so the part is copied without scaling.
void Copy(platform::Surface& back, int slot, Rect src, int x, int y)
{
    Rect dst { x, y, x + (src.right - src.left), y + (src.bottom - src.top) };
    gunParts[slot].Blt(back, dst, src, kMenuBltWait);
}

void KeyedCopy(platform::Surface& back, int slot, Rect src, int x, int y)
{
    Rect dst { x, y, x + (src.right - src.left), y + (src.bottom - src.top) };
    gunParts[slot].Blt(back, dst, src, kKeyed);
}

// Without a loaded font the text is left out and the rest of the panel still draws.
void Text(platform::Surface& back, BitMapFont& font, const char* text, int l, int t, int r, int b)
{
    if (font.IsLoaded())
        DrawTextInBox(back, font, text, l, t, r, b, 1, '$');
}

// Takes the first gun in slot order, or by side group and then mount. Only present is tested, so a
// destroyed gun still counts as fitted; null means the battery has none.
const Turret* FirstFittedGun(const Ship& s, bool secondary)
{
    if (!secondary) {
        for (const Turret& t : s.mainTurrets)
            if (t.present)
                return &t;
        return nullptr;
    }
    for (int g = 0; g < kSecondarySides; ++g)
        for (const Turret& t : s.secondaryMounts[g])
            if (t.present)
                return &t;
    return nullptr;
}

// Secondary mount icons: size, source and label shift by side group (0 port, 1 starboard, 2 fore, 3 aft).
struct MountLook {
    // Width and height serve for the icon and for its label box; srcX and srcY are the place in
    // the sheet before MountColumn's shift for the barrels is added.
    int width, height;
    int srcX, srcY;
    int labelDx, labelDy;
};
const MountLook kMountLooks[kSecondarySides] = {
    { 8, 17, 9, 0, 0, 12 },
    { 8, 17, 0, 0, 0, -12 },
    { 17, 8, 0, 28, -12, 0 },
    { 17, 8, 0, 19, 16, 0 },
};

// Port and starboard mounts stand 14 pixels apart, so mount 3 of group 0 is at x 131 + 42 = 173.
// The fore and aft groups ignore the mount number and put all their mounts on one spot.
Point MountPlace(int group, int mount)
{
    switch (group) {
    case 0:
        return Point { 131 + 14 * mount, 431 };
    case 1:
        return Point { 131 + 14 * mount, 397 };
    case 2:
        return Point { 110, 419 };
    default:
        return Point { 280, 419 };
    }
}

// The sheet has a column every 18 pixels for one, two and three barrels; any other count falls
// back to the first column.
int MountColumn(int barrels)
{
    return barrels == 2 ? 18 : (barrels == 3 ? 36 : 0);
}

// The null tests keep a turret without a target from matching an empty slot. If both slots hold
// the same ship, the second test wins and the text is "2".
const char* AllocationText(const Turret& t, Ship* const* targets)
{
    const char* text = " ";
    if (targets[0] && t.target == targets[0])
        text = "1";
    if (targets[1] && t.target == targets[1])
        text = "2";
    return text;
}

// All four edges count as inside, so a box 20 wide takes 21 pixel columns.
bool Inside(const Rect& r, Point p)
{
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

} // namespace

int GunPanelPartLoads()
{
    return partLoads;
}

// Without a fitted gun or a target the result keeps its defaults and valid stays false; callers
// must test valid before they show reload or penetration.
GunReadout ComputeGunReadout(const Ship& ship, bool secondary, const Ship* target)
{
    GunReadout r;
    const Turret* first = FirstFittedGun(ship, secondary);
    if (!first || !target)
        return r;
    // A copy aimed at the target: the real turret keeps its own target.
    Turret aimed = *first;
    aimed.target = const_cast<Ship*>(target);
    ComputeHitChance(aimed, 0, r.chance);
    const GunData* gun = aimed.GetGun();
    // A turret without gun data reads as a reload of zero rather than following a null pointer.
    r.reloadSeconds = gun ? gun->reloadTime : 0.0f;
    r.reloadFactor = ship.crewEfficiency;
    r.beltPenetration = aimed.GetBeltPenetration();
    r.deckPenetration = aimed.GetDeckPenetration();
    r.valid = true;
    return r;
}

// Plunging fire grows with the cube of the range percentage, and the two results add up to 100.
// For p = 50, d is 125000 / 4200 * 100, about 2976, which gives 70.24 direct and 29.76 plunging.
// The upper limit takes hold just below p = 75 and leaves direct fire at 0.01 rather than zero or
// less.
void FireProbabilities(float p, float& direct, float& plunging)
{
    float d = p * p * p / 4200.0f * 100.0f;
    if (d < 0.0f)
        d = 0.0f;
    if (d > 9999.0f)
        d = 9999.0f;
    direct = (10000.0f - d) / 100.0f;
    plunging = 100.0f - direct;
}

// Positive bars grow upwards from 417 and negative ones hang down from 430, leaving a gap between
// them. A value of 10 gives length 10 and top 407; -50 gives length 38 and top 430.
void ModifierBar(int value, int& length, int& top)
{
    length = value < 0 ? -value : value;
    if (length > 38)
        length = 38;
    top = value > 0 ? 417 - length : 430;
    if (value == 0)
        length = 0;
}

std::string TwoDecimals(float value)
{
    char text[32];
    FormatFloat(value, 2, text, sizeof text);
    return text;
}

SingleGunPanel::SingleGunPanel(bool isSecondary)
    : secondary(isSecondary)
{
}

// Besides the base picture and the hot spots, this puts the panel back to the turret view and the
// first target; help page 3 is the one that goes with that view.
void SingleGunPanel::Load(Menu& item)
{
    item.Load(kFolder, "SingleShipGunsBase.bmp", 0, 369, 570, 480, kMenuBltWait, false);
    for (const HotSpot& h : kHotSpots)
        item.AddItem(h.rect.left, h.rect.top, h.rect.right, h.rect.bottom, false, h.id, 0);
    choosingFirst = choosingSecond = 0;
    view = kViewTurrets;
    targetSlot = 0;
    Panels().singleShipHelpPage = 3;
}

// Reads only this battery's two icon sheets, then the parts both panels use.
void SingleGunPanel::LoadParts()
{
    if (secondary) {
        LoadPart(kSecIconsDestroyed);
        LoadPart(kSecIcons);
    } else {
        LoadPart(kTurretIconsDestroyed);
        LoadPart(kTurretIcons);
    }
    for (int slot = kTurretBase; slot < kGunPartCount; ++slot)
        LoadPart(slot);
}

// Frees the whole common set, including the other panel's icons, so both panels need LoadParts
// again before they can draw their parts.
void SingleGunPanel::Release()
{
    for (MenuItem& part : gunParts)
        part.Release();
    choosingFirst = choosingSecond = 0;
}

// Only the list flags are cleared; the view and the selected target slot carry over.
void SingleGunPanel::ForgetChoosing()
{
    choosingFirst = choosingSecond = 0;
}

// The caller's array must have room for the larger battery, 4 groups of 10 mounts. Only the first
// n entries are written, and they point into the ship itself. Destroyed guns are included, as in
// FirstFittedGun.
int SingleGunPanel::FittedGuns(Ship& s, Turret* out[40]) const
{
    int n = 0;
    if (!secondary) {
        for (Turret& t : s.mainTurrets)
            if (t.present)
                out[n++] = &t;
        return n;
    }
    for (int g = 0; g < kSecondarySides; ++g)
        for (Turret& t : s.secondaryMounts[g])
            if (t.present)
                out[n++] = &t;
    return n;
}

// Starts at the icon's corner but is a fixed square, whatever the icon's height, so neighbouring
// boxes can touch or overlap; AllocateTurret settles that by slot order.
Rect SingleGunPanel::MainTurretClickBox(int slot)
{
    const TurretPlace& p = kTurretPlaces[slot];
    return Rect { p.x, p.y, p.x + 20, p.y + 20 };
}

// Upright for the port and starboard icons, lying for fore and aft, and a little wider than the
// icon. Neighbours in a row stay apart: mount 0 takes x 130 to 141 and mount 1 begins at 144.
Rect SingleGunPanel::SecondaryMountClickBox(int group, int mount)
{
    Point p = MountPlace(group, mount);
    if (group < 2)
        return Rect { p.x - 1, p.y, p.x + 10, p.y + 17 };
    return Rect { p.x - 1, p.y, p.x + 17, p.y + 10 };
}

// The order is needed: the graphics paint the backgrounds on which the text is written.
void SingleGunPanel::Draw(Ship& selected, platform::Surface& back)
{
    DrawGraphics(selected, back);
    DrawText(selected, back);
}

void SingleGunPanel::DrawGraphics(Ship& s, platform::Surface& back)
{
    const Battery b = BatteryOf(s, secondary);
    // Any value but 1 is read as the first slot, so the arrays of two are never indexed out of
    // range.
    const int slot = targetSlot == 1 ? 1 : 0;
    // The picture goes over the row that is not selected: with the second target selected it lies
    // on the upper row at 369, otherwise on the lower row at 420.
    if (slot == 1)
        Copy(back, kEnemySelect, Rect { 0, 0, 202, 51 }, 368, 369);
    else
        Copy(back, kEnemySelect, Rect { 0, 51, 202, 102 }, 368, 420);
    if (b.divisionControl)
        Copy(back, kShipParts, Rect { 9, 25, 42, 44 }, 14, 396);
    else
        Copy(back, kShipParts, Rect { 9, 4, 42, 23 }, 14, 375);

    // The turret view's values are the starting point, and the other two views replace them. The
    // help page is set again at each draw, so it follows the view of whichever gun panel is
    // showing.
    int tabTop = 438, base = kTurretBase;
    Rect tab { 49, 19, 103, 36 };
    switch (view) {
    case kViewModifiers:
        Panels().singleShipHelpPage = 2;
        tab = Rect { 49, 1, 103, 18 };
        tabTop = 420;
        base = kModsBase;
        break;
    case kViewData:
        Panels().singleShipHelpPage = 1;
        tab = Rect { 49, 37, 103, 54 };
        tabTop = 456;
        base = kTargetBase;
        break;
    default:
        Panels().singleShipHelpPage = 3;
        break;
    }
    Copy(back, kShipParts, tab, 4, tabTop);
    // This background fills the middle of the panel, so the icons, labels and readings must come
    // after it.
    Copy(back, base, Rect { 0, 0, 308, 111 }, 60, 369);

    // The main-gun panel cuts its ammunition lamps at x - 465, the secondary three pixels further left.
    const int cut = secondary ? 468 : 465;
    const int ammo = b.ammunition[slot];
    // An ammunition lamp is lit only when the ship itself chose the type by hand. The range test
    // also guards the index into kAmmoButtonX.
    if (!b.autoAmmunition[slot] && !b.divisionControl && ammo >= 0 && ammo <= 2) {
        // The source follows from the button's screen position: for AP, x is 475, so the main
        // panel cuts from 475 - 465 = 10 and the secondary from 7.
        const int x = kAmmoButtonX[ammo];
        Copy(back, kShipParts, Rect { x - cut, 76, x - cut + 19, 93 }, x, kRowTop[slot]);
    }
    // Under division control the automatic lamp is lit whatever the ship's own automatic setting.
    // Only the selected target's row gets a lamp.
    if (b.divisionControl || b.autoAmmunition[slot])
        Copy(back, kShipParts, Rect { 76, 76, 95, 93 }, kAutoButtonX, kRowTop[slot]);

    if (view != kViewTurrets)
        return;
    if (!secondary) {
        for (int t = 0; t < kMainTurretSlots; ++t) {
            const Turret& turret = s.mainTurrets[t];
            if (!turret.present)
                continue;
            const TurretPlace& p = kTurretPlaces[t];
            int n = turret.GetBarrelCount();
            // The barrel count picks a column 30 pixels wide. Limiting it to 1 to 4 keeps the
            // source within four columns; three barrels start at x 60.
            n = n < 1 ? 1 : (n > 4 ? 4 : n);
            const Rect src { 30 * (n - 1), p.iconTop, 30 * (n - 1) + 22, p.iconTop + p.iconHeight };
            // A destroyed turret gets its wreck icon and neither letter nor target number.
            if (turret.status == -1) {
                KeyedCopy(back, kTurretIconsDestroyed, src, p.x, p.y);
                continue;
            }
            KeyedCopy(back, kTurretIcons, src, p.x, p.y);
            const bool small = p.iconHeight == 13;
            // The label box is as tall as the icon and shifted by 12 or 15 pixels. Slot 0 at y 416
            // has its label from 428 to 441; slot 5 at y 395 has it above, from 380 to 401.
            const int shift = small ? 12 : 15;
            const int top = p.y + (p.labelsAbove ? -shift : shift);
            const int bottom = top + p.iconHeight;
            char letter[3] = { kMainTurretLetters[t], ':', 0 };
            const int letterX = small ? p.x : p.x + 7;
            const int allocX = small ? p.x + 12 : p.x + 17;
            Text(back, ArielAlph10ptWhite_2, letter, letterX, top, letterX + 22, bottom);
            Text(back, ArielAlph10ptWhite_2, AllocationText(turret, b.targets), allocX, top, allocX + 10, bottom);
        }
        return;
    }
    for (int g = 0; g < kSecondarySides; ++g) {
        const MountLook& look = kMountLooks[g];
        for (int m = 0; m < kSecondaryMountsPerSide; ++m) {
            const Turret& mount = s.secondaryMounts[g][m];
            if (!mount.present)
                continue;
            // Fore and aft mounts land on the same spot, so with several fitted the later one is
            // drawn over the earlier.
            const Point p = MountPlace(g, m);
            const int c = MountColumn(mount.GetBarrelCount());
            const Rect src { c + look.srcX, look.srcY, c + look.srcX + look.width, look.srcY + look.height };
            if (mount.status == -1) {
                KeyedCopy(back, kSecIconsDestroyed, src, p.x, p.y);
                continue;
            }
            KeyedCopy(back, kSecIcons, src, p.x, p.y);
            const int l = p.x + look.labelDx, t = p.y + look.labelDy;
            Text(back, ArielAlph10ptWhite_2, AllocationText(mount, b.targets), l, t, l + look.width, t + look.height);
        }
    }
}

void SingleGunPanel::DrawText(Ship& s, platform::Surface& back)
{
    const Battery b = BatteryOf(s, secondary);
    // The plates of both targets are shown in all three views, at the corners of the two target
    // boxes.
    if (b.targets[0])
        BltTag(b.targets[0], back, 381, 383, 3);
    if (b.targets[1])
        BltTag(b.targets[1], back, 381, 431, 3);
    // The readings are for the selected slot's target only. The turret view needs none, since
    // DrawGraphics has already written its labels.
    const Ship* target = b.targets[targetSlot == 1 ? 1 : 0];
    if (!target || view == kViewTurrets)
        return;
    const GunReadout r = ComputeGunReadout(s, secondary, target);

    if (view == kViewData) {
        BitMapFont& font = ArielAlph10ptWhite_2;
        float direct = 0.0f, plunging = 0.0f;
        FireProbabilities(r.chance.rangePercent, direct, plunging);
        std::string line = TwoDecimals(direct) + "% / " + TwoDecimals(plunging) + "%";
        Text(back, font, line.c_str(), 130, 399, 322, 411);
        line = TwoDecimals(r.chance.baseChance) + "% / " + TwoDecimals(r.chance.finalChance) + "%";
        Text(back, font, line.c_str(), 130, 411, 322, 423);
        // Without a fitted gun the reload line is left out, while the lines above show the default
        // values.
        if (r.valid) {
            char text[64];
            // The time with the crew's factor comes first, then the gun's own, both cut to whole
            // seconds: 30 with a factor of 1.25 reads "37s / 30s".
            std::snprintf(text, sizeof text, "%ds / %ds", static_cast<int>(r.reloadSeconds * r.reloadFactor),
                static_cast<int>(r.reloadSeconds));
            Text(back, font, text, 130, 423, 322, 435);
        }
        // Side and index are checked before they index the visibility table; a ship outside it
        // counts as level 0, which hides its details.
        const int level
            = target->side >= 0 && target->side < kSides && target->index >= 0 && target->index < kShipsPerSide
            ? World().visibleToPlayer[target->side][target->index]
            : 0;
        // Penetration and armour appear only for a target seen at level 2 or higher. Armour needs
        // no gun of ours, so it stands outside the test of valid.
        if (level > 1) {
            if (r.valid) {
                line = TwoDecimals(r.beltPenetration) + "in / " + TwoDecimals(r.deckPenetration) + "in";
                Text(back, font, line.c_str(), 130, 435, 322, 447);
            }
            const ShipClassData& c = target->ClassData();
            const float armour[6] = { c.mainGunArmour, c.secondaryGunArmour, c.deckArmour, c.beltArmour,
                c.structureArmour, c.conningTowerArmour };
            for (int i = 0; i < 6; ++i)
                Text(back, font, TwoDecimals(armour[i]).c_str(), 315, 387 + 12 * i, 407, 399 + 12 * i);
        }
        return;
    }

    // The modifiers view.
    if (!secondary) {
        const std::string line = TwoDecimals(r.chance.baseChance) + " / " + TwoDecimals(r.chance.finalChance);
        Text(back, ArielAlph8pt_3, line.c_str(), 78, 383, 158, 393);
    }
    const HitChanceBreakdown& c = r.chance;
    // The position decides the letter under which a value appears, A for the first to S for the
    // last, so reordering this list would mislabel the columns.
    const int values[19]
        = { c.shipTypeModifier, c.batteryModifier, c.directorModifier, c.nationalModifier, c.crewQualityModifier,
              c.crewFatigueModifier, c.rangingModifier, c.visibilityModifier, c.radarModifier, c.nightTrainingModifier,
              c.evasiveModifier, c.manoeuvreModifier, c.seaStateModifier, c.targetSizeModifier, c.targetEvasiveModifier,
              c.concentrationModifier, c.aspectModifier, c.targetSpeedModifier, c.targetManoeuvreModifier };
    for (int k = 0; k < 19; ++k) {
        const int x = 78 + 15 * k;
        const int v = values[k];
        char letter[3] = { static_cast<char>('A' + k), ' ', 0 };
        Text(back, ArielAlph6pt_2, letter, x, 418, x + 40, 426);
        char number[16];
        std::snprintf(number, sizeof number, "%d", v);
        Text(back, v < 0 ? ArielAlph6ptRed_2 : ArielAlph6ptBlue_2, number, x, 430, x + 40, 426);
        int length = 0, top = 0;
        ModifierBar(v, length, top);
        // The track sheet holds the positive bar in columns 0 to 3 and the negative one in 4 to 7.
        // Its length cuts the height, and a zero modifier draws nothing.
        if (length > 0)
            Copy(back, kModTrack, Rect { v > 0 ? 0 : 4, 0, v > 0 ? 4 : 8, length }, x, top);
    }
}

// Only the control flag changes; targets, ammunition and turret allocation stay as they were.
void SingleGunPanel::LocalControl(Ship& s)
{
    BatteryOf(s, secondary).divisionControl = 0;
}

// Nothing happens without a selected ship. Because b refers to the ship's own fields, a
// LocalControl call in a case below is seen through b at once.
void SingleGunPanel::HandleMouse(int command, int, Ship* selected)
{
    if (!selected)
        return;
    Ship& s = *selected;
    Battery b = BatteryOf(s, secondary);
    // Refused while the division has control. Choosing a type by hand also ends automatic choice
    // for that row, otherwise the chosen type's lamp would stay dark.
    auto ammunition = [&](int row, int32_t type) {
        UseClick();
        if (b.divisionControl)
            return;
        b.ammunition[row] = type;
        b.autoAmmunition[row] = 0;
    };
    // The hand-picked type is kept while automatic is on, so switching it off brings that type
    // back.
    auto automatic = [&](int row) {
        UseClick();
        if (b.divisionControl)
            return;
        b.autoAmmunition[row] = b.autoAmmunition[row] ? 0 : 1;
    };
    // Raises the flag that marks the target list as open. The help context must be saved before it
    // is zeroed, or the old one would be lost.
    auto openList = [&](uint8_t& flag) {
        flag = 1;
        Services().SavedHelpContext() = Services().HelpContext();
        Services().HelpContext() = 0;
    };
    switch (command) {
    case kGunLocalControl:
        UseClick();
        LocalControl(s);
        break;
    case kGunDivisionControl:
        UseClick();
        b.divisionControl = 1;
        // Choosing a target belongs to local control, so handing over to the division drops any
        // list still open.
        choosingFirst = choosingSecond = 0;
        break;
    case kGunFirstAp:
        ammunition(0, 1);
        break;
    case kGunFirstCommon:
        ammunition(0, 2);
        break;
    case kGunFirstHe:
        ammunition(0, 0);
        break;
    case kGunSecondAp:
        ammunition(1, 1);
        break;
    case kGunSecondCommon:
        ammunition(1, 2);
        break;
    case kGunSecondHe:
        ammunition(1, 0);
        break;
    case kGunFirstAuto:
        automatic(0);
        break;
    case kGunSecondAuto:
        automatic(1);
        break;
    case kGunViewModifiers:
        view = kViewModifiers;
        Panels().singleShipHelpPage = 2;
        break;
    case kGunViewTurrets:
        view = kViewTurrets;
        Panels().singleShipHelpPage = 3;
        break;
    case kGunViewData:
        view = kViewData;
        Panels().singleShipHelpPage = 1;
        break;
    case kGunFirstTargetBox:
        UseClick();
        // With the second slot selected, a click here only moves the selection back to the first;
        // it takes another click to open the list. While the second target's list is open, the
        // click changes nothing.
        if (targetSlot == 1) {
            LocalControl(s);
            targetSlot = 0;
        } else if (!choosingSecond) {
            LocalControl(s);
            openList(choosingFirst);
        }
        break;
    case kGunSecondTargetBox:
        UseClick();
        // A second target needs a first one. After that it works in two steps like the first box:
        // select the slot, then open the list.
        if (!b.targets[0])
            break;
        LocalControl(s);
        if (targetSlot == 0)
            targetSlot = 1;
        else
            openList(choosingSecond);
        break;
    case kGunTurretDiagram:
        AllocateTurret(s);
        break;
    default:
        break;
    }
}

// Gives the gun under the cursor to the selected target or takes it away. It works only in the
// turret view, where the guns are drawn, and only if the selected slot holds a target.
void SingleGunPanel::AllocateTurret(Ship& s)
{
    Battery b = BatteryOf(s, secondary);
    const int slot = targetSlot == 1 ? 1 : 0;
    if (view != kViewTurrets || !b.targets[slot])
        return;
    const Point cursor = Services().Cursor();
    // Slot number and target pointer change together, so they agree. A gun on the first target
    // clicked with the second selected moves over to the second; clicked once more, it is left
    // without a target.
    auto toggle = [&](Turret& t) {
        if (t.targetSlot == slot) {
            t.targetSlot = -1;
            t.target = nullptr;
        } else {
            t.targetSlot = slot;
            t.target = b.targets[slot];
        }
    };
    if (!secondary) {
        for (int t = 0; t < kMainTurretSlots; ++t) {
            Turret& turret = s.mainTurrets[t];
            // The first fitted slot that contains the cursor takes the click and ends the search.
            // Slots 3 and 4 both include x 150, so there slot 3 wins when both are fitted.
            if (!turret.present || !Inside(MainTurretClickBox(t), cursor))
                continue;
            UseClick();
            toggle(turret);
            return;
        }
        return;
    }
    // One mount per side group at most: the fore and aft mounts share one place.
    for (int g = 0; g < kSecondarySides; ++g) {
        for (int m = 0; m < kSecondaryMountsPerSide; ++m) {
            Turret& mount = s.secondaryMounts[g][m];
            if (!mount.present || !Inside(SecondaryMountClickBox(g, m), cursor))
                continue;
            UseClick();
            toggle(mount);
            break;
        }
    }
}

// Built on the first call and kept for the rest of the run. The main and secondary panels each
// have their own view, target slot and list flags, and have only the part bitmaps in common.
SingleGunPanel& TheSingleMainGunPanel()
{
    static SingleGunPanel panel(false);
    return panel;
}

SingleGunPanel& TheSingleSecondaryGunPanel()
{
    static SingleGunPanel panel(true);
    return panel;
}

} // namespace panels
