/*
 * Starts the window, surfaces and 3D side from a settings file, runs the steps of a frame and
 * takes everything down again. A frame goes through Move, Render and Flip: Move steps the camera,
 * sky, sea and objects, Render draws the 3D view into backBuffer, and Flip finishes that picture,
 * copies it to primary and presents it. Layers above join in through two sets of hooks, whose
 * pointers are tested before each call. Init comes first, and at its end registers the engine in
 * boxEngine so that error boxes can draw over its picture; Release undoes that.
 */
#include "engine/VKTLIB.h"

#include "base/IniFile.h"
#include "engine/Bitmap.h"
#include "engine/ErrorScreen.h"
#include "engine/Input.h"
#include "engine/UiHost.h"
#include "platform/Fatal.h"
#include "platform/Log.h"
#include "platform/Video.h"
#include "scene/OCEAN.h"
#include "scene/PATHPLOTTER.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SKY.h"
#include "scene/SceneServices.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The engine whose screen shows the 3D layer's error box.
VKTLIB* boxEngine = nullptr;

void ShowEngineErrorBox(const char* text)
{
    ErrorScreen box;
    if (boxEngine && boxEngine->primary.IsValid())
        box.SetTarget(&boxEngine->primary);
    box.ShowMessage(text);
}

// The box of a fatal error: over the engine's picture once it shows one, else
// the window system's message box once video runs; before that the log line is all.
void ShowFatalErrorBox(const char* text)
{
    if (boxEngine && boxEngine->primary.IsValid())
        ShowEngineErrorBox(text);
    else if (platform::VideoStarted() && engine::Ui().messageBox)
        engine::Ui().messageBox(text, "Thalassomachia");
}

} // namespace

void InstallFatalErrorBox()
{
    platform::SetFatalErrorBox(ShowFatalErrorBox);
}

VKTLIB::VKTLIB() = default;

VKTLIB::~VKTLIB()
{
    Release();
}

void VKTLIB::Release()
{
    // Unhooked before the surfaces go, so that no later error box draws on a released primary. An
    // engine that is not the registered one leaves the registration alone.
    if (boxEngine == this) {
        boxEngine = nullptr;
        RMTEXTUREMANAGER::SetErrorBoxFunction(nullptr);
    }
    input.reset();
    engine3D.reset();
    backBuffer.Release();
    primary.Release();
    // Video a shutdown already stopped is not touched again at exit.
    if (videoStartedHere && platform::VideoStarted()) {
        platform::CloseWindow();
        platform::StopVideo();
    }
    // Release runs again from the destructor after an explicit call; with the flag cleared the
    // second run leaves the video alone.
    videoStartedHere = false;
}

void VKTLIB::ReadMovieFolder(INIFILE& ini)
{
    // The movie folder stands in the engine's own settings, group "VKTLIB", key "Movies".
    movieFolder[0] = 0;
    if (!ini.SelectGroup("VKTLIB")) {
        platform::DebugOutput("REGISTRY NOTE: Could not Open the Registry file!\n");
        return;
    }
    platform::DebugOutput("REGISTRY NOTE: Registry file is Opened!\n");
    std::string value;
    if (ini.GetString("Movies", value)) {
        platform::DebugOutput("REGISTRY NOTE: Registry file's Index was found!\n");
        // The text must leave room for its terminator, so 511 characters is the most that fits; a
        // longer path leaves movieFolder empty instead of cut short.
        if (value.size() < sizeof movieFolder) {
            std::memcpy(movieFolder, value.c_str(), value.size() + 1);
            platform::DebugOutput("REGISTRY NOTE: File name was found in the registry!\n");
        } else {
            platform::DebugOutput("REGISTRY NOTE: Could not find the file name!\n");
        }
    } else {
        platform::DebugOutput("REGISTRY NOTE: Could not find the Registry file!\n");
    }
    platform::DebugOutput("REGISTRY NOTE: Registry file is Closed!\n");
}

