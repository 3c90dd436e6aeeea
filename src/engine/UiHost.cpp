#include "engine/UiHost.h"

#include "platform/Log.h"

namespace engine {

UiHost& Ui()
{
    static UiHost host;
    return host;
}

bool UiLoadBitmap(const std::string& gamePath, platform::Surface& out)
{
    if (!Ui().loadBitmap) {
        platform::DebugPrintf("UiLoadBitmap() - no bitmap reader for \"%s\"\n", gamePath.c_str());
        return false;
    }
    return Ui().loadBitmap(gamePath, out);
}

Point UiCursor()
{
    return Ui().cursor ? Ui().cursor() : Point { -1, -1 };
}

} // namespace engine
