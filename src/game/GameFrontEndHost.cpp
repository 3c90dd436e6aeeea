/*
 * Connects the front end to the running game through a table of generator callbacks, a host object
 * and a set of options callbacks. The generator callbacks share one settings object and one screen
 * state, so a choice or typed entry made through one is seen by the next, until generate passes
 * control to GenerateBattle. The host keeps its own table of them and otherwise forwards to the
 * global game, partly by returning references that let the front end write the game's fields
 * directly. The options callbacks copy applied settings into the game and generator settings out
 * to the options pages.
 */
#include "game/GameFrontEndHost.h"

#include "base/MasterShipList.h"
#include "campaign/BattleGenerator.h"
#include "campaign/Campaign.h"
#include "campaign/GeneratorSettings.h"
#include "engine/BitMapFont.h"
#include "frontend/FrontEnd.h"
#include "frontend/Options.h"
#include "game/Game.h"
#include "multiplayer/LobbyScreens.h"
#include "multiplayer/MULTIPLAYER.h"
#include "multiplayer/Messages.h"
#include "panels/AllShips.h"

#include <cstdlib>

// The lambdas capture nothing, so every table returned here acts on the same global settings and
// screen state; a second table does not give a second, independent screen.
GeneratorScreenHooks MakeGeneratorHooks()
{
    GeneratorScreenHooks h;
    h.reset = [] {
        ResetBattleGeneratorSettings(GeneratorSettings());
        // Replacing the whole state drops the open group, the typed visibility and the selected
        // date together, so nothing on screen outlives the settings just reset.
        GeneratorScreen() = BattleGeneratorScreenState {};
    };
    // The group is recorded as open only after it has been reset and opened; applyChoice and an
    // accepted visibility entry both set it back to kNoGroupOpen.
    h.openGroup = [](int group) {
        ResetBattleGeneratorGroup(group);
        OpenBattleGeneratorGroup(GeneratorSettings(), group);
        GeneratorScreen().openGroup = group;
    };
    h.hitTestChoice = [](int x, int y, int group) { return HitTestBattleGeneratorChoice(x, y, group); };
    h.applyChoice = [](int group, int item) {
        ApplyBattleGeneratorChoice(GeneratorSettings(), group, item);
        GeneratorScreen().openGroup = kNoGroupOpen;
    };
    h.editVisibility = [](const char* typed) { EditVisibilityEntry(typed); };
    // Returns false for an empty entry and leaves the settings and the open group as they were.
    // Otherwise it stores the number, closes the group and returns true.
    h.takeVisibilityEntry = [] {
        BattleGeneratorScreenState& s = GeneratorScreen();
        if (s.visibilityEntry[0] == '\0')
            return false;
        // Text that does not start with a number converts to 0, and anything below 11 is raised to
        // 11: "7" stores 11, "25" stores 25.
        int value = std::atoi(s.visibilityEntry);
        if (value < 11)
            value = 11;
        GeneratorSettings().visibility = value;
        s.openGroup = kNoGroupOpen;
        return true;
    };
    h.summaryText = [](int row) { return BattleGeneratorSummaryText(GeneratorSettings(), row); };
    h.drawChoices
        = [](int group, platform::Surface& back, const platform::Surface& lit, const platform::Surface& dark) {
              DrawBattleGeneratorChoices(group, back, lit, dark, NewBlack12pt_2);
          };
    // No copy is made: the caller gets the live text of the entry, which changes with later
    // typing.
    h.visibilityEntry = [] { return static_cast<const char*>(GeneratorScreen().visibilityEntry); };
    h.drawVisibilityEntry
        = [](platform::Surface& back, bool caret) { DrawVisibilityEntry(back, NewBlack12pt_2, caret); };
    h.selectedDate = [](int& month, int& year) {
        month = GeneratorScreen().selectedMonth;
        year = GeneratorScreen().selectedYear;
    };
    h.generate = [](int month, int year) {
        // GenerateBattle takes no date argument, so the chosen month and year must be in the
        // settings before it is called.
        StoreGeneratorDate(GeneratorSettings(), month, year);
        // Clears the status of each ship in all the master tables, so no value set before this
        // call is still there when generation starts.
        for (MasterShipTable& table : masterShipList) {
            for (int i = 0; i < table.count; ++i)
                table.ships[i].status = 0;
        }
        GeneratorEnvironment environment;
        environment.classes = game.world.shipClasses;
        environment.classCount = game.world.shipClassCount;
        // With the switch off, logPath keeps the default it was constructed with.
        if (game.balancingLogSwitch)
            environment.logPath = "BalancingScenarios.txt";
        return GenerateBattle(environment);
    };
    return h;
}

