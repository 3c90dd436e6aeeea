/*
 * Plays two short decal effects: a single particle thrown under gravity, and a gun blast of
 * several puffs with an optional light. A particle moves only when its owner calls Update. A blast
 * drives itself: Fire registers a move callback on the scene's object frame, the callback calls
 * Update, and Update ends the blast and removes the callback. Init must come before Fire, as it
 * fills the sizes and the puffs. The started field is both the busy flag and the number of puffs
 * let out so far.
 */
#include "scene/MuzzleFlash.h"

#include "platform/Log.h"
#include "scene/EffectMath.h"
#include "scene/EffectRandom.h"
#include "scene/LIGHT.h"
#include "scene/PartModel.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <cmath>

// Both tables are shared by all flashes. The base sizes are filled once; the scratch sizes are
// rewritten by each Fire.
float MUZZLEFLASH::baseSizes[MUZZLEFLASH::kSizes] = {};
float MUZZLEFLASH::scratchSizes[MUZZLEFLASH::kSizes] = {};

namespace {

bool HasAlphaFormat()
{
    RMTEXTUREMANAGER* cache = Services().textureManager;
    return cache && cache->HasTextureFormat(4, 4, 4, 4);
}

void RemoveFromScene(SCENEOBJECT& object)
{
    if (object.inScene)
        GetScene()->RemoveObject(&object);
}

} // namespace

PARTICLE::PARTICLE(const char* name, int frameCount, const float* sizes, float framesPerSecond, uint8_t loop)
{
    Init(name, frameCount, sizes, framesPerSecond, loop);
    if (!decal)
        platform::DebugOutput("PARTICLE:: Constructor: warning, no decal animation created.\n");
}

PARTICLE::~PARTICLE()
{
    Stop();
    delete decal;
}

void PARTICLE::Init(const char* name, int frameCount, const float* sizes, float framesPerSecond, uint8_t loop)
{
    active = 0;
    if (decal) {
        Stop();
        delete decal;
    }
    decal = new DecalAnimation(name, frameCount, sizes, framesPerSecond, loop);
}

// A particle still in flight can be thrown again: its decal is stopped, moved and restarted, and
// its age goes back to zero.
void PARTICLE::Throw(const Vec3& point, float azimuth, float elevation, float speed)
{
    if (!decal)
        return;
    velocity = effects::Direction(azimuth, elevation) * speed;
    decal->Stop();
    decal->decalPosition = point;
    decal->position = point;
    if (!decal->inScene)
        GetScene()->AddObject(decal);
    decal->Start(0);
    active = 1;
    age = 0.0f;
}

void PARTICLE::Update(float dt)
{
    if (!active || !decal)
        return;
    age += dt;
    // A looping decal runs until it is stopped. One that plays once is also ended by the
    // particle's own age.
    bool running = decal->running && (decal->loop || age < decal->RunTime());
    if (running) {
        velocity.y -= 9.8f * dt;
        decal->decalPosition = decal->decalPosition + velocity * dt;
        decal->Update(dt);
        return;
    }
    active = 0;
    RemoveFromScene(*decal);
    decal->Stop();
}

void PARTICLE::Stop()
{
    active = 0;
    if (!decal)
        return;
    decal->Stop();
    RemoveFromScene(*decal);
}

MUZZLEFLASH::MUZZLEFLASH() = default;

MUZZLEFLASH::~MUZZLEFLASH()
{
    // The callback holds a bare pointer to this object, so it has to go before the object does.
    // The Release matches the reference taken in Fire.
    if (callbackFrame) {
        callbackFrame->DeleteMoveCallback(&MUZZLEFLASH::MoveCallback, this);
        callbackFrame->Release();
        callbackFrame = nullptr;
    }
    if (flashLight) {
        RemoveFromScene(*flashLight);
        delete flashLight;
        flashLight = nullptr;
    }
    for (DecalAnimation& p : puffs) {
        p.Stop();
        RemoveFromScene(p);
    }
}

