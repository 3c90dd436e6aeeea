/*
 * Runs the battle's cameras. Each frame Update limits the time step, runs the handler of the
 * current camera type, and lets PlaceFrame write the resulting pose to the scene frame, the sound
 * listener and the world. A view point holds the pose a type wants; ApplyViewPoint brings the
 * camera's own pose to it by glide or jump, and some types add an offset on top. SetMode changes
 * the type and keeps what is needed to go back. Cameras share one list and one frame-rate mean,
 * which must be fed before glides read it. FillRecord and ApplyRecord carry the state through a
 * saved game.
 */
#include "battleview/Camera.h"

#include "base/Units.h"
#include "battle/GameWorld.h"
#include "battleview/CameraInternal.h"
#include "engine/Sounds.h"
#include "platform/Log.h"
#include "scene/DamageEffects.h"
#include "scene/SCENE.h"
#include "scene/SCENEOBJECT.h"
#include "scene/SceneServices.h"
#include "ships/Geometry.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Cameras are chained through their next pointers, newest first. The list does not own them; the
// constructor and destructor keep it and its count in step.
CAMERA* listHead = nullptr;
int listCount = 0;
std::unique_ptr<CAMERA> engineCamera;

CameraHost defaultHost;
CameraHost* host = nullptr;
std::vector<CameraReport> reports;

// The camera's own generator, so that display code never moves the battle's stream.
uint32_t randomState = 0x2545F491u;

// A ring of the last eight rates, filled beforehand so that the first frames do not swing the
// mean.
float frameRates[8] = { 20.0f, 20.0f, 20.0f, 20.0f, 20.0f, 20.0f, 20.0f, 20.0f };
int frameRateIndex = 0;
float frameRateMean = 20.0f;
// The listener's place in the frame before gives its velocity; the flag tells whether there was
// such a frame.
Vec3 listenerBefore;
bool listenerPlaced = false;

// A move longer than this jumps unless the transitions option glides always.
constexpr float kLongestGlide = 4374.453125f;

} // namespace

// ---- host ----

int CameraHost::GameSpeed() const
{
    return World().gameSpeed;
}

void CameraHost::SetGameSpeed(int index)
{
    World().gameSpeed = index;
}

bool CameraHost::IsPaused() const
{
    return World().paused != 0;
}

void CameraHost::SetPaused(bool paused)
{
    World().paused = paused ? 1 : 0;
}

bool CameraHost::IsMultiplayer() const
{
    return World().multiplayer != 0;
}

bool CameraHost::IsMapShown() const
{
    return World().mapShown != 0;
}

void CameraHost::ToggleMap()
{
    World().mapShown = World().mapShown ? 0 : 1;
}

void CameraHost::PostReport(const char* text, bool shown, float life)
{
    // The list stands in for the ticker's; it keeps the last lines only.
    if (reports.size() >= 64)
        reports.erase(reports.begin());
    reports.push_back(CameraReport { text, shown, life });
}

void SetCameraHost(CameraHost* h)
{
    // The pointer is only borrowed, so the host must outlive its use here. Null brings back the
    // default host, which works on the world directly.
    host = h;
}

CameraHost& GetCameraHost()
{
    return host ? *host : defaultHost;
}

std::vector<CameraReport>& CameraReports()
{
    return reports;
}

// ---- helpers ----

float WrapAngle(float a)
{
    // Values that are not finite or are huge become 0, which also keeps the integer conversions
    // below in range.
    if (!std::isfinite(a) || std::fabs(a) > 1.0e9f)
        return 0.0f;
    // Whole turns are removed or added in one step: 725 loses two and gives 5, -30 gains one and
    // gives 330.
    if (a >= 360.0f)
        a -= 360.0f * static_cast<float>(static_cast<int64_t>(a / 360.0f));
    else if (a < 0.0f)
        a += 360.0f * static_cast<float>(static_cast<int64_t>(-a / 360.0f) + 1);
    return a;
}

float SignedAngleDifference(float a, float b)
{
    float d = WrapAngle(a - b);
    // The result is the short way from b to a: 10 against 350 gives 20, 350 against 10 gives -20,
    // and exact opposites give 180.
    return d > 180.0f ? d - 360.0f : d;
}

Vec3 UnitOfHeading(float degrees)
{
    return HeadingVector(degrees);
}

float HeadingOfVector(const Vec3& v)
{
    return BattleContext::HeadingOf(v.x, v.y, v.z);
}

