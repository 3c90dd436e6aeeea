#pragma once
// Battles of the fixture classes with the player's divisions laid out as a test needs.

#include "../battle/BattleTestWorld.h"
#include "battle/BattleRunner.h"
#include "panels/PanelFrame.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace paneltest {

// The fixture's header, then the blue divisions of the given sizes (destroyers) and one red cruiser.
inline std::string Fleet(const std::vector<int>& blueSizes)
{
    std::string tiny = battletest::TinyScenario();
    std::string text = tiny.substr(0, tiny.find("[SCENARIOINFO]"));
    text += "[SCENARIOINFO]\nDIVISIONCNT=" + std::to_string(blueSizes.size() + 1) + "\n\n";
    int division = 0;
    // Every ship bears a name of the fixture's master list; the short names tell them apart.
    auto ship
        = [&](int d, int s, const char* shortName, const char* type, const char* cls, const char* navy, int x, int z) {
              const char* name = type[0] == 'D' ? "Benson" : "Hipper";
              text += "[DIVISION" + std::to_string(d) + "SHIP" + std::to_string(s) + "]\nNAME=" + name
                  + "\nSHORTNAME=" + shortName + "\nTYPE=" + type + "\nCLASS=" + cls + "\nNAVY=" + navy
                  + "\nXPOSITION=" + std::to_string(x) + "\nYPOSITION=0\nZPOSITION=" + std::to_string(z)
                  + "\nCREWQUALITY=Average\nCREWFATIGUE=Normal\nNIGHTTRAINING=Average\nRADARTYPE=Historical\n\n";
          };
    int shipNumber = 0;
    for (int size : blueSizes) {
        text += "[DIVISION" + std::to_string(division) + "]\nDIVISIONNAME=Group " + std::to_string(division)
            + "\nENCUMBERED=0\nSIDE=Blue\nFORMATION=Column\nFORMATIONHEADING=90\nFORMATIONSPACING=600\nSPEED=20\n"
              "SHIPCNT="
            + std::to_string(size) + "\nFLAGSHIPINDEX=0\n\n";
        for (int s = 0; s < size; ++s) {
            std::string name = "Blue" + std::to_string(shipNumber++);
            ship(division, s, name.c_str(), "DD", "Test Destroyer", "USN", -600 * s, 3000 * division);
        }
        ++division;
    }
    text += "[DIVISION" + std::to_string(division)
        + "]\nDIVISIONNAME=Red\nENCUMBERED=0\nSIDE=Red\nFORMATION=Column\nFORMATIONHEADING=270\n"
          "FORMATIONSPACING=500\nSPEED=24\nSHIPCNT=1\nFLAGSHIPINDEX=0\n\n";
    ship(division, 0, "Hipper", "CA", "Test Cruiser", "KM", 30000, 2000);
    return text;
}

// A battle of the fleet with the panels loaded (their bitmaps are not in the fixture folder) and the
// propulsion page open. Named apart from PanelFixture.h's fixture: both live in one test program.
class PanelFrameFixture : public ::testing::Test {
protected:
    void Start(const std::vector<int>& blueSizes)
    {
        battletest::UseFixtureWorld();
        ASSERT_TRUE(battletest::LoadText(dir, Fleet(blueSizes)));
        SetUpBattle();
        PanelFrame& p = Panels();
        if (!p.coreMenu)
            p.LoadPanels();
        p.ResetForBattle();
        p.interfaceHidden = 0;
        p.shipPopupOpen = 0;
        p.frameTime = 0.02f;
        p.clickLatch = 0.0f;
        p.OpenPanel(kPagePropulsion);
        w.selectedShip = 0;
    }
    Ship* S() { return PanelFrame::SelectedShip(); }
    Ship* Blue(int i) { return w.ships[w.playerSide][i]; }

    GameWorld& w = game.world;
    testsupport::ScratchDir dir;
};

} // namespace paneltest