void MUZZLEFLASH::Init(int light)
{
    shipModel = nullptr;
    withLight = light ? 1 : 0;
    static bool sizesFilled = false;
    if (!sizesFilled) {
        // Gives 13.0, 13.5, 14.0 and so on, growing by half a unit per entry.
        for (int i = 0; i < kSizes; ++i)
            baseSizes[i] = 13.0f + 0.5f * static_cast<float>(i);
        sizesFilled = true;
    }
    if (HasAlphaFormat()) {
        puffs[0].Init("xxComb", 9, baseSizes, kBaseRate, 0);
        for (int i = 1; i < kPuffs; ++i) {
            // Only puffs without textures are copied, so calling Init again does not copy over
            // those already set up.
            if (puffs[i].frameTextures.empty())
                puffs[0].CopyTo(&puffs[i]);
        }
    } else {
        for (DecalAnimation& p : puffs)
            p.Init("xComb", 9, baseSizes, kBaseRate, 0);
    }
    started = 0;
    if (withLight && !flashLight) {
        flashLight = new LIGHT(1, 0, 0, 0);
        if (flashLight->light)
            flashLight->light->SetRange(10.0f);
    }
    firing = 0;
}

void MUZZLEFLASH::Fire(
    const PartModel* model, const Vec3& point, float speed, float bearingDegrees, float elevationDegrees, float scale)
{
    for (int i = 0; i < kSizes; ++i)
        scratchSizes[i] = baseSizes[i] * scale;
    firing = 1;
    // A blast in progress is not restarted; it keeps its own muzzle point, direction and period.
    if (started != 0)
        return;
    // Only the pointer is kept, and Update reads it on each step, so the model must outlive the
    // blast.
    shipModel = model;
    muzzlePoint = point;
    shipSpeed = speed;
    bearing = bearingDegrees;
    elevation = elevationDegrees;
    // A larger flash plays more slowly: a scale of 2 doubles the time each frame is shown.
    float period = 1.0f / (kBaseRate * scale);
    SCENE* scene = GetScene();
    for (int i = 0; i < kPuffs; ++i) {
        DecalAnimation& p = puffs[i];
        p.Stop();
        Vec3 at = point;
        at.x += effects::RandomBelow(5) / 10.0f - 0.25f;
        at.y += effects::RandomBelow(5) / 10.0f - 0.25f;
        at.z += effects::RandomBelow(5) / 10.0f - 0.25f;
        p.decalPosition = at;
        p.position = at;
        p.SetSizes(scratchSizes, kSizes);
        p.framePeriod = period;
        if (!p.inScene)
            scene->AddObject(&p);
        puffSpeed[i] = 1.0f + effects::RandomBelow(50) / 10.0f;
        float e = elevation + effects::RandomBelow(40) / 10.0f - 2.0f;
        float b = bearing + effects::RandomBelow(40) / 10.0f - 2.0f;
        puffDirection[i] = effects::Direction(b, e);
    }
    puffs[0].Start(-effects::RandomBelow(4));
    started = 1;
    timer = 0.0f;
    blastAge = 0.0f;
    // Three puffs 0.3 s apart, each its nine frames after a delay of up to three periods.
    blastLimit = 2.0f * kPuffInterval + 12.0f * period + 0.5f;
    // The callback is registered once per blast. The extra reference keeps the frame alive until
    // the callback can be taken off it.
    if (!callbackFrame && scene->objectFrame) {
        callbackFrame = scene->objectFrame;
        callbackFrame->AddRef();
        callbackFrame->AddMoveCallback(&MUZZLEFLASH::MoveCallback, this);
    }
    if (withLight && flashLight) {
        flashLight->lightPosition = point;
        // The colour is kept on a 0 to 255 scale for the fade and turned into fractions when
        // handed to the light.
        lightColour[0] = 255.0f;
        lightColour[1] = lightColour[2] = 200.0f;
        flashLight->SetColor(1.0f, 200.0f / 255.0f, 200.0f / 255.0f);
        if (!flashLight->inScene)
            scene->AddObject(flashLight);
        flashLight->Update();
    }
}

