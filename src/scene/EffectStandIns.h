#pragma once
// Stand-ins for the battle's display-only effects: muzzle flashes, sinking
// effects, splashes, tracers and flares, hit explosions, fires, black smoke
// and funnel smoke. They draw nothing; they keep the little the battle hands
// them, and the global lists only count, age and empty their entries. The battle never reads them back.
// Each is replaced by the real effect as it lands in this folder.

#include "platform/Types.h"
#include "scene/SCENEOBJECT.h"

class Ship;

// The stand-ins live in their own namespace so that the real classes, as they
// land, never meet them at link time; the game code names them as usual.
namespace standin {

class MUZZLEFLASH {
public:
    void Init(int withLight) { hasLight = withLight != 0; }
    void Stop() { active = false; }
    bool hasLight = false;
    bool active = false;
};

class SINKEFFECT {
public:
    void Initialize() { initialised = true; }
    void Stop() { active = false; }
    bool initialised = false;
    bool active = false;
};

// Transient effects held in global lists; the battle only counts, ages and empties them.
class Splash {
public:
    Splash();
    ~Splash();
    void LoadTexture() { }
    void Start(int sizeClass, float x, float y, float z);
    int sizeClass = 0;
    Vec3 position;
    float age = 0.0f;
};
void UpdateSplashes(float dt);
void DestroyAllSplashes();
int SplashCount();

// A tracer or a star shell in flight; the tracer list owns it once it is launched.
class TRACER {
public:
    ~TRACER();
    void Launch(const Vec3& from, float speedMs, float headingDegrees, float elevationDegrees, int starShell,
        const ::Ship* target);
    void LaunchAt(const Vec3& from, float flightSeconds, int starShell);
    Vec3 start;
    float speed = 0.0f;
    float heading = 0.0f;
    float elevation = 0.0f;
    float flightTime = 0.0f;
    int starShell = 0;
    const ::Ship* target = nullptr;
    float age = 0.0f;
};
void UpdateTracers(float dt);
void DestroyTracers();
int TracerCount();
void UpdateFlares(float dt);
void DestroyAllFlares();

class HITEXPLOSION {
public:
    HITEXPLOSION();
    ~HITEXPLOSION();
    void Initialize(float) { }
    float age = 0.0f;
};
void UpdateHitExplosions(float dt);
void DestroyAllHitExplosions();
int HitExplosionCount();

class EXPLOSION {
public:
    EXPLOSION();
    ~EXPLOSION();
    void Init() { }
    void Start() { active = true; }
    void Stop(int) { active = false; }
    void Update(const Vec3&, float) { }
    bool active = false;
};
void DestroyAllExplosions();
int ExplosionCount();

class BLACKSMOKE {
public:
    BLACKSMOKE();
    ~BLACKSMOKE();
    void Init(float scale) { this->scale = scale; }
    void Start() { active = true; }
    void Stop(int) { active = false; }
    void Update(const Vec3&, float) { }
    float scale = 1.0f;
    bool active = false;
};
void DestroyAllBlackSmoke();
int BlackSmokeCount();

class FUNNELSMOKE {
public:
    void Reset() { }
    void HideAll() { }
    void Update(const Vec3&, float, float, float) { }
};

} // namespace standin

using standin::BLACKSMOKE;
using standin::BlackSmokeCount;
using standin::DestroyAllBlackSmoke;
using standin::DestroyAllExplosions;
using standin::DestroyAllFlares;
using standin::DestroyAllHitExplosions;
using standin::DestroyAllSplashes;
using standin::DestroyTracers;
using standin::EXPLOSION;
using standin::ExplosionCount;
using standin::FUNNELSMOKE;
using standin::HITEXPLOSION;
using standin::HitExplosionCount;
using standin::MUZZLEFLASH;
using standin::SINKEFFECT;
using standin::Splash;
using standin::SplashCount;
using standin::TRACER;
using standin::TracerCount;
using standin::UpdateFlares;
using standin::UpdateHitExplosions;
using standin::UpdateSplashes;
using standin::UpdateTracers;
