/*
 * Creates lights on the heap and turns packed colours into float components.
 */
#include "platform/rm/Light.h"

namespace rm {

Light* Light::Create(LightType type, float r, float g, float b)
{
    Light* light = new Light;
    light->type = type;
    light->SetColor(r, g, b);
    return light;
}

void Light::SetColorRgb(uint32_t rgb)
{
    // The masks drop the top byte: 0xFFFF8000 gives 1.0, about 0.502, 0.0.
    SetColor(((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f);
}

} // namespace rm
