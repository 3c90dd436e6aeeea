/*
 * Runs three display effects: hit bursts, fires and smoke columns. Each object links itself into
 * its type's static list when constructed and unlinks itself when destroyed, with a count kept
 * beside the list. Fires and smoke copy their puffs from a template decal built by the first Init,
 * then use the puffs as a ring: Update starts one per interval, moves the running ones and takes
 * the ended ones out of the scene. Bursts throw their particles once, mark themselves finished and
 * are deleted by a periodic purge.
 */
#include "scene/DamageEffects.h"

#include "platform/Log.h"
#include "scene/EffectMath.h"
#include "scene/EffectRandom.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

HITEXPLOSION* HITEXPLOSION::head = nullptr;
EXPLOSION* EXPLOSION::head = nullptr;
int EXPLOSION::burningCount = 0;
BLACKSMOKE* BLACKSMOKE::head = nullptr;

namespace {

int hitExplosionCount = 0;
int hitExplosionPurge = 0;
int explosionCount = 0;
int blackSmokeCount = 0;
DecalAnimation* fireTemplate = nullptr;
DecalAnimation* smokeTemplate = nullptr;

// Chooses between the xx and x texture names of the fire and smoke templates; having no texture
// manager counts as not having the format.
bool HasAlphaFormat()
{
    RMTEXTUREMANAGER* cache = Services().textureManager;
    return cache && cache->HasTextureFormat(4, 4, 4, 4);
}

// Stopping comes first, so that the current texture is detached from the decal's frame before the
// decal leaves the scene.
void TakeOut(DecalAnimation& d)
{
    d.Stop();
    if (d.inScene)
        GetScene()->RemoveObject(&d);
}

// Walks the links rather than the objects, so removing the head needs no special case. An object
// that is not in the list is left alone, which the purge relies on: PurgeFinished empties head
// before it deletes, and the destructor then finds nothing to unlink.
template <class T> void Unlink(T* object)
{
    for (T** link = &T::head; *link; link = &(*link)->next) {
        if (*link == object) {
            *link = object->next;
            object->next = nullptr;
            return;
        }
    }
}

bool PuffRuns(const DecalAnimation& d)
{
    return d.running != 0;
}

} // namespace

// ---- HITEXPLOSION ----

HITEXPLOSION::HITEXPLOSION()
{
    next = head;
    head = this;
    ++hitExplosionCount;
}

HITEXPLOSION::~HITEXPLOSION()
{
    Unlink(this);
    // The light leaves its frame, and the frame its parent, before either reference is released.
    if (lightFrame) {
        if (light)
            lightFrame->DeleteLight(light);
        if (lightFrame->GetParent())
            lightFrame->GetParent()->DeleteChild(lightFrame);
    }
    rm::SafeRelease(light);
    rm::SafeRelease(lightFrame);
    for (PARTICLE& p : particles)
        p.Stop();
    --hitExplosionCount;
}

void HITEXPLOSION::Initialize(float size)
{
    finished = 0;
    tag = -1;
    ship = nullptr;
    float sizes[kSizes];
    // With a size of 2 the five particle sizes are 8, 10, 12, 14 and 16.
    for (int b = 0; b < kSizes; ++b)
        sizes[b] = 8.0f + static_cast<float>(b) * size;
    for (PARTICLE& p : particles)
        p.Init("xxHitParticle", kSizes, sizes, 5.0f, 0);
    // Light and frame are made once and kept by later calls. If no light can be made, withLight is
    // cleared and the burst goes on with its particles alone.
    if (withLight && !light) {
        light = rm::Light::Create(rm::LightType::Point, 1.0f, 130.0f / 255.0f, 50.0f / 255.0f);
        if (!light) {
            platform::DebugOutput("HITEXPLOSION::Initialize() - Could not create light!\n");
            withLight = 0;
        } else {
            light->SetAttenuation(1.0f, 0.005f, 0.0f);
            light->SetRange(2000.0f);
        }
    }
    if (withLight && light && !lightFrame) {
        lightFrame = rm::Frame::Create(nullptr);
        lightFrame->AddLight(light);
    }
}

