/*
 * Draws the damage page of one ship and keeps track of which of its four sub-pages is open.
 * HandleMouse turns the button ids registered by Load into subPage. Draw then runs DrawDamage,
 * which paints the picture, the damage dots and the chosen sub-page with its help rows, and after
 * it DrawLists, which writes captions and numbers over those bitmaps. LoadParts has to fill the
 * shared bitmap slots before the parts can be drawn. Ship values are read afresh on each draw,
 * while the profile picture and the searchlight warnings are remembered between frames.
 */
#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "panels/HoverHelp.h"
#include "panels/PanelServices.h"
#include "panels/SingleShipPanels.h"
#include "platform/Log.h"
#include "ships/Ship.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace panels {

namespace {

constexpr const char* kFolder = "MenuInterface\\SingleStatus";
constexpr uint32_t kKeyed = kMenuBltWait | kMenuBltKeySrc;

// The values index both statusParts and kPartFiles, so a new part needs the same position in the
// enum and in the file list, ahead of kStatusPartCount.
enum StatusPart {
    kDots,
    kGraphs,
    kBars,
    kSearchLightPort,
    kSearchLightStrb,
    kDamagedOverlay,
    kDestroyedOverlay,
    kOffLineOverlay,
    kFullHalfToggle,
    kMainGunCells,
    kSecondaryCells,
    kTorpedoCells,
    kSystemCells,
    kShipGraphic,
    kStatusPartCount
};
const char* const kPartFiles[kStatusPartCount]
    = { "DamageParts1.BMP", "DamageDots.bmp", "DamageBars.bmp", "SearchLightPort.bmp", "SearchLightStrb.bmp",
          "DamagedOverlay.bmp", "DestroyedOverlay.bmp", "OffLineOverlay.bmp", "FullHalfToggle.bmp", "DamagePopupMG.bmp",
          "DamagePopupSG.bmp", "DamagePopupTorp.bmp", "DamagePopupSystems.bmp", "ShipGraphic.bmp" };

// One set of bitmaps for the whole file, not one per panel object. Copy and Overlay index it
// without a check, so LoadParts must have run.
MenuItem statusParts[kStatusPartCount];

const char* const kTypeCodes[6] = { "BB", "BC", "CA", "CL", "DD", "TR" };

// The target takes its size from src, so nothing is stretched. There is no colour key, so the copy
// covers what was drawn there before; DrawDamage relies on this when it replaces a button bar.
void Copy(platform::Surface& back, int slot, Rect src, int x, int y)
{
    Rect dst { x, y, x + (src.right - src.left), y + (src.bottom - src.top) };
    statusParts[slot].Blt(back, dst, src, kMenuBltWait);
}

// Marks are 16 by 16 and colour keyed, so the cell beneath stays visible around them. The cell
// therefore has to be drawn first.
void Overlay(platform::Surface& back, int slot, int x, int y)
{
    Rect src { 0, 0, 16, 16 };
    Rect dst { x, y, x + 16, y + 16 };
    statusParts[slot].Blt(back, dst, src, kKeyed);
}

// The three overlay rules: off line first, then by status.
void FullRule(platform::Surface& back, bool offLine, int status, int x, int y)
{
    // The two tests are independent: a part that is off line and damaged gets both marks, with the
    // status mark on top. Status 0 adds none.
    if (offLine)
        Overlay(back, kOffLineOverlay, x, y);
    if (status > 0)
        Overlay(back, kDamagedOverlay, x, y);
    else if (status == -1)
        Overlay(back, kDestroyedOverlay, x, y);
}

void DestroyedOnlyRule(platform::Surface& back, bool offLine, int status, int x, int y)
{
    // A positive status gets no mark under this rule; -1 alone adds one, over the off-line mark if
    // there is one.
    if (offLine)
        Overlay(back, kOffLineOverlay, x, y);
    if (status == -1)
        Overlay(back, kDestroyedOverlay, x, y);
}

void StrictRule(platform::Surface& back, bool offLine, int status, int x, int y)
{
    // Off line hides the status here, and damage is shown as destruction: status 30 and status -1
    // give the same mark.
    if (offLine)
        Overlay(back, kOffLineOverlay, x, y);
    else if (status == -1 || status > 0)
        Overlay(back, kDestroyedOverlay, x, y);
}

void Text(platform::Surface& back, BitMapFont& font, const char* text, int l, int t, int r, int b, char align)
{
    // Without a loaded font the text is skipped and the rest of the panel still draws.
    if (font.IsLoaded())
        DrawTextInBox(back, font, text, l, t, r, b, 1, align);
}

// A class maximum of zero or less yields 1.0, which reads as undamaged and avoids a division by
// zero.
float Ratio(float value, float most)
{
    return most > 0.0f ? value / most : 1.0f;
}

// Truncates, so 72.9 percent becomes 72, whereas DamageLevel rounds.
int StructurePercent(const Ship& s)
{
    return static_cast<int>(100.0f * Ratio(s.structure, s.ClassData().hitPoints));
}

bool AnyTorpedoMount(const Ship& s)
{
    for (const TorpedoMount& m : s.torpedoMounts)
        if (m.present)
            return true;
    return false;
}

// The page-2 cells in their one order: the groups fore, port, starboard, aft that have guns,
// then the tertiary and close-combat cells.
struct SecondaryCell {
    int source; // left edge in the cells bitmap
    const char* help;
    int group; // 0 to 3, or -1
};
// DrawSecondaryPage and DrawLists both call this, so cell k of the picture and number k of the
// text describe the same guns. Six entries are enough: four groups, tertiary and close combat. A
// ship with mounts only to port and aft gets source 53 with group 0, then source 159 with group 3.
int SecondaryCells(const Ship& s, SecondaryCell out[6])
{
    // Maps the display position to the ship's group index: fore is group 2, port 0, starboard 1
    // and aft 3. The bitmap column follows the position g, not the group.
    static const int kOrder[4] = { 2, 0, 1, 3 };
    static const char* const kHelp[4]
        = { "SECONDARY GUNS/FORE", "SECONDARY GUNS/PORT", "SECONDARY GUNS/STARBOARD", "SECONDARY GUNS/AFT" };
    int n = 0;
    const bool anyMount = s.CountSecondaryMounts() > 0;
    if (anyMount) {
        for (int g = 0; g < 4; ++g)
            if (s.secondaryMountCount[kOrder[g]] > 0)
                out[n++] = SecondaryCell { 53 * g, kHelp[g], kOrder[g] };
        if (s.lightGuns > 0)
            out[n++] = SecondaryCell { 212, "TERTIARY GUNS", -1 };
    }
    if (s.ClassData().ccfCount > 0)
        out[n++] = SecondaryCell { 265, "CLOSE COMBAT FACTOR", -1 };
    return n;
}

// Counts status -1 only. A mount with a positive status still belongs to the working ones in the
// totals that DrawLists prints.
int DestroyedMounts(const Ship& s, int group)
{
    int n = 0;
    for (const Turret& t : s.secondaryMounts[group])
        if (t.status == -1)
            ++n;
    return n;
}

} // namespace

