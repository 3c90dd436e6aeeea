// The camera's modes: the ship views, own ship, overhead, free and fixed
// cameras, the plot cameras that follow a course or a torpedo spread being
// plotted, the framing that fits ships into the view cone, and the target lists.

#include "base/Units.h"
#include "battle/GameWorld.h"
#include "battleview/Camera.h"
#include "battleview/CameraInternal.h"
#include "scene/SceneServices.h"
#include "ships/Ship.h"

#include <algorithm>
#include <cmath>

namespace {

// The ship each mode watched last frame; a change poses the new ship's model and glides.
Ship* lastOverhead = nullptr;
Ship* lastOwnShip = nullptr;
Ship* lastTarget = nullptr;
Ship* lastOrbit = nullptr;
Ship* lastBehind = nullptr;
// The behind view remembers two ships, because a change of either its target or the selected ship
// starts a new glide.
Ship* lastBehindSelected = nullptr;

// Requests for a ship's ID tag this frame, by side and index.
uint8_t tagRequests[2][kShipsPerSide] = {};

// Start of a running maximum, so low that the first fitted distance replaces it.
constexpr float kNoDistance = -1000000000.0f;

// The orbit angle is kept relative to a ship's heading; adding the reference heading gives the
// bearing in the world, in degrees and not wrapped.
float AngleOf(const CameraViewPoint& v)
{
    return v.orbitAngle + v.referenceHeading;
}

// The target list of the selected ship: its two main and two secondary targets, then its candidates.
int BuildTargetList(Ship* out[32])
{
    int n = 0;
    Ship* s = SelectedActiveShip();
    if (!s)
        return 0;
    // Skips null and ships already listed, so a ship that is both a main target and a visible one
    // keeps its earlier place. It also stops at 32, the size of the caller's array.
    auto add = [&](Ship* t) {
        if (!t || n >= 32)
            return;
        for (int i = 0; i < n; ++i) {
            if (out[i] == t)
                return;
        }
        out[n++] = t;
    };
    add(s->mainTargets[0]);
    add(s->mainTargets[1]);
    add(s->secondaryTargets[0]);
    add(s->secondaryTargets[1]);
    for (Ship* c : s->visibleShips)
        add(c);
    return n;
}

// Every ship the player's side holds in contact but has not sighted as its own, nearest first.
int BuildNearestList(Ship* out[28])
{
    for (int i = 0; i < 28; ++i)
        out[i] = nullptr;
    Ship* s = SelectedActiveShip();
    if (!s)
        return 0;
    const GameWorld& w = World();
    Vec3 from = s->GetPosition();
    float distance[28] = {};
    int n = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* c = w.ships[side][i];
            if (!c || c == s || IsPlayerShipSighted(c) || DetectionLevel(c) <= 0)
                continue;
            Vec3 d = c->GetPosition() - from;
            // Distance over the water only; a difference in height does not affect the order.
            distance[n] = std::sqrt(d.x * d.x + d.z * d.z);
            out[n++] = c;
        }
    }
    // Insertion keeps table order among equal distances.
    for (int i = 1; i < n; ++i) {
        for (int j = i; j > 0 && distance[j] < distance[j - 1]; --j) {
            std::swap(distance[j], distance[j - 1]);
            std::swap(out[j], out[j - 1]);
        }
    }
    return n;
}

// Direction 0 steps forward and 1 steps back, both wrapping; with n = 3 and the current ship at 0,
// direction 1 gives (0 + 3 - 1) % 3 = 2. Another value, such as the 2 the update methods pass,
// keeps the current ship while it is still listed. A current ship that is null or has left the
// list gives the first entry whatever the direction, and an empty list gives null.
Ship* Cycle(Ship* const* list, int n, Ship* current, int direction)
{
    if (n < 1)
        return nullptr;
    int i = n;
    for (int k = 0; k < n; ++k) {
        if (list[k] == current) {
            i = k;
            break;
        }
    }
    if (i == n)
        return list[0];
    if (direction == 0)
        return list[(i + 1) % n];
    if (direction == 1)
        return list[(i + n - 1) % n];
    return list[i];
}

} // namespace