// A delay above 0.0001 is only stored with the point, tag and ship; Update calls back here with 0
// once it has run out. Otherwise the particles are thrown now and the light's frame joins the
// scene.
void HITEXPLOSION::Start(const Vec3& point, int tagValue, const Ship* shipValue, float delayValue)
{
    ship = shipValue;
    tag = tagValue;
    startPoint = point;
    if (delayValue > 0.0001f) {
        delay = delayValue;
        return;
    }
    delay = -1.0f;
    started = 1;
    for (PARTICLE& p : particles) {
        // The three draws give 0 to 359, 20 to 49 and 20 to 28.
        float a = static_cast<float>(effects::RandomBelow(360));
        float e = static_cast<float>(20 + effects::RandomBelow(30));
        float v = static_cast<float>(20 + effects::RandomBelow(9));
        p.Throw(point, a, e, v);
    }
    if (withLight && lightFrame) {
        SCENE* scene = GetScene();
        if (scene->objectFrame)
            scene->objectFrame->AddChild(lightFrame);
        lightPosition = point;
    }
}

void HITEXPLOSION::Update(float dt)
{
    if (finished)
        return;
    // A delay of 0.1 with steps of 0.04 runs 0.06, 0.02, -0.02, so the third call starts the
    // burst. Start sets the delay to -1, which keeps later calls out of this branch.
    if (delay >= 0.0f) {
        delay -= dt;
        if (delay >= 0.0f)
            return;
        Start(startPoint, tag, ship, 0.0f);
    }
    int active = 0;
    for (PARTICLE& p : particles) {
        // Counted before the step, so a burst finishes one update after its last particle goes
        // inactive.
        if (p.active) {
            p.Update(dt);
            ++active;
        }
    }
    if (withLight && lightFrame && lightFrame->GetParent())
        lightFrame->SetPosition(lightFrame->GetParent(), lightPosition);
    if (started && active == 0)
        finished = 1;
    // One never started (Initialize was skipped) has nothing to show.
    if (!started && delay < 0.0f)
        finished = 1;
}

void UpdateHitExplosions(float dt)
{
    // Update only marks a burst as finished, so the next links hold during this walk. Deletion
    // waits for the purge on every sixth call.
    for (HITEXPLOSION* h = HITEXPLOSION::head; h; h = h->next)
        h->Update(dt);
    if (effects::PurgeDue(hitExplosionPurge, 6))
        effects::PurgeFinished(HITEXPLOSION::head);
}

void DestroyAllHitExplosions()
{
    // The destructor unlinks its object and so moves head on, which is what ends the loop.
    while (HITEXPLOSION::head)
        delete HITEXPLOSION::head;
    hitExplosionPurge = 0;
}

int HitExplosionCount()
{
    return hitExplosionCount;
}

// ---- EXPLOSION ----

EXPLOSION::EXPLOSION()
{
    next = head;
    head = this;
    ++explosionCount;
}

EXPLOSION::~EXPLOSION()
{
    Unlink(this);
    Stop(1);
    --explosionCount;
}

// The shared count moves only when the state changes, so stopping a fire twice, as Stop followed
// by the destructor does, takes it off once.
void EXPLOSION::SetBurning(bool on)
{
    if (on && !burning)
        ++burningCount;
    else if (!on && burning)
        --burningCount;
    burning = on ? 1 : 0;
}

void EXPLOSION::Init()
{
    float rate = 5.2f + effects::RandomBelow(600) / 1000.0f;
    float sizes[15];
    for (int i = 0; i < 15; ++i)
        sizes[i] = 14.0f + 1.333f * static_cast<float>(i);
    if (!fireTemplate) {
        fireTemplate = new DecalAnimation(HasAlphaFormat() ? "xxExplo" : "xExplo", 15, sizes, rate, 0);
    }
    for (int i = 0; i < kPuffs; ++i) {
        // CopyTo raises a fatal error on a decal that already holds textures, so a repeated Init
        // keeps the puffs it has and only draws new drifts.
        if (puffs[i].frameTextures.empty())
            fireTemplate->CopyTo(&puffs[i]);
        puffLive[i] = 0;
        // Sideways drift lies between -2.5 and 2.49 units a second, upward drift between 14 and
        // 16.99.
        drift[i].x = effects::RandomBelow(500) / 100.0f - 2.5f;
        drift[i].y = 14.0f + effects::RandomBelow(300) / 100.0f;
        drift[i].z = effects::RandomBelow(500) / 100.0f - 2.5f;
    }
    nextPuff = 0;
    SetBurning(false);
    finished = 0;
}

