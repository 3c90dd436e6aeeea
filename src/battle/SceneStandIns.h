#pragma once
// The least of the 3D scene and its effects that a battle needs to run and be
// tested without a display: scene membership, models with their named parts,
// poses and bounding box, and the effect objects whose state the simulation
// reads (smoke-screen puffs, searchlights, smoke generators). Drawing belongs
// to the scene subsystem, which replaces these classes as it lands.

#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Ship;

// The stand-ins live in their own namespace so that the real classes, as they
// land, never meet them at link time; the game code names them as usual.
namespace standin {

// Anything that can be placed in the scene.
class SceneObject {
public:
    virtual ~SceneObject();
    bool inScene = false;
};

class SCENE {
public:
    void AddObject(SceneObject* object);
    void RemoveObject(SceneObject* object);
    bool Contains(const SceneObject* object) const;
    int ObjectCount() const { return static_cast<int>(objects.size()); }
    void SetTimeOfDay(int hour, int minute, class OCEAN* ocean, class SKY* sky, class LIGHT* sun, class LIGHT* ambient,
        class MOON* moon, int lightLevel);
    int timeOfDayCalls = 0;
    int lastLightLevel = -1;

private:
    std::vector<SceneObject*> objects;
};

SCENE* GetScene();

class LIGHT : public SceneObject {
public:
    LIGHT(int type, int red, int green, int blue)
        : type(type)
        , red(red)
        , green(green)
        , blue(blue)
    {
    }
    void Update() { }
    int type;
    int red, green, blue;
    float yaw = 0.0f;
    float pitch = 0.0f;
};

class MOON : public SceneObject {
public:
    MOON();
    ~MOON() override;
    void SetPhase(int p) { phase = p; }
    int phase = 0;
};
// Deletes every moon of the global list.
void DeleteAllMoons();
int MoonCount();

class OCEAN : public SceneObject {
public:
    explicit OCEAN(float scale)
        : scale(scale)
    {
    }
    float scale;
};

class SKY : public SceneObject {
public:
    void ShowClouds(bool on) { clouds = on; }
    bool clouds = true;
};

void UpdateOceanGrid(float dt);
void DestroyOceanGrid();

struct ModelPart {
    std::string name;
    Vec3 position;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    bool shown = true;
    Vec3 frameScale { 1.0f, 1.0f, 1.0f };
    bool hasMesh = false;
    Vec3 meshMin; // mesh bounds in the part's own frame
    Vec3 meshMax;
    int texture = -1;
};

// A model of named parts; part 0 is the root and holds the pose of the whole.
class SPATIALOBJECT : public SceneObject {
public:
    // Reads the model; a missing file is not fatal (the model stays empty, false is returned).
    bool Load(const std::string& path, LIGHT* light, int variant);
    void Destructor();
    void Update() { }
    void UpdatePart(int) { }
    int FindPart(const char* name) const;
    void HidePart(int index);
    void HidePart(const char* name);
    void ShowPart(int index);
    void ShowPart(const char* name);
    // Eight corners of the box over all parts, in the model's frame.
    void ComputeBounds();
    int AddPart(const ModelPart& part);

    int PartCount() const { return static_cast<int>(parts.size()); }
    std::vector<ModelPart> parts;
    Vec3 corners[8];
    std::string loadedFrom;
};

// How models are read: the .z3d reader by default; tests install builders of
// small fixture models, and an empty source restores the reader.
using ModelSource = std::function<bool(const std::string& path, int variant, std::vector<ModelPart>& parts)>;
void SetModelSource(ModelSource source);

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

class WAKE {
public:
    void Init(float topSpeedMs) { topSpeed = topSpeedMs; }
    void SetVisible(bool on) { visible = on; }
    void Update(float) { }
    void Release() { }
    float topSpeed = 0.0f;
    bool visible = true;
};

// Smoke-screen puffs are simulation state: they block the line of sight.
struct SmokePuff {
    Vec3 position;
    float age = 0.0f;
};

class SMOKEGENERATOR {
public:
    void Start() { on = true; }
    void Stop(int) { on = false; }
    // Drops puffs behind the given ship while on; no ship after a stop.
    void Update(float dt, const ::Ship* ship);
    bool on = false;
    float sinceLastPuff = 0.0f;
};

namespace SMOKESCREEN {
constexpr float kPuffInterval = 2.0f;
constexpr float kPuffLife = 600.0f;
bool BlocksLineOfSight(const Vec3& a, const Vec3& b);
void UpdateAll(float dt);
void DestroyAll();
void AddPuff(const Vec3& position, float age = 0.0f);
const std::vector<SmokePuff>& Puffs();
} // namespace SMOKESCREEN

class SEARCHLIGHT : public SceneObject {
public:
    void SetOn(bool lit);
    void Update(float) { }
    uint8_t on = 0;
    float bearing = 0.0f;
    float elevation = 0.0f;
    Vec3 position;
};

class RUNNINGLIGHT : public SceneObject {
public:
    void Init() { }
    void Show(bool shown);
    void Update(float) { }
    Vec3 position;
    bool shown = false;
};

} // namespace standin

using standin::BLACKSMOKE;
using standin::BlackSmokeCount;
using standin::DeleteAllMoons;
using standin::DestroyAllBlackSmoke;
using standin::DestroyAllExplosions;
using standin::DestroyAllFlares;
using standin::DestroyAllHitExplosions;
using standin::DestroyAllSplashes;
using standin::DestroyOceanGrid;
using standin::DestroyTracers;
using standin::EXPLOSION;
using standin::ExplosionCount;
using standin::FUNNELSMOKE;
using standin::GetScene;
using standin::HITEXPLOSION;
using standin::HitExplosionCount;
using standin::ModelPart;
using standin::ModelSource;
using standin::MOON;
using standin::MoonCount;
using standin::MUZZLEFLASH;
using standin::OCEAN;
using standin::RUNNINGLIGHT;
using standin::SceneObject;
using standin::SEARCHLIGHT;
using standin::SetModelSource;
using standin::SINKEFFECT;
using standin::SKY;
using standin::SMOKEGENERATOR;
using standin::SmokePuff;
using standin::SPATIALOBJECT;
using standin::Splash;
using standin::SplashCount;
using standin::TRACER;
using standin::TracerCount;
using standin::UpdateFlares;
using standin::UpdateHitExplosions;
using standin::UpdateOceanGrid;
using standin::UpdateSplashes;
using standin::UpdateTracers;
using standin::WAKE;
namespace SMOKESCREEN = standin::SMOKESCREEN;
