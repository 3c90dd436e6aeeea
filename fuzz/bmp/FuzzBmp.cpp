// The BMP reader on arbitrary bytes: it refuses or gives a picture whose
// rows are all there, and filling surfaces from it stays inside them.
#include "engine/Bitmap.h"
#include "platform/Log.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BmpImage image;
    if (!ParseBmp(data, size, "fuzz.bmp", "Fuzz", image))
        return 0;
    const int w = image.Width();
    const int h = image.Height();
    if (w < 1 || h < 1 || w > kMaxBmpDimension || h > kMaxBmpDimension)
        std::abort();
    if (image.Bits() != 8 && image.Bits() != 24)
        std::abort();
    if (image.rowSize % 4 != 0 || image.rows.size() != image.rowSize * static_cast<size_t>(h))
        std::abort();
    platform::Surface small(7, 5);
    if (!BmpImageToSurface(image, &small))
        std::abort();
    if (static_cast<size_t>(w) * h <= 1u << 20) {
        platform::Surface whole(w, h);
        if (!BmpImageToSurface(image, &whole))
            std::abort();
    }
    return 0;
}
