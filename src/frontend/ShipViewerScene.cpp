// The ship viewer's 3D side: its own small scene (sky, sea, moon, two lights)
// in place of the battle's, the model sailing at 20 knots, and the engine's
// camera on an orbit around it. Everything borrowed from the engine and the
// battle world is put back as it was found when the viewer ends.
#include "battle/GameWorld.h"
#include "battleview/Camera.h"
#include "engine/VKTLIB.h"
#include "frontend/ShipViewer.h"
#include "scene/DamageEffects.h"
#include "scene/FunnelSmoke.h"
#include "scene/LIGHT.h"
#include "scene/OCEAN.h"
#include "scene/SCENE.h"
#include "scene/SKY.h"
#include "scene/SceneServices.h"
#include "scene/WAKE.h"
#include "ships/Ship.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace shipviewer {
namespace {

// Pi / 180, for the sine and cosine calls; the state and the camera pose keep degrees.
constexpr float kRadiansPerDegree = 0.017453292f;
// Metres a second: 20 x 0.5144445.
constexpr float kTwentyKnots = 10.288889f;
constexpr float kKnotsToMs = 0.5144445f;
constexpr float kRollRate = 300.0f;
// The same band, y 28 to 240, that the profile mode fills and clips its picture to.
const Rect kViewBand { 0, 28, 640, 240 };

// The camera fields the viewer's frames overwrite.
struct CameraPoseSaved {
    CameraViewPoint fixedView;
    float roll = 0.0f;
    Vec3 position;
    float pitch = 0.0f;
    float heading = 0.0f;
    Vec3 lookAt;
    float clock = 0.0f;
    float glideTime = 0.0f;
    uint8_t gliding = 0;
    uint8_t navPlotArmed = 0, torpedoPlotArmed = 0, navPlotCalled = 0, torpedoPlotCalled = 0;
};

// What the viewer takes from the engine and the battle world, to be put back.
struct Borrowed {
    // Kept until the very end of EndScene, because Side and InstallScene find the engine through
    // it.
    VKTLIB* engine = nullptr;
    // The engine and the scene services each name a scene of their own; the two may differ, so
    // both are kept.
    SCENE* scene = nullptr;
    SCENE* servicesScene = nullptr;
    // Held with an extra reference from BeginScene to EndScene.
    rm::Viewport* viewport = nullptr;
    Rect engineRect, engineRequested, sideRect, sideRequested;
    LIGHT* sun = nullptr;
    LIGHT* ambient = nullptr;
    MOON* moon = nullptr;
    Vec3 cameraPosition;
    DamageEffectLists effects;
    CAMERA* camera = nullptr;
    rm::Frame* eye = nullptr;
    rm::Frame* cameraParent = nullptr;
    CameraPoseSaved cameraPose;
};

// The plain pointers are deleted by hand in EndScene. Sky, ocean and moon stay null when there is
// no texture manager, so each use tests them.
struct Own {
    SCENE* scene = nullptr;
    SKY* sky = nullptr;
    OCEAN* ocean = nullptr;
    MOON* moon = nullptr;
    LIGHT* sun = nullptr;
    LIGHT* ambient = nullptr;
    std::unique_ptr<Ship> ship;
};

// True from BeginScene to EndScene. The entry points test it or the ship pointer, which makes them
// do nothing without a 3D engine.
bool active = false;
Borrowed borrowed;
Own own;

// The field list here, in RestoreCameraPose and in CameraPoseSaved must stay the same; a field
// left out of one would not come back after the viewer.
CameraPoseSaved SaveCameraPose(const CAMERA& c)
{
    CameraPoseSaved s;
    s.fixedView = c.fixedView;
    s.roll = c.roll;
    s.position = c.position;
    s.pitch = c.pitch;
    s.heading = c.heading;
    s.lookAt = c.lookAt;
    s.clock = c.clock;
    s.glideTime = c.glideTime;
    s.gliding = c.gliding;
    s.navPlotArmed = c.navPlotArmed;
    s.torpedoPlotArmed = c.torpedoPlotArmed;
    s.navPlotCalled = c.navPlotCalled;
    s.torpedoPlotCalled = c.torpedoPlotCalled;
    return s;
}

void RestoreCameraPose(CAMERA& c, const CameraPoseSaved& s)
{
    c.fixedView = s.fixedView;
    c.roll = s.roll;
    c.position = s.position;
    c.pitch = s.pitch;
    c.heading = s.heading;
    c.lookAt = s.lookAt;
    c.clock = s.clock;
    c.glideTime = s.glideTime;
    c.gliding = s.gliding;
    c.navPlotArmed = s.navPlotArmed;
    c.torpedoPlotArmed = s.torpedoPlotArmed;
    c.navPlotCalled = s.navPlotCalled;
    c.torpedoPlotCalled = s.torpedoPlotCalled;
}

// Null before BeginScene has recorded the engine and after EndScene has cleared the record.
Engine3D* Side()
{
    return borrowed.engine ? borrowed.engine->engine3D.get() : nullptr;
}

// The scene objects and models are filed in whichever scene the engine and the services name.
void InstallScene(SCENE* scene, SCENE* servicesScene)
{
    // BeginScene passes the viewer's scene twice; EndScene passes the pair it found.
    if (Engine3D* side = Side())
        side->scene = scene;
    Services().scene = servicesScene;
}

// The viewer's effect pools in the battle world: made at set-up, deleted at teardown.
void BuildPools()
{
    // Each slot is deleted before it is filled, so a leftover effect is not leaked; deleting an
    // empty slot does nothing.
    GameWorld& w = World();
    for (MUZZLEFLASH*& flash : w.viewerCannonFire) {
        delete flash;
        flash = new MUZZLEFLASH();
        flash->Init(0);
    }
    w.viewerCannonFireCount = 0;
    w.viewerSinkCount = 0;
    for (SINKEFFECT*& sink : w.viewerSinks) {
        delete sink;
        sink = new SINKEFFECT();
        sink->Initialize();
    }
    w.viewerDestroyedTurretCount = 0;
    for (DestroyedTurret*& turret : w.viewerDestroyedTurrets) {
        delete turret;
        turret = new DestroyedTurret();
    }
}

// The slots are set to null as well, because the next BuildPools deletes whatever they hold.
void DestroyPools()
{
    GameWorld& w = World();
    for (MUZZLEFLASH*& flash : w.viewerCannonFire) {
        delete flash;
        flash = nullptr;
    }
    for (SINKEFFECT*& sink : w.viewerSinks) {
        delete sink;
        sink = nullptr;
    }
    for (DestroyedTurret*& turret : w.viewerDestroyedTurrets) {
        delete turret;
        turret = nullptr;
    }
    w.viewerCannonFireCount = 0;
    w.viewerSinkCount = 0;
    w.viewerDestroyedTurretCount = 0;
}

// Every part of every level of detail whose name is the given one.
void ShowNamedParts(Ship& ship, const char* name, bool shown)
{
    // Levels of detail may be missing, and several parts may bear the name, so the search goes on
    // after a match.
    for (PartModel* model : ship.lods) {
        if (!model)
            continue;
        for (int i = 0; i < model->PartCount(); ++i) {
            if (model->PartName(i) != name)
                continue;
            if (shown)
                model->ShowPart(i);
            else
                model->HidePart(i);
        }
    }
}

// The damage parts of the hull's sides and deck, the ones a battle shows as the hull takes hits.
void ShowHullDamageParts(Ship& ship, bool shown)
{
    static const int kHullGroups[3] = { 0, 1, 7 };
    for (int g : kHullGroups) {
        for (int l = 0; l < kDamageLetters; ++l) {
            // A negative number marks a letter for which the group has no damage part.
            const int part = ship.damagePart[g][l];
            if (part < 0)
                continue;
            for (PartModel* model : ship.lods) {
                // One part number serves all levels, but a coarser level may have fewer parts, so
                // the number is checked against each.
                if (!model || part >= model->PartCount())
                    continue;
                if (shown)
                    model->ShowPart(part);
                else
                    model->HidePart(part);
            }
        }
    }
}

// Runs before the model is reset, both when it is rebuilt and when the viewer ends, so that no
// effect outlives the ship it was made for.
void EmptyViewerEffects()
{
    GameWorld& w = World();
    w.DeleteAllHitExplosions(true);
    w.ResetSinks(true);
    w.DeleteAllFires(true);
    w.ResetCannonFire(true);
    w.DeleteAllBlackSmoke(true);
    w.ResetDestroyedTurrets(true);
}

} // namespace

