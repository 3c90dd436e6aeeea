#pragma once
// The ship viewer: a full-screen reference of the ship classes, one at a time,
// as the class's profile picture with its data panel and the names of the
// ships of the class. The player steps through the classes, filters them by
// navy and leaves with Esc or the close box. It runs a loop of its own and
// returns to its caller.

#include "platform/Surface.h"
#include "platform/Types.h"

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
    int keyDelay = 0;
};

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

// The historical names of a class key, in table order.
int CountNames(const char* classKey);
// The n-th name of the class with blanks for underscores; null past the last.
const char* NameOf(const char* classKey, int n, char* out, int size);

} // namespace shipviewer