void EXPLOSION::Start()
{
    // A fire over the limit is marked finished instead of queued, and Update then returns at once
    // for it.
    if (burningCount >= kMostBurning) {
        finished = 1;
        return;
    }
    nextPuff = 0;
    timer = 0.0f;
    finished = 0;
    SetBurning(true);
}

void EXPLOSION::Stop(int now)
{
    SetBurning(false);
    if (now) {
        for (int i = 0; i < kPuffs; ++i) {
            TakeOut(puffs[i]);
            puffLive[i] = 0;
        }
    }
    finished = 1;
}

void EXPLOSION::Update(const Vec3* point, float dt)
{
    timer += dt;
    if (finished || (!burning && timer > 5.0f))
        return;
    if (burning && timer > 0.6f) {
        // The timer restarts even when the fire is out of view, so coming back into view does not
        // release a backlog of puffs.
        timer = 0.0f;
        if (inView) {
            nextPuff = (nextPuff + 1) % kPuffs;
            DecalAnimation& p = puffs[nextPuff];
            if (!p.inScene)
                GetScene()->AddObject(&p);
            if (point) {
                p.decalPosition = *point;
                p.position = *point;
            }
            // Start ignores a decal that is still running, so a reused puff must be stopped before
            // it can begin again at frame 0.
            p.Stop();
            puffLive[nextPuff] = 1;
            p.Start(0);
        }
    }
    for (int i = 0; i < kPuffs; ++i) {
        if (!puffLive[i])
            continue;
        DecalAnimation& p = puffs[i];
        // A puff's run does not loop: the decal clears its own running flag after the last frame,
        // and the next step takes it out here.
        if (PuffRuns(p)) {
            p.decalPosition = p.decalPosition + drift[i] * dt;
            p.Update(dt);
        } else {
            TakeOut(p);
            puffLive[i] = 0;
        }
    }
}

void DestroyAllExplosions()
{
    while (EXPLOSION::head)
        delete EXPLOSION::head;
    EXPLOSION::burningCount = 0;
    delete fireTemplate;
    fireTemplate = nullptr;
}

int ExplosionCount()
{
    return explosionCount;
}

// ---- BLACKSMOKE ----

BLACKSMOKE::BLACKSMOKE()
{
    next = head;
    head = this;
    ++blackSmokeCount;
}

BLACKSMOKE::~BLACKSMOKE()
{
    Unlink(this);
    for (DecalAnimation& p : puffs)
        TakeOut(p);
    --blackSmokeCount;
}

void BLACKSMOKE::Init(float scale)
{
    interval += effects::RandomBelow(100) / 1000.0f;
    // Eight frames are spread over the nine intervals the ring needs to come round, and the
    // additions make the run a little shorter. An interval of 0.25 gives at least 3.556 + 0.3 =
    // 3.856 frames a second, so a run of about 2.07 seconds against 2.25 for the ring.
    float rate = 8.0f / (9.0f * interval) + 0.3f + effects::RandomBelow(300) / 1000.0f;
    float sizes[kSizes];
    for (int i = 0; i < kSizes; ++i)
        sizes[i] = static_cast<float>(i + 4) * scale;
    if (!smokeTemplate)
        smokeTemplate = new DecalAnimation(HasAlphaFormat() ? "xxBlackSmoke" : "xBlackSmoke", kSizes, sizes, rate, 0);
    for (int i = 0; i < kPuffs; ++i) {
        if (puffs[i].frameTextures.empty())
            smokeTemplate->CopyTo(&puffs[i]);
        // Each puff gets up to 0.099 seconds less per frame than the template, so that the puffs
        // do not change frames in step.
        puffs[i].framePeriod = smokeTemplate->framePeriod - effects::RandomBelow(100) / 1000.0f;
        // A period of nothing would end every puff at once.
        if (puffs[i].framePeriod < 0.01f)
            puffs[i].framePeriod = 0.01f;
        puffLive[i] = 0;
    }
    emitting = 0;
    nextPuff = 0;
}