// Turns the orbit into a place and a view direction. With azimuth 90, elevation 30 and distance
// 250 the height is 125 and the level distance about 216.5, so the camera stands 216.5 along x
// from the model, pitched -30 and heading 270. The height is measured from sea level and takes
// nothing from the root's y.
CameraPose OrbitPose(float azimuth, float elevation, float distance, const Vec3& modelRoot)
{
    const float e = elevation * kRadiansPerDegree;
    const float a = azimuth * kRadiansPerDegree;
    const float h = std::sin(e) * distance;
    // Past 90 degrees the cosine is negative, which carries the camera over the top to the far
    // side; StepRoll then turns the picture upright.
    const float r = std::cos(e) * distance;
    CameraPose pose;
    // The unit vector of heading 0 turned about the vertical by the azimuth.
    pose.position = Vec3 { std::sin(a) * r + modelRoot.x, h, std::cos(a) * r + modelRoot.z };
    pose.pitch = -elevation;
    // A negative azimuth must still give a heading within one turn.
    float yaw = std::fmod(azimuth + 180.0f, 360.0f);
    // The remainder keeps the sign of its input: an azimuth of -200 gives -20, which becomes 340.
    if (yaw < 0.0f)
        yaw += 360.0f;
    pose.yaw = yaw;
    return pose;
}