// After this, the next non-null ship given to WatchShip counts as new, even if it is the one
// watched before. It also drops pointers that would otherwise outlive the ships of a finished
// battle.
void ForgetWatchedShips()
{
    lastOverhead = lastOwnShip = lastTarget = lastOrbit = lastBehind = lastBehindSelected = nullptr;
}

// A null ship, or one whose side or index falls outside the table, is ignored. Asking twice before
// the request is taken has the effect of asking once.
void RequestTag(const Ship* ship)
{
    if (ship && ship->side >= 0 && ship->side < 2 && ship->index >= 0 && ship->index < kShipsPerSide)
        tagRequests[ship->side][ship->index] = 1;
}

// Reading clears the request, so a second call returns false until RequestTag is called again. A
// view that wants the tag to stay must therefore ask in each update.
bool TakeTagRequest(int side, int index)
{
    if (side < 0 || side > 1 || index < 0 || index >= kShipsPerSide)
        return false;
    bool requested = tagRequests[side][index] != 0;
    tagRequests[side][index] = 0;
    return requested;
}

// The memory is passed by reference and is overwritten even with null. A ship that drops out for a
// frame and comes back is thus treated as new and glides again.
void CAMERA::WatchShip(Ship*& last, Ship* ship)
{
    if (ship != last && ship) {
        ship->SelectLOD();
        if (PartModel* m = ship->GetCurrentLOD())
            m->Update();
        if (IsGlideEnabled())
            StartGlide(2.0f);
    }
    last = ship;
}

// The correction goes into the offset, not into the view point, which is computed afresh from the
// ships. At height 4 with a low limit of 10 the offset rises by 6; between the limits nothing
// changes.
void CAMERA::ApplyHeightLimits(CameraOffset& offset, float low, float high)
{
    Vec3 c = GetPosition();
    if (c.y < low)
        offset.position.y += low - c.y;
    else if (c.y > high)
        offset.position.y -= c.y - high;
}

// Gives the distance from centre at which a camera on bearing a, in radians, still has the point
// inside its view cone. The sideways part is divided by the tangent of the cone angle, the depth
// part is added, and the sum is widened by 1.4. With r.x = 100, r.z = 0 and a tangent of 0.5 this
// is (200 + 10) * 1.4 = 294.
float CAMERA::FitDistance(const Vec3& point, const Vec3& centre, float a) const
{
    // Values for when there is no viewport: a plane at distance 1 with half-width 0.577, which
    // makes a half angle of 30 degrees. The scaling by field and 1.4 below then narrows it to
    // about 24 degrees.
    float front = 1.0f, field = 0.57735026f, left = -field, right = field, bottom = -field / 2.0f, top = field / 2.0f;
    if (const rm::Viewport* vp = Services().viewport) {
        front = vp->GetFront();
        field = vp->GetField();
        vp->GetPlane(left, right, bottom, top);
    }
    // The larger of the half-width and half-height sets the cone, so one angle serves both
    // directions.
    float h = std::fmax(right - left, top - bottom) / 2.0f;
    // Half of a 60-degree cone when the plane has no extent.
    float c = h != 0.0f && front != 0.0f ? std::atan(h / front) : 30.0f * kRadiansPerDegree;
    c = c * field * 1.4f;
    // The offset turned into the view's own frame; its length is kept.
    Vec3 r = rm::VectorRotate(point - centre, Vec3 { 0.0f, 1.0f, 0.0f }, -a);
    float z = -(r.z - 10.0f);
    float t = std::tan(c);
    // An angle of zero gives no tangent to divide by, so only the depth part counts. Written as a
    // negated test, it also catches a result that is not a number.
    if (!(t > 0.0f))
        return z * 1.4f;
    return (std::fabs(r.x) / t + z) * 1.4f;
}