bool IsShipInBattle(const Ship* s)
{
    // A sunk ship's model is parked far out of sight.
    return s && s->inUse && s->state != SHIPSTATE_SUNK && s->state != SHIPSTATE_DISENGAGED;
}

Vec3 DivisionCentre(int side, int division)
{
    const GameWorld& w = World();
    // Only x and z are averaged. For a side out of range or a division with no ship in battle this
    // start value is returned, so the result alone does not show that a division is empty.
    Vec3 sum;
    int n = 0;
    if (side < 0 || side > 1)
        return sum;
    for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
        const Ship* s = w.ships[side][i];
        if (!s || s->division != division || !IsShipInBattle(s))
            continue;
        Vec3 p = s->GetPosition();
        sum.x += p.x;
        sum.z += p.z;
        ++n;
    }
    if (n > 0) {
        sum.x /= static_cast<float>(n);
        sum.z /= static_cast<float>(n);
    }
    return sum;
}

void AimAngles(const Vec3& from, const Vec3& to, float& pitch, float& heading)
{
    Vec3 d = to - from;
    float n = Length(d);
    // Two equal points have no direction. Both angles then keep the caller's values, so the caller
    // must have set them.
    if (n <= 0.0f)
        return;
    heading = HeadingOfVector(d);
    // Rounding can push the quotient just past 1, where asin gives no number; the clamp prevents
    // that.
    pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, d.y / n))) * kDegreesPerRadian;
}

int CameraRandom100()
{
    // This is an xorshift step. A state of zero would stay zero for good, which is why
    // SeedCameraRandom replaces a zero seed.
    randomState ^= randomState << 13;
    randomState ^= randomState >> 17;
    randomState ^= randomState << 5;
    // The result runs from 1 to 100, so a test for less than 51 is an even chance.
    return static_cast<int>(randomState % 100u) + 1;
}

void SeedCameraRandom(uint32_t seed)
{
    randomState = seed ? seed : 0x2545F491u;
}

float AverageFrameRate(float dt)
{
    // A frame that took no time counts as 30 frames a second, which avoids a division by zero.
    frameRates[frameRateIndex] = dt > 0.0f ? 1.0f / dt : 30.0f;
    frameRateIndex = (frameRateIndex + 1) % 8;
    float sum = 0.0f;
    for (float r : frameRates)
        sum += r;
    frameRateMean = sum / 8.0f;
    return frameRateMean;
}

float CurrentAverageFrameRate()
{
    return frameRateMean;
}

void ResetAverageFrameRate()
{
    // All eight slots are refilled, so that no old rate lingers in the next means.
    for (float& r : frameRates)
        r = 20.0f;
    frameRateIndex = 0;
    frameRateMean = 20.0f;
}

// ---- the camera list and the engine's camera ----

CAMERA* CameraListHead()
{
    return listHead;
}

int CameraListCount()
{
    return listCount;
}

rm::Frame* MakeEngineCamera()
{
    // The old camera goes first, so its destructor has finished with the list and the battle
    // camera before the new one enters itself there.
    engineCamera.reset();
    engineCamera = std::make_unique<CAMERA>();
    // The frame stays the camera's: its destructor releases it, so callers must not use the
    // pointer after DeleteEngineCamera or another call here.
    return engineCamera->Frame();
}

void UpdateEngineCamera(float dt)
{
    if (engineCamera)
        engineCamera->Update(dt);
}

void CullEngineShipVisuals()
{
    if (engineCamera)
        engineCamera->CullShipVisuals();
}

void DeleteEngineCamera()
{
    engineCamera.reset();
}

// ---- construction ----

CAMERA::CAMERA()
{
    for (uint8_t& e : eventEnabled)
        e = 1;
    SCENE* scene = GetScene();
    // Without a scene the frame is created without a parent.
    frame = rm::Frame::Create(scene ? scene->objectFrame : nullptr);
    next = listHead;
    listHead = this;
    ++listCount;
    SetBattleCamera(this);
}

CAMERA::~CAMERA()
{
    // Walking the links rather than the cameras lets the head be removed in the same way as one
    // further down.
    for (CAMERA** at = &listHead; *at; at = &(*at)->next) {
        if (*at == this) {
            *at = next;
            --listCount;
            break;
        }
    }
    ClearBattleCamera(this);
    // The newest camera left takes over as the battle's camera.
    if (listHead)
        SetBattleCamera(listHead);
    else
        World().cameraPosition = GetCamera()->GetPosition(); // the eyeless battle's eye
    if (frame) {
        // The frame leaves its parent before the camera gives up its own reference, so it does not
        // linger in the scene's tree.
        if (frame->GetParent())
            frame->GetParent()->DeleteChild(frame);
        rm::SafeRelease(frame);
    }
}

