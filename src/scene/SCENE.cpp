/*
 * Files 3D objects into a scene and takes them out again, and carries a whole scene's contents
 * over to its successor. Plain objects and decals have their frames hung under a root frame and
 * are listed in members, while sky and ocean only occupy a slot. An object's filedIn link points
 * back to its scene, so its destructor can have itself struck off through Forget. The per-kind
 * counts are shared by all scenes.
 */
#include "scene/SCENE.h"

#include "scene/LIGHT.h"

#include <algorithm>
#include <utility>

int SCENE::decalCount = 0;
int SCENE::oceanCount = 0;
int SCENE::skyCount = 0;
int SCENE::objectCount = 0;

// The four roots have no parent. Decals are sorted back to front so that nearer ones are drawn
// over those behind, and swell and wakes do without the z-buffer.
SCENE::SCENE()
{
    objectFrame = rm::Frame::Create(nullptr);
    decalFrame = rm::Frame::Create(nullptr);
    wakeFrame = rm::Frame::Create(nullptr);
    waveFrame = rm::Frame::Create(nullptr);
    decalFrame->SetSortMode(rm::SortMode::BackToFront);
    waveFrame->SetZBufferMode(rm::ZBufferMode::Disable);
    wakeFrame->SetZBufferMode(rm::ZBufferMode::Disable);
}

// The roots are released last, since RemoveObject still detaches children from them. It also
// erases from members, so the loop walks a copy.
SCENE::~SCENE()
{
    // Objects still filed here become free to enter another scene.
    for (SCENEOBJECT* object : std::vector<SCENEOBJECT*>(members))
        RemoveObject(object);
    // Without this, a sky or ocean that outlives the scene would call Forget on a scene that is
    // gone.
    for (SCENEOBJECT* slot : { sky, ocean }) {
        if (slot && slot->filedIn == this)
            slot->filedIn = nullptr;
    }
    rm::SafeRelease(objectFrame);
    rm::SafeRelease(decalFrame);
    rm::SafeRelease(wakeFrame);
    rm::SafeRelease(waveFrame);
}

bool SCENE::Contains(const SCENEOBJECT* object) const
{
    return std::find(members.begin(), members.end(), object) != members.end();
}

// An object without a frame is ignored.
void SCENE::AddObject(SCENEOBJECT* object)
{
    if (!object || !object->frame)
        return;
    object->frame->SetTraversal(true, true);
    // Sky and ocean are not hung under a root, nor do they get inScene or an entry in members. A
    // newcomer simply takes the slot.
    if (object->kind == SCENEOBJECT::kSky) {
        sky = object;
        object->filedIn = this;
        ++skyCount;
        return;
    }
    if (object->kind == SCENEOBJECT::kOcean) {
        ocean = object;
        object->filedIn = this;
        ++oceanCount;
        return;
    }
    // Stops a second filing, in this scene or another; the object must be removed from its scene
    // first.
    if (object->inScene)
        return;
    if (object->kind == SCENEOBJECT::kDecal) {
        decalFrame->AddChild(object->frame);
        ++decalCount;
    } else {
        objectFrame->AddChild(object->frame);
        ++objectCount;
    }
    object->inScene = 1;
    object->filedIn = this;
    members.push_back(object);
}

// Leaves the frame alone and does no harm if the object is in neither the list nor a slot.
void SCENE::Forget(SCENEOBJECT* object)
{
    members.erase(std::remove(members.begin(), members.end(), object), members.end());
    if (sky == object)
        sky = nullptr;
    if (ocean == object)
        ocean = nullptr;
    object->filedIn = nullptr;
}

void SCENE::RemoveObject(SCENEOBJECT* object)
{
    if (!object)
        return;
    if (object->frame)
        object->frame->SetTraversal(false, false);
    if (object->kind == SCENEOBJECT::kSky) {
        sky = nullptr;
        // An object filed in another scene since then keeps its link to that one.
        if (object->filedIn == this)
            object->filedIn = nullptr;
        --skyCount;
        return;
    }
    if (object->kind == SCENEOBJECT::kOcean) {
        ocean = nullptr;
        if (object->filedIn == this)
            object->filedIn = nullptr;
        --oceanCount;
        return;
    }
    if (!object->inScene)
        return;
    auto it = std::find(members.begin(), members.end(), object);
    if (it == members.end())
        return; // in another scene
    members.erase(it);
    if (object->kind == SCENEOBJECT::kDecal) {
        decalFrame->DeleteChild(object->frame);
        --decalCount;
    } else {
        objectFrame->DeleteChild(object->frame);
        --objectCount;
    }
    object->inScene = 0;
    object->filedIn = nullptr;
}

// Each object leaves old before it enters here, because AddObject turns away one whose inScene is
// still set.
void SCENE::TakeOverObjects(SCENE& old)
{
    if (&old == this)
        return;
    for (SCENEOBJECT* object : std::vector<SCENEOBJECT*>(old.members)) {
        old.RemoveObject(object);
        AddObject(object);
    }
    if (old.sky) {
        // Kept in a local because RemoveObject clears old.sky.
        SCENEOBJECT* s = old.sky;
        old.RemoveObject(s);
        AddObject(s);
    }
    if (old.ocean) {
        SCENEOBJECT* o = old.ocean;
        old.RemoveObject(o);
        AddObject(o);
    }
    // An ambient light already set in this scene is kept.
    if (!ambientLight)
        ambientLight = old.ambientLight;
    weatherClass = old.weatherClass;
    lastHour = old.lastHour;
    lastMinute = old.lastMinute;
    for (int i = 0; i < 5; ++i)
        lastApplied[i] = old.lastApplied[i];
    sunriseHour = old.sunriseHour;
    sunriseMinute = old.sunriseMinute;
    sunsetHour = old.sunsetHour;
    sunsetMinute = old.sunsetMinute;
    lightLevel = old.lightLevel;
    fogFactor = old.fogFactor;
    TakeOverFrames(old);
}

void SCENE::TakeOverFrames(SCENE& old)
{
    // Wakes and the swell grid hang in these roots; a dead scene's frames must not keep them.
    for (auto [from, to] : { std::pair { old.wakeFrame, wakeFrame }, std::pair { old.waveFrame, waveFrame } }) {
        // Walks a copy, so moving a child cannot upset the loop.
        for (rm::Frame* child : std::vector<rm::Frame*>(from->Children()))
            to->AddChild(child);
    }
    objectFrame->SetFog(old.objectFrame->Fog());
}

void SCENE::SetFog(float start, float end, float density, int red, int green, int blue)
{
    // Our device has no table fog: linear fog on the object frame and the ocean's frame.
    rm::FogSettings fog;
    fog.enabled = true;
    // Packed as 0xRRGGBB: 255, 128, 0 gives 0xFF8000. Only the low byte of each colour counts.
    fog.color = static_cast<uint32_t>((red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
    // Pulls both distances in by the same share: with a factor of 0.25, 1000 becomes 750 and 4000
    // becomes 3000. A factor of 0 changes nothing.
    fog.start = start - start * fogFactor;
    fog.end = end - end * fogFactor;
    fog.density = 1.0f;
    objectFrame->SetFog(fog);
    // The ocean's frame is not under objectFrame, so it needs its own copy. An ocean filed later
    // gets this fog at the next call.
    if (ocean && ocean->frame)
        ocean->frame->SetFog(fog);
}