bool VKTLIB::Init(const char* iniPath)
{
    graphics = 0;
    cdrom[0] = 0;
    INIFILE ini(iniPath);
    ini.SelectGroup("VKTLIB");
    int value = 0;
    if (ini.GetInt("FULLSCREEN", value))
        fullScreen = value != 0;
    value = 0;
    if (ini.GetInt("HARDWARE", value))
        hardware = value != 0;
    ini.GetFloat("VIEWDISTANCE", viewDistance);
    // The sea plane is the view distance less 500 m across each way, the sky and moon stand at
    // fractions of it: a short or broken value would leave no sea (and a tile size of zero).
    if (!(viewDistance >= kLeastViewDistance && viewDistance <= kGreatestViewDistance)) {
        // The negated test also catches NaN, for which both comparisons are false.
        platform::DebugPrintf("WARNING: VKTLIB::Init() - VIEWDISTANCE %g in %s is out of range; %g is used\n",
            static_cast<double>(viewDistance), iniPath, static_cast<double>(kDefaultViewDistance));
        viewDistance = kDefaultViewDistance;
    }
    ini.GetFloat("FOV", fov);
    ini.GetInt("SCREENX", screenX);
    ini.GetInt("SCREENY", screenY);
    ini.GetInt("VIEWPORTLEFT", viewportRect.left);
    ini.GetInt("VIEWPORTTOP", viewportRect.top);
    ini.GetInt("VIEWPORTRIGHT", viewportRect.right);
    ini.GetInt("VIEWPORTBOTTOM", viewportRect.bottom);
    ini.GetString("CDROM", cdrom);
    ini.GetBool("SOUND", soundOn);
    ini.GetBool("GRAPHICS", graphics);
    ReadMovieFolder(ini);

    requestedView = viewportRect;

    // Device choice: there is one display, so the search always ends on the default device.
    if (hardware) {
        platform::DebugOutput("TMLOG: Enumerating 2D Hardware Devices\n");
        platform::DebugOutput("TMLOG: DDEnumCallback got a device: Primary Display Driver\n");
    }
    platform::DebugOutput("TMLOG: No 2D Hardware Device. Resorting to 2D HEL\n");
    if (!platform::VideoStarted()) {
        if (!platform::StartVideo()) {
            platform::DebugOutput("TMERR: Error in Creating HEL device!\n");
            return false;
        }
        // Noted only when this object started the video, since Release must not stop one that was
        // running before.
        videoStartedHere = true;
    }

    if (screenX < 1 || screenY < 1 || screenX > platform::Surface::kMaxDimension
        || screenY > platform::Surface::kMaxDimension) {
        platform::DebugPrintf("TMERR: Impossible screen size %dx%d in %s\n", screenX, screenY, iniPath);
        return false;
    }
    // When a step from here on fails, Init returns without closing anything; Release, called at
    // the latest by the destructor, takes down what was already made.
    if (!platform::OpenWindow("Thalassomachia", screenX, screenY, fullScreen != 0)) {
        platform::DebugOutput("TMERR: Could not open the window\n");
        return false;
    }
    if (!backBuffer.Create(screenX, screenY) || !primary.Create(screenX, screenY)) {
        platform::DebugOutput("TMERR: Could not create the back buffer\n");
        return false;
    }
    platform::DebugPrintf("TMLOG: Video %s, %dx%d%s\n", platform::VideoDescription().c_str(), screenX, screenY,
        fullScreen ? ", whole desktop" : "");
    // v refers to viewportRect itself, so the warning has to be printed before the rectangle is
    // replaced. On a 640x480 screen, 0,0,800,600 fails the test and becomes 0,0,640,480.
    const Rect& v = viewportRect;
    if (v.left < 0 || v.top < 0 || v.left >= v.right || v.top >= v.bottom || v.right > screenX || v.bottom > screenY) {
        platform::DebugPrintf("WARNING: VKTLIB::Init() - viewport %d,%d,%d,%d in %s does not fit the screen; the "
                              "whole screen is used\n",
            v.left, v.top, v.right, v.bottom, iniPath);
        viewportRect = Rect { 0, 0, screenX, screenY };
        requestedView = viewportRect;
    }
    Engine3DSettings settings;
    settings.screenX = screenX;
    settings.screenY = screenY;
    settings.viewport = viewportRect;
    settings.viewDistance = viewDistance;
    settings.fov = fov;
    settings.hardware = hardware != 0;
    settings.backend = platform::VideoIsNull() ? rm::BackendKind::Null : renderBackend;
    engine3D = std::make_unique<Engine3D>();
    if (!engine3D->Init(settings)) {
        platform::DebugOutput("TMERR: Could not create the 3D device\n");
        return false;
    }
    // Does nothing when no camera hook is set yet; SetCameraHooks then makes the camera later, so
    // the two calls may come in either order.
    MakeCamera();
    // Missing textures and bad models are shown in the error box on this screen.
    boxEngine = this;
    // boxEngine stays null until the 3D side works, so a fatal error earlier in Init does not try
    // to draw its box on primary.
    Services().errorBox = ShowEngineErrorBox;
    RMTEXTUREMANAGER::SetErrorBoxFunction(ShowEngineErrorBox);
    return true;
}

void VKTLIB::CreateInput()
{
    input = std::make_unique<INPUT>(this);
}

void VKTLIB::ResetScene()
{
    if (engine3D) {
        engine3D->ResetScene();
        MakeCamera();
    }
}

void VKTLIB::SetCameraHooks(const CameraHooks& hooks)
{
    cameraHooks = hooks;
    MakeCamera();
}

void VKTLIB::MakeCamera()
{
    if (!engine3D || !cameraHooks.makeCamera)
        return;
    if (rm::Frame* frame = cameraHooks.makeCamera())
        engine3D->SetCameraFrame(frame);
}

