#include "scene/SceneServices.h"

#include "platform/Fatal.h"
#include "platform/Log.h"
#include "scene/SCENE.h"

SceneServices& Services()
{
    static SceneServices services;
    return services;
}

SCENE* GetScene()
{
    // Never destroyed: objects filed in it may be destroyed after it at exit.
    static SCENE* headless = new SCENE;
    SCENE* engine = Services().scene;
    if (!engine)
        return headless;
    if (!headless->IsEmpty())
        engine->TakeOverObjects(*headless);
    return engine;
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
