/*
 * Shows and edits the turn and speed plotted for a division. Controls and ring clicks call the
 * division object, and each draw reads headings, speeds and turn state back from it, so the panel
 * holds little beyond bitmaps and pending selections. Headings pass through ComputeCompassMarks,
 * which both drawing passes use, and speeds through GetSpeedGaugePoint, so that labels sit on
 * their signs. Load must come before LoadParts, since it creates the items that LoadParts fills.
 * DrawText holds the surface lock for its whole run, while the blits happen outside it.
 */
#include "panels/DivisionNavigationPanel.h"

#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "panels/PanelServices.h"
#include "platform/Log.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace panels {

namespace {

constexpr const char* kFolder = "MenuInterface\\DivisionNavigation";
constexpr float kMsToKnots = 3600.0f / 1852.0f;
// One knot in metres per second, the step of the speed buttons and the factor for a speed read off
// the dial.
constexpr float kKnot = 0.5144445f;

struct PartFile {
    const char* file;
    Rect dest; // fixed place; empty for dots, signs and pointers
};
// Indexed by Part, so the rows must keep the order of that enum. The first six also have to stay
// in pairs, clockwise then counter-clockwise, because DrawGraphics computes their index.
const PartFile kParts[DivisionNavigationPanel::PartCount] = {
    { "AbreastFormationClockwiseTurn.bmp", { 38, 385, 187, 460 } },
    { "AbreastFormationCounterClockwiseTurn.bmp", { 38, 385, 187, 460 } },
    { "LineFormationClockwiseTurn.bmp", { 38, 385, 187, 460 } },
    { "LineFormationCounterClockwiseTurn.bmp", { 38, 385, 187, 460 } },
    { "ConvoyFormationClockwiseTurn.bmp", { 38, 385, 187, 460 } },
    { "ConvoyFormationCounterClockwiseTurn.bmp", { 38, 385, 187, 460 } },
    { "LineCWPlot.BMP", { 289, 372, 326, 406 } },
    { "LineCCWPlot.BMP", { 289, 372, 326, 406 } },
    { "AbreastCWPlot.BMP", { 289, 372, 326, 406 } },
    { "AbreastCCWPlot.BMP", { 289, 372, 326, 406 } },
    { "PlotCWNormal.BMP", { 367, 372, 405, 406 } },
    { "PlotCCWNormal.BMP", { 367, 372, 405, 406 } },
    { "PlotCWHard.BMP", { 367, 372, 405, 406 } },
    { "PlotCCWHard.BMP", { 367, 372, 405, 406 } },
    { "Locked.BMP", { 219, 372, 277, 406 } },
    { "PlayX.BMP", { 219, 372, 277, 406 } },
    { "NoTransmit.BMP", { 219, 372, 277, 406 } },
    { "NavigationSideArrows.BMP", { 198, 373, 212, 398 } },
    { "EmergencyTurn.BMP", { 3, 369, 24, 399 } },
    { "NavigationGetBackInLine.BMP", { 9, 442, 28, 474 } },
    { "NavigationGetBackInLineBright.BMP", { 9, 442, 28, 474 } },
    { "TurnStrategyInLine.BMP", { 10, 452, 47, 474 } },
    { "TurnStrategyInLineBright.BMP", { 10, 452, 47, 474 } },
    { "TurnStrategyTogether.BMP", { 179, 452, 216, 474 } },
    { "TurnStrategyTogetherBright.BMP", { 179, 452, 216, 474 } },
    { "SmokeOn.bmp", { 420, 407, 445, 430 } },
    { "RunningLightsOn.bmp", { 420, 430, 445, 453 } },
    { "EvasiveSteeringOn.bmp", { 420, 453, 445, 476 } },
    { "NavigationGreen.BMP", {} },
    { "DotRed.BMP", {} },
    { "DotInline.BMP", {} },
    { "Sign1.BMP", {} },
    { "Sign2.BMP", {} },
    { "Sign3.BMP", {} },
    { "SpeedMax.BMP", {} },
    { "SpeedTarget.BMP", {} },
    { "SpeedCurrent.BMP", {} },
    { "ShipDots.BMP", {} },
};

// Points of the flattened ring, clockwise on screen from the upper right, ten degrees apart. Point
// 0 stands for the lead ship's heading, not for north, so the ring turns with the ship.
const Point kCompass[36] = { { 154, 389 }, { 165, 394 }, { 173, 398 }, { 181, 404 }, { 186, 410 }, { 188, 416 },
    { 188, 424 }, { 187, 430 }, { 183, 435 }, { 175, 442 }, { 167, 446 }, { 156, 451 }, { 143, 455 }, { 130, 457 },
    { 116, 458 }, { 102, 458 }, { 89, 457 }, { 77, 454 }, { 65, 452 }, { 54, 447 }, { 46, 442 }, { 37, 436 },
    { 33, 429 }, { 31, 424 }, { 31, 417 }, { 33, 410 }, { 38, 404 }, { 45, 399 }, { 53, 394 }, { 64, 390 }, { 76, 386 },
    { 89, 384 }, { 102, 383 }, { 116, 383 }, { 130, 384 }, { 143, 386 } };

struct Control {
    int32_t id;
    Rect rect;
};
// In the order added; the later one wins where two touch.
const Control kControls[15] = {
    { 18, { 129, 406, 157, 430 } },
    { 20, { 105, 396, 128, 410 } },
    { 320, { 8, 449, 34, 473 } },
    { 321, { 188, 453, 216, 474 } },
    { 322, { 3, 369, 24, 399 } },
    { 389, { 278, 423, 379, 465 } },
    { 204, { 422, 408, 443, 428 } },
    { 374, { 422, 431, 443, 451 } },
    { 323, { 422, 453, 443, 473 } },
    { 19, { 219, 372, 248, 406 } },
    { 206, { 248, 372, 277, 406 } },
    { 207, { 201, 376, 210, 386 } },
    { 208, { 191, 376, 200, 386 } },
    { 209, { 376, 457, 392, 472 } },
    { 210, { 359, 457, 375, 472 } },
};

int Mod360(int a)
{
    // The remainder keeps the sign of its dividend in C++: -30 stays -30 and is lifted to 330.
    a %= 360;
    return a < 0 ? a + 360 : a;
}

// Whole degrees, then down to a multiple of ten.
int Tens(float degrees)
{
    int whole = static_cast<int>(degrees);
    return whole / 10 * 10;
}

float Knots(float ms)
{
    return ms * kMsToKnots;
}

int HeldKnots(float ms)
{
    // The fraction is dropped, not rounded, so 12.9 reads 12. The number is held to the 0 to 40 of
    // the gauge, while the marker positions use the speed as it is.
    int k = static_cast<int>(Knots(ms));
    return k < 0 ? 0 : (k > 40 ? 40 : k);
}

// Points on which a cardinal sign stands: -1 for a heading whose sign is left out.
int CardinalPoint(int cardinal, int l10, int o10)
{
    int heading = cardinal * 90;
    // The lead or ordered heading has its own sign at that point, and a cardinal sign would share
    // its place. Otherwise east with a lead of 30 gives (90 - 30) / 10, point 6.
    if (l10 == heading || o10 == heading)
        return -1;
    return Mod360(heading - l10) / 10;
}

} // namespace

