/*
 * Draws the map's information layer into the locked map surface: objective, range circles, fire
 * lines, turn plots, torpedo fans, star shells and name labels. DrawOverlays first walks the ships
 * of both sides, drawing circles and registering labels in MapState. It then adds the layers
 * gathered from shells, divisions and spreads, and ends with DrawLabels, which moves overlapping
 * names apart and writes them. It has to run while the surface is locked and after labelCount is
 * reset. Y is the number of yards per pixel. The MapLabel functions give outside code the labels
 * of the latest frame.
 */
#include "battle/GameWorld.h"
#include "battleview/MapInternal.h"
#include "divisions/Division.h"
#include "divisions/TurnPlotDrawing.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "ships/Crew.h"
#include "ships/Detection.h"
#include "ships/Shells.h"
#include "ships/Spread.h"
#include "ships/TorpedoData.h"
#include "ships/Turret.h"

#include <algorithm>
#include <cstring>

namespace mapdetail {

namespace {

constexpr Rect kClip { 0, 0, kMapWidth, kMapHeight };
// Subscripted by ShipTypeColumn, so the order must match the columns it returns.
const char* const kTypeNames[kShipTypes] = { "BB", "BC", "CA", "CL", "DD", "TR" };

// Guards the table in DrawFireLines, where the side and index of a shell's other ship become
// subscripts; null is turned away as well.
bool InTable(const Ship* s)
{
    return s && s->side >= 0 && s->side < kSides && s->index >= 0 && s->index < kShipsPerSide;
}

// Wraps the GameWorld member in a plain function whose address PlotCanvas can hold.
bool ShownWithWeak(int side, int index, bool weak)
{
    return World().IsShipShownOnMap(side, index, weak);
}

// Absent turrets and barrels don't count. The result is 0 when nothing qualifies, which
// DrawCircles uses to leave out the secondary gun ring.
float LargestRange(const Turret* turrets, int count)
{
    float best = 0.0f;
    for (int t = 0; t < count; ++t) {
        const Turret& turret = turrets[t];
        if (!turret.present)
            continue;
        for (const Barrel& barrel : turret.barrels) {
            if (!barrel.present)
                continue;
            if (const GunData* gun = turret.GetGun())
                best = std::max(best, gun->maxRange);
        }
    }
    return best;
}

void DrawObjective(const GameWorld& w, const LockedSurface& target, float Y)
{
    if (w.battleType != 1 && w.battleType != 4)
        return;
    // Box 0 supplies the point when its size is above zero, otherwise box 1.
    const Vec3& point = w.targetBoxSize[0] > 0.0f ? w.targetBoxCentre[0] : w.targetBoxCentre[1];
    const MapPoint p
        = WorldToMap(static_cast<float>(static_cast<int>(point.x)), static_cast<float>(static_cast<int>(point.z)));
    // Whole yards per pixel, held at 1 or more so the division can't be by zero. The circle is
    // 5000 yards in radius: Y = 62.5 becomes 62 and gives 80 pixels.
    const int y = std::max(static_cast<int>(Y), 1);
    DrawCircle16(p.x, p.y, 5000 / y, target, 1, 1, 1, kClip, 0);
}

void RegisterLabel(MapState& m, const GameWorld& w, const Ship& ship, int level, MapPoint p)
{
    const Rect r { p.x + 8, p.y, p.x + 68, p.y + 10 };
    // The label is 60 by 10 pixels on a 577 by 324 map, so 517 and 314 are the last positions that
    // fit; at the left and top it may hang over the edge. Once the list is full, further ships go
    // without a name.
    if (r.top < -10 || r.top > 314 || r.left < -60 || r.left > 517 || m.labelCount >= kMaxLabels)
        return;
    // The slot is taken before the text is made, so a ship with no contact text keeps an empty
    // label that still counts in the spacing.
    NameLabel& label = m.labels[m.labelCount++];
    const ContactShip contact { kTypeNames[ShipTypeColumn(ship.shipType)], ship.name };
    // The label holds 31 characters; a longer contact text is cut there.
    if (!GetContactText(&contact, level, label.text, sizeof label.text))
        label.text[0] = '\0';
    label.side = ship.side;
    label.index = ship.index;
    label.rect = r;
    (void)w;
}

// Gun and torpedo ranges are in yards and are divided by Y, while sighting and radar ranges are
// divided by metresPerPixel. Mixing the two would give rings of the wrong size.
void DrawCircles(const GameWorld& w, const Ship& ship, const LockedSurface& target, MapPoint p, float Y)
{
    const uint8_t* o = w.mapOptions;
    if (o[MapMainGunRings])
        DrawCircle16(p.x, p.y, static_cast<int>(LargestRange(ship.mainTurrets, kMainTurretSlots) / Y), target, 1, 1, 1,
            kClip, 0);
    if (o[MapSecondaryGunRings]) {
        float range = 0.0f;
        for (int g = 0; g < kSecondarySides; ++g)
            range = std::max(range, LargestRange(ship.secondaryMounts[g], kSecondaryMountsPerSide));
        if (range != 0.0f)
            DrawCircle16(p.x, p.y, static_cast<int>(range / Y), target, 1, 0.5f, 0, kClip, 0);
    }
    if (o[MapTorpedoRings] && ship.classIndex >= 0 && ship.classIndex < w.shipClassCount) {
        const ShipClassData& c = w.shipClasses[ship.classIndex];
        const int type = c.hasTorpedoes ? FindTorpedoType(w.torpedoTypes, w.torpedoTypeCount, c.torpedoKey) : -1;
        if (type >= 0) {
            const TorpedoData& t = w.torpedoTypes[type];
            float range = 0.0f;
            // Takes the highest-numbered range setting in use, not the largest value: ranges of
            // 6000, 10000 and 0 give 10000.
            for (int k = 2; k >= 0; --k) {
                if (t.range[k] > 1.0f) {
                    range = t.range[k];
                    break;
                }
            }
            DrawCircle16(p.x, p.y, static_cast<int>(range / Y), target, 0, 0.6f, 0, kClip, 0);
        }
    }
    // The training modifier is a percentage added to 100, so -40 gives a factor of 0.6 at night;
    // by day training has no effect.
    const float night = w.IsNight() ? (100.0f + NightTrainingModifier(ship.nightTraining)) / 100.0f : 1.0f;
    const float sideFactor = DetectionRangeFactor(ship.side == w.playerSide, w.difficulty);
    struct Ring {
        int option;
        int targetType;
        float r, g, b;
    };
    // Each ring answers for one kind of target: targetType is the second subscript of the sighting
    // and radar tables, and the observer's own type is the first.
    static const Ring rings[] = { { MapSightRingsLarge, 0, 1, 0, 0 }, { MapSightRingsMedium, 2, 1, 1, 0.2f },
        { MapSightRingsSmall, 4, 0, 1, 0 } };
    const int observer = ShipTypeColumn(ship.shipType);
    // Radar rings are limited to the player's ships whose radar is undamaged and not under repair.
    const bool radarWorks = ship.side == w.playerSide && ship.radarDamage == 0 && !ship.radarRepairing;
    for (const Ring& ring : rings) {
        if (!o[ring.option])
            continue;
        // Visibility acts as a percentage. With visibility 100, a table range of 20000, 100 metres
        // per pixel and both factors 1, the radius is 0.9 * 20000 / 100 = 180 pixels.
        const int visual = static_cast<int>(0.9f * w.visibility * kSightingRange[observer][ring.targetType] / 100.0f
            / w.metresPerPixel * night * sideFactor);
        // Rings under one pixel are left out, as are those of 600 and more, beyond the map's width
        // of 577.
        if (visual >= 1 && visual < 600)
            DrawCircle16(p.x, p.y, visual, target, ring.r, ring.g, ring.b, kClip, 0);
        if (radarWorks) {
            // Radar quality and conditions are both percentages, and neither the night nor the
            // side factor applies. Quality 50 and conditions 100 turn the same 20000 at 100 metres
            // per pixel into 90 pixels.
            const int radar = static_cast<int>(0.9f * w.radarConditions
                * (RadarQualityPercent(ship.radarRating) * kRadarRange[observer][ring.targetType] / 100.0f) / 100.0f
                / w.metresPerPixel);
            if (radar >= 1 && radar < 600)
                DrawCircle16(p.x, p.y, radar, target, ring.r, ring.g, ring.b, kClip, 1);
        }
    }
}

// Works in two passes: the first marks in a table which ships are linked by shells in flight, the
// second draws one line per marked pair. However many shells fly between two ships, they share
// that line.
void DrawFireLines(const GameWorld& w, const LockedSurface& target)
{
    const uint8_t* o = w.mapOptions;
    if (!o[MapIncomingFire] && !o[MapOutgoingFire])
        return;
    static uint8_t table[kSides][kShipsPerSide][kSides][kShipsPerSide];
    // The table is static and keeps its contents between calls, so old links would linger without
    // this.
    memset(table, 0, sizeof table);
    const Ship* selected = w.GetShip(w.playerSide, w.selectedShip);
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* ship = w.GetShip(side, i);
            if (!ship || side != w.playerSide || !w.IsShipShownOnMap(side, i, false))
                continue;
            // In single division mode only the selected ship's division counts; with no ship
            // selected, no lines appear.
            if (w.singleDivisionMode && (!selected || ship->division != selected->division))
                continue;
            for (const ShellRecord& shell : ShellTable::shells) {
                if (o[MapIncomingFire] && shell.flightTime > 0.0f && shell.target == ship && InTable(shell.shooter)) {
                    uint8_t& e = table[side][i][shell.shooter->side][shell.shooter->index];
                    // Entries are 1 for outgoing, 2 for incoming and 3 for both. An incoming shell
                    // turns 0 into 2 and 1 into 3, and leaves 2 and 3 alone.
                    e = e == 1 ? 3 : (e == 0 ? 2 : e);
                }
                if (o[MapOutgoingFire] && shell.flightTime > 0.0f && shell.shooter == ship && InTable(shell.target)) {
                    uint8_t& e = table[side][i][shell.target->side][shell.target->index];
                    // The mirror case: an outgoing shell turns 0 into 1 and 2 into 3.
                    e = e == 2 ? 3 : (e == 0 ? 1 : e);
                }
            }
        }
    }
    for (int a = 0; a < kSides; ++a) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            for (int b = 0; b < kSides; ++b) {
                for (int j = 0; j < kShipsPerSide; ++j) {
                    const uint8_t e = table[a][i][b][j];
                    const Ship* from = e ? w.GetShip(a, i) : nullptr;
                    const Ship* to = e ? w.GetShip(b, j) : nullptr;
                    if (!from || !to)
                        continue;
                    const Vec3 pf = from->GetPosition(), pt = to->GetPosition();
                    const MapPoint p0 = WorldToMap(pf.x, pf.z), p1 = WorldToMap(pt.x, pt.z);
                    // Outgoing fire is red, incoming white, and an exchange alternates the two
                    // colours.
                    if (e == 1)
                        DrawTwoColourLine16(p0.x, p0.y, p1.x, p1.y, target, 1, 0, 0, 0, 0, 0, LineDashed, kClip);
                    else if (e == 2)
                        DrawTwoColourLine16(p0.x, p0.y, p1.x, p1.y, target, 1, 1, 1, 0, 0, 0, LineDashed, kClip);
                    else
                        DrawTwoColourLine16(p0.x, p0.y, p1.x, p1.y, target, 1, 0, 0, 1, 1, 1, LineAlternating, kClip);
                }
            }
        }
    }
}

