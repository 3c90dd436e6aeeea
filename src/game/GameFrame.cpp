// The battle screen around the battle step: the loop of frames, the routing of
// clicks, and the drawing of one frame with its cached bottom panel.
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/MapView.h"
#include "battleview/Camera.h"
#include "battleview/Clock.h"
#include "battleview/Map.h"
#include "battleview/Tags.h"
#include "battleview/Ticker.h"
#include "divisions/Division.h"
#include "engine/BitMapFont.h"
#include "engine/GeneralPopup.h"
#include "engine/Input.h"
#include "engine/TextDraw.h"
#include "engine/UiHost.h"
#include "frontend/Options.h"
#include "game/Game.h"
#include "game/GameCameraHost.h"
#include "game/GamePanelServices.h"
#include "multiplayer/BattlePanels.h"
#include "multiplayer/LobbyScreens.h"
#include "panels/AllShips.h"
#include "panels/HoverHelp.h"
#include "panels/PopupRequests.h"
#include "panels/ShipPopup.h"
#include "panels/ShipTags.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/Video.h"
#include "ships/MessageQueue.h"
#include "ships/MessageTable.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// 1000 ms divided by 100 frames; BattleFrame sleeps for what is left of this span.
constexpr double kShortestFrameMs = 10.0;

// The top bit of the button byte is set while the button is held. A null input counts as not
// pressed, so callers need no check of their own.
bool LeftDown(const INPUT* input)
{
    return input && (input->mouseState.buttons[0] & 0x80);
}

bool RightDown(const INPUT* input)
{
    return input && (input->mouseState.buttons[1] & 0x80);
}

} // namespace

// The hosts and services go in before the function bar and the panels are made, so that calls made
// during their creation already reach the game.
void Game::InitInterface()
{
    SetPanelHost(this);
    InstallGamePanelServices();
    InstallGameCameraHost();
    Panels().CreateFunctionBar();
    Panels().LoadPanels();
    LoadHelpBoxes();
}

bool Game::ReleasePanels()
{
    Panels().ReleasePanels();
    Panels().DestroyFunctionBar();
    // Cleared here so that the mode does not carry over to a later use of the world.
    world.singleDivisionMode = 0;
    return true;
}

void Game::PlayMenuSelectSound()
{
    ::StartSound(kSoundMenuSelect, 0.0f, 0.0f, 0.0f);
}

void Game::ToggleCameraPanel()
{
    ::TogglePanel();
}

void Game::DrawSpeedIndicator(int x, int y)
{
    Panels().DrawSpeedIndicator(x, y, world.gameSpeed);
}

// Stands in for UpdateFrame while the battle runs to its end, which is why it flips the picture
// itself.
void Game::DrawAccelerateEnd()
{
    Panels().DrawAccelerateEnd(engine.backBuffer);
    engine.Flip();
}

bool Game::HandleFunctionBarClick(int x, int y)
{
    const int command = Panels().HandleFunctionBarClick(x, y);
    // Goes through DispatchCommand and is therefore refused while the general popup is open;
    // HandlePanelClick calls DoCommand directly.
    return DispatchCommand(command, 0);
}

void Game::HandlePanelClick(int x, int y)
{
    const int command = Panels().HandlePanelClick(x, y);
    // The panel's own handler had it already; the game's commands follow.
    if (command != 0)
        DoCommand(command, 0);
}

void Game::DrawMessageLines(float dt)
{
    // Returns before MessageQueue::Draw as well, so the queue gets no time from here while message
    // text is switched off.
    if (!world.gameMessageText)
        return;
    for (int n = 0; n < MessageQueue::Count(); ++n) {
        char text[256];
        if (!MessageQueue::FormatEntry(n, text, sizeof text))
            continue;
        const int type = MessageQueue::Entry(n).type;
        // The range is tested before the type is used as an index. Messages of priority 9 are
        // drawn in yellow, the others in white.
        const bool urgent = type >= 0 && type < kMessageTypeCount && MessageTable[type].priority == 9;
        // Spacing is given each time: a font keeps the spacing it was last drawn with.
        const int top = MessageQueue::EntryTop(n);
        DrawTextInBox(
            engine.backBuffer, urgent ? Yellow6pt_3 : ArielAlph8ptWhite_3, text, 10, top, 630, top + 11, 1, ' ');
    }
    // UpdateFrame passes 0 while the battle is paused, so the pause adds no time to the messages.
    MessageQueue::Draw(dt);
}