void CAMERA::StartGlide(float seconds)
{
    // A call during a glide replaces the time left instead of adding to it.
    gliding = 1;
    glideTime = seconds;
}

CameraOffset* CAMERA::OffsetOf(int t)
{
    // Null means that the type has no offset, and the getters then use the plain pose.
    switch (t) {
    case CAM_FREE:
        return &freeOffset;
    case CAM_OWNSHIP:
        return &ownShipOffset;
    case CAM_OVERHEAD:
        return &overheadOffset;
    default:
        return nullptr;
    }
}

const CameraOffset* CAMERA::OffsetOf(int t) const
{
    // The other overload only picks an address and changes nothing, so both can share one switch.
    return const_cast<CAMERA*>(this)->OffsetOf(t);
}

CameraViewPoint* CAMERA::GetViewPoint()
{
    switch (type) {
    case CAM_SHIPVIEW:
        // A sub mode outside 0 to 2 has no view point, so callers must be ready for null.
        return subMode >= 0 && subMode <= 2 ? &shipViews[subMode] : nullptr;
    case CAM_EVENT:
        return &eventView;
    case CAM_TORPEDOPLOT:
        return &torpedoPlotView;
    case CAM_NAVPLOT:
        return &navPlotView;
    case CAM_FREE:
        return &freeView;
    case CAM_OWNSHIP:
        return &ownShipView;
    case CAM_OVERHEAD:
        return &overheadView;
    case CAM_FIXED:
        return &fixedView;
    default:
        return nullptr;
    }
}

Vec3 CAMERA::GetPosition() const
{
    const CameraOffset* o = OffsetOf(type);
    return o ? position + o->position : position;
}

Vec3 CAMERA::GetTargetPosition()
{
    CameraViewPoint* v = GetViewPoint();
    Vec3 p = v ? v->position : position;
    const CameraOffset* o = OffsetOf(type);
    // The same offset is added here as in GetPosition, so it cancels out when a glide subtracts
    // one from the other.
    return o ? p + o->position : p;
}

float CAMERA::GetHeading() const
{
    const CameraOffset* o = OffsetOf(type);
    return WrapAngle(o ? heading + o->heading : heading);
}

float CAMERA::GetTargetHeading()
{
    CameraViewPoint* v = GetViewPoint();
    float h = v ? v->heading : heading;
    const CameraOffset* o = OffsetOf(type);
    return WrapAngle(o ? h + o->heading : h);
}

float CAMERA::GetPitch() const
{
    const CameraOffset* o = OffsetOf(type);
    // Unlike the heading, the pitch is returned without wrapping.
    return o ? pitch + o->pitch : pitch;
}

float CAMERA::GetTargetPitch()
{
    CameraViewPoint* v = GetViewPoint();
    float p = v ? v->pitch : pitch;
    const CameraOffset* o = OffsetOf(type);
    return o ? p + o->pitch : p;
}

void CAMERA::EnterShipViewer()
{
    if (type == CAM_EVENT)
        EndEventCut();
    // SetMode notes the type in typeBeforeViewer, which LeaveShipViewer needs to go back.
    SetMode(CAM_FIXED, 3);
    roll = 0.0f;
}

void CAMERA::LeaveShipViewer()
{
    // Only the type is restored here; the pose stays as the viewer left it.
    type = typeBeforeViewer;
}