// Covers spreads launched by the player's side. One not yet fired is a single triangle on points 0
// to 2; a fired one is the four-sided area between points 1 and 4.
void DrawTorpedoFans(const GameWorld& w, const LockedSurface& target)
{
    const float add = w.IsNight() ? -0.15f : 0.15f;
    for (const Spread* s = Spread::First(); s; s = s->next) {
        // The first mount must exist because the launching ship is read from it.
        if (s->discarded || s->mountCount <= 0 || s->tubeCount <= 0 || !s->mounts[0])
            continue;
        const Ship* launcher = s->mounts[0]->ship;
        if (!launcher || launcher->side != w.playerSide)
            continue;
        if (w.singleDivisionMode && w.visibleToPlayer[launcher->side][launcher->index] <= 1)
            continue;
        Vec3 v[5];
        s->GetFanPoints(&v[0], &v[1], &v[2], &v[3], &v[4]);
        Point p[5];
        for (int k = 0; k < 5; ++k) {
            const MapPoint m = WorldToMap(v[k].x, v[k].z);
            p[k] = Point { m.x, m.y };
        }
        if (!s->fired) {
            // With the option off, the spread being aimed still shows, so the player can see where
            // it points.
            if (!w.mapOptions[MapTorpedoFans] && s != GetMapHost().SpreadBeingAimed())
                continue;
            const Point t[3] = { p[0], p[1], p[2] };
            FillTriangle16(t, add, add, add, target);
        } else if (w.mapOptions[MapTorpedoFans]) {
            // The two triangles share the edge from point 2 to point 3 and together fill the area
            // without a gap.
            const Point t1[3] = { p[1], p[2], p[3] };
            const Point t2[3] = { p[2], p[3], p[4] };
            FillTriangle16(t1, add, add, add, target);
            FillTriangle16(t2, add, add, add, target);
        }
    }
}

