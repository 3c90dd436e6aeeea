/*
 * Keeps two intrusive lists of display objects, tracers and flares, each advanced by its own
 * per-frame function. A tracer links itself when built, a flare only when launched or restored. A
 * star-shell tracer that climbs high enough creates a flare, and a flare that burns out creates a
 * plain tracer, so walking one list can add to the other. Update only marks an object finished; it
 * stays linked until a later purge, so a walk never loses its place. The decal templates are
 * shared, made on first need and dropped by the two destroy functions.
 */
#include "scene/Flares.h"

#include "scene/EffectMath.h"
#include "scene/EffectRandom.h"
#include "scene/LIGHT.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <algorithm>

TRACER* TRACER::head = nullptr;
FLARE* FLARE::head = nullptr;

namespace {

FlareHooks hooks;
// Counts every tracer object in existence, finished ones included, because only the destructor
// lowers it.
int tracerCount = 0;
int tracerPurge = 0;
int flareCount = 0;
int flarePurge = 0;
DecalAnimation* tracerTemplate = nullptr;
DecalAnimation* flareTemplate = nullptr;
DecalAnimation* starShellTemplates[3] = {};

bool HasAlphaFormat()
{
    RMTEXTUREMANAGER* cache = Services().textureManager;
    return cache && cache->HasTextureFormat(4, 4, 4, 4);
}

void TakeOut(SCENEOBJECT& o)
{
    if (o.inScene)
        GetScene()->RemoveObject(&o);
}

void PutIn(SCENEOBJECT& o)
{
    if (!o.inScene)
        GetScene()->AddObject(&o);
}

void MakeTracerTemplate()
{
    if (tracerTemplate)
        return;
    const float size = 6.0f;
    tracerTemplate = new DecalAnimation("xxTracer", 1, &size, 1.0f, 1);
}

void MakeFlareTemplates()
{
    if (!flareTemplate) {
        float sizes[5] = { 100, 100, 100, 100, 100 };
        flareTemplate = new DecalAnimation(HasAlphaFormat() ? "xxFlare" : "xFlare", 5, sizes, 10.0f, 1);
    }
    for (DecalAnimation*& t : starShellTemplates) {
        if (!t) {
            float sizes[10];
            std::fill(sizes, sizes + 10, 400.0f);
            t = new DecalAnimation("xxStarShell", 10, sizes, 10.0f, 0);
        }
    }
}

// Puts the light 5 m below the flare. The new position reaches the light's frame only through
// Update.
void PlaceLight(LIGHT* light, const Vec3& flarePosition)
{
    if (!light)
        return;
    light->lightPosition = { flarePosition.x, flarePosition.y - 5.0f, flarePosition.z };
    light->Update();
}

} // namespace

void SetFlareHooks(const FlareHooks& h)
{
    hooks = h;
}

// ---- TRACER ----

TRACER::TRACER()
{
    MakeTracerTemplate();
    tracerTemplate->CopyTo(&decal);
    next = head;
    head = this;
    ++tracerCount;
}

