/*
 * Holds one shared state for keyboard, mouse and joystick: the On... handlers write it and the
 * public readers hand it out. BeginPump and EndPump bracket a batch of events, and a release whose
 * press came in the same batch is held back until the next BeginPump. Injected events go to the
 * video backend; without one, or when it declines, they wait in a queue that is later played into
 * the same handlers. The state has no lock, so its users must not run at the same time on
 * different threads.
 */
#include "platform/InputDevices.h"

#include "platform/VideoBackend.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace platform {

namespace detail {
extern void (*focusHandler)(bool active);
extern bool quitRequested;
} // namespace detail

namespace {

struct InputState {
    uint8_t keys[kKeyCount] = {};
    // A ring: bufferStart is the oldest unread event and the next one is written bufferCount
    // places after it, modulo the size.
    KeyEvent buffer[kKeyBufferSize];
    int bufferStart = 0;
    int bufferCount = 0;
    MouseState mouse;
    Point cursor;
    int pictureWidth = 640;
    int pictureHeight = 480;
    bool focus = true;
    bool joystickPresent = false;
    JoystickState joystick;
    // A key or button pressed and let go within one pump reads as down until the next pump, so a tap
    // shorter than a frame is still seen by the frame that reads the state.
    bool inPump = false;
    bool keyPressedInPump[kKeyCount] = {};
    bool keyReleaseDeferred[kKeyCount] = {};
    bool buttonPressedInPump[4] = {};
    bool buttonReleaseDeferred[4] = {};
};

InputState state;

// Events injected while no window system runs wait here for PumpEvents, as queued events would.
struct Pending {
    // The kind decides what a and b hold: code and down for Key, x and y for Move, button and down
    // for Button, and for Focus the active flag in a with b unused.
    enum Kind { Key, Move, Button, Focus } kind;
    int a = 0;
    int b = 0;
};
std::deque<Pending> pending;

// Shifts a signed 16-bit reading to 0..65535: -32768 gives 0 and 32767 gives 65535. Inside the
// dead zone the result is 32767; at its edge the value jumps, since a raw 3277 gives 36045.
int32_t AxisValue(int raw)
{
    // Dead zone of 10 percent of the half range around the centre.
    if (raw > -3277 && raw < 3277)
        return kJoystickRange / 2;
    return std::clamp(raw + 32768, 0, static_cast<int>(kJoystickRange));
}

} // namespace

namespace detail {

void OnKey(uint8_t code, bool down)
{
    if (code == 0)
        return;
    if (down) {
        state.keys[code] = 0x80;
        // A second press within the same pump cancels the release still waiting, otherwise a key
        // that is held would be let go at the next pump.
        state.keyReleaseDeferred[code] = false;
        // False for a press outside a pump, whose release then takes effect at once.
        state.keyPressedInPump[code] = state.inPump;
    } else if (state.inPump && state.keyPressedInPump[code]) {
        state.keyReleaseDeferred[code] = true;
    } else {
        state.keys[code] = 0;
    }
    // The release is queued here even when the key state holds it back, so readers of events see
    // press and release in order. With start 60 and count 10 the event lands in slot 70 % 64 = 6.
    if (state.bufferCount < kKeyBufferSize) {
        state.buffer[(state.bufferStart + state.bufferCount) % kKeyBufferSize] = KeyEvent { code, down };
        ++state.bufferCount;
    }
}

void OnMouseMove(Point picture, int dx, int dy)
{
    state.cursor.x = std::clamp(picture.x, 0, state.pictureWidth - 1);
    state.cursor.y = std::clamp(picture.y, 0, state.pictureHeight - 1);
    // The motion is added unclamped, so it goes on counting while the cursor is held at the
    // picture's edge.
    state.mouse.dx += dx;
    state.mouse.dy += dy;
}

void OnMouseButton(int button, bool down)
{
    if (button < 0 || button >= 4)
        return;
    if (down) {
        state.mouse.buttons[button] = 0x80;
        state.buttonReleaseDeferred[button] = false;
        state.buttonPressedInPump[button] = state.inPump;
    } else if (state.inPump && state.buttonPressedInPump[button]) {
        state.buttonReleaseDeferred[button] = true;
    } else {
        state.mouse.buttons[button] = 0;
    }
}

// Also clears the pressed marks, so a key still held from an earlier pump is released as soon as
// its release arrives.
void ApplyDeferredReleases()
{
    for (int k = 0; k < kKeyCount; ++k) {
        if (state.keyReleaseDeferred[k])
            state.keys[k] = 0;
        state.keyReleaseDeferred[k] = state.keyPressedInPump[k] = false;
    }
    for (int b = 0; b < 4; ++b) {
        if (state.buttonReleaseDeferred[b])
            state.mouse.buttons[b] = 0;
        state.buttonReleaseDeferred[b] = state.buttonPressedInPump[b] = false;
    }
}

void BeginPump()
{
    // Must come before the new events: run after them, it could wipe a key pressed again in this
    // pump.
    ApplyDeferredReleases();
    state.inPump = true;
}

void EndPump()
{
    state.inPump = false;
}

void OnWheel(int steps)
{
    state.mouse.dz += steps;
}

void OnFocus(bool active)
{
    // Repeated reports of the same focus stop here, so the handler runs only on a change.
    if (state.focus == active)
        return;
    state.focus = active;
    if (!active) {
        // Releases made while another window has the keys never reach us.
        std::memset(state.keys, 0, sizeof state.keys);
        std::memset(state.mouse.buttons, 0, sizeof state.mouse.buttons);
        // The states are already zero; the call is needed for the per-pump marks it clears.
        ApplyDeferredReleases();
        state.bufferStart = state.bufferCount = 0;
    }
    // Called last, so a handler that reads the input sees the new focus and the keys released.
    if (focusHandler)
        focusHandler(active);
}

void OnJoystickPresent(bool present)
{
    state.joystickPresent = present;
    state.joystick = JoystickState {};
    if (present) {
        // A cleared axis of 0 would read as pushed fully to one end, so these six start at the
        // centre. The sliders stay at 0.
        state.joystick.x = state.joystick.y = state.joystick.z = kJoystickRange / 2;
        state.joystick.rx = state.joystick.ry = state.joystick.rz = kJoystickRange / 2;
    }
}

void OnJoystickAxis(int axis, int value)
{
    // The position in this table is the axis number: 0 to 5 are the stick axes, 6 and 7 the
    // sliders.
    int32_t* axes[] = { &state.joystick.x, &state.joystick.y, &state.joystick.z, &state.joystick.rx, &state.joystick.ry,
        &state.joystick.rz, &state.joystick.slider[0], &state.joystick.slider[1] };
    if (axis >= 0 && axis < 8)
        *axes[axis] = AxisValue(value);
}

void OnJoystickButton(int button, bool down)
{
    if (button >= 0 && button < 128)
        state.joystick.buttons[button] = down ? 0x80 : 0;
}

void OnJoystickHat(int hat, uint32_t pov)
{
    if (hat >= 0 && hat < 4)
        state.joystick.pov[hat] = pov;
}

void OnQuit()
{
    quitRequested = true;
}

void SetPictureSize(int width, int height)
{
    // At least 1, because std::clamp needs an upper bound no lower than its lower bound of 0.
    state.pictureWidth = std::max(width, 1);
    state.pictureHeight = std::max(height, 1);
    state.cursor.x = std::clamp(state.cursor.x, 0, state.pictureWidth - 1);
    state.cursor.y = std::clamp(state.cursor.y, 0, state.pictureHeight - 1);
}

void ResetInputState()
{
    int w = state.pictureWidth, h = state.pictureHeight;
    // Everything but the picture size returns to its default, focus to true included, and the
    // focus handler is not told.
    state = InputState {};
    state.pictureWidth = w;
    state.pictureHeight = h;
    pending.clear();
}

void ApplyPendingInjections()
{
    while (ApplyOnePendingInjection()) { }
}

bool ApplyOnePendingInjection()
{
    if (pending.empty())
        return false;
    // Copied and removed before it is applied, so a handler that injects another event finds the
    // queue in order.
    Pending p = pending.front();
    pending.pop_front();
    switch (p.kind) {
    case Pending::Key:
        OnKey(static_cast<uint8_t>(p.a), p.b != 0);
        break;
    case Pending::Move:
        // The motion is worked out from the present cursor: from (100, 50) to (130, 40) it is 30
        // and -10.
        OnMouseMove(Point { p.a, p.b }, p.a - state.cursor.x, p.b - state.cursor.y);
        break;
    case Pending::Button:
        OnMouseButton(p.a, p.b != 0);
        break;
    case Pending::Focus:
        OnFocus(p.a != 0);
        break;
    }
    return true;
}

} // namespace detail

