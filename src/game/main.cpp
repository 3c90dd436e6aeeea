// Entry of the game: start-up in its order, then (until the front end and the
// top loop arrive) one battle of the first tutorial on the battle screen.
#include "base/Catalog.h"
#include "engine/BitMapFont.h"
#include "engine/Cursors.h"
#include "engine/Input.h"
#include "engine/Sounds.h"
#include "engine/UiHost.h"
#include "game/Game.h"
#include "platform/Fatal.h"
#include "platform/Log.h"

#include <cstdio>

int main()
{
    if (!game.StartUp())
        platform::FatalError("Thalassomachia cannot start: its data files are missing or broken.");
    const int catalog = OpenCatalog("DemoThalassomachia.cat");
    if (!game.engine.Init("Ini\\VktLib.ini"))
        platform::FatalError("Thalassomachia cannot start: the display could not be set up.");
    ConnectUiHost(game.engine);
    static CursorImages cursors;
    LoadCursorImages(game.engine, cursors);
    game.engine.CreateInput();
    game.engine.input->SetCursorTable(kCursorTableSize, cursors.table);
    game.engine.input->SetCursorShape(0);
    LoadFirstFont();
    game.world.Create3DWorld();
    LoadOtherFonts();
    game.StartAudio();
    game.InitInterface();
    if (!game.world.LoadScenario("Scenarios\\Tutorial I.sch"))
        platform::FatalError("Thalassomachia cannot start: the first tutorial cannot be read.");
    game.RunBattle();
    game.ReleasePanels();
    ShutdownSound();
    if (catalog >= 0)
        CloseCatalog(catalog);
    return 0;
}
