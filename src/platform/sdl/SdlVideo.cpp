// The SDL back end: one window, presented through an OpenGL 3.3 texture when
// a context can be made, else through SDL's software renderer.
#include "platform/Log.h"
#include "platform/Video.h"
#include "platform/VideoBackend.h"
#include "platform/sdl/SdlKeys.h"

#include <SDL.h>
#include <algorithm>
#include <epoxy/gl.h>
#include <vector>

namespace platform::detail {

namespace {

// Draws a rectangle without a vertex buffer: vertex ids 0 to 3 give the corners (0,0), (1,0),
// (0,1) and (1,1), the order a triangle strip needs. The first texture row is the top of the
// picture while GL's y runs upwards, so v is flipped: id 2, the top left corner, reads uv (0,0).
const char* const kVertexShader = R"(#version 330 core
out vec2 uv;
void main()
{
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Alpha is fixed at 1 because the RGB565 picture carries none.
const char* const kFragmentShader = R"(#version 330 core
in vec2 uv;
out vec4 colour;
uniform sampler2D picture;
void main()
{
    colour = vec4(texture(picture, uv).rgb, 1.0);
}
)";

// Returns 0 after logging when the source does not compile; otherwise the caller owns the shader
// and has to delete it.
GLuint CompileShader(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
        DebugPrintf("SdlVideo::CompileShader() - %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Keeps one window with either a GL context or an SDL renderer behind it; glContext being set is
// what picks the path in Upload, Draw and the read-back. The picture size is fixed by OpenWindow,
// and the picture is fitted into whatever size the window has at the moment. Input goes the other
// way: Handle turns SDL events into the base class's On calls, with mouse positions converted to
// picture pixels.
class SdlVideo final : public VideoBackend {
public:
    ~SdlVideo() override
    {
        // The window and the joystick go before the subsystems they depend on. After a failed
        // Start the mask is still 0, so nothing is shut down that was not started here.
        CloseWindow();
        if (joystick)
            SDL_JoystickClose(joystick);
        SDL_QuitSubSystem(subsystems);
    }

    bool Start()
    {
        LimitSoftwareRasterThreads();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            DebugPrintf("SdlVideo::Start() - %s\n", SDL_GetError());
            return false;
        }
        subsystems = SDL_INIT_VIDEO;
        // A joystick subsystem that does not start is no error: its bit stays out of the mask, and
        // OpenFirstJoystick then returns at once.
        if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0)
            subsystems |= SDL_INIT_JOYSTICK;
        OpenFirstJoystick();
        return true;
    }

    // Gives the driver and the path in use, such as "sdl:x11+gl"; without a window the last part
    // is left out.
    std::string Description() const override
    {
        std::string d = "sdl:";
        const char* driver = SDL_GetCurrentVideoDriver();
        d += driver ? driver : "?";
        if (window)
            d += glContext ? "+gl" : "+software";
        return d;
    }

    bool OpenWindow(const char* title, int width, int height, bool fullDesktop) override
    {
        // Opening again replaces the old window, so a change of picture size or mode goes through
        // here and the textures are made anew.
        CloseWindow();
        pictureWidth = width;
        pictureHeight = height;
        int windowWidth = width;
        int windowHeight = height;
        SDL_Rect usable;
        SDL_DisplayMode desktop;
        if (fullDesktop && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
            // Made at the desktop's size at once: without a window manager the
            // fullscreen request alone leaves the window as it was made.
            windowWidth = desktop.w;
            windowHeight = desktop.h;
        } else if (!fullDesktop && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            // Leave room for the window frame.
            int scale = std::max(1, std::min((usable.w - 32) / width, (usable.h - 64) / height));
            // A whole multiple gives every picture pixel the same size. A 640 by 480 picture in a
            // usable area of 1920 by 1040 gets min(1888 / 640, 976 / 480) = min(2, 2) = 2, so the
            // window is 1280 by 960. The lower limit of 1 keeps the picture's own size on a
            // desktop too small for it.
            windowWidth = width * scale;
            windowHeight = height * scale;
        }
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (fullDesktop)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

        // SDL reads these attributes while it creates the window and the context, so they have to
        // be set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight,
            flags | SDL_WINDOW_OPENGL);
        if (window) {
            glContext = SDL_GL_CreateContext(window);
            if (glContext && !StartGl()) {
                SDL_GL_DeleteContext(glContext);
                glContext = nullptr;
            }
            if (!glContext) {
                // This window was made for OpenGL; the software path below starts from a fresh one
                // without that flag.
                SDL_DestroyWindow(window);
                window = nullptr;
            }
        }
        if (!window) {
            window = SDL_CreateWindow(
                title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowWidth, windowHeight, flags);
            if (!window) {
                DebugPrintf("SdlVideo::OpenWindow() - %s\n", SDL_GetError());
                return false;
            }
            if (!StartSoftware()) {
                // The renderer may exist already when its texture fails, so the whole set is
                // released, not the window alone.
                CloseWindow();
                return false;
            }
        }
        return true;
    }

