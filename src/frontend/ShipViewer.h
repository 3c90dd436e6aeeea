#pragma once
// The ship viewer: a full-screen reference of the ship classes, one at a time,
// as the class's profile picture with its data panel and the names of the
// ships of the class. The player steps through the classes, filters them by
// navy and leaves with Esc or the close box. It runs a loop of its own and
// returns to its caller.

#include "platform/Surface.h"
#include "platform/Types.h"

class Ship;
class VKTLIB;

#include <cstdint>

// Runs the viewer on a row of the ship-class table until the player leaves.
void RunShipViewer(int classIndex);
// Called at the start of every frame of the viewer's loop (a scripted run drives it from here).
void SetShipViewerFrameHook(void (*hook)());

namespace shipviewer {

constexpr int kNoCommand = 21;
constexpr int kHelpContext = 41;

struct State {
    bool running = false;
    bool profileMode = true;
    int classIndex = 0;
    int nameListTop = 0;
    int nameCount = 0;
    int camouflage = 1;
    int hour = 11;
    int weatherType = 1;
    bool navyEnabled[4] = { true, true, true, true }; // USN, RN, KM, IJN
    bool funnelSmokeOn = false;
    bool hullDamageOn = false;
    bool frontWakeOn = false;
    // The orbit of the camera around the model: degrees, world units, degrees above the horizon.
    float cameraAzimuth = 90.0f;
    float cameraDistance = 250.0f;
    float cameraElevation = 30.0f;
    // Degrees; turns the picture upright while the camera is past the top of the ship.
    float cameraRoll = 0.0f;
    int keyDelay = 0;
};

// The camera's orbit bounds: never under 1 or over 179 degrees of elevation, never nearer
// than the model's radius plus 20 nor farther than 2000.
constexpr float kLowestElevation = 1.0f;
constexpr float kHighestElevation = 179.0f;
constexpr float kNearestMargin = 20.0f;
constexpr float kFarthestDistance = 2000.0f;

struct CameraPose {
    Vec3 position;
    float pitch = 0.0f;
    float yaw = 0.0f;
};
// Where the orbit puts the camera: around the model's root, at the elevation's height above
// the sea, looking back at the model; yaw within 0..360.
CameraPose OrbitPose(float azimuth, float elevation, float distance, const Vec3& modelRoot);
// The roll after a frame: toward 180 while the camera is at or past the top, toward 0 below it,
// 300 degrees a second.
float StepRoll(float roll, float elevation, float frameTime);
float ClampDistance(float distance, float modelRadius);

State& ViewerState();

// Set-up without the loop: state, bitmaps, fonts and the first class. False
// when the class index is no row of the table.
bool BeginViewer(int classIndex);
void EndViewer();
// One frame: the keys (256 key-state bytes), the mouse, the drawing onto back.
void ViewerFrame(float frameTime, Point cursor, bool leftDown, const uint8_t keys[256], platform::Surface& back);

// The command code of the keys down: the lowest listed key wins; 21 when none.
int ReadKeys(const uint8_t keys[256]);
void DoCommand(int code, float frameTime);
// The command of the hot rectangle under (x, y); 0 when none.
int HitTest(int x, int y);
void NextClass();
void PreviousClass();
void SelectClass();
void DrawViewer(platform::Surface& back);

// The 3D side. The viewer borrows the engine's scene, viewport, camera, the battle world's
// lights and moon and its lists of fires, smoke and hit bursts, builds its own, and puts back
// exactly what it found. Without an engine with a 3D side the 3D mode shows an empty band.
void BeginScene(VKTLIB* engine);
void EndScene();
bool SceneActive();
// Resets the model and the viewer's effect pools; in 3D mode builds the current class again.
void RebuildModel();
// The model's distance bounds follow its size.
float ModelRadius();
Ship* ViewerShip();
// One 3D frame: the model, the camera, and the picture into the view band of back.
void SceneFrame(float frameTime, platform::Surface& back);
// The model's toggles, applied to the model as it stands.
void ApplyFunnelSmoke();
void ApplyHullDamage();
void ApplyFrontWake();

// The historical names of a class key, in table order.
int CountNames(const char* classKey);
// The n-th name of the class with blanks for underscores; null past the last.
const char* NameOf(const char* classKey, int n, char* out, int size);

} // namespace shipviewer