void Game::DrawTooltips(int x, int y)
{
    HoverHelpState state;
    state.hoverHelpOn = hoverHelp != 0;
    state.helpContext = helpContext;
    state.mapShown = world.mapShown != 0;
    state.frontEnd = false;
    // There may be no camera, in which case its panel counts as not shown.
    const CAMERA* camera = CameraListHead();
    state.cameraPanelShown = camera && camera->panelShown;
    state.subPopup = world.subPopup;
    state.overlay = redirect;
    state.functionBarOut = Panels().IsFunctionBarOut();
    state.singleShipHelpPage = Panels().singleShipHelpPage;
    ::DrawTooltips(state, x, y, engine.backBuffer);
}

void Game::DrawFrontEndTooltips()
{
    // The battle fields keep their defaults, since frontEnd tells the help code which kind of
    // screen this is.
    HoverHelpState state;
    state.hoverHelpOn = hoverHelp != 0;
    state.helpContext = helpContext;
    state.frontEnd = true;
    const INPUT* input = engine.input.get();
    if (input)
        ::DrawTooltips(state, input->cursorX, input->cursorY, engine.backBuffer);
}

// Looks at the target boxes first, for the right button alone, and then at the ship tabs, for the
// right button or shift. The first hit is drawn and ends the search. Nothing is drawn while a big
// tag is already up.
void Game::DrawPanelTargetTag(Ship* s)
{
    INPUT* input = engine.input.get();
    if (!s || !input || IsBigTagShown())
        return;
    const Point cursor { input->cursorX, input->cursorY };
    if (RightDown(input)) {
        Point at;
        if (const Ship* target = panels::PanelTargetUnderCursor(s, Panels().openPanelId, cursor, at)) {
            panels::BltTag(target, engine.backBuffer, at.x, at.y, 2);
            return;
        }
    }
    // A ship tab held with the right button or shift shows that ship's tag above the panel.
    if (!RightDown(input) && !IsShiftDown())
        return;
    Ship* members[kShipsPerSide];
    const int count = DivisionMembers(*s, members, kShipsPerSide);
    // The five tabs are 96 pixels apart. For k = 2 the tab covers x from 295 to 382 and y from 320
    // to 355, and with firstTab at 3 it shows member 5, with the tag drawn at 262, 247. The gaps
    // between tabs, such as x from 191 to 198, hit nothing.
    for (int k = 0; k < 5; ++k) {
        const int n = Panels().firstTab + k;
        if (n >= count)
            break;
        if (cursor.x >= 103 + 96 * k && cursor.x <= 190 + 96 * k && cursor.y > 319 && cursor.y <= 355) {
            panels::BltTag(members[n], engine.backBuffer, 70 + 96 * k, 247, 2);
            return;
        }
    }
}

// Runs the popup in one pass per frame: the open panel fills a request, the popup is laid out and
// drawn, and a new left press is handled and applied to the ship. Without a raised request the
// panel target tags get their turn instead.
void Game::UpdateShipPopup()
{
    INPUT* input = engine.input.get();
    PanelFrame& frame = Panels();
    // Pages other than the plain battle view leave the popup state as it was.
    if (redirect != 0)
        return;
    Ship* s = PanelFrame::SelectedShip();
    const int32_t panel = frame.openPanelId;
    Ship* torpedoTarget = nullptr;
    float fanHeading = 0.0f;
    // A finished plot supplies the target and the fan heading, which go on to the torpedo camera
    // if there is one.
    if (panels::UpdateTorpedoPlotting(s, panel, torpedoTarget, fanHeading)) {
        if (CAMERA* camera = CameraListHead())
            camera->StartTorpedoCamera(s, torpedoTarget, fanHeading);
    }
    panels::ShipPopupRequest& request = panels::TheShipPopupRequest();
    Point anchor;
    // The target fillers return the index of the box concerned, or a negative number for none. The
    // index is needed again below to apply the choice to the same box.
    int which = -1;
    bool raised = false;
    if (s && panel == kPanelDivisionNavigation)
        raised = panels::FillNavigationSelection(s, request, anchor);
    else if (s && panel == kPanelSingleIllumination)
        raised = (which = panels::FillIlluminationTargetRequest(s, request, anchor)) >= 0;
    else if (s && panel >= kPanelSingleMainGuns && panel <= kPanelSingleTorpedoes)
        raised = (which = panels::FillSingleShipTargetRequest(s, panel, request, anchor)) >= 0;
    if (!raised) {
        frame.shipPopupOpen = 0;
        DrawPanelTargetTag(s);
        return;
    }
    frame.shipPopupOpen = 1;
    // Layout comes first because drawing and click handling share the anchor; what the player hits
    // must be what was drawn.
    panels::LayoutShipPopup(anchor, request);
    panels::DrawShipPopup(engine.backBuffer, anchor, request);
    // The popup acts once per press: the latch is set by the first frame with the button down and
    // cleared here when it is up.
    if (!LeftDown(input)) {
        shipPopupLatch = 0;
        return;
    }
    if (shipPopupLatch)
        return;
    shipPopupLatch = 1;
    panels::HandleShipPopupClick(Point { input->cursorX, input->cursorY }, anchor, request);
    if (panel == kPanelDivisionNavigation)
        panels::ApplyNavigationSelection(request);
    else if (panel == kPanelSingleIllumination)
        panels::ApplyIlluminationTargetRequest(s, which, request);
    else
        panels::ApplySingleShipTargetRequest(s, panel, which, request);
    // The click may have closed the request, so the flag must follow before other code asks
    // whether the popup is open.
    if (!request.open)
        frame.shipPopupOpen = 0;
    // The choice may change what the panel shows, so the cached strip is no longer current.
    frame.panelDirty = 1;
}