// Averages the structure and flotation percentages and rounds to the nearest whole number.
// Structure at 80 and flotation at 65 give 72.5, which becomes 73 and reads as light damage.
int DamageLevel(const Ship& s)
{
    const ShipClassData& c = s.ClassData();
    const float l = (100.0f * Ratio(s.structure, c.hitPoints) + 100.0f * Ratio(s.flotation, c.floatPoints)) / 2.0f;
    return static_cast<int>(l + 0.5f);
}

// The limits are exclusive: 66 is light but 65 is medium, and 41 is medium but 40 is heavy.
// Because DamageLevel rounds, an average of 99.6 still arrives as 100.
const char* DamageLevelText(int level)
{
    if (level == 100)
        return "No Damage";
    if (level > 65)
        return "Light Damage";
    if (level > 40)
        return "Medium Damage";
    return "Heavy Damage";
}

// The four button areas carry the ids 27 to 30 that HandleMouse accepts, so a change to either
// must be made in both.
void SingleStatusPanel::Load(Menu& item)
{
    item.Load(kFolder, "SingleShipDamage.bmp", 0, 369, 570, 480, kMenuBltWait, false);
    item.AddItem(1, 371, 119, 395, false, 27, 0);
    item.AddItem(1, 397, 119, 421, false, 28, 0);
    item.AddItem(1, 423, 119, 447, false, 29, 0);
    item.AddItem(1, 449, 119, 473, false, 30, 0);
}