    // Can be called in a half-open state or twice, since handles are tested and then cleared. The
    // order matters: GL objects are deleted while their context is current, the SDL texture goes
    // before its renderer, and the window goes last.
    void CloseWindow() override
    {
        if (glContext) {
            SDL_GL_MakeCurrent(window, glContext);
            glDeleteTextures(1, &texture);
            glDeleteVertexArrays(1, &vertexArray);
            glDeleteProgram(program);
            texture = vertexArray = program = 0;
            SDL_GL_DeleteContext(glContext);
            glContext = nullptr;
        }
        if (sdlTexture)
            SDL_DestroyTexture(sdlTexture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        sdlTexture = nullptr;
        renderer = nullptr;
        if (window)
            SDL_DestroyWindow(window);
        window = nullptr;
    }

    bool WindowIsOpen() const override { return window != nullptr; }

    // Uploads the picture, draws it fitted into the window and shows it. The texture was allocated
    // at the size given to OpenWindow, so a picture of another size is refused with false.
    bool Present(const Surface& picture) override
    {
        if (!window || picture.Width() != pictureWidth || picture.Height() != pictureHeight)
            return false;
        if (!Upload(picture) || !Draw())
            return false;
        if (glContext)
            SDL_GL_SwapWindow(window);
        else
            SDL_RenderPresent(renderer);
        return true;
    }

    bool ReadWindowPicture(Surface& out) override
    {
        // Draws the shown picture once more into the back buffer and reads it
        // where each picture pixel's centre lands; the next Present overwrites it.
        if (!window || !Draw() || !out.Create(pictureWidth, pictureHeight))
            return false;
        // The read-back works in drawable pixels, which on a high-density display outnumber the
        // window units that PictureArea uses.
        int dw = 0, dh = 0;
        DrawableSize(dw, dh);
        Rect area = FitPicture(dw, dh, pictureWidth, pictureHeight);
        int aw = area.right - area.left;
        int ah = area.bottom - area.top;
        std::vector<uint8_t> rgba(static_cast<size_t>(aw) * ah * 4);
        if (glContext) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            glReadBuffer(GL_BACK);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // glReadPixels counts y from the bottom. With a drawable 1080 high and an area ending
            // at row 1020, the read starts at y = 60.
            glReadPixels(area.left, dh - area.bottom, aw, ah, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
            if (glGetError() != GL_NO_ERROR)
                return false;
        } else {
            SDL_Rect r { area.left, area.top, aw, ah };
            // On a little-endian machine ABGR8888 lies in memory as R, G, B, A, the same byte
            // order as the GL branch, so the loop below serves both.
            if (SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ABGR8888, rgba.data(), aw * 4) != 0) {
                DebugPrintf("SdlVideo::ReadWindowPicture() - %s\n", SDL_GetError());
                return false;
            }
        }
        // The buffer holds the picture area without its borders, so positions are taken relative
        // to that area's own corner.
        Rect local { 0, 0, aw, ah };
        for (int y = 0; y < pictureHeight; ++y) {
            for (int x = 0; x < pictureWidth; ++x) {
                Point w = PictureToWindow(local, pictureWidth, pictureHeight, Point { x, y });
                // GL rows run bottom-up.
                int row = glContext ? ah - 1 - w.y : w.y;
                // In the GL case with an area 960 rows high, picture position w.y = 1 is found in
                // buffer row 958.
                const uint8_t* p = &rgba[(static_cast<size_t>(row) * aw + w.x) * 4];
                out.SetPixel(x, y, Rgb565(p[0], p[1], p[2]));
            }
        }
        return true;
    }

    // Where the picture lies in the window, in window units as used by mouse events, not in
    // drawable pixels.
    Rect PictureArea() const override
    {
        int ww = 0, wh = 0;
        if (window)
            SDL_GetWindowSize(window, &ww, &wh);
        return FitPicture(ww, wh, pictureWidth, pictureHeight);
    }

    void PumpEvents() override
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Handle(e);
    }