// Besides returning the point to look at, this stores the reference heading in the current view
// point, and for the behind view the orbit angle too. PlaceViewPoint reads both, so this has to
// run first. With no view point or no ship, and for the types not handled here, the result is the
// zero vector.
Vec3 CAMERA::ComputeLookAt()
{
    CameraViewPoint* v = GetViewPoint();
    if (!v)
        return Vec3 {};
    if ((type == CAM_SHIPVIEW && (subMode == SHIPVIEW_TARGET || subMode == SHIPVIEW_ORBIT)) || type == CAM_OWNSHIP
        || type == CAM_OVERHEAD) {
        Ship* s = v->ship ? v->ship : SelectedActiveShip();
        if (!s)
            return Vec3 {};
        v->referenceHeading = s->GetHeading();
        // Division framing changes the look-at point of the own-ship and overhead views; the
        // target and orbit views stay on the single ship.
        if (divisionFraming == 1 && (type == CAM_OWNSHIP || type == CAM_OVERHEAD))
            return DivisionCentre(s->side, s->division);
        return s->GetPosition();
    }
    if (type == CAM_SHIPVIEW && subMode == SHIPVIEW_BEHIND) {
        Ship* s = SelectedActiveShip();
        Ship* t = v->ship;
        if (!s)
            return Vec3 {};
        Vec3 l = divisionFraming == 1 ? DivisionCentre(s->side, s->division) : s->GetPosition();
        v->referenceHeading = s->GetHeading();
        // The bearing from the target to the look-at point, which puts the camera on the far side
        // of the own ship with the target beyond it. The heading is subtracted because AngleOf
        // adds it back: a bearing of 200 with a heading of 50 is stored as 150.
        v->orbitAngle = t ? HeadingOfVector(l - t->GetPosition()) - v->referenceHeading : 0.0f;
        return l;
    }
    return Vec3 {};
}