void SingleStatusPanel::LoadParts()
{
    // The first slot stands for the whole set: if it holds a surface, the others are taken as
    // loaded and no file is read again.
    if (statusParts[kDots].HasSurface())
        return;
    for (int i = 0; i < kStatusPartCount; ++i)
        statusParts[i].Load(kFolder, kPartFiles[i], 0, 369, 570, 480, kMenuBltWait, true);
}

void SingleStatusPanel::Release()
{
    for (MenuItem& part : statusParts)
        part.Release();
    ReleaseProfile();
}

// Clears the warning marks so that each ship can log its searchlight message once more in the new
// battle.
void SingleStatusPanel::StartBattle()
{
    std::memset(searchlightWarned, 0, sizeof searchlightWarned);
}

void SingleStatusPanel::HandleMouse(int command, int, Ship*)
{
    if (command < 27 || command > 30)
        return;
    UseClick();
    // Ids 27, 28 and 29 become pages 1, 2 and 3, and id 30 becomes page 0, the systems page that
    // DrawDamage also uses as its default.
    subPage = command == 30 ? 0 : command - 26;
}

// Clearing profileTried as well makes the next DisplayProfile call read the file again, even for
// the same class.
void SingleStatusPanel::ReleaseProfile()
{
    profile = platform::Surface();
    profileClass.clear();
    profileTried = false;
}

// Keeps one picture, that of the class drawn last, so switching between ships of different classes
// reads from disk each time. With a null dest the picture is still loaded but not drawn.
void SingleStatusPanel::DisplayProfile(const Ship& ship, int x, int y, platform::Surface* dest)
{
    // A class is read once: a missing picture is reported once, not on every frame.
    if (!profileTried || profileClass != ship.className) {
        // This call clears the class name and the tried flag, so both are set after it.
        ReleaseProfile();
        profileClass = ship.className;
        profileTried = true;
        // Counts attempts, including those where the file could not be loaded.
        ++profileReads;
        char path[128];
        std::snprintf(path, sizeof path, "MenuInterface\\3dProfiles\\%s_profile.bmp", ship.className);
        if (!engine::UiLoadBitmap(path, profile)) {
            platform::DebugPrintf("GameSingleStatusPanel - DisplayProfile(): Could not load profile: %s\n", path);
            // An empty surface makes the validity test below skip the drawing. The tried flag
            // stays set, which is what stops a new attempt on the next frame.
            profile = platform::Surface();
        }
    }
    if (profile.IsValid() && dest) {
        Rect dst { x, y, x + profile.Width(), y + profile.Height() };
        dest->Blt(&dst, profile, nullptr, platform::BltKeySrc);
    }
}

// The order matters: DrawDamage copies opaque bars over the buttons, and the captions from
// DrawLists would vanish beneath them if written first.
void SingleStatusPanel::Draw(Ship& selected, platform::Surface& back)
{
    DrawDamage(selected, back);
    DrawLists(selected, back);
}

