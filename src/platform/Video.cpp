/*
 * Keeps the one video back end and forwards the window, picture and event calls to it. StartVideo
 * chooses between SDL and NullVideo, and OpenWindow starts video itself if nobody has. Without a
 * back end the forwarding calls answer false, an empty value or the default answer instead of
 * failing. FitPicture, WindowToPicture and PictureToWindow hold the arithmetic between window and
 * picture coordinates. The two pump functions combine the back end's events with injected ones,
 * and their order of calls decides how long a short tap stays visible.
 */
#include "platform/Video.h"

#include "platform/Log.h"
#include "platform/VideoBackend.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace detail {

void (*focusHandler)(bool active) = nullptr;
// Cleared by StartVideo only; stopping video or closing the window leaves it as it is.
bool quitRequested = false;

namespace {

// Shows nothing; keeps the last picture so tests can see what would be shown.
class NullVideo final : public VideoBackend {
public:
    std::string Description() const override { return "null"; }
    bool OpenWindow(const char*, int width, int height, bool) override
    {
        // The kept picture has exactly the window's picture size and starts black, so reading it
        // back before the first Present gives black.
        open = shown.Create(width, height);
        return open;
    }
    void CloseWindow() override
    {
        open = false;
        shown.Release();
    }
    bool WindowIsOpen() const override { return open; }
    bool Present(const Surface& picture) override
    {
        // A different size is refused here, since BltFast would accept a smaller picture and leave
        // the rest of the old one showing.
        if (!open || picture.Width() != shown.Width() || picture.Height() != shown.Height())
            return false;
        return shown.BltFast(0, 0, picture, nullptr);
    }
    bool ReadWindowPicture(Surface& out) override
    {
        if (!open || !out.Create(shown.Width(), shown.Height()))
            return false;
        return out.BltFast(0, 0, shown, nullptr);
    }
    Rect PictureArea() const override { return Rect { 0, 0, shown.Width(), shown.Height() }; }
    void PumpEvents() override { }
    bool PumpOneEvent() override { return false; }
    void WarpCursor(Point) override { }
    void ShowSystemCursor(bool) override { }
    bool MakeGlContextCurrent() override { return false; }
    bool ShowMessageBox(const char*, const char*, MessageButtons, int, int&) override { return false; }
    bool InjectKey(uint8_t, bool) override { return false; }
    bool InjectMouseMove(Point) override { return false; }
    bool InjectMouseButton(int, bool) override { return false; }
    bool InjectFocus(bool) override { return false; }
    bool JoystickPresent() const override { return false; }

private:
    bool open = false;
    Surface shown;
};

std::unique_ptr<VideoBackend> backend;

} // namespace

VideoBackend* CurrentBackend()
{
    return backend.get();
}

Rect FitPicture(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
{
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return Rect {};
    int w, h;
    // A 640x480 picture in a 1920x1080 window fits 3 times across and 2 times down, so it is shown
    // at 1280x960 with its corner at (320, 60).
    int steps = std::min(windowWidth / pictureWidth, windowHeight / pictureHeight);
    if (steps >= 1) {
        w = pictureWidth * steps;
        // No whole step fits, so the picture shrinks to the tighter side. In a 600x480 window a
        // 640x480 picture compares 288000 with 307200, takes the full width and becomes 600x450.
        // The products are 64-bit so that large sizes cannot overflow.
        h = pictureHeight * steps;
    } else if (static_cast<int64_t>(windowWidth) * pictureHeight <= static_cast<int64_t>(windowHeight) * pictureWidth) {
        w = windowWidth;
        h = static_cast<int>(static_cast<int64_t>(windowWidth) * pictureHeight / pictureWidth);
    } else {
        h = windowHeight;
        w = static_cast<int>(static_cast<int64_t>(windowHeight) * pictureWidth / pictureHeight);
    }
    // In a very small window the division can give 0; one pixel keeps the area from being empty.
    w = std::max(w, 1);
    h = std::max(h, 1);
    int left = (windowWidth - w) / 2;
    int top = (windowHeight - h) / 2;
    return Rect { left, top, left + w, top + h };
}

Point WindowToPicture(const Rect& area, int pictureWidth, int pictureHeight, int wx, int wy)
{
    // An empty area, as PictureArea gives without a back end, would otherwise divide by zero.
    int aw = std::max(area.right - area.left, 1);
    int ah = std::max(area.bottom - area.top, 1);
    int64_t px = (static_cast<int64_t>(wx) - area.left) * pictureWidth;
    int64_t py = (static_cast<int64_t>(wy) - area.top) * pictureHeight;
    // Floor division so points left of or above the picture stay outside it before the clamp.
    int64_t x = px >= 0 ? px / aw : -((-px + aw - 1) / aw);
    int64_t y = py >= 0 ? py / ah : -((-py + ah - 1) / ah);
    // The picture size must be at least 1 each way, or the clamp's upper bound falls below its
    // lower one. With the area 320 to 1600 and a 640 wide picture, window columns 960 and 961 both
    // give picture column 320.
    return Point { static_cast<int32_t>(std::clamp<int64_t>(x, 0, pictureWidth - 1)),
        static_cast<int32_t>(std::clamp<int64_t>(y, 0, pictureHeight - 1)) };
}

Point PictureToWindow(const Rect& area, int pictureWidth, int pictureHeight, Point p)
{
    int aw = area.right - area.left;
    int ah = area.bottom - area.top;
    // Doubling the coordinate and adding 1 aims at the pixel's centre without fractions. Picture
    // column 320 in an area from 320 to 1600 gives 320 + 641 * 1280 / 1280 = 961, which
    // WindowToPicture turns back into 320.
    return Point { area.left + static_cast<int32_t>((2 * static_cast<int64_t>(p.x) + 1) * aw / (2 * pictureWidth)),
        area.top + static_cast<int32_t>((2 * static_cast<int64_t>(p.y) + 1) * ah / (2 * pictureHeight)) };
}

} // namespace detail