void CAMERA::ResetForBattle()
{
    switchedFromMap = 0;
    navPlotSeen = torpedoPlotSeen = navPlotCalled = torpedoPlotCalled = 0;
    for (uint8_t& e : eventEnabled)
        e = 1;
    ::ResetShipEventMemory();
    neverGlide = 0;
    alwaysGlide = 1;
    bobbing = 0;
    restricted3dCamera = 0;
    navPlotCamera = 1;
    torpedoPlotCamera = 1;
    autoId = 1;
    forcedAutocam = 1;
    navPlotDismissed = torpedoPlotDismissed = 0;
    navPlotArmed = torpedoPlotArmed = 1;
    // The watched ships of the battle before are gone with it.
    ForgetWatchedShips();
    const GameWorld& w = World();
    // Both numbers are checked before they index the ships. If no usable ship is selected, the
    // camera keeps its type and pose.
    Ship* s = w.playerSide >= 0 && w.playerSide < 2 && w.selectedShip >= 0 && w.selectedShip < kShipsPerSide
        ? w.ships[w.playerSide][w.selectedShip]
        : nullptr;
    if (s && s->inUse) {
        heading = 0.0f;
        position = s->GetPosition();
        // 50 of the 100 values choose each side, so the camera starts ten degrees off the stern to
        // the left or right by even chance.
        float side = CameraRandom100() < 51 ? -10.0f : 10.0f;
        // For a ship heading 90 the bearing is 260 or 280. The camera stands 750 metres out along
        // it, and the height is then set separately.
        Vec3 away = UnitOfHeading(s->GetHeading() + 180.0f + side) * 750.0f;
        away.y = 300.0f;
        position = position + away;
        if (IsGlideEnabled())
            StartGlide(1.0f);
        for (CameraViewPoint& v : shipViews) {
            v.position = position;
            v.heading = heading;
            v.orbitAngle = 180.0f;
        }
        // The type is set directly, because SetMode would first end or dismiss whatever view the
        // battle before had left.
        type = CAM_OWNSHIP;
        CycleTarget(2);
    }
    clock = 0.0f;
}

bool CAMERA::SetMode(int newType, int newSubMode)
{
    // An event cut may not interrupt a plot or the free camera. This is the only case in which the
    // change is refused.
    if (newType == CAM_EVENT && (type == CAM_TORPEDOPLOT || type == CAM_NAVPLOT || type == CAM_FREE))
        return false;
    if (type == CAM_EVENT)
        EndEventCut();
    else if (type == CAM_TORPEDOPLOT) {
        // Leaving a plot marks it as dismissed and brings back the type beneath it, so the steps
        // below see that type and not the plot.
        torpedoPlotDismissed = 1;
        type = typeBeforeTorpedoPlot;
        typeBeforeTorpedoPlot = -1;
    } else if (type == CAM_NAVPLOT) {
        navPlotDismissed = 1;
        type = typeBeforeNavPlot;
        typeBeforeNavPlot = -1;
    }
    if (newType == CAM_EVENT) {
        // The type and pose are saved before anything changes them, as the cut will move the
        // camera away from them.
        typeBeforeEvent = type;
        if (const CameraOffset* o = OffsetOf(type))
            savedView.offset = *o;
        savedView.position = position;
        savedView.pitch = pitch;
        savedView.heading = heading;
        savedView.lookAt = lookAt;
    } else if (newType == CAM_FREE) {
        typeBeforeFree = type;
    }
    auto enterFree = [this] {
        // The pose is read with the old type's offset before freeOffset is cleared. A free camera
        // at x 100 with an offset of 20 ends at x 120 with none, so the picture does not jump.
        Vec3 p = GetPosition();
        float h = GetHeading(), q = GetPitch();
        freeOffset = CameraOffset {};
        position = p;
        pitch = q;
        heading = h;
    };
    switch (newType) {
    case CAM_SHIPVIEW:
        // A sub mode out of range keeps the current one.
        if (newSubMode >= 0 && newSubMode <= 2)
            subMode = newSubMode;
        type = CAM_SHIPVIEW;
        shipViews[subMode].ship = nullptr;
        CycleTarget(2);
        enterFree();
        type = CAM_SHIPVIEW;
        break;
    case CAM_FREE:
        enterFree();
        type = CAM_FREE;
        break;
    case CAM_EVENT:
        type = CAM_EVENT;
        break;
    case CAM_OWNSHIP:
        // The type changes only after this block, so GetViewPoint still answers for the old type;
        // without a view point no targeting is done.
        if (GetViewPoint()) {
            TargetSelectedShip();
            StepOrbit(100);
        }
        type = CAM_OWNSHIP;
        break;
    case CAM_OVERHEAD: {
        // The old type's offset is folded into the pose before the type changes, so the switch
        // itself does not move the eye.
        Vec3 p = GetPosition();
        float h = GetHeading(), q = GetPitch();
        position = p;
        pitch = q;
        heading = h;
        overheadOffset = CameraOffset {};
        type = CAM_OVERHEAD;
        break;
    }
    case CAM_FIXED:
        // A plot has already given way to the type beneath it, so the viewer never returns to a
        // plot.
        typeBeforeViewer = type;
        type = CAM_FIXED;
        break;
    default:
        break;
    }
    return true;
}

// ---- per frame ----

