/*
 * Builds the 3D device, scene, camera and viewport, draws each frame through them and tears them
 * down again. Init comes first and publishes the objects through Services(); later changes of
 * scene, camera or viewport are published there too, so other code finds the current ones.
 * ResetScene and SetViewport both go through MakeViewport, which replaces the viewport rather than
 * altering it. Render draws one root after another into the same picture and then copies that
 * picture to the back buffer.
 */
#include "engine/Engine3D.h"

#include "base/Units.h"
#include "platform/Log.h"
#include "scene/PATHPLOTTER.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SPATIALOBJECT.h"
#include "scene/SceneServices.h"

#include <cmath>

// Services() is emptied only while it still names this object's scene, so entries published by
// another engine are left alone. The device goes last because the viewport and the texture manager
// were made from it.
Engine3D::~Engine3D()
{
    if (Services().scene == scene) {
        Services() = SceneServices {};
        // Models made from now on have no device to draw on.
        SetPartModelMaker(nullptr);
    }
    delete scene;
    if (textureManager)
        textureManager->Reset();
    delete textureManager;
    rm::SafeRelease(viewport);
    rm::SafeRelease(cameraFrame);
    rm::SafeRelease(skyRoot);
    rm::SafeRelease(device);
}

bool Engine3D::Init(const Engine3DSettings& s)
{
    screenX = s.screenX;
    screenY = s.screenY;
    viewportRect = s.viewport;
    requestedView = s.viewport;
    viewDistance = s.viewDistance;
    fov = s.fov;
    device = rm::Device::Create(screenX, screenY, s.backend);
    if (!device) {
        platform::DebugPrintf("TMERR: Engine3D::Init() - could not create the 3D device (%d x %d)\n", screenX, screenY);
        return false;
    }
    device->SetTextureFilter(s.hardware ? rm::TextureFilter::MipLinear : rm::TextureFilter::Nearest);
    device->SetBlendedTransparency(true);
    device->SetDither(false);
    scene = new SCENE;
    cameraFrame = rm::Frame::Create(scene->objectFrame);
    ownCamera = true;
    // The back plane lies a thousandth beyond the view distance, 10010 for 10000, so a point
    // exactly at the view distance is still in front of it. On failure the objects made so far
    // stay for the destructor to release.
    if (!MakeViewport(viewDistance + viewDistance / 1000.0f, true)) {
        platform::DebugPrintf("TMERR: Engine3D::Init() - could not create the viewport (%d, %d, %d, %d)\n",
            viewportRect.left, viewportRect.top, viewportRect.right, viewportRect.bottom);
        return false;
    }
    textureManager = new RMTEXTUREMANAGER(device);
    textureManager->EnumTextureFormats(device);
    textureManager->AddSearchPath("Textures");
    textureManager->AddSearchPath("Textures\\Software");
    SceneServices& services = Services();
    services.textureManager = textureManager;
    services.device = device;
    services.viewport = viewport;
    services.camera = cameraFrame;
    services.scene = scene;
    services.viewDistance = viewDistance;
    // Ships' models are drawn from now on.
    SetPartModelMaker(MakeSpatialObject);
    return true;
}

// The old viewport is released before the new one is created, so after a failure viewport is null;
// Render, ClearZBuffer and SetCameraFrame test for that.
bool Engine3D::MakeViewport(float back, bool setField)
{
    rm::SafeRelease(viewport);
    viewport = rm::Viewport::Create(device, cameraFrame, viewportRect.left, viewportRect.top,
        viewportRect.right - viewportRect.left, viewportRect.bottom - viewportRect.top);
    if (!viewport)
        return false;
    viewport->SetBack(back);
    viewport->SetFront(1.0f);
    // The field is the tangent of half the angle: 60 degrees gives tan(30), about 0.577.
    if (setField)
        viewport->SetField(std::tan(fov / 2.0f * kRadiansPerDegree));
    Services().viewport = viewport;
    return true;
}