bool StartVideo(VideoDriver driver)
{
    // The old back end goes first, so a failed start leaves none rather than the previous one.
    StopVideo();
    const char* forced = std::getenv("TM_VIDEO");
    // The environment is heeded only for Auto; a caller that names a driver gets that driver or a
    // failure.
    if (driver == VideoDriver::Auto && forced && std::strcmp(forced, "null") == 0)
        driver = VideoDriver::Null;
    if (driver != VideoDriver::Null)
        detail::backend = detail::CreateSdlVideo();
    if (!detail::backend) {
        // Only an explicit request for SDL fails here. Auto falls through to the null back end.
        if (driver == VideoDriver::Sdl) {
            DebugPrintf("StartVideo() - SDL video could not start\n");
            return false;
        }
        detail::backend = std::make_unique<detail::NullVideo>();
    }
    // A close request from an earlier session must not end the new one at its first pump.
    detail::quitRequested = false;
    detail::ResetInputState();
    return true;
}

void StopVideo()
{
    detail::backend.reset();
    detail::ResetInputState();
}

bool VideoStarted()
{
    return detail::backend != nullptr;
}

bool VideoIsNull()
{
    // Also true before any start; VideoStarted tells the two cases apart.
    return !detail::backend || detail::backend->Description() == "null";
}

std::string VideoDescription()
{
    return detail::backend ? detail::backend->Description() : "none";
}

bool OpenWindow(const char* title, int pictureWidth, int pictureHeight, bool fullDesktop)
{
    if (!detail::backend && !StartVideo())
        return false;
    // The same range as Surface::Create, so a size that passes here can also be held as a picture.
    if (pictureWidth < 1 || pictureHeight < 1 || pictureWidth > Surface::kMaxDimension
        || pictureHeight > Surface::kMaxDimension) {
        DebugPrintf("OpenWindow() - impossible picture size %dx%d\n", pictureWidth, pictureHeight);
        return false;
    }
    // Set before the window opens, and it stays set even if opening then fails.
    detail::SetPictureSize(pictureWidth, pictureHeight);
    return detail::backend->OpenWindow(title, pictureWidth, pictureHeight, fullDesktop);
}

void CloseWindow()
{
    if (detail::backend)
        detail::backend->CloseWindow();
}

bool WindowIsOpen()
{
    return detail::backend && detail::backend->WindowIsOpen();
}

bool Present(const Surface& picture)
{
    return detail::backend && detail::backend->Present(picture);
}

bool ReadWindowPicture(Surface& out)
{
    return detail::backend && detail::backend->ReadWindowPicture(out);
}

Rect PictureArea()
{
    return detail::backend ? detail::backend->PictureArea() : Rect {};
}

void LimitSoftwareRasterThreads()
{
    // The last argument of 0 leaves a value already in the environment alone.
    setenv("LP_NUM_THREADS", "4", 0);
}

bool PumpEvents()
{
    // The back end's events and the injections both fall between BeginPump and EndPump, so an
    // injected tap is held until the next pump just as a real one is. Injections are applied even
    // without a back end.
    detail::BeginPump();
    if (detail::backend)
        detail::backend->PumpEvents();
    detail::ApplyPendingInjections();
    detail::EndPump();
    return !detail::quitRequested;
}

bool PumpOneEvent()
{
    // One event at a time sees every press and release on its own; only taps held back by a full pump wait.
    detail::ApplyDeferredReleases();
    // Window events go before injections, so a caller that loops until false works through both.
    if (detail::backend && detail::backend->PumpOneEvent())
        return true;
    return detail::ApplyOnePendingInjection();
}

bool QuitRequested()
{
    return detail::quitRequested;
}

void SetFocusHandler(void (*handler)(bool active))
{
    detail::focusHandler = handler;
}

void ShowSystemCursor(bool show)
{
    if (detail::backend)
        detail::backend->ShowSystemCursor(show);
}

bool MakeGlContextCurrent()
{
    return detail::backend && detail::backend->MakeGlContextCurrent();
}

int MessageBox(const char* title, const char* text, MessageButtons buttons, int defaultAnswer)
{
    // Null strings are replaced because printing one with %s is undefined.
    DebugPrintf("%s: %s\n", title ? title : "", text ? text : "");
    int answer = defaultAnswer;
    // The back end's answer counts only when it reports that the box was shown.
    if (detail::backend && detail::backend->ShowMessageBox(title, text, buttons, defaultAnswer, answer))
        return answer;
    return defaultAnswer;
}

} // namespace platform
