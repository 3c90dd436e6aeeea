/*
 * Sets up a drawing device over an OpenGL back end or one that draws nothing, and passes render
 * states and read-backs on to it. Apart from that it keeps a locked queue of GPU objects to
 * delete: their names are queued from anywhere and taken out as one batch by the GL back end.
 */
#include "platform/rm/Device.h"

#include "platform/Log.h"

#include <mutex>

namespace rm {

namespace detail {
namespace {
// Guards the list behind PendingDeletes, which takes no lock itself, so callers must hold this
// one.
std::mutex gpuMutex;
using DeleteQueue = std::vector<std::tuple<GpuKind, uint32_t, uint32_t>>;

// Never destroyed: meshes, textures and devices held by other globals are destroyed after it at exit.
DeleteQueue& PendingDeletes()
{
    static DeleteQueue* queue = new DeleteQueue;
    return *queue;
}
} // namespace

void QueueGpuDelete(GpuKind kind, uint32_t name, uint32_t generation)
{
    std::lock_guard<std::mutex> lock(gpuMutex);
    PendingDeletes().emplace_back(kind, name, generation);
}

// Hands the queued names to the GL back end.
std::vector<std::tuple<GpuKind, uint32_t, uint32_t>> TakeGpuDeletes()
{
    std::lock_guard<std::mutex> lock(gpuMutex);
    // Moving the list out leaves the queue empty under the same lock, so a name is handed out
    // once.
    return std::move(PendingDeletes());
}
} // namespace detail

namespace {
class NullBackend : public Backend {
public:
    // Render and ReadBack report success without doing anything; ReadBack leaves the target as it
    // was.
    bool IsNull() const override { return true; }
    void Clear(int, int, int, int) override { }
    bool Render(const RenderPass&) override { return true; }
    bool ReadBack(uint16_t*, int, int, int, int, int) override { return true; }
    void SetTextureFilter(TextureFilter) override { }
    void SetBlending(bool) override { }
    void Flush() override { }
};

std::vector<TextureFormat> StandardFormats()
{
    std::vector<TextureFormat> list;
    TextureFormat palette;
    palette.paletteIndexed8 = true;
    palette.bitsPerPixel = 8;
    list.push_back(palette);
    // The numbers are bits per pixel, then the red, green, blue and alpha masks. 0xF800, 0x07E0
    // and 0x001F give 5, 6 and 5 bits, and an alpha mask of 0 means no alpha.
    list.push_back({ false, 16, 0xF800, 0x07E0, 0x001F, 0 });
    list.push_back({ false, 16, 0x7C00, 0x03E0, 0x001F, 0x8000 });
    list.push_back({ false, 16, 0x0F00, 0x00F0, 0x000F, 0xF000 });
    return list;
}
} // namespace

Backend* CreateNullBackend()
{
    return new NullBackend;
}

Device* Device::Create(int width, int height, BackendKind kind)
{
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
        platform::DebugPrintf("Device::Create() - bad size %d x %d\n", width, height);
        return nullptr;
    }
    Backend* backend = nullptr;
    if (kind != BackendKind::Null) {
        backend = CreateGlBackend(width, height);
        // Only an explicit request for GL fails here; Automatic goes on to the null back end.
        if (!backend && kind == BackendKind::Gl)
            return nullptr;
        if (!backend)
            platform::DebugOutput("Device::Create() - WARNING: no OpenGL 3.3, the 3D view stays empty\n");
    }
    if (!backend)
        backend = CreateNullBackend();
    Device* device = new Device;
    device->width = width;
    device->height = height;
    device->backend.reset(backend);
    device->formats = StandardFormats();
    // Gives the back end the device's default filter, so both start out agreeing.
    device->backend->SetTextureFilter(device->filter);
    return device;
}

void Device::SetTextureFilter(TextureFilter f)
{
    filter = f;
    backend->SetTextureFilter(f);
}

void Device::SetBlendedTransparency(bool on)
{
    blended = on;
    backend->SetBlending(on);
}

bool Device::ReadBack(uint16_t* target, int pitchBytes, const Rect& rect)
{
    // The right and bottom edges are exclusive. The pitch must reach the right edge, not just span
    // the width: columns 100 to 200 need at least 400 bytes.
    if (!target || rect.left < 0 || rect.top < 0 || rect.right > width || rect.bottom > height
        || rect.right <= rect.left || rect.bottom <= rect.top || pitchBytes < (rect.right) * 2)
        return false;
    return backend->ReadBack(target, pitchBytes, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

} // namespace rm