void CAMERA::Update(float dt)
{
    // The negated test also turns a step that is not a number into zero.
    if (!(dt >= 0.0f))
        dt = 0.0f;
    // After a stall the clocks and handlers advance by one second at most.
    if (dt > 1.0f)
        dt = 1.0f;
    clock += dt;
    // The mean is fed before the handlers run, so that a glide in this frame reckons with the
    // current rate.
    AverageFrameRate(dt);
    cameraEventClock += dt;
    switch (type) {
    case CAM_SHIPVIEW:
        if (subMode == SHIPVIEW_BEHIND)
            UpdateBehindView(dt);
        else if (subMode == SHIPVIEW_TARGET)
            UpdateTargetView(dt);
        else if (subMode == SHIPVIEW_ORBIT)
            UpdateOrbitView(dt);
        break;
    case CAM_EVENT:
        UpdateEventView(dt);
        break;
    case CAM_TORPEDOPLOT:
        UpdateTorpedoPlot(dt);
        // A plot that has run is disarmed until the test after the switch arms it again.
        torpedoPlotArmed = 0;
        break;
    case CAM_NAVPLOT:
        UpdateNavPlot(dt);
        navPlotArmed = 0;
        break;
    case CAM_FREE:
        UpdateFree(dt);
        break;
    case CAM_OWNSHIP:
        UpdateOwnShip(dt);
        break;
    case CAM_OVERHEAD:
        UpdateOverhead(dt);
        break;
    case CAM_FIXED:
        UpdateFixed(dt);
        break;
    default:
        break;
    }
    // A plot is armed again only after a frame in which it was neither the current type nor called
    // for, so a call that goes on does not rearm it.
    if (type != CAM_NAVPLOT && !navPlotCalled)
        navPlotArmed = 1;
    if (type != CAM_TORPEDOPLOT && !torpedoPlotCalled)
        torpedoPlotArmed = 1;
    // A call counts for one frame only. It is cleared after the two tests above, which still need
    // it.
    navPlotCalled = torpedoPlotCalled = 0;
    // Placing comes last, so the scene, the sound and the world get this frame's final pose.
    PlaceFrame(dt);
}

void CAMERA::ApplyViewPoint(float dt)
{
    CameraViewPoint* v = GetViewPoint();
    if (!v)
        return;
    // These flags say where each type takes its angles from. The free camera is in none of them:
    // only its position follows the view point.
    const bool headingToView = type == CAM_SHIPVIEW || type == CAM_TORPEDOPLOT || type == CAM_NAVPLOT
        || type == CAM_OWNSHIP || type == CAM_OVERHEAD || type == CAM_FIXED;
    const bool headingToLookAt = type == CAM_EVENT;
    const bool pitchToLookAt = type == CAM_SHIPVIEW || type == CAM_TORPEDOPLOT || type == CAM_NAVPLOT
        || type == CAM_OWNSHIP || type == CAM_EVENT;
    const bool pitchToView = type == CAM_FIXED;
    const bool pitchDown = type == CAM_OVERHEAD;
    const float fps = CurrentAverageFrameRate();

    Vec3 d = GetTargetPosition() - GetPosition();
    if (!alwaysGlide && Length(d) > kLongestGlide)
        gliding = 0;
    float k = -1.0f;
    if (gliding && glideTime > 0.0f) {
        // The camera covers 1/k of the remaining way each frame. At 20 frames a second with one
        // second left k is 8, so it moves an eighth; k shrinks as time runs out, and the floor of
        // 1 prevents overshooting.
        k = fps * glideTime * 0.4f;
        glideTime -= dt;
        k = std::fmax(1.0f, k);
        position = position + d * (1.0f / k);
    } else {
        position = v->position;
    }
    // Tested again because the time has just been reduced: in the frame in which it runs out, the
    // angles go straight to their wanted values. Later frames jump to the view point even though
    // gliding stays set.
    const bool glide = gliding && glideTime > 0.0f;

    // Turns toward an angle the short way round, a share of the way per frame.
    auto turnToward = [glide](float& angle, float current, float wanted, float share) {
        if (!glide) {
            angle = wanted;
            return;
        }
        // From 350 to 10 the difference is 20 and is added; from 10 to 350 it is 340, so 20 is
        // subtracted instead. With a share of 4 either turn moves 5 degrees this frame.
        float diff = WrapAngle(wanted - current);
        if (diff < 180.0f)
            angle += diff / share;
        else
            angle -= (360.0f - diff) / share;
        angle = WrapAngle(angle);
    };

    if (headingToView) {
        if (!glide) {
            heading = v->heading;
        } else {
            float diff = SignedAngleDifference(GetTargetHeading(), GetHeading());
            // This k replaces the one used for the position and also sets the pitch share below.
            // At 20 frames a second with 0.9 seconds left it is 9, so the pitch then closes a
            // third of its difference.
            k = std::fmax(1.0f, fps * glideTime * 0.5f);
            heading += diff / k;
        }
    }
    if (headingToLookAt) {
        // The direction is taken from the position already moved above, so the camera aims from
        // where it now stands.
        Vec3 w = lookAt - position;
        // Standing on the look-at point there is no direction to turn to.
        if (w.x != 0.0f || w.z != 0.0f)
            turnToward(heading, GetHeading(), HeadingOfVector(w), std::fmax(1.0f, k / 3.0f));
    }
    if (pitchToLookAt) {
        Vec3 w = lookAt - position;
        float n = Length(w);
        if (n > 0.0f) {
            float p = std::asin(std::fmax(-1.0f, std::fmin(1.0f, w.y / n))) * kDegreesPerRadian;
            turnToward(pitch, GetPitch(), p, std::fmax(1.0f, k / 3.0f));
        }
    } else if (pitchToView) {
        if (!glide) {
            pitch = GetTargetPitch();
        } else {
            float diff = SignedAngleDifference(GetTargetPitch(), GetPitch());
            // The factor is smaller than the heading's, so the share per frame is larger and the
            // pitch settles sooner.
            k = std::fmax(1.0f, fps * glideTime * 0.33333334f);
            pitch += diff / k;
        }
    } else if (pitchDown) {
        // A pitch of 270 equals -90, straight down.
        turnToward(pitch, GetPitch(), 270.0f, std::fmax(1.0f, k / 3.0f));
    }
}