void SingleStatusPanel::DrawDamage(Ship& s, platform::Surface& back)
{
    const ShipClassData& c = s.ClassData();
    char text[96];
    // A ship type outside the table falls back to the last code, "TR", instead of reading past the
    // end.
    std::snprintf(text, sizeof text, "%s %s", kTypeCodes[s.shipType >= 0 && s.shipType < 6 ? s.shipType : 5], s.name);
    Text(back, ArielAlph10ptWhite_2, text, 262, 371, 362, 383, '$');
    Text(back, ArielAlph10ptWhite_2, s.className, 262, 383, 362, 395, '$');
    static const char* const kStates[5] = { "", "Sinking", "Sunk", "Out of Action", "Disengaged" };
    // The damage wording is used in the normal state only. Other states index kStates, and a value
    // outside 1 to 4 leaves the box blank.
    const char* level = s.state == SHIPSTATE_NORMAL ? DamageLevelText(DamageLevel(s))
                                                    : (s.state > 0 && s.state < 5 ? kStates[s.state] : "");
    Text(back, ArielAlph10ptWhite_2, level, 468, 371, 568, 383, '&');

    // Drawn before the graphs, whose colour key lets the picture show through where the two
    // overlap.
    DisplayProfile(s, 249, 369, &back);
    {
        Rect src { 0, 0, 292, 60 };
        Rect dst { 278, 399, 570, 459 };
        statusParts[kGraphs].Blt(back, dst, src, kKeyed);
    }
    // One dot stands for two percent of structure lost, rounded down. At 73 percent, 27 / 2 gives
    // 13 dots: a full row at 402 and three more at 406.
    int n = static_cast<int>((100.0f - 100.0f * Ratio(s.structure, c.hitPoints)) / 2.0f);
    // The cap keeps i / 10 within the five rows even if structure drops below zero.
    n = n > 50 ? 50 : n;
    for (int i = 0; i < n; ++i) {
        static const int kRows[5] = { 402, 406, 410, 414, 418 };
        Copy(back, kDots, Rect { 69, 6, 72, 9 }, 528 + 4 * (i % 10), kRows[i / 10]);
    }
    // One dot stands for five percent of flotation lost, on a single row of 20. The percentage is
    // rounded first, then divided as an integer, so 88 gives 20 - 17 = 3 dots and 99 already gives
    // one.
    const int f = static_cast<int>(100.0f * Ratio(s.flotation, c.floatPoints) + 0.5f);
    n = 20 - f / 5;
    n = n > 20 ? 20 : n;
    for (int i = 0; i < n; ++i)
        Copy(back, kDots, Rect { 69, 1, 72, 4 }, 488 + 4 * (i % 20), 453);
    // Fires beyond 20 are not shown, as the graph has two rows of ten.
    n = s.fireCount > 20 ? 20 : s.fireCount;
    for (int i = 0; i < n; ++i)
        Copy(back, kDots, Rect { 65, 15, 69, 22 }, 528 + 4 * (i % 10), i <= 9 ? 427 : 435);

    switch (subPage) {
    case 1:
        DrawMainGunPage(s, back);
        break;
    case 2:
        DrawSecondaryPage(s, back);
        break;
    case 3:
        DrawTorpedoPage(s, back);
        break;
    default:
        DrawSystemsPage(s, back);
        break;
    }

    // These bars come after the sub-page because each page draws its own bar at the same place. An
    // armament the ship lacks thus keeps this bar even while its page is open.
    if (s.CountMainTurrets() == 0)
        Copy(back, kBars, Rect { 1, 2, 119, 26 }, 1, 371);
    if (s.CountSecondaryMounts() == 0 && s.lightGuns == 0 && c.ccfCount == 0)
        Copy(back, kBars, Rect { 1, 28, 119, 52 }, 1, 397);
    if (!AnyTorpedoMount(s))
        Copy(back, kBars, Rect { 1, 54, 119, 78 }, 1, 423);
}