void Engine3D::SetCameraFrame(rm::Frame* frame)
{
    if (!frame || frame == cameraFrame)
        return;
    // The new frame is referenced before the old one is released, in case the old one was all that
    // kept it alive.
    frame->AddRef();
    // Only a camera frame made by Init is taken out of its parent; one passed in from outside
    // stays where its owner put it.
    if (ownCamera && cameraFrame && cameraFrame->GetParent())
        cameraFrame->GetParent()->DeleteChild(cameraFrame);
    rm::SafeRelease(cameraFrame);
    cameraFrame = frame;
    ownCamera = false;
    if (viewport)
        viewport->SetCamera(frame);
    Services().camera = frame;
}

bool Engine3D::ResetScene()
{
    // Plot ribbons belong to the step that made them, never to the next scene.
    DestroyAllPathPlotters();
    SCENE* old = scene;
    scene = new SCENE;
    // The objects and the own camera have to leave the old scene before it is deleted below. A
    // camera set through SetCameraFrame is not moved here.
    if (old) {
        scene->TakeOverObjects(*old);
        if (ownCamera && cameraFrame && cameraFrame->GetParent() == old->objectFrame)
            old->objectFrame->DeleteChild(cameraFrame);
    }
    if (ownCamera && cameraFrame)
        scene->objectFrame->AddChild(cameraFrame);
    delete old;
    Services().scene = scene;
    return MakeViewport(viewDistance + viewDistance / 1000.0f, true);
}

bool Engine3D::SetViewport(int left, int top, int right, int bottom)
{
    requestedView = { left, top, right, bottom };
    if (left == viewportRect.left && top == viewportRect.top && right == viewportRect.right
        && bottom == viewportRect.bottom)
        return true;
    // Only the right and bottom edges are tested: on a 640 wide screen 640 passes and 641 is
    // refused. requestedView keeps the refused rectangle, while viewportRect stays as it was.
    if (right > screenX || bottom > screenY)
        return false;
    Rect previous = viewportRect;
    viewportRect = requestedView;
    // If the new viewport cannot be made, the previous rectangle gets one again, because
    // MakeViewport has already released the old viewport.
    if (!MakeViewport(viewDistance, false)) {
        viewportRect = previous;
        MakeViewport(viewDistance, false);
        return false;
    }
    return true;
}

void Engine3D::ClearZBuffer()
{
    if (viewport)
        viewport->Clear();
}

void Engine3D::MoveObjects(float dt)
{
    if (scene)
        scene->objectFrame->Move(dt);
}

void Engine3D::Render(SCENEOBJECT* ocean, SCENEOBJECT* sky, bool night, platform::Surface* backBuffer)
{
    if (!viewport || !scene)
        return;
    if (!skyRoot)
        skyRoot = rm::Frame::Create(nullptr);
    if (ocean && ocean->frame) {
        rm::FogSettings fog;
        fog.enabled = true;
        fog.color = night ? 0 : (192u << 16 | 224u << 8 | 240u);
        // With a view distance of 10000 the fog runs from 8000 to 9000 and so ends before the back
        // plane.
        fog.start = 8000.0f;
        fog.end = viewDistance * 0.9f;
        fog.density = 0.5f;
        ocean->frame->SetFog(fog);
    }
    if (sky && sky->frame) {
        // The sky hangs under its root for this one call only, so the root is empty again for the
        // next frame's sky.
        skyRoot->AddChild(sky->frame);
        viewport->Render(skyRoot);
        skyRoot->DeleteChild(sky->frame);
    }
    if (ocean && ocean->frame) {
        viewport->Render(ocean->frame);
        // Sky and sea fill most of the picture: the driver's threads draw them while the ships are prepared.
        device->Flush();
    }
    if (!viewport->Render(scene->waveFrame))
        platform::DebugOutput("Render() - Rendering wave frame returned an error.\n");
    if (!viewport->Render(scene->wakeFrame))
        platform::DebugOutput("Render() - Rendering wake frame returned an error.\n");
    viewport->Render(scene->objectFrame);
    viewport->Render(scene->decalFrame);
    if (backBuffer && backBuffer->Pixels() && backBuffer->Width() >= viewportRect.right
        && backBuffer->Height() >= viewportRect.bottom) {
        device->ReadBack(backBuffer->Pixels(), backBuffer->Pitch(), viewportRect);
    }
}

bool Engine3D::ReadBack(uint16_t* pixels, int pitchBytes)
{
    return device && device->ReadBack(pixels, pitchBytes, viewportRect);
}
