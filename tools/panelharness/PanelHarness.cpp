// panelharness DATA_FOLDER (--scenario PATH | --load PATH) [--seed N] [--minutes M]
//             [--ship INDEX] (--panel ID | --allships MODE) [--click X,Y]... [--page 0|1]
//             [--out FILE.bmp]
//
// Runs a battle headless to a game minute, selects a ship of the player's
// side, opens one division panel (ids 1 to 4 and 15), data page (5 to 10) or
// the All Ships screen (modes 0 to 2) alone, presses the left button at the
// given screen points in order, draws the picture and writes it as a BMP. It
// prints every press with the command it met, the orders the panels can write
// afterwards, and the battle's checksum.

#include "BattleHarness.h"
#include "PanelStage.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/SavedGame.h"
#include "engine/BitMapFont.h"
#include "panels/DivisionPanels.h"
#include "panels/IlluminationPanels.h"
#include "ships/Ship.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

void Usage()
{
    fprintf(stderr,
        "usage: panelharness DATA_FOLDER (--scenario PATH | --load PATH) [--seed N] [--minutes M]\n"
        "                    [--ship INDEX] (--panel ID | --allships MODE) [--click X,Y]...\n"
        "                    [--page 0|1] [--out FILE.bmp]\n"
        "  --panel ID     1 navigation, 2 main guns, 3 secondary guns, 4 illumination,\n"
        "                 5 to 10 the data pages, 15 single-ship illumination\n"
        "  --allships M   the All Ships screen: 0 in a battle, 1 multiplayer division mode, 2 after it\n"
        "  --click X,Y    a left press at a screen point (repeatable, in order)\n"
        "  --page P       the illumination panel's target page (0 searchlights, 1 star shells)\n");
}

// Paths are joined to the start folder because main later changes directory, after which a
// relative path would name a different file. With "/home/u" as the start folder, "a.bmp" becomes
// "/home/u/a.bmp". An empty path stays empty, since main reads that as "option not given".
std::string Absolute(const std::string& path, const char* here)
{
    return path.empty() || path[0] == '/' ? path : std::string(here) + "/" + path;
}

} // namespace