// Sets the current view point on the bearing AngleOf gives around l, at the largest distance that
// a framed ship needs, and turns it back towards l. Without a ship to frame, the view point is
// left as it was.
void CAMERA::PlaceViewPoint(const Vec3& l)
{
    CameraViewPoint* v = GetViewPoint();
    if (!v)
        return;
    const bool behind = type == CAM_SHIPVIEW && subMode == SHIPVIEW_BEHIND;
    // In the behind view the view point's ship is the target, so the selected ship is framed as s
    // and the target as t. In the other modes the view point's ship is itself the one framed.
    Ship* s = behind ? SelectedActiveShip() : v->ship;
    Ship* t = behind ? v->ship : nullptr;
    if (type == CAM_OVERHEAD) {
        if (!s)
            s = SelectedActiveShip();
        // Without a ship the view point stays where it was.
        if (!s)
            return;
        // The overhead view needs no fitting and does not use l: it hangs at a fixed height, 2000
        // over a division centre or 400 over a single ship, with the ship's heading up.
        v->heading = s->GetHeading();
        if (divisionFraming == 1) {
            v->position = DivisionCentre(s->side, s->division);
            v->position.y = 2000.0f;
        } else {
            Vec3 p = s->GetPosition();
            v->position = Vec3 { p.x, 400.0f, p.z };
        }
        return;
    }
    if (!s)
        return;
    // Without a target there is no line to place the camera on, so it goes 2500 units astern at a
    // third of that height.
    if (behind && !t) {
        Vec3 astern = UnitOfHeading(WrapAngle(s->GetHeading() + 180.0f)) * 2500.0f;
        Vec3 p = s->GetPosition();
        v->position = Vec3 { p.x + astern.x, 833.3333f, p.z + astern.z };
        v->heading = s->GetHeading();
        return;
    }
    float d = kNoDistance;
    int n = 0;
    const float angle = AngleOf(*v) * kRadiansPerDegree;
    // Counting one ship here leaves out the division's other members and sends the fitting to the
    // ship's own box below.
    if (type == CAM_SHIPVIEW && (subMode == SHIPVIEW_TARGET || subMode == SHIPVIEW_ORBIT)) {
        n = 1;
    } else if (divisionFraming == 1) {
        const GameWorld& w = World();
        for (int i = 0; i < w.shipCount[s->side] && i < kShipsPerSide; ++i) {
            const Ship* m = w.ships[s->side][i];
            // Only members of the same division that are still in the battle widen the view; sunk
            // or absent ones would push the camera out for nothing.
            if (!m || m->division != s->division || !IsShipInBattle(m))
                continue;
            d = std::fmax(d, FitDistance(m->GetPosition(), l, angle));
            ++n;
        }
    }
    // Widens d so that four corners of the ship's placed box fit. The corners are added to l and
    // fitted with the orbit angle alone, without the reference heading that AngleOf adds. A ship
    // without a first model leaves d as it is.
    auto fitCorners = [&](const Ship* ship) {
        if (!ship->lods[0])
            return;
        const Vec3* box = ship->lods[0]->PlacedBox();
        for (int i = 0; i < 4; ++i)
            d = std::fmax(d, FitDistance(box[i] + l, l, v->orbitAngle * kRadiansPerDegree));
    };
    // A division with one ship left in battle is framed by its box like a single ship, since its
    // bare position would bring the camera far too close.
    if (divisionFraming == 0 || n == 1) {
        fitCorners(s);
        n = 1;
    }
    if (t)
        fitCorners(t);
    // Stands 15 percent further out than the tightest fit.
    v->position = l + UnitOfHeading(AngleOf(*v)) * (d * 1.15f);
    Vec3 back = l - v->position;
    // Straight above the look-at point there is no horizontal direction, so the old heading is
    // kept.
    if (back.x != 0.0f || back.z != 0.0f)
        v->heading = HeadingOfVector(back);
    // Several ships are seen from a flatter angle than one: at d = 700 the height is 100 for a
    // division and 140 for a single ship. It does not go below 10.
    v->position.y = divisionFraming == 1 && n > 1 ? std::fmax(d / 7.0f, 10.0f) : std::fmax(d / 5.0f, 10.0f);
}

void CAMERA::UpdateBehindView(float dt)
{
    CameraViewPoint& v = shipViews[SHIPVIEW_BEHIND];
    // Passing 2 does not step: it keeps the current target while it is listed, and otherwise takes
    // the first on the list or null.
    CycleTarget(2);
    Ship* selected = SelectedActiveShip();
    if (v.ship != lastBehind || selected != lastBehindSelected) {
        if (selected && selected != lastBehindSelected) {
            // WatchShip writes to the memory it is given, so it gets a copy here; the real memory
            // is set below, once both ships have been compared.
            Ship* was = lastBehindSelected;
            WatchShip(was, selected);
        }
        WatchShip(lastBehind, v.ship);
    }
    lastBehind = v.ship;
    lastBehindSelected = selected;
    if (autoId && v.ship)
        RequestTag(v.ship);
    // Order matters from here on: the look-at point sets the angles that the placing reads, and
    // the finished view point is applied last.
    lookAt = ComputeLookAt();
    PlaceViewPoint(lookAt);
    UpdateBobbing(dt);
    ApplyViewPoint(dt);
}

