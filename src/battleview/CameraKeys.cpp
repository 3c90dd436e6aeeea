// The camera's keys: moving and turning the free camera and the offsets of the
// own-ship and overhead views, stepping the target or the orbit, and the
// toggles of division framing, the free camera and the event camera.

#include "battleview/Camera.h"
#include "battleview/CameraInternal.h"
#include "platform/KeyCodes.h"

using namespace platform;

// Returns at once for the fixed camera or a null key table. A nonzero byte counts as held, and the
// main key and its numpad twin act alike.
void CAMERA::KeyboardControl(const uint8_t keys[256], float dt)
{
    if (type == CAM_FIXED || !keys)
        return;
    auto down = [keys](int a, int b) { return keys[a] != 0 || keys[b] != 0; };
    const bool shift = down(DIK_LSHIFT, DIK_RSHIFT);
    // Control wins over shift when both are held.
    float m = down(DIK_LCONTROL, DIK_RCONTROL) ? 16.0f : shift ? 4.0f : 1.0f;
    // A running glide holds the offsets still; the free camera always moves.
    if (IsGlideEnabled() && gliding && glideTime > 0.0f && type != CAM_FREE)
        m = 0.0f;
    // Scales steps to the frame time. A frame of 0.03 seconds gives f = 1: 20 units along, 5 units
    // up or down and 1 degree of turn. With control held the same frame gives 320, 80 and 16.
    const float f = dt / 0.03f * m;
    const float unit = 20.0f * f;
    const Vec3 forward = UnitOfHeading(GetHeading());
    const Vec3 right = UnitOfHeading(GetHeading() + 90.0f);
    Vec3 move;
    float turn = 0.0f, tilt = 0.0f;
    if (down(DIK_UP, DIK_NUMPAD8))
        move = move + forward * unit;
    if (down(DIK_DOWN, DIK_NUMPAD2))
        move = move - forward * unit;
    if (down(DIK_HOME, DIK_NUMPAD7))
        move = move + right * unit;
    if (down(DIK_END, DIK_NUMPAD1))
        move = move - right * unit;
    // Clears height left by the two unit vectors, so that only the page keys below change it.
    move.y = 0.0f;
    if (down(DIK_PRIOR, DIK_NUMPAD9))
        move.y += 5.0f * f;
    if (down(DIK_NEXT, DIK_NUMPAD3))
        move.y -= 5.0f * f;
    if (down(DIK_LEFT, DIK_NUMPAD4))
        turn -= f;
    if (down(DIK_RIGHT, DIK_NUMPAD6))
        turn += f;
    if (down(DIK_INSERT, DIK_NUMPAD0))
        tilt += f;
    if (down(DIK_DELETE, DIK_DECIMAL))
        tilt -= f;
    // Only these three types have an offset to move; in the others the movement keys change
    // nothing.
    if (CameraOffset* o = type == CAM_FREE ? &freeOffset
            : type == CAM_OWNSHIP          ? &ownShipOffset
            : type == CAM_OVERHEAD         ? &overheadOffset
                                           : nullptr) {
        o->position = o->position + move;
        o->heading += turn;
        // The overhead view looks straight down, as UpdateOverhead sets its pitch, so tilt is left
        // out.
        if (type != CAM_OVERHEAD)
            o->pitch += tilt;
    }
    // A held Tab steps once, then waits until the shared timer is back under 0.1. Nothing here
    // lowers the timer.
    if (keys[DIK_TAB]) {
        float& timer = GetCameraHost().TabRepeatTimer();
        if (timer < 0.1f) {
            timer = 0.5f;
            if (type == CAM_SHIPVIEW)
                CycleTarget(shift ? 1 : 0);
            else if (type == CAM_OWNSHIP)
                StepOrbit(shift ? 1 : -1);
        }
    }
    if (keys[DIK_Z]) {
        divisionFraming = divisionFraming ? 0 : 1;
        if (IsGlideEnabled())
            StartGlide(2.0f);
    }
    if (keys[DIK_F]) {
        if (type == CAM_FREE)
            SetMode(typeBeforeFree, 3);
        else
            SetMode(CAM_FREE, 3);
    }
    if (keys[DIK_A]) {
        autocam = autocam ? 0 : 1;
        // Switching the event camera off while it is showing ends its cut at once instead of
        // leaving the view there.
        if (!autocam && type == CAM_EVENT)
            EndEventCut();
    }
}
