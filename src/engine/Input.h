#pragma once
// The input object: the 256 key states by key code, the mouse buttons, typed
// text for name fields, the joystick, and the software mouse cursor drawn into
// the picture. One exists, made and owned by the engine object.

#include "platform/InputDevices.h"
#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>

class VKTLIB;

// One cursor shape. The image is not owned and is at most 25 x 25 pixels.
struct CursorRecord {
    int32_t width = 0;
    int32_t height = 0;
    const platform::Surface* image = nullptr;
    int32_t systemCursor = 0; // 0 arrow, 1 hourglass: the window system's shape when the game draws none
};

constexpr int kCursorTableSize = 10;
constexpr int kCursorSaveSize = 25;

class INPUT {
public:
    explicit INPUT(VKTLIB* engine);
    ~INPUT();
    INPUT(const INPUT&) = delete;
    INPUT& operator=(const INPUT&) = delete;

    void Update();
    bool AnyKeyDown() const;
    // Characters typed since the last call, from the start of buffer, ended by 0.
    bool ReadText(char* buffer, int size);
    void SetCursorTable(int count, const CursorRecord* records);
    void SetCursorShape(int index);
    void DrawCursor(int toPrimary);
    void RestoreCursorBackground(int toPrimary);
    void SetJoystickScale(int x, int y, int z);
    void Release();

    int32_t joystickRange[3] = {};
    int32_t joystickScale[3] = {};
    int32_t cursorWidth = 0;
    int32_t cursorHeight = 0;
    const platform::Surface* cursorImage = nullptr;
    platform::Surface saveBuffer;
    int32_t softwareCursor = 1;
    int32_t cursorShape = -1;
    int32_t cursorCount = 0;
    CursorRecord cursorTable[kCursorTableSize];
    int32_t keyboardAcquired = 0;
    int32_t joystickAcquired = 0;
    int32_t mouseAcquired = 0;
    int32_t joystickPresent = 0;
    int32_t forceFeedback = 0;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    platform::MouseState mouseState;
    platform::JoystickState joystickState;
    uint8_t keys[platform::kKeyCount] = {};

    // Where the cursor was last drawn (one set in the program, as there is one input object).
    int32_t lastShapeIndex = -1;
    Rect lastCursorRect { -1, -1, -1, -1 };
    uint8_t cursorOnPrimary = 0;
    uint8_t cursorInBackBuffer = 0;

private:
    platform::Surface* Target(int toPrimary) const;

    VKTLIB* engine;
};
