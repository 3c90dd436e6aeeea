#pragma once
// Inside the platform layer only: what a video back end provides, and the
// entry points through which back ends feed the input state.

#include "platform/InputDevices.h"
#include "platform/Video.h"

#include <memory>
#include <string>

namespace platform::detail {

class VideoBackend {
public:
    virtual ~VideoBackend() = default;
    virtual std::string Description() const = 0;
    virtual bool OpenWindow(const char* title, int width, int height, bool fullDesktop) = 0;
    virtual void CloseWindow() = 0;
    virtual bool WindowIsOpen() const = 0;
    virtual bool Present(const Surface& picture) = 0;
    virtual bool ReadWindowPicture(Surface& out) = 0;
    // Picture area in window coordinates.
    virtual Rect PictureArea() const = 0;
    virtual void PumpEvents() = 0;
    // Handles the oldest waiting event alone; false when none waits.
    virtual bool PumpOneEvent() = 0;
    virtual void WarpCursor(Point picture) = 0;
    virtual void ShowSystemCursor(bool show) = 0;
    virtual bool MakeGlContextCurrent() = 0;
    // False when no display can show the box.
    virtual bool ShowMessageBox(
        const char* title, const char* text, MessageButtons buttons, int defaultAnswer, int& answer)
        = 0;
    // Injection through the window system's queue; false when the back end has none.
    virtual bool InjectKey(uint8_t code, bool down) = 0;
    virtual bool InjectMouseMove(Point picture) = 0;
    virtual bool InjectMouseButton(int button, bool down) = 0;
    virtual bool InjectFocus(bool active) = 0;
    virtual bool JoystickPresent() const = 0;
};

// The back end in use, null before StartVideo.
VideoBackend* CurrentBackend();
// Injected events queued while no window system takes them.
void ApplyPendingInjections();
// The oldest queued injection alone; false when none waits.
bool ApplyOnePendingInjection();

// The SDL back end, or null when SDL's video cannot start.
std::unique_ptr<VideoBackend> CreateSdlVideo();

// Window coordinates to picture pixels for an area, kept inside the picture.
Point WindowToPicture(const Rect& area, int pictureWidth, int pictureHeight, int wx, int wy);
// The window pixel that shows the centre of a picture pixel.
Point PictureToWindow(const Rect& area, int pictureWidth, int pictureHeight, Point p);
// Largest picture area of the right aspect inside a window, in whole steps where one fits.
Rect FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);

// The input state, fed by the back ends' event handling.
void OnKey(uint8_t code, bool down);
void OnMouseMove(Point picture, int dx, int dy);
void OnMouseButton(int button, bool down);
void OnWheel(int steps);
void OnFocus(bool active);
void OnJoystickPresent(bool present);
void OnJoystickAxis(int axis, int value); // -32768..32767
void OnJoystickButton(int button, bool down);
void OnJoystickHat(int hat, uint32_t povHundredthsOfDegree);
void OnQuit();
void SetPictureSize(int width, int height);
void ResetInputState();
// A full pump: a key or button pressed and let go within it reads as down until the next pump starts.
void BeginPump();
void EndPump();
// Lets go of the taps held back by the last full pump.
void ApplyDeferredReleases();

} // namespace platform::detail
