/*
 * Gives the camera and the ship tags their access to the battle screen through two small adapters.
 * The adapters keep no state of their own, so an answer reflects the game at the moment of the
 * call. Game::InitInterface installs them before it loads the panels.
 */
#include "game/GameCameraHost.h"

#include "battleview/Camera.h"
#include "battleview/Tags.h"
#include "battleview/Ticker.h"
#include "engine/Input.h"
#include "engine/Sounds.h"
#include "game/Game.h"

namespace {

class GameCameraHost : public CameraHost {
public:
    int GameSpeed() const override { return game.world.gameSpeed; }
    void SetGameSpeed(int index) override { game.SetGameSpeed(index); }
    bool IsMultiplayer() const override { return multiplayerSession != nullptr; }
    bool IsMapShown() const override { return game.world.mapShown != 0; }
    void ToggleMap() override { game.ToggleMap(); }
    bool IsNavigationPanelOpen() const override
    {
        // The id alone is not enough: it may still name a panel while the interface is hidden.
        return !game.interfaceHidden && game.openPanelId == kPanelDivisionNavigation;
    }
    bool IsTorpedoPanelOpen() const override
    {
        return !game.interfaceHidden && game.openPanelId == kPanelSingleTorpedoes;
    }
    void PostReport(const char* text, bool shown, float life) override { PostTickerMessage(text, shown ? 1 : 0, life); }
    void PlayMenuSelectSound() override { game.PlayMenuSelectSound(); }
    void PlayRefusalSound() override { ::StartSound(kSoundRazz, 0.0f, 0.0f, 0.0f); }
    void PlaceAmbientSound(const Vec3& at) override
    {
        if (game.ambientSerial != -1)
            MoveSound(game.ambientSerial, at.x, at.y, at.z);
    }
    // Returned by reference so that the camera can set the latch itself; BattleFrame clears it
    // once no view key is held.
    float& TabRepeatTimer() override { return game.keyRepeatTimers[0x0F]; }
};

class GameTagHost : public TagHost {
public:
    bool RightButtonDown() const override
    {
        const INPUT* input = game.engine.input.get();
        // The top bit is set while the button is down. Without an input object the button counts
        // as up.
        return input && (input->mouseState.buttons[1] & 0x80);
    }
    bool ShipPopupHoldsRightButton() const override { return Panels().shipPopupOpen != 0; }
    bool AllShipsShown() const override { return game.redirect == 1; }
    float& RightClickHoldOff() override { return game.rightClickLatch; }
    void PlayMenuSelectSound() override { game.PlayMenuSelectSound(); }
};

} // namespace

void InstallGameCameraHost()
{
    // Static, because the registered address must stay valid after this function returns.
    static GameCameraHost host;
    SetCameraHost(&host);
    static GameTagHost tags;
    SetTagHost(&tags);
}