void MUZZLEFLASH::MoveCallback(rm::Frame*, void* arg, float delta)
{
    static_cast<MUZZLEFLASH*>(arg)->Update(delta);
}

void MUZZLEFLASH::Update(float dt)
{
    if (started == 0)
        return;
    // Written as a negated test so that NaN as well as a negative step becomes zero.
    if (!(dt >= 0.0f))
        dt = 0.0f;
    timer += dt;
    blastAge += dt;
    if (timer >= kPuffInterval && started < kPuffs) {
        timer = 0.0f;
        // Here started is still the index of the next puff: after Fire it is 1, so the second puff
        // goes first and the third one interval later.
        puffs[started].Start(-effects::RandomBelow(3));
        started += 1;
    }
    if (withLight && flashLight) {
        // A steady fade by time, whatever the frame rate.
        lightColour[0] = std::max(0.0f, lightColour[0] - 250.0f * dt);
        lightColour[1] = std::max(0.0f, lightColour[1] - 200.0f * dt);
        lightColour[2] = std::max(0.0f, lightColour[2] - 200.0f * dt);
        flashLight->SetColor(lightColour[0] / 255.0f, lightColour[1] / 255.0f, lightColour[2] / 255.0f);
    }
    // The root's yaw is read afresh each time, so the puffs follow a turning ship. Without a
    // usable model the gun's bearing stands in for the course.
    float yaw = shipModel && shipModel->PartCount() > 0 ? shipModel->PartYaw(0) : bearing;
    Vec3 f = effects::Direction(yaw, 0.0f);
    int done = 0;
    for (int i = 0; i < kPuffs; ++i) {
        DecalAnimation& p = puffs[i];
        if (!p.running)
            ++done;
        // Each puff loses 1 m/s of its own speed per second, while the ship's speed is added in
        // full. Puffs still waiting to start are moved too, so they travel along with the ship.
        puffSpeed[i] = std::max(0.0f, puffSpeed[i] - dt);
        p.decalPosition.x += dt * (puffSpeed[i] * puffDirection[i].x + f.x * shipSpeed);
        p.decalPosition.y += dt * puffSpeed[i] * puffDirection[i].y;
        p.decalPosition.z += dt * (puffSpeed[i] * puffDirection[i].z + f.z * shipSpeed);
        p.Update(dt);
    }
    // Puffs not yet started also count as not running, so all of them must have been let out
    // before the count can end the blast. The age limit ends it even if a puff keeps running.
    if ((done == kPuffs && started == kPuffs) || blastAge > blastLimit)
        EndBlast();
}

// Usually reached from within the move callback itself, which it then removes from the frame.
void MUZZLEFLASH::EndBlast()
{
    started = 0;
    if (callbackFrame) {
        callbackFrame->DeleteMoveCallback(&MUZZLEFLASH::MoveCallback, this);
        callbackFrame->Release();
        callbackFrame = nullptr;
    }
    if (flashLight)
        RemoveFromScene(*flashLight);
    firing = 0;
    for (DecalAnimation& p : puffs) {
        p.Stop();
        RemoveFromScene(p);
    }
}

// Unlike EndBlast this can be called at any time, so the puffs are touched only if Fire has been
// called since the last stop.
void MUZZLEFLASH::Stop()
{
    if (firing) {
        for (DecalAnimation& p : puffs) {
            p.Stop();
            RemoveFromScene(p);
        }
    }
    if (flashLight)
        RemoveFromScene(*flashLight);
    if (callbackFrame) {
        callbackFrame->DeleteMoveCallback(&MUZZLEFLASH::MoveCallback, this);
        callbackFrame->Release();
        callbackFrame = nullptr;
    }
    started = 0;
    firing = 0;
}