// Keeps the request in requestedView even when it is not applied: on a 640x480 screen a right edge
// of 800 leaves viewportRect and the 3D side as they were. An unchanged rectangle returns early,
// which spares the 3D side a needless call.
void VKTLIB::SetViewport(int left, int top, int right, int bottom)
{
    requestedView = Rect { left, top, right, bottom };
    if (left == viewportRect.left && top == viewportRect.top && right == viewportRect.right
        && bottom == viewportRect.bottom)
        return;
    if (right > screenX || bottom > screenY)
        return;
    viewportRect = requestedView;
    if (engine3D)
        engine3D->SetViewport(left, top, right, bottom);
}

void VKTLIB::RestoreSurfaces()
{
    // Pictures in main memory are never lost; the next flip repaints the window.
}

void VKTLIB::ClearZBuffer()
{
    if (engine3D)
        engine3D->ClearZBuffer();
}

// The camera steps first, then sky and sea, then the scene's objects. Of these steps a pause holds
// back just the clouds: the camera hook and MoveObjects still get the full dt.
void VKTLIB::Move(float dt)
{
    // The ticker step joins here when it arrives.
    if (engine3D && cameraHooks.update)
        cameraHooks.update(dt);
    // Both stay null without a battle hook, and the kind is checked before each cast because the
    // hook hands them over as plain SCENEOBJECT pointers.
    SCENEOBJECT* ocean = nullptr;
    SCENEOBJECT* sky = nullptr;
    bool night = false;
    if (flipHooks.battleWorld)
        flipHooks.battleWorld(ocean, sky, night);
    const bool paused = flipHooks.paused && flipHooks.paused();
    // Clouds drift by frame time, so their speed does not follow the frame rate.
    if (sky && sky->kind == SCENEOBJECT::kSky)
        static_cast<SKY*>(sky)->Update(paused ? 0.0f : dt);
    if (ocean && ocean->kind == SCENEOBJECT::kOcean)
        static_cast<OCEAN*>(ocean)->Update();
    if (engine3D)
        engine3D->MoveObjects(dt);
}

void VKTLIB::Render()
{
    if (!engine3D)
        return;
    SCENEOBJECT* ocean = nullptr;
    SCENEOBJECT* sky = nullptr;
    bool night = false;
    if (flipHooks.battleWorld)
        flipHooks.battleWorld(ocean, sky, night);
    if (cameraHooks.cullShipVisuals)
        cameraHooks.cullShipVisuals();
    engine3D->Render(ocean, sky, night, &backBuffer);
    // The turn plots' ribbons live for the frame that shows them; the next step makes new ones.
    DestroyAllPathPlotters();
}

// The order decides what ends up in the picture: popup first, cursor over it, then the screenshot,
// which therefore shows both, and last the copy to the screen. The cursor is left out while a
// battle runs to its end.
void VKTLIB::Flip(const Point* offset)
{
    (void)offset;
    if (flipHooks.reapSounds)
        flipHooks.reapSounds();
    if (engine3D && engine3D->device)
        engine3D->device->Update();
    if (flipHooks.updateGeneralPopup)
        flipHooks.updateGeneralPopup();
    if (input && !(flipHooks.runningToEnd && flipHooks.runningToEnd()))
        input->DrawCursor(false);
    ScreenShots& shots = GameScreenShots();
    if (shots.writer && shots.writer->request) {
        char name[32];
        std::snprintf(name, sizeof name, "ScreenShot%d.bmp", shots.counter);
        shots.writer->SetSurface(&backBuffer);
        shots.writer->Save(name);
        ++shots.counter;
    }
    // Copied, not swapped, so backBuffer keeps its picture for the next frame, while anything
    // drawn straight onto primary is overwritten.
    primary.BltFast(0, 0, backBuffer, nullptr);
    platform::Present(primary);
}

void VKTLIB::ShowPrimary()
{
    platform::Present(primary);
}

// out receives the new surface before the file is read, so a false return after that point still
// leaves a surface of the asked size in it. An impossible size leaves out untouched, and a null
// fileName asks for a surface without a picture.
bool VKTLIB::CreateSurfaceFromBMP(std::unique_ptr<platform::Surface>& out, int width, int height, const char* fileName)
{
    auto surface = std::make_unique<platform::Surface>();
    if (!surface->Create(width, height)) {
        platform::DebugPrintf("VKTLIB::CreateSurfaceFromBMP() - Impossible surface size %dx%d\n", width, height);
        return false;
    }
    out = std::move(surface);
    if (!fileName)
        return true;
    std::string name = BmpNameRule(fileName);
    if (name.empty())
        return false;
    return BMPToDirectDrawSurface(out.get(), name.c_str());
}

bool VKTLIB::LoadBMPSurface(std::unique_ptr<platform::Surface>& out, const char* fileName, int& width, int& height)
{
    std::string name = BmpNameRule(fileName);
    if (name.empty())
        return false;
    return BMPToDirectDrawSurface2(out, name.c_str(), width, height);
}

bool VKTLIB::FillSurface(platform::Surface* surface, uint16_t colour, const Rect* rect)
{
    return surface && surface->Fill(colour, rect);
}
