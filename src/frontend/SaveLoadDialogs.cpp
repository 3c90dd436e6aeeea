// The save and load dialogs over the front end, and the drawing of the
// saved-game list they share.

#include "battle/GameWorld.h"
#include "battle/SavedGame.h"
#include "battle/SavedGameList.h"
#include "engine/BitMapFont.h"
#include "engine/Input.h"
#include "frontend/FrontEnd.h"
#include "frontend/FrontEndInternal.h"

#include <cstdio>
#include <cstring>

using namespace frontend;

namespace {

// Reading the waiting text into a throwaway buffer keeps keys pressed before a dialog opened out
// of the save name. Without an input object there is nothing to drain.
void DrainTypedText()
{
    if (INPUT* input = FrontHost().Input()) {
        char drained[100];
        input->ReadText(drained, sizeof drained);
    }
}

// Runs one in-battle screen; the front end's own screen state is kept around it.
void RunInBattleScreen(int screen)
{
    // RunWrapper works on the shared front-end values, so the previous screen number is put back
    // once it returns and the caller finds its own screen unchanged.
    FrontEndValues& v = Wrapper();
    const int previousScreen = v.wrapperScreen;
    v.wrapperScreen = screen;
    RunWrapper();
    v.wrapperScreen = previousScreen;
}

void DrawFlag(int navy, int left, int top)
{
    // The flags lie 16 pixels apart on the sheet, so navy 2 is cut from rows 32 to 48. A number
    // outside 0 to 3 draws no flag.
    if (navy < 0 || navy > 3)
        return;
    Blit(Sheet(2), WrapperRect { 0, 16 * navy, 22, 16 * navy + 16 }, WrapperRect { left, top, left + 22, top + 16 },
        true);
}

void DrawRow(const SavedGameRow& row, bool selected, int top, int flagTop)
{
    DrawFlag(row.navy[0], 374, flagTop);
    DrawFlag(row.navy[1], 405, flagTop);
    BitMapFont& font = selected ? ArielAlph12ptRed_2 : NewBlack12pt_2;
    Text(font, StripFileExtension(row.name), 175, top, 366, top + 35, '&');
}

} // namespace

void DrawSaveGameList()
{
    const SavedGameListState& l = savedGameList;
    // The autosave is selected by row -1 and the listed games by 0 and up. The -2 both dialogs
    // start with matches neither, so no row is red at first.
    if (l.autosavePresent)
        DrawRow(l.autosave, l.selectedRow == -1, 89, 93);
    // An empty row is skipped but keeps its place: row 2 is always drawn at 138 + 66 = 204, with
    // its flags at 208.
    for (int i = 0; i < kSavedGameRows; ++i) {
        if (l.rows[i].name[0])
            DrawRow(l.rows[i], l.selectedRow == i, 138 + 33 * i, 142 + 33 * i);
    }
}

// Applies the typed characters one at a time, so a refused one is undone alone and the rest are
// still tried. Returns false if at least one was refused; null input counts as accepted.
bool EditTypedSaveName(const char* typed)
{
    if (!typed)
        return true;
    bool accepted = true;
    size_t count = strlen(typed);
    // A closing newline ends the entry and is not part of the name.
    if (count > 0 && typed[count - 1] == '\n')
        --count;
    for (size_t i = 0; i < count && i < static_cast<size_t>(kSaveNameLength); ++i) {
        char one[2] = { typed[i], '\0' };
        char before[sizeof savedGameList.typedName];
        std::memcpy(before, savedGameList.typedName, sizeof before);
        EditSaveName(one);
        if (savedGameList.typedName[0] == '\0')
            continue;
        // The name must give a path: a character the file layer refuses, or a leading blank or dot, is refused here.
        char path[256];
        SavedGamePath(savedGameList.typedName, path, sizeof path);
        // An unchanged name means EditSaveName dropped the character. That counts as a refusal
        // only while the name still had room, and never for a backspace (8).
        const bool unchanged = std::strcmp(before, savedGameList.typedName) == 0 && one[0] != 8;
        if (path[0] == '\0' || (unchanged && std::strlen(before) < static_cast<size_t>(kSaveNameLength))) {
            std::memcpy(savedGameList.typedName, before, sizeof before);
            accepted = false;
        }
    }
    return accepted;
}

void RunSaveGameDialog()
{
    FrontEndHost& h = FrontHost();
    const int help = h.HelpContext();
    savedGameList.selectedRow = -2;
    DrainTypedText();
    savedGameList.typedName[0] = '\0';
    savedGameList.mode = World().campaignBattle ? LIST_CAMPAIGN_SAVES : LIST_BATTLE_SAVES;
    EnumerateSavedGames();
    RunInBattleScreen(4);
    // The help context is handed out by reference, so this assignment restores what was set before
    // the dialog ran.
    h.HelpContext() = help;
}

bool RunLoadGameDialog()
{
    // Cleared before the screen runs and read after it, so a load made earlier can't be reported
    // as this dialog's result.
    savedGameList.gameLoaded = 0;
    savedGameList.selectedRow = -2;
    DrainTypedText();
    savedGameList.typedName[0] = '\0';
    EnumerateSavedGames();
    RunInBattleScreen(18);
    return savedGameList.gameLoaded != 0;
}