// Draws one frame from back to front: the page chosen by redirect, the cached panel strip, the
// network chat, the popup and the help, then the flip. It takes the battle step already made and
// does not advance the battle itself.
void Game::UpdateFrame(float step, int x, int y)
{
    platform::Surface& back = engine.backBuffer;
    INPUT* input = engine.input.get();
    // Takes the cursor off the picture before anything new is drawn over it.
    if (input)
        input->RestoreCursorBackground(false);
    ++updateFrameCount;
    engine.ClearZBuffer();
    engine.Move(step);
    AgeTickerMessages(step);

    switch (redirect) {
    case 0:
    case 4: {
        if (!world.mapShown) {
            // Whatever the 3D view leaves undrawn must not keep last frame's overlays.
            back.Fill(0, &engine.viewportRect);
            engine.Render();
            DrawTickerMessage(back, engine.viewportRect);
            ::RunPanel();
        } else {
            DrawMap(back);
            DrawTickerMessage(back, engine.viewportRect);
            CLOCK::Draw(581, 0, back);
        }
        DrawShipTags(back, step, x, y);
        if (panelRefreshOnReturn) {
            panelRefreshOnReturn = 0;
            panelDirty = 1;
        }
        // A period of 0 redraws the panel in each battle-view frame. With 80 it is redrawn at
        // frames 80, 160 and so on, besides the times when something marks it dirty.
        if (panelRedrawPeriod == 0 || updateFrameCount % panelRedrawPeriod == 0)
            panelDirty = 1;
        // The flag stays set after drawing, because the copy into panelCache further down still
        // needs it and clears it.
        if (panelDirty)
            Panels().DrawPanels(back);
        DrawMessageLines(world.paused ? 0.0f : step);
        const int h = engine.viewportRect.bottom - engine.viewportRect.top;
        // The status lines start at the middle of the view: at row 160 in a view of 320 rows, with
        // the next line at 170.
        int top = h / 2;
        char text[64];
        if (frameRateSwitch) {
            // No frame measured yet reads 0.
            const int rate = frameTimeSum > 0.0f ? static_cast<int>(frameCount / frameTimeSum) : 0;
            std::snprintf(text, sizeof text, "FPS %d", rate);
            DrawTextInBox(back, ArielAlph12ptRed_2, text, 10, top, 150, top + 10, 0, ' ');
            top += 10;
        }
        // PAUSED takes the line that otherwise shows the slot count beside the frame rate.
        if (world.paused) {
            DrawTextInBox(back, ArielAlph12ptRed_2, "PAUSED", 10, top, 150, top + 10, 0, ' ');
        } else if (frameRateSwitch) {
            std::snprintf(text, sizeof text, "%d", world.slotCount);
            DrawTextInBox(back, ArielAlph12ptRed_2, text, 10, top, 150, top + 10, 0, ' ');
        }
        DrawSpeedIndicator(x, y);
        break;
    }
    case 1: {
        panels::DrawAllShipsScreen(back, world.singleDivisionMode && multiplayerSession ? 1 : 0);
        const bool keyDown = input && input->AnyKeyDown();
        const bool onContinue = LeftDown(input) && panels::IsOnAllShipsContinue(x, y);
        // A key closes the page only if no key was down in the frame before, so the press that
        // opened it must be let go first.
        if (onContinue || (keyDown && !allShipsKeyWasDown)) {
            redirect = 0;
            helpContext = previousHelpContext;
            // The redraw is left to the next battle-view frame, where the panel is painted before
            // its strip is copied to the cache.
            panelRefreshOnReturn = 1;
            clickLatch += GetFrameTime();
        }
        allShipsKeyWasDown = keyDown ? 1 : 0;
        break;
    }
    case 2:
        // The pages restore the help context when the player closes them.
        if (options::RunPreferenceScreens(1)) {
            redirect = 0;
            panelDirty = 1;
            RestartFrameTimer();
        }
        break;
    case 3:
        // Without a network session there is nobody to wait for, so the page falls back to the
        // battle view.
        if (MULTIPLAYER* session = NetworkSession())
            RunPausePanel(*session);
        else
            redirect = 0;
        break;
    case 5:
        if (MULTIPLAYER* session = NetworkSession())
            RunOpponentWait(*session);
        else
            redirect = 0;
        break;
    case 6:
        // The end wait runs modally after the battle; nothing sets this page.
        break;
    default:
        platform::DebugOutput("WARNING: Invalid redirect\n");
        break;
    }

    // Either stores the freshly drawn strip in the cache or puts the cached strip back, so the
    // panel need not be redrawn in each frame. While the interface is hidden neither happens, as
    // the 3D view covers those rows, and panelDirty stays set until the panel returns.
    if (redirect == 0 || redirect == 4) {
        if (!panelCache.IsValid()) {
            panelCache.Create(engine.screenX > 0 ? engine.screenX : 640, kPanelStripHeight);
            panelDirty = 1;
        }
        Rect strip { 0, kPanelTop, panelCache.Width(), kPanelTop + kPanelStripHeight };
        if (panelDirty && !interfaceHidden) {
            panelCache.BltFast(0, 0, back, &strip, 0);
            panelDirty = 0;
        } else if (!interfaceHidden) {
            back.BltFast(0, kPanelTop, panelCache, nullptr, 0);
        }
    }
    if (MULTIPLAYER* session = NetworkSession()) {
        // Gets the measured frame time and not the battle step, so the chat keeps real time.
        UpdateBattleChat(*session, frameTime);
        FollowNetworkPage();
    }
    // The popup and the help come after the strip was copied, which keeps them out of the panel
    // cache.
    UpdateShipPopup();
    DrawTooltips(x, y);
    engine.Flip();
}

