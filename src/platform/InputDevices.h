#pragma once
// Keyboard, mouse and joystick as the game's input object sees them. The
// state is built from window events (PumpEvents in Video.h), so events that a
// test injects take the same road as a player's keys. Positions are in
// picture pixels (the 640x480 back buffer), whatever the window's size.

#include "platform/KeyCodes.h"
#include "platform/Types.h"

#include <cstdint>

namespace platform {

constexpr int kKeyCount = 256;
// Keyboard events kept between two reads of typed text.
constexpr int kKeyBufferSize = 64;

struct KeyEvent {
    uint8_t code = 0; // KeyCode
    bool down = false;
};

struct MouseState {
    int32_t dx = 0; // motion since the last read, in window pixels
    int32_t dy = 0;
    int32_t dz = 0; // wheel steps since the last read
    uint8_t buttons[4] = {}; // 0x80 while down: left, right, middle, fourth
};

// Axes run 0 to kJoystickRange with the centre at half; a dead zone of 10
// percent around the centre reads as the centre.
constexpr int32_t kJoystickRange = 65535;
struct JoystickState {
    int32_t x = 0, y = 0, z = 0;
    int32_t rx = 0, ry = 0, rz = 0;
    int32_t slider[2] = {};
    uint32_t pov[4] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
    uint8_t buttons[128] = {};
};

// The 256 key states indexed by KeyCode; 0x80 while down, 0 while up.
const uint8_t* KeyboardState();
// The oldest unread key event; false when none is left. At most
// kKeyBufferSize events wait; later ones are lost until some are read.
bool ReadKeyEvent(KeyEvent& event);
void FlushKeyEvents();

// Motion since the last call, and the buttons as they are now.
void ReadMouse(MouseState& state);
// Whether a mouse button (0 left, 1 right, 2 middle, 3 fourth) is down now, after the events handled so far.
bool MouseButtonDown(int button);
// The pointer's position in picture pixels, kept inside the picture.
Point CursorPosition();
// Moves the pointer (the window's own pointer too) to a picture position.
void SetCursorPosition(Point p);

bool JoystickPresent();
bool ReadJoystick(JoystickState& state);

// Whether the game's window has the keyboard focus. Losing it releases every
// key and button, since their release can no longer be seen.
bool HasFocus();

// Feeding events as a player would make them: through the window system's
// event queue when a window system runs, straight into the state otherwise.
// They take effect at the next PumpEvents.
void InjectKey(uint8_t code, bool down);
void InjectMouseMove(int x, int y); // picture pixels
void InjectMouseButton(int button, bool down);
void InjectFocus(bool active);

} // namespace platform