CompassMarks ComputeCompassMarks(float lead, float ordered, int direction, float formationHeading)
{
    CompassMarks m;
    const int l10 = Tens(lead);
    const int o10 = Tens(ordered);
    if (l10 != o10) {
        // The counter-clockwise distance from lead to ordered heading. With lead 0 and ordered 90
        // it is 270: direction 0 marks the points with a span of at least 270, which are 0 to 9,
        // and direction 1 marks 9 to 35 and point 0.
        const int sweep = Mod360(l10 - o10);
        for (int i = 0; i < 36 && sweep != 0; ++i) {
            const int span = 360 - 10 * i; // point 0 counts as 360
            if (direction == 0 && (i == 0 || span >= sweep))
                m.green[i] = true;
            if (direction == 1 && (i == 0 || span <= sweep))
                m.red[i] = true;
        }
    }
    const int line = Tens(formationHeading);
    // The line of the formation runs both ways, so the opposite heading is marked too: 47.9 gives
    // 40 and, through 227, 220.
    const int reverse = Tens(NormalizeAngleFloat(static_cast<float>(static_cast<int>(formationHeading)) + 180.0f));
    for (int i = 0; i < 36; ++i) {
        const int heading = Mod360(l10 + 10 * i);
        m.inLine[i] = heading == line || heading == reverse;
    }
    for (int c = 0; c < 4; ++c)
        m.cardinalPoint[c] = CardinalPoint(c, l10, o10);
    // When both fall in the same ten degrees, the ordered sign at point 0 stands for both.
    m.currentSign = o10 != l10;
    // Lead 350 and ordered 20 give -330, then 30, so point 3.
    m.orderedPoint = Mod360(o10 - l10) / 10;
    return m;
}