    // Takes one event from the queue and returns true even when Handle has no use for it; false
    // means the queue was empty.
    bool PumpOneEvent() override
    {
        SDL_Event e;
        if (!SDL_PollEvent(&e))
            return false;
        Handle(e);
        return true;
    }

    // Takes a picture position and converts it to window units, the reverse of what MouseToPicture
    // does for incoming events.
    void WarpCursor(Point p) override
    {
        if (!window)
            return;
        Point w = PictureToWindow(PictureArea(), pictureWidth, pictureHeight, p);
        SDL_WarpMouseInWindow(window, w.x, w.y);
    }

    void ShowSystemCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

    // False on the software path or without a window, where there is no context to use.
    bool MakeGlContextCurrent() override { return glContext && SDL_GL_MakeCurrent(window, glContext) == 0; }

    // Returns false when no box could be shown, leaving answer as it was.
    bool ShowMessageBox(
        const char* title, const char* text, MessageButtons buttons, int defaultAnswer, int& answer) override
    {
        const char* driver = SDL_GetCurrentVideoDriver();
        // These drivers have no screen, so nobody could answer a box.
        if (driver && (SDL_strcmp(driver, "dummy") == 0 || SDL_strcmp(driver, "offscreen") == 0))
            return false;
        SDL_MessageBoxButtonData data[2];
        int count = 0;
        auto add = [&](int id, const char* label) {
            Uint32 flags = 0;
            // Return and Escape both pick the default answer.
            if (id == defaultAnswer)
                flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            data[count++] = SDL_MessageBoxButtonData { flags, id, label };
        };
        if (buttons == MessageButtons::YesNo) {
            add(kAnswerYes, "Yes");
            add(kAnswerNo, "No");
        } else {
            add(kAnswerOk, "OK");
        }
        SDL_MessageBoxData box { SDL_MESSAGEBOX_INFORMATION, window, title, text, count, data, nullptr };
        int hit = -1;
        if (SDL_ShowMessageBox(&box, &hit) != 0)
            return false;
        // SDL reports -1 when the box is closed without a button; that counts as the default
        // answer.
        answer = hit < 0 ? defaultAnswer : hit;
        return true;
    }

    // Puts a key event into SDL's queue, so it reaches the game through the same Handle path as a
    // real key, at the next pump. The event is zeroed first, which leaves repeat at 0; Handle
    // would drop it otherwise. SDL_PushEvent gives 1 when the event was queued, 0 when a filter
    // dropped it and a negative value on error.
    bool InjectKey(uint8_t code, bool down) override
    {
        SDL_Event e {};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = window ? SDL_GetWindowID(window) : 0;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = ScancodeFromKeyCode(code);
        e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
        return SDL_PushEvent(&e) == 1;
    }

