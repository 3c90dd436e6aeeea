#include "scene/SceneServices.h"

#include "platform/Log.h"

#include <cstdlib>

SceneServices& Services()
{
    static SceneServices services;
    return services;
}

void ShowSceneError(const char* text)
{
    if (Services().errorBox)
        Services().errorBox(text);
    platform::DebugPrintf("%s\n", text);
}

void FatalSceneError(const char* text)
{
    ShowSceneError(text);
    std::exit(1);
}
