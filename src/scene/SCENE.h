#pragma once
// The scene container: four root frames (objects, decals, wakes, swell grid)
// and the sky and ocean slots. Objects enter and leave only through
// AddObject and RemoveObject, which file them by kind.

#include "platform/rm/Frame.h"
#include "scene/SCENEOBJECT.h"

#include <cstdint>
#include <vector>

class LIGHT;
class MOON;
class OCEAN;
class SKY;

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
    // Lights the scene for the clock, the scenario's sunrise and sunset (SetSunTimes) and the weather
    // class 0..3: grey levels and direction of the lights, the moon, the sky's row, the clouds' opacity
    // and the fog. A call repeating the hour, minute and class last applied to the same objects only
    // records the ambient light. Any of the objects may be null.
    void SetTimeOfDay(
        int hour, int minute, OCEAN* ocean, SKY* sky, LIGHT* sun, LIGHT* ambient, MOON* moon, int weatherClass);
    void SetSunTimes(int sunriseHour, int sunriseMinute, int sunsetHour, int sunsetMinute);
    void SetFogFactor(float factor) { fogFactor = factor; }
    // The render pass of a screen that shows the scene outside battle.
    void Render(float frameTime);

    SCENEOBJECT* sky = nullptr;
    SCENEOBJECT* ocean = nullptr;
    // -1 until the time of day is first applied in this scene.
    int32_t weatherClass = -1;
    int32_t lastHour = -1, lastMinute = -1;
    int32_t sunriseHour = 6, sunriseMinute = 0, sunsetHour = 18, sunsetMinute = 0;
    // What the time of day was applied to last; other objects are lit afresh.
    const void* lastApplied[5] = {};
    // The light level of the last applied time of day (0..1).
    float lightLevel = 0.0f;
    LIGHT* ambientLight = nullptr;
    float fogFactor = 0.0f;
    rm::Frame* decalFrame = nullptr;
    rm::Frame* objectFrame = nullptr;
    rm::Frame* wakeFrame = nullptr;
    rm::Frame* waveFrame = nullptr;

    // Counts of objects in the scene by kind; kept for the debug output.
    static int decalCount, oceanCount, skyCount, objectCount;

    // Another scene's wake and swell frames and fog, carried over by TakeOverObjects.
    void TakeOverFrames(SCENE& old);

private:
    std::vector<SCENEOBJECT*> members; // objects whose frames hang in this scene's roots
};