// Exit code 2 means the command line was refused, 1 that a later step failed. Messages go to
// stderr, so stdout holds just the presses, the orders and the checksum.
int main(int argc, char** argv)
{
    if (argc < 2) {
        Usage();
        return 2;
    }
    std::string dataFolder = argv[1], scenario, loadPath, out;
    long seed = 1;
    double minutes = 0.0;
    int ship = 0, panel = -1, allShips = -1, page = -1;
    std::vector<std::pair<int, int>> clicks;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option. It captures i by reference and advances it, so the
        // loop does not read the value as another option.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                fprintf(stderr, "panelharness: %s needs a value\n", arg.c_str());
                exit(2);
            }
            return argv[++i];
        };
        if (arg == "--scenario")
            scenario = value();
        else if (arg == "--load")
            loadPath = value();
        else if (arg == "--seed")
            seed = strtol(value(), nullptr, 10);
        else if (arg == "--minutes")
            minutes = strtod(value(), nullptr);
        else if (arg == "--ship")
            ship = static_cast<int>(strtol(value(), nullptr, 10));
        else if (arg == "--panel")
            panel = static_cast<int>(strtol(value(), nullptr, 10));
        else if (arg == "--allships")
            allShips = static_cast<int>(strtol(value(), nullptr, 10));
        else if (arg == "--page")
            page = static_cast<int>(strtol(value(), nullptr, 10));
        else if (arg == "--out")
            out = value();
        else if (arg == "--click") {
            int x = 0, y = 0;
            // Both numbers must be read: "120,45" gives 2 conversions and is accepted, "120" gives
            // 1 and ends the run.
            if (sscanf(value(), "%d,%d", &x, &y) != 2) {
                fprintf(stderr, "panelharness: --click wants X,Y\n");
                return 2;
            }
            clicks.emplace_back(x, y);
        } else {
            Usage();
            return 2;
        }
    }
    // Ids 11 to 14 are not offered here, although PanelStage can open them.
    const bool panelOk = (panel >= 1 && panel <= 10) || panel == 15;
    // Each equality is true when both or neither of a pair is given, so exactly one battle source
    // must be named. With --panel 3 alone the second test compares true with false and passes;
    // with --panel 12 alone it compares false with false and prints the usage.
    if (scenario.empty() == loadPath.empty() || panelOk == (allShips >= 0) || allShips > 2 || minutes < 0.0) {
        Usage();
        return 2;
    }
    // The start folder has to be read before chdir replaces it.
    char here[4096];
    if (!getcwd(here, sizeof here))
        here[0] = '\0';
    // A scenario readable from the start folder is pinned to it. Otherwise the path is left as
    // given, so a relative one is looked up inside the data folder after chdir. The load and
    // output paths have no such fallback.
    if (!scenario.empty() && access(scenario.c_str(), R_OK) == 0)
        scenario = Absolute(scenario, here);
    loadPath = Absolute(loadPath, here);
    out = Absolute(out, here);
    if (chdir(dataFolder.c_str()) != 0) {
        fprintf(stderr, "panelharness: cannot enter data folder %s\n", dataFolder.c_str());
        return 1;
    }
    if (!LoadHarnessData()) {
        fprintf(stderr, "panelharness: the data tables in %s are missing or broken\n", dataFolder.c_str());
        return 1;
    }
    LoadFirstFont();
    LoadOtherFonts();
    panels::InstallDivisionPanelHooks();
    if (!loadPath.empty()) {
        // A loaded game is seeded here, before loading; the scenario branch passes the seed to
        // StartHarnessBattle instead.
        SeedRandom(static_cast<int>(seed));
        if (!LoadGameFile(loadPath.c_str())) {
            fprintf(stderr, "panelharness: saved game %s was refused\n", loadPath.c_str());
            return 1;
        }
        SetUpBattle();
        // Both fields are cleared after loading and set-up, so whatever those steps left in them
        // does not carry into the stepping below.
        World().autosaveInterval = 0;
        World().paused = 0;
    } else if (!StartHarnessBattle(scenario.c_str(), seed)) {
        fprintf(stderr, "panelharness: scenario %s was refused\n", scenario.c_str());
        return 1;
    }
    GameWorld& w = World();
    // Minutes count from where the battle stands: a save at minute 40 with --minutes 5 runs to
    // minute 45. With 0 no frame is stepped, and a battle that ends sooner stops the loop.
    const double start = w.elapsedMinutes;
    while (!w.battleOver && w.elapsedMinutes < start + minutes)
        StepBattleFrame(0.1f);
    // The ship is looked up after the stepping, so the check applies to the state that will be
    // drawn.
    Ship* selected = w.GetShip(w.playerSide, ship);
    if (!selected || !selected->inUse) {
        fprintf(stderr, "panelharness: the player's side has no ship %d\n", ship);
        return 1;
    }
    w.selectedShip = ship;

    // The stage lives until main returns, so on the normal path its destructor runs after
    // EndBattle.
    panelstage::PanelStage stage;
    // This mode draws a single picture; the presses and the orders text belong to the panel
    // branch.
    if (allShips >= 0) {
        stage.DrawAllShips(allShips);
    } else {
        // The default of -1 leaves the panel's own target page alone; any value above 0 selects
        // page 1.
        if (page >= 0)
            panels::TheDivisionIlluminationPanel().targetPage = page ? 1 : 0;
        stage.Open(panel);
        stage.Draw(selected);
        for (const auto& c : clicks) {
            const int command = stage.Click(c.first, c.second, selected);
            printf("click: %d,%d command %d\n", c.first, c.second, command);
            // Drawing again after each press makes the written picture show what the last press
            // left.
            stage.Draw(selected);
        }
        fputs(panelstage::OrdersText(selected).c_str(), stdout);
    }
    if (!out.empty() && !panelstage::WritePicture(stage.screen, out)) {
        fprintf(stderr, "panelharness: the picture could not be written to %s\n", out.c_str());
        return 1;
    }
    // The checksum is taken after the presses, so it covers any battle state they changed, and
    // before EndBattle closes the battle.
    printf("checksum: %08x\n", BattleChecksum());
    EndBattle();
    return 0;
}
