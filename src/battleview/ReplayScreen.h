#pragma once
// The replay viewer's screen: the recorded log played back on the tactical map
// at twenty times real time, with play buttons, a time slider, trails and the
// last six events. The battle under it is the same when the viewer closes.

#include "battle/ReplayViewer.h"
#include "engine/Screen.h"
#include "platform/Surface.h"

// Runs the viewer modally over the log; false when there is no log to show.
bool ViewReplay();
// Set while the viewer runs: the map then takes only its view commands and draws the trails.
bool IsReplayViewing();
// The trail dots onto the map's picture, at the map's centre and scale.
void DrawTrails(platform::Surface& mapSurface);

// For tests: the screen record, the playback, the clock frames read (seconds; null: real time).
Screen& ReplayScreen();
ReplayPlayback& ReplayPlaybackState();
// Starts the viewer without its modal loop; EndReplayViewing puts the battle back.
bool BeginReplayViewing();
void EndReplayViewing();
void SetReplayFrameClock(float (*clock)());
// Called at the start of every frame of the viewer (a scripted run drives it from here).
void SetReplayFrameHook(void (*hook)());
// Registers the screen record for the start-up check.
void RegisterReplayScreen();

// Seconds of replay per second of real time while rewind or fast forward is held.
constexpr float kReplayRewindRate = 120.0f;
constexpr float kReplayForwardRate = 60.0f;
constexpr float kReplaySpeed = 20.0f;