namespace {

class GameFrontEndHost : public FrontEndHost {
public:
    float& ClickLatch() override { return game.clickLatch; }
    uint8_t& QuitRequested() override { return game.quitRequested; }
    int& HelpContext() override { return game.helpContext; }
    int& SavedHelpContext() override { return game.previousHelpContext; }
    platform::Surface& BackBuffer() override { return game.engine.backBuffer; }
    INPUT* Input() override { return game.engine.input.get(); }
    VKTLIB* Engine() override { return &game.engine; }
    void Flip() override { game.engine.Flip(); }
    void RestoreSurfaces() override { game.engine.RestoreSurfaces(); }
    void SetBusyCursor(bool busy) override { game.SetBusyCursor(busy); }
    void DrawTooltips() override { game.DrawFrontEndTooltips(); }
    // The final result's page of every ship of the battle just fought.
    void RunAllShipsScreen() override { panels::RunAllShipsScreen(game.engine.backBuffer, 2); }
    // Narrows the result to exactly 1 or 0 for the interface's int return.
    int RunPreferenceScreens(int mode) override { return options::RunPreferenceScreens(mode) ? 1 : 0; }
    // Inside this class the name hides the free GeneratorScreen() that the callbacks use. The
    // pointer refers to this object's own table, so it is valid only while the host lives.
    GeneratorScreenHooks* GeneratorScreen() override { return &generator; }
    bool CampaignAvailable() const override { return true; }
    // The leading :: is essential here and in LoadCampaign; without it the method would call
    // itself without end.
    bool SaveCampaign(const char* name) override { return ::SaveCampaign(name); }
    bool LoadCampaign(const char* name) override { return ::LoadCampaign(name); }

private:
    GeneratorScreenHooks generator = MakeGeneratorHooks();
};

} // namespace

void InstallGameOptions()
{
    standin::SetOptionsFileHooks({ options::ReadOptionsFile, options::ApplyOptions });
    options::OptionsHooks hooks;
    hooks.applied = [](const options::OptionSettings& o) {
        game.smokestacksOn = o.smokestacksOn;
        game.seaSwells = o.seaSwellsOn;
        game.cloudPreference = o.skyTextureOn;
        game.settings.effectsVolume = o.effectsVolume;
        game.settings.voiceVolume = o.voiceVolume;
        game.settings.musicVolume = o.musicVolume;
    };
    hooks.generatorSettings = [](options::GeneratorPageValues& v) {
        const BattleGeneratorSettings& g = RequestedGeneratorSettings();
        v.blueNavy = g.blueNavy;
        v.redNavy = g.redNavy;
        v.timeOfDay = g.timeOfDay;
        v.opponents = g.opponents;
        v.battleSize = g.battleSize;
        v.battleType = g.battleType;
        v.cohesive = g.cohesive;
        v.airSuperiority = g.airSuperiority;
        v.visibility = g.visibility;
        v.month = g.date.GetMonth();
        v.year = g.date.GetYear();
        v.location = g.location;
        v.blueCrewQuality = g.blueCrewQuality;
        v.blueCrewFatigue = g.blueCrewFatigue;
        v.blueNightTraining = g.blueNightTraining;
        v.redCrewQuality = g.redCrewQuality;
        v.redCrewFatigue = g.redCrewFatigue;
        v.redNightTraining = g.redNightTraining;
        return true;
    };
    // Gives 0 with no session, 1 for the host and 2 for a player who is in a session but not
    // hosting.
    hooks.multiplayerRole = [] {
        const MULTIPLAYER* session = SessionObject();
        return !session ? 0 : session->isHost ? 1 : 2;
    };
    hooks.sendRealism = [](uint32_t bits) {
        if (MULTIPLAYER* session = SessionObject()) {
            // The same mask is applied to the stored bits and to the message, so the session keeps
            // exactly what the other players are sent. Without a session nothing happens.
            session->realismBits = bits & options::kRealismChoiceBits;
            const mp::IntMsg message { mp::MSG_REALISM, {}, static_cast<int32_t>(bits & options::kRealismChoiceBits) };
            session->SendRecord(platform::net::kAllPlayers, message, false);
        }
    };
    options::SetOptionsHooks(hooks);
}

void InstallGameFrontEndHost()
{
    // Built on the first call and kept until the program exits, so the registered pointer stays
    // valid and a repeated call installs the same object.
    static GameFrontEndHost host;
    SetFrontEndHost(&host);
}