void CAMERA::UpdateTargetView(float dt)
{
    CameraViewPoint& v = shipViews[SHIPVIEW_TARGET];
    CycleTarget(2);
    // With nothing left to watch the camera falls back to the own-ship view, and the rest of the
    // update, which needs a ship, is skipped.
    if (!v.ship) {
        SetMode(CAM_OWNSHIP, 3);
        if (IsGlideEnabled())
            StartGlide(2.0f);
        return;
    }
    Ship* selected = SelectedActiveShip();
    // Puts the camera on the side of the target that faces the selected ship. The angle is
    // relative to the target's heading, which ComputeLookAt then stores as the reference: a
    // bearing of 90 with the target heading 30 gives 60. If either ship has no current model, the
    // view is from astern of the target.
    if (selected && selected->GetCurrentLOD() && v.ship->GetCurrentLOD())
        v.orbitAngle
            = WrapAngle(HeadingOfVector(selected->GetPosition() - v.ship->GetPosition()) - v.ship->GetHeading());
    else
        v.orbitAngle = 180.0f;
    if (autoId)
        RequestTag(v.ship);
    WatchShip(lastTarget, v.ship);
    lookAt = ComputeLookAt();
    PlaceViewPoint(lookAt);
    UpdateBobbing(dt);
    ApplyViewPoint(dt);
}

void CAMERA::UpdateOrbitView(float dt)
{
    CameraViewPoint& v = shipViews[SHIPVIEW_ORBIT];
    // Circles the ship at 5 degrees a second, a full turn in 72 seconds.
    v.orbitAngle = WrapAngle(v.orbitAngle - dt * 5.0f);
    CycleTarget(2);
    if (!v.ship) {
        SetMode(CAM_OWNSHIP, 3);
        if (IsGlideEnabled())
            StartGlide(2.0f);
        return;
    }
    if (autoId)
        RequestTag(v.ship);
    WatchShip(lastOrbit, v.ship);
    lookAt = ComputeLookAt();
    PlaceViewPoint(lookAt);
    UpdateBobbing(dt);
    ApplyViewPoint(dt);
}

void CAMERA::UpdateOwnShip(float dt)
{
    CycleTarget(2);
    WatchShip(lastOwnShip, ownShipView.ship);
    lookAt = ComputeLookAt();
    PlaceViewPoint(lookAt);
    UpdateBobbing(dt);
    // The limits adjust the offset before the view point is applied, so a correction already shows
    // in the same frame.
    ApplyHeightLimits(ownShipOffset, 10.0f, 2100.0f);
    ApplyViewPoint(dt);
}

void CAMERA::UpdateOverhead(float dt)
{
    CycleTarget(2);
    WatchShip(lastOverhead, overheadView.ship);
    // Called for the reference heading it stores; the overhead branch of PlaceViewPoint does not
    // read the look-at point.
    ComputeLookAt();
    PlaceViewPoint(lookAt);
    ApplyHeightLimits(overheadOffset, 10.0f, 6300.0f);
    overheadView.pitch = -90.0f;
    ApplyViewPoint(dt);
    // Overrides the 2 that CycleTarget set, because there is nothing to step from above; the
    // panel's scroll buttons turn to their refusing state under 2.
    targetCount = 0;
}

// The free camera has no ship to follow and no view point to place here. Its offset, moved by the
// keys, is just kept between the height limits.
void CAMERA::UpdateFree(float)
{
    ApplyHeightLimits(freeOffset, 10.0f, 2100.0f);
}

void CAMERA::UpdateFixed(float dt)
{
    ApplyViewPoint(dt);
}

// FollowNavigationPlot must set the seen flag again between two updates. The flag is cleared at
// the end of each one, so the first update without a call returns to the type that was active
// before the plot.
void CAMERA::UpdateNavPlot(float dt)
{
    if (!navPlotSeen) {
        type = typeBeforeNavPlot;
        if (IsGlideEnabled())
            StartGlide(1.5f);
    } else {
        ApplyViewPoint(dt);
    }
    navPlotSeen = 0;
}

// Works by the same flag exchange as the navigation plot, here with StartTorpedoCamera.
void CAMERA::UpdateTorpedoPlot(float dt)
{
    if (!torpedoPlotSeen) {
        type = typeBeforeTorpedoPlot;
        if (IsGlideEnabled())
            StartGlide(1.5f);
    } else {
        ApplyViewPoint(dt);
    }
    torpedoPlotSeen = 0;
}

