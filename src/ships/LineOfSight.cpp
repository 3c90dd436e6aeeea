#include "ships/LineOfSight.h"

#include "base/Units.h"
#include "ships/BattleContext.h"
#include "ships/Geometry.h"
#include "ships/Ship.h"

#include <cmath>
#include <optional>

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

namespace {

// A ship is near the line when it is within reach of either end. A coordinate difference beyond the reach
// already puts it out of reach, without the square root.
bool WithinReach(const Vec3& c, const Vec3& end)
{
    if (std::fabs(c.x - end.x) > kBlockingReach || std::fabs(c.z - end.z) > kBlockingReach)
        return false;
    return !(HorizontalDistance(c, end) > kBlockingReach);
}

// The sight line turned onto +z: worked out once per pair of ships, not once per ship that may be in the way.
struct SightLine {
    Vec3 p;
    float cs = 1.0f, sn = 0.0f, length = 0.0f;

    SightLine(const Vec3& from, const Vec3& to)
        : p(from)
    {
        float a = -BattleContext::HeadingOf(to.x - from.x, 0.0f, to.z - from.z);
        if (a < 0.0f)
            a += 360.0f;
        double radians = a * kPiDouble / 180.0;
        cs = static_cast<float>(std::cos(radians));
        sn = static_cast<float>(std::sin(radians));
        float lx;
        Rotate(to.x - from.x, to.z - from.z, lx, length);
    }
    void Rotate(float x, float z, float& rx, float& rz) const
    {
        rx = x * cs + z * sn;
        rz = -x * sn + z * cs;
    }
};

const PartModel* BlockerModel(const Ship* blocker)
{
    const PartModel* model = blocker ? blocker->GetCurrentLOD() : nullptr;
    return model && model->PartCount() > 0 ? model : nullptr;
}

// The footprint keeps the box as loaded, not turned by the heading.
bool FootprintCrosses(const SightLine& line, const PartModel& model)
{
    const Vec3 c = model.RootPosition();
    const Vec3* corners = model.PlacedBox();
    float x[4], z[4];
    for (int k = 0; k < 4; ++k)
        line.Rotate(corners[k].x + c.x - line.p.x, corners[k].z + c.z - line.p.z, x[k], z[k]);
    // The closing edge from corner 3 back to corner 0 is not tested.
    for (int k = 0; k < 3; ++k) {
        if (SegmentCrossesAxis(x[k], z[k], x[k + 1], z[k + 1], line.length))
            return true;
    }
    return false;
}

} // namespace

bool ShipBlocksLine(const Vec3& p, const Vec3& q, const Ship* blocker)
{
    const PartModel* model = BlockerModel(blocker);
    if (!model)
        return false;
    const Vec3 c = model->RootPosition();
    if (!WithinReach(c, p) && !WithinReach(c, q))
        return false;
    return FootprintCrosses(SightLine(p, q), *model);
}

int TestLineOfSight(const Ship* observer, const Ship* target)
{
    if (!observer || !target)
        return kLineClear;
    Vec3 p = observer->GetPosition();
    Vec3 q = target->GetPosition();
    if (SMOKESCREEN::BlocksLineOfSight(p, q))
        return kLineBlockedBySmoke;
    const BattleContext& w = Battle();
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
    const BattleContext& w = Battle();
    // Every ship's position and model once per rebuild, and which ships are within reach of which: the
    // reach of a ship in the way depends on one end of the line only.
    struct Entry {
        const Ship* ship = nullptr;
        const PartModel* model = nullptr;
        Vec3 position;
    };
    Entry entries[kSides * kShipsPerSide];
    int slotOf[kSides][kShipsPerSide];
    int count = 0;
    for (int s = 0; s < kSides; ++s) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            slotOf[s][i] = -1;
            const Ship* ship = i < w.shipCount[s] ? w.ships[s][i] : nullptr;
            if (!ship)
                continue;
            slotOf[s][i] = count;
            entries[count++] = { ship, BlockerModel(ship), ship->GetPosition() };
        }
    }
    bool near[kSides * kShipsPerSide][kSides * kShipsPerSide] = {};
    for (int a = 0; a < count; ++a) {
        for (int b = 0; b < count; ++b)
            near[a][b] = entries[b].model && WithinReach(entries[b].model->RootPosition(), entries[a].position);
    }

    for (int s = 0; s < kSides; ++s) {
        for (int i = 0; i < w.shipCount[s] && i < kShipsPerSide; ++i) {
            const Ship* observer = w.ships[s][i];
            for (int t = 0; t < kSides; ++t) {
                for (int j = 0; j < w.shipCount[t] && j < kShipsPerSide; ++j) {
                    const Ship* target = w.ships[t][j];
                    int value = kLineClear;
                    bool together
                        = s == t && (i == j || (observer && target && observer->division == target->division));
                    if (!together && observer && target) {
                        int o = slotOf[s][i], g = slotOf[t][j];
                        if (SMOKESCREEN::BlocksLineOfSight(entries[o].position, entries[g].position)) {
                            value = kLineBlockedBySmoke;
                        } else {
                            // Built only for a pair with some ship near it.
                            std::optional<SightLine> line;
                            for (int b = 0; b < count && value == kLineClear; ++b) {
                                const Entry& c = entries[b];
                                if (c.ship == observer || c.ship == target || !c.model || !(near[o][b] || near[g][b]))
                                    continue;
                                if (!line)
                                    line.emplace(entries[o].position, entries[g].position);
                                if (FootprintCrosses(*line, *c.model))
                                    value = kLineBlockedByShip;
                            }
                        }
                    }
                    lineOfSight[s][i][t][j] = value;
                }
            }
        }
    }
}
