/*
 * Composes and places the data tags that label ships on the tactical map and in the 3D view. Each
 * frame DrawShipTags works out the tag area, gives ships in use a TAG, recomposes stale pictures
 * with TAG::Update, and enters the tags to show as cells. ArrangeCells then spreads the cells over
 * a grid and writes the final positions into the tags, where ToggleTagAt later looks for clicks.
 * Small tags are blitted first and at most one expanded tag over them. The grid, the cells and the
 * TAG objects are file-level state, which PlaceTags partly overwrites and ReleaseTags clears.
 */
#include "battleview/Tags.h"

#include "base/DataTables.h"
#include "base/Units.h"
#include "battle/GameWorld.h"
#include "battleview/Camera.h"
#include "battleview/CameraInternal.h"
#include "engine/BitMapFont.h"
#include "engine/Bitmap.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "platform/Log.h"
#include "scene/SPATIALOBJECT.h"
#include "scene/SceneServices.h"
#include "ships/Detection.h"
#include "ships/Ship.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The size of a small tag is also the pitch of the placement grid, so the two cannot be changed
// apart.
constexpr int kSmallWidth = 57;
constexpr int kSmallHeight = 35;
// The most tags one frame can place; EnterCell ignores further ones.
constexpr int kCells = 30;
constexpr uint16_t kBlack = 0;

// Pictures common to all tags. The rects start with usable sizes, which stay in force for hit
// tests when a bitmap cannot be loaded.
struct Shared {
    bool tried = false;
    bool ok = false;
    platform::Surface atlas;
    platform::Surface cleanBig;
    Rect smallRect { 0, 0, 87, 35 };
    Rect bigRect { 0, 0, 174, 70 };
};
Shared shared;

// Owns the tags by side and slot. Ship::tag is only a plain pointer into this table, so a slot
// must not be reset while its ship still points there.
std::unique_ptr<TAG> tags[2][kShipsPerSide];

// The wanted place is what the caller asked for, x and y are where the tag ends up, and column and
// row are the grid cell reserved for it.
struct Cell {
    int x = -1, y = -1, wantedX = -1, wantedY = -1, column = -1, row = -1;
    bool placed = false;
    bool bottomCentre = false;
    TAG* tag = nullptr;
};
Cell cells[kCells];
int usedCells = 0;
// Starts at 11 columns by 13 rows. DrawShipTags recalculates the grid only in the 3D view, so the
// map works with the last values set.
int gridColumns = 640 / kSmallWidth;
int gridRows = 480 / kSmallHeight;
int gridTop = 0;
int frameCounter = 0;
float refreshTimer = 0.0f;
// Set once a right press has been acted on and cleared when the button is up, so that one press
// toggles one time.
bool toggleLatch = false;
bool bigTagShown = false;

TagHost defaultHost;
TagHost* host = nullptr;

// Models of one class share their meshes, so the visual alone names no ship: the frame it was
// picked on decides where the pick gives one.
bool OwnsPick(const SPATIALOBJECT* model, const rm::PickRecord& pick)
{
    if (!model)
        return false;
    // A pick that carries a frame is settled by the frame alone; the shared visual is consulted
    // only when there is none.
    if (pick.frame)
        return std::find(model->partFrames.begin(), model->partFrames.end(), pick.frame) != model->partFrames.end();
    return model->OwnsVisual(pick.visual);
}

TagHost& Host()
{
    return host ? *host : defaultHost;
}

// The tag bitmaps through the engine's reader, as VKTLIB::LoadBMPSurface reads them.
bool LoadBitmap(const char* name, platform::Surface& out)
{
    std::unique_ptr<platform::Surface> loaded;
    int width = 0, height = 0;
    if (!BMPToDirectDrawSurface2(loaded, name, width, height) || !loaded)
        return false;
    out = std::move(*loaded);
    return true;
}

void LoadShared()
{
    // Set before the loading starts, so a failed load is not repeated for each new tag.
    // ReleaseTags clears it and allows another attempt.
    if (shared.tried)
        return;
    shared.tried = true;
    // Loaded only for its size; each TAG loads its own copy to draw on.
    platform::Surface small;
    if (LoadBitmap("DataTags\\SmallTag.bmp", small))
        shared.smallRect = Rect { 0, 0, small.Width(), small.Height() };
    else
        platform::DebugOutput("TAG::1\n");
    if (LoadBitmap("DataTags\\TagBase.bmp", shared.cleanBig))
        shared.bigRect = Rect { 0, 0, shared.cleanBig.Width(), shared.cleanBig.Height() };
    else
        platform::DebugOutput("TAG::2\n");
    // Only the atlas decides this flag, because Blit takes its pictures from nowhere else.
    shared.ok = LoadBitmap("DataTags\\Ships.bmp", shared.atlas);
    if (!shared.ok)
        platform::DebugOutput("TAG::3\n");
}

const GameWorld& W()
{
    return World();
}

// The player's selected ship while it is in the battle.
const Ship* Selected()
{
    // A ship that is sunk or has disengaged counts as no selection, which turns the ranges and
    // bearings into their placeholder texts.
    const Ship* s = SelectedShipSlot();
    return s && s->inUse && s->state != SHIPSTATE_SUNK && s->state != SHIPSTATE_DISENGAGED ? s : nullptr;
}

int Level(const Ship& ship)
{
    return DetectionLevel(&ship);
}

bool IsOwnSide(const Ship& ship)
{
    return ship.side == W().playerSide;
}

