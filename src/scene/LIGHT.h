#pragma once
// A light on a frame of its own. Users write the placement fields and call Update.

#include "platform/rm/Light.h"
#include "scene/SCENEOBJECT.h"

class LIGHT : public SCENEOBJECT {
public:
    // Types: 0 ambient, 1 point, 2 spot, 3 directional, 4 parallel point.
    LIGHT(int32_t type, int red, int green, int blue);
    ~LIGHT() override;

    void Update();
    // Colour as 0..1 fractions (the time of day sets grey levels).
    void SetColor(float r, float g, float b);

    Vec3 lightPosition;
    float lightYaw = 0.0f;
    float lightPitch = 0.0f;
    float lightRoll = 0.0f;
    rm::Frame* lightFrame = nullptr;
    rm::Light* light = nullptr;
    int32_t lightType = 0;
    uint8_t red = 0, green = 0, blue = 0;
};
