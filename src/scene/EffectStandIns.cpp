/*
 * Keeps simple counterparts of the scene effects that draw nothing and only record that they exist
 * and for how long. Each type has one list, which its objects join when constructed, or for
 * tracers when launched, and leave when destroyed. The update functions add up ages and delete
 * what has outlived its time, so listed objects must come from new.
 */
#include "scene/EffectStandIns.h"

#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <vector>

namespace standin {

namespace {

// The static inside the template gives each type a list of its own, made on first use.
template <class T> std::vector<T*>& List()
{
    static std::vector<T*> list;
    return list;
}

template <class T> void Unlink(T* object)
{
    auto& list = List<T>();
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

// Each destructor takes its object out of the list, and that is what ends the loop.
template <class T> void DeleteAll()
{
    while (!List<T>().empty())
        delete List<T>().back();
}

// Splashes and hit explosions show for a few seconds and then go.
constexpr float kSplashLife = 4.0f;
// How long a tracer or star shell launched at a speed flies before its list lets it go.
constexpr float kTracerLife = 5.0f;
constexpr float kHitExplosionLife = 3.0f;

} // namespace

Splash::Splash()
{
    List<Splash>().push_back(this);
}

Splash::~Splash()
{
    Unlink(this);
}

void Splash::Start(int size, float x, float y, float z)
{
    sizeClass = size;
    position = { x, y, z };
    age = 0.0f;
}

void UpdateSplashes(float dt)
{
    // Deleting a splash erases it from the list, so the walk goes over a copy.
    std::vector<Splash*> copy = List<Splash>();
    for (Splash* s : copy) {
        s->age += dt;
        if (s->age > kSplashLife)
            delete s;
    }
}

void DestroyAllSplashes()
{
    DeleteAll<Splash>();
}

int SplashCount()
{
    return static_cast<int>(List<Splash>().size());
}

TRACER::~TRACER()
{
    Unlink(this);
}

// Launching, not construction, puts a tracer in the list, so call one of the two launch methods
// once per tracer. A tracer that was never launched is not counted, and its owner must delete it.
void TRACER::Launch(
    const Vec3& from, float speedMs, float headingDegrees, float elevationDegrees, int shell, const ::Ship* aimedAt)
{
    start = from;
    speed = speedMs;
    heading = headingDegrees;
    elevation = elevationDegrees;
    flightTime = kTracerLife;
    starShell = shell;
    target = aimedAt;
    List<TRACER>().push_back(this);
}

void TRACER::LaunchAt(const Vec3& from, float flightSeconds, int shell)
{
    start = from;
    flightTime = flightSeconds;
    starShell = shell;
    List<TRACER>().push_back(this);
}

void UpdateTracers(float dt)
{
    std::vector<TRACER*> copy = List<TRACER>();
    for (TRACER* t : copy) {
        t->age += dt;
        // The age must exceed the flight time: with 5 seconds and steps of 0.5, the tenth step
        // reaches 5.0 and the eleventh deletes the tracer.
        if (t->age > t->flightTime)
            delete t;
    }
}

void DestroyTracers()
{
    DeleteAll<TRACER>();
}

int TracerCount()
{
    return static_cast<int>(List<TRACER>().size());
}

void UpdateFlares(float)
{
}

void DestroyAllFlares()
{
}

HITEXPLOSION::HITEXPLOSION()
{
    List<HITEXPLOSION>().push_back(this);
}

HITEXPLOSION::~HITEXPLOSION()
{
    Unlink(this);
}

void UpdateHitExplosions(float dt)
{
    std::vector<HITEXPLOSION*> copy = List<HITEXPLOSION>();
    for (HITEXPLOSION* h : copy) {
        h->age += dt;
        if (h->age > kHitExplosionLife)
            delete h;
    }
}

void DestroyAllHitExplosions()
{
    DeleteAll<HITEXPLOSION>();
}

int HitExplosionCount()
{
    return static_cast<int>(List<HITEXPLOSION>().size());
}

// Fires and smoke have no update here, so they stay listed until their owner deletes them or the
// matching destroy function runs.
EXPLOSION::EXPLOSION()
{
    List<EXPLOSION>().push_back(this);
}

EXPLOSION::~EXPLOSION()
{
    Unlink(this);
}

void DestroyAllExplosions()
{
    DeleteAll<EXPLOSION>();
}

int ExplosionCount()
{
    return static_cast<int>(List<EXPLOSION>().size());
}

BLACKSMOKE::BLACKSMOKE()
{
    List<BLACKSMOKE>().push_back(this);
}

BLACKSMOKE::~BLACKSMOKE()
{
    Unlink(this);
}

void DestroyAllBlackSmoke()
{
    DeleteAll<BLACKSMOKE>();
}

int BlackSmokeCount()
{
    return static_cast<int>(List<BLACKSMOKE>().size());
}

} // namespace standin
