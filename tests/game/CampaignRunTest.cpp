// A campaign played in the whole program as a player plays it: from the main
// screen through the set-up, turns fought through the huddle, a ship rested,
// a save from the strategy screen, quitting, and the save loaded again from
// the load screen's Campaigns tab.

#include "battle/GameWorld.h"
#include "battle/SavedGameList.h"
#include "campaign/Campaign.h"
#include "campaign/CampaignScreens.h"
#include "frontend/FrontEnd.h"
#include "game/Game.h"
#include "platform/InputDevices.h"
#include "platform/KeyCodes.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// In a battle: F11 opens the END GAME pop-out, then a click on its ACCELERATE END.
void AccelerateEachBattle()
{
    static int frame = 0;
    if (game.world.accelerating) {
        frame = 0;
        return;
    }
    switch (frame++ % 4) {
    case 0:
        platform::InjectKey(platform::DIK_F11, true);
        break;
    case 2:
        platform::InjectKey(platform::DIK_F11, false);
        platform::InjectMouseMove(541, 38);
        platform::InjectMouseButton(0, true);
        break;
    case 3:
        platform::InjectMouseButton(0, false);
        break;
    default:
        break;
    }
}

namespace fs = std::filesystem;

std::string DataFolderCopy(const testsupport::ScratchDir& dir)
{
    for (const fs::directory_entry& e : fs::directory_iterator(testsupport::GamedataPath(""))) {
        std::string name = e.path().filename().string();
        if (name == "SavedGames" || name == "Options.dat" || name == "HighScores")
            continue;
        fs::create_symlink(e.path(), dir.File(name));
    }
    fs::create_directory(dir.File("SavedGames"));
    return dir.Path();
}

void Click(int x, int y)
{
    platform::InjectMouseMove(x, y);
    platform::InjectMouseButton(0, true);
    platform::InjectMouseButton(0, false);
}

void Type(const char* keys)
{
    for (const char* k = keys; *k; ++k) {
        uint8_t code = *k == 'c' ? platform::DIK_C
            : *k == 'a'          ? platform::DIK_A
            : *k == 'm'          ? platform::DIK_M
                                 : platform::DIK_P;
        platform::InjectKey(code, true);
        platform::InjectKey(code, false);
    }
}

// What the player does, by the screen in front of them.
struct Player {
    int phase = 0; // 0 start, 1 in the first campaign, 2 back on the main screen, 3 loaded, 4 leaving
    int strategyVisits = 0;
    int wait = 0;
    int passes = 0;
    bool rested = false;
    bool saving = false;
    bool saved = false;
    bool loaded = false;
    int restedIndex = -1;
};
Player player;

// A few frames between actions, so each screen draws before it is clicked.
bool Ready()
{
    if (++player.passes > 60000) {
        Wrapper().quitProgram = 1;
        game.quitRequested = 1;
        return false;
    }
    if (player.wait > 0) {
        --player.wait;
        return false;
    }
    player.wait = 3;
    return true;
}

void OnWrapper()
{
    if (!Ready())
        return;
    switch (Wrapper().wrapperScreen) {
    case 0:
        if (player.phase == 0) {
            player.phase = 1;
            Click(170, 160); // Campaign
        } else if (player.phase == 2) {
            Click(170, 240); // Load Game
        } else {
            Click(170, 400); // Exit
        }
        break;
    case 3:
        Click(581, 453); // Continue, ACCELERATE END held into the battle
        platform::InjectKey(platform::DIK_F11, true);
        break;
    case 4:
        if (!player.saved) {
            Type("camp");
            player.saved = true;
            player.wait = 6;
        } else {
            Click(583, 447); // Save
            player.rested = player.restedIndex >= 0
                && masterShipList[Campaign().navies[0]].ships[player.restedIndex].status == kInPort;
        }
        break;
    case 16:
    case 17:
        platform::InjectKey(platform::DIK_F11, false);
        Click(599, 443); // Close
        break;
    case 18:
        if (savedGameList.mode != LIST_CAMPAIGN_SAVES) {
            Click(237, 432); // the Campaigns tab
        } else if (!savedGameList.rows[0].name[0]) {
            player.phase = 4;
            Click(541, 447); // Cancel: nothing to load
        } else if (!player.loaded) {
            player.loaded = true;
            Click(270, 155); // the first save
        } else {
            Click(583, 447); // Load
            player.phase = 3;
        }
        break;
    case 19:
    case 20:
        Click(320, 240);
        break;
    default:
        break;
    }
}

// The campaign screens read the button as it stands each frame: it goes down in one frame and up in a later one.
bool releasePending = false;
void Press(int x, int y)
{
    platform::InjectMouseMove(x, y);
    platform::InjectMouseButton(0, true);
    releasePending = true;
}

void OnCampaignScreen(int mode)
{
    if (releasePending) {
        platform::InjectMouseButton(0, false);
        releasePending = false;
        return;
    }
    if (!Ready())
        return;
    const CampaignState& cs = Campaign();
    switch (mode) {
    case 1:
        Press(558, 432); // OK
        break;
    case 2: {
        const bool quitPopup = CampaignStrategyScreen().elements[14].shown;
        if (player.phase == 3 || (player.phase == 1 && player.saved)) {
            if (!quitPopup) {
                Press(546, 438); // X
            } else {
                Press(409, 209); // Yes
                player.phase = player.phase == 3 ? 4 : 2;
            }
            return;
        }
        if (cs.turn < 2) {
            Press(587, 438); // OK: the next turn
            return;
        }
        if (!player.rested) {
            const MasterShipTable& own = masterShipList[cs.navies[0]];
            for (int row = 0; row < 9 && row < static_cast<int>(cs.fleetOrder.size()); ++row) {
                int i = cs.fleetOrder[static_cast<size_t>(row)];
                if (i >= 0 && i < own.count && own.ships[i].status == kAvailable) {
                    player.restedIndex = i;
                    Press(230, 118 + 20 * row); // the status cell: Available goes In Port
                    break;
                }
            }
            player.rested = true;
            return;
        }
        if (!player.saving) {
            player.saving = true;
            Press(505, 438); // Save
        }
        break;
    }
    case 3:
    case 7:
        Press(331, 261); // the popup's OK
        break;
    case 4:
    case 5:
        Press(576, 426);
        break;
    default:
        break;
    }
}

} // namespace

TEST(CampaignRun, APlayerStartsFightsRestsSavesQuitsAndLoads)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::ScratchDir dir;
    EXPECT_EXIT(
        {
            setenv("TM_VIDEO", "null", 1);
            if (chdir(DataFolderCopy(dir).c_str()) != 0)
                std::exit(3);
            SetWrapperIdleHook(OnWrapper);
            SetCampaignScreenIdleHook(OnCampaignScreen);
            game.battleFrameHook = AccelerateEachBattle;
            int result = RunGame();
            bool file = fs::exists("SavedGames/camp.csv");
            std::fprintf(stderr, "result %d phase %d saved %d file %d loaded %d rested %d\n", result, player.phase,
                player.saved ? 1 : 0, file ? 1 : 0, player.loaded ? 1 : 0, player.restedIndex >= 0 ? 1 : 0);
            std::exit(result == 0 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "result 0 phase 4 saved 1 file 1 loaded 1 rested 1");
}