    bool InjectMouseMove(Point p) override
    {
        Point w = PictureToWindow(PictureArea(), pictureWidth, pictureHeight, p);
        SDL_Event e {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = window ? SDL_GetWindowID(window) : 0;
        e.motion.x = w.x;
        e.motion.y = w.y;
        // The relative motion is measured from lastMouse, which changes when Handle takes a motion
        // event, not when one is queued here.
        e.motion.xrel = w.x - lastMouse.x;
        e.motion.yrel = w.y - lastMouse.y;
        return SDL_PushEvent(&e) == 1;
    }

    bool InjectMouseButton(int button, bool down) override
    {
        // Same order as the indices in Handle: left 0, right 1, middle 2, first extra button 3.
        static const Uint8 kButtons[4] = { SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1 };
        // A button without an SDL counterpart is accepted and ignored, so true here does not mean
        // that an event was queued.
        if (button < 0 || button >= 4)
            return true;
        SDL_Event e {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window ? SDL_GetWindowID(window) : 0;
        e.button.button = kButtons[button];
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        // The click lands where the last handled motion left the mouse, so an injected move has to
        // be pumped before the position is used here.
        e.button.x = lastMouse.x;
        e.button.y = lastMouse.y;
        return SDL_PushEvent(&e) == 1;
    }

    bool InjectFocus(bool active) override
    {
        SDL_Event e {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window ? SDL_GetWindowID(window) : 0;
        e.window.event = active ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        return SDL_PushEvent(&e) == 1;
    }

    bool JoystickPresent() const override { return joystick != nullptr; }

private:
    // Builds the presenting program, the texture and an empty vertex array in the context that
    // SDL_GL_CreateContext has just made current. On false the caller deletes the context, and
    // what was made in it goes with it.
    bool StartGl()
    {
        // epoxy gives the version as ten times the major number plus the minor, so 33 is OpenGL
        // 3.3, which the shaders' "330 core" needs.
        if (epoxy_gl_version() < 33) {
            DebugPrintf(
                "SdlVideo::StartGl() - OpenGL %d.%d is too old\n", epoxy_gl_version() / 10, epoxy_gl_version() % 10);
            return false;
        }
        GLuint vs = CompileShader(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader);
        if (!vs || !fs) {
            // Deleting shader 0 is ignored by GL, so both can be passed whichever one failed.
            glDeleteShader(vs);
            glDeleteShader(fs);
            return false;
        }
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // A linked program keeps its code; the shader objects are marked for deletion and vanish
        // once the program no longer holds them.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked) {
            DebugPrintf("SdlVideo::StartGl() - the presenting program does not link\n");
            glDeleteProgram(program);
            program = 0;
            return false;
        }
        // The vertex shader needs no attributes, but the core profile refuses to draw unless a
        // vertex array is bound, even an empty one.
        glGenVertexArrays(1, &vertexArray);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Allocates storage without data; Upload later replaces the contents at exactly this size.
        glTexImage2D(
            GL_TEXTURE_2D, 0, GL_RGB8, pictureWidth, pictureHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr);
        // Frames wait for the display as the page flip did; adaptive where the driver offers it.
        if (SDL_GL_SetSwapInterval(-1) != 0)
            SDL_GL_SetSwapInterval(1);
        return glGetError() == GL_NO_ERROR;
    }

    bool StartSoftware()
    {
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer) {
            DebugPrintf("SdlVideo::StartSoftware() - %s\n", SDL_GetError());
            return false;
        }
        // SDL takes the scale quality from this hint when it creates a texture, so it has to be
        // set before the call below. Nearest matches the filter of the GL path.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        sdlTexture = SDL_CreateTexture(
            renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, pictureWidth, pictureHeight);
        if (!sdlTexture) {
            DebugPrintf("SdlVideo::StartSoftware() - %s\n", SDL_GetError());
            return false;
        }
        return true;
    }

    // Size of the target in real pixels. The window is created with high density allowed, so this
    // can exceed SDL_GetWindowSize; a window of 1280 units may have 2560 pixels across.
    void DrawableSize(int& w, int& h) const
    {
        if (glContext)
            SDL_GL_GetDrawableSize(window, &w, &h);
        else
            SDL_GetRendererOutputSize(renderer, &w, &h);
    }

