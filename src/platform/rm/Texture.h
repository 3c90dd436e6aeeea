#pragma once
// Texture pixels ("surfaces") and textures. A surface holds pixels in one of
// the formats the device reports; a texture draws from a surface and carries
// the decal settings (origin, size, transparency) used when it is a frame's visual.

#include "platform/rm/Object.h"

#include <array>
#include <cstdint>
#include <vector>

namespace rm {

// A texture format as the device reports it: channel widths and positions of a 16-bit word,
// or an 8-bit palette-indexed format.
struct TextureFormat {
    bool paletteIndexed8 = false;
    int bitsPerPixel = 16;
    uint32_t redMask = 0, greenMask = 0, blueMask = 0, alphaMask = 0;
};

enum class PixelFormat { Palette8, Word16 };

class Surface : public Object {
public:
    // 8-bit palette-indexed pixels.
    static Surface* CreatePalette8(int width, int height);
    // 16-bit words laid out by the masks of format.
    static Surface* CreateWord16(int width, int height, const TextureFormat& format);

    int Width() const { return width; }
    int Height() const { return height; }
    PixelFormat Format() const { return pixelFormat; }
    const TextureFormat& WordFormat() const { return wordFormat; }
    // Row-major pixels, row 0 first: one byte per pixel (Palette8) or one uint16_t (Word16).
    uint8_t* Pixels8() { return bytes.data(); }
    uint16_t* Pixels16() { return words.data(); }
    const uint8_t* Pixels8() const { return bytes.data(); }
    const uint16_t* Pixels16() const { return words.data(); }
    // Palette entries as r, g, b.
    std::array<std::array<uint8_t, 3>, 256>& Palette() { return palette; }
    const std::array<std::array<uint8_t, 3>, 256>& Palette() const { return palette; }
    // Call after writing pixels or palette so that the GPU copy is renewed.
    void MarkChanged() { ++version; }
    uint32_t Version() const { return version; }

private:
    Surface() = default;
    int width = 0, height = 0;
    PixelFormat pixelFormat = PixelFormat::Palette8;
    TextureFormat wordFormat;
    std::vector<uint8_t> bytes;
    std::vector<uint16_t> words;
    std::array<std::array<uint8_t, 3>, 256> palette {};
    uint32_t version = 1;
};

class Texture : public Visual {
public:
    // A texture drawing from surface (the texture takes its own reference on it).
    static Texture* CreateFromSurface(Surface* surface);

    Surface* GetSurface() const { return surface; }
    int Width() const { return surface->Width(); }
    int Height() const { return surface->Height(); }

    // Decal settings: the texel placed at the frame's origin, the size in world units,
    // and whether texels of the transparent colour are left out.
    void SetDecalOrigin(int x, int y) { originX = x, originY = y; }
    void SetDecalSize(float w, float h) { sizeW = w, sizeH = h; }
    void SetDecalTransparency(bool on) { transparency = on; }
    // Colour (0xRRGGBB) that is transparent while transparency is on.
    void SetDecalTransparentColor(uint32_t rgb) { transparentColor = rgb & 0xFFFFFF; }
    int DecalOriginX() const { return originX; }
    int DecalOriginY() const { return originY; }
    float DecalWidth() const { return sizeW; }
    float DecalHeight() const { return sizeH; }
    bool DecalTransparency() const { return transparency; }
    uint32_t TransparentColor() const { return transparentColor; }

    // RGBA bytes of the whole texture with transparency applied; alpha 0 marks left-out texels.
    void ToRgba(std::vector<uint8_t>& out) const;
    // True when some texel is not fully opaque (the texture then needs blending).
    bool HasTranslucency() const;

    // GPU copy, managed by the GL back end.
    mutable uint32_t gpuName = 0;
    mutable uint32_t gpuGeneration = 0;
    mutable uint64_t gpuVersion = 0;

private:
    Texture()
        : Visual(Kind::Texture)
    {
    }
    ~Texture() override;
    uint64_t ContentVersion() const;
    friend class GlBackend;

    Surface* surface = nullptr;
    int originX = 0, originY = 0;
    float sizeW = 1.0f, sizeH = 1.0f;
    bool transparency = false;
    uint32_t transparentColor = 0;
    mutable int translucencyCache = -1;
    mutable uint64_t translucencyVersion = 0;
};

} // namespace rm