Rect GetNavigationPanelPoint(int index)
{
    if (index < 0 || index >= 36)
        return Rect {};
    const Point& p = kCompass[index];
    return Rect { p.x, p.y, p.x, p.y };
}

// The gauge is a line rising at 15 degrees from (278, 455), 96.5 pixels long for 40 knots. At 20
// knots the length is 48.25, which gives (324, 442) after the fractions are cut. Speeds beyond 40
// run past the end, as nothing is held here.
Point GetSpeedGaugePoint(float knots)
{
    const float length = knots / 40.0f * 96.5f;
    const float angle = 15.0f * kPi / 180.0f;
    return Point { static_cast<int>(278.0f + cosf(angle) * length), static_cast<int>(455.0f - sinf(angle) * length) };
}

// The reverse of GetSpeedGaugePoint. Both offsets are turned into knots, and a point on the line
// gives the same value twice. The click counts from the line up to nine knots above it; knots is
// left alone when the result is false.
bool SpeedDialKnots(int x, int y, float& knots)
{
    const float angle = 15.0f * kPi / 180.0f;
    const float sy = (y - 455) * 40.0f / (sinf(angle) * 96.5f);
    const float sx = (x - 278) * 40.0f / (cosf(angle) * 96.5f);
    const float d = fabsf(sy) - sx;
    if (!(d >= 0.0f && d < 9.0f))
        return false;
    // Only the horizontal offset sets the speed, held to 1 to 40. A click at (325, 442) gives
    // about 20.2 across and 20.8 up, a difference well under 9, and so 20.2 knots.
    knots = sx < 1.0f ? 1.0f : (sx > 40.0f ? 40.0f : sx);
    return true;
}

void DivisionNavigationPanel::Load()
{
    Menu* item = Services().CoreMenu().GetSubMenu(kItemDivisionNavigation);
    if (item) {
        item->Load(kFolder, "Navigation.bmp", 0, 369, 570, 479, kMenuBltWait, false);
        for (const Control& c : kControls)
            item->AddItem(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, false, c.id, 0);
    }
    for (MenuItem*& p : parts)
        if (!p)
            p = new MenuItem;
    smokeSelection = 0;
    lightsSelection = 0;
}

void DivisionNavigationPanel::LoadParts()
{
    if (PartsLoaded())
        return;
    for (int i = 0; i < PartCount; ++i) {
        if (!parts[i])
            continue;
        // Parts without a fixed place pass an empty rectangle here and are placed by BlitKeyed at
        // each draw.
        const Rect& d = kParts[i].dest;
        parts[i]->Load(kFolder, kParts[i].file, d.left, d.top, d.right, d.bottom, kMenuBltWait, true);
    }
}

void DivisionNavigationPanel::Release()
{
    if (!PartsLoaded())
        return;
    for (MenuItem*& p : parts) {
        if (p)
            p->Release();
        delete p;
        p = nullptr;
    }
    smokeSelection = 0;
    lightsSelection = 0;
}

Point DivisionNavigationPanel::PartSize(Part part) const
{
    const MenuItem* p = parts[part];
    // A missing bitmap counts as zero by zero, so positions worked out from the size fall on the
    // gauge point itself.
    if (!p || !p->HasSurface())
        return Point {};
    return Point { p->GetSurface().Width(), p->GetSurface().Height() };
}

void DivisionNavigationPanel::Blit(platform::Surface& dest, Part part) const
{
    if (parts[part])
        parts[part]->BltFast(dest);
}

