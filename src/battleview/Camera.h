#pragma once
// The eye of the 3D battle view. The camera owns the frame the viewport hangs
// on and decides each frame where it stands and where it looks, in eight
// camera types, each keeping its own view point so that a type resumes where
// it was left. Moves between positions glide. Battle events may cut to a short
// sequence around a ship (the event camera) and post a report line. The
// engine makes a camera with each scene (MakeEngineCamera through its camera
// hooks); the newest camera is the head of the camera list, the one the
// battle reports to, the panel and keys steer and the map draws.

#include "battle/BattleCamera.h"
#include "engine/Screen.h"
#include "platform/Types.h"
#include "platform/rm/Frame.h"

#include <cstdint>
#include <string>
#include <vector>

class Ship;

enum CameraType : int32_t {
    CAM_SHIPVIEW = 0,
    CAM_EVENT = 1,
    CAM_TORPEDOPLOT = 2,
    CAM_NAVPLOT = 3,
    CAM_FREE = 4,
    CAM_OWNSHIP = 5,
    CAM_OVERHEAD = 6,
    CAM_FIXED = 7,
};

enum ShipViewMode : int32_t {
    SHIPVIEW_BEHIND = 0,
    SHIPVIEW_TARGET = 1,
    SHIPVIEW_ORBIT = 2,
};

struct CameraViewPoint {
    Ship* ship = nullptr;
    float orbitAngle = 0.0f; // from the look-at point to the camera, relative to referenceHeading
    float referenceHeading = 0.0f;
    Vec3 position;
    float pitch = 0.0f;
    float heading = 0.0f;
};

// What the player adds to the free, own-ship and overhead views.
struct CameraOffset {
    Vec3 position;
    float heading = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
};

// The pose an event cut came from.
struct CameraSavedView {
    CameraOffset offset;
    Vec3 position;
    float pitch = 0.0f;
    float heading = 0.0f;
    Vec3 lookAt;
};

constexpr int kEventSlots = 17;

// What the camera needs of the battle screen around it: game speed and pause,
// the map, the panels, the report lines, sounds. Without one installed the
// camera keeps the speed in the battle, switches the map flag itself and
// keeps the report lines in a list.
class CameraHost {
public:
    virtual ~CameraHost() = default;
    virtual int GameSpeed() const;
    virtual void SetGameSpeed(int index);
    // The pause of the speed row; in a network battle the host also tells the peers.
    virtual bool IsPaused() const;
    virtual void SetPaused(bool paused);
    virtual bool IsMultiplayer() const;
    virtual bool IsMapShown() const;
    virtual void ToggleMap();
    // The bottom panel is shown with the division navigation panel / the single-ship torpedo panel open.
    virtual bool IsNavigationPanelOpen() const { return true; }
    virtual bool IsTorpedoPanelOpen() const { return true; }
    // A report line for the ticker; shown false keeps it without drawing it.
    virtual void PostReport(const char* text, bool shown, float life);
    virtual void PlayMenuSelectSound() { }
    virtual void PlayRefusalSound() { }
    // The battle's sea sound follows the eye: 5 m ahead of it at sea level, placed each frame.
    virtual void PlaceAmbientSound(const Vec3& at) { (void)at; }
    // The battle keys' Tab repeat timer.
    virtual float& TabRepeatTimer() { return tabTimer; }
    float tabTimer = 0.0f;
};
void SetCameraHost(CameraHost* host);
CameraHost& GetCameraHost();

// A report line as posted, until the ticker keeps them.
struct CameraReport {
    std::string text;
    bool shown;
    float life;
};
std::vector<CameraReport>& CameraReports();

// Sees every report the camera is handed: its code and slot (-1 when refused before the slot),
// whether it was taken, whether the camera cut, and the line posted (empty for none).
using CameraReportObserver = void (*)(int code, int slot, bool taken, bool cut, const char* line);
void SetCameraReportObserver(CameraReportObserver observer);

