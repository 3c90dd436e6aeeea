/*
 * Creates pixel surfaces and the textures that draw from them, and expands either pixel format to
 * RGBA bytes. A texture takes its own reference on its surface, so several textures can share one.
 * HasTranslucency converts the whole image through ToRgba and keeps the answer under the key from
 * ContentVersion, so code that writes pixels has to call MarkChanged for the answer to be renewed.
 */
#include "platform/rm/Texture.h"

#include <bit>
#include <cstddef>

namespace rm {

namespace {
// Expands a channel of a 16-bit word to 8 bits.
uint8_t Channel(uint16_t word, uint32_t mask)
{
    // An empty mask would shift by 32 bits and divide by zero below.
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    uint32_t value = (word & mask) >> shift;
    uint32_t maxValue = mask >> shift;
    // Rounds to nearest: 16 in a 5-bit channel gives (16 * 255 + 15) / 31 = 132.
    return static_cast<uint8_t>((value * 255 + maxValue / 2) / maxValue);
}
} // namespace

Surface* Surface::CreatePalette8(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return nullptr;
    Surface* s = new Surface;
    s->width = width;
    s->height = height;
    s->pixelFormat = PixelFormat::Palette8;
    // Only the array of the chosen format is filled; words stays empty here.
    s->bytes.assign(static_cast<size_t>(width) * height, 0);
    return s;
}

Surface* Surface::CreateWord16(int width, int height, const TextureFormat& format)
{
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096 || format.paletteIndexed8)
        return nullptr;
    Surface* s = new Surface;
    s->width = width;
    s->height = height;
    s->pixelFormat = PixelFormat::Word16;
    s->wordFormat = format;
    s->words.assign(static_cast<size_t>(width) * height, 0);
    return s;
}

Texture* Texture::CreateFromSurface(Surface* surface)
{
    if (!surface)
        return nullptr;
    Texture* t = new Texture;
    t->surface = surface;
    surface->AddRef();
    return t;
}

Texture::~Texture()
{
    // The GL name is queued with its generation rather than deleted on the spot; 0 means there is
    // nothing to delete.
    if (gpuName)
        detail::QueueGpuDelete(detail::GpuKind::Texture, gpuName, gpuGeneration);
    SafeRelease(surface);
}

uint64_t Texture::ContentVersion() const
{
    return (static_cast<uint64_t>(surface->Version()) << 8) | (transparency ? 1u : 0u)
        | (static_cast<uint64_t>(transparentColor & 0x7F) << 1);
}

void Texture::ToRgba(std::vector<uint8_t>& out) const
{
    const int count = surface->Width() * surface->Height();
    out.resize(static_cast<size_t>(count) * 4);
    const uint8_t keyR = (transparentColor >> 16) & 0xFF, keyG = (transparentColor >> 8) & 0xFF,
                  keyB = transparentColor & 0xFF;
    for (int i = 0; i < count; ++i) {
        uint8_t r, g, b, a;
        if (surface->Format() == PixelFormat::Palette8) {
            const auto& entry = surface->Palette()[surface->Pixels8()[i]];
            r = entry[0], g = entry[1], b = entry[2], a = 255;
        } else {
            const TextureFormat& f = surface->WordFormat();
            uint16_t w = surface->Pixels16()[i];
            r = Channel(w, f.redMask), g = Channel(w, f.greenMask), b = Channel(w, f.blueMask);
            // Without alpha bits the texel is opaque; Channel alone would return 0 for it.
            a = f.alphaMask ? Channel(w, f.alphaMask) : 255;
        }
        // The comparison uses expanded values, so a 5-bit 16 matches only a key channel of 132.
        if (transparency && r == keyR && g == keyG && b == keyB)
            a = 0;
        out[i * 4 + 0] = r, out[i * 4 + 1] = g, out[i * 4 + 2] = b, out[i * 4 + 3] = a;
    }
}

bool Texture::HasTranslucency() const
{
    uint64_t v = ContentVersion();
    // A cache value of -1 means nothing has been computed yet.
    if (translucencyCache >= 0 && translucencyVersion == v)
        return translucencyCache != 0;
    std::vector<uint8_t> rgba;
    ToRgba(rgba);
    bool any = false;
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) {
            any = true;
            break;
        }
    }
    translucencyCache = any ? 1 : 0;
    translucencyVersion = v;
    return any;
}

} // namespace rm
