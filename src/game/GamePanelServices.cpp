#include "game/GamePanelServices.h"

#include "engine/UiHost.h"
#include "game/Game.h"
#include "panels/PanelServices.h"

namespace {

class GamePanelServices : public panels::PanelServices {
public:
    float& ClickLatch() override { return game.clickLatch; }
    float FrameTime() const override { return game.GetFrameTime(); }
    int32_t& HelpContext() override { return game.helpContext; }
    int32_t& SavedHelpContext() override { return game.previousHelpContext; }
    int32_t FirstShipTab() const override { return standIn().FirstShipTab(); }
    uint8_t& PanelChanged() override { return game.panelDirty; }
    bool PanelsHidden() const override { return game.interfaceHidden != 0; }
    Point Cursor() const override { return engine::UiCursor(); }
    Menu& CoreMenu() override { return standIn().CoreMenu(); }
    void WriteHelpRow(int32_t context, int row, const Rect& rect, const char* text, int32_t style) override
    {
        standIn().WriteHelpRow(context, row, rect, text, style);
    }
    void ClearHelpRows(int32_t context, int from, int to) override { standIn().ClearHelpRows(context, from, to); }

private:
    static panels::StandInPanelServices& standIn() { return panels::GetStandInPanelServices(); }
};

} // namespace

void InstallGamePanelServices()
{
    static GamePanelServices services;
    panels::SetPanelServices(&services);
}