void DivisionNavigationPanel::BlitKeyed(platform::Surface& dest, Part part, const Rect& dst) const
{
    const MenuItem* p = parts[part];
    if (!p || !p->HasSurface())
        return;
    Rect d = dst;
    Rect src { 0, 0, p->GetSurface().Width(), p->GetSurface().Height() };
    p->Blt(dest, d, src, kMenuBltWait | kMenuBltKeySrc);
}

void DivisionNavigationPanel::Draw(platform::Surface& dest, Ship* s)
{
    DrawGraphics(dest, s);
    DrawText(dest, s);
    DIVISION_C* d = DivisionOf(s);
    if (!d)
        return;
    Ship* members[14];
    int count = DivisionMembers(s, members);
    bool lights = false;
    bool smoke = false;
    for (int i = 0; i < count; ++i) {
        lights = lights || members[i]->lightsIndicator;
        smoke = smoke || members[i]->makingSmoke;
    }
    if (d->IsEvasiveSteering())
        Blit(dest, EvasiveSteeringOn);
    if (lights)
        Blit(dest, RunningLightsOn);
    if (smoke)
        Blit(dest, SmokeOn);
}

void DivisionNavigationPanel::DrawGraphics(platform::Surface& dest, Ship* s)
{
    DIVISION_C* d = DivisionOf(s);
    if (!d)
        return;
    const bool locked = d->IsTurnLocked();
    const float o = d->GetOrderedHeading();
    const float l = d->GetLeadShipHeading();
    const int direction = d->GetTurnDirection();
    const bool counter = direction == 1;
    const int count = d->GetShipCount();

    // 1. The state of the plot and, with a turn plotted, its kind and rudder.
    if (locked || o != l) {
        // A locked turn keeps its display even once the lead ship has come round to the ordered
        // heading.
        Blit(dest, locked ? Locked : PlayX);
        if (count > 1 && d->GetTurnStrategy() == 1)
            Blit(dest, counter ? AbreastCCWPlot : AbreastCWPlot);
        else
            Blit(dest, counter ? LineCCWPlot : LineCWPlot);
        if (d->IsHardTurn())
            Blit(dest, counter ? PlotCCWHard : PlotCWHard);
        else
            Blit(dest, counter ? PlotCCWNormal : PlotCWNormal);
    } else {
        Blit(dest, NoTransmit);
    }
    // 2. The heading arrows while the angle can be changed.
    if (!locked && o != l)
        Blit(dest, SideArrows);
    // 3. The formation turning.
    int formation = count > 1 ? d->GetFormation() : 0;
    if (formation < 0 || formation > 2)
        formation = 0;
    // Relies on the enum order: formation 1 turning counter-clockwise is 1 * 2 + 1 = 3 places
    // after AbreastCW, the counter-clockwise line bitmap. An unknown formation has been set to 0
    // above.
    Blit(dest, static_cast<Part>(AbreastCW + formation * 2 + (counter ? 1 : 0)));
    // 4. The strategy buttons.
    if (count > 1) {
        // With a leg under way neither button is bright. Formation 2 gets no buttons in any case.
        if (d->IsLegStarted() && d->GetFormation() != 2) {
            Blit(dest, StrategyInLine);
            Blit(dest, StrategyTogether);
        } else if (d->GetFormation() == 1) {
            if (d->GetTurnStrategy() == 0) {
                Blit(dest, StrategyInLineBright);
                Blit(dest, StrategyTogether);
            } else {
                Blit(dest, StrategyTogetherBright);
                Blit(dest, StrategyInLine);
            }
        } else if (d->GetFormation() == 0) {
            // GetBackInLine and StrategyInLine share the lower left corner; this formation shows
            // the first, and command 320 makes the same distinction.
            if (d->IsGetBackInLinePlotted()) {
                Blit(dest, GetBackInLineBright);
                Blit(dest, StrategyTogether);
            } else {
                Blit(dest, StrategyTogetherBright);
                Blit(dest, GetBackInLine);
            }
        }
    }
    // 5. The plot box; 6. the emergency sign.
    DrawPlot(dest, s);
    if (d->IsHardTurn())
        Blit(dest, EmergencyTurn);

    // 7. The compass.
    const CompassMarks marks = ComputeCompassMarks(l, o, direction, d->GetFormationHeading());
    auto dot = [&](Part part, int i) {
        const Point& p = kCompass[i];
        BlitKeyed(dest, part, Rect { p.x, p.y, p.x + 6, p.y + 6 });
    };
    for (int i = 0; i < 36; ++i) {
        if (marks.green[i])
            dot(DotGreen, i);
        if (marks.red[i])
            dot(DotRed, i);
    }
    for (int i = 0; i < 36; ++i)
        if (marks.inLine[i])
            dot(DotInline, i);
    for (int c = 0; c < 4; ++c) {
        const int i = marks.cardinalPoint[c];
        if (i < 0)
            continue;
        const Point& p = kCompass[i];
        BlitKeyed(dest, Sign1, Rect { p.x - 5, p.y - 15, p.x + 15, p.y + 5 });
    }
    if (marks.currentSign) {
        const Point& p = kCompass[0];
        BlitKeyed(dest, Sign2, Rect { p.x - 5, p.y - 15, p.x + 19, p.y + 5 });
    }
    {
        // Drawn last and without a condition, so the ordered heading stays on top where signs
        // crowd together.
        const Point& p = kCompass[marks.orderedPoint];
        BlitKeyed(dest, Sign3, Rect { p.x - 5, p.y - 15, p.x + 19, p.y + 5 });
    }

    // 8. The speed gauge.
    const float speeds[3] = { Knots(d->GetMaxSpeed()), Knots(d->GetOrderedSpeed()), Knots(d->GetCurrentSpeed()) };
    for (int k = 0; k < 3; ++k) {
        const Part part = k == 0 ? SpeedMax : (k == 1 ? SpeedTarget : SpeedCurrent);
        const Point size = PartSize(part);
        const Point at = GetSpeedGaugePoint(speeds[k]);
        Rect r;
        // Each marker touches the gauge from its own side: the maximum stands centred above the
        // point, the ordered speed hangs to its lower right and the current one sits to its upper
        // left. DrawText repeats these offsets for the numbers.
        if (k == 0)
            r = Rect { at.x - size.x / 2, at.y - size.y, at.x - size.x / 2 + size.x, at.y };
        else if (k == 1)
            r = Rect { at.x, at.y, at.x + size.x, at.y + size.y };
        else
            r = Rect { at.x - size.x, at.y - size.y, at.x, at.y };
        BlitKeyed(dest, part, r);
    }
}