void DrawStarShells(const GameWorld& w, const LockedSurface& target, float Y)
{
    for (const StarShellBurst& b : w.starShellBursts) {
        // A burn time of 0 marks an entry with nothing to draw.
        if (b.burnTime == 0.0f)
            continue;
        // The lit circle is 2000 yards in radius: at 50 yards per pixel that is 40 pixels.
        const int radius = static_cast<int>(2000.0f / Y);
        const MapPoint p = WorldToMap(b.x, b.z);
        if (radius >= 1 && radius < 600)
            DrawCircle16(p.x, p.y, radius, target, 1, 1, 0.2f, kClip, 0);
    }
}

} // namespace

void DrawOverlays(const LockedSurface& target, float Y)
{
    GameWorld& w = World();
    MapState& m = State();
    DrawObjective(w, target, Y);
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* ship = w.GetShip(side, i);
            const int level = w.visibleToPlayer[side][i];
            // Sunk and disengaged ships get neither label nor circles, even if their visibility
            // level is still above 0.
            if (!ship || level == 0 || ship->IsSunk() || ship->state == SHIPSTATE_DISENGAGED)
                continue;
            const Vec3 pos = ship->GetPosition();
            const MapPoint p = WorldToMap(pos.x, pos.z);
            if (w.mapOptions[MapNameLabels])
                RegisterLabel(m, w, *ship, level, p);
            // Names need only level 1, but circles need a level above 2 as well as the map's own
            // check.
            if (w.IsShipShownOnMap(side, i, true) && level > 2)
                DrawCircles(w, *ship, target, p, Y);
        }
    }
    DrawFireLines(w, target);
    PlotCanvas canvas { target, w.mapCentreX, w.mapCentreZ, w.metresPerPixel, &ShownWithWeak };
    const int minutes = MapPlotMinutes(w.mapOptions);
    for (auto& side : divisions) {
        for (const DIVISION_C& d : side) {
            if (d.shipCount > 0)
                d.DrawTurnPlots(canvas, minutes, w.mapOptions[MapShowPlots] != 0);
        }
    }
    DrawShipTurnPlots(canvas, minutes);
    DrawTorpedoFans(w, target);
    DrawStarShells(w, target, Y);
    // Comes last so that the names lie over the other layers, and because the spacing needs all
    // labels registered.
    DrawLabels(target);
}