void SingleStatusPanel::DrawMainGunPage(Ship& s, platform::Surface& back)
{
    Panels().singleShipHelpPage = 4;
    const HelpTable table = GetHelpTable(HelpTableId::Context40Page4);
    // The number of turrets differs between ships, so old rows are cleared first; otherwise hover
    // help from the last ship would remain over empty cells.
    ClearHelpRows(HelpTableId::Context40Page4, 0, table.count - 1);
    Copy(back, kBars, Rect { 1, 112, 119, 136 }, 1, 371);
    // Counts fitted turrets rather than slots, so the cells and their help rows close up without
    // gaps.
    int k = 0;
    for (int slot = 0; slot < kMainTurretSlots; ++slot) {
        const Turret& t = s.mainTurrets[slot];
        if (!t.present)
            continue;
        int b = t.GetBarrelCount();
        // The bitmap is read in four columns, one per barrel count, so the count is held to 1 to
        // 4. Three barrels read from x 61 to 91.
        b = b < 1 ? 1 : (b > 4 ? 4 : b);
        // Slots 5, 6 and from 12 upwards take their cell from the second row of the bitmap.
        const int r = (slot == 5 || slot == 6 || slot >= 12) ? 23 : 0;
        const int x = 123 + 30 * k;
        Copy(back, kMainGunCells, Rect { 30 * (b - 1) + 1, r, 30 * (b - 1) + 31, r + 23 }, x, 371);
        SetHelpRow(HelpTableId::Context40Page4, k, x, 371, x + 30, 394, "MAIN GUNS", 1);
        DestroyedOnlyRule(back, t.powerLost != 0, t.status, 129 + 30 * k, 374);
        ++k;
    }
    // With no turret fitted, the magazine cells are left out too.
    if (k == 0)
        return;
    const int x = 123 + 30 * k;
    // One strip holds both magazines, and the two help rows split it. After two turrets it starts
    // at x 183, with the marks at 189 and 219.
    Copy(back, kMainGunCells, Rect { 121, 0, 182, 23 }, x, 371);
    SetHelpRow(HelpTableId::Context40Page4, k, x, 371, x + 31, 394, "MAIN GUN MAGAZINE A", 1);
    SetHelpRow(HelpTableId::Context40Page4, k + 1, x + 30, 371, x + 61, 394, "MAIN GUN MAGAZINE B", 1);
    FullRule(back, false, s.magazineA.damage, 129 + 30 * k, 374);
    FullRule(back, false, s.magazineB.damage, 159 + 30 * k, 374);
}

void SingleStatusPanel::DrawSecondaryPage(Ship& s, platform::Surface& back)
{
    Panels().singleShipHelpPage = 5;
    const HelpTable table = GetHelpTable(HelpTableId::Context40Page5);
    ClearHelpRows(HelpTableId::Context40Page5, 0, table.count - 1);
    Copy(back, kBars, Rect { 1, 138, 119, 162 }, 1, 397);
    SecondaryCell cells[6];
    const int n = SecondaryCells(s, cells);
    for (int k = 0; k < n; ++k) {
        const int x = 123 + 53 * k;
        Copy(back, kSecondaryCells, Rect { cells[k].source, 0, cells[k].source + 53, 23 }, x, 397);
        SetHelpRow(HelpTableId::Context40Page5, k, x, 397, x + 53, 420, cells[k].help, 1);
        // One destroyed mount is enough to mark the whole group; the remaining count is printed by
        // DrawLists. Tertiary and close-combat cells have group -1 and get no mark.
        if (cells[k].group >= 0 && DestroyedMounts(s, cells[k].group) > 0)
            Overlay(back, kDestroyedOverlay, x + 2, 400);
    }
}

