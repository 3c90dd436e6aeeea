// Entry of the game: no arguments; the working folder is the data folder.
#include "game/Game.h"
#include "platform/Fatal.h"

int main()
{
    const int result = RunGame();
    if (result == -1)
        platform::FatalError("Thalassomachia cannot start: its data files are missing or broken.");
    return result == 0 ? 0 : platform::kFatalExitCode;
}