// Moves the roll by one frame and stops exactly at 0 or 180. At 300 degrees a second, 170 after
// 0.05 seconds would be 185 and is held at 180; the full half turn takes 0.6 seconds.
float StepRoll(float roll, float elevation, float frameTime)
{
    if (elevation >= 90.0f && roll < 180.0f)
        return std::min(180.0f, roll + kRollRate * frameTime);
    if (elevation < 90.0f && roll > 0.0f)
        return std::max(0.0f, roll - kRollRate * frameTime);
    return roll;
}

float ClampDistance(float distance, float modelRadius)
{
    // A radius of 100 keeps the camera at least 120 away. The clamp needs this bound to be no
    // greater than kFarthestDistance, so the radius may be at most 1980.
    const float nearest = std::max(0.0f, modelRadius) + kNearestMargin;
    return std::clamp(distance, nearest, kFarthestDistance);
}

bool SceneActive()
{
    return active;
}

Ship* ViewerShip()
{
    return own.ship.get();
}

// Half the diagonal of the upright box around the eight placed corners of the finest level: a box
// of 240 by 40 by 30 gives about 122.6. Without a model it is 0, which leaves only the margin as
// the near bound.
float ModelRadius()
{
    Ship* ship = own.ship.get();
    if (!ship || !ship->lods[0])
        return 0.0f;
    const Vec3* box = ship->lods[0]->PlacedBox();
    Vec3 least = box[0], greatest = box[0];
    for (int i = 1; i < 8; ++i) {
        least = Vec3 { std::min(least.x, box[i].x), std::min(least.y, box[i].y), std::min(least.z, box[i].z) };
        greatest
            = Vec3 { std::max(greatest.x, box[i].x), std::max(greatest.y, box[i].y), std::max(greatest.z, box[i].z) };
    }
    const Vec3 d { greatest.x - least.x, greatest.y - least.y, greatest.z - least.z };
    const float radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 2.0f;
    // A model without meshes has no box: its hull length still bounds the approach.
    return radius > 0.0f ? radius : ship->length / 2.0f;
}

