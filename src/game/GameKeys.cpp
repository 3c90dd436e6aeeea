// The battle's keyboard commands, read from the key state polled at the start
// of the frame. A latched key acts once per press: on the frame it is first
// seen down, after which the frame time is added to its latch; the latch is
// cleared whenever the key is found up.
#include "battle/MapView.h"
#include "battle/SavedGame.h"
#include "battleview/Camera.h"
#include "battleview/Map.h"
#include "campaign/Campaign.h"
#include "engine/Input.h"
#include "game/Game.h"
#include "multiplayer/BattlePanels.h"
#include "platform/InputDevices.h"
#include "ships/Ship.h"

using namespace platform;

namespace {

const uint8_t* Keys()
{
    static const uint8_t none[kKeyCount] = {};
    return game.engine.input ? game.engine.input->keys : none;
}

bool Down(int code)
{
    return Keys()[code] != 0;
}

// True once per press; the caller acts. A key found up clears its latch.
bool Pressed(int code)
{
    float& latch = game.keyRepeatTimers[code];
    if (!Down(code)) {
        latch = 0.0f;
        return false;
    }
    if (latch != 0.0f)
        return false;
    latch += game.GetFrameTime();
    return true;
}

void OpenPopOut(int button)
{
    Point centre = Panels().OpenFunctionBarPopOut(button);
    SetCursorPosition(centre);
    if (game.engine.input) {
        game.engine.input->cursorX = centre.x;
        game.engine.input->cursorY = centre.y;
    }
}

} // namespace

bool Game::IsShiftDown() const
{
    return Down(DIK_LSHIFT) || Down(DIK_RSHIFT);
}

bool Game::IsCtrlDown() const
{
    return Down(DIK_LCONTROL) || Down(DIK_RCONTROL);
}

void Game::HandleBattleKeys()
{
    PanelFrame& panels = Panels();
    if (Pressed(DIK_F1))
        DispatchCommand(CMD_TOGGLE_MAP, 0);
    if (Pressed(DIK_F2))
        DispatchCommand(CMD_FULL_HALF_SCREEN, 0);
    if (Down(DIK_F3) && panels.functionBar)
        panels.functionBar->CloseAll();
    if (Pressed(DIK_F3)) {
        if (world.mapShown) {
            ToggleMap();
            world.mapShown = 0;
            FreeMap();
        }
        ToggleCameraPanel();
    }
    if (Down(DIK_F4) && panels.functionBar)
        panels.functionBar->CloseAll();
    if (Pressed(DIK_F4)) {
        previousHelpContext = helpContext;
        helpContext = 0;
        redirect = 2;
    }
    if (Pressed(DIK_F5)) {
        previousHelpContext = helpContext;
        helpContext = 1;
        redirect = 1;
        allShipsKeyWasDown = 1;
    }
    if (Pressed(DIK_F6))
        ShowBriefingScreen();
    if (Pressed(DIK_F7))
        ShowVictoryScreen();
    if (Down(DIK_F9))
        OpenPopOut(8);
    if (Down(DIK_F11))
        OpenPopOut(10);
    if (Down(DIK_F12))
        OpenPopOut(11);
    if (Pressed(DIK_P))
        DispatchCommand(CMD_PAUSE, 0);

    static const uint8_t kViewGroup[22] = { DIK_UP, DIK_DOWN, DIK_LEFT, DIK_RIGHT, DIK_PRIOR, DIK_NEXT, DIK_HOME,
        DIK_END, DIK_INSERT, DIK_DELETE, DIK_NUMPAD8, DIK_NUMPAD2, DIK_NUMPAD4, DIK_NUMPAD6, DIK_NUMPAD9, DIK_NUMPAD3,
        DIK_NUMPAD7, DIK_NUMPAD1, DIK_NUMPAD0, DIK_DECIMAL, DIK_TAB, DIK_SPACE };
    bool any = false;
    for (uint8_t k : kViewGroup)
        any = any || Down(k);
    CAMERA* camera = CameraListHead();
    if (any) {
        if (world.mapShown)
            ScrollMap(Keys());
        else if (camera)
            camera->KeyboardControl(Keys(), GetFrameTime());
    } else {
        keyRepeatTimers[DIK_PRIOR] = 0.0f;
        keyRepeatTimers[DIK_NEXT] = 0.0f;
        keyRepeatTimers[DIK_TAB] = 0.0f;
    }
    if (Pressed(DIK_PRIOR) && world.mapShown)
        StepMapZoom(-1);
    if (Pressed(DIK_NEXT) && world.mapShown)
        StepMapZoom(+1);
    // Return opens the chat of a network battle; A, F and Z are the camera's.
    if (Pressed(DIK_RETURN) && NetworkSession())
        OpenBattleChat(*NetworkSession(), 0);
    for (uint8_t key : { DIK_A, DIK_F, DIK_Z }) {
        if (Pressed(key) && camera)
            camera->KeyboardControl(Keys(), GetFrameTime());
    }
    // A campaign battle is saved with its campaign, which then names the battle's file.
    if (Pressed(DIK_Q) && !world.accelerating) {
        if (world.campaignBattle)
            SaveCampaign("autosave");
        else
            SaveGame("autosave", "Autosave");
    }

    struct Opener {
        uint8_t key;
        int panel;
    };
    static const Opener kOpeners[] = { { DIK_U, kPageCrewDamage }, { DIK_V, kPagePropulsion }, { DIK_G, kPageMainGuns },
        { DIK_R, kPageSecondaryGuns }, { DIK_O, kPageTorpedoes }, { DIK_E, kPageIllumination },
        { DIK_M, kPanelDivisionMainGuns }, { DIK_S, kPanelDivisionSecondaryGuns },
        { DIK_I, kPanelDivisionIllumination }, { DIK_N, kPanelDivisionNavigation }, { DIK_D, kPanelSingleStatus },
        { DIK_W, kPanelSingleMainGuns }, { DIK_Y, kPanelSingleSecondaryGuns }, { DIK_L, kPanelSingleIllumination } };
    for (const Opener& o : kOpeners) {
        if (Pressed(o.key))
            panels.OpenPanel(o.panel);
    }
    // T acts only for a class fitted with torpedoes; for others the latch stays put.
    if (!Down(DIK_T)) {
        keyRepeatTimers[DIK_T] = 0.0f;
    } else if (keyRepeatTimers[DIK_T] == 0.0f) {
        const Ship* s = PanelFrame::SelectedShip();
        if (s && s->ClassData().hasTorpedoes == 1) {
            keyRepeatTimers[DIK_T] += GetFrameTime();
            panels.OpenPanel(kPanelSingleTorpedoes);
        }
    }
    for (int n = 0; n < 10; ++n) {
        if (Pressed(DIK_1 + n))
            SelectByNumber(n);
    }
}

void Game::HandleShiftKeys()
{
    // Shift+Return is the network battle's chat to all.
    if (Pressed(DIK_RETURN) && NetworkSession())
        OpenBattleChat(*NetworkSession(), 1);
    for (int n = 0; n < 4; ++n) {
        if (Pressed(DIK_1 + n))
            SelectByNumber(10 + n);
    }
}

void Game::HandleCtrlKeys()
{
    // The F1 latch is cleared by the plain handler once F1 is up without ctrl.
    float& latch = keyRepeatTimers[DIK_F1];
    if (Down(DIK_F1) && latch == 0.0f) {
        latch += GetFrameTime();
        hoverHelp = hoverHelp ? 0 : 1;
    }
}
