#pragma once
// The engine object: the window, the back buffer every picture is drawn into,
// the shown picture (the primary), the input object, the settings of
// "Ini\VktLib.ini" and the view rectangle of the 3D view. One exists, inside
// the game object.

#include "engine/Engine3D.h"
#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>
#include <memory>

class INIFILE;
class INPUT;
class SCENEOBJECT;

// What the frame cycle asks of subsystems above the engine (sound upkeep,
// the general popup, the battle state's run-to-end flag and its 3D world);
// each may be left null.
struct FlipHooks {
    void (*reapSounds)() = nullptr;
    void (*updateGeneralPopup)() = nullptr;
    bool (*runningToEnd)() = nullptr;
    void (*battleWorld)(SCENEOBJECT*& ocean, SCENEOBJECT*& sky, bool& night) = nullptr;
    // The battle's pause: the clouds stand still.
    bool (*paused)() = nullptr;
};

// The camera of the 3D view, made by the layer above that owns it: a new one
// with every scene (the previous one is deleted first; the frame it returns
// carries the viewport), its step in each frame's move and its culling before
// each render.
struct CameraHooks {
    rm::Frame* (*makeCamera)() = nullptr;
    void (*update)(float dt) = nullptr;
    void (*cullShipVisuals)() = nullptr;
};

class VKTLIB {
public:
    VKTLIB();
    virtual ~VKTLIB();
    VKTLIB(const VKTLIB&) = delete;
    VKTLIB& operator=(const VKTLIB&) = delete;

    // Reads the settings, starts the video (the null back end when no display
    // can be opened), opens the window and makes the back buffer. False after
    // a "TMERR: " line when the engine cannot run; start-up then ends the
    // program with a failure code.
    bool Init(const char* iniPath);
    // Lets go of input, the 3D device, the surfaces and the video it started.
    // The program calls it before main returns: the GL driver's own statics
    // are gone by the time the destructors of statics run.
    void Release();
    void CreateInput();
    void ResetScene();
    void SetViewport(int left, int top, int right, int bottom);
    void RestoreSurfaces();

    void ClearZBuffer();
    void Move(float dt);
    void Render();
    // Finishes a frame: hooks, software cursor, screenshot, then shows the back
    // buffer. The offset is kept for the callers' sake; the picture always
    // fills the window's picture area.
    void Flip(const Point* offset = nullptr);
    void StopFade() { fadeActive = 0; }
    void SetFadeFactor(float factor) { fadeFactor = factor; }

    // Shows the primary as it is now (after drawing straight onto it).
    void ShowPrimary();

    bool CreateSurfaceFromBMP(std::unique_ptr<platform::Surface>& out, int width, int height, const char* fileName);
    bool LoadBMPSurface(std::unique_ptr<platform::Surface>& out, const char* fileName, int& width, int& height);
    bool FillSurface(platform::Surface* surface, uint16_t colour, const Rect* rect);

    void SetFlipHooks(const FlipHooks& hooks) { flipHooks = hooks; }
    // Makes the camera at once when the 3D side exists, and with every scene from then on.
    void SetCameraHooks(const CameraHooks& hooks);

    // Every 2D and 3D picture is drawn here; it keeps its content between frames.
    platform::Surface backBuffer;
    // The picture on the screen: the back buffer of the last flip plus
    // whatever was drawn straight onto it since.
    platform::Surface primary;
    std::unique_ptr<INPUT> input;

    int32_t screenX = 0;
    int32_t screenY = 0;
    Rect viewportRect;
    uint8_t hardware = 0;
    uint8_t fullScreen = 0;
    // VIEWDISTANCE outside these bounds (or missing) gives the default.
    static constexpr float kLeastViewDistance = 1000.0f;
    static constexpr float kGreatestViewDistance = 100000.0f;
    static constexpr float kDefaultViewDistance = 20000.0f;
    float viewDistance = 0.0f;
    float fov = 0.0f;
    char cdrom[128] = {};
    char movieFolder[512] = {};
    uint8_t graphics = 0;
    // The sound system's on switch (SOUND; on when absent).
    uint8_t soundOn = 1;
    Rect requestedView;
    // The 3D side: device, viewport, scene and texture cache. The back end is
    // chosen before Init (GL when it can be had; tests pick the null one).
    std::unique_ptr<Engine3D> engine3D;
    rm::BackendKind renderBackend = rm::BackendKind::Automatic;
    float fadeFactor = 1.0f;
    uint8_t fadeActive = 0;
    // The 3D view's size, stored by the battle runner; nothing reads it.
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;

private:
    void ReadMovieFolder(INIFILE& ini);

    void MakeCamera();

    FlipHooks flipHooks;
    CameraHooks cameraHooks;
    bool videoStartedHere = false;
};

// Puts up the UI kit's box for platform::FatalError: the error box over the
// picture of the engine once Init has made one, the window system's message
// box when only video runs.
void InstallFatalErrorBox();