// Own for the items only the owner knows: in the division mode of a network battle an own-side
// ship held at contact level 1 or below counts as foreign.
bool IsOwnForDetails(const Ship& ship)
{
    if (!IsOwnSide(ship))
        return false;
    const GameWorld& w = W();
    // Level 2 or more restores the owner's view: an own-side ship at level 1 in that mode is
    // foreign, at level 2 it is own.
    return !(w.multiplayer && w.singleDivisionMode && Level(ship) <= 1);
}

const char* TypeText(const Ship& ship)
{
    static const char* const kTypeNames[kShipTypes] = { "BB", "BC", "CA", "CL", "DD", "TR" };
    return kTypeNames[ShipTypeColumn(ship.shipType)];
}

// Gives an empty string when no contact text can be made, so callers can print the result
// unchecked.
std::string ContactText(const Ship& ship, int level)
{
    const ContactShip contact { TypeText(ship), ship.name };
    char text[64] = {};
    if (!GetContactText(&contact, level, text, sizeof text))
        return std::string();
    return text;
}

int YardsBetween(const Ship& a, const Ship& b)
{
    Vec3 d = a.GetPosition() - b.GetPosition();
    // The distance includes the difference in height, and the fraction of a yard is dropped.
    return static_cast<int>(Length(d) * kYardsPerMetre);
}

// Copies a piece of the atlas with its key colour left out. A missing atlas gives false without a
// message, since LoadShared has already logged it; a failed copy logs the caller's text.
bool Blit(platform::Surface& dst, int x, int y, const Rect& src, const char* failure)
{
    if (!shared.ok)
        return false;
    bool ok = dst.BltFast(x, y, shared.atlas, &src, platform::BltKeySrc);
    if (!ok)
        platform::DebugOutput(failure);
    return ok;
}

// Indexed directly by Ship::state, so the order must match the state values and callers check the
// range of 0 to 4 first.
const char* kStateTexts[5] = { "NORMAL", "Sinking", "Sunk", "Out of Action", "Disengaged" };

// Leaves out mounts that are absent or have status -1, so the armament line shrinks as mounts are
// lost.
int TotalBarrels(const Turret* mounts, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (mounts[i].present && mounts[i].status != -1)
            n += mounts[i].GetBarrelCount();
    }
    return n;
}

// An unknown key gives an empty name, which leaves only the barrel count on the tag.
const char* GunName(const char* key)
{
    const GameWorld& w = W();
    int row = FindGun(w.guns, w.gunCount, key);
    return row >= 0 && row < w.gunCount ? w.guns[row].name : "";
}

} // namespace

// The host is not owned and must outlive its use here; null returns to the default host.
void SetTagHost(TagHost* h)
{
    host = h;
}

bool IsBigTagShown()
{
    return bigTagShown;
}

// The three bitmaps give this tag its own surfaces, which Update paints over. If one fails to
// load, Update returns at once and the tag is never marked up to date.
TAG::TAG()
{
    LoadShared();
    loaded = LoadBitmap("DataTags\\SmallTag.bmp", small) && LoadBitmap("DataTags\\TagBase.bmp", big)
        && LoadBitmap("DataTags\\ThirdTag.bmp", third);
}

