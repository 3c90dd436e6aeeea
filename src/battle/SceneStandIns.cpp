/*
 * Keeps just enough scene state for a battle to run without drawing: which objects are in the
 * scene, models as part offsets with a bounding box, and timed effects. Effects and moons register
 * themselves in function-local static lists and unlink in their destructors, so updating or
 * clearing a list means deleting its objects. Smoke puffs are plain values in a list of their own,
 * filled by generators from a ship's root position and tested against sight lines. A model goes
 * through a replaceable source, and its box is computed from the parts that source returns.
 */
#include "battle/SceneStandIns.h"

#include "scene/Z3dFile.h"
#include "ships/Ship.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace standin {

// The object leaves the scene by itself, so the scene's raw pointer to it doesn't outlive it.
SceneObject::~SceneObject()
{
    if (inScene)
        GetScene()->RemoveObject(this);
}

void SCENE::AddObject(SceneObject* object)
{
    // The flag is the membership test, so adding twice leaves one entry. It must change only
    // together with the list.
    if (!object || object->inScene)
        return;
    object->inScene = true;
    objects.push_back(object);
}

void SCENE::RemoveObject(SceneObject* object)
{
    if (!object || !object->inScene)
        return;
    object->inScene = false;
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
}

bool SCENE::Contains(const SceneObject* object) const
{
    // Searches the list instead of reading the flag, so the pointer is compared but never
    // followed.
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

void SCENE::SetTimeOfDay(int, int, OCEAN*, SKY*, LIGHT*, LIGHT*, MOON*, int lightLevel)
{
    // Only the call count and the light level are recorded; the other arguments have no effect.
    ++timeOfDayCalls;
    lastLightLevel = lightLevel;
}

SCENE* GetScene()
{
    static SCENE scene;
    return &scene;
}

namespace {
std::vector<MOON*>& Moons()
{
    static std::vector<MOON*> moons;
    return moons;
}
} // namespace

MOON::MOON()
{
    Moons().push_back(this);
}

MOON::~MOON()
{
    auto& list = Moons();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void DeleteAllMoons()
{
    // Each delete shrinks the list through the destructor, which is what ends the loop. Moons must
    // therefore be created with new.
    while (!Moons().empty())
        delete Moons().back();
}

int MoonCount()
{
    return static_cast<int>(Moons().size());
}

void UpdateOceanGrid(float)
{
}
void DestroyOceanGrid()
{
}

// ---- models ----

namespace {

// Parts of a .z3d file: the root holds the pose, every other part its offset from the root.
bool ReadZ3dModel(const std::string& path, int, std::vector<ModelPart>& parts)
{
    Z3dFile file;
    if (!file.Load(path))
        return false;
    for (int i = 0; i < file.PartCount(); ++i) {
        const Z3dPart& source = file.Part(i);
        ModelPart part;
        part.name = source.name;
        part.position = i == 0 ? Vec3 {} : file.OffsetFromRoot(i);
        if (!source.isDummy && !source.vertices.empty()) {
            part.hasMesh = true;
            // The box starts at the first vertex, not at zero, so it isn't stretched to the
            // origin: vertices at x 5 and 8 give 5 to 8, not 0 to 8.
            part.meshMin = part.meshMax = source.vertices[0];
            for (const Vec3& v : source.vertices) {
                part.meshMin
                    = { std::min(part.meshMin.x, v.x), std::min(part.meshMin.y, v.y), std::min(part.meshMin.z, v.z) };
                part.meshMax
                    = { std::max(part.meshMax.x, v.x), std::max(part.meshMax.y, v.y), std::max(part.meshMax.z, v.z) };
            }
        }
        parts.push_back(part);
    }
    // A file that loads but has no parts counts as a failure.
    return !parts.empty();
}

ModelSource& CurrentModelSource()
{
    static ModelSource source = ReadZ3dModel;
    return source;
}

} // namespace

void SetModelSource(ModelSource source)
{
    // An empty function would fail every load, so it is swapped for the file reader.
    CurrentModelSource() = source ? std::move(source) : ModelSource(ReadZ3dModel);
}

bool SPATIALOBJECT::Load(const std::string& path, LIGHT*, int variant)
{
    parts.clear();
    loadedFrom = path;
    // The source fills a local list, so whatever a failing source has already added never reaches
    // the model. The path stays recorded even then.
    std::vector<ModelPart> read;
    if (!CurrentModelSource() || !CurrentModelSource()(path, variant, read))
        return false;
    parts = std::move(read);
    ComputeBounds();
    return true;
}

void SPATIALOBJECT::Destructor()
{
    parts.clear();
    loadedFrom.clear();
    for (Vec3& c : corners)
        c = Vec3 {};
}

int SPATIALOBJECT::FindPart(const char* name) const
{
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

void SPATIALOBJECT::HidePart(int index)
{
    // Rejects the root at 0 as well as the -1 that FindPart gives for an unknown name, so the
    // overloads by name need no check of their own.
    if (index < 1 || index >= PartCount())
        return;
    parts[index].shown = false;
}

void SPATIALOBJECT::HidePart(const char* name)
{
    HidePart(FindPart(name));
}

void SPATIALOBJECT::ShowPart(int index)
{
    if (index < 1 || index >= PartCount())
        return;
    parts[index].shown = true;
}

void SPATIALOBJECT::ShowPart(const char* name)
{
    ShowPart(FindPart(name));
}

int SPATIALOBJECT::AddPart(const ModelPart& part)
{
    parts.push_back(part);
    ComputeBounds();
    return PartCount() - 1;
}

// Hidden parts count too, and rotation and frame scale are ignored. A mesh from x -1 to 1 in a
// part offset by 10 contributes 9 to 11. Without any mesh all corners are zero.
void SPATIALOBJECT::ComputeBounds()
{
    Vec3 lo { 0, 0, 0 }, hi { 0, 0, 0 };
    bool any = false;
    for (size_t i = 0; i < parts.size(); ++i) {
        const ModelPart& p = parts[i];
        if (!p.hasMesh)
            continue;
        // Parts below the root are placed by their offsets; the root's own position is the ship's.
        Vec3 offset = i == 0 ? Vec3 {} : p.position;
        Vec3 a { p.meshMin.x + offset.x, p.meshMin.y + offset.y, p.meshMin.z + offset.z };
        Vec3 b { p.meshMax.x + offset.x, p.meshMax.y + offset.y, p.meshMax.z + offset.z };
        if (!any) {
            lo = a;
            hi = b;
            any = true;
        } else {
            lo = { std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z) };
            hi = { std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z) };
        }
    }
    // Corners 0 to 3 go round the bottom face, and corner i + 4 lies directly above corner i.
    corners[0] = { lo.x, lo.y, hi.z };
    corners[1] = { hi.x, lo.y, hi.z };
    corners[2] = { hi.x, lo.y, lo.z };
    corners[3] = { lo.x, lo.y, lo.z };
    for (int i = 0; i < 4; ++i)
        corners[4 + i] = { corners[i].x, hi.y, corners[i].z };
}

// ---- transient effect lists ----

namespace {
// Each effect type gets a list of its own, built on first use.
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

template <class T> void DeleteAll()
{
    // Ends only because the destructor of T unlinks the object; a type without that would loop on
    // a deleted pointer.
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
    // Walks a copy, because deleting a splash erases it from the real list and would invalidate
    // the iteration.
    std::vector<Splash*> copy = List<Splash>();
    for (Splash* s : copy) {
        s->age += dt;
        // The limit itself still survives: in steps of 1 s a splash remains at age 4 and goes at
        // 5.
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

// Tracers join the list at launch, not on construction, so for an unlaunched one this finds
// nothing to remove.
TRACER::~TRACER()
{
    Unlink(this);
}
void TRACER::Launch(
    const Vec3& from, float speedMs, float headingDegrees, float elevationDegrees, int shell, const ::Ship* aimedAt)
{
    start = from;
    speed = speedMs;
    heading = headingDegrees;
    elevation = elevationDegrees;
    // The flight time is fixed here whatever the speed; LaunchAt takes it from the caller instead.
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

// ---- smoke screens ----

namespace {
std::vector<SmokePuff>& PuffList()
{
    static std::vector<SmokePuff> puffs;
    return puffs;
}

float DistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b)
{
    double abx = b.x - a.x, aby = b.y - a.y, abz = b.z - a.z;
    double apx = p.x - a.x, apy = p.y - a.y, apz = p.z - a.z;
    double len2 = abx * abx + aby * aby + abz * abz;
    // Position of the nearest point along the segment, 0 at a and 1 at b. A zero-length segment
    // uses a, avoiding a division by zero.
    double t = len2 > 0.0 ? (apx * abx + apy * aby + apz * abz) / len2 : 0.0;
    // Keeps the nearest point between the ends. For a segment from x 0 to 100, a point at x 120
    // gives 1.2, clamped to 1, so the distance is 20 and not 0.
    t = std::clamp(t, 0.0, 1.0);
    double dx = apx - t * abx, dy = apy - t * aby, dz = apz - t * abz;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}
} // namespace

void SMOKEGENERATOR::Update(float dt, const ::Ship* ship)
{
    if (!on || !ship)
        return;
    sinceLastPuff += dt;
    if (sinceLastPuff < SMOKESCREEN::kPuffInterval)
        return;
    // Starts again from zero, so one call drops at most one puff: a 5 s step gives one, not two.
    // The timer restarts even if the ship has no model to place a puff at.
    sinceLastPuff = 0.0f;
    const SPATIALOBJECT* model = ship->GetCurrentLOD();
    if (model && model->PartCount() > 0)
        SMOKESCREEN::AddPuff(model->parts[0].position);
}

bool SMOKESCREEN::BlocksLineOfSight(const Vec3& a, const Vec3& b)
{
    for (const SmokePuff& puff : PuffList()) {
        // A puff blocks within 10 units of the line, the limit included, and does so at full
        // strength whatever its age.
        if (DistanceToSegment(puff.position, a, b) <= 10.0f)
            return true;
    }
    return false;
}

void SMOKESCREEN::UpdateAll(float dt)
{
    auto& puffs = PuffList();
    for (SmokePuff& p : puffs)
        p.age += dt;
    // With a puff every 2 s and a life of 600 s, a generator running steadily keeps about 300 of
    // them alive.
    puffs.erase(
        std::remove_if(puffs.begin(), puffs.end(), [](const SmokePuff& p) { return p.age > kPuffLife; }), puffs.end());
}

void SMOKESCREEN::DestroyAll()
{
    PuffList().clear();
}

void SMOKESCREEN::AddPuff(const Vec3& position, float age)
{
    PuffList().push_back(SmokePuff { position, age });
}

const std::vector<SmokePuff>& SMOKESCREEN::Puffs()
{
    // This is the live list, so adding, ageing out or clearing puffs can invalidate references
    // into it.
    return PuffList();
}

void SEARCHLIGHT::SetOn(bool lit)
{
    // The flag and scene membership change together here; setting the same state again is
    // harmless, since the scene ignores repeated adds and removals.
    on = lit ? 1 : 0;
    if (lit)
        GetScene()->AddObject(this);
    else
        GetScene()->RemoveObject(this);
}

void RUNNINGLIGHT::Show(bool show)
{
    shown = show;
    if (show)
        GetScene()->AddObject(this);
    else
        GetScene()->RemoveObject(this);
}

} // namespace standin
