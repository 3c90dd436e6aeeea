/*
 * Keeps all smoke puffs of the battle in one list, newest first, together with a count of puffs
 * made and a template decal. Generators add puffs at the head as their ships move, and saved games
 * add theirs through the same MakePuff. UpdateAll ages the puffs, drops the spent ones and moves
 * the rest with the wind, and the line of sight is tested against the positions it leaves.
 * DestroyAll resets the list, the count and the template together.
 */
#include "ships/SmokeScreen.h"

#include "base/Units.h"
#include "base/Utilities.h"
#include "scene/DecalAnimation.h"
#include "scene/EffectRandom.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"

#include <algorithm>
#include <cmath>

void (*SMOKESCREEN::queueForPeer)(const Vec3& point) = nullptr;

namespace {

// Newest first: the list's head is the front.
std::vector<SmokePuff>& PuffList()
{
    static std::vector<SmokePuff> puffs;
    return puffs;
}

int puffsMade = 0;
DecalAnimation* puffTemplate = nullptr;

// A draw of 0 gives 6.5 and a draw of 100 gives 7.5. It comes from the effects generator, apart
// from the RandomNumber draws that decide the drift.
float NewRate()
{
    return 6.5f + effects::RandomBelow(101) / 100.0f;
}

// Folds an angle difference into 0..180.
float Fold(float degrees)
{
    // The remainder keeps the sign of its input: -30 stays -30, becomes 330 and folds to 30, while
    // 350 folds to 10.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    return d > 180.0f ? 360.0f - d : d;
}

} // namespace

SmokePuff::SmokePuff() = default;
SmokePuff::SmokePuff(SmokePuff&&) noexcept = default;
SmokePuff& SmokePuff::operator=(SmokePuff&&) noexcept = default;

// The scene was given a bare pointer to the decal, so it has to let go before the decal is freed.
// A puff that was moved from has no decal and skips this.
SmokePuff::~SmokePuff()
{
    if (decal) {
        decal->Stop();
        if (decal->inScene)
            GetScene()->RemoveObject(decal.get());
    }
}

float SMOKESCREEN::PuffLife(int weatherLevel)
{
    float life = 300.0f - 60.0f * static_cast<float>(weatherLevel);
    return life > 0.0f ? life : 20.0f;
}

SmokePuff& SMOKESCREEN::MakePuff(const Vec3& point)
{
    if (!puffTemplate) {
        float sizes[15];
        std::fill(sizes, sizes + 15, 200.0f);
        puffTemplate = new DecalAnimation("xxSS", 15, sizes, NewRate(), 1);
    }
    SmokePuff puff;
    puff.decal = std::make_unique<DecalAnimation>();
    puffTemplate->CopyTo(puff.decal.get());
    // This follows the copy, so the new period shows in the next puff made, not in this one.
    puffTemplate->framePeriod = 1.0f / NewRate();
    // The count rises after the test, so the 1st, 11th and 21st puffs carry the marker.
    if (puffsMade % 10 == 0)
        puff.marker = 1;
    ++puffsMade;
    puff.life = PuffLife(Battle().seaState);
    puff.decal->decalPosition = point;
    puff.decal->position = point;
    puff.position = { point.x, -100.0f, point.z };
    // The decal has its own allocation, so the scene's pointer stays good when the puff is moved
    // into the list and shifted there.
    GetScene()->AddObject(puff.decal.get());
    puff.decal->Start(0);
    auto& list = PuffList();
    list.insert(list.begin(), std::move(puff));
    return list.front();
}

void SMOKEGENERATOR::Update(const Ship* ship)
{
    // The puffs of a ship the peer commands arrive from the peer.
    const bool remote = ship && Battle().multiplayer && ship->controller == 2;
    if (on && ship && ship->inUse && ship->state != SHIPSTATE_SUNK && !remote) {
        Vec3 s = ship->GetPosition();
        float h = ship->GetHeading() * kRadiansPerDegree;
        s.y = 15.0f;
        // Half the length back along the heading is the stern: a 100 m ship on heading 0 drops at
        // 50 m less z, on heading 90 at 50 m less x.
        s.x -= std::sin(h) * ship->length / 2.0f;
        s.z -= std::cos(h) * ship->length / 2.0f;
        float dx = s.x - lastDrop.x, dz = s.z - lastDrop.z;
        if (!wasOn || std::sqrt(dx * dx + dz * dz) > kDropSpacing) {
            SMOKESCREEN::MakePuff(s);
            if (Battle().multiplayer && SMOKESCREEN::queueForPeer)
                SMOKESCREEN::queueForPeer(s);
            lastDrop = s;
        }
    }
    // Copied even when nothing was dropped, so a generator that was off for one update drops a
    // puff as soon as it is on again, whatever the distance.
    wasOn = on;
}

// A puff lies between the ends when it is less than 90 degrees off the line as seen from both. Its
// distance from the line is then r times the sine of the angle at b: at 10 degrees a puff 50 m
// away is 8.7 m off and blocks, one 60 m away is 10.4 m off and does not.
bool SMOKESCREEN::BlocksLineOfSight(const Vec3& a, const Vec3& b)
{
    float ab = BattleContext::HeadingOf(a.x - b.x, 0.0f, a.z - b.z);
    float ba = BattleContext::HeadingOf(b.x - a.x, 0.0f, b.z - a.z);
    for (const SmokePuff& puff : PuffList()) {
        const Vec3& p = puff.position;
        float h1 = BattleContext::HeadingOf(p.x - b.x, 0.0f, p.z - b.z);
        float h2 = BattleContext::HeadingOf(p.x - a.x, 0.0f, p.z - a.z);
        float fb = Fold(ab - h1);
        float fa = Fold(ba - h2);
        if (fb < 90.0f && fa < 90.0f) {
            float dx = p.x - b.x, dz = p.z - b.z;
            float r = std::sqrt(dx * dx + dz * dz);
            if (r * std::sin(fb * kRadiansPerDegree) < kSightRadius)
                return true;
        }
    }
    return false;
}

void SMOKESCREEN::UpdateAll(float dt)
{
    auto& puffs = PuffList();
    for (SmokePuff& p : puffs) {
        p.life -= dt;
        p.age += dt;
    }
    puffs.erase(
        std::remove_if(puffs.begin(), puffs.end(), [](const SmokePuff& p) { return p.life <= 0.0f; }), puffs.end());
    const BattleContext& w = Battle();
    float heading = static_cast<float>(w.windDirection) * kRadiansPerDegree;
    // The factor turns knots into metres per second, so step is the distance the wind covers in
    // dt.
    float step = dt * static_cast<float>(w.windSpeed) * 0.5144445f;
    float wx = std::sin(heading) * step, wz = std::cos(heading) * step;
    for (SmokePuff& p : puffs) {
        // A remainder of 10 gives a factor of 1 and 19 gives 2.5. Each puff takes one draw, so the
        // order of the list decides which puff gets which.
        float h = 1.0f + static_cast<float>(RandomNumber() % 20 - 10) / 6.0f;
        DecalAnimation& d = *p.decal;
        d.decalPosition.x += h * wx;
        d.decalPosition.z += h * wz;
        p.position = d.decalPosition;
        d.Update(dt);
    }
}

void SMOKESCREEN::DestroyAll()
{
    PuffList().clear();
    puffsMade = 0;
    delete puffTemplate;
    puffTemplate = nullptr;
}

const std::vector<SmokePuff>& SMOKESCREEN::Puffs()
{
    return PuffList();
}

int SMOKESCREEN::PuffsMade()
{
    return puffsMade;
}