// Reads the input, lets keys and clicks act, measures the time, steps the battle and draws. Input
// comes before the step, so a command takes effect in the same frame. During the run to the end
// the full drawing and the wait are left out.
void Game::BattleFrame()
{
    if (battleFrameHook)
        battleFrameHook();
    INPUT* input = engine.input.get();
    if (input)
        input->Update();
    // Closing the window leaves as EXIT does.
    if (platform::QuitRequested())
        quitRequested = 1;
    int x = input ? input->cursorX : 0;
    int y = input ? input->cursorY : 0;
    // Done before the keys are read, so that a network page that has just opened stops this
    // frame's input from reaching the battle.
    FollowNetworkPage();
    // Keys and clicks reach the battle on page 0 alone; the other pages read the input for
    // themselves.
    if (redirect == 0 && input && !quitRequested && !world.battleOver) {
        static const uint8_t kViewKeys[12] = { platform::DIK_UP, platform::DIK_DOWN, platform::DIK_LEFT,
            platform::DIK_RIGHT, platform::DIK_PRIOR, platform::DIK_NEXT, platform::DIK_TAB, platform::DIK_HOME,
            platform::DIK_END, platform::DIK_INSERT, platform::DIK_SPACE, platform::DIK_DELETE };
        bool any = false;
        for (uint8_t k : kViewKeys)
            any = any || input->keys[k] != 0;
        // The latches of the twelve view keys are cleared together, and not before all twelve are
        // up.
        if (any) {
            if (world.mapShown)
                ScrollMap(input->keys);
            else if (CAMERA* camera = CameraListHead())
                camera->KeyboardControl(input->keys, frameTime);
        } else {
            for (uint8_t k : kViewKeys)
                keyRepeatTimers[k] = 0.0f;
        }
        // Shift is tested first, so with both held the shift keys win.
        if (IsShiftDown())
            HandleShiftKeys();
        else if (IsCtrlDown())
            HandleCtrlKeys();
        else
            HandleBattleKeys();
        // The right button toggles tags with the camera's tags; until then only its latch runs.
        // A function key may have moved the cursor onto its pop-out.
        x = input->cursorX;
        y = input->cursorY;
        // The latch falls by 1 in each frame with the button up, and a press toggles a tag once it
        // is at or below 0. A latch of 2 therefore needs two frames without the button.
        if (RightDown(input)) {
            if (rightClickLatch <= 0.0f && !world.mapShown)
                ToggleTagAt(x, y);
        } else {
            rightClickLatch -= 1.0f;
        }
        // Releasing the button clears the latch, and a press acts while it is exactly 0. The
        // handlers raise it to turn a held button into a single click.
        if (!LeftDown(input)) {
            clickLatch = 0.0f;
        } else if (clickLatch == 0.0f) {
            panelDirty = 1;
            // A function bar that is out takes the click for itself; neither the ships nor the
            // panel see it.
            if (Panels().IsFunctionBarOut()) {
                HandleFunctionBarClick(x, y);
            } else {
                // A ship of the player's side under the cursor takes the press.
                if (world.mapShown)
                    MapClick(x, y);
                else
                    world.PickShip(x, y, world.playerSide, &clickLatch);
                HandlePanelClick(x, y);
            }
        }
    }
    // Every frame is measured, paused or not, so held keys, the ticker and the
    // first step after a pause see the time that really passed.
    if (fixedFrameTime > 0.0f)
        frameTime = fixedFrameTime;
    else
        UpdateFrameTime();
    Panels().frameTime = frameTime;
    if (frameRateSwitch) {
        // Starts the average afresh after 41 frames, so the shown rate follows recent speed and
        // not that of the whole battle.
        if (frameCount > 40) {
            frameCount = 0;
            frameTimeSum = 0.0f;
        }
        frameCount += 1;
        frameTimeSum += frameTime;
    }
    // Read once before the step. If the step changes the flag, this frame still ends the way it
    // began, with one flip and not two or none.
    const bool running = world.accelerating != 0;
    if (running)
        DrawAccelerateEnd();
    // The drawing uses the step returned here, which need not equal the frame time.
    const float step = StepBattleFrame(frameTime);
    if (!running)
        UpdateFrame(step, x, y);
    if (fixedFrameTime <= 0.0f && !running) {
        // At most 100 frames a second; the run to the end goes as fast as it can.
        const double now = platform::TimeMs();
        const double spent = now - lastFramePresented;
        // With 4 ms spent the loop sleeps for 6. A negative span, from a clock set back, skips the
        // sleep, which would otherwise be too long.
        if (spent >= 0.0 && spent < kShortestFrameMs)
            platform::Sleep(static_cast<uint32_t>(kShortestFrameMs - spent));
        // Stamped after the sleep, so the next frame's span starts when this one really ended.
        lastFramePresented = platform::TimeMs();
    }
}