// Redraws the three pictures from the ship's present state. The order matters: the name plate is
// finished except for its range, copied into the big tag, and only then given its range line.
void TAG::Update(const Ship& ship)
{
    if (!loaded)
        return;
    const GameWorld& w = W();
    const int level = Level(ship);
    const bool own = IsOwnSide(ship);
    const bool ownDetails = IsOwnForDetails(ship);
    const bool over = w.battleOver != 0;
    // Hides the bars of foreign ships under the damage restriction; the end of the battle lifts
    // it.
    const bool restricted = w.restrictedEnemyDamageInfo && !over && !ownDetails;
    const Ship* selected = Selected();
    // A range needs a second ship: the selected ship has none to itself, and both need a current
    // model.
    const bool haveRange = selected && selected != &ship && ship.GetCurrentLOD() && selected->GetCurrentLOD();
    const int type = ShipTypeColumn(ship.shipType);
    // Side and index are checked first, as they index the symbol table directly.
    radarContact = ship.side >= 0 && ship.side < 2 && ship.index >= 0 && ship.index < kShipsPerSide
        && w.tagRadarSymbol[ship.side][ship.index];
    char text[96];

    // 1. Small tag picture.
    small.Fill(kBlack);
    // Below level 2 the type is not given away: the tag shows a contact symbol, one for radar and
    // one for other contacts.
    if (level < 2) {
        if (radarContact)
            Blit(small, 16, 0, Rect { 188, 210, 212, 228 }, "TAG: UPDATE2\n");
        else
            Blit(small, 19, 0, Rect { 214, 210, 237, 228 }, "TAG: UPDATE2\n");
    } else {
        // The atlas has own ships in the first column, foreign ones at 87, and a row of 35 per
        // type. A foreign "DD", type 4, starts at 87, 140 and copies 88, 141 to 143, 174, without
        // the border.
        int x = own ? 0 : 87, y = type * 35;
        Blit(small, 1, 1, Rect { x + 1, y + 1, x + kSmallWidth - 1, y + kSmallHeight - 1 }, "TAG: UPDATE2\n");
    }
    // 2. Range; 3. name.
    if (haveRange) {
        snprintf(text, sizeof text, "%d", YardsBetween(*selected, ship));
        DrawTextInBox(small, ArielAlph6pt_2, text, 0, 24, 57, 32, 1, '%');
    }
    // The text follows the contact level: a plain word at 1, the contact text at 2, the ship's
    // name above that. At level 0 the small tag carries no name.
    std::string name = level == 1 ? "Contact" : level == 2 ? ContactText(ship, 2) : std::string(ship.name);
    if (level >= 1)
        DrawTextInBox(small, ArielAlph6pt_2, name.c_str(), 0, 17, 57, 24, 1, '%');

    // 4. The name plate.
    third.Fill(kBlack);
    if (level == 1)
        snprintf(text, sizeof text, "Contact");
    else if (level == 2)
        snprintf(text, sizeof text, "%s", ContactText(ship, 2).c_str());
    else
        snprintf(text, sizeof text, "%s %s", TypeText(ship), ship.name);
    DrawTextInBox(third, NewBlack6pt_2, text, 2, 4, 85, 13, 1, '%');
    // 5. State line.
    if ((over || Host().AllShipsShown()) && ship.state > 0 && ship.state <= 4) {
        // Under the restriction, and before the battle is over, only sinking and sunk are told;
        // other states stay hidden.
        bool show = !(w.restrictedEnemyDamageInfo && !over) || ship.state == SHIPSTATE_SINKING
            || ship.state == SHIPSTATE_SUNK;
        if (show)
            DrawTextInBox(third, NewBlack6pt_2, kStateTexts[ship.state], 2, 11, 85, 20, 1, '%');
    }
    // 6. Name plate picture.
    if (level == 1) {
        if (radarContact)
            Blit(third, 35, 14, Rect { 188, 210, 212, 228 }, "TAG: UPDATEx\n");
        else
            Blit(third, 32, 14, Rect { 214, 210, 237, 228 }, "TAG: UPDATEx\n");
    } else {
        // Plates lie side by side in the atlas: 174 foreign, 261 own, 435 own flagship, and 348
        // further on for sinking ships, so 522 foreign and 609 own. A sinking flagship uses the
        // ordinary sinking plate.
        int x = own ? 261 : 174;
        bool sinking = ship.state == SHIPSTATE_SINKING || ship.state == SHIPSTATE_SUNK;
        if (own && !sinking && ship.IsFlagship())
            x += 174;
        if (sinking)
            x += 348;
        int y = type * 35;
        Blit(third, 1, 1, Rect { x + 1, y + 1, x + 87 - 2, y + 35 - 1 }, "TAG: UPDATEx\n");
    }
    // 7. Status icons. The atlas also holds an "in smoke" icon (55-67), but no ship
    // state says a ship stands inside a smoke screen, so it is never drawn.
    struct Icon {
        bool shown;
        // Both columns belong to the icon, hence the + 1 where the source rect is built.
        int left, right;
    };
    const Icon icons[] = {
        { ship.makingSmoke != 0, 33, 43 },
        { ship.searchlightsOn != 0 || ship.illuminating != 0, 44, 54 },
        { ownDetails && ship.fallingBehind != 0, 22, 32 },
        { ownDetails && ship.steeringDamage > 0, 68, 83 },
        // A pending tactical-transport task: the troops the side must land.
        { ownDetails && ship.transportTask == 1, 3, 21 },
    };
    // Shown icons close up from the left with a gap of one pixel: the smoke icon, columns 33 to
    // 43, is 11 wide and moves x from 3 to 15.
    int x = 3;
    for (const Icon& icon : icons) {
        if (!icon.shown)
            continue;
        Blit(third, x, 10, Rect { icon.left, 219, icon.right + 1, 228 }, "TAG: UPDATEx\n");
        x += icon.right - icon.left + 2;
    }

    // 8. The big tag.
    Rect whole { 0, 0, big.Width(), big.Height() };
    // The clean base covers the previous composition; without it old bars and texts would show
    // through.
    if (!big.BltFast(0, 0, shared.cleanBig, &whole, 0))
        platform::DebugOutput("TAG: UPDATE1b\n");
    Rect plate { 0, 0, 87, 35 };
    big.BltFast(0, 0, third, &plate, platform::BltKeySrc);
    // 9. Target markers.
    int shift = own ? 0 : 30;
    // A target alone shows no marker: at least one mount of that battery must be present with a
    // status other than -1.
    bool mainIntact = false, secondaryIntact = false;
    for (const Turret& t : ship.mainTurrets)
        mainIntact = mainIntact || (t.present && t.status != -1);
    for (const auto& group : ship.secondaryMounts)
        for (const Turret& t : group)
            secondaryIntact = secondaryIntact || (t.present && t.status != -1);
    if ((ship.mainTargets[0] || ship.mainTargets[1]) && mainIntact)
        Blit(big, 91, 39, Rect { 88 + shift, 211, 118 + shift, 222 }, "TAG: UPDATE1b\n");
    if ((ship.secondaryTargets[0] || ship.secondaryTargets[1]) && secondaryIntact)
        Blit(big, 91, 53, Rect { 88 + shift, 222, 118 + shift, 228 }, "TAG: UPDATE1b\n");
    // 10. Range, bearing, heading.
    if (haveRange)
        snprintf(text, sizeof text, "RANGE: %d", YardsBetween(*selected, ship));
    else
        snprintf(text, sizeof text, "RANGE: N/A");
    DrawTextInBox(big, NewBlack6pt_2, text, 8, 40, 88, 49, 1, '$');
    if (haveRange) {
        // The vector runs from the selected ship to this one, so the bearing is as seen from the
        // selected ship.
        Vec3 d = ship.GetPosition() - selected->GetPosition();
        snprintf(text, sizeof text, "BEARING: %d", static_cast<int>(HeadingOfVector(d)) % 360);
    } else {
        snprintf(text, sizeof text, "BEARING: N/A");
    }
    DrawTextInBox(big, NewBlack6pt_2, text, 8, 48, 88, 56, 1, '$');
    // The selected ship shows no heading on its own tag, nor does a ship without a current model.
    if (ship.GetCurrentLOD() && &ship != selected)
        snprintf(text, sizeof text, "HEADING: %d", static_cast<int>(WrapAngle(ship.GetHeading())) % 360);
    else
        snprintf(text, sizeof text, "HEADING: N/A");
    DrawTextInBox(big, NewBlack6pt_2, text, 8, 55, 88, 63, 1, '$');
    // 11. Damage.
    const ShipClassData& c = ship.ClassData();
    if (level >= 2) {
        // A state other than normal comes before the damage grade, and before the restriction too.
        if (ship.state != SHIPSTATE_NORMAL && ship.state <= 4) {
            snprintf(text, sizeof text, "%s", kStateTexts[ship.state]);
        } else if (w.restrictedEnemyDamageInfo && !ownDetails) {
            snprintf(text, sizeof text, "Restricted Damage");
        } else {
            // The grade is the mean of the structure and flotation shares: 50% and 90% give 70,
            // which reads "Light Damage". A class with a zero total counts as whole.
            float s = c.hitPoints > 0.0f ? ship.structure / c.hitPoints : 1.0f;
            float f = c.floatPoints > 0.0f ? ship.flotation / c.floatPoints : 1.0f;
            int percent = static_cast<int>(std::lround((s + f) / 2.0f * 100.0f));
            snprintf(text, sizeof text, "%s",
                percent >= 100      ? "No Damage"
                    : percent >= 66 ? "Light Damage"
                    : percent >= 41 ? "Medium Damage"
                                    : "Heavy Damage");
        }
        DrawTextInBox(big, NewBlack6pt_2, text, 92, 59, 158, 68, 1, '$');
    }
    // 12. Speed.
    if (own || over) {
        // The top speed is given only for own ships or after the battle; foreign ships show just
        // their present speed.
        float top = ship.GetMaxSpeed(nullptr, false);
        snprintf(text, sizeof text, "%d/%d knots", static_cast<int>(ship.speed * kMsToKnots),
            static_cast<int>(top * kMsToKnots));
    } else {
        snprintf(text, sizeof text, "%d/--  Knots", static_cast<int>(ship.speed * kMsToKnots));
    }
    DrawTextInBox(big, NewBlack6pt_2, text, 88, 18, 138, 27, 1, '$');
    // 13. Bars and armament.
    if (level >= 3 || over) {
        if (!restricted) {
            // Structure loss in steps of 2%, drawn as rows of ten cells of 3 x 3 pixels over the
            // bar. With 53% left the loss is 47 / 2 = 23: two full rows, then 9 pixels of the
            // third.
            int loss = c.hitPoints > 0.0f
                ? static_cast<int>(std::lround((1.0f - ship.structure / c.hitPoints) * 100.0f)) / 2
                : 0;
            // Keeps the rects inside the bar's five rows when the structure is below zero or above
            // the class total.
            loss = std::clamp(loss, 0, 50);
            int tens = loss / 10;
            if (tens > 0)
                Blit(big, 139, 3, Rect { 148, 211, 179, 211 + 3 * tens }, "TAG: UPDATE1b\n");
            if (loss % 10 > 0)
                Blit(big, 139, 3 + 3 * tens, Rect { 148, 211, 148 + (loss % 10) * 3, 214 }, "TAG: UPDATE1b\n");
            // Flotation in steps of 5%, where the strip covers the lost part. At 50% there are 10
            // units and the strip is 30 pixels long; at 20 units nothing is drawn, and a sunk ship
            // gets the full 60.
            int units = c.floatPoints > 0.0f && ship.state != SHIPSTATE_SUNK
                ? static_cast<int>(std::lround(ship.flotation / c.floatPoints * 100.0f)) / 5
                : 0;
            units = std::clamp(units, 0, 20);
            if (68 - 3 * units > 8)
                Blit(big, 109, 28, Rect { 8, 211, 68 - 3 * units, 213 }, "TAG: UPDATE1b\n");
            // Three pixels for each fire, with the bar full at ten.
            int fire = std::min(ship.fireCount, 10);
            if (ship.state != SHIPSTATE_SUNK && fire > 0)
                Blit(big, 140, 21, Rect { 57, 215, 57 + 3 * fire, 219 }, "TAG: UPDATE1b\n");
        }
        // Column 5 is "TR" in TypeText; those ships show "None" for both batteries whatever mounts
        // they have.
        bool transport = type == 5;
        int barrels = TotalBarrels(ship.mainTurrets, kMainTurretSlots);
        if (transport)
            snprintf(text, sizeof text, "None");
        else
            snprintf(text, sizeof text, "%dX %s", barrels, GunName(c.mainGunKey));
        DrawTextInBox(big, NewBlack6pt_2, text, 88, 3, 139, 12, 1, '$');
        int secondary = 0;
        for (const auto& group : ship.secondaryMounts)
            secondary += TotalBarrels(group, kSecondaryMountsPerSide);
        if (transport || secondary == 0)
            snprintf(text, sizeof text, "None");
        else
            snprintf(text, sizeof text, "%dX %s", secondary, GunName(c.secondaryGunKey));
        DrawTextInBox(big, NewBlack6pt_2, text, 88, 10, 139, 19, 1, '$');
    }
    // 14. Targeting pips: the player's ships aiming at this one.
    int n = 0;
    for (int i = 0; i < w.shipCount[w.playerSide] && i < kShipsPerSide; ++i) {
        const Ship* s = w.ships[w.playerSide][i];
        // A ship counts once even if several of its target slots point here.
        if (s && s->inUse
            && (s->mainTargets[0] == &ship || s->mainTargets[1] == &ship || s->secondaryTargets[0] == &ship
                || s->secondaryTargets[1] == &ship))
            ++n;
    }
    n = std::min(n, 8);
    // A single ship aiming here draws no pips. From two up, each pip is 5 pixels high in columns
    // of four: six ships give 20 pixels in the first column and 10 in the second.
    if (n >= 2) {
        int p = std::min(n, 4);
        Blit(big, 126, 39, Rect { 238, 210, 256, 210 + 5 * p }, "TAG: UPDATE1b\n");
        if (n > 4)
            Blit(big, 146, 39, Rect { 238, 210, 256, 210 + 5 * (n - 4) }, "TAG: UPDATE1b\n");
    }
    // 15. Range on the name plate.
    if (haveRange)
        snprintf(text, sizeof text, "%d", YardsBetween(*selected, ship));
    else
        snprintf(text, sizeof text, "---");
    // Written after the plate was copied into the big tag, which has its own range line and must
    // not get this one too.
    DrawTextInBox(third, NewBlack6pt_2, text, 2, 12, 85, 21, 1, '%');
    upToDate = true;
}