// Returns how many icons fall inside the box, counted even when the icon bitmap is missing. The
// viewer is always at the centre, (505, 422), and the scale grows until the farthest known ship
// fits.
int DivisionNavigationPanel::DrawPlot(platform::Surface& dest, const Ship* v)
{
    if (!v)
        return 0;
    GameWorld& w = World();
    const Vec3 at = v->GetPosition();
    float minX = at.x, maxX = at.x, minZ = at.z, maxZ = at.z;
    auto shown
        = [](const Ship* s) { return s && s->inUse && s->state != SHIPSTATE_SUNK && s->state != SHIPSTATE_DISENGAGED; };
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            if (!shown(s) || v->contactLevel[side][i] <= 0)
                continue;
            const Vec3 p = s->GetPosition();
            minX = p.x < minX ? p.x : minX;
            maxX = p.x > maxX ? p.x : maxX;
            minZ = p.z < minZ ? p.z : minZ;
            maxZ = p.z > maxZ ? p.z : maxZ;
        }
    }
    // World units per pixel, for half a box of 60 by 51 pixels with a margin of a fifth. An extent
    // of 6000 gives 120, and a ship at that distance lands 50 pixels from the centre. The larger
    // scale then serves both axes, which keeps bearings true.
    const float sx = fabsf(maxX - minX) * 1.2f / 60.0f;
    const float sz = fabsf(maxZ - minZ) * 1.2f / 51.0f;
    const float scale = sx > sz ? sx : sz;
    // Every known ship on the viewer's own spot: nothing to scale by, so no icon.
    if (!(scale > 0.0f))
        return 0;
    const MenuItem* dots = parts[ShipDots];
    int drawn = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            // Drawing goes by visibleToPlayer and the extent by the viewer's contactLevel, so a
            // drawn ship can lie beyond the scaled range; the test below leaves out an icon that
            // does not fit whole.
            if (!shown(s) || w.visibleToPlayer[side][i] == 0)
                continue;
            const Vec3 p = s->GetPosition();
            const int cx = 505 + static_cast<int>((p.x - at.x) / scale);
            // World z grows upwards on the plot and screen y downwards, hence the minus sign.
            const int cy = 422 + static_cast<int>(-(p.z - at.z) / scale);
            const Rect icon { cx - 4, cy - 4, cx + 5, cy + 5 };
            if (!(icon.left > 445 && icon.right < 566 && icon.top > 371 && icon.bottom < 474))
                continue;
            const float h = s->GetHeading();
            // Sixteen headings of 22.5 degrees each, with borders halfway between. Only five icons
            // are used, for the first quarter, at 11-pixel steps, and mirroring makes the rest.
            // Heading 200 passes nine borders: band 9 takes the icon at u 12 and mirrors it both
            // ways.
            static const float kBounds[16] = { 11.25f, 33.75f, 56.25f, 78.75f, 101.25f, 123.75f, 146.25f, 168.75f,
                191.25f, 213.75f, 236.25f, 258.75f, 281.25f, 303.75f, 326.25f, 348.75f };
            static const int kU[17] = { 1, 12, 23, 34, 45, 34, 23, 12, 1, 12, 23, 34, 45, 34, 23, 12, 1 };
            static const uint32_t kMirror[17]
                = { 0, 0, 0, 0, 0, platform::BltMirrorUpDown, platform::BltMirrorUpDown, platform::BltMirrorUpDown,
                      platform::BltMirrorUpDown, platform::BltMirrorUpDown | platform::BltMirrorLeftRight,
                      platform::BltMirrorUpDown | platform::BltMirrorLeftRight,
                      platform::BltMirrorUpDown | platform::BltMirrorLeftRight,
                      platform::BltMirrorUpDown | platform::BltMirrorLeftRight, platform::BltMirrorLeftRight,
                      platform::BltMirrorLeftRight, platform::BltMirrorLeftRight, 0 };
            int band = 0;
            while (band < 16 && h >= kBounds[band])
                ++band;
            const int u = kU[band];
            // The first row is for ships of the player's side with a contact level of at least 2;
            // all others use the second.
            const int vrow = side == w.playerSide && v->contactLevel[side][i] >= 2 ? 1 : 12;
            ++drawn;
            if (!dots || !dots->HasSurface())
                continue;
            Rect src { u, vrow, u + 9, vrow + 9 };
            Rect dst = icon;
            dest.Blt(&dst, dots->GetSurface(), &src, platform::BltKeySrc | kMirror[band]);
        }
    }
    return drawn;
}

