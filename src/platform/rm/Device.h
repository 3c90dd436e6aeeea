#pragma once
// The 3D device: the offscreen picture the viewports draw into, its render
// states and the texture formats it offers. The GL back end draws with OpenGL
// 3.3 core; the null back end draws nothing, so games and tests run without GL.

#include "platform/Types.h"
#include "platform/rm/Object.h"
#include "platform/rm/RenderPass.h"
#include "platform/rm/Texture.h"

#include <memory>
#include <vector>

namespace rm {

enum class BackendKind { Null, Gl, Automatic };

class Device : public Object {
public:
    // Automatic tries GL and falls back to the null back end (one log line says so).
    // Gl fails (null) when GL is not available.
    static Device* Create(int width, int height, BackendKind kind);

    int Width() const { return width; }
    int Height() const { return height; }
    bool IsNull() const { return backend->IsNull(); }
    Backend* GetBackend() { return backend.get(); }

    void SetTextureFilter(TextureFilter filter);
    TextureFilter GetTextureFilter() const { return filter; }
    // Blended transparency: translucent texels and colours are blended; otherwise only alpha-tested.
    void SetBlendedTransparency(bool on);
    bool BlendedTransparency() const { return blended; }
    void SetDither(bool on) { dither = on; }
    bool Dither() const { return dither; }

    // Texture formats in the order the device offers them: 8-bit palette, 5-6-5, 1-5-5-5, 4-4-4-4.
    const std::vector<TextureFormat>& TextureFormats() const { return formats; }
    // Lets a caller (a test) offer other formats, for instance none with alpha.
    void SetTextureFormats(std::vector<TextureFormat> list) { formats = std::move(list); }

    // Copies what the viewports drew since their last Clear into an RGB565 picture.
    bool ReadBack(uint16_t* target, int pitchBytes, const Rect& rect);
    // Starts drawing what was rendered so far while the caller prepares more (a hint; the
    // picture is the same without it).
    void Flush() { backend->Flush(); }
    // Ends a frame; nothing is left pending by the back ends, so it only reports success.
    bool Update() { return true; }

private:
    Device() = default;
    ~Device() override = default;
    int width = 0, height = 0;
    std::unique_ptr<Backend> backend;
    TextureFilter filter = TextureFilter::Nearest;
    bool blended = true;
    bool dither = false;
    std::vector<TextureFormat> formats;
};

} // namespace rm