// Picks the picture by number: 1 small, 2 big, 3 name plate. Another number is logged and treated
// as 1; false means the surface is invalid or the copy failed.
bool TAG::BltTag(platform::Surface& destination, int x, int y, int which)
{
    if (which < 1 || which > 3) {
        platform::DebugOutput("ERROR: TAG::BltTag() - Invalid surface num (valid range is 1..3)");
        which = 1;
    }
    platform::Surface& s = which == 1 ? small : which == 2 ? big : third;
    if (!s.IsValid())
        return false;
    return destination.BltFast(x, y, s, nullptr, platform::BltKeySrc);
}

TAG* TagOf(Ship& ship)
{
    if (ship.side < 0 || ship.side > 1 || ship.index < 0 || ship.index >= kShipsPerSide)
        return nullptr;
    std::unique_ptr<TAG>& slot = tags[ship.side][ship.index];
    // The pointer is compared but not followed, so a different ship taking over a slot, or a stale
    // pointer, simply gets a new TAG. The slot's old tag is destroyed here.
    if (!ship.tag || ship.tag != slot.get()) {
        slot = std::make_unique<TAG>();
        ship.tag = slot.get();
    }
    return slot.get();
}

// Pointers in the ships are cleared before their tags are destroyed. The cells are dropped as
// well, since they hold tag pointers, and the shared pictures load again with the next TAG.
void ReleaseTags()
{
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            if (Ship* s = w.ships[side][i]; s && s->tag == tags[side][i].get())
                s->tag = nullptr;
            tags[side][i].reset();
        }
    }
    shared = Shared {};
    usedCells = 0;
}