void SingleStatusPanel::DrawTorpedoPage(Ship& s, platform::Surface& back)
{
    Panels().singleShipHelpPage = 7;
    ClearHelpRows(HelpTableId::Context40Page7, 0, 3);
    if (AnyTorpedoMount(s))
        Copy(back, kBars, Rect { 1, 164, 119, 188 }, 1, 423);
    // Cells and their numbers follow the fitted mounts one after the other.
    int k = 0;
    for (const TorpedoMount& m : s.torpedoMounts) {
        if (!m.present)
            continue;
        const int x = 123 + 53 * k;
        Copy(back, kTorpedoCells, Rect { 0, 0, 53, 23 }, x, 423);
        SetHelpRow(HelpTableId::Context40Page7, k, x, 423, x + 53, 446, "TORPEDO TUBES", 1);
        // Only one mark is drawn per mount: lost power hides damage and destruction, unlike
        // FullRule, which can show both.
        if (m.powerLost)
            Overlay(back, kOffLineOverlay, x + 4, 426);
        else if (m.status > 0)
            Overlay(back, kDamagedOverlay, x + 4, 426);
        else if (m.status == -1)
            Overlay(back, kDestroyedOverlay, x + 4, 426);
        ++k;
    }
}

void SingleStatusPanel::DrawSystemsPage(Ship& s, platform::Surface& back)
{
    Panels().singleShipHelpPage = 6;
    // Rows 0 to 7 are left alone. The searchlight rows start at 8 and vary with the ship, so they
    // are cleared before being written again.
    ClearHelpRows(HelpTableId::Context40Page6, 8, 19);
    Copy(back, kBars, Rect { 1, 190, 119, 214 }, 1, 449);
    Copy(back, kSystemCells, Rect { 0, 0, 240, 25 }, 123, 449);
    struct System {
        int32_t status;
        uint8_t offLine;
        int rule; // 0 full, 1 destroyed only, 2 strict
    };
    // The order follows the cells of the strip copied above, each 30 wide, so moving an entry
    // would put its mark on another system.
    const System systems[8] = {
        { s.damageControlDamage, s.damageControlRepairing, 0 },
        { s.electricalDamage, s.electricalRepairing, 0 },
        { s.steeringDamage, s.steeringRepairing, 0 },
        { s.propulsionDamage, s.propulsionRepairing, 1 },
        { s.bridgeDamage, s.bridgeRepairing, 0 },
        { s.director1Damage, s.director1Repairing, 2 },
        { s.director2Damage, s.director2Repairing, 2 },
        { s.radarDamage, s.radarRepairing, 2 },
    };
    for (int k = 0; k < 8; ++k) {
        const System& y = systems[k];
        const int x = 129 + 30 * k;
        if (y.rule == 0)
            FullRule(back, y.offLine != 0, y.status, x, 453);
        else if (y.rule == 1)
            DestroyedOnlyRule(back, y.offLine != 0, y.status, x, 453);
        else
            StrictRule(back, y.offLine != 0, y.status, x, 453);
    }
    int row = 8, port = 0, starboard = 0;
    for (int j = 0; j < kSearchlightMounts; ++j) {
        const SearchLight& l = s.searchlights[j];
        if (!l.present)
            continue;
        const bool isPort = l.side == 0;
        // The position follows the mount number, so a missing searchlight leaves a gap, while the
        // help rows stay consecutive. Mount 2 is at x 423 even if mount 1 is absent.
        const int x = 363 + 30 * j;
        Copy(back, kSystemCells, Rect { isPort ? 240 : 270, 0, isPort ? 270 : 300, 25 }, x, 449);
        // Holds how many lights of this side came earlier, so the first gets the plain name and a
        // later one the name with 2.
        const int seen = isPort ? port++ : starboard++;
        const char* name = isPort ? (seen == 0 ? "PORT SEARCHLIGHT" : "PORT 2 SEARCHLIGHT")
                                  : (seen == 0 ? "STARBOARD SEARCHLIGHT" : "STARBOARD 2 SEARCHLIGHT");
        SetHelpRow(HelpTableId::Context40Page6, row++, x, 449, x + 30, 474, name, 1);
        if (l.powerLost)
            Overlay(back, kOffLineOverlay, 369 + 30 * j, 453);
        if (l.status == -1) {
            Overlay(back, kDestroyedOverlay, 369 + 30 * j, 453);
        } else if (l.status > 0) {
            Overlay(back, kDamagedOverlay, 369 + 30 * j, 453);
            // Once per ship: the report would otherwise repeat on every frame.
            if (s.side >= 0 && s.side < 2 && s.index >= 0 && s.index < 14 && !searchlightWarned[s.side][s.index]) {
                searchlightWarned[s.side][s.index] = 1;
                platform::DebugOutput(
                    "WARNING: This Ship is returning a repair time for SearchLights Damage, and that's a NO NO!\n");
            }
        }
    }
}

