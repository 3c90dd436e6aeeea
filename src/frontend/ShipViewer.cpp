/*
 * Runs the viewer's own frame loop, turns keys and mouse presses into one set of command codes,
 * and draws the ship-class panel. Each frame reads the input, carries out the commands on the
 * shared state, renders the 3D band when that mode is on, then lays the panel bitmap, lit buttons
 * and class data over it. A change of class, mode or camouflage goes through SelectClass, which
 * reloads the picture, the model and the name count together. BeginViewer must succeed before any
 * frame is run, and EndViewer then gives back the scene, the bitmaps and the help context.
 */
#include "frontend/ShipViewer.h"

#include "battle/GameWorld.h"
#include "engine/BitMapFont.h"
#include "engine/Bitmap.h"
#include "engine/Input.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "frontend/FrontEnd.h"
#include "platform/KeyCodes.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Video.h"
#include "ships/TorpedoData.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace shipviewer {
namespace {

// One row for each ship; rows of the same class repeat the key, and underscores in the name stand
// for blanks until NameOf replaces them.
struct HistoricalShipName {
    const char* classKey;
    const char* name;
};

const HistoricalShipName kHistoricalShipNames[] = {
#include "HistoricalShipNames.inc"
};
constexpr int kNameRows = static_cast<int>(sizeof kHistoricalShipNames / sizeof kHistoricalShipNames[0]);

// Screen rectangle and the command code it gives. The codes are the ones DoCommand switches on, so
// a button and its key share a number.
struct HotRect {
    int code;
    Rect rect;
};

// Both edges of a rectangle count as inside, so neighbours must not share a coordinate: 20 ends at
// y 266 and 19 begins at y 267.
const HotRect kHotRects[20] = {
    { 1, { 10, 248, 67, 286 } },
    { 2, { 71, 248, 128, 286 } },
    { 3, { 609, 277, 622, 294 } },
    { 4, { 562, 277, 577, 294 } },
    { 5, { 583, 300, 600, 314 } },
    { 6, { 583, 256, 600, 273 } },
    { 7, { 552, 248, 566, 260 } },
    { 8, { 618, 248, 636, 260 } },
    { 9, { 162, 248, 199, 285 } },
    { 10, { 205, 248, 242, 285 } },
    { 11, { 246, 248, 283, 285 } },
    { 12, { 289, 248, 326, 285 } },
    { 13, { 606, 4, 620, 23 } },
    { 14, { 448, 248, 485, 285 } },
    { 15, { 364, 248, 401, 285 } },
    { 16, { 406, 248, 443, 285 } },
    { 17, { 605, 400, 620, 411 } },
    { 18, { 605, 450, 620, 460 } },
    { 19, { 490, 267, 527, 285 } },
    { 20, { 490, 248, 527, 266 } },
};

// Tested in this order; a later key down replaces an earlier one.
struct KeyCode {
    int key;
    int code;
};
// Codes up to 20 also have a hot rectangle; those from 24 on can be reached from the keyboard
// only.
const KeyCode kKeys[] = {
    { platform::DIK_ESCAPE, 13 },
    { platform::DIK_ADD, 7 },
    { platform::DIK_SUBTRACT, 8 },
    { platform::DIK_PRIOR, 19 },
    { platform::DIK_NEXT, 20 },
    { platform::DIK_UP, 6 },
    { platform::DIK_DOWN, 5 },
    { platform::DIK_LEFT, 4 },
    { platform::DIK_RIGHT, 3 },
    { platform::DIK_1, 24 },
    { platform::DIK_2, 25 },
    { platform::DIK_3, 26 },
    { platform::DIK_4, 27 },
    { platform::DIK_5, 28 },
    { platform::DIK_6, 29 },
    { platform::DIK_7, 30 },
    { platform::DIK_8, 31 },
    { platform::DIK_A, 33 },
    { platform::DIK_F, 38 },
    { platform::DIK_G, 39 },
    { platform::DIK_W, 55 },
    { platform::DIK_SYSRQ, 58 },
    { platform::DIK_F1, 1 },
    { platform::DIK_F2, 2 },
    { platform::DIK_F3, 9 },
    { platform::DIK_F4, 10 },
    { platform::DIK_F5, 11 },
    { platform::DIK_F6, 12 },
    { platform::DIK_F7, 15 },
    { platform::DIK_F8, 16 },
    { platform::DIK_F9, 14 },
};

// Indexed like State::navyEnabled and the filter commands 9 to 12, so the order of all three must
// change together.
const char* const kNavyTexts[4] = { "USN", "RN", "KM", "IJN" };

// One viewer at a time: the state, both bitmaps and the font are shared by every function here,
// and the scene code reaches the state through ViewerState.
State state;
platform::Surface base;
platform::Surface picture;
BitMapFont viewerFont;

// The row points into the world's class table and is not owned here. Null when the index lies
// outside the table, which the callers test.
const ShipClassData* CurrentClass()
{
    const GameWorld& w = World();
    if (state.classIndex < 0 || state.classIndex >= w.shipClassCount)
        return nullptr;
    return &w.shipClasses[state.classIndex];
}

// A class takes part in stepping when its navy's filter is on and its type text begins with B, C,
// D or T. The row must be valid, since it is not checked here.
bool Accepted(int row)
{
    const ShipClassData& c = World().shipClasses[row];
    bool navy = false;
    for (int n = 0; n < 4; ++n)
        navy = navy || (state.navyEnabled[n] && std::strcmp(c.navy, kNavyTexts[n]) == 0);
    const char t = c.typeName[0];
    return navy && (t == 'B' || t == 'C' || t == 'D' || t == 'T');
}

// Walks the table in one direction, wrapping at both ends, to the next accepted class. The walk
// comes round to the starting row, so a sole accepted class is chosen again; when no class is
// accepted the index stays as it was.
void Step(int direction)
{
    const int count = World().shipClassCount;
    if (count <= 0)
        return;
    int row = state.classIndex;
    for (int tries = 0; tries < count + 1; ++tries) {
        // Adding the count keeps the remainder from going negative: from row 0 of 5, a step of -1
        // gives (0 - 1 + 5) % 5 = 4.
        row = (row + direction + count) % count;
        if (Accepted(row)) {
            state.classIndex = row;
            return;
        }
    }
}

// Copies a source rectangle unscaled to (x, y), leaving out the colour-key pixels when keyed. A
// bitmap that failed to load is skipped, so the rest of the panel still draws.
void Blit(platform::Surface& back, const platform::Surface& source, const Rect& src, int x, int y, bool keyed)
{
    if (!source.IsValid())
        return;
    Rect dst { x, y, x + (src.right - src.left), y + (src.bottom - src.top) };
    back.Blt(&dst, source, &src, keyed ? static_cast<uint32_t>(platform::BltKeySrc) : 0u);
}

void Text(platform::Surface& back, BitMapFont& font, const char* text, int l, int t, int r, int b, char align)
{
    DrawTextInBox(back, font, text, l, t, r, b, 1, align);
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Thousands(int value)
{
    char text[32];
    FormatThousands(value, text, sizeof text);
    return text;
}

std::string Whole(float value)
{
    char text[32];
    FormatFloat(value, 0, text, sizeof text);
    return text;
}

// Looks the key up in the world's gun table; null when no row matches. The text belongs to that
// table.
const char* GunName(const char* key)
{
    const GameWorld& w = World();
    const int row = FindGun(w.guns, w.gunCount, key);
    return row >= 0 ? w.guns[row].name : nullptr;
}

void GunLine(platform::Surface& back, int count, const char* key, int top)
{
    const char* name = GunName(key);
    // A key that names no gun draws no line rather than a count without a gun.
    if (!name)
        return;
    const std::string line = std::to_string(count) + " X " + Upper(name);
    Text(back, NewBlack12pt_2, line.c_str(), 58, top, 158, top + 17, '%');
}

// Writes one row of three ammunition counts, 29 pixels apart, starting at x 224. The second
// magazine is optional and is added to the first, so 100 and 80 show as 180.
void Counts(platform::Surface& back, const int* magazineA, const int* magazineB, int top)
{
    // Magazine rows hold armour-piercing, common and high-explosive counts.
    for (int k = 0; k < 3; ++k) {
        const int total = magazineA[k] + (magazineB ? magazineB[k] : 0);
        const int left = 224 + 29 * k;
        Text(back, ArielAlph8pt_3, std::to_string(total).c_str(), left, top, left + 21, top + 7, '%');
    }
}

// Writes the class data over the panel, so it has to run after the base bitmap is drawn.
void DrawTexts(platform::Surface& back, const ShipClassData& c)
{
    // These three figures lie at y 131 to 199, inside the band that the 3D view fills in the other
    // mode, so they belong to the profile picture alone.
    if (state.profileMode) {
        Text(back, ArielAlph8pt_3, (Whole(static_cast<float>(c.length)) + "'").c_str(), 600, 131, 624, 143, '%');
        Text(back, ArielAlph8pt_3, (Whole(static_cast<float>(c.beam)) + "'").c_str(), 600, 157, 624, 169, '%');
        Text(back, ArielAlph8pt_3, (Whole(static_cast<float>(c.draught)) + "'").c_str(), 600, 187, 624, 199, '%');
    }
    // The viewer font is loaded with capitals, digits and the comma only, so the title must be
    // raised to capitals first.
    const std::string title = Upper(std::string(c.typeName) + " " + c.displayName);
    Text(back, viewerFont, title.c_str(), 128, 0, 391, 26, '%');
    Text(back, viewerFont, Thousands(c.pointValue).c_str(), 18, 0, 216, 26, '$');
    Text(back, ArielAlph8pt_3, Whole(c.maxSpeed).c_str(), 43, 400, 83, 420, '%');
    Text(back, ArielAlph8pt_3, Thousands(c.maxCrew).c_str(), 43, 421, 83, 441, '%');
    Text(back, ArielAlph8pt_3, Thousands(c.displacement).c_str(), 43, 443, 83, 463, '%');
    Text(back, ArielAlph8pt_3, Thousands(static_cast<int>(c.hitPoints)).c_str(), 364, 401, 411, 420, '%');
    Text(back, ArielAlph8pt_3, Thousands(static_cast<int>(c.floatPoints)).c_str(), 364, 435, 411, 463, '%');
    // The values and the tops below are matched by index; the rows are not evenly spaced, so each
    // has its own top.
    const float armour[6] = { c.mainGunArmour, c.secondaryGunArmour, c.deckArmour, c.beltArmour, c.structureArmour,
        c.conningTowerArmour };
    const int tops[6] = { 405, 414, 422, 431, 442, 451 };
    for (int i = 0; i < 6; ++i)
        Text(back, ArielAlph8pt_3, Whole(armour[i]).c_str(), 163, tops[i], 179, tops[i] + 9, '&');

    // One row for each half year, matched by index with the class's radar ratings.
    static const char* const kHalfYears[7] = { "2-39", "1-40", "2-40", "1-41", "2-41", "1-42", "2-42" };
    for (int k = 0; k < 7; ++k) {
        Text(back, ArielAlph8pt_3, kHalfYears[k], 238, 401 + 9 * k, 275, 410 + 9 * k, '%');
        const char* q = c.radarRatingTexts[k];
        // The rating sets how much of one bar picture is shown, without regard to case: 26, 17 or
        // 8 pixels. Any other text gives 0 and draws no bar.
        const int w = strcasecmp(q, "GOOD") == 0 ? 26
            : strcasecmp(q, "AVERAGE") == 0      ? 17
            : strcasecmp(q, "POOR") == 0         ? 8
                                                 : 0;
        if (w > 0)
            Blit(back, base, Rect { 578, 491, 578 + w, 494 }, 277, 402 + 9 * k, true);
    }

    // Secondary and tertiary guns are looked at only when the class has main guns. The main row
    // adds two magazines, the secondary row has one, and the tertiary row shows no counts.
    if (c.mainGunCount > 0) {
        GunLine(back, c.mainGunCount, c.mainGunKey, 310);
        Counts(back, c.magazineA, c.magazineB, 321);
        if (c.secondaryGunCount > 0) {
            GunLine(back, c.secondaryGunCount, c.secondaryGunKey, 332);
            Counts(back, c.secondaryMagazine, nullptr, 341);
        }
        if (c.tertiaryGunCount > 0)
            GunLine(back, c.tertiaryGunCount, c.tertiaryGunKey, 354);
    }
    if (c.ccfCount > 0)
        Text(back, ArielAlph10ptBlack_2, std::to_string(c.ccfCount).c_str(), 271, 353, 291, 369, '%');
    if (c.torpedoMountCount > 0) {
        const GameWorld& w = World();
        // An unknown torpedo key leaves out only the name; the mount and tube counts below are
        // still written.
        const int row = FindTorpedoType(w.torpedoTypes, w.torpedoTypeCount, c.torpedoKey);
        if (row >= 0)
            Text(back, ArielAlph10ptWhite_2, Upper(w.torpedoTypes[row].displayName).c_str(), 415, 356, 485, 376, '%');
        Text(back, ArielAlph10ptBlack_2, std::to_string(c.torpedoMountCount).c_str(), 423, 311, 472, 327, '%');
        // The tube figure is read from the first mount and is not a sum over the mounts.
        Text(back, ArielAlph10ptBlack_2, std::to_string(c.torpedoMounts[0].tubes).c_str(), 423, 334, 472, 350, '%');
    }
}

// Shows up to five names from the top of the current page, 12 pixels apart, and stops at the first
// index past the class's last name.
void DrawNames(platform::Surface& back, const ShipClassData& c)
{
    char name[64];
    for (int i = 0; i < 5; ++i) {
        if (!NameOf(c.classKey, state.nameListTop + i, name, sizeof name))
            break;
        Text(back, ArielAlph10ptWhite_2, name, 450, 405 + 12 * i, 599, 421 + 12 * i, ' ');
    }
}

} // namespace

State& ViewerState()
{
    return state;
}

// Counts rows by exact, case-sensitive key. SelectClass stores the result as the limit for paging
// the names.
int CountNames(const char* classKey)
{
    int count = 0;
    for (int i = 0; i < kNameRows; ++i)
        count += std::strcmp(kHistoricalShipNames[i].classKey, classKey) == 0 ? 1 : 0;
    return count;
}

const char* NameOf(const char* classKey, int n, char* out, int size)
{
    if (n < 0 || size <= 0)
        return nullptr;
    for (int i = 0; i < kNameRows; ++i) {
        // The short circuit lets only matching rows use up n. With n = 2 the first two matches
        // lower it to 1 and 0, and the third is copied.
        if (std::strcmp(kHistoricalShipNames[i].classKey, classKey) != 0 || n-- > 0)
            continue;
        // A name longer than the buffer is cut and still terminated, so the loop below always
        // finds its end.
        snprintf(out, static_cast<size_t>(size), "%s", kHistoricalShipNames[i].name);
        for (char* p = out; *p; ++p)
            if (*p == '_')
                *p = ' ';
        return out;
    }
    return nullptr;
}

// Scans the whole table without stopping, so of several keys held the last row decides: Esc with
// F9 gives 14, not 13. kNoCommand tells the frame that no key was down.
int ReadKeys(const uint8_t keys[256])
{
    int code = kNoCommand;
    for (const KeyCode& k : kKeys)
        if (keys[k.key])
            code = k.code;
    return code;
}

// Returns 0 for a point on no button. DoCommand has no case for 0, yet it still sets the click
// latch, so a press that begins on empty panel does not fire a button it is dragged onto.
int HitTest(int x, int y)
{
    int code = 0;
    for (const HotRect& h : kHotRects)
        if (x >= h.rect.left && x <= h.rect.right && y >= h.rect.top && y <= h.rect.bottom)
            code = h.code;
    return code;
}

void NextClass()
{
    Step(+1);
}

void PreviousClass()
{
    Step(-1);
}

// Brings everything that depends on the class index, the mode or the camouflage up to date. Code
// that changes one of these has to call it afterwards, as stepping alone only moves the index. The
// name list goes back to its first page.
void SelectClass()
{
    const ShipClassData* c = CurrentClass();
    if (!c)
        return;
    picture = platform::Surface();
    const std::string path = std::string("GunneryProfiles\\") + c->classKey + ".BMP";
    if (!engine::UiLoadBitmap(path, picture))
        engine::UiLoadBitmap("GunneryProfiles\\BISMARCK.BMP", picture);
    // The model is built only for the 3D view; a step in profile mode leaves none.
    RebuildModel();
    state.nameListTop = 0;
    state.nameCount = CountNames(c->classKey);
}

// Carries out one command, from a key or from the mouse. The first switch works in both modes, the
// second only in the 3D mode. Returning early leaves the click latch set, so a held mouse button
// acts once; only the camera commands reach the end.
void DoCommand(int code, float frameTime)
{
    // A latch above zero makes ViewerFrame ignore the mouse button until it is released.
    FrontHost().ClickLatch() += frameTime;
    switch (code) {
    case 1:
        // Tested so that pressing the button of the mode already shown does not reload the picture
        // and rebuild the model.
        if (!state.profileMode) {
            state.profileMode = true;
            SelectClass();
        }
        return;
    case 2:
        if (state.profileMode) {
            state.profileMode = false;
            SelectClass();
        }
        return;
    case 9:
    case 10:
    case 11:
    case 12:
        // Codes 9 to 12 give indices 0 to 3. The class on show stays even when its navy is
        // switched off; the filter takes effect at the next step.
        state.navyEnabled[code - 9] = !state.navyEnabled[code - 9];
        return;
    case 13:
        state.running = false;
        return;
    case 17:
        // The top moves in fives from 0, so it cannot fall below 0. With 12 names the pages start
        // at 0, 5 and 10.
        if (state.nameListTop > 0)
            state.nameListTop -= 5;
        return;
    case 18:
        // The list stops at its last page.
        if (state.nameListTop + 5 < state.nameCount)
            state.nameListTop += 5;
        return;
    case 19:
        NextClass();
        SelectClass();
        return;
    case 20:
        PreviousClass();
        SelectClass();
        return;
    case 58: {
        // The writer is made at the first request and kept. This only raises its request flag.
        ScreenShots& shots = GameScreenShots();
        if (!shots.writer)
            shots.writer = std::make_unique<ScreenShotWriter>();
        shots.writer->request = 1;
        return;
    }
    default:
        break;
    }
    // The remaining commands act on the 3D scene, which is not drawn in profile mode.
    if (state.profileMode)
        return;
    switch (code) {
    // The camera commands repeat every frame while held; each bound applies after the change.
    case 3:
        // The azimuth is left to grow or fall without a limit; OrbitPose brings the heading back
        // within one turn.
        state.cameraAzimuth -= 100.0f * frameTime;
        break;
    case 4:
        state.cameraAzimuth += 100.0f * frameTime;
        break;
    case 5:
        state.cameraElevation = std::max(kLowestElevation, state.cameraElevation - 45.0f * frameTime);
        break;
    case 6:
        state.cameraElevation = std::min(kHighestElevation, state.cameraElevation + 45.0f * frameTime);
        break;
    case 7:
        // The near bound depends on the model's present size, so it is asked for at each change.
        state.cameraDistance = ClampDistance(state.cameraDistance + 150.0f * frameTime, ModelRadius());
        break;
    case 8:
        state.cameraDistance = ClampDistance(state.cameraDistance - 150.0f * frameTime, ModelRadius());
        break;
    case 14:
        // Runs through the eight schemes 0 to 7 and back to 0. The model takes its scheme when it
        // is built, hence the SelectClass call.
        state.camouflage = state.camouflage >= 7 ? 0 : state.camouflage + 1;
        SelectClass();
        return;
    case 15:
        state.hour = 10;
        return;
    case 16:
        state.hour = 22;
        return;
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
        // Keys 1 to 8 arrive as codes 24 to 31 and pick schemes 0 to 7 directly.
        state.camouflage = code - 24;
        SelectClass();
        return;
    case 33:
        // The toggles change the flag first, because the Apply functions read it from the state.
        // RebuildModel reads it too, so the choice outlives a change of class.
        state.funnelSmokeOn = !state.funnelSmokeOn;
        ApplyFunnelSmoke();
        return;
    case 38:
        state.hullDamageOn = !state.hullDamageOn;
        ApplyHullDamage();
        return;
    case 39:
        state.frontWakeOn = !state.frontWakeOn;
        ApplyFrontWake();
        return;
    case 55:
        state.weatherType = state.weatherType >= 3 ? 0 : state.weatherType + 1;
        return;
    default:
        return;
    }
    // Clearing the latch lets a held camera button act again in the next frame.
    FrontHost().ClickLatch() = 0.0f;
}

// Paints from back to front: the profile band, the panel frame, the lit buttons, then the texts.
// In the 3D mode the caller has already put the scene into the band, so the surface is not cleared
// here.
void DrawViewer(platform::Surface& back)
{
    const ShipClassData* c = CurrentClass();
    if (state.profileMode) {
        back.Fill(0);
        Blit(back, base, Rect { 0, 657, 640, 869 }, 0, 28, false);
        if (picture.IsValid()) {
            const int w = picture.Width();
            const int h = picture.Height();
            // Centres the picture in a 540 by 180 box whose corner is at (44, 41): one of 500 by
            // 100 lands at (64, 81).
            const int left = (540 - w) / 2 + 44;
            const int top = (180 - h) / 2 + 41;
            // A picture larger than its box would leave the view band; clip it to the band.
            Rect src { 0, 0, w, h };
            Rect dst { left, top, left + w, top + h };
            // Each cut is taken from source and target alike, which keeps the copy unscaled. A
            // picture 640 wide starts at -6, so its first 6 columns are dropped and it is drawn
            // from x 0.
            if (dst.left < 0) {
                src.left -= dst.left;
                dst.left = 0;
            }
            if (dst.top < 28) {
                src.top += 28 - dst.top;
                dst.top = 28;
            }
            if (dst.right > 640) {
                src.right -= dst.right - 640;
                dst.right = 640;
            }
            if (dst.bottom > 240) {
                src.bottom -= dst.bottom - 240;
                dst.bottom = 240;
            }
            // Nothing is copied when the cuts leave no area.
            if (src.right > src.left && src.bottom > src.top)
                back.Blt(&dst, picture, &src, platform::BltKeySrc);
        }
    }
    // Drawn keyed, so the band painted before it shows through wherever the panel has the key
    // colour.
    Blit(back, base, Rect { 0, 0, 640, 480 }, 0, 0, true);
    if (state.profileMode)
        Blit(back, base, Rect { 0, 484, 57, 522 }, 10, 248, false);
    else
        Blit(back, base, Rect { 57, 484, 114, 522 }, 71, 248, false);
    if (c) {
        // The flags lie in the bitmap in this order, which differs from the order of the navy
        // filters; the two tables cannot be exchanged.
        static const char* const kFlagNavies[4] = { "KM", "USN", "RN", "IJN" };
        for (int i = 0; i < 4; ++i)
            if (std::strcmp(c->navy, kFlagNavies[i]) == 0)
                Blit(back, base, Rect { 31 * i, 560, 31 * i + 31, 583 }, 81, 1, false);
    }
    // The lit filter pictures are 38 pixels apart in the bitmap, but their places on the panel are
    // uneven and need a table.
    const int filterLeft[4] = { 162, 204, 247, 288 };
    for (int n = 0; n < 4; ++n)
        if (state.navyEnabled[n])
            Blit(back, base, Rect { 114 + 38 * n, 484, 151 + 38 * n, 521 }, filterLeft[n], 248, false);
    if (state.hour == 22)
        Blit(back, base, Rect { 304, 484, 341, 521 }, 406, 248, false);
    else
        Blit(back, base, Rect { 266, 484, 303, 521 }, 364, 248, false);
    // A scheme outside 0 to 7 would read past the eight swatches, so it shows the first.
    const int cam = state.camouflage >= 0 && state.camouflage < 8 ? state.camouflage : 0;
    Blit(back, base, Rect { 38 * cam, 522, 38 * cam + 37, 559 }, 448, 248, false);
    if (c) {
        DrawTexts(back, *c);
        DrawNames(back, *c);
    }
}

// On false nothing has been changed, and EndViewer must not be called.
bool BeginViewer(int classIndex)
{
    if (classIndex < 0 || classIndex >= World().shipClassCount)
        return false;
    // Every opening starts from the defaults: profile mode, all navies on, the camera at its
    // starting orbit.
    state = State {};
    state.running = true;
    state.classIndex = classIndex;
    FrontHost().SavedHelpContext() = FrontHost().HelpContext();
    FrontHost().HelpContext() = kHelpContext;
    FrontHost().SetBusyCursor(true);
    // Before SelectClass, whose RebuildModel does nothing until the scene is active.
    BeginScene(FrontHost().Engine());
    base = platform::Surface();
    engine::UiLoadBitmap("Viewer\\ViewerBase.BMP", base);
    viewerFont.Load("Viewer\\ViewerFont.bmp", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,");
    SelectClass();
    FrontHost().SetBusyCursor(false);
    return true;
}

void EndViewer()
{
    FrontHost().HelpContext() = FrontHost().SavedHelpContext();
    base = platform::Surface();
    picture = platform::Surface();
    viewerFont.Release();
    EndScene();
    state.running = false;
}

// Keys come first, then the mouse, then the drawing, so a command shows in the same frame.
void ViewerFrame(float frameTime, Point cursor, bool leftDown, const uint8_t keys[256], platform::Surface& back)
{
    const int code = ReadKeys(keys);
    // While the delay runs, no key is read at all, camera keys and Esc included.
    if (state.keyDelay == 0 && code != kNoCommand) {
        DoCommand(code, frameTime);
        // Camera commands repeat each frame. Others wait out 8 frames, so a held key acts again on
        // the ninth frame after.
        state.keyDelay = code >= 3 && code <= 8 ? 0 : 8;
    } else if (state.keyDelay > 0) {
        --state.keyDelay;
    }
    float& latch = FrontHost().ClickLatch();
    if (leftDown && latch == 0.0f)
        DoCommand(HitTest(cursor.x, cursor.y), frameTime);
    else if (!leftDown)
        latch = 0.0f;
    if (!state.profileMode) {
        back.Fill(0);
        SceneFrame(frameTime, back);
    }
    DrawViewer(back);
}

} // namespace shipviewer

namespace {
void (*viewerFrameHook)() = nullptr;
}

// The hook is a plain pointer that stays set between runs of the viewer; null turns it off.
void SetShipViewerFrameHook(void (*hook)())
{
    viewerFrameHook = hook;
}

// Blocks until the state stops running or the platform asks to quit, then undoes the set-up on
// either way out.
void RunShipViewer(int classIndex)
{
    using namespace shipviewer;
    if (!BeginViewer(classIndex))
        return;
    // Read after the set-up, so that the loading time does not count as the length of the first
    // frame.
    uint32_t last = platform::TimeMs();
    static const uint8_t kNoKeys[256] = {};
    while (state.running && !platform::QuitRequested()) {
        if (viewerFrameHook)
            viewerFrameHook();
        const uint32_t now = platform::TimeMs();
        // Seconds since the previous frame began, the wait at its end included. The unsigned
        // difference stays right when the millisecond counter wraps.
        const float frameTime = static_cast<float>(now - last) / 1000.0f;
        last = now;
        INPUT* input = FrontHost().Input();
        // Without an input device the frame gets a table of keys that are all up, and the mouse
        // still works.
        if (input)
            input->Update();
        if (engine::Ui().pumpMessages)
            engine::Ui().pumpMessages();
        const bool down = engine::Ui().leftButtonDown && engine::Ui().leftButtonDown();
        ViewerFrame(frameTime, engine::UiCursor(), down, input ? input->keys : kNoKeys, FrontHost().BackBuffer());
        FrontHost().DrawTooltips();
        FrontHost().Flip();
        // Paced near 60 frames a second.
        const uint32_t spent = platform::TimeMs() - now;
        if (spent < 16)
            platform::Sleep(16 - spent);
    }
    EndViewer();
}