int TagCellCount()
{
    return usedCells;
}

// The index is not checked; it must lie from 0 to TagCellCount() - 1.
TagCellInfo TagCell(int index)
{
    const Cell& c = cells[index];
    return TagCellInfo { c.x, c.y, c.column, c.row, c.bottomCentre, c.tag };
}

int TagGridTop()
{
    return gridTop;
}

namespace {

// Cells not yet placed are skipped, so during the first pass of ArrangeCells a tag avoids only
// those handled before it.
bool CellTaken(int column, int row)
{
    for (int i = 0; i < usedCells; ++i) {
        if (cells[i].placed && cells[i].column == column && cells[i].row == row)
            return true;
    }
    return false;
}

void PlaceCell(Cell& c, int column, int row)
{
    c.column = column;
    c.row = row;
    // Columns count from the left edge of the screen and rows from gridTop, so only y carries an
    // offset.
    c.x = column * kSmallWidth;
    c.y = row * kSmallHeight + gridTop;
    c.placed = true;
}

int RoundHalfUp(float v)
{
    return static_cast<int>(std::floor(v + 0.5f));
}

// Reserves a grid cell for one tag and sets its position. Ordinary tags want the nearest cell and
// spiral outward when it is taken; bottom-centre tags ignore their wanted place and search from
// the bottom row.
void FindFreeTagCell(Cell& c)
{
    // A wanted x of 100 is 1.75 cells and goes to column 2.
    int column = RoundHalfUp(static_cast<float>(c.wantedX) / kSmallWidth);
    int row = RoundHalfUp(static_cast<float>(c.wantedY - gridTop) / kSmallHeight);
    if (c.bottomCentre) {
        int middle = gridColumns / 2;
        int half = (gridColumns + 1) / 2;
        // Fills the bottom row outward from the middle before moving up. With 11 columns the order
        // is 5, 6, 4, 7, 3 and so on.
        for (int r = gridRows - 1; r >= 0; --r) {
            for (int d = 0; d < half; ++d) {
                for (int col : { middle + d, middle - d }) {
                    if (col >= 0 && col < gridColumns && !CellTaken(col, r)) {
                        PlaceCell(c, col, r);
                        return;
                    }
                }
            }
        }
        // With every tried cell taken, the tag goes to the middle of the bottom row on top of what
        // is there.
        PlaceCell(c, middle, std::max(gridRows - 1, 0));
        return;
    }
    if (!CellTaken(column, row)) {
        PlaceCell(c, column, row);
        return;
    }
    // A square spiral: up, right, down, left, the run growing after every second run.
    static const int kSteps[4][2] = { { 0, -1 }, { 1, 0 }, { 0, 1 }, { -1, 0 } };
    // The runs have lengths 1, 1, 2, 2, 3, 3 and so on. Steps outside the grid are still walked,
    // since the spiral may come back in; 100 runs end it at length 50.
    int col = column, r = row, length = 1;
    for (int run = 0; run < 100; ++run) {
        const int* step = kSteps[run % 4];
        for (int k = 0; k < length; ++k) {
            col += step[0];
            r += step[1];
            if (col >= 0 && col < gridColumns && r >= 0 && r < gridRows && !CellTaken(col, r)) {
                PlaceCell(c, col, r);
                return;
            }
        }
        if (run % 2 == 1)
            ++length;
    }
    platform::DebugOutput("Warning, could not get a grid\n");
    // The tag is still shown, at its wanted cell, even though another may be there.
    PlaceCell(c, column, row);
}

// Tests the corners of each tag against the other, which is enough as both have the same size.
// Edges count, so two tags exactly 57 apart in x on the same row overlap.
bool Overlap(int ax, int ay, int bx, int by)
{
    auto inside = [](int x, int y, int left, int top) {
        return x >= left && x <= left + kSmallWidth && y >= top && y <= top + kSmallHeight;
    };
    const int corners[4][2] = { { 0, 0 }, { kSmallWidth, 0 }, { 0, kSmallHeight }, { kSmallWidth, kSmallHeight } };
    for (const auto& k : corners) {
        if (inside(ax + k[0], ay + k[1], bx, by) || inside(bx + k[0], by + k[1], ax, ay))
            return true;
    }
    return false;
}

void EnterCell(TAG* tag, int x, int y, bool bottomCentre)
{
    if (usedCells >= kCells)
        return;
    Cell& c = cells[usedCells++];
    // Clears the previous frame's values, above all the placed flag that CellTaken relies on.
    c = Cell {};
    c.x = c.wantedX = x;
    c.y = c.wantedY = y;
    c.tag = tag;
    c.bottomCentre = bottomCentre;
}

// Every used cell to a free grid cell, then back to its wanted place where nothing is in the way.
void ArrangeCells()
{
    // All tags need a grid cell before any moves back, because the second pass compares each
    // wanted place with the positions of the others.
    for (int i = 0; i < usedCells; ++i)
        FindFreeTagCell(cells[i]);
    for (int i = 0; i < usedCells; ++i) {
        Cell& c = cells[i];
        if (!c.bottomCentre) {
            // A tag wanted at x 581 or beyond would reach the right screen edge, so it keeps its
            // grid place.
            bool blocked = c.wantedX >= 640 - 59;
            // Compares with where the others are now, some of which may already have moved back,
            // so earlier cells have priority.
            for (int k = 0; k < usedCells && !blocked; ++k)
                blocked = k != i && Overlap(c.wantedX, c.wantedY, cells[k].x, cells[k].y);
            if (!blocked) {
                c.x = c.wantedX;
                c.y = c.wantedY;
            }
        }
        // PlaceTags enters cells without a tag; otherwise the result is stored for the hit test in
        // ToggleTagAt.
        if (c.tag) {
            c.tag->screenX = c.x;
            c.tag->screenY = c.y;
        }
    }
}

void CollapseAll()
{
    for (auto& side : tags)
        for (auto& t : side)
            if (t)
                t->expanded = false;
}

} // namespace