// Turns the own-ship orbit by steps of 45 degrees, starting from the bearing at which the camera
// now stands; 100 is a special value that puts it astern, at 180. It does nothing when the view
// point has no ship.
void CAMERA::StepOrbit(int steps)
{
    CameraViewPoint* v = GetViewPoint();
    if (!v || !v->ship)
        return;
    // The present position is read before the offset is cleared, so the orbit continues from where
    // the player had moved the camera.
    Vec3 d = GetPosition() - v->ship->GetPosition();
    position = GetPosition();
    ownShipOffset.position = Vec3 {};
    float h = WrapAngle(HeadingOfVector(d) - v->referenceHeading);
    // Rounds to the nearest multiple of 45 by integer division: h = 100 gives 122 / 45 = 2, so 90,
    // and one step then leads to 135.
    int w = (static_cast<int>(h + 0.5f) + 22) / 45 * 45;
    v->orbitAngle = steps == 100 ? 180.0f : WrapAngle(static_cast<float>(steps * 45 + w));
    PlaceViewPoint(ComputeLookAt());
    // Moves the offset's turn into the camera's own angles before the offset is zeroed, so the
    // view does not jump when the glide starts.
    pitch += ownShipOffset.pitch;
    heading += ownShipOffset.heading;
    ownShipOffset.pitch = ownShipOffset.heading = ownShipOffset.roll = 0.0f;
    if (IsGlideEnabled())
        StartGlide(2.0f);
}

// Frames the ship together with the course points being plotted. It must be called again for each
// update while plotting goes on, since the seen flag set at its end is what keeps UpdateNavPlot
// from switching back.
void CAMERA::FollowNavigationPlot(const Vec3* points, int count, Ship* ship)
{
    navPlotCalled = 1;
    CameraHost& h = GetCameraHost();
    // Once dismissed, the plot camera stays away until it is armed again, and arming clears the
    // dismissal. The free camera is not taken over.
    if (!navPlotCamera || count < 0 || type == CAM_FREE || !h.IsNavigationPanelOpen()
        || !(navPlotArmed || !navPlotDismissed))
        return;
    if (navPlotArmed)
        navPlotDismissed = 0;
    if (!ship || ship != SelectedActiveShip() || !points)
        return;
    // The ship counts as one of the averaged points, so the divisor is at least 1 even with an
    // empty plot.
    int n = count + 1;
    Vec3 sum = ship->GetPosition();
    for (int i = 0; i < count; ++i)
        sum = sum + Vec3 { points[i].x, 0.0f, points[i].z };
    Vec3 c = sum * (1.0f / static_cast<float>(n));
    lookAt = c;
    CameraViewPoint& v = navPlotView;
    v.referenceHeading = ship->GetHeading();
    // The bearing from the ship to the centre is turned by 180, so the camera stands behind the
    // ship and looks over it at the plotted course.
    v.orbitAngle = WrapAngle(HeadingOfVector(c - ship->GetPosition()) + 180.0f - ship->GetHeading());
    float d = -100000000.0f;
    for (int i = 0; i < count; ++i)
        d = std::fmax(d, FitDistance(Vec3 { points[i].x, 0.0f, points[i].z }, c, AngleOf(v) * kRadiansPerDegree));
    v.position = ship->GetPosition() + UnitOfHeading(AngleOf(v)) * d;
    v.position.y = std::fmax(d / 4.0f, 10.0f);
    Vec3 look = lookAt - position;
    if (look.x != 0.0f || look.z != 0.0f)
        v.heading = HeadingOfVector(look);
    // While the plot view is already active, only a changed number of points starts a new glide;
    // dragging an existing point moves the view without one.
    if (type == CAM_NAVPLOT) {
        if (navPlotPointCount != n && IsGlideEnabled())
            StartGlide(1.5f);
    } else {
        if (IsGlideEnabled())
            StartGlide(1.5f);
        if (type == CAM_EVENT)
            EndEventCut();
        // The type is saved after the event cut has ended, so that a type set by ending it is the
        // one returned to later.
        typeBeforeNavPlot = type;
        type = CAM_NAVPLOT;
    }
    navPlotPointCount = n;
    navPlotSeen = 1;
}