// Records each borrowed thing before replacing it, since EndScene has no other source for the old
// values. Without a 3D engine it returns with nothing changed, and the later scene calls do
// nothing.
void BeginScene(VKTLIB* engine)
{
    if (active || !engine || !engine->engine3D)
        return;
    active = true;
    borrowed = Borrowed {};
    // Set before InstallScene, which reaches the 3D side through this field.
    borrowed.engine = engine;
    Engine3D& side = *engine->engine3D;
    GameWorld& w = World();

    own.ship = std::make_unique<Ship>();
    BuildPools();

    // Fires, smoke and hit bursts made from here on are the viewer's own.
    borrowed.effects = SetDamageEffectListsAside();
    borrowed.camera = CameraListHead();
    if (CAMERA* camera = borrowed.camera) {
        // Saved before the camera enters the viewer, so that the pose kept is the battle's.
        borrowed.cameraPose = SaveCameraPose(*camera);
        camera->EnterShipViewer();
        camera->gliding = 0;
    }

    borrowed.scene = side.scene;
    borrowed.servicesScene = Services().scene;
    own.scene = new SCENE;
    InstallScene(own.scene, own.scene);
    // The eye hangs in the scene it shows, so that only this scene's lights light the sea and sky.
    borrowed.eye = borrowed.camera ? borrowed.camera->Frame() : side.cameraFrame;
    if (borrowed.eye) {
        // The old parent is read before AddChild hangs the eye under the new one.
        borrowed.cameraParent = borrowed.eye->GetParent();
        own.scene->objectFrame->AddChild(borrowed.eye);
    }

    borrowed.viewport = side.viewport;
    // Keeps the found viewport alive while the engine uses the one for the band.
    if (borrowed.viewport)
        borrowed.viewport->AddRef();
    // All four rectangles are copied before SetViewport, which sets up the view for the band.
    borrowed.engineRect = engine->viewportRect;
    borrowed.engineRequested = engine->requestedView;
    borrowed.sideRect = side.viewportRect;
    borrowed.sideRequested = side.requestedView;
    engine->SetViewport(kViewBand.left, kViewBand.top, kViewBand.right, kViewBand.bottom);

    // Without a texture manager there is no sky, sea or moon; the model and the lights are still
    // set up.
    if (Services().textureManager) {
        own.sky = new SKY();
        own.ocean = new OCEAN(1.0f);
        own.moon = new MOON();
        // The battle's sea carries the sea-texture choice.
        own.ocean->SetOcean(w.ocean ? w.ocean->textured : 1);
    }

    borrowed.sun = w.sunLight;
    borrowed.ambient = w.ambientLight;
    borrowed.moon = w.moon;
    borrowed.cameraPosition = w.cameraPosition;
    own.ambient = new LIGHT(0, 128, 128, 128);
    own.sun = new LIGHT(3, 128, 128, 128);
    // A fixed direction to start with; SceneFrame hands this light to SetTimeOfDay each frame.
    own.sun->lightYaw = 90.0f;
    own.sun->lightPitch = -30.0f;
    own.sun->Update();
    // The world's slots point at the viewer's lights until EndScene, which must put the old ones
    // back.
    w.ambientLight = own.ambient;
    w.sunLight = own.sun;
    // The camera keeps the moon of the world's slot over its eye.
    w.moon = own.moon;

    ViewerState().hour = 11;
    if (own.moon)
        own.moon->SetPhase(0);
    if (own.sky)
        own.scene->AddObject(own.sky);
    if (own.ocean)
        own.scene->AddObject(own.ocean);
    own.scene->AddObject(own.sun);
    own.scene->AddObject(own.ambient);
    if (own.ocean)
        own.ocean->Update();
    if (own.sky)
        own.sky->Update(0.5f);
    if (borrowed.camera)
        borrowed.camera->Update(0.5f);
}

