/*
 * Hands the frame one lasting object for each single-ship panel and resets those same objects when
 * a battle starts; the gun panels then drop only their open lists, keeping view and target slot.
 */
#include "panels/SingleShipPanels.h"

namespace panels {

void RegisterSingleShipPanels()
{
    RegisterBattlePanel(kPanelSingleStatus, &TheSingleStatusPanel());
    RegisterBattlePanel(kPanelSingleMainGuns, &TheSingleMainGunPanel());
    RegisterBattlePanel(kPanelSingleSecondaryGuns, &TheSingleSecondaryGunPanel());
    RegisterBattlePanel(kPanelSingleTorpedoes, &TheSingleTorpedoPanel());
}

void StartSingleShipPanelsForBattle()
{
    TheSingleMainGunPanel().ForgetChoosing();
    TheSingleSecondaryGunPanel().ForgetChoosing();
    TheSingleStatusPanel().StartBattle();
    TheSingleTorpedoPanel().StartBattle();
}

} // namespace panels
