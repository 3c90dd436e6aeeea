#pragma once
// Lights. A light shines from the frame it is added to and reaches everything
// rendered from the same root frame. Ambient lights add up; of the others at
// most kMaxActiveLights are used per render, chosen by Viewport (see there).

#include "platform/rm/Object.h"
#include "platform/rm/RmMath.h"

namespace rm {

class Frame;

enum class LightType { Ambient, Point, Spot, Directional, ParallelPoint };

class Light : public Object {
public:
    static Light* Create(LightType type, float r, float g, float b);

    LightType Type() const { return type; }
    void SetType(LightType t) { type = t; }
    void SetColor(float r, float g, float b) { red = r, green = g, blue = b; }
    // 0xRRGGBB, each component scaled to 0..1.
    void SetColorRgb(uint32_t rgb);
    float Red() const { return red; }
    float Green() const { return green; }
    float Blue() const { return blue; }

    // Distance beyond which a point or spot light gives nothing.
    void SetRange(float r) { range = r; }
    float Range() const { return range; }
    // Attenuation 1 / (constant + linear d + quadratic d^2).
    void SetAttenuation(float constant, float linear, float quadratic)
    {
        attConstant = constant, attLinear = linear, attQuadratic = quadratic;
    }
    float AttenuationConstant() const { return attConstant; }
    float AttenuationLinear() const { return attLinear; }
    float AttenuationQuadratic() const { return attQuadratic; }
    // Spot cone half-angles in radians: full light inside umbra, none outside penumbra.
    void SetUmbra(float radians) { umbra = radians; }
    void SetPenumbra(float radians) { penumbra = radians; }
    float Umbra() const { return umbra; }
    float Penumbra() const { return penumbra; }

    // The frame this light hangs on (set by Frame::AddLight), or null.
    Frame* GetFrame() const { return frame; }

private:
    friend class Frame;
    Light() = default;
    LightType type = LightType::Ambient;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    float range = 1000000.0f;
    float attConstant = 1.0f, attLinear = 0.0f, attQuadratic = 0.0f;
    float umbra = 0.4f, penumbra = 0.5f;
    Frame* frame = nullptr;
};

} // namespace rm