// Null unless the session object is also the one the battle is using, so a session that merely
// exists does not count.
MULTIPLAYER* Game::NetworkSession() const
{
    MULTIPLAYER* session = SessionObject();
    return session && multiplayerSession == session ? session : nullptr;
}

// The network's pages (pause, chat entry, waiting for the other side) take the view unless All Ships or the
// preferences are open over it.
void Game::FollowNetworkPage()
{
    MULTIPLAYER* session = NetworkSession();
    // In a network battle this overwrites redirect in each frame, except on pages 1 and 2. Setting
    // redirect alone therefore does not keep another page open or closed.
    if (session && redirect != 1 && redirect != 2)
        redirect = session->redirectScreen;
}

// Clears what the last battle left behind, sets the battle up and loops until it is over or the
// player leaves.
void Game::RunBattle()
{
    Panels().ResetForBattle();
    redirect = 0;
    panelRefreshOnReturn = 0;
    allShipsKeyWasDown = 0;
    SetUpBattle();
    // Comes after SetUpBattle, so that loading time is not taken for the first frame's step.
    RestartFrameTimer();
    // A key's latch from the last battle must not swallow its first press in this one (the key may have been let go
    // on a screen between them, which never clears it).
    std::fill(std::begin(keyRepeatTimers), std::end(keyRepeatTimers), 0.0f);
    while (!quitRequested && !world.battleOver)
        BattleFrame();
    // Reached by both ways out; the argument tells whether the player left or the battle ended by
    // itself.
    FinishBattle(quitRequested != 0);
}