// Undoes BeginScene in an order that matters: the viewer's objects leave the scene, the effects
// and the model go, the borrowed lists and scene return, and only then is the viewer's scene
// deleted. A second call, or one without a scene, does nothing.
void EndScene()
{
    if (!active)
        return;
    VKTLIB* engine = borrowed.engine;
    Engine3D* side = Side();
    GameWorld& w = World();

    // Taken out of the scene before they are deleted further down. The moon is absent because it
    // was never added to the scene.
    for (SCENEOBJECT* o : { static_cast<SCENEOBJECT*>(own.sky), static_cast<SCENEOBJECT*>(own.ocean),
             static_cast<SCENEOBJECT*>(own.sun), static_cast<SCENEOBJECT*>(own.ambient) })
        if (o)
            own.scene->RemoveObject(o);

    // The viewport found, whatever the map flag says: a battle with its panel shown had 640 x 320.
    if (side) {
        rm::Viewport* made = side->viewport;
        // The reference taken in BeginScene passes back to the engine here. If the viewport is
        // still the same object, that extra reference is dropped instead.
        side->viewport = borrowed.viewport;
        if (made != borrowed.viewport)
            rm::SafeRelease(made);
        else if (made)
            made->Release();
        side->viewportRect = borrowed.sideRect;
        side->requestedView = borrowed.sideRequested;
        Services().viewport = side->viewport;
    }
    // The rectangles are assigned directly, as a call to SetViewport would work on the viewport
    // just put back.
    engine->viewportRect = borrowed.engineRect;
    engine->requestedView = borrowed.engineRequested;

    // The model and the viewer's effects go while their frames still hang in the viewer's scene.
    EmptyViewerEffects();
    if (own.ship)
        own.ship->Reset();
    own.ship.reset();
    DestroyPools();
    // These empty the lists now in force, which are the viewer's. They must come before the
    // battle's lists are put back, or the battle's effects would be destroyed.
    DestroyAllExplosions();
    DestroyAllHitExplosions();
    DestroyAllBlackSmoke();
    PutDamageEffectListsBack(borrowed.effects);

    delete own.sky;
    delete own.ocean;
    delete own.moon;
    // The eye must leave the viewer's scene before that scene is deleted. It goes back to its old
    // parent, or is just detached if it had none; an eye that hangs elsewhere by now is left
    // alone.
    if (rm::Frame* eye = borrowed.eye; eye && eye->GetParent() == own.scene->objectFrame) {
        if (borrowed.cameraParent)
            borrowed.cameraParent->AddChild(eye);
        else
            own.scene->objectFrame->DeleteChild(eye);
    }
    // Before the delete, so that neither the engine nor the services name a scene that is gone.
    InstallScene(borrowed.scene, borrowed.servicesScene);
    delete own.scene;

    if (CAMERA* camera = borrowed.camera) {
        camera->LeaveShipViewer();
        // After LeaveShipViewer, so that the saved pose has the last word.
        RestoreCameraPose(*camera, borrowed.cameraPose);
    }

    delete own.sun;
    delete own.ambient;
    w.sunLight = borrowed.sun;
    w.ambientLight = borrowed.ambient;
    w.moon = borrowed.moon;
    w.cameraPosition = borrowed.cameraPosition;
    // Clears the deleted pointers and the old records, so the next BeginScene starts from nothing.
    own = Own {};
    borrowed = Borrowed {};
    active = false;
}

// The old model and its effects go first in either mode. A new one is built only in the 3D mode
// with a valid class; otherwise the ship stays empty, and SceneFrame draws the sea and sky alone.
void RebuildModel()
{
    if (!active)
        return;
    EmptyViewerEffects();
    Ship& ship = *own.ship;
    ship.Reset();
    State& s = ViewerState();
    const GameWorld& w = World();
    if (s.profileMode || s.classIndex < 0 || s.classIndex >= w.shipClassCount)
        return;
    const ShipClassData& c = w.shipClasses[s.classIndex];
    // The scheme is fixed here, so a change of camouflage needs a rebuild. When the class cannot
    // be set up, the ship is left without a model.
    if (!ship.SetupFromClass(true, own.sun, c.displayName, s.camouflage))
        return;
    ship.side = -1;
    ship.index = -1;
    ship.inUse = 1;
    ship.visible = 1;
    PartModel* model = ship.GetCurrentLOD();
    model->SetPartYaw(0, 0.0f);
    model->SetRootPosition(Vec3 { 0.0f, 0.0f, 0.0f });
    model->Update();
    GetScene()->AddObject(model);
    // Hidden first, whatever the model file shows, then shown again below if the toggle is on.
    ShowNamedParts(ship, "FrontWake", false);
    ship.wake = new WAKE();
    ship.wake->Init(kTwentyKnots);
    // The same speed the wake was started with, so the wake fits the ship's motion.
    ship.speed = kTwentyKnots;
    if (s.frontWakeOn)
        ShowNamedParts(ship, "FrontWake", true);
    if (s.funnelSmokeOn) {
        for (FUNNELSMOKE* f : ship.funnelSmoke)
            if (f)
                f->Reset();
    }
    // A new model shows the hull damage the toggle asks for.
    if (s.hullDamageOn)
        ShowHullDamageParts(ship, true);
    // The orbit is kept from the last class, but a larger ship may need more room: from 60 units,
    // a model of radius 120 pushes the camera out to 140.
    s.cameraDistance = ClampDistance(s.cameraDistance, ModelRadius());
}