// The fog-of-war test of a report.
bool IsPlayerShipSighted(const Ship* ship);
int EventSlotFor(int code, const Ship* ship);
int EventPriority(int slot);
// Clears the per-ship memory of reported events.
void ResetShipEventMemory();
float EventClock();

// Angle helpers of every camera part.
float WrapAngle(float degrees);
float SignedAngleDifference(float a, float b); // a - b, within -180..180
Vec3 UnitOfHeading(float degrees);
float HeadingOfVector(const Vec3& v);
// In use, and neither sunk nor gone from the battle.
bool IsShipInBattle(const Ship* ship);
// The mean of the positions of the division's ships still in the battle, at sea level.
Vec3 DivisionCentre(int side, int division);
// Pitch and heading from one point toward another; a zero-length look keeps both.
void AimAngles(const Vec3& from, const Vec3& to, float& pitch, float& heading);

class CAMERA : public BattleCamera {
public:
    CAMERA();
    ~CAMERA() override;
    CAMERA(const CAMERA&) = delete;
    CAMERA& operator=(const CAMERA&) = delete;

    // BattleCamera
    bool ReportShipEvent(int code, const Ship* ship, const Ship* other, float value) override;
    void ResetForBattle() override;
    void ResetShipEventMemory() override { ::ResetShipEventMemory(); }
    void FollowNavigationPlot(const Vec3* points, int count, Ship* ship) override;
    void FillRecord(CameraRecord& r) const override;
    void ApplyRecord(const CameraRecord& r) override;
    Vec3 GetPosition() const override;

    bool SetMode(int newType, int newSubMode);
    CameraViewPoint* GetViewPoint();
    Vec3 GetTargetPosition();
    float GetHeading() const;
    float GetTargetHeading();
    float GetPitch() const;
    float GetTargetPitch();
    bool IsGlideEnabled() const { return neverGlide == 0; }
    void StartGlide(float seconds);
    void EnterShipViewer();
    void LeaveShipViewer();

    // Per frame (6.108).
    void Update(float dt);
    void ApplyViewPoint(float dt);
    void UpdateBobbing(float dt);
    void PlaceFrame(float dt);
    bool IsShipInView(const Ship* ship, float& horizontalDistance);
    void CullShipVisuals();
    // Shows or hides the ship's damage smoke and fires by the ship's being in view and its distance.
    void CullDamageEffects(Ship& ship, bool inView, float distance);

    // Events (6.109).
    bool ReportEvent(int code, const Ship* ship, const Ship* other, float value);
    bool IsEventFiltered(int slot, const Ship* ship, const Ship* other) const;
    bool ShouldCutToEvent(int slot);
    void StartEventCut(int slot);
    void EndEventCut();
    void UpdateEventView(float dt);

    // Modes (6.112).
    void UpdateBehindView(float dt);
    void UpdateTargetView(float dt);
    void UpdateOrbitView(float dt);
    void UpdateTorpedoPlot(float dt);
    void UpdateNavPlot(float dt);
    void UpdateFree(float dt);
    void UpdateOwnShip(float dt);
    void UpdateOverhead(float dt);
    void UpdateFixed(float dt);
    Vec3 ComputeLookAt();
    void PlaceViewPoint(const Vec3& lookAt);
    float FitDistance(const Vec3& point, const Vec3& centre, float angleRadians) const;
    void StepOrbit(int steps);
    // Each frame while a spread is aimed: the firing ship, its target and the spread's heading.
    void StartTorpedoCamera(Ship* ship, Ship* target, float spreadHeading);
    void TargetSelectedShip();
    void CycleNearest(int direction);
    void CycleTarget(int direction);

    // Panel and keys (6.110).
    void KeyboardControl(const uint8_t keys[256], float dt);

    rm::Frame* Frame() const { return frame; }

