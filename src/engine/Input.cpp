/*
 * Takes a snapshot of mouse, keyboard and joystick once per Update, turns key events into text and
 * draws a software cursor. Update pumps the platform's events before it reads the devices, and
 * ReadText uses the Shift state of the last Update. The cursor code keeps the picture beneath the
 * cursor in saveBuffer, together with its rectangle and the surface it came from, so that drawing
 * and restoring must work as a pair.
 */
#include "engine/Input.h"

#include "engine/Bitmap.h"
#include "engine/VKTLIB.h"
#include "platform/Log.h"
#include "platform/Video.h"

#include <cstring>

namespace {

// Characters of the typed-text table by key code: plain and with Shift; -1 for none.
struct TextKey {
    // Characters are stored as non-negative numbers, so -1 cannot be mistaken for one.
    int16_t plain = -1;
    int16_t shifted = -1;
};

struct TextTable {
    TextKey keys[0x80];

    // Assigns the characters to consecutive key codes from first on: in the row from 0x02, code
    // 0x03 gives '2', or '@' with Shift. The shifted string must be at least as long as the plain
    // one.
    void Row(int first, const char* plain, const char* shifted)
    {
        for (int i = 0; plain[i]; ++i)
            keys[first + i] = TextKey { static_cast<int16_t>(static_cast<unsigned char>(plain[i])),
                static_cast<int16_t>(static_cast<unsigned char>(shifted[i])) };
    }
    void Same(int code, int c) { keys[code] = TextKey { static_cast<int16_t>(c), static_cast<int16_t>(c) }; }

    TextTable()
    {
        // A fixed table that does not follow the keyboard layout.
        Row(0x02, "1234567890-=", "!@#$%^&*()_+");
        Same(0x0E, 8);
        Row(0x10, "qwertyuiop()", "QWERTYUIOP()");
        Same(0x1C, '\n');
        Row(0x1E, "asdfghjkl;'", "ASDFGHJKL:\"");
        Row(0x2B, "\\zxcvbnm,./", "lZXCVBNM()?");
        Same(0x37, '*');
        Same(0x39, ' ');
        Row(0x47, "789-456+1230.", "789-456+1230.");
        Same(0x5D, '=');
        Same(0x60, ':');
        Same(0x61, '_');
        Same(0x69, '/');
        Same(0x7E, 0);
        Same(0x7F, 0);
    }
};

const TextTable& Text()
{
    static const TextTable table;
    return table;
}

} // namespace

INPUT::INPUT(VKTLIB* engine)
    : engine(engine)
{
    platform::ShowSystemCursor(false);
    if (!saveBuffer.Create(kCursorSaveSize, kCursorSaveSize))
        platform::DebugOutput("Could not create software mouse buffer 1.\n");
    keyboardAcquired = platform::HasFocus();
    mouseAcquired = platform::HasFocus();
    joystickPresent = platform::JoystickPresent();
    joystickAcquired = joystickPresent;
    if (joystickPresent) {
        for (int32_t& range : joystickRange)
            range = platform::kJoystickRange;
    }
    cursorX = cursorY = 0;
    platform::SetCursorPosition(Point { 0, 0 });
}

INPUT::~INPUT()
{
    Release();
}

void INPUT::Update()
{
    platform::PumpEvents();
    const bool focus = platform::HasFocus();

    platform::ReadMouse(mouseState);
    mouseAcquired = focus;

    Point p = platform::CursorPosition();
    cursorX = p.x;
    cursorY = p.y;
    // Only the upper limits are enforced. A cursor at (700, 200) becomes (633, 200) and is written
    // back, so the system's position agrees with the one kept here.
    if (cursorX > 633 || cursorY > 473) {
        if (cursorX > 633)
            cursorX = 633;
        if (cursorY > 473)
            cursorY = 473;
        platform::SetCursorPosition(Point { cursorX, cursorY });
    }

    std::memcpy(keys, platform::KeyboardState(), sizeof keys);
    keyboardAcquired = focus;

    // The main keyboard's '=' and '-' answer for the number pad's plus and minus.
    if (keys[platform::DIK_EQUALS])
        keys[platform::DIK_ADD] = 0x80;
    if (keys[platform::DIK_MINUS])
        keys[platform::DIK_SUBTRACT] = 0x80;

    // The request is set again on each Update while the keys are held; the writer is made on first
    // use.
    if ((keys[platform::DIK_LCONTROL] || keys[platform::DIK_RCONTROL]) && keys[platform::DIK_X]) {
        ScreenShots& shots = GameScreenShots();
        if (!shots.writer)
            shots.writer = std::make_unique<ScreenShotWriter>();
        shots.writer->request = 1;
    }

    joystickPresent = platform::JoystickPresent();
    if (joystickPresent && platform::ReadJoystick(joystickState)) {
        int32_t* axes[3] = { &joystickState.x, &joystickState.y, &joystickState.z };
        for (int i = 0; i < 3; ++i) {
            // Maps 0..range onto a span centred on zero: with scale 200 and range 1000, a reading
            // of 750 gives 150 - 100 = 50. The product is formed in 64 bits so that it cannot
            // overflow, and an axis with range 0 keeps its raw reading.
            if (joystickRange[i] != 0)
                *axes[i] = static_cast<int32_t>(static_cast<int64_t>(joystickScale[i]) * *axes[i] / joystickRange[i])
                    - joystickScale[i] / 2;
        }
    }
}

bool INPUT::AnyKeyDown() const
{
    for (uint8_t k : keys)
        if (k)
            return true;
    return false;
}