void SingleStatusPanel::DrawLists(Ship& s, platform::Surface& back)
{
    BitMapFont& caption = ArielAlph10ptBlack_2;
    Text(back, caption, "Main Guns", 22, 375, 108, 391, '%');
    Text(back, caption, "Sec Guns", 22, 401, 108, 417, '%');
    Text(back, caption, "Torp Mounts", 22, 427, 108, 443, '%');
    Text(back, caption, "Systems", 22, 453, 108, 469, '%');
    char text[32];
    switch (subPage) {
    case 0: {
        struct Repair {
            int32_t status;
            Rect box;
        };
        // Propulsion has its time one line higher, at 429, because its percentage takes the line
        // at 441.
        const Repair repairs[5] = {
            { s.damageControlDamage, { 123, 441, 153, 447 } },
            { s.electricalDamage, { 154, 441, 184, 447 } },
            { s.steeringDamage, { 184, 441, 214, 447 } },
            { s.propulsionDamage, { 214, 429, 244, 435 } },
            { s.bridgeDamage, { 244, 441, 274, 447 } },
        };
        for (const Repair& r : repairs) {
            // A positive status is printed as a time in seconds; 0 and -1 have no time to show.
            if (r.status <= 0)
                continue;
            FormatMinutesSeconds(static_cast<float>(r.status), text, sizeof text);
            Text(back, ArielAlph8pt_3, text, r.box.left, r.box.top, r.box.right, r.box.bottom, '%');
        }
        std::snprintf(text, sizeof text, "%d%%", static_cast<int>(s.propulsionPercent));
        Text(back, ArielAlph8pt_3, text, 214, 441, 244, 447, '%');
        break;
    }
    case 3: {
        int c = 0;
        for (const TorpedoMount& m : s.torpedoMounts) {
            if (!m.present)
                continue;
            // Numbers run over the fitted mounts, matching the cell positions in DrawTorpedoPage.
            std::snprintf(text, sizeof text, "%d", c + 1);
            Text(back, NewBlack6pt_2, text, 125 + 53 * c, 429, 178 + 53 * c, 435, '%');
            ++c;
        }
        break;
    }
    case 2: {
        const int percent = StructurePercent(s);
        const int tertiary = s.ClassData().tertiaryGunCount;
        SecondaryCell cells[6];
        const int n = SecondaryCells(s, cells);
        for (int k = 0; k < n; ++k) {
            const SecondaryCell& cell = cells[k];
            if (cell.group >= 0) {
                const int count = s.secondaryMountCount[cell.group];
                // Prints working mounts over fitted ones, so a group of four with one destroyed
                // reads 3/4.
                std::snprintf(text, sizeof text, "%d/%d", count - DestroyedMounts(s, cell.group), count);
            } else if (cell.source == 212) {
                // Tertiary guns are estimated from structure with integer division: 8 guns at 73
                // percent give 584 / 100, shown as 5/8. Source 212 tells this cell from close
                // combat, since both have group -1.
                std::snprintf(text, sizeof text, "%d/%d", tertiary * percent / 100, tertiary);
            } else {
                std::snprintf(text, sizeof text, "%d%%", percent);
            }
            const int l = 146 + 53 * k;
            Text(back, NewBlack6pt_2, text, l, 407, l + 20, 413, '%');
        }
        break;
    }
    default:
        break;
    }
}

// Created on the first call and shared by all callers, so the open page and the cached profile are
// common to them.
SingleStatusPanel& TheSingleStatusPanel()
{
    static SingleStatusPanel panel;
    return panel;
}

} // namespace panels
