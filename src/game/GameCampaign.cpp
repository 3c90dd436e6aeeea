/*
 * Lets the campaign use the running game for its screens, huddle, battles and films. The adapter
 * forwards the calls to the front end and the global game.
 */
#include "game/GameCampaign.h"

#include "campaign/Campaign.h"
#include "campaign/CampaignScreens.h"
#include "engine/Movie.h"
#include "frontend/FrontEnd.h"
#include "game/Game.h"
#include "platform/Video.h"

namespace {

class GameCampaignUi : public CampaignUi {
public:
    int ShowScreen(int mode) override { return ShowCampaignScreen(mode); }
    void RunHuddle() override
    {
        FrontEndValues& fe = Wrapper();
        // Must be set before RunWrapper, which starts from this screen.
        fe.wrapperScreen = 3;
        RunWrapper();
        // The huddle starts the battle as a single battle would; the campaign goes on.
        fe.gameMode = kModeCampaign;
    }
    void RunBattle() override { game.RunBattle(); }
    void PlayMovie(const char* name) override { ::PlayMovie(name, 1); }
    // Leaving can come from the game's own flag or from the closed window, so both are asked.
    bool QuitRequested() override { return game.quitRequested || platform::QuitRequested(); }
};

} // namespace

void RegisterGameCampaign()
{
    RegisterCampaignScreens();
}

void InstallGameCampaign()
{
    static GameCampaignUi ui;
    SetCampaignUi(&ui);
}