void CAMERA::UpdateBobbing(float dt)
{
    if (!bobbing)
        return;
    // A quarter turn per second makes one full wave in four seconds; taking off a whole turn keeps
    // the phase small.
    bobPhase += dt * 1.5707965f;
    if (bobPhase > 6.283186f)
        bobPhase -= 6.283186f;
    // The height grows with the sea state: at 8 the eye swings 1.5 up and down, at 4 only 0.75.
    bobHeight = std::sin(bobPhase) * (static_cast<float>(World().seaState) / 8.0f) * 1.5f;
}

void CAMERA::PlaceFrame(float dt)
{
    Vec3 p = GetPosition();
    // The bobbing goes into this copy only, so it never builds up in the camera's position or
    // enters a glide or a saved game.
    p.y += bobHeight;
    float h = GetHeading(), q = GetPitch(), r = type == CAM_FIXED ? roll : 0.0f;
    Vec3 dir, up;
    PoseDirections(h, q, r, dir, up);
    if (frame) {
        rm::Frame* parent = frame->GetParent();
        frame->SetPosition(parent, p);
        frame->SetOrientation(parent, dir, up);
    }
    Vec3 velocity;
    // Without a frame before, or with no time passed, there is no speed to reckon, and the
    // listener gets the default velocity.
    if (dt > 0.0f && listenerPlaced)
        velocity = (p - listenerBefore) * (1.0f / dt);
    SetSoundListener(p, dir, up, velocity);
    const Vec3 ahead = UnitOfHeading(h);
    // The ambient sound is kept five metres ahead of the eye and at height zero, however high the
    // camera is.
    GetCameraHost().PlaceAmbientSound(Vec3 { p.x + 5.0f * ahead.x, 0.0f, p.z + 5.0f * ahead.z });
    listenerBefore = p;
    listenerPlaced = true;
    // The models' level of detail follows the eye, and so does the moon.
    World().cameraPosition = p;
    if (MOON* moon = World().moon)
        moon->SetPosition(p);
}

bool CAMERA::IsShipInView(const Ship* ship, float& d)
{
    Vec3 v = ship->GetPosition() - GetPosition();
    // The horizontal distance is set before any return, because the culling of damage effects is
    // passed it even for a hidden ship.
    d = std::sqrt(v.x * v.x + v.z * v.z);
    float b = WrapAngle(GetHeading() - HeadingOfVector(v));
    if (ship->state == SHIPSTATE_SUNK || ship->state == SHIPSTATE_DISENGAGED || !ship->inUse)
        return false;
    // Beyond 1000 metres the ship must lie within 60 degrees of the heading. With heading 10,
    // bearing 350 differs by 20 and passes, while bearing 100 gives 270 and fails. Nearer ships
    // pass at any bearing.
    if (d > 1000.0f && b > 60.0f && b < 300.0f)
        return false;
    const GameWorld& w = World();
    // Side and index are checked first, since they index the visibility table.
    if (ship->side < 0 || ship->side > 1 || ship->index < 0 || ship->index >= kShipsPerSide
        || w.visibleToPlayer[ship->side][ship->index] < 1)
        return false;
    return true;
}

