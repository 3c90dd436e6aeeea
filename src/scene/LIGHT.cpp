/*
 * Wraps one renderer light in a frame owned by this object and shared with the base class as its
 * scene frame. The placement fields have no effect until Update copies them to that frame. A type
 * outside 0 to 4 leaves the light null but still makes the frame, so users must test light before
 * using it.
 */
#include "scene/LIGHT.h"

#include "platform/Log.h"

namespace {
rm::LightType TypeOf(int32_t type)
{
    switch (type) {
    case 1:
        return rm::LightType::Point;
    case 2:
        return rm::LightType::Spot;
    case 3:
        return rm::LightType::Directional;
    case 4:
        return rm::LightType::ParallelPoint;
    default:
        return rm::LightType::Ambient;
    }
}
} // namespace

LIGHT::LIGHT(int32_t type, int r, int g, int b)
{
    lightFrame = rm::Frame::Create(nullptr);
    lightType = type;
    red = static_cast<uint8_t>(r);
    green = static_cast<uint8_t>(g);
    blue = static_cast<uint8_t>(b);
    if (type < 0 || type > 4) {
        platform::DebugOutput("LIGHT(constructor)... Could not create the light!\n");
    } else {
        light = rm::Light::Create(TypeOf(type), 0, 0, 0);
        // Packs the colour as 0xRRGGBB: 100, 100, 50 becomes 0x646432.
        light->SetColorRgb(static_cast<uint32_t>((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF)));
        lightFrame->AddLight(light);
    }
    frame = lightFrame;
}

LIGHT::~LIGHT()
{
    if (light && lightFrame)
        lightFrame->DeleteLight(light);
    rm::SafeRelease(light);
    if (lightFrame && lightFrame->GetParent())
        lightFrame->GetParent()->DeleteChild(lightFrame);
    rm::SafeRelease(lightFrame);
    // The base class holds the same pointer, so it is cleared once the frame is released.
    frame = nullptr;
}

void LIGHT::SetColor(float r, float g, float b)
{
    if (light)
        light->SetColor(r, g, b);
}

void LIGHT::Update()
{
    rm::Frame* parent = lightFrame->GetParent();
    lightFrame->SetPosition(parent, lightPosition);
    Vec3 dir, up;
    PoseDirections(lightYaw, lightPitch, lightRoll, dir, up);
    lightFrame->SetOrientation(parent, dir, up);
}
