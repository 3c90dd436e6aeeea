// The battle frame until the battle screen's own arrives: the battle keys
// that need no panel, the 3D view over the whole picture and one line with the
// clock and the ships still afloat.

#include "battle/GameWorld.h"
#include "battle/SavedGame.h"
#include "engine/BitMapFont.h"
#include "engine/Input.h"
#include "engine/TextDraw.h"
#include "frontend/FrontEnd.h"
#include "game/Game.h"
#include "platform/KeyCodes.h"
#include "platform/Video.h"

#include <cstdio>

namespace {

int ShipsAfloat(const GameWorld& w, int side)
{
    int afloat = 0;
    for (const Ship* s : w.ships[side]) {
        if (s && s->inUse && s->state != SHIPSTATE_SINKING && s->state != SHIPSTATE_SUNK)
            ++afloat;
    }
    return afloat;
}

} // namespace

void Game::RunStandInBattleFrame()
{
    engine.input->Update();
    if (platform::QuitRequested()) {
        quitRequested = 1;
        return;
    }
    const uint8_t* keys = engine.input->keys;
    // A key acts once per press: its latch holds until the key is found up.
    auto pressed = [&](uint8_t key) {
        if (!keys[key]) {
            keyRepeatTimers[key] = 0.0f;
            return false;
        }
        if (keyRepeatTimers[key] != 0.0f)
            return false;
        keyRepeatTimers[key] = frameTime > 0.0f ? frameTime : 0.001f;
        return true;
    };
    if (pressed(platform::DIK_F6))
        ShowBriefingScreen();
    if (pressed(platform::DIK_F7))
        ShowVictoryScreen();
    if (pressed(platform::DIK_F11))
        DispatchCommand(CMD_ACCELERATE_END, 0);
    if (pressed(platform::DIK_F12))
        DispatchCommand(CMD_EXIT, 0);
    if (pressed(platform::DIK_P))
        DispatchCommand(CMD_PAUSE, 0);
    if (pressed(platform::DIK_Q) && !world.accelerating)
        SaveGame("autosave", "Autosave");
    if (world.battleOver || quitRequested)
        return;

    engine.backBuffer.Fill(0);
    engine.Render();
    char line[160];
    std::snprintf(line, sizeof line, "%02d:%02d:%02d   Ships afloat %d - %d%s%s", world.hours, world.minutes,
        static_cast<int>(world.seconds), ShipsAfloat(world, world.playerSide), ShipsAfloat(world, world.enemySide),
        world.paused ? "   PAUSED (P)" : "", world.accelerating ? "   ACCELERATE END" : "");
    if (ArielAlph12pt_2.IsLoaded())
        DrawTextInBox(engine.backBuffer, ArielAlph12pt_2, line, 8, 4, 632, 20, 1, '$');
    engine.Flip();
}
