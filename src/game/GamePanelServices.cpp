/*
 * Gives the panels their access to the game: shared latches and help contexts by reference, the
 * cursor and core menu, and the help tables and controller names by lookup. Help rows are
 * addressed by context number, which is first translated to a table id; both writing and clearing
 * go through that translation. Installing registers one static instance and then the single-ship
 * panels.
 */
#include "game/GamePanelServices.h"

#include "engine/UiHost.h"
#include "game/Game.h"
#include "multiplayer/MULTIPLAYER.h"
#include "panels/HoverHelp.h"
#include "panels/PanelFrame.h"
#include "panels/PanelServices.h"
#include "panels/SingleShipPanels.h"

namespace {

class GamePanelServices : public panels::PanelServices {
public:
    float& ClickLatch() override { return game.clickLatch; }
    float FrameTime() const override { return game.GetFrameTime(); }
    int32_t& HelpContext() override { return game.helpContext; }
    int32_t& SavedHelpContext() override { return game.previousHelpContext; }
    int32_t FirstShipTab() const override { return Panels().firstTab; }
    uint8_t& PanelChanged() override { return game.panelDirty; }
    bool PanelsHidden() const override { return game.interfaceHidden != 0; }
    Point Cursor() const override { return engine::UiCursor(); }
    Menu& CoreMenu() override
    {
        // The core menu exists once the interface is built; before that the stand-in's serves.
        return Panels().coreMenu ? *Panels().coreMenu : panels::GetStandInPanelServices().CoreMenu();
    }
    // A context without a table is ignored silently, so callers need not check it first.
    void WriteHelpRow(int32_t context, int row, const Rect& rect, const char* text, int32_t style) override
    {
        HelpTableId id;
        if (Table(context, id))
            SetHelpRow(id, row, rect.left, rect.top, rect.right, rect.bottom, text, style);
    }
    // Returns null without a session, a ship, a controlling player or a non-empty name. Otherwise
    // the text belongs to the player's record, so it must not be kept beyond that record's life or
    // a change of name.
    const char* ControllerName(const Ship* ship) const override
    {
        MULTIPLAYER* session = game.NetworkSession();
        const PlayerNode* player = session && ship ? session->FindShipController(*ship) : nullptr;
        return player && !player->name.empty() ? player->name.c_str() : nullptr;
    }
    void ClearHelpRows(int32_t context, int from, int to) override
    {
        HelpTableId id;
        if (Table(context, id))
            ::ClearHelpRows(id, from, to);
    }

private:
    // Sets id only when it returns true, so callers must test the result before using id: 35
    // selects Context35, while 34 returns false and leaves id unset.
    static bool Table(int32_t context, HelpTableId& id)
    {
        switch (context) {
        case 33:
            id = HelpTableId::Context33;
            return true;
        case 35:
            id = HelpTableId::Context35;
            return true;
        case 36:
            id = HelpTableId::Context36;
            return true;
        case 39:
            id = HelpTableId::Context39;
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void InstallGamePanelServices()
{
    static GamePanelServices services;
    panels::SetPanelServices(&services);
    panels::RegisterSingleShipPanels();
}