// Runs once per frame, with dt in seconds. The steps depend on their order: tags must exist and be
// composed before cells are entered, and hover and expansion are settled before anything is drawn.
void DrawShipTags(platform::Surface& backBuffer, float dt, int cursorX, int cursorY)
{
    GameWorld& w = World();
    TagHost& h = Host();
    const bool onMap = w.mapShown != 0;
    // Runs from 0 to 100 and wraps; the steps marked % 12 run at 0, 12 and so on up to 96.
    frameCounter = frameCounter + 1 > 100 ? 0 : frameCounter + 1;
    usedCells = 0;
    bigTagShown = false;

    // 2. The tag area and the grid.
    const rm::Viewport* vp = Services().viewport;
    Rect area { 0, 0, 640, 480 };
    if (onMap)
        area = Rect { 0, 0, 577, 324 };
    else if (vp)
        area = Rect { vp->X(), vp->Y(), vp->X() + vp->Width(), vp->Y() + vp->Height() };
    if (!onMap) {
        int horizon = area.top;
        if (const CAMERA* c = CameraListHead(); c && vp) {
            Vec3 eye = c->GetPosition();
            // A point at height 0, 25000 units ahead of the camera, stands in for the horizon. The
            // 12 pixels taken off place the top of the grid slightly above it.
            Vec3 ahead = eye + UnitOfHeading(c->GetHeading()) * 25000.0f;
            ahead.y = 0.0f;
            rm::Vec4 p;
            if (vp->Transform(ahead, p) && p.z > 0.0f && p.w != 0.0f) {
                int y = static_cast<int>(p.y / p.w) + vp->Y() - 12;
                // A horizon that leaves fewer than 50 pixels below it is not used, and the grid
                // starts at the top of the area.
                if (y >= 0 && y <= area.bottom - 50)
                    horizon = y;
            }
        }
        gridTop = horizon;
        area.top = std::max(area.top, horizon);
        int width = area.right - area.left;
        const CAMERA* c = CameraListHead();
        if (c && c->panelShown) {
            // An open camera panel takes 56 pixels: a 640-wide view has 584 left, which makes 10
            // columns.
            width -= 56;
            area.right -= 56;
        }
        // At least one column and one row remain, so the cell search has somewhere to go in a tiny
        // view.
        gridColumns = std::max(width / kSmallWidth, 1);
        gridRows = std::max((area.bottom - area.top) / kSmallHeight, 1);
    }
    // 3. Recompose all once a second.
    refreshTimer -= dt;
    const bool recompose = refreshTimer < 0.0f;
    if (recompose)
        refreshTimer = 1.0f;
    // 5. Every ship has its tag.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (!s || !s->inUse)
                continue;
            TAG* t = TagOf(*s);
            if (TakeTagRequest(side, i))
                t->forced = true;
            // A new tag is composed straight away; the others wait for the common refresh.
            if (t && (!t->upToDate || recompose))
                t->Update(*s);
        }
    }
    const bool right = h.RightButtonDown();
    // 6. Hover times run out.
    for (auto& side : tags) {
        for (auto& t : side) {
            if (!t)
                continue;
            t->hoverTime -= dt;
            // The end is checked only on the frames that also pick, and the pick below can renew
            // the hover in the same frame. An expanded tag stays while the right button is held.
            if (t->hoverTime < 0.0f && frameCounter % 12 == 0 && !(right && t->expanded))
                t->hovered = false;
        }
    }
    // 7.
    if (!right) {
        // With the button up, the next press may toggle again and any expanded tag closes.
        toggleLatch = false;
        CollapseAll();
    }
    if (onMap) {
        // 8. Only the ship under the cursor, beside the cursor.
        bool expandedOne = false;
        for (int side = 0; side < 2; ++side) {
            bool found = false;
            for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
                Ship* s = w.ships[side][i];
                if (!s || !s->inUse || Level(*s) <= 0 || !s->tag)
                    continue;
                found = true;
                TAG* t = s->tag;
                t->expanded = false;
                Vec3 p = s->GetPosition();
                int mx = static_cast<int>((p.x - w.mapCentreX) / w.metresPerPixel) + 288;
                int my = static_cast<int>(-(p.z - w.mapCentreZ) / w.metresPerPixel) + 162;
                int dx = cursorX - mx, dy = cursorY - my;
                // The cursor must be less than 10 pixels from the ship: offsets of 6 and 8 give
                // exactly 100 and miss.
                if (dx * dx + dy * dy >= 100)
                    continue;
                // In the right half the tag goes to the left of the cursor, so that it stays on
                // the map.
                int x = cursorX > 288 ? cursorX - 90 : cursorX + 3;
                // Ships close together can all lie under the cursor, but only the first becomes
                // the big tag.
                if (right && !expandedOne) {
                    t->expanded = true;
                    expandedOne = true;
                }
                EnterCell(t, x, cursorY, false);
            }
            if (found)
                break;
        }
    } else {
        // 9.1 The ship under the cursor, every twelfth frame.
        if (frameCounter % 12 == 0 && !h.ShipPopupHoldsRightButton()) {
            if (Ship* picked = GetPickedShip3d(cursorX, cursorY); picked && picked->tag) {
                TAG* t = picked->tag;
                t->hovered = true;
                // Outlasts the gap between picks at ordinary frame rates: 12 frames at 60 per
                // second take 0.2 seconds.
                t->hoverTime = 0.5f;
                t->expanded = false;
                if (right) {
                    t->expanded = true;
                    // This press has already opened the tag; without the latch ToggleTagAt could
                    // close it again.
                    toggleLatch = true;
                } else {
                    toggleLatch = false;
                    CollapseAll();
                }
            }
        }
        const int mode = w.dataTagMode;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
                Ship* s = w.ships[side][i];
                if (!s || !s->inUse || Level(*s) <= 0 || !s->tag)
                    continue;
                TAG* t = s->tag;
                // Mode 1 shows every detected ship and mode 2 adds the foreign ones; in other
                // modes a tag needs a request or the cursor.
                bool show = mode == 1 || t->forced || t->hovered;
                if (mode == 2 && !IsOwnForDetails(*s))
                    show = true;
                if (!show)
                    continue;
                // 9.3 Project the ship.
                rm::Vec4 p;
                // A w above zero means the ship is in front of the camera and makes the division
                // below valid.
                bool front = vp && vp->Transform(s->GetPosition(), p) && p.w > 0.0f;
                if (front) {
                    int px = static_cast<int>(p.x / p.w) + vp->X();
                    int py = static_cast<int>(p.y / p.w) + vp->Y();
                    // The tag stands off to the outer side of the ship: px = 200 gives 200 - 40 -
                    // 28 = 132, and from 280 on it goes to the right.
                    int x = (px < 280 ? px - 40 : px + 40) - kSmallWidth / 2;
                    int y = py - 20 - kSmallHeight / 2;
                    // The inner max keeps the upper bound from falling below the lower one, which
                    // std::clamp requires, when the area is narrower than a tag.
                    x = std::clamp(x, area.left, std::max(area.left, area.right - kSmallWidth));
                    y = std::clamp(y, area.top, std::max(area.top, area.bottom - kSmallHeight));
                    EnterCell(t, x, y, false);
                } else {
                    int x = std::clamp(gridColumns / 2 * kSmallWidth, area.left, area.right);
                    int y = std::clamp(gridRows / 2 * kSmallHeight, area.top, area.bottom);
                    // A ship that cannot be projected still gets its tag, gathered with others at
                    // the bottom centre.
                    EnterCell(t, x, y, true);
                }
            }
        }
    }
    ArrangeCells();
    // 12. Small tags.
    for (int i = 0; i < usedCells; ++i) {
        TAG* t = cells[i].tag;
        // An expanded tag is left out here because the big picture takes its place below.
        if (t->expanded || !t->small.IsValid())
            continue;
        // The small tag is drawn 1:1 into its 57 x 35 cell.
        Rect from { 0, 0, std::min(t->small.Width(), kSmallWidth), std::min(t->small.Height(), kSmallHeight) };
        backBuffer.BltFast(cells[i].x, cells[i].y, t->small, &from, platform::BltKeySrc);
    }
    // 13. The big tag.
    for (int i = 0; i < usedCells; ++i) {
        TAG* t = cells[i].tag;
        if (!t->expanded)
            continue;
        bigTagShown = true;
        int x = std::max(cells[i].x, area.left);
        int y = std::max(cells[i].y, area.top);
        // Keeps the right and bottom edges inside the area: on the map, 577 wide, x is at most
        // 396.
        x = std::min(x, area.right - 10 - 171);
        y = std::min(y, area.bottom - 2 - 70);
        platform::DebugPrintf("Drawing secondary tag at {%d,%d}\n", x, y);
        if (t->big.IsValid())
            backBuffer.BltFast(x, y, t->big, nullptr, 0);
        break;
    }
    // 14.
    for (auto& side : tags)
        for (auto& t : side)
            if (t)
                t->forced = false;
}

