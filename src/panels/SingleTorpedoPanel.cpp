/*
 * Draws the torpedo page of one ship and turns clicks into a plotted spread. A player picks a
 * target, chooses mounts that can fire at it, and fires; HandleMouse records the choice in each
 * mount's target and in one shared Spread. DrawGraphics and DrawText read the same ship and mount
 * fields to pick icons, the fire button and the figures. The plotted spread is reached through
 * PlottedSpread, which ignores a pointer from an earlier generation. LoadParts must have filled
 * the bitmap slots before drawing.
 */
#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "panels/HoverHelp.h"
#include "panels/PanelServices.h"
#include "panels/ShipTags.h"
#include "panels/SingleShipPanels.h"
#include "ships/Ship.h"
#include "ships/Spread.h"

#include <cstdio>
#include <cstring>

namespace panels {

namespace {

constexpr const char* kFolder = "MenuInterface\\SingleTorpedo";
constexpr uint32_t kKeyed = kMenuBltWait | kMenuBltKeySrc;

enum TorpedoPart {
    kSpreadButtons = 0,
    kSpreadPictures = 1, // to 9: slot 1 + 3a + b shows spread a at run b
    kIcons = 10,
    kIconsLight = 11,
    kIconsCantHit = 12,
    kIconsCantHitLight = 13,
    kIconsNoneLeft = 14,
    kFireButton = 15,
    kTorpedoPartCount = 16
};
// The order must match the slot formula, which is why the file numbers jump. Spread 1 at run 2
// gives slot 1 + 3 + 2 = 6, which is torpSpreadAngle8.bmp.
const char* const kPartFiles[kTorpedoPartCount] = { "TorpedoSpreadParts.bmp", "torpSpreadAngle1.bmp",
    "torpSpreadAngle4.bmp", "torpSpreadAngle7.bmp", "torpSpreadAngle2.bmp", "torpSpreadAngle5.bmp",
    "torpSpreadAngle8.bmp", "torpSpreadAngle3.bmp", "torpSpreadAngle6.bmp", "torpSpreadAngle9.bmp", "TorpedoIcons.BMP",
    "TorpedoIconsLight.BMP", "TorpedoIconsCantHit.BMP", "TorpedoIconsCantHitLight.BMP",
    "TorpedoIconsNoTorpedosLeft.BMP", "TorpedoFireButton.bmp" };

MenuItem torpedoParts[kTorpedoPartCount];

struct HotSpot {
    int32_t id;
    Rect rect;
};
// These areas must stay in step with the drawing code: the four at x 300 are 25 apart like the
// mount icons, and the three at x 164 lie where the spread button is drawn.
const HotSpot kHotSpots[12] = {
    { 351, { 164, 371, 267, 404 } },
    { 352, { 164, 406, 267, 439 } },
    { 353, { 164, 439, 267, 472 } },
    { 362, { 115, 377, 133, 392 } },
    { 363, { 89, 397, 107, 412 } },
    { 364, { 70, 414, 88, 429 } },
    { 365, { 453, 370, 567, 406 } },
    { 385, { 300, 370, 320, 384 } },
    { 386, { 300, 395, 320, 409 } },
    { 387, { 300, 420, 320, 434 } },
    { 388, { 300, 445, 320, 459 } },
    { 384, { 361, 373, 448, 408 } },
};

// Keeps spread and run usable as indices; at 2 and 2 the picture slot is 9, the last one.
int Clamp02(int v)
{
    return v < 0 ? 0 : (v > 2 ? 2 : v);
}

void Copy(platform::Surface& back, int slot, Rect src, int x, int y, uint32_t flags = kMenuBltWait)
{
    Rect dst { x, y, x + (src.right - src.left), y + (src.bottom - src.top) };
    torpedoParts[slot].Blt(back, dst, src, flags);
}

void Text(platform::Surface& back, BitMapFont& font, const char* text, int l, int t, int r, int b, char align)
{
    if (font.IsLoaded())
        DrawTextInBox(back, font, text, l, t, r, b, 1, align);
}

// A mount is used up after its first salvo, whatever torpedoes remain, or once it is destroyed.
bool Spent(const TorpedoMount& m)
{
    return m.salvosFired > 0 || m.status == -1;
}

bool AnyFitted(const Ship& s)
{
    for (const TorpedoMount& m : s.torpedoMounts)
        if (m.present)
            return true;
    return false;
}

} // namespace

bool MountReaches(TorpedoMount& mount, const Ship* target)
{
    // The reach test tries the runs on the ship's run setting; a display must leave it as it was.
    if (!mount.ship)
        return false;
    // The setting belongs to the ship, so a value left behind by one mount's test would affect its
    // other mounts and the picture drawn from it. A mount without a ship has no setting to save
    // and counts as out of reach.
    const int32_t setting = mount.ship->torpedoSpeed;
    const bool reaches = mount.CanFireAt(target);
    mount.ship->torpedoSpeed = setting;
    return reaches;
}

// Starts at 100 and loses one point per full 120 yards: 6000 and 6119 yards both give 50. Long
// runs are caught as floats, before the conversion to int could overflow.
int RangeFactor(float runYards)
{
    const int d = runYards > 12000.0f ? 12001 : static_cast<int>(runYards);
    return d > 12000 ? 10 : 100 - d / 120;
}

// Converts to whole knots, then picks a band; faster targets score lower. At 15 metres per second
// the target makes 29 knots and gets 30.
int SpeedFactor(float metresPerSecond)
{
    const int v = static_cast<int>(metresPerSecond * 1.9438444f);
    if (v < 10)
        return 80;
    if (v < 20)
        return 50;
    if (v < 30)
        return 30;
    if (v < 40)
        return 10;
    return 0;
}

int TrackTimeFactor(int contact)
{
    return contact < 2 ? 50 : (contact == 2 ? 75 : 100);
}

// The value -1 marks a run without a figure and prints as a dash. Others lose their fraction, so
// 4500.7 prints as 4500.
std::string RunText(float value)
{
    if (value == -1.0f)
        return "-";
    return std::to_string(static_cast<int>(value));
}

std::string MountLine(const TorpedoMount& m)
{
    char text[48];
    // Both times at zero mean no salvo is running, so the load is shown: a port mount with two of
    // three torpedoes reads P(2/3). A spent mount shows 0 even if torpedoes are left.
    if (m.timeToTarget == 0.0f && m.runTimeLeft == 0.0f) {
        const char* side = "M(";
        if (std::strcmp(m.mountSide, "Stbd") == 0)
            side = "S(";
        else if (std::strcmp(m.mountSide, "Port") == 0)
            side = "P(";
        std::snprintf(text, sizeof text, "%s%d/%d) ", side, Spent(m) ? 0 : m.torpedoesLeft, m.tubeCount);
        return text;
    }
    // The salvo runs: time to the target while it lasts, then the run time left.
    const float seconds = m.timeToTarget > 0.0f ? m.timeToTarget : (m.runTimeLeft > 0.0f ? m.runTimeLeft : 0.0f);
    std::snprintf(text, sizeof text, "%d", static_cast<int>(seconds));
    return text;
}

void SingleTorpedoPanel::Load(Menu& item)
{
    item.Load(kFolder, "SingleShipTorpedoBase.bmp", 0, 369, 569, 479, kMenuBltWait, false);
    for (const HotSpot& h : kHotSpots)
        item.AddItem(h.rect.left, h.rect.top, h.rect.right, h.rect.bottom, false, h.id, 0);
    // Reloading the page also ends a target choice that was still open.
    choosingTarget = 0;
}

void SingleTorpedoPanel::LoadParts()
{
    // The first slot stands for the whole set, so repeated calls read no files.
    if (torpedoParts[kSpreadButtons].HasSurface())
        return;
    for (int i = 0; i < kTorpedoPartCount; ++i)
        torpedoParts[i].Load(kFolder, kPartFiles[i], 0, 369, 569, 479, kMenuBltWait, true);
}

void SingleTorpedoPanel::Release()
{
    for (MenuItem& part : torpedoParts)
        part.Release();
    choosingTarget = 0;
}

Spread* SingleTorpedoPanel::PlottedSpread() const
{
    // The pointer is used only while the generation equals the one stored at creation. After that
    // it counts as no spread, and the old object is not touched.
    return plotted && plottedGeneration == Spread::Generation() ? plotted : nullptr;
}

void SingleTorpedoPanel::DiscardPlottedSpread()
{
    if (Spread* s = PlottedSpread())
        s->Discard();
    // Cleared even when the spread was stale and Discard was skipped.
    plotted = nullptr;
}

void SingleTorpedoPanel::StartBattle()
{
    // The last battle's spreads are gone with it; the pointer must not outlive them.
    plotted = nullptr;
    choosingTarget = 0;
    rememberedTarget = nullptr;
}

void SingleTorpedoPanel::Draw(Ship& selected, platform::Surface& back)
{
    DrawGraphics(selected, back);
    DrawText(selected, back);
}

void SingleTorpedoPanel::DrawGraphics(Ship& s, platform::Surface& back)
{
    const int spread = Clamp02(s.torpedoSpread);
    const int run = Clamp02(s.torpedoSpeed);
    // Spread 0, 1 and 2 give 371, 406 and 439. Less 371, that is the source row, so spread 1 reads
    // rows 35 to 68 and lands at 406.
    const int top = 371 + (spread == 0 ? 0 : (spread == 1 ? 35 : 68));
    Copy(back, kSpreadButtons, Rect { 0, top - 371, 103, top - 338 }, 164,
        spread == 0 ? 371 : (spread == 1 ? 406 : 439));
    Copy(back, kSpreadPictures + 3 * spread + run, Rect { 0, 0, 112, 103 }, 22, 370);
    Ship* target = s.torpedoTarget;
    if (target)
        BltTag(target, back, 362, 373, 3);
    // Mount rows begin at 6 and follow the fitted mounts, so leftovers from a ship with more
    // mounts are cleared first. Rows below 6 stay.
    ClearHelpRows(HelpTableId::Context34, 6, 14);
    int row = 6;
    for (int i = 0; i < kTorpedoMounts; ++i) {
        TorpedoMount& m = s.torpedoMounts[i];
        if (!m.present)
            continue;
        // The icon's height depends on the number of tubes; these starting values serve four or
        // more.
        int srcTop = 85, srcBottom = 99;
        if (m.tubeCount <= 1) {
            srcTop = 60;
            srcBottom = 64;
        } else if (m.tubeCount == 2) {
            srcTop = 65;
            srcBottom = 72;
        } else if (m.tubeCount == 3) {
            srcTop = 73;
            srcBottom = 84;
        }
        // Position follows the mount number, so icons stay on their click areas when an earlier
        // mount is missing.
        const int y = 370 + 25 * i;
        SetHelpRow(HelpTableId::Context34, row++, 300, y, 320, y + (srcBottom - srcTop), "TORPEDO MOUNT", 1);
        int sheet = kIcons;
        if (!target && m.status == 0) {
            sheet = kIcons;
        } else if (Spent(m)) {
            // Tested before the reach tests, so with a target set a spent mount gets neither the
            // light icon nor the fire button.
            sheet = kIconsNoneLeft;
        } else if (!m.target) {
            // A mount not yet chosen shows whether it could be: plain if it reaches the ship's
            // target, otherwise the icon for out of reach.
            sheet = target && MountReaches(m, target) ? kIcons : kIconsCantHit;
        } else if (target && MountReaches(m, target)) {
            sheet = kIconsLight;
            // One chosen mount in reach is enough to show the button; further ones draw it again
            // at the same place.
            Copy(back, kFireButton, Rect { 0, 0, 114, 36 }, 453, 370);
        } else {
            sheet = kIconsCantHit;
        }
        Copy(back, sheet, Rect { 0, srcTop, 20, srcBottom }, 300, y, kKeyed);
    }
}

void SingleTorpedoPanel::DrawText(Ship& s, platform::Surface& back)
{
    const TorpedoMount& first = s.torpedoMounts[0];
    BitMapFont& black = ArielAlph10ptBlack_2;
    for (int k = 0; k < 3; ++k) {
        // Rows run from run 2 at the top down to run 0, with the figures taken from mount slot 0.
        const int run = 2 - k;
        Text(back, black, RunText(first.ranges[run]).c_str(), 24, 371 + 19 * k, 69, 385 + 19 * k, '%');
        const int top = k == 0 ? 420 : (k == 1 ? 439 : 459);
        Text(back, black, RunText(first.speeds[run]).c_str(), 113, top, 132, top + 14, '%');
    }
    BitMapFont& white = ArielAlph10ptWhite_2;
    Text(back, white, "Range", 360, 420, 500, 420, ' ');
    Text(back, white, "Speed", 360, 432, 500, 432, ' ');
    Text(back, white, "Track Time", 360, 456, 500, 456, ' ');
    if (const Ship* target = s.torpedoTarget) {
        char text[16];
        // The distance is the torpedo's own run along the lead angle, not the present distance to
        // the target.
        const float run = first.GetRunDistance(target, first.GetLeadAngle(target));
        std::snprintf(text, sizeof text, "%d%%", RangeFactor(run));
        Text(back, white, text, 510, 420, 569, 420, ' ');
        std::snprintf(text, sizeof text, "%d%%", SpeedFactor(target->speed));
        Text(back, white, text, 510, 432, 569, 432, ' ');
        // A target outside the contact table keeps 0, which TrackTimeFactor turns into 50 percent.
        int contact = 0;
        if (target->side >= 0 && target->side < kSides && target->index >= 0 && target->index < kShipsPerSide)
            contact = s.contactLevel[target->side][target->index];
        std::snprintf(text, sizeof text, "%d%%", TrackTimeFactor(contact));
        Text(back, white, text, 510, 456, 569, 456, ' ');
    }
    for (int i = 0; i < kTorpedoMounts; ++i) {
        const TorpedoMount& m = s.torpedoMounts[i];
        if (!m.present)
            continue;
        const int y = 385 + 25 * i;
        Text(back, white, MountLine(m).c_str(), 290, y, 360, y, ' ');
    }
}

void SingleTorpedoPanel::HandleMouse(int command, int, Ship* selected)
{
    if (!selected)
        return;
    Ship& s = *selected;
    // Discards the spread once no fitted mount has a target, so an empty one is not kept for
    // firing.
    auto dropEmptySpread = [&] {
        for (const TorpedoMount& m : s.torpedoMounts)
            if (m.present && m.target)
                return;
        DiscardPlottedSpread();
    };
    switch (command) {
    case kTorpedoNarrow:
    case kTorpedoNormal:
    case kTorpedoWide:
        UseClick();
        // The subtraction needs the three commands to be numbered consecutively from narrow,
        // giving 0, 1 or 2.
        s.SetTorpedoSpread(command - kTorpedoNarrow);
        break;
    case kTorpedoTarget:
        UseClick();
        choosingTarget = 1;
        // Saved first, because the next line overwrites the current context with 0.
        Services().SavedHelpContext() = Services().HelpContext();
        Services().HelpContext() = 0;
        for (TorpedoMount& m : s.torpedoMounts)
            if (m.present)
                m.target = nullptr;
        // With every mount unchosen the plotted spread has nothing left; keeping it would
        // attach the same mounts twice when they are chosen again.
        dropEmptySpread();
        break;
    case kTorpedoMount0:
    case kTorpedoMount0 + 1:
    case kTorpedoMount0 + 2:
    case kTorpedoMount0 + 3: {
        UseClick();
        if (!AnyFitted(s))
            break;
        TorpedoMount& m = s.torpedoMounts[command - kTorpedoMount0];
        if (m.present) {
            // A second click on a chosen mount releases it, and it has to leave the spread as well
            // so that both records agree.
            if (m.target && m.target == s.torpedoTarget) {
                m.target = nullptr;
                if (Spread* p = PlottedSpread())
                    p->RemoveMount(&m);
            } else if (s.torpedoTarget && m.CanFireAt(s.torpedoTarget)) {
                m.target = s.torpedoTarget;
                Spread* p = PlottedSpread();
                // The spread is created with the first chosen mount, and its generation is stored
                // alongside for PlottedSpread to compare.
                if (!p) {
                    p = Spread::Create(true);
                    plotted = p;
                    plottedGeneration = Spread::Generation();
                }
                // A mount that does not fit on the spread is not chosen.
                if (!p || !p->AddMount(&m))
                    m.target = nullptr;
            }
        }
        // Covers both the release of the last mount and a new spread whose first mount did not
        // fit.
        dropEmptySpread();
        break;
    }
    case kTorpedoFire: {
        Spread* p = PlottedSpread();
        Ship* target = s.torpedoTarget;
        if (!p || !target)
            break;
        // The spread fires as a whole, so only the first fitted mount aimed at the target is
        // tested. If that one cannot fire, nothing is launched and the plot is kept.
        for (TorpedoMount& m : s.torpedoMounts) {
            if (!m.present || m.target != target)
                continue;
            if (m.CanFireAt(target)) {
                p->Fire();
                // Forgotten without Discard, as the spread is now under way; the next chosen mount
                // starts a new one.
                plotted = nullptr;
            }
            break;
        }
        break;
    }
    default:
        break;
    }
}

// Created on the first call and shared, so the plotted spread and the open target choice are the
// same for all callers.
SingleTorpedoPanel& TheSingleTorpedoPanel()
{
    static SingleTorpedoPanel panel;
    return panel;
}

} // namespace panels