void DivisionNavigationPanel::DrawText(platform::Surface& dest, Ship* s)
{
    // The lock is taken once for all texts. If it fails, the help rows of the last draw remain.
    uint16_t* pixels = dest.Lock();
    if (!pixels) {
        platform::DebugOutput("Game::DrawDivisionNavigationPanelText() - Lock failed!\n");
        return;
    }
    ClearHelpRows(kHelpNavigation, 16, 39);
    int row = 16;
    auto help = [&](const Rect& r, const char* text, int style) { SetHelpRow(kHelpNavigation, row++, r, text, style); };
    auto text = [&](BitMapFont& font, const Rect& box, const char* t) {
        if (font.IsLoaded())
            font.DrawTextLocked(box, t, dest, 0.2f, 0.2f, 0.2f, BitMapFont::CentreX | BitMapFont::CentreY);
    };
    DIVISION_C* d = DivisionOf(s);
    // Without a division the rows are still cleared and the code runs on to Unlock; a return in
    // this block would leave the surface locked.
    if (d) {
        if (d->GetShipCount() > 1) {
            help(Rect { 190, 453, 215, 474 }, "SIMULTANEOUS TURN", 0);
            help(Rect { 4, 451, 31, 475 }, "COLUMN TURN/REFORM COLUMN TURN", 0);
        }
        char number[16];
        // Speeds.
        {
            const Point at = GetSpeedGaugePoint(Knots(d->GetMaxSpeed()));
            const Point size = PartSize(SpeedMax);
            // Same corner as the marker in DrawGraphics; the two calculations must change together
            // or the number leaves its marker.
            const int mx = at.x - size.x / 2;
            const int my = at.y - size.y;
            const Rect box { mx + 1, my + 2, mx + 15, my + 15 };
            std::snprintf(number, sizeof number, "%d", HeldKnots(d->GetMaxSpeed()));
            text(ArielAlph6pt_2, box, number);
            help(box, "DIVISION MAXIMUM SPEED", 1);
        }
        {
            const Point at = GetSpeedGaugePoint(Knots(d->GetOrderedSpeed()));
            const Rect box { at.x + 9, at.y + 6, at.x + 28, at.y + 18 };
            std::snprintf(number, sizeof number, "%d", HeldKnots(d->GetOrderedSpeed()));
            text(ArielAlph6pt_2, box, number);
            help(box, "DIVISION ORDERED SPEED", 1);
        }
        {
            const Point at = GetSpeedGaugePoint(Knots(d->GetCurrentSpeed()));
            const Point size = PartSize(SpeedCurrent);
            const int cx = at.x - size.x;
            const int cy = at.y - size.y;
            const Rect box { cx + 1, cy + 2, cx + 18, cy + 14 };
            std::snprintf(number, sizeof number, "%d", HeldKnots(d->GetCurrentSpeed()));
            text(ArielAlph6pt_2, box, number);
            help(box, "DIVISION CURRENT SPEED", 1);
        }
        const bool locked = d->IsTurnLocked();
        const float o = d->GetOrderedHeading();
        const float l = d->GetLeadShipHeading();
        if (o != l || locked) {
            std::snprintf(number, sizeof number, "%d", static_cast<int>(l));
            text(ArielAlph8pt_3, Rect { 335, 382, 370, 401 }, number);
            std::snprintf(number, sizeof number, "%d", static_cast<int>(o));
            text(ArielAlph8pt_3, Rect { 407, 382, 447, 401 }, number);
        }
        if (locked) {
            help(Rect { 237, 377, 259, 402 }, "PLOT LOCKED-IN", 1);
        } else {
            help(Rect { 254, 382, 270, 396 }, "CANCEL PLOT  ", 0);
            help(Rect { 225, 378, 247, 399 }, "EXECUTE PLOT", 0);
        }
        const CompassMarks marks = ComputeCompassMarks(l, o, d->GetTurnDirection(), d->GetFormationHeading());
        for (int c = 0; c < 4; ++c) {
            const int i = marks.cardinalPoint[c];
            if (i < 0)
                continue;
            const Point& p = kCompass[i];
            char label[8];
            FormatFloat(static_cast<float>(c * 90), 0, label, sizeof label);
            text(ArielAlph8pt_3, Rect { p.x - 5, p.y - 15, p.x + 13, p.y - 5 }, label);
        }
        if (marks.currentSign) {
            const Point& p = kCompass[0];
            const Rect box { p.x - 4, p.y - 13, p.x + 15, p.y - 1 };
            FormatFloat(l, 0, number, sizeof number);
            text(ArielAlph8pt_3, box, number);
            help(box, "LEAD SHIP CURRENT HEADING", 1);
        }
        {
            const Point& p = kCompass[marks.orderedPoint];
            const Rect box { p.x - 4, p.y - 13, p.x + 15, p.y - 1 };
            FormatFloat(o, 0, number, sizeof number);
            text(ArielAlph8pt_3, box, number);
            help(box, "LEAD SHIP ORDERED HEADING", 1);
        }
    }
    dest.Unlock();
}

