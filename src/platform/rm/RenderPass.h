#pragma once
// What one Viewport::Render hands to the back end: camera, fog, the chosen
// lights and the draw items in drawing order. Built on the CPU, so the null
// back end and the tests see exactly what the GL back end would draw.

#include "platform/rm/Frame.h"
#include "platform/rm/Light.h"
#include "platform/rm/RmMath.h"

#include <cstdint>
#include <vector>

namespace rm {

class Mesh;
class Texture;

constexpr int kMaxActiveLights = 8;

struct LightParams {
    LightType type = LightType::Directional;
    Vec3 color;
    Vec3 position; // world
    Vec3 direction; // world, the way the light travels
    float range = 0.0f;
    float attConstant = 1.0f, attLinear = 0.0f, attQuadratic = 0.0f;
    float cosUmbra = 1.0f, cosPenumbra = 1.0f;
    const Light* source = nullptr;
};

struct DrawItem {
    enum class Kind { MeshGroup, Decal, Shadow };
    Kind kind = Kind::MeshGroup;
    const Mesh* mesh = nullptr;
    int group = 0;
    Matrix world; // mesh groups and shadows (the shadow's flattening included)
    const Texture* texture = nullptr; // decals
    Vec3 corners[4]; // decals: top left, top right, bottom right, bottom left, in world space
    Vec3 planeNormal; // shadows: the plane they lie on, on the light's side
    bool depthTest = true;
    bool blend = false;
    float viewDepth = 0.0f; // depth of the carrying frame's origin seen from the camera
    const Frame* frame = nullptr;
};

struct RenderPass {
    Matrix view; // world to camera
    Matrix projection; // camera to GL clip space
    int x = 0, y = 0, width = 0, height = 0; // viewport rectangle in device pixels, y down
    float front = 1.0f, back = 1000.0f;
    FogSettings fog;
    Vec3 ambient;
    std::vector<LightParams> lights;
    std::vector<DrawItem> items;
};

enum class TextureFilter { Nearest, Linear, MipLinear };

// The drawing side of a device: GL, or nothing at all.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool IsNull() const = 0;
    // Clears depth and the "drawn" mark of a rectangle (y down).
    virtual void Clear(int x, int y, int width, int height) = 0;
    virtual bool Render(const RenderPass& pass) = 0;
    // Copies the pixels drawn since the last Clear of the rectangle into an RGB565 buffer
    // (y down, pitch in bytes); pixels not drawn keep their value.
    virtual bool ReadBack(uint16_t* target, int pitchBytes, int x, int y, int width, int height) = 0;
    virtual void SetTextureFilter(TextureFilter filter) = 0;
    virtual void SetBlending(bool on) = 0;
    // Lets the drawing of what was rendered so far start while more is prepared.
    virtual void Flush() = 0;
};

Backend* CreateNullBackend();
// A GL 3.3 core back end with an offscreen framebuffer of this size; null when GL is not available.
Backend* CreateGlBackend(int width, int height);

} // namespace rm