void CAMERA::CullShipVisuals()
{
    GameWorld& w = World();
    SCENE* scene = GetScene();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (!s || !s->inUse)
                continue;
            PartModel* model = s->GetCurrentLOD();
            float d = 0.0f;
            bool inView = IsShipInView(s, d);
            if (model) {
                // The model's own flag; the ship's saved visible flag is the battle's.
                model->visible = inView ? 1 : 0;
                // The scene is changed only when its state differs from the view, so a ship that
                // stays in sight is not added twice, and its wake is switched along with it.
                bool filed = scene && scene->Contains(model);
                if (inView && !filed && scene) {
                    scene->AddObject(model);
                    if (s->wake)
                        s->wake->SetVisible(true);
                } else if (!inView && filed) {
                    scene->RemoveObject(model);
                    if (s->wake)
                        s->wake->SetVisible(false);
                }
            }
            // This also runs for a ship without a model, so its effects follow the view all the
            // same.
            CullDamageEffects(*s, inView, d);
        }
    }
}

void CAMERA::CullDamageEffects(Ship& s, bool inView, float d)
{
    // Smoke thins out of sight sooner than fire, which shows far over the sea at night.
    const uint8_t smokeShown = inView && d <= 2500.0f ? 1 : 0;
    const uint8_t firesShown = inView && d <= 11000.0f ? 1 : 0;
    // At 5000 metres a ship in view thus shows its fires but no smoke.
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (BLACKSMOKE* smoke = s.damageSmoke[g][l])
                smoke->inView = smokeShown;
            if (EXPLOSION* fire = s.fireEffect[g][l])
                fire->inView = firesShown;
        }
    }
    // Smoke from turrets and secondary mounts follows the same 2500 metre limit as the hull's.
    for (Turret& t : s.mainTurrets) {
        if (t.present && t.damageSmoke)
            t.damageSmoke->inView = smokeShown;
    }
    for (auto& group : s.secondaryMounts) {
        for (Turret& t : group) {
            if (t.present && t.damageSmoke)
                t.damageSmoke->inView = smokeShown;
        }
    }
}

// ---- the saved-game record ----