void DivisionNavigationPanel::HandleMouse(int32_t id, int32_t, Ship* s)
{
    DIVISION_C* d = DivisionOf(s);
    if (!d)
        return;
    switch (id) {
    case 18:
    case 20:
        UseClick();
        d->SetTurnDirection(id == 18 ? 0 : 1);
        if (d->IsGetBackInLinePlotted()) {
            pendingTurnDirection = id == 18 ? 0 : 1;
            d->PlotGetBackInLine(false);
        }
        break;
    case 320:
        UseClick();
        // Does what the button shown at this place offers: getting back in line in formation 0,
        // the in-line strategy in formation 1. In formation 2 the press is used up without effect.
        if (d->GetFormation() == 0) {
            pendingTurnDirection = d->GetTurnDirection();
            d->PlotGetBackInLine(false);
        } else if (d->GetFormation() == 1) {
            d->SetTurnStrategy(0);
        }
        break;
    case 321:
        UseClick();
        if (d->GetFormation() != 2 && !d->IsFirstLegStarted())
            d->SetTurnStrategy(1);
        break;
    case 322:
        UseClick();
        d->ToggleHardTurn();
        break;
    case 323:
        UseClick();
        d->ToggleEvasiveSteering();
        break;
    case 206:
        UseClick();
        d->CancelPlot();
        break;
    case 207:
    case 208:
        UseClick();
        if (d->CanAnyShipSteer()) {
            if (id == 207)
                d->IncreaseTurnAngle();
            else
                d->DecreaseTurnAngle();
        }
        break;
    case 209:
        UseClick();
        // 20.577778 is 40 knots and 1.0288889 below is 2. The limit is tested before the step, so
        // 39.5 knots still asks for 40.5, and 2 knots goes no lower.
        if (d->GetOrderedSpeed() < 20.577778f)
            d->SetOrderedSpeed(d->GetOrderedSpeed() + kKnot);
        break;
    case 210:
        UseClick();
        if (d->GetOrderedSpeed() > 1.0288889f)
            d->SetOrderedSpeed(d->GetOrderedSpeed() - kKnot);
        break;
    case 19: {
        UseClick();
        // Compared in whole degrees: a plot from 45.2 to 45.9 is no turn and is not executed.
        if (static_cast<int>(d->GetOrderedHeading()) == static_cast<int>(d->GetLeadShipHeading())
            || !d->CanAnyShipSteer())
            break;
        GameWorld& w = World();
        // With limitedCourseChanges the turn needs an enemy sighted by the player's side, and no
        // failures are rolled.
        if (w.limitedCourseChanges) {
            if (w.bEnemyShipSighted[w.playerSide])
                d->StartTurn();
        } else {
            d->RollTurnFailures();
            d->StartTurn();
        }
        break;
    }
    case 204:
    case 374: {
        UseClick();
        uint8_t& mine = id == 204 ? smokeSelection : lightsSelection;
        const uint8_t other = id == 204 ? lightsSelection : smokeSelection;
        // Smoke and lights share one saved help context, so a second selection must wait until the
        // other is over.
        if (other)
            break;
        mine = 1;
        // Saved before it is zeroed, or the old context would be lost.
        Services().SavedHelpContext() = Services().HelpContext();
        Services().HelpContext() = 0;
        break;
    }
    case 389: {
        UseClick();
        const Point c = Services().Cursor();
        float knots = 0.0f;
        if (SpeedDialKnots(c.x, c.y, knots))
            d->SetOrderedSpeed(knots * kKnot);
        break;
    }
    default:
        break;
    }
}