// Stops at a newline, at an empty queue or after size - 1 characters; events not yet read wait for
// the next call. Returns true if the buffer holds any text.
bool INPUT::ReadText(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return false;
    const bool shift = keys[platform::DIK_LSHIFT] || keys[platform::DIK_RSHIFT];
    int i = 0;
    while (i < size - 1) {
        buffer[i] = 0;
        platform::KeyEvent event;
        if (!platform::ReadKeyEvent(event))
            break;
        // Releases produce no text, and the table has entries only for codes below 0x80.
        if (!event.down || event.code >= 0x80)
            continue;
        const TextKey& key = Text().keys[event.code];
        int c = shift ? key.shifted : key.plain;
        if (c < 0)
            continue;
        buffer[i++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[i] = 0;
    return buffer[0] != 0;
}

void INPUT::SetCursorTable(int count, const CursorRecord* records)
{
    if (count < 0 || (count > 0 && !records))
        count = 0;
    if (count > kCursorTableSize)
        count = kCursorTableSize;
    // Entries beyond count are emptied, so no record of an earlier table remains.
    for (int i = 0; i < kCursorTableSize; ++i)
        cursorTable[i] = i < count ? records[i] : CursorRecord {};
    for (int i = 0; i < count; ++i) {
        CursorRecord& r = cursorTable[i];
        if (!r.image)
            continue;
        // The picture under the cursor must fit the save buffer, and the image must hold the whole shape.
        if (r.width < 1 || r.height < 1 || r.width > kCursorSaveSize || r.height > kCursorSaveSize
            || r.width > r.image->Width() || r.height > r.image->Height()) {
            platform::DebugPrintf("INPUT::SetCursorTable() - cursor %d of %dx%d does not fit the %dx%d save buffer "
                                  "or its image; it is left empty\n",
                i, r.width, r.height, kCursorSaveSize, kCursorSaveSize);
            r.image = nullptr;
        }
    }
    cursorCount = count;
}

// Does nothing when the index is the same as in the last call. An index outside the table is
// remembered, but the current shape stays.
void INPUT::SetCursorShape(int index)
{
    if (index == lastShapeIndex)
        return;
    lastShapeIndex = index;
    if (index < 0 || index >= cursorCount)
        return;
    const CursorRecord& r = cursorTable[index];
    cursorShape = index;
    cursorWidth = r.width;
    cursorHeight = r.height;
    cursorImage = r.image;
    uint8_t inBackBuffer = cursorInBackBuffer;
    // With the flag at zero, RestoreCursorBackground(1) takes the saved picture as coming from the
    // primary surface. The old value is put back because DrawCursor returns without setting it
    // when the new shape has no image.
    cursorInBackBuffer = 0;
    RestoreCursorBackground(1);
    cursorInBackBuffer = inBackBuffer;
    DrawCursor(1);
    engine->ShowPrimary();
}

platform::Surface* INPUT::Target(int toPrimary) const
{
    return toPrimary ? &engine->primary : &engine->backBuffer;
}

void INPUT::DrawCursor(int toPrimary)
{
    if (cursorShape < 0 || !cursorImage)
        return;
    Rect dst { cursorX, cursorY, cursorX + cursorWidth, cursorY + cursorHeight };
    Rect src { 0, 0, cursorWidth, cursorHeight };
    // Source and target are cut by the same amount, so the image is not stretched. At x = 633 on a
    // 640 wide screen, a 32 wide cursor ends at 665; 25 columns are cut and 7 are drawn.
    if (dst.right >= engine->screenX) {
        src.right -= dst.right - engine->screenX;
        dst.right = engine->screenX;
    }
    if (dst.bottom >= engine->screenY) {
        src.bottom -= dst.bottom - engine->screenY;
        dst.bottom = engine->screenY;
    }
    cursorInBackBuffer = !toPrimary;
    cursorOnPrimary = toPrimary ? 1 : 0;
    platform::Surface* target = Target(toPrimary);
    Rect saveArea { 0, 0, dst.right - dst.left, dst.bottom - dst.top };
    // The background has to be saved before the cursor is drawn, or the cursor itself would be put
    // back later. lastCursorRect keeps the clipped rectangle for that step.
    saveBuffer.Blt(&saveArea, *target, &dst);
    target->Blt(&dst, *cursorImage, &src, platform::BltKeySrc);
    lastCursorRect = dst;
}

void INPUT::RestoreCursorBackground(int toPrimary)
{
    // The first call after a draw to the primary surface only clears this flag and restores
    // nothing.
    if (cursorOnPrimary) {
        cursorOnPrimary = 0;
        return;
    }
    if (!saveBuffer.IsValid())
        return;
    // Goes on only if the saved picture came from the surface now asked for; otherwise the
    // background of one surface would be copied onto the other.
    if (static_cast<bool>(toPrimary) == static_cast<bool>(cursorInBackBuffer))
        return;
    Rect saved { 0, 0, lastCursorRect.right - lastCursorRect.left, lastCursorRect.bottom - lastCursorRect.top };
    Target(toPrimary)->Blt(&lastCursorRect, saveBuffer, &saved);
}

// Each scale is the full span of an axis, so 200 gives values from -100 to 100 after Update.
void INPUT::SetJoystickScale(int x, int y, int z)
{
    joystickScale[0] = x;
    joystickScale[1] = y;
    joystickScale[2] = z;
}

// Only clears the flags; the surfaces and the cursor table stay as they are.
void INPUT::Release()
{
    keyboardAcquired = mouseAcquired = joystickAcquired = 0;
}
