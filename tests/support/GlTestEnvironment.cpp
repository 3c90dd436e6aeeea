// Linked into the test programs that draw with GL: SDL's offscreen driver on
// Mesa's llvmpipe, set before the shared test main looks, and the leak
// reports of Mesa's driver, unloaded at exit, suppressed as lsan.supp lists them.

#include "support/GlTestEnvironment.h"

#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

namespace {
struct RenderEnvironment {
    RenderEnvironment()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LP_NUM_THREADS", "4", 0);
    }
} renderEnvironment;
} // namespace

extern "C" const char* __lsan_default_suppressions()
{
    static std::string text;
    if (text.empty())
        testsupport::ReadFile(TM_LSAN_SUPPRESSIONS, text);
    return text.c_str();
}

namespace testsupport {

Engine3DSettings SmallGlEngineSettings()
{
    Engine3DSettings settings;
    settings.screenX = 200;
    settings.screenY = 120;
    settings.viewport = { 0, 0, 200, 120 };
    settings.fov = 60.0f;
    settings.backend = rm::BackendKind::Gl;
    return settings;
}

} // namespace testsupport