    int32_t type = CAM_OWNSHIP;
    int32_t subMode = SHIPVIEW_ORBIT;
    CameraViewPoint shipViews[3];
    CameraViewPoint eventView;
    int32_t typeBeforeEvent = 0;
    CameraSavedView savedView;
    int32_t eventSlot = -1;
    int32_t speedBeforeEvent = 0;
    float eventOrbitRate = 0.0f;
    float clock = 0.0f;
    float eventTimeLeft = 0.0f;
    int32_t framingBeforeEvent = 0;
    Vec3 salvoVelocity;
    uint8_t switchedFromMap = 0;
    CameraViewPoint torpedoPlotView;
    int32_t typeBeforeTorpedoPlot = -1;
    Ship* torpedoPlotTarget = nullptr;
    CameraViewPoint navPlotView;
    int32_t typeBeforeNavPlot = -1;
    int32_t navPlotPointCount = 0;
    CameraViewPoint freeView;
    int32_t typeBeforeFree = 0;
    CameraOffset freeOffset;
    CameraViewPoint ownShipView;
    CameraOffset ownShipOffset;
    CameraViewPoint overheadView;
    CameraOffset overheadOffset;
    CameraViewPoint fixedView;
    int32_t typeBeforeViewer = 0;
    float roll = 0.0f;
    Vec3 position;
    float pitch = 0.0f;
    float heading = 0.0f;
    Vec3 lookAt;
    float glideTime = 0.0f;
    uint8_t gliding = 0;
    int32_t divisionFraming = 1;
    float bobHeight = 0.0f;
    float bobPhase = 0.0f;
    uint8_t navPlotSeen = 0, torpedoPlotSeen = 0;
    uint8_t navPlotDismissed = 0, torpedoPlotDismissed = 0;
    uint8_t navPlotArmed = 0, torpedoPlotArmed = 0;
    uint8_t navPlotCalled = 0, torpedoPlotCalled = 0;
    int32_t targetCount = 0;
    uint8_t restricted3dCamera = 0;
    uint8_t autocam = 1;
    uint8_t autoId = 0;
    uint8_t alwaysGlide = 0;
    uint8_t neverGlide = 0;
    uint8_t bobbing = 0;
    uint8_t torpedoPlotCamera = 0;
    uint8_t navPlotCamera = 0;
    uint8_t eventEnabled[kEventSlots] = {};
    uint8_t panelShown = 1;
    uint8_t forcedAutocam = 0;

private:
    // The type's own offset (types 4, 5 and 6), else null.
    CameraOffset* OffsetOf(int cameraType);
    const CameraOffset* OffsetOf(int cameraType) const;
    // Poses a newly watched ship's model at once and glides to it.
    void WatchShip(Ship*& last, Ship* ship);
    void ApplyHeightLimits(CameraOffset& offset, float low, float high);

    rm::Frame* frame = nullptr;
    CAMERA* next = nullptr;
    friend CAMERA* CameraListHead();
    friend int CameraListCount();
};

// The head of the camera list (the newest camera); null when none exists.
CAMERA* CameraListHead();
int CameraListCount();

// The engine's camera hooks: a new camera for the engine's new scene (the
// previous one is deleted first), its step and its culling.
rm::Frame* MakeEngineCamera();
void UpdateEngineCamera(float dt);
void CullEngineShipVisuals();
// Deletes the engine's camera (program end, tests).
void DeleteEngineCamera();

// The camera's own uniform draw of 1 to 100; the battle's stream is never touched.
int CameraRandom100();
void SeedCameraRandom(uint32_t seed);

// The ID tag of a ship is to show this frame whatever the tag mode; the tags take the request.
void RequestTag(const Ship* ship);
bool TakeTagRequest(int side, int index);

// The camera control panel (a framework screen over the right edge of the 3D view): F3 and the
// function bar's CAMERA CONTROLS toggle it, the battle frame runs it.
void TogglePanel();
void RunPanel();
void CloseCameraPanelPopups();
Screen& CameraPanelScreen();
// Registers the panel's record for the start-up check.
void RegisterCameraPanelScreen();

// The last watched ships of the modes; forgotten at every battle reset.
void ForgetWatchedShips();

// The average frame rate the glides are measured in.
float AverageFrameRate(float dt);
float CurrentAverageFrameRate();
void ResetAverageFrameRate();