bool MouseButtonDown(int button)
{
    return button >= 0 && button < 4 && (state.mouse.buttons[button] & 0x80) != 0;
}

const uint8_t* KeyboardState()
{
    // This is the live array, not a copy, so its contents change as later events are handled.
    return state.keys;
}

bool ReadKeyEvent(KeyEvent& event)
{
    if (state.bufferCount == 0)
        return false;
    event = state.buffer[state.bufferStart];
    state.bufferStart = (state.bufferStart + 1) % kKeyBufferSize;
    --state.bufferCount;
    return true;
}

void FlushKeyEvents()
{
    state.bufferStart = state.bufferCount = 0;
}

void ReadMouse(MouseState& out)
{
    out = state.mouse;
    // Motion is handed out once; two callers in the same frame would share it between them. The
    // buttons are left as they are.
    state.mouse.dx = state.mouse.dy = state.mouse.dz = 0;
}

Point CursorPosition()
{
    return state.cursor;
}

void SetCursorPosition(Point p)
{
    state.cursor.x = std::clamp(p.x, 0, state.pictureWidth - 1);
    state.cursor.y = std::clamp(p.y, 0, state.pictureHeight - 1);
    // The backend gets the clamped position. No motion is added for the jump here.
    if (detail::VideoBackend* b = detail::CurrentBackend())
        b->WarpCursor(state.cursor);
}

bool JoystickPresent()
{
    return state.joystickPresent;
}

bool ReadJoystick(JoystickState& out)
{
    // Leaves out untouched when there is no joystick.
    if (!state.joystickPresent)
        return false;
    out = state.joystick;
    return true;
}

bool HasFocus()
{
    return state.focus;
}

void InjectKey(uint8_t code, bool down)
{
    detail::VideoBackend* b = detail::CurrentBackend();
    if (!b || !b->InjectKey(code, down))
        pending.push_back({ Pending::Key, code, down });
}

void InjectMouseMove(int x, int y)
{
    detail::VideoBackend* b = detail::CurrentBackend();
    if (!b || !b->InjectMouseMove(Point { x, y }))
        pending.push_back({ Pending::Move, x, y });
}

void InjectMouseButton(int button, bool down)
{
    detail::VideoBackend* b = detail::CurrentBackend();
    if (!b || !b->InjectMouseButton(button, down))
        pending.push_back({ Pending::Button, button, down });
}

void InjectFocus(bool active)
{
    detail::VideoBackend* b = detail::CurrentBackend();
    if (!b || !b->InjectFocus(active))
        pending.push_back({ Pending::Focus, active, 0 });
}

} // namespace platform
