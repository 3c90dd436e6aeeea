/*
 * Plays the recorded battle back through one modal screen, built once by MakeScreen and driven by
 * the handlers its elements carry. The control buttons' before-draw event runs Frame, which turns
 * real time into a playback step and draws the map; the slider and the trail popup act on the same
 * playback object. Handlers share the file-level state for a held button and a dragged knob, and
 * BeginReplayViewing resets it. KeepBattle and RestoreBattle bracket a viewing, so each successful
 * BeginReplayViewing needs its EndReplayViewing.
 */
#include "battleview/ReplayScreen.h"

#include "battle/GameWorld.h"
#include "battleview/Map.h"
#include "engine/BitMapFont.h"
#include "engine/Sounds.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "platform/Log.h"
#include "platform/Time.h"

#include <cstring>

namespace {

// These values index Screen::elements, and the popup's conditions name the trail button by the
// same number, so MakeScreen and the handlers must agree on them.
enum ReplayElement {
    kBackground = 0,
    kControls = 1,
    kOk = 2,
    kTrailButton = 3,
    kPopupBackground = 4,
    kPopupButtons = 5,
    kTrailIcons = 6,
    kSlider = 7,
};

// The selector's state and the position of its button cell are one number: ReplayControls compares
// the index of the clicked cell with kRewinding and kForwarding. The order must therefore follow
// the cells from left to right.
enum ControlState { kRewinding = 0, kPaused = 1, kPlaying = 2, kAtStart = 3, kForwarding = 4 };

constexpr int kTrackWidth = 268;

ReplayPlayback playback;
bool viewing = false;
// The state to go back to when a held rewind or forward button is released; -1 while nothing is
// held.
int savedControlState = -1;
float previousFrameTime = -1.0f;
int sliderFrame = 0;
int sliderValue = 0;
bool sliderDragging = false;

float RealClock()
{
    return static_cast<float>(platform::TimeMs()) / 1000.0f;
}
float (*frameClock)() = RealClock;
void (*frameHook)() = nullptr;

int32_t ReplayMenuCallback(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t ReplayControls(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t ReplayOkButton(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t ReplayTrailPopup(int32_t x, int32_t y, int32_t element, int32_t event);
int32_t ReplaySlider(int32_t x, int32_t y, int32_t element, int32_t event);

// Must run before an element's own rects are filled in, because it sets all of them to -1. A name
// that is too long is cut to the size of its field less one.
void SetName(ScreenElement& e, const char* name, const char* bitmap)
{
    std::strncpy(e.name, name, sizeof e.name - 1);
    std::strncpy(e.bitmap, bitmap, sizeof e.bitmap - 1);
    for (Rect& r : e.rects)
        r = Rect { -1, -1, -1, -1 };
}

Screen MakeScreen()
{
    Screen s;
    std::strncpy(s.folder, "Replay\\", sizeof s.folder - 1);
    s.handler = ReplayMenuCallback;

    ScreenElement& bg = s.elements[kBackground];
    SetName(bg, "R BG", "R_BG.bmp");
    bg.rects[0] = Rect { 0, 0, 640, 162 };
    bg.points[0] = Point { 0, 318 };

    ScreenElement& controls = s.elements[kControls];
    SetName(controls, "R Controls", "R_Buttons.bmp");
    controls.kind = ElementSelector;
    controls.stateCount = 5;
    controls.state = kPaused;
    controls.handler = ReplayControls;
    // Cells are 49 wide at a pitch of 52, and the picture uses the same x as the screen: cell 2
    // runs from 108 to 157 and is drawn at 108, 328.
    for (int i = 0; i < 5; ++i) {
        controls.rects[i] = Rect { 4 + 52 * i, 48, 53 + 52 * i, 91 };
        controls.points[i] = Point { 4 + 52 * i, 328 };
    }

    ScreenElement& ok = s.elements[kOk];
    SetName(ok, "R OK", "R_Buttons.bmp");
    ok.kind = ElementButton;
    ok.stateCount = 2;
    ok.handler = ReplayOkButton;
    ok.rects[0] = Rect { 262, 58, 278, 74 };
    ok.rects[1] = Rect { 262, 75, 278, 91 };
    ok.points[0] = ok.points[1] = Point { 618, 324 };

    ScreenElement& trail = s.elements[kTrailButton];
    SetName(trail, "R trailbutton", "R_TrailButton.bmp");
    trail.kind = ElementButton;
    trail.stateCount = 2;
    trail.clickSound = true;
    trail.rects[0] = Rect { 0, 0, 53, 25 };
    trail.rects[1] = Rect { 0, 25, 53, 50 };
    trail.points[0] = trail.points[1] = Point { 582, 225 };

    ScreenElement& popup = s.elements[kPopupBackground];
    SetName(popup, "R Popupbg", "R_TimePopup.bmp");
    popup.rects[0] = Rect { 31, 0, 64, 122 };
    popup.points[0] = Point { 530, 192 };
    popup.conditionCount = 1;
    popup.conditions[0] = ScreenCondition { kTrailButton, 1, true };

    ScreenElement& lengths = s.elements[kPopupButtons];
    SetName(lengths, "R Popupbuttons", "R_TimePopup.bmp");
    lengths.kind = ElementSelector;
    lengths.stateCount = 5;
    lengths.handler = ReplayTrailPopup;
    lengths.clickSound = true;
    // Six edges bound five cells, cell i reaching from tops[i] to tops[i + 1], so the heights may
    // differ: 25, 24, 24, 24 and 25.
    const int tops[6] = { 0, 25, 49, 73, 97, 122 };
    const int ys[5] = { 192, 217, 241, 265, 289 };
    for (int i = 0; i < 5; ++i) {
        lengths.rects[i] = Rect { 0, tops[i], 32, tops[i + 1] };
        lengths.points[i] = Point { 530, ys[i] };
    }
    lengths.conditionCount = 1;
    lengths.conditions[0] = ScreenCondition { kTrailButton, 1, true };

    ScreenElement& icons = s.elements[kTrailIcons];
    SetName(icons, "R trail icons", "R_Buttons.bmp");
    // Not drawn as an element of its own: DrawTrails uses its surface and its two 3 x 3 rects, the
    // second for the player's side.
    icons.shown = false;
    icons.stateCount = 2;
    icons.rects[0] = Rect { 264, 40, 267, 43 };
    icons.rects[1] = Rect { 264, 43, 267, 46 };

    ScreenElement& slider = s.elements[kSlider];
    SetName(slider, "R_Slider", "R_Buttons.bmp");
    slider.kind = ElementButton;
    slider.handler = ReplaySlider;
    // The first rect is the track; the second is the knob, which ReplaySlider draws itself.
    slider.rects[0] = Rect { 0, 0, kTrackWidth, 30 };
    slider.rects[1] = Rect { 264, 1, 270, 37 };
    slider.points[0] = Point { 338, 330 };
    return s;
}

Screen& TheScreen()
{
    static Screen screen = MakeScreen();
    return screen;
}

// The host's button query is optional; without one the button counts as up, which also ends a hold
// or a drag.
bool LeftButtonDown()
{
    return engine::Ui().leftButtonDown && engine::Ui().leftButtonDown();
}

// The trail length lives both in the playback and in the popup selector, so both go back to 0
// together.
void ResetViewer()
{
    playback.ResetView();
    playback.trailState = 0;
    TheScreen().elements[kPopupButtons].state = 0;
}

int32_t ReplayMenuCallback(int32_t, int32_t, int32_t, int32_t event)
{
    if (event == ScreenEventStart)
        ResetViewer();
    return ScreenGoOn;
}

// Maps a screen x to 1 to 100 along the track. With the track at 338, x = 472 gives 134 * 100 /
// 268 = 50; the left end gives 0, which is raised to 1.
int SliderPercent(int x)
{
    const int p = (x - TheScreen().elements[kSlider].points[0].x) * 100 / kTrackWidth;
    return p < 1 ? 1 : p > 100 ? 100 : p;
}

void SliderSeek(int x)
{
    const int p = SliderPercent(x);
    sliderValue = p;
    // The percentage is a share of the whole log counted from its first time, so 50 lands halfway
    // through.
    playback.RewindTo(playback.FirstTime() + static_cast<float>(p) / 100.0f * playback.Duration());
}

void DrawMapFrame(int x, int y, int state)
{
    // Rewind and forward are left out because the left button is then holding a control and must
    // not also click the map.
    if ((state == kPaused || state == kPlaying || state == kAtStart) && LeftButtonDown())
        MapClick(x, y);
    if (engine::Ui().backBuffer)
        DrawMap(*engine::Ui().backBuffer);
}

// Advances the playback by one frame and draws the map. The clock reading is in seconds, and the
// control state chooses between seeking, playing, standing still and restarting.
void Frame(int x, int y, float now)
{
    if (frameHook)
        frameHook();
    ScreenElement& controls = TheScreen().elements[kControls];
    const float frameSeconds = previousFrameTime < 0.0f ? 0.001f : now - previousFrameTime;
    // Normal play is scaled, while seeking below uses the unscaled frame time: a frame of 0.05
    // seconds plays 1 second of replay.
    const float dt = frameSeconds * kReplaySpeed;
    previousFrameTime = now;
    switch (controls.state) {
    case kRewinding:
    case kForwarding:
        if (LeftButtonDown()) {
            // The rates are per real second held, so 0.1 seconds moves 12 seconds back or 6
            // seconds forward.
            playback.Seek(
                controls.state == kRewinding ? -kReplayRewindRate * frameSeconds : kReplayForwardRate * frameSeconds);
        } else if (savedControlState >= 0) {
            // The button is up again, so the state from before the hold returns, once only,
            // because the saved value is cleared.
            controls.state = savedControlState;
            PlayMenuSelectSound();
            savedControlState = -1;
        }
        playback.PlayStep(dt);
        break;
    case kPaused:
        playback.PlayStep(0.0f);
        break;
    case kPlaying:
        playback.PlayStep(dt);
        break;
    case kAtStart:
        // The state is left at kAtStart, so the restart repeats each frame until another button is
        // chosen.
        playback.Restart();
        previousFrameTime = -1.0f;
        playback.PlayStep(0.0f);
        break;
    default:
        break;
    }
    // Without a position the elapsed time means nothing, so the next frame starts its timing
    // afresh.
    if (!playback.Positioned())
        previousFrameTime = -1.0f;
    DrawMapFrame(x, y, controls.state);
}

// Serves three events: a click remembers the state before a hold, before-draw runs the frame, and
// after-draw writes the history lines and then prunes the trails.
int32_t ReplayControls(int32_t x, int32_t y, int32_t element, int32_t event)
{
    if (event == ScreenEventClick) {
        const ScreenElement& e = TheScreen().elements[element];
        for (int i = 0; i < 5; ++i) {
            const Rect& r = e.rects[i];
            const Point& at = e.points[i];
            if (x < at.x || x > at.x + (r.right - r.left) || y < at.y || y > at.y + (r.bottom - r.top))
                continue;
            // The selector still has its old state during the click. A value already saved is
            // kept, or a second press during a hold would save the rewind itself as the state to
            // return to.
            if ((i == kRewinding || i == kForwarding) && savedControlState < 0)
                savedControlState = e.state;
            break;
        }
        return ScreenGoOn;
    }
    if (event == ScreenEventBeforeDraw) {
        Frame(x, y, frameClock());
        return ScreenGoOn;
    }
    if (event == ScreenEventAfterDraw) {
        if (platform::Surface* back = engine::Ui().backBuffer) {
            for (int i = 0; i < ReplayPlayback::kHistoryLines; ++i)
                DrawTextInBox(
                    *back, ArielAlph12pt_2, playback.HistoryLine(i), 10, 384 + 13 * i, 400, 397 + 13 * i, 1, ' ');
        }
        playback.PruneTrails();
    }
    return ScreenGoOn;
}

int32_t ReplayOkButton(int32_t, int32_t, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return ScreenGoOn;
    Screen& s = TheScreen();
    // The pressed picture has to be drawn before the state is put back, otherwise the press would
    // never be seen.
    s.elements[element].state = 1;
    PlayMenuSelectSound();
    Screen::Redraw(s, 5);
    s.elements[element].state = 0;
    Screen::Redraw(s, 5);
    return ScreenClose;
}

int32_t ReplayTrailPopup(int32_t, int32_t y, int32_t element, int32_t event)
{
    if (event != ScreenEventClick)
        return ScreenGoOn;
    Screen& s = TheScreen();
    s.elements[kTrailButton].state = 0;
    // The framework makes the clicked cell the state after this answer; the
    // playback takes the same cell now.
    const ScreenElement& e = s.elements[element];
    // Both edges count and the first match wins: y = 217 is the bottom of cell 0 and the top of
    // cell 1, and gives cell 0.
    for (int i = 0; i < 5; ++i) {
        const int top = e.points[i].y;
        if (y >= top && y <= top + (e.rects[i].bottom - e.rects[i].top)) {
            playback.trailState = i;
            break;
        }
    }
    return ScreenGoOn;
}

int32_t ReplaySlider(int32_t x, int32_t y, int32_t element, int32_t event)
{
    (void)y;
    if (event == ScreenEventClick) {
        sliderDragging = true;
        SliderSeek(x);
        return ScreenRefuse;
    }
    if (event == ScreenEventBeforeElement) {
        // Counts 0 to 5, so a moving drag seeks on one frame in six and not on each of them.
        sliderFrame = (sliderFrame + 1) % 6;
        sliderValue = playback.SliderValue();
        if (sliderDragging) {
            if (!LeftButtonDown()) {
                // Letting go ends the drag with a last seek, so the final position counts whatever
                // the frame count is.
                sliderDragging = false;
                SliderSeek(x);
            } else if (sliderFrame == 3) {
                SliderSeek(x);
            }
            // Read again after a seek, so the knob shows where the playback is and not where the
            // pointer asked it to be.
            sliderValue = playback.SliderValue();
        }
        const ScreenElement& e = TheScreen().elements[element];
        platform::Surface* back = engine::Ui().backBuffer;
        if (back && e.surface && sliderValue >= 0) {
            const Rect& knob = e.rects[1];
            // A value of 50 puts the knob at 338 + 135 = 473. A negative value draws no knob.
            const int kx = e.points[0].x + 270 * sliderValue / 100;
            const int ky = e.points[0].y;
            Rect dst { kx, ky, kx + (knob.right - knob.left), ky + (knob.bottom - knob.top) };
            back->Blt(&dst, *e.surface, &knob, platform::BltKeySrc);
        }
        return ScreenRefuse;
    }
    return ScreenGoOn;
}

} // namespace

Screen& ReplayScreen()
{
    return TheScreen();
}

ReplayPlayback& ReplayPlaybackState()
{
    return playback;
}

bool IsReplayViewing()
{
    return viewing;
}

void DrawTrails(platform::Surface& mapSurface)
{
    if (!viewing)
        return;
    const ScreenElement& icons = TheScreen().elements[kTrailIcons];
    if (!icons.surface)
        return;
    const GameWorld& w = World();
    // A scale of zero or less is replaced by 1, which keeps the divisions below valid.
    const float scale = w.metresPerPixel > 0.0f ? w.metresPerPixel : 1.0f;
    for (const ReplayTrailPoint& p : playback.Trails()) {
        const Rect& dot = icons.rects[p.side == w.playerSide ? 1 : 0];
        // The map centre is pixel 288, 162, and the 1 taken off centres the 3-pixel dot. At 10
        // metres per pixel, a point 1000 metres along x lands at 100 + 288 - 1 = 387.
        const int px = static_cast<int>((p.x - w.mapCentreX) / scale) + 288 - 1;
        const int py = static_cast<int>(-(p.z - w.mapCentreZ) / scale) + 162 - 1;
        mapSurface.BltFast(px, py, *icons.surface, &dot);
    }
}

// On failure nothing has been kept and the viewing flag is unchanged, so EndReplayViewing must not
// follow a false answer.
bool BeginReplayViewing()
{
    // Has to come before Open, which reads the log this call may still write.
    if (replayRecording)
        _TimeToWriteTheReplayFileCheck(true);
    if (!playback.Open(ReplayFile()))
        return false;
    playback.KeepBattle();
    viewing = true;
    savedControlState = -1;
    previousFrameTime = -1.0f;
    sliderFrame = 0;
    sliderDragging = false;
    Screen& s = TheScreen();
    s.elements[kControls].state = kPaused;
    s.elements[kOk].state = 0;
    s.elements[kTrailButton].state = 0;
    return true;
}

void EndReplayViewing()
{
    viewing = false;
    // Puts back what KeepBattle set aside, before the playback is closed.
    playback.RestoreBattle();
    playback.Close();
}

// The clock must count in seconds, as Frame multiplies its differences by the per-second rates.
void SetReplayFrameClock(float (*clock)())
{
    frameClock = clock ? clock : RealClock;
}

void SetReplayFrameHook(void (*hook)())
{
    frameHook = hook;
}

// Returns only after the modal loop ends, with the battle already restored.
bool ViewReplay()
{
    if (!BeginReplayViewing())
        return false;
    Screen::RunModal(TheScreen());
    EndReplayViewing();
    return true;
}

void RegisterReplayScreen()
{
    RegisterScreenTable(&TheScreen(), "Replay");
}
