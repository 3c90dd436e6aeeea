// Entry of the game. Start-up, the top loop and shutdown arrive with the
// game core; until then the program says what it is and ends.
#include "platform/Log.h"

#include <cstdio>

int main()
{
    std::printf("Thalassomachia - WWII surface naval combat (start-up not built yet)\n");
    return 0;
}
