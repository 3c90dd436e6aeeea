#pragma once
// Smoke screens are simulation state: their puffs block the line of sight,
// and saved games keep them. Each ship's generator drops a puff at its stern
// every 125 m while it lays smoke; the puffs drift with the wind and thin out
// after a time set by the weather. Each puff carries the decal that shows it.

#include "platform/Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class DecalAnimation;
class Ship;

struct SmokePuff {
    SmokePuff();
    SmokePuff(SmokePuff&&) noexcept;
    SmokePuff& operator=(SmokePuff&&) noexcept;
    ~SmokePuff();

    std::unique_ptr<DecalAnimation> decal;
    float life = 0.0f; // seconds left
    // Where the puff is, for the map, the sight test and saved games; height -100 until its first update.
    Vec3 position;
    uint8_t marker = 0; // every tenth puff made
    float age = 0.0f; // seconds since it was made (the map's animation)
};

class SMOKEGENERATOR {
public:
    static constexpr float kDropSpacing = 125.0f;

    void Start() { on = 1; }
    void Stop(int = 0) { on = 0; }
    // Drops a puff at the ship's stern when it was off at the last update or has gone 125 m.
    void Update(const Ship* ship);

    int32_t reserved = 0;
    uint8_t on = 0;
    uint8_t wasOn = 0;
    Vec3 lastDrop;
};

namespace SMOKESCREEN {
constexpr float kSightRadius = 10.0f;
// Seconds a puff lasts at a weather level: 300 - 60 x level, 20 when that is not above 0.
float PuffLife(int weatherLevel);
// True when a puff lies across the line between the two points, within 10 m of it (horizontally).
bool BlocksLineOfSight(const Vec3& a, const Vec3& b);
// Ages, drifts and ends the puffs. Each puff's drift factor is drawn from the battle's generator.
void UpdateAll(float dt);
// Empties the list; the puff count and the template go too.
void DestroyAll();
// Makes a puff at the point (the generator's drop, a peer's message, a saved game).
SmokePuff& MakePuff(const Vec3& point);
// Newest first, as the list runs.
const std::vector<SmokePuff>& Puffs();
// The count of puffs made in this battle.
int PuffsMade();
// In a multiplayer battle, who hands a dropped puff to the peer; null otherwise.
extern void (*queueForPeer)(const Vec3& point);
} // namespace SMOKESCREEN
