#pragma once
// The window the picture is shown in. The game draws a fixed-size RGB565
// picture (the back buffer); the window shows it scaled to the window or the
// whole desktop with its aspect kept, in whole steps where they fit. The
// display mode is never changed.
//
// Two back ends: SDL (x11, wayland, offscreen, dummy: whatever SDL_VIDEODRIVER
// names) and a null one that shows nothing and keeps the last picture, for
// tests and machines without a display.

#include "platform/Surface.h"
#include "platform/Types.h"

#include <string>

namespace platform {

enum class VideoDriver {
    Auto, // SDL when it starts, else null; TM_VIDEO=null in the environment forces null
    Sdl,
    Null,
};

// The software GL driver starts a raster thread per core; past four they add CPU time, not speed, at
// our picture sizes. Called before a GL context is made; a setting the player made stands.
void LimitSoftwareRasterThreads();

bool StartVideo(VideoDriver driver = VideoDriver::Auto);
void StopVideo();
bool VideoStarted();
bool VideoIsNull();
// "sdl:x11+gl", "sdl:dummy+software", "null": for diagnostics and tests.
std::string VideoDescription();

// Opens the one window with the picture size; fullDesktop fills the desktop
// without a mode change, else a window of the largest whole multiple of the
// picture that fits the desktop.
bool OpenWindow(const char* title, int pictureWidth, int pictureHeight, bool fullDesktop);
void CloseWindow();
bool WindowIsOpen();

// Shows the picture; it must have the size given to OpenWindow.
bool Present(const Surface& picture);
// What the window shows now, sampled back at the picture's size: the
// picture as the player sees it (tests compare it with what was presented).
bool ReadWindowPicture(Surface& out);
// Where the picture lies in the window, in window coordinates.
Rect PictureArea();

// Handles the window system's pending events (keys, mouse, focus, close);
// false once the player asked to close the window.
bool PumpEvents();
// Handles one waiting event, so that a caller sees the state after each of
// them (a press and its release within one frame); false when none waits.
bool PumpOneEvent();
bool QuitRequested();
// Called with true when the window gains the focus and false when it loses it.
void SetFocusHandler(void (*handler)(bool active));

// The window system's own pointer over the window (the game draws its own).
void ShowSystemCursor(bool show);

// Makes the window's OpenGL 3.3 context current for the 3D layer; false when
// the window has none (null back end, software presenting).
bool MakeGlContextCurrent();

enum class MessageButtons { Ok, YesNo };
enum MessageAnswer { kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };
// A modal question; the text also goes to the log. When no display can show
// it the default answer is returned.
int MessageBox(const char* title, const char* text, MessageButtons buttons, int defaultAnswer);

} // namespace platform
