// Entry of the game: start-up, then (until the front end and the top loop
// arrive) the program says what it is and ends.
#include "engine/Sounds.h"
#include "game/Game.h"
#include "platform/Fatal.h"

#include <cstdio>

int main()
{
    if (!game.StartUp())
        platform::FatalError("Thalassomachia cannot start: its data files are missing or broken.");
    game.StartAudio();
    std::printf("Thalassomachia - WWII surface naval combat (the front end is not built yet)\n");
    ShutdownSound();
    return 0;
}
