#pragma once
// What damage shows on a ship: the burst of a hit (sparks and an orange
// light, perhaps after a delay), a fire burning at a damage location, and a
// column of black smoke. Each kind keeps its objects in one list; the battle
// steps the bursts, the ships their own fires and smoke. Display only.

#include "platform/Types.h"
#include "platform/rm/Frame.h"
#include "platform/rm/Light.h"
#include "scene/DecalAnimation.h"
#include "scene/MuzzleFlash.h"

#include <cstdint>

class Ship;

class HITEXPLOSION {
public:
    static constexpr int kParticles = 10;
    static constexpr int kSizes = 5;

    HITEXPLOSION();
    HITEXPLOSION(const HITEXPLOSION&) = delete;
    HITEXPLOSION& operator=(const HITEXPLOSION&) = delete;
    ~HITEXPLOSION();

    void Initialize(float size);
    // Delay in seconds; 0 or less starts at once.
    void Start(const Vec3& point, int tag, const Ship* ship, float delay);
    void Update(float dt);

    rm::Light* light = nullptr;
    rm::Frame* lightFrame = nullptr;
    Vec3 lightPosition;
    uint8_t withLight = 1;
    float delay = -1.0f;
    PARTICLE particles[kParticles];
    uint8_t finished = 0;
    HITEXPLOSION* next = nullptr;
    int32_t tag = -1;
    const Ship* ship = nullptr;
    Vec3 startPoint;
    uint8_t started = 0;

    static HITEXPLOSION* head;
};
void UpdateHitExplosions(float dt);
void DestroyAllHitExplosions();
int HitExplosionCount();

class EXPLOSION {
public:
    static constexpr int kPuffs = 5;
    // At most this many fires burn at once in a battle.
    static constexpr int kMostBurning = 50;

    EXPLOSION();
    EXPLOSION(const EXPLOSION&) = delete;
    EXPLOSION& operator=(const EXPLOSION&) = delete;
    ~EXPLOSION();

    void Init();
    void Start();
    void Stop(int now);
    // Point may be null: the puffs then start where they last stood.
    void Update(const Vec3* point, float dt);
    void Update(const Vec3& point, float dt) { Update(&point, dt); }

    Vec3 drift[kPuffs];
    DecalAnimation puffs[kPuffs];
    uint8_t burning = 0;
    uint8_t finished = 0;
    uint8_t puffLive[kPuffs] = {};
    int32_t nextPuff = 0;
    float timer = 0.0f;
    EXPLOSION* next = nullptr;
    uint8_t inView = 1;

    static EXPLOSION* head;
    // Fires burning now.
    static int burningCount;

private:
    void SetBurning(bool on);
};
void DestroyAllExplosions();
// Fires in the list, burning or not.
int ExplosionCount();

class BLACKSMOKE {
public:
    static constexpr int kPuffs = 9;
    static constexpr int kSizes = 8;

    BLACKSMOKE();
    BLACKSMOKE(const BLACKSMOKE&) = delete;
    BLACKSMOKE& operator=(const BLACKSMOKE&) = delete;
    ~BLACKSMOKE();

    void Init(float scale);
    void Start();
    void Stop(int now);
    void Update(const Vec3& point, float dt);

    DecalAnimation puffs[kPuffs];
    float interval = 0.23f;
    uint8_t puffLive[kPuffs] = {};
    uint8_t emitting = 0;
    int32_t nextPuff = 0;
    float timer = 0.0f;
    BLACKSMOKE* next = nullptr;
    uint8_t inView = 1;

    static BLACKSMOKE* head;
};
void DestroyAllBlackSmoke();
int BlackSmokeCount();

// The three lists as they stand. A screen with a scene of its own (the ship viewer) sets them
// aside, so that what it makes is its own, and puts them back when it ends.
struct DamageEffectLists {
    HITEXPLOSION* hits = nullptr;
    int hitCount = 0;
    int hitPurge = 0;
    EXPLOSION* fires = nullptr;
    int fireCount = 0;
    int burningCount = 0;
    BLACKSMOKE* smoke = nullptr;
    int smokeCount = 0;
};
// Leaves the three lists empty.
DamageEffectLists SetDamageEffectListsAside();
// Replaces the lists (which should be empty by now) with the ones set aside.
void PutDamageEffectListsBack(const DamageEffectLists& lists);
