#pragma once
// The engine's 3D side: device, viewport, scene, the sky's own root and the
// texture cache, and the battle frame's 3D steps (clear the depth, move the
// object frame, render the five roots in order, read the picture back into
// the back buffer). The engine object owns one and calls it from its frame cycle.

#include "platform/Surface.h"
#include "platform/Types.h"
#include "platform/rm/Device.h"
#include "platform/rm/Viewport.h"

class SCENE;
class SCENEOBJECT;
class RMTEXTUREMANAGER;

struct Engine3DSettings {
    int screenX = 640;
    int screenY = 480;
    Rect viewport { 0, 0, 640, 480 };
    float viewDistance = 10000.0f;
    float fov = 60.0f; // degrees
    bool hardware = false;
    rm::BackendKind backend = rm::BackendKind::Automatic;
};

class Engine3D {
public:
    Engine3D() = default;
    Engine3D(const Engine3D&) = delete;
    Engine3D& operator=(const Engine3D&) = delete;
    ~Engine3D();

    // Device, scene, camera frame, viewport and texture cache; false (logged) when the device or
    // viewport cannot be made, which the engine treats as fatal. New models are SPATIALOBJECTs
    // that draw from then on, until the engine's 3D side goes.
    bool Init(const Engine3DSettings& settings);
    // A new scene and viewport for a battle. Whatever was still in the old scene (the world's
    // lights, sea, sky, moon) is carried into the new one.
    bool ResetScene();
    // Stores the request; a new rectangle that fits the screen gets a new viewport whose back plane
    // is the view distance and whose field is the layer's default until the next ResetScene.
    bool SetViewport(int left, int top, int right, int bottom);
    // The camera's frame; the viewport is made on it.
    void SetCameraFrame(rm::Frame* frame);

    void ClearZBuffer();
    void MoveObjects(float dt);
    // Sky from its own root without fog, then ocean (with the frame's fog), wave, wake, object and
    // decal frames; then the picture goes into the viewport rectangle of backBuffer (when given).
    void Render(SCENEOBJECT* ocean, SCENEOBJECT* sky, bool night, platform::Surface* backBuffer);
    // Copies the 3D picture of the viewport rectangle into a plain RGB565 buffer.
    bool ReadBack(uint16_t* pixels, int pitchBytes);

    rm::Device* device = nullptr;
    rm::Viewport* viewport = nullptr;
    rm::Frame* cameraFrame = nullptr;
    rm::Frame* skyRoot = nullptr;
    SCENE* scene = nullptr;
    RMTEXTUREMANAGER* textureManager = nullptr;
    Rect viewportRect;
    Rect requestedView;
    float viewDistance = 0.0f;
    float fov = 0.0f;
    int screenX = 0, screenY = 0;

private:
    bool MakeViewport(float back, bool setField);
    bool ownCamera = false;
};