// Acts on the positions and sizes of the last drawn frame. A click on a tag flips it and closes
// the others; a click elsewhere closes the one that is open.
void ToggleTagAt(int x, int y)
{
    if (toggleLatch)
        return;
    // Set even when the popup has the button, so this press stays used up until the button is
    // released.
    toggleLatch = true;
    TagHost& h = Host();
    if (h.ShipPopupHoldsRightButton())
        return;
    bool changed = false;
    const GameWorld& w = World();
    for (int side = 0; side < 2 && !changed; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            if (!s || !s->tag)
                continue;
            TAG* t = s->tag;
            // The area that takes the click follows the picture now shown, so an expanded tag can
            // be closed anywhere on it.
            const Rect& r = t->expanded ? shared.bigRect : shared.smallRect;
            int w0 = r.right - r.left, h0 = r.bottom - r.top;
            if (x >= t->screenX && x <= t->screenX + w0 && y >= t->screenY && y <= t->screenY + h0) {
                // Read before CollapseAll, which clears it; otherwise a click on the open tag
                // would open it again.
                bool was = t->expanded;
                CollapseAll();
                t->expanded = !was;
                h.PlayMenuSelectSound();
                changed = true;
                break;
            }
        }
    }
    if (!changed) {
        for (auto& side : tags) {
            for (auto& t : side) {
                if (t && t->expanded && !changed) {
                    t->expanded = false;
                    h.PlayMenuSelectSound();
                    changed = true;
                }
            }
        }
    }
    // Set only when a tag took the click; the host returns a reference, so this writes its own
    // value.
    if (changed)
        h.RightClickHoldOff() = 1.0f;
}