// Switching on restarts each funnel's smoke; switching off hides it. Funnels without smoke are
// empty slots.
void ApplyFunnelSmoke()
{
    Ship* ship = own.ship.get();
    if (!ship)
        return;
    for (FUNNELSMOKE* f : ship->funnelSmoke) {
        if (!f)
            continue;
        if (ViewerState().funnelSmokeOn)
            f->Reset();
        else
            f->HideAll(0);
    }
}

void ApplyHullDamage()
{
    if (Ship* ship = own.ship.get())
        ShowHullDamageParts(*ship, ViewerState().hullDamageOn);
}

void ApplyFrontWake()
{
    if (Ship* ship = own.ship.get())
        ShowNamedParts(*ship, "FrontWake", ViewerState().frontWakeOn);
}

// Sets the light and weather, moves the ship, places the camera by the ship's new position, then
// renders. It relies on the caller having cleared the surface.
void SceneFrame(float dt, platform::Surface& back)
{
    Engine3D* side = Side();
    if (!active || !side)
        return;
    State& s = ViewerState();
    // Done every frame, so a new hour or weather type needs no call of its own to take effect.
    own.scene->SetTimeOfDay(s.hour, 0, own.ocean, own.sky, own.sun, own.ambient, own.moon, s.weatherType);
    if (own.sky)
        own.sky->Update(dt);
    if (own.ocean)
        own.ocean->Update();

    Ship& ship = *own.ship;
    // The ship object exists even without a model, so the part count of the finest level decides
    // whether there is anything to move.
    PartModel* model = ship.lods[0] && ship.lods[0]->PartCount() > 0 ? ship.GetCurrentLOD() : nullptr;
    if (model) {
        ship.SelectLOD();
        // Read again because SelectLOD may have changed the current level.
        model = ship.GetCurrentLOD();
        // Afloat and level: the sea is drawn under the hull whatever the depth says.
        if (own.ocean && own.ocean->frame)
            own.ocean->frame->SetZBufferMode(rm::ZBufferMode::Disable);
        // The root is held at sea level, and the tilt and vertical motion are cleared before Move,
        // so nothing left from the last frame lifts or sinks the ship.
        Vec3 root = model->RootPosition();
        root.y = 0.0f;
        model->SetRootPosition(root);
        model->SetPartPitch(0, 0.0f);
        model->SetPartRoll(0, 0.0f);
        ship.verticalSpeed = 0.0f;
        ship.verticalAcceleration = 0.0f;
        ship.lods[0]->HidePart("HullBot");

        ship.Move(dt);
        model->Update();
        ship.UpdateFunnelSmoke(dt);
        ship.UpdateFireEffects(dt);
        ship.UpdateDamageSmoke(dt);
        ship.UpdateSearchlights(dt);
        ship.UpdateTorpedoMounts(dt);
        // The class speed is in knots: 30 gives 30 x 0.5144445 / 1.5, about 10.29 metres a second.
        ship.UpdateModel(dt, ship.ClassData().maxSpeed * kKnotsToMs / 1.5f);
    }
    UpdateHitExplosions(dt);
    if (model)
        ship.UpdateWake(dt);

    // Read after Move, so the camera keeps up with the sailing ship; without a model it circles
    // the origin.
    const Vec3 root = model ? model->RootPosition() : Vec3 {};
    const CameraPose pose = OrbitPose(s.cameraAzimuth, s.cameraElevation, s.cameraDistance, root);
    if (CAMERA* camera = borrowed.camera) {
        // The pose goes into the camera's fixed view, and its Update then works from there.
        camera->fixedView.position = pose.position;
        camera->fixedView.pitch = pose.pitch;
        camera->fixedView.heading = pose.yaw;
        camera->roll = s.cameraRoll;
        camera->Update(dt);
    }
    // Stepped after the camera has been updated, so the new roll is seen in the next frame.
    s.cameraRoll = StepRoll(s.cameraRoll, s.cameraElevation, dt);

    side->ClearZBuffer();
    side->MoveObjects(dt);
    // The sunrise hour itself counts as day and the sunset hour as night.
    const bool night = s.hour < own.scene->sunriseHour || s.hour >= own.scene->sunsetHour;
    side->Render(own.ocean, own.sky, night, &back);
}

} // namespace shipviewer
