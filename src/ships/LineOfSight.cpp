#include "ships/LineOfSight.h"

#include "core/Game.h"
#include "ships/Geometry.h"
#include "ships/Ship.h"

#include <cmath>

namespace {

int lineOfSight[kSides][kShipsPerSide][kSides][kShipsPerSide] = {};

// A ship farther than this from both ends of a sight line is never in the way.
constexpr float kBlockingReach = 1000.0f;

float HorizontalDistance(const Vec3& a, const Vec3& b)
{
    float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

void ClearLineOfSight()
{
    for (auto& a : lineOfSight)
        for (auto& b : a)
            for (auto& c : b)
                for (int& v : c)
                    v = kLineClear;
}

int GetLineOfSight(int observerSide, int observerIndex, int targetSide, int targetIndex)
{
    if (observerSide < 0 || observerSide >= kSides || targetSide < 0 || targetSide >= kSides || observerIndex < 0
        || observerIndex >= kShipsPerSide || targetIndex < 0 || targetIndex >= kShipsPerSide)
        return kLineClear;
    return lineOfSight[observerSide][observerIndex][targetSide][targetIndex];
}

bool ShipBlocksLine(const Vec3& p, const Vec3& q, const Ship* blocker)
{
    const SPATIALOBJECT* model = blocker ? blocker->GetCurrentLOD() : nullptr;
    if (!model || model->PartCount() == 0)
        return false;
    Vec3 c = model->parts[0].position;
    if (HorizontalDistance(c, p) > kBlockingReach && HorizontalDistance(c, q) > kBlockingReach)
        return false;

    // Turn the sight line onto +z; the footprint keeps the box as loaded, not turned by the heading.
    float a = -GameWorld::HeadingOf(q.x - p.x, 0.0f, q.z - p.z);
    if (a < 0.0f)
        a += 360.0f;
    double radians = a * 3.14159265358979323846 / 180.0;
    float cs = static_cast<float>(std::cos(radians));
    float sn = static_cast<float>(std::sin(radians));
    auto rotate = [&](float x, float z, float& rx, float& rz) {
        rx = x * cs + z * sn;
        rz = -x * sn + z * cs;
    };
    float lx, length;
    rotate(q.x - p.x, q.z - p.z, lx, length);
    float x[4], z[4];
    for (int k = 0; k < 4; ++k)
        rotate(model->corners[k].x + c.x - p.x, model->corners[k].z + c.z - p.z, x[k], z[k]);
    // The closing edge from corner 3 back to corner 0 is not tested.
    for (int k = 0; k < 3; ++k) {
        if (SegmentCrossesAxis(x[k], z[k], x[k + 1], z[k + 1], length))
            return true;
    }
    return false;
}

int TestLineOfSight(const Ship* observer, const Ship* target)
{
    if (!observer || !target)
        return kLineClear;
    Vec3 p = observer->GetPosition();
    Vec3 q = target->GetPosition();
    if (SMOKESCREEN::BlocksLineOfSight(p, q))
        return kLineBlockedBySmoke;
    const GameWorld& w = game.world;
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* other = w.ships[side][i];
            if (!other || other == observer || other == target)
                continue;
            if (ShipBlocksLine(p, q, other))
                return kLineBlockedByShip;
        }
    }
    return kLineClear;
}

void UpdateLineOfSight()
{
    const GameWorld& w = game.world;
    for (int s = 0; s < kSides; ++s) {
        for (int i = 0; i < w.shipCount[s] && i < kShipsPerSide; ++i) {
            const Ship* observer = w.ships[s][i];
            for (int t = 0; t < kSides; ++t) {
                for (int j = 0; j < w.shipCount[t] && j < kShipsPerSide; ++j) {
                    const Ship* target = w.ships[t][j];
                    int value = kLineClear;
                    bool together
                        = s == t && (i == j || (observer && target && observer->division == target->division));
                    if (!together)
                        value = TestLineOfSight(observer, target);
                    lineOfSight[s][i][t][j] = value;
                }
            }
        }
    }
}