// Compares each pair once and moves only the later label, and only up or down. The rectangles are
// changed in place, so MapLabelRect returns the shifted positions.
void DrawLabels(const LockedSurface& target)
{
    GameWorld& w = World();
    MapState& m = State();
    if (!w.mapOptions[MapNameLabels] || m.labelCount == 0)
        return;
    for (int i = 0; i < m.labelCount; ++i) {
        for (int j = i + 1; j < m.labelCount; ++j) {
            Rect& a = m.labels[i].rect;
            Rect& b = m.labels[j].rect;
            if (!RectsOverlap(a, b))
                continue;
            // The later label goes to the side it already leans to. With a at 100 to 110, b at 105
            // to 115 moves to 111 to 121, while b at 95 to 105 moves to 89 to 99. Equal tops send
            // it up.
            if (a.top < b.top) {
                b.top = a.bottom + 1;
                b.bottom = b.top + 10;
            } else {
                b.bottom = a.top - 1;
                b.top = b.bottom - 10;
            }
        }
    }
    for (int i = 0; i < m.labelCount; ++i) {
        const NameLabel& label = m.labels[i];
        // Own ships at level 1 are written in red like the other side's, matching their red arrow
        // on the map.
        const bool own = label.side == w.playerSide && w.visibleToPlayer[label.side][label.index] > 1;
        // Below zoom 2 own names aren't written, yet they stay registered and have already pushed
        // other labels aside.
        if (own && w.zoomLevel < 2)
            continue;
        ArielAlph8pt_3.DrawTextLocked(
            label.rect, label.text, m.mapSurface, own ? 0.0f : 1.0f, 0.0f, own ? 1.0f : 0.0f, 0);
    }
    (void)target;
}

} // namespace mapdetail

int MapLabelCount()
{
    return mapdetail::State().labelCount;
}

// An index outside the current labels gives an empty rectangle rather than an old entry.
Rect MapLabelRect(int index)
{
    const mapdetail::MapState& m = mapdetail::State();
    return index >= 0 && index < m.labelCount ? m.labels[index].rect : Rect {};
}

// The pointer leads into the shared label array, so the text changes when a later frame registers
// its labels; copy it to keep it longer.
const char* MapLabelText(int index)
{
    const mapdetail::MapState& m = mapdetail::State();
    return index >= 0 && index < m.labelCount ? m.labels[index].text : "";
}