TRACER::~TRACER()
{
    // Walking the links rather than the objects lets the head be unlinked like any other entry. If
    // the tracer is no longer in the list, the loop ends without a change.
    for (TRACER** link = &head; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
    decal.Stop();
    TakeOut(decal);
    --tracerCount;
}

void TRACER::Fly(const Vec3& point)
{
    decal.decalPosition = point;
    decal.position = point;
    PutIn(decal);
    decal.Start(0);
    flying = 1;
    age = 0.0f;
}

void TRACER::End()
{
    flying = 0;
    finished = 1;
    TakeOut(decal);
    decal.Stop();
}

void TRACER::Launch(const Vec3& point, float speed, float bearing, float elevation, int shell, Ship* target)
{
    starShell = shell ? 1 : 0;
    ship = target;
    // The constructor has already counted this tracer, so with 99 others alive the count is 100
    // and this one is refused. Marking it finished leaves it for the purge.
    if (tracerCount >= kMostTracers) {
        finished = 1;
        return;
    }
    velocity = effects::Direction(bearing, elevation) * speed;
    Fly(point);
}

void TRACER::LaunchAt(const Vec3& point, float flightTime, int shell, const Vec3& target)
{
    starShell = shell ? 1 : 0;
    ship = nullptr;
    // The negated test also turns away NaN, and it must come before the division by flightTime.
    if (tracerCount >= kMostTracers || !(flightTime > 0.0f)) {
        finished = 1;
        return;
    }
    Vec3 d = (target - point) * (1.0f / flightTime);
    // The height of the target is ignored. For a flight time of 10 s a plain tracer starts upward
    // at 50 m/s, and under 9.8 m/s² it is back at its launch height after about 10.2 s, close to
    // the time asked for.
    velocity = { d.x, 5.0f * flightTime, d.z };
    Fly(point);
}

void TRACER::Update(float dt)
{
    if (finished)
        return;
    // One made but never launched has nothing to show.
    if (!flying) {
        finished = 1;
        return;
    }
    age += dt;
    // Star shells skip gravity, which is what keeps their path straight. The peak matters only to
    // plain tracers.
    if (!starShell) {
        velocity.y -= 9.8f * dt;
        peak = std::max(peak, decal.decalPosition.y);
    }
    decal.decalPosition = decal.decalPosition + velocity * dt;
    decal.Update(dt);
    if (starShell && decal.decalPosition.y >= 200.0f) {
        // Launch links the flare into its own list, which then owns it; the tracer keeps no
        // pointer to it.
        FLARE* flare = new FLARE();
        flare->Launch(decal.decalPosition, velocity.x, velocity.z, ship);
        if (hooks.multiplayer && hooks.multiplayer() && hooks.sendFlare)
            hooks.sendFlare(velocity.x, velocity.z, decal.decalPosition, ship);
        End();
        return;
    }
    // A plain tracer goes out on the way down, below a third of its peak: one dropped from 200 m
    // ends just under 67 m.
    if (!starShell && velocity.y < 0.0f && decal.decalPosition.y < peak / 3.0f) {
        End();
        return;
    }
    // A shell fired downward, or one that never climbs, still ends.
    if (age > kLongestFlight || decal.decalPosition.y < -100.0f)
        End();
}

void UpdateTracers(float dt)
{
    for (TRACER* t = TRACER::head; t; t = t->next)
        t->Update(dt);
    if (effects::PurgeDue(tracerPurge, 6))
        effects::PurgeFinished(TRACER::head);
}

void DestroyTracers()
{
    // Each delete unlinks the head in the destructor, which is what moves this loop on.
    while (TRACER::head)
        delete TRACER::head;
    tracerPurge = 0;
    delete tracerTemplate;
    tracerTemplate = nullptr;
}

int TracerCount()
{
    return tracerCount;
}

// ---- FLARE ----

FLARE::FLARE()
{
    MakeFlareTemplates();
    flareTemplate->CopyTo(&flare);
    for (int i = 0; i < 3; ++i)
        starShellTemplates[i]->CopyTo(&starBursts[i]);
    const float sparkSizes[5] = { 10, 10, 10, 10, 10 };
    for (PARTICLE*& s : sparks)
        s = new PARTICLE("xxParticle", 5, sparkSizes, 5.0f, 0);
    light = new LIGHT(1, 100, 100, 50);
    light->lightPitch = -90.0f;
    if (light->light) {
        light->light->SetRange(8000.0f);
        light->light->SetAttenuation(0.5f, 0.0f, 0.0f);
    }
    ++flareCount;
}

FLARE::~FLARE()
{
    // A flare that was built but never launched is in no list, so there is nothing to search.
    if (linked) {
        for (FLARE** link = &head; *link; link = &(*link)->next) {
            if (*link == this) {
                *link = next;
                break;
            }
        }
    }
    Stop();
    for (PARTICLE*& s : sparks) {
        delete s;
        s = nullptr;
    }
    delete light;
    --flareCount;
}

void FLARE::Show()
{
    flare.decalPosition = position;
    flare.position = position;
    PlaceLight(light, position);
    for (DecalAnimation& b : starBursts) {
        b.decalPosition = { position.x + effects::RandomBelow(15), position.y + effects::RandomBelow(15),
            position.z + effects::RandomBelow(15) };
        b.position = b.decalPosition;
    }
    PutIn(flare);
    for (DecalAnimation& b : starBursts)
        PutIn(b);
    if (light)
        PutIn(*light);
    starBursts[0].Start(0);
    flare.Start(0);
    // Placed a second time because LIGHT::Update works relative to the frame's parent, which
    // joining the scene may have changed.
    PlaceLight(light, position);
}

// The two velocity arguments are ignored: the flare hangs at the burst point. It is linked before
// the limit is tested, so that a refused flare can still be found and purged.
void FLARE::Launch(const Vec3& point, float, float, Ship* litShip)
{
    position = point;
    launched = 1;
    burning = 1;
    saveable = 1;
    if (!linked) {
        next = head;
        head = this;
        linked = true;
    }
    ship = litShip;
    flare.decalPosition = point;
    if (flareCount >= kMostFlares) {
        finished = 1;
        burning = 0;
        return;
    }
    Show();
    // A missing isLit hook counts as not lit, so the ship is then marked on every launch.
    if (ship && hooks.markLit && !(hooks.isLit && hooks.isLit(ship)))
        hooks.markLit(ship, true);
}

// Expects position, stage and age to be filled in already. The stage decides which later star
// bursts are started again, and the limit on flares is not applied here.
void FLARE::Restore(Ship* litShip)
{
    ship = litShip;
    if (!linked) {
        next = head;
        head = this;
        linked = true;
    }
    launched = 1;
    burning = 1;
    saveable = 1;
    finished = 0;
    Show();
    if (stage >= 1)
        starBursts[1].Start(0);
    if (stage >= 2)
        starBursts[2].Start(0);
    if (ship && hooks.markLit)
        hooks.markLit(ship, false);
    // A step of zero time lights the flare at once, and finishes it if its age has already reached
    // the burn time.
    Update(0.0f);
}

void FLARE::Update(float dt)
{
    if (!burning || finished)
        return;
    sparkTimer += dt;
    age += dt;
    // Six sparks are thrown in turn, so a slot comes round again after at least 1.08 s. Five
    // frames at 5 per second take 1 s, so a spark has played out before it is thrown again.
    if (sparkTimer > 0.18f) {
        sparkTimer = 0.0f;
        if (nextSpark > 5 || nextSpark < 0)
            nextSpark = 0;
        float azimuth = static_cast<float>(effects::RandomBelow(360));
        float elevation = -static_cast<float>(effects::Random() % 90);
        if (sparks[nextSpark])
            sparks[nextSpark]->Throw(position, azimuth, elevation, 15.0f);
        nextSpark += 1;
    }
    // Show started the first burst; the other two follow one per update, whatever the frame time.
    if (stage == 0) {
        starBursts[1].Start(0);
        stage = 1;
    } else if (stage == 1) {
        starBursts[2].Start(0);
        stage = 2;
    }
    if (age >= kBurnSeconds) {
        finished = 1;
        // With zero speed the spent flare simply drops from where it hung. The new tracer has
        // linked itself, so it needs no owner here.
        TRACER* spent = new TRACER();
        spent->Launch(position, 0.0f, 0.0f, 0.0f, 0, nullptr);
        Stop();
        return;
    }
    flare.Update(dt);
    starBursts[0].Update(dt);
    if (stage >= 1)
        starBursts[1].Update(dt);
    if (stage >= 2)
        starBursts[2].Update(dt);
    if (light) {
        // A small random change of grey on each update makes the light flicker: k = 2 gives 132 /
        // 255, about 0.52.
        int k = effects::RandomBelow(5);
        float grey = static_cast<float>(130 + k) / 255.0f;
        light->SetColor(grey, grey, grey);
        PlaceLight(light, position);
    }
    for (PARTICLE* s : sparks) {
        if (s)
            s->Update(dt);
    }
}

// Runs at burn-out and again from the destructor; TakeOut tests inScene, so the second pass
// removes nothing twice.
void FLARE::Stop()
{
    burning = 0;
    TakeOut(flare);
    for (DecalAnimation& b : starBursts)
        TakeOut(b);
    if (light)
        TakeOut(*light);
    for (PARTICLE* s : sparks) {
        if (s)
            s->Stop();
    }
    flare.Stop();
    for (DecalAnimation& b : starBursts)
        b.Stop();
}

void UpdateFlares(float dt)
{
    for (FLARE* f = FLARE::head; f; f = f->next)
        f->Update(dt);
    if (effects::PurgeDue(flarePurge, 6))
        effects::PurgeFinished(FLARE::head);
}

void DestroyAllFlares()
{
    while (FLARE::head) {
        FLARE* f = FLARE::head;
        // The flare is unlinked before the delete, so the walk in its destructor finds no match
        // and changes nothing.
        FLARE::head = f->next;
        f->next = nullptr;
        delete f;
    }
    flarePurge = 0;
    delete flareTemplate;
    flareTemplate = nullptr;
    for (DecalAnimation*& t : starShellTemplates) {
        delete t;
        t = nullptr;
    }
}

int FlareCount()
{
    return flareCount;
}
