#include "scene/SceneServices.h"

#include "platform/Fatal.h"
#include "platform/Log.h"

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
    platform::FatalError(text);
}