void BLACKSMOKE::Start()
{
    timer = 0.0f;
    emitting = 1;
    nextPuff = 0;
}

// With now at 0 only the emission ends: Update goes on moving the puffs already out until the
// timer passes 5 seconds.
void BLACKSMOKE::Stop(int now)
{
    if (!emitting)
        return;
    emitting = 0;
    if (now) {
        for (int i = 0; i < kPuffs; ++i) {
            TakeOut(puffs[i]);
            puffLive[i] = 0;
        }
    }
}

void BLACKSMOKE::Update(const Vec3& point, float dt)
{
    if (!emitting && timer > 5.0f)
        return;
    if (emitting && timer > interval) {
        // The remainder is carried over to keep the average rate: at an interval of 0.25, a timer
        // of 0.30 leaves 0.05.
        timer -= interval;
        // Steps far longer than the interval start one puff, not a burst of them.
        if (timer > interval)
            timer = 0.0f;
        if (inView) {
            nextPuff = (nextPuff + 1) % kPuffs;
            DecalAnimation& p = puffs[nextPuff];
            if (!p.inScene)
                GetScene()->AddObject(&p);
            p.decalPosition = point;
            p.position = point;
            puffLive[nextPuff] = 1;
            p.Start(0);
        }
    }
    for (int i = 0; i < kPuffs; ++i) {
        DecalAnimation& p = puffs[i];
        if (PuffRuns(p)) {
            p.decalPosition.y += 5.0f * dt;
            p.Update(dt);
        } else if (puffLive[i] || p.inScene) {
            TakeOut(p);
            puffLive[i] = 0;
        }
    }
    timer += dt;
}

void DestroyAllBlackSmoke()
{
    while (BLACKSMOKE::head) {
        BLACKSMOKE::head->Stop(1);
        delete BLACKSMOKE::head;
    }
    delete smokeTemplate;
    smokeTemplate = nullptr;
}

int BlackSmokeCount()
{
    return blackSmokeCount;
}

// Objects set aside must not be deleted before they are put back: Unlink searches only the current
// list, so the saved one would keep a pointer to the deleted object. The two templates are not set
// aside; if they are deleted meanwhile, the next Init builds new ones.
DamageEffectLists SetDamageEffectListsAside()
{
    DamageEffectLists lists;
    lists.hits = HITEXPLOSION::head;
    lists.hitCount = hitExplosionCount;
    lists.hitPurge = hitExplosionPurge;
    lists.fires = EXPLOSION::head;
    lists.fireCount = explosionCount;
    lists.burningCount = EXPLOSION::burningCount;
    lists.smoke = BLACKSMOKE::head;
    lists.smokeCount = blackSmokeCount;
    HITEXPLOSION::head = nullptr;
    hitExplosionCount = 0;
    hitExplosionPurge = 0;
    EXPLOSION::head = nullptr;
    explosionCount = 0;
    EXPLOSION::burningCount = 0;
    BLACKSMOKE::head = nullptr;
    blackSmokeCount = 0;
    return lists;
}

// Objects still in the current lists would drop out of the lists and their counts here, so they
// have to be destroyed first.
void PutDamageEffectListsBack(const DamageEffectLists& lists)
{
    HITEXPLOSION::head = lists.hits;
    hitExplosionCount = lists.hitCount;
    hitExplosionPurge = lists.hitPurge;
    EXPLOSION::head = lists.fires;
    explosionCount = lists.fireCount;
    EXPLOSION::burningCount = lists.burningCount;
    BLACKSMOKE::head = lists.smoke;
    blackSmokeCount = lists.smokeCount;
}
