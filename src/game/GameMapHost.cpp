/*
 * Answers the tactical map's questions and requests by forwarding them to the global game, the
 * panels and the camera. The host holds no state of its own, and a single static instance is
 * registered, so its pointer stays valid until the program exits.
 */
#include "game/GameMapHost.h"

#include "battleview/Camera.h"
#include "battleview/Map.h"
#include "battleview/ReplayScreen.h"
#include "game/Game.h"

namespace {

// The division navigation panel is the core panel's panel 1.
constexpr int kNavigationPanel = 1;

class GameMapHost : public MapHost {
public:
    float& ClickLatch() override { return game.clickLatch; }
    bool IsShipPopupOpen() const override { return Panels().shipPopupOpen != 0; }
    bool IsNavigationPanelOpen() const override
    {
        return !game.interfaceHidden && game.openPanelId == kNavigationPanel;
    }
    void OpenDivisionNavigationPanel() override { Panels().OpenPanel(kNavigationPanel); }
    // The :: reaches the free function; without it this would recurse.
    bool IsReplayViewing() const override { return ::IsReplayViewing(); }
    void PlayMenuSelectSound() override { game.PlayMenuSelectSound(); }
    void SetGameSpeed(int index) override { game.SetGameSpeed(index); }
    float FrameTime() const override { return game.GetFrameTime(); }
    Vec3 CameraPosition() const override { return GetCamera()->GetPosition(); }
    float CameraHeading() const override
    {
        // An empty camera list gives heading 0 instead of a null dereference.
        const CAMERA* camera = CameraListHead();
        return camera ? camera->GetHeading() : 0.0f;
    }
};

} // namespace

void InstallGameMapHost()
{
    static GameMapHost host;
    SetMapHost(&host);
}
