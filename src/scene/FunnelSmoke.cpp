/*
 * Lets out puffs in rotation from a fixed set and moves each one until its decal stops running. A
 * new trail starts hidden, so Reset must be called before any puff appears. Update has to keep
 * running after smoke is switched off, because it also moves and removes the puffs still in the
 * air.
 */
#include "scene/FunnelSmoke.h"

#include "scene/EffectMath.h"
#include "scene/EffectRandom.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <algorithm>

const uint8_t* FUNNELSMOKE::preference = nullptr;

FUNNELSMOKE::FUNNELSMOKE()
{
    float sizes[kPuffs];
    for (int i = 0; i < kPuffs; ++i)
        sizes[i] = static_cast<float>(i + 3);
    RMTEXTUREMANAGER* cache = Services().textureManager;
    const char* name = cache && cache->HasTextureFormat(4, 4, 4, 4) ? "xxSmoke" : "xSmoke";
    for (DecalAnimation& p : puffs)
        p.Init(name, 8, sizes, 2.0f + effects::RandomBelow(150) / 100.0f, 0);
}

FUNNELSMOKE::~FUNNELSMOKE()
{
    for (DecalAnimation& p : puffs) {
        p.Stop();
        if (p.inScene)
            GetScene()->RemoveObject(&p);
    }
}

void FUNNELSMOKE::Reset()
{
    timer = 0.0f;
    hidden = 0;
}

// With now at zero only new puffs are held back; those already out finish their run in Update.
void FUNNELSMOKE::HideAll(int now)
{
    if (hidden)
        return;
    hidden = 1;
    if (!now)
        return;
    for (DecalAnimation& p : puffs) {
        if (p.inScene)
            GetScene()->RemoveObject(&p);
        p.Stop();
    }
}

void FUNNELSMOKE::Update(const Vec3& point, float heading, float speed, float dt)
{
    if (preference && *preference)
        timer += dt;
    if (timer >= 0.6f && !hidden) {
        // At 0.6 s a puff, a slot is not reused for about 6 s.
        nextPuff = (nextPuff + 1) % kPuffs;
        DecalAnimation& p = puffs[nextPuff];
        if (!p.inScene)
            GetScene()->AddObject(&p);
        p.Stop();
        p.Start(0);
        p.decalPosition = point;
        p.position = point;
        rise[nextPuff] = 3.0f;
        drift[nextPuff] = speed;
        timer = 0.0f;
    }
    Vec3 f = effects::Direction(heading, 0.0f);
    for (int i = 0; i < kPuffs; ++i) {
        DecalAnimation& p = puffs[i];
        if (!p.running) {
            if (p.inScene)
                GetScene()->RemoveObject(&p);
            continue;
        }
        p.decalPosition.x += dt * f.x * drift[i];
        p.decalPosition.y += dt * rise[i];
        p.decalPosition.z += dt * f.z * drift[i];
        // Both speeds stop at zero, never reversing: a drift of 12 m/s would be gone after 4 s,
        // the rise of 3 m/s after 6 s.
        rise[i] = std::max(0.0f, rise[i] - 0.5f * dt);
        drift[i] = std::max(0.0f, drift[i] - 3.0f * dt);
        p.Update(dt);
    }
}
