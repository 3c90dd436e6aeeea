#pragma once
// The tiny fixture battle (a battleship and two destroyers in one column
// against two cruisers) with a fresh stand-in panel host, for the panels' tests.

#include "../battle/BattleTestWorld.h"
#include "battle/ServiceStandIns.h"
#include "panels/DivisionPanels.h"
#include "panels/PanelServices.h"

#include <gtest/gtest.h>
#include <memory>

// A network battle that sends nothing: the panels only ask whether one exists.
struct QuietNetwork : BattleNetwork {
    void SendGameSpeed() override { }
    void SendPause() override { }
    void SendUnpause() override { }
    void QueueSplash(float, float, float) override { }
    void StepBattle(float) override { }
    bool WaitingForOtherSide() const override { return false; }
};

namespace paneltest {

class PanelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        battletest::UseFixtureWorld();
        ASSERT_TRUE(battletest::LoadText(dir, Scenario()));
        SetUpBattle();
        host = std::make_unique<panels::StandInPanelServices>();
        host->frameTime = 0.05f;
        panels::SetPanelServices(host.get());
        w.UpdateDetectionLevels();
    }
    void TearDown() override
    {
        panels::SetPanelServices(nullptr);
        multiplayerSession = nullptr;
    }
    virtual std::string Scenario() { return battletest::TinyScenario(); }

    Ship* Own(int i) { return w.ships[w.playerSide][i]; }
    Ship* Enemy(int i) { return w.ships[w.enemySide][i]; }
    // The command the open panel's hot spots answer at a point, as the core panel asks them.
    int32_t CommandAt(int item, int x, int y)
    {
        host->coreMenu.CloseAll();
        host->coreMenu.SetSubMenuOpen(item, true);
        MenuCommand command;
        host->coreMenu.HitTest(x, y, command, false);
        return command.id;
    }

    GameWorld& w = game.world;
    testsupport::ScratchDir dir;
    std::unique_ptr<panels::StandInPanelServices> host;
};

} // namespace paneltest
