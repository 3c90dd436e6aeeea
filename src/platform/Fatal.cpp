#include "platform/Fatal.h"

#include "platform/Log.h"

#include <cstdlib>

namespace platform {

namespace {
FatalErrorBox errorBox = nullptr;
bool boxShowing = false;
} // namespace

void SetFatalErrorBox(FatalErrorBox box)
{
    errorBox = box;
}

void FatalError(const char* text)
{
    if (!text)
        text = "";
    DebugPrintf("%s\n", text);
    // A fatal error raised while the box is up ends the program without a second box.
    if (errorBox && !boxShowing) {
        boxShowing = true;
        errorBox(text);
    }
    std::exit(kFatalExitCode);
}

} // namespace platform
