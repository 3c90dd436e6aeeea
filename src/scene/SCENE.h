#pragma once
// The scene container: four root frames (objects, decals, wakes, swell grid)
// and the sky and ocean slots. Objects enter and leave only through
// AddObject and RemoveObject, which file them by kind.

#include "platform/rm/Frame.h"
#include "scene/SCENEOBJECT.h"

#include <cstdint>
#include <vector>

class LIGHT;

class SCENE {
public:
    SCENE();
    SCENE(const SCENE&) = delete;
    SCENE& operator=(const SCENE&) = delete;
    virtual ~SCENE();

    void AddObject(SCENEOBJECT* object);
    void RemoveObject(SCENEOBJECT* object);
    // Moves every object still in old (and its sky and ocean) into this scene. The engine's
    // scene reset calls it, so the world's lights, sea and sky live on in the new scene.
    void TakeOverObjects(SCENE& old);
    bool Contains(const SCENEOBJECT* object) const;
    // True when no object is filed here, sky and ocean slots included.
    bool IsEmpty() const { return members.empty() && !sky && !ocean; }
    // Strikes an object being destroyed off the lists and slots (its frames are its own business).
    void Forget(SCENEOBJECT* object);

    void SetFog(float start, float end, float density, int red, int green, int blue);
    // The time of day with the light level 0 to 3. The sky, sea and moon are stand-ins that draw
    // nothing yet, so only what the scene keeps is set: the weather class and the ambient light.
    void SetTimeOfDay(int hour, int minute, SCENEOBJECT* ocean, SCENEOBJECT* sky, LIGHT* sun, LIGHT* ambient,
        SCENEOBJECT* moon, int lightLevel);
    void SetFogFactor(float factor) { fogFactor = factor; }
    // The render pass of a screen that shows the scene outside battle.
    void Render(float frameTime);

    SCENEOBJECT* sky = nullptr;
    SCENEOBJECT* ocean = nullptr;
    int32_t weatherClass = 0;
    LIGHT* ambientLight = nullptr;
    float fogFactor = 0.0f;
    rm::Frame* decalFrame = nullptr;
    rm::Frame* objectFrame = nullptr;
    rm::Frame* wakeFrame = nullptr;
    rm::Frame* waveFrame = nullptr;

    // Counts of objects in the scene by kind; kept for the debug output.
    static int decalCount, oceanCount, skyCount, objectCount;

private:
    std::vector<SCENEOBJECT*> members; // objects whose frames hang in this scene's roots
};