void DivisionNavigationPanel::HandlePlotClick(int x, int y, Ship* s)
{
    PanelServices& host = Services();
    // The area overlaps hot spots such as 320 and 322, so the click counts only while the latch is
    // zero.
    if (host.PanelsHidden() || host.ClickLatch() != 0.0f || x < 12 || x > 216 || y < 369 || y > 480)
        return;
    DIVISION_C* d = DivisionOf(s);
    if (!d)
        return;
    UseClick();
    if (!d->CanAnyShipSteer())
        return;
    const float dx = static_cast<float>(x - 109);
    // The ring is about 157 pixels wide and 75 high; doubling the vertical offset makes it nearly
    // round, so that the bearing from its centre (109, 421) fits the points.
    const float dz = -2.0f * static_cast<float>(y - 421);
    float h = BattleContext::HeadingBetween(0.0f, 0.0f, 0.0f, dx, 0.0f, dz);
    // Together the two steps take off 30 degrees, because point 0 sits about 30 degrees clockwise
    // from the top. A bearing of 122.7 becomes 182.7, then 92.7, the angle from the lead heading,
    // which is cut down to 90 below.
    h = NormalizeAngleFloat(h + 60.0f);
    h = NormalizeAngleFloat(h - 90.0f);
    d->SetTurnAngle(static_cast<float>(static_cast<int>(h / 5.0f) * 5));
}

DivisionNavigationPanel& TheDivisionNavigationPanel()
{
    static DivisionNavigationPanel panel;
    return panel;
}

} // namespace panels
