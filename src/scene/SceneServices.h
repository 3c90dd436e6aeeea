#pragma once
// What the scene objects use of the engine: its texture cache, device and
// viewport, the view distance, and the error box. The engine fills this in
// when it makes its devices; tests fill it with their own.

#include "platform/Types.h"
#include "platform/rm/Device.h"
#include "platform/rm/Viewport.h"

class RMTEXTUREMANAGER;
class SCENE;

struct SceneServices {
    RMTEXTUREMANAGER* textureManager = nullptr;
    rm::Device* device = nullptr;
    rm::Viewport* viewport = nullptr;
    // The camera's frame, which the sea, sky and swell follow.
    rm::Frame* camera = nullptr;
    SCENE* scene = nullptr;
    float viewDistance = 10000.0f;
    // Shows a message in the error box for five seconds; null: the log only.
    void (*errorBox)(const char* text) = nullptr;
};

SceneServices& Services();

// The scene objects are filed in: the engine's when it has made one, else a scene of its own that
// nothing draws, so a battle without a 3D device keeps its objects' membership all the same.
// Objects filed before the engine made its scene move into it.
SCENE* GetScene();

// The world position of the viewport's camera; the origin without a viewport.
Vec3 CameraPosition();

// An object of the time of day is going: no scene may take a new object at its address for it.
void ForgetTimeOfDayObject(const void* object);

// The error box, then the log.
void ShowSceneError(const char* text);
// A failure the battle view cannot go on from: the program's fatal-error path.
[[noreturn]] void FatalSceneError(const char* text);