// Looks from behind the firing ship along the spread, under the same arming and dismissal rules as
// the navigation plot. It too has to be called again between updates for the view to stay.
void CAMERA::StartTorpedoCamera(Ship* ship, Ship* target, float spread)
{
    torpedoPlotCalled = 1;
    CameraHost& h = GetCameraHost();
    if (!torpedoPlotCamera || type == CAM_FREE || !h.IsTorpedoPanelOpen()
        || !(torpedoPlotArmed || !torpedoPlotDismissed))
        return;
    if (torpedoPlotArmed)
        torpedoPlotDismissed = 0;
    if (!ship || !target || ship != SelectedActiveShip())
        return;
    lookAt = target->GetPosition();
    CameraViewPoint& v = torpedoPlotView;
    v.referenceHeading = ship->GetHeading();
    // The spread is a bearing in the world. Adding 180 puts the camera on the opposite side of the
    // ship, 150 units out and at a quarter of that in height.
    v.orbitAngle = WrapAngle(spread - ship->GetHeading() + 180.0f);
    v.position = ship->GetPosition() + UnitOfHeading(AngleOf(v)) * 150.0f;
    v.position.y = 37.5f;
    Vec3 look = lookAt - position;
    float hd = look.x != 0.0f || look.z != 0.0f ? HeadingOfVector(look) : heading;
    // Looks halfway between the target and the line of the spread, to keep both in view: 40 and 60
    // give 50.
    v.heading = WrapAngle(hd + (spread - hd) / 2.0f);
    if (type != CAM_TORPEDOPLOT) {
        if (IsGlideEnabled())
            StartGlide(1.5f);
        if (type == CAM_EVENT)
            EndEventCut();
        typeBeforeTorpedoPlot = type;
        type = CAM_TORPEDOPLOT;
    } else if (target != torpedoPlotTarget && IsGlideEnabled()) {
        StartGlide(1.5f);
    }
    torpedoPlotSeen = 1;
    torpedoPlotTarget = target;
}

// Runs each frame through CycleTarget, so the orbit angle is reset to astern only when the ship
// has changed; otherwise an orbit chosen with StepOrbit would be lost at once. With no active ship
// the view point's ship becomes null.
void CAMERA::TargetSelectedShip()
{
    CameraViewPoint* v = GetViewPoint();
    if (!v)
        return;
    Ship* s = SelectedActiveShip();
    Ship* before = v->ship;
    v->ship = s;
    if (s) {
        v->referenceHeading = s->GetHeading();
        if (s != before)
            v->orbitAngle = 180.0f;
    }
}

void CAMERA::CycleNearest(int direction)
{
    CameraViewPoint* v = GetViewPoint();
    if (!v)
        return;
    Ship* list[28];
    int n = BuildNearestList(list);
    v->ship = Cycle(list, n, v->ship, direction);
    // The panel reads this count to decide whether its scroll buttons may step.
    targetCount = n;
}

void CAMERA::CycleTarget(int direction)
{
    if (type == CAM_OWNSHIP || type == CAM_OVERHEAD) {
        // These views follow the selected ship, so the direction is ignored. The fixed count of 2
        // keeps the panel's scroll buttons live, which the own-ship view needs for StepOrbit.
        targetCount = 2;
        TargetSelectedShip();
        return;
    }
    if (type == CAM_SHIPVIEW && subMode == SHIPVIEW_ORBIT) {
        CycleNearest(direction);
        return;
    }
    CameraViewPoint* v = GetViewPoint();
    if (!v)
        return;
    Ship* list[32];
    int n = BuildTargetList(list);
    v->ship = Cycle(list, n, v->ship, direction);
    targetCount = n;
}