    // Copies the picture into the texture of the active path. It draws nothing, so Draw can repeat
    // the same picture later for ReadWindowPicture.
    bool Upload(const Surface& picture)
    {
        if (glContext) {
            SDL_GL_MakeCurrent(window, glContext);
            glBindTexture(GL_TEXTURE_2D, texture);
            // Pixels are two bytes wide, so rows need no more than 2-byte alignment. The row
            // length is in pixels and lets a surface with padding at the end of its rows upload
            // correctly.
            glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, picture.PitchPixels());
            glTexSubImage2D(
                GL_TEXTURE_2D, 0, 0, 0, pictureWidth, pictureHeight, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, picture.Pixels());
            // Row length is context state; put back to 0 so that other uploads in this context
            // take their rows as tightly packed.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            return glGetError() == GL_NO_ERROR;
        }
        // Here the row step is wanted in bytes, unlike GL's row length above.
        return SDL_UpdateTexture(sdlTexture, nullptr, picture.Pixels(), picture.Pitch()) == 0;
    }

    // Fills the back buffer with black and draws the last uploaded picture into the fitted area,
    // without showing it.
    bool Draw()
    {
        int dw = 0, dh = 0;
        DrawableSize(dw, dh);
        Rect area = FitPicture(dw, dh, pictureWidth, pictureHeight);
        if (glContext) {
            SDL_GL_MakeCurrent(window, glContext);
            // MakeGlContextCurrent lets other code draw in this context, so the framebuffer and
            // the tests that could hide or clip the picture are set again on every draw.
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_CULL_FACE);
            glViewport(0, 0, dw, dh);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            // With the scissor test off this covers the whole drawable, so the borders around the
            // picture are black.
            glClear(GL_COLOR_BUFFER_BIT);
            // GL places the viewport from the lower left corner, hence the distance from the
            // drawable's bottom to the area's bottom.
            glViewport(area.left, dh - area.bottom, area.right - area.left, area.bottom - area.top);
            glUseProgram(program);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture);
            glUniform1i(glGetUniformLocation(program, "picture"), 0);
            glBindVertexArray(vertexArray);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
            glBindVertexArray(0);
            glUseProgram(0);
            return glGetError() == GL_NO_ERROR;
        }
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_Rect dst { area.left, area.top, area.right - area.left, area.bottom - area.top };
        return SDL_RenderCopy(renderer, sdlTexture, nullptr, &dst) == 0;
    }

    // Opens the first device that can be opened and reports whether there is one. It does nothing
    // while a joystick is open, so a second one plugged in does not replace the first.
    void OpenFirstJoystick()
    {
        if (joystick || !(subsystems & SDL_INIT_JOYSTICK))
            return;
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            joystick = SDL_JoystickOpen(i);
            if (joystick)
                break;
        }
        OnJoystickPresent(joystick != nullptr);
    }

    // Uses the current window size, so positions stay right after the user resizes the window.
    Point MouseToPicture(int x, int y) const
    {
        return WindowToPicture(PictureArea(), pictureWidth, pictureHeight, x, y);
    }

    // Passes one SDL event on to the game. Event kinds without a case are dropped.
    void Handle(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_QUIT:
            OnQuit();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Held keys repeat in the window system; the game wants the key's own presses only.
            if (!e.key.repeat)
                OnKey(KeyCodeFromScancode(e.key.keysym.scancode), e.type == SDL_KEYDOWN);
            break;
        case SDL_MOUSEMOTION:
            // Kept in window units, unlike the position passed on, because the injected events are
            // built in window units too.
            lastMouse = Point { e.motion.x, e.motion.y };
            OnMouseMove(MouseToPicture(e.motion.x, e.motion.y), e.motion.xrel, e.motion.yrel);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Other buttons are passed on as -1 rather than dropped here.
            int index = e.button.button == SDL_BUTTON_LEFT ? 0
                : e.button.button == SDL_BUTTON_RIGHT      ? 1
                : e.button.button == SDL_BUTTON_MIDDLE     ? 2
                : e.button.button == SDL_BUTTON_X1         ? 3
                                                           : -1;
            OnMouseButton(index, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        }
        case SDL_MOUSEWHEEL:
            OnWheel(e.wheel.y);
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                OnFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                OnFocus(false);
            break;
        case SDL_JOYDEVICEADDED:
            OpenFirstJoystick();
            break;
        case SDL_JOYDEVICEREMOVED:
            // Removal and input events carry the instance id, while SDL_JoystickOpen takes a
            // device index; the two are different numbers, so the id is asked of the open
            // joystick.
            if (joystick && e.jdevice.which == SDL_JoystickInstanceID(joystick)) {
                SDL_JoystickClose(joystick);
                joystick = nullptr;
                OnJoystickPresent(false);
                // Another joystick may still be plugged in; if so it takes over and presence is
                // reported again.
                OpenFirstJoystick();
            }
            break;
        case SDL_JOYAXISMOTION:
            if (joystick && e.jaxis.which == SDL_JoystickInstanceID(joystick))
                OnJoystickAxis(e.jaxis.axis, e.jaxis.value);
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (joystick && e.jbutton.which == SDL_JoystickInstanceID(joystick))
                OnJoystickButton(e.jbutton.button, e.type == SDL_JOYBUTTONDOWN);
            break;
        case SDL_JOYHATMOTION:
            if (joystick && e.jhat.which == SDL_JoystickInstanceID(joystick))
                OnJoystickHat(e.jhat.hat, HatToPov(e.jhat.value));
            break;
        default:
            break;
        }
    }

    // Hat directions become hundredths of a degree, clockwise from up: right is 90 degrees, so
    // 9000, and left-up is 315 degrees, so 31500.
    static uint32_t HatToPov(Uint8 hat)
    {
        switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            // The centred hat ends here, and so does a combination that is no direction; it cannot
            // be confused with up, which is 0.
            return 0xFFFFFFFFu;
        }
    }

    // SDL subsystems that this object started and has to quit.
    Uint32 subsystems = 0;
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    GLuint program = 0;
    GLuint vertexArray = 0;
    GLuint texture = 0;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* sdlTexture = nullptr;
    SDL_Joystick* joystick = nullptr;
    // Set by OpenWindow and left in place when the window closes.
    int pictureWidth = 0;
    int pictureHeight = 0;
    Point lastMouse;
};

} // namespace

std::unique_ptr<VideoBackend> CreateSdlVideo()
{
    // Gives null when SDL's video cannot start; the destructor then cleans up the partly started
    // object.
    auto video = std::make_unique<SdlVideo>();
    if (!video->Start())
        return nullptr;
    return video;
}

} // namespace platform::detail
