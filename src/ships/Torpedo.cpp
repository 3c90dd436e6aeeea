/*
 * Moves a torpedo along its heading, tests it against the hulls in the battle and works out its
 * chance of exploding. Update spends the run time and the hit lockout that CheckHit reads, so the
 * two work as a pair on each step. GetHitChance then judges a touch by navy, year, time run and
 * the contact level held at firing.
 */
#include "ships/Torpedo.h"

#include "base/Units.h"
#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"

#include <cmath>

namespace {

constexpr int kFirstTableYear = 1939;
constexpr int kLastTableYear = 1945;

// Percent of torpedoes that work, by year from 1939 and navy.
constexpr int kNationalChance[kLastTableYear - kFirstTableYear + 1][4] = {
    { 20, 80, 40, 90 },
    { 20, 80, 50, 90 },
    { 20, 80, 60, 90 },
    { 20, 80, 70, 90 },
    { 40, 80, 70, 90 },
    { 60, 80, 70, 90 },
    { 80, 80, 80, 90 },
};

} // namespace

int NationalTorpedoChance(int navy, int year)
{
    // Battles are dated from 1935 to 1999; the years before and after the
    // table fight with the torpedoes of its first and last year.
    int row = Clamp(year, kFirstTableYear, kLastTableYear) - kFirstTableYear;
    // For 1942 the row is 3, so navy 2 gets 70. Clamping the navy keeps an odd number inside the
    // table.
    return kNationalChance[row][Clamp(navy, 0, 3)];
}

// Leaves the torpedo idle: with `running` at 0, Update does not move it and CheckHit finds
// nothing. Speed and position are not set here.
void Torpedo::Init(TorpedoMount* owner, float warheadValue)
{
    mount = owner;
    warhead = warheadValue;
    running = 0;
    timeLeft = 0.0f;
    runTime = 0.0f;
    hitLockout = 0.0f;
    heading = 90.0f;
    target = nullptr;
}

void Torpedo::Update(float dt)
{
    // Copied before the step and even when idle, so the display values show the state at the start
    // of the update.
    displayTimeLeft = timeLeft;
    displaySpeed = speed;
    if (!running)
        return;
    timeLeft -= dt;
    runTime += dt;
    if (hitLockout > 0.0f)
        hitLockout -= dt;
    double h = heading * kRadiansPerDegreeDouble;
    // Heading 0 runs along +z and 90 along +x.
    position.x += static_cast<float>(std::sin(h) * speed * dt);
    position.z += static_cast<float>(std::cos(h) * speed * dt);
    position.y = 0.0f;
}

Ship* Torpedo::CheckHit()
{
    if (!running || !(timeLeft > 0.0f) || hitLockout > 0.0f)
        return nullptr;
    const Ship* firing = mount ? mount->ship : nullptr;
    const BattleContext& w = Battle();
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (!s || !s->inUse || s == firing || !s->GetCurrentLOD())
                continue;
            Vec3 p = s->GetPosition();
            double dx = position.x - p.x, dz = position.z - p.z;
            double h = s->GetHeading() * kRadiansPerDegreeDouble;
            // Turns the offset into the ship's own axes. A hull 210 m long is touched within 105 m
            // fore and aft and 30 m to either side of its centre.
            double along = dx * std::sin(h) + dz * std::cos(h);
            double across = dx * std::cos(h) - dz * std::sin(h);
            if (std::fabs(along) < s->length / 2.0 && std::fabs(across) < s->length / 7.0) {
                // Without the lockout, the same touch would be found again on the following
                // updates while the torpedo is inside the hull.
                hitLockout = 30.0f;
                return s;
            }
        }
    }
    return nullptr;
}

int Torpedo::GetHitChance() const
{
    if (!Battle().dudTorpedoes)
        return 90;
    const Ship* firing = mount ? mount->ship : nullptr;
    float base = 80.0f;
    if (Battle().nationalCharacteristics)
        base = static_cast<float>(NationalTorpedoChance(mount ? mount->navy : 0, Battle().year));
    // One point is lost per 6 seconds run: 240 s takes a base of 80 down to 40, and contact level
    // 1 then halves that to 20.
    base -= runTime / 6.0f;
    if (base < 10.0f)
        return 10;
    if (firing && firing->side >= 0 && firing->side < kSides && firing->division >= 0
        && firing->division < kDivisionsPerSide && !Battle().DivisionOf(*firing).aiControlled) {
        if (contactLevelAtFiring == 1)
            base *= 0.5f;
        else if (contactLevelAtFiring == 2)
            base *= 0.75f;
    }
    if (base < 10.0f)
        base = 10.0f;
    return static_cast<int>(base);
}
