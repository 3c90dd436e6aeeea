#include "ships/SmokeScreen.h"

#include "ships/Ship.h"

#include <algorithm>
#include <cmath>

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
    double t = len2 > 0.0 ? (apx * abx + apy * aby + apz * abz) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    double dx = apx - t * abx, dy = apy - t * aby, dz = apz - t * abz;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

} // namespace

void SMOKEGENERATOR::Update(float dt, const Ship* ship)
{
    if (!on || !ship)
        return;
    sinceLastPuff += dt;
    if (sinceLastPuff < SMOKESCREEN::kPuffInterval)
        return;
    sinceLastPuff = 0.0f;
    const PartModel* model = ship->GetCurrentLOD();
    if (model && model->PartCount() > 0)
        SMOKESCREEN::AddPuff(model->RootPosition());
}

bool SMOKESCREEN::BlocksLineOfSight(const Vec3& a, const Vec3& b)
{
    for (const SmokePuff& puff : PuffList()) {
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
    return PuffList();
}
