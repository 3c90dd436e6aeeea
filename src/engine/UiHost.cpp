#include "engine/UiHost.h"

#include "engine/Bitmap.h"
#include "engine/Input.h"
#include "engine/Movie.h"
#include "engine/Sounds.h"
#include "engine/VKTLIB.h"
#include "platform/Log.h"
#include "platform/Video.h"

#include <cstring>
#include <memory>

namespace engine {

UiHost DefaultUiHost()
{
    UiHost host;
    host.loadBitmap = [](const std::string& gamePath, platform::Surface& out) {
        const std::string name = BmpNameRule(gamePath.c_str());
        if (name.empty())
            return false;
        std::unique_ptr<platform::Surface> picture;
        int width = 0, height = 0;
        if (!BMPToDirectDrawSurface2(picture, name.c_str(), width, height) || !picture)
            return false;
        out = std::move(*picture);
        return true;
    };
    // Without a display the box answers OK at once, so a missing bitmap never stalls a headless run.
    host.messageBox = [](const std::string& text, const std::string& caption) {
        platform::MessageBox(caption.c_str(), text.c_str(), platform::MessageButtons::Ok, platform::kAnswerOk);
        return true;
    };
    return host;
}

UiHost& Ui()
{
    static UiHost host = DefaultUiHost();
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

void ConnectUiHost(VKTLIB& engine)
{
    engine::UiHost& ui = engine::Ui();
    ui.backBuffer = &engine.backBuffer;
    ui.playClickSound = PlayMenuSelectSound;
    SetMovieEngine(&engine);
    if (engine.screenX > 0 && engine.screenY > 0) {
        ui.screenWidth = engine.screenX;
        ui.screenHeight = engine.screenY;
    }
    if (engine.viewportRect.bottom > 0)
        ui.viewportBottom = engine.viewportRect.bottom;
    VKTLIB* e = &engine;
    static bool focused = true;
    // The window system's pointer is live, so waiting events are taken in before it is read;
    // screens read it before they update the input object.
    ui.cursor = [] {
        platform::PumpEvents();
        return platform::CursorPosition();
    };
    ui.updateInput = [e] {
        if (e->input)
            e->input->Update();
    };
    ui.leftButtonDown = [e] { return e->input && (e->input->mouseState.buttons[0] & 0x80) != 0; };
    ui.pumpMessages = [e] {
        platform::PumpEvents();
        // The window was away and is back: pictures held by the engine are restored.
        if (platform::HasFocus() != focused) {
            focused = platform::HasFocus();
            if (focused)
                e->RestoreSurfaces();
        }
    };
    ui.readTypedText = [e](char* buffer, int max) {
        if (!e->input || max <= 0)
            return 0;
        std::string text(static_cast<size_t>(max) + 1, '\0');
        if (!e->input->ReadText(text.data(), max + 1))
            return 0;
        const int count = static_cast<int>(strnlen(text.c_str(), text.size()));
        std::memcpy(buffer, text.data(), count);
        return count;
    };
    ui.stopFade = [e] { e->StopFade(); };
    ui.flip = [e] { e->Flip(); };
}
