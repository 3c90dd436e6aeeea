/*
 * Keeps the one set of engine services the scene code shares and chooses the scene that objects
 * are filed in. Until Services().scene is set, GetScene hands out a headless scene; after that,
 * its next call moves what was filed there into the engine's.
 */
#include "scene/SceneServices.h"

#include "platform/Fatal.h"
#include "platform/Log.h"
#include "scene/SCENE.h"

SceneServices& Services()
{
    static SceneServices services;
    return services;
}

namespace {
SCENE* headlessScene = nullptr;
} // namespace

SCENE* GetScene()
{
    // Never destroyed: objects filed in it may be destroyed after it at exit.
    if (!headlessScene)
        headlessScene = new SCENE;
    SCENE* headless = headlessScene;
    SCENE* engine = Services().scene;
    if (!engine)
        return headless;
    if (!headless->IsEmpty())
        engine->TakeOverObjects(*headless);
    return engine;
}

Vec3 CameraPosition()
{
    rm::Frame* camera = Services().camera;
    return camera ? camera->GetPosition(nullptr) : Vec3 {};
}

void ForgetTimeOfDayObject(const void* object)
{
    for (SCENE* scene : { Services().scene, headlessScene }) {
        if (!scene)
            continue;
        for (const void*& applied : scene->lastApplied) {
            if (applied == object) {
                // No clock shows -1, so the next SetTimeOfDay runs in full even when its arguments
                // look unchanged.
                scene->lastHour = scene->lastMinute = -1;
                applied = nullptr;
            }
        }
    }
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