namespace {

void PackPoint(float out[3], const Vec3& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

Vec3 UnpackPoint(const float in[3])
{
    return Vec3 { in[0], in[1], in[2] };
}

void PackViewPoint(CameraRecordViewPoint& out, const CameraViewPoint& v)
{
    // A pointer means nothing in a later session, so the ship is stored as an index.
    out.ship = ShipToIndex(v.ship);
    out.orbitAngle = v.orbitAngle;
    out.referenceHeading = v.referenceHeading;
    PackPoint(out.position, v.position);
    out.pitch = v.pitch;
    out.heading = v.heading;
    out.reserved = 0;
}

void UnpackViewPoint(CameraViewPoint& v, const CameraRecordViewPoint& in)
{
    // The index is turned back into a pointer here, so the battle's ships must be in place before
    // a record is applied.
    v.ship = IndexToShip(in.ship);
    v.orbitAngle = in.orbitAngle;
    v.referenceHeading = in.referenceHeading;
    v.position = UnpackPoint(in.position);
    v.pitch = in.pitch;
    v.heading = in.heading;
}

void PackOffset(CameraRecordOffset& out, const CameraOffset& o)
{
    PackPoint(out.position, o.position);
    out.heading = o.heading;
    out.pitch = o.pitch;
    out.roll = o.roll;
}

CameraOffset UnpackOffset(const CameraRecordOffset& in)
{
    CameraOffset o;
    o.position = UnpackPoint(in.position);
    o.heading = in.heading;
    o.pitch = in.pitch;
    o.roll = in.roll;
    return o;
}

} // namespace

void CAMERA::FillRecord(CameraRecord& r) const
{
    // Starting from an empty record leaves no field with stale contents.
    r = CameraRecord {};
    r.type = type;
    r.subMode = subMode;
    // The order of this list decides which record slot each view goes to. ApplyRecord must use the
    // same order, or views would be exchanged on loading.
    const CameraViewPoint* views[kCameraRecordViewPoints] = { &shipViews[0], &shipViews[1], &shipViews[2], &eventView,
        &torpedoPlotView, &navPlotView, &freeView, &ownShipView, &overheadView, &fixedView };
    CameraRecordViewPoint* out = CameraRecordViews(r);
    for (int i = 0; i < kCameraRecordViewPoints; ++i)
        PackViewPoint(out[i], *views[i]);
    r.typeBeforeEvent = typeBeforeEvent;
    r.typeBeforeTorpedoPlot = typeBeforeTorpedoPlot;
    r.typeBeforeNavPlot = typeBeforeNavPlot;
    r.typeBeforeFree = typeBeforeFree;
    r.typeBeforeViewer = typeBeforeViewer;
    PackOffset(r.savedView.offset, savedView.offset);
    PackPoint(r.savedView.position, savedView.position);
    r.savedView.pitch = savedView.pitch;
    r.savedView.heading = savedView.heading;
    PackPoint(r.savedView.lookAt, savedView.lookAt);
    r.eventSlot = eventSlot;
    r.speedBeforeEvent = speedBeforeEvent;
    r.eventOrbitRate = eventOrbitRate;
    r.clock = clock;
    r.eventTimeLeft = eventTimeLeft;
    r.framingBeforeEvent = framingBeforeEvent;
    PackOffset(r.freeOffset, freeOffset);
    PackOffset(r.overheadOffset, overheadOffset);
    PackOffset(r.ownShipOffset, ownShipOffset);
    PackPoint(r.position, position);
    r.pitch = pitch;
    r.heading = heading;
    PackPoint(r.lookAt, lookAt);
    r.glideTime = glideTime;
    // Any nonzero value is stored as 1.
    r.gliding = gliding ? 1 : 0;
    r.divisionFraming = divisionFraming;
}

void CAMERA::ApplyRecord(const CameraRecord& r)
{
    // The battle checked the record before it let the load go on.
    if (CheckCameraRecord(r)) {
        // Nothing has been written yet at this point, so a refused record cannot leave the camera
        // half loaded.
        platform::DebugOutput("CAMERA::ApplyRecord() - the record is refused; the camera keeps its reset\n");
        return;
    }
    // The type is set directly, since SetMode would overwrite the saved view and the types to go
    // back to.
    type = r.type;
    subMode = r.subMode;
    CameraViewPoint* views[kCameraRecordViewPoints] = { &shipViews[0], &shipViews[1], &shipViews[2], &eventView,
        &torpedoPlotView, &navPlotView, &freeView, &ownShipView, &overheadView, &fixedView };
    const CameraRecordViewPoint* in = CameraRecordViews(r);
    for (int i = 0; i < kCameraRecordViewPoints; ++i)
        UnpackViewPoint(*views[i], in[i]);
    // With these restored, plots and the ship viewer go back to the same types as before saving.
    typeBeforeEvent = r.typeBeforeEvent;
    typeBeforeTorpedoPlot = r.typeBeforeTorpedoPlot;
    typeBeforeNavPlot = r.typeBeforeNavPlot;
    typeBeforeFree = r.typeBeforeFree;
    typeBeforeViewer = r.typeBeforeViewer;
    savedView.offset = UnpackOffset(r.savedView.offset);
    savedView.position = UnpackPoint(r.savedView.position);
    savedView.pitch = r.savedView.pitch;
    savedView.heading = r.savedView.heading;
    savedView.lookAt = UnpackPoint(r.savedView.lookAt);
    eventSlot = r.eventSlot;
    speedBeforeEvent = r.speedBeforeEvent;
    eventOrbitRate = r.eventOrbitRate;
    clock = r.clock;
    eventTimeLeft = r.eventTimeLeft;
    framingBeforeEvent = r.framingBeforeEvent;
    freeOffset = UnpackOffset(r.freeOffset);
    overheadOffset = UnpackOffset(r.overheadOffset);
    ownShipOffset = UnpackOffset(r.ownShipOffset);
    position = UnpackPoint(r.position);
    pitch = r.pitch;
    heading = r.heading;
    lookAt = UnpackPoint(r.lookAt);
    // A glide that was under way when the game was saved goes on with the time it had left.
    glideTime = r.glideTime;
    gliding = r.gliding;
    divisionFraming = r.divisionFraming;
}