// Looks only at the first pick record, so whatever comes first hides a ship listed behind it. Null
// stands for no viewport, a failed pick or no matching ship.
Ship* GetPickedShip3d(int x, int y)
{
    const rm::Viewport* vp = Services().viewport;
    if (!vp)
        return nullptr;
    std::vector<rm::PickRecord> picks;
    if (!vp->Pick(x, y, picks)) {
        platform::DebugOutput("GetPickedShip3d: Pick returned error.\n");
        return nullptr;
    }
    if (picks.empty() || !picks[0].visual)
        return nullptr;
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (!s || !s->inUse || s->state == SHIPSTATE_SUNK || s->state == SHIPSTATE_DISENGAGED)
                continue;
            // The cast gives null for a missing model or one of another type, and OwnsPick then
            // answers false.
            const auto* model = dynamic_cast<const SPATIALOBJECT*>(s->GetCurrentLOD());
            if (OwnsPick(model, picks[0]))
                return s;
        }
    }
    return nullptr;
}

// Unlike GetPickedShip3d it accepts any record in the list, so a ship behind something else is
// still found, and the lowest index wins. kShipsPerSide means none.
int PickShipIndex(int x, int y, int side)
{
    const rm::Viewport* vp = Services().viewport;
    std::vector<rm::PickRecord> picks;
    if (!vp || side < 0 || side > 1 || !vp->Pick(x, y, picks) || picks.empty())
        return kShipsPerSide;
    const GameWorld& w = World();
    for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
        const Ship* s = w.ships[side][i];
        if (!s || !s->inUse || s->state == SHIPSTATE_SUNK || s->state == SHIPSTATE_DISENGAGED)
            continue;
        const auto* model = dynamic_cast<const SPATIALOBJECT*>(s->GetCurrentLOD());
        for (const rm::PickRecord& pick : picks) {
            if (OwnsPick(model, pick))
                return i;
        }
    }
    return kShipsPerSide;
}

// Runs the same layout on bare positions, without ships or drawing. It overwrites the grid and the
// cells in use, so TagCell and TagGridTop afterwards describe this layout.
void PlaceTags(TagPlacement* placements, int count, int columns, int rows, int top)
{
    gridColumns = std::max(columns, 1);
    gridRows = std::max(rows, 1);
    gridTop = top;
    usedCells = 0;
    for (int i = 0; i < count; ++i)
        EnterCell(nullptr, placements[i].wantedX, placements[i].wantedY, placements[i].bottomCentre);
    ArrangeCells();
    // Placements beyond the cell limit were not entered and keep the x and y they came with.
    for (int i = 0; i < count && i < usedCells; ++i) {
        placements[i].x = cells[i].x;
        placements[i].y = cells[i].y;
    }
}
