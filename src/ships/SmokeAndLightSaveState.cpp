#include "ships/SmokeAndLightSaveState.h"

#include "base/SaneReals.h"
#include "base/SavedSections.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"

namespace {

constexpr int32_t kSmokeShipRecords = kSides * kShipsPerSide;

bool InRange(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi;
}

} // namespace

bool WriteSmokeSection(FILE* file)
{
    const BattleContext& w = Battle();
    bool ok = PutInt32(file, kSmokeShipRecords);
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            SmokeShipRecord r {};
            const Ship* s = w.ships[side][i];
            if (s && s->inUse) {
                r.side = side;
                r.index = i;
                r.on = s->smokeGenerator && s->smokeGenerator->on ? 1 : 0;
                r.wasOn = r.on;
                r.sinceLastPuff = s->smokeGenerator ? s->smokeGenerator->sinceLastPuff : 0.0f;
                if (const PartModel* model = s->GetCurrentLOD(); model && model->PartCount() > 0) {
                    r.lastDrop[0] = model->RootPosition().x;
                    r.lastDrop[1] = model->RootPosition().y;
                    r.lastDrop[2] = model->RootPosition().z;
                }
            } else {
                r.side = -1;
            }
            ok = ok && PutBytes(file, &r, sizeof r);
        }
    }
    const auto& puffs = SMOKESCREEN::Puffs();
    ok = ok && PutInt32(file, static_cast<int32_t>(puffs.size()));
    for (const SmokePuff& p : puffs) {
        SmokePuffRecord r {};
        r.position[0] = p.position.x;
        r.position[1] = p.position.y;
        r.position[2] = p.position.z;
        r.life = SMOKESCREEN::kPuffLife - p.age;
        ok = ok && PutBytes(file, &r, sizeof r);
    }
    return ok;
}

bool ReadSmokeSection(SectionReader& in, SmokeSection& section)
{
    int32_t ships = 0;
    if (!in.TakeInt(ships) || ships != kSmokeShipRecords)
        return in.Refuse("the smoke section's ship count is not 28");
    section.ships.resize(kSmokeShipRecords);
    for (SmokeShipRecord& r : section.ships) {
        if (!in.Take(&r, sizeof r))
            return in.Refuse("the smoke section is cut short");
        if (r.side != -1 && (!InRange(r.side, 0, 1) || !InRange(r.index, 0, kShipsPerSide - 1)))
            return in.Refuse("a smoke generator names no ship slot");
        if (r.side != -1 && !(r.sinceLastPuff >= 0.0f && r.sinceLastPuff <= SMOKESCREEN::kPuffLife))
            return in.Refuse("a smoke generator's puff timer is out of range");
        if (r.side != -1 && !AreSaneReals(r.lastDrop, 3, kMaxSaneMetres))
            return in.Refuse("a smoke generator's position is not a sane number");
    }
    int32_t puffs = 0;
    if (!in.TakeInt(puffs) || puffs < 0 || static_cast<size_t>(puffs) > in.Left() / sizeof(SmokePuffRecord))
        return in.Refuse("the smoke puff count is out of range");
    section.puffs.resize(static_cast<size_t>(puffs));
    for (SmokePuffRecord& r : section.puffs) {
        in.Take(&r, sizeof r);
        if (!AreSaneReals(r.position, 3, kMaxSaneMetres) || !IsSaneReal(r.life, kMaxSaneSeconds))
            return in.Refuse("a smoke puff is not a sane number");
    }
    return true;
}

void ApplySmokeSection(const SmokeSection& section)
{
    BattleContext& w = Battle();
    for (const SmokeShipRecord& r : section.ships) {
        if (r.side < 0)
            continue;
        Ship* s = w.GetShip(r.side, r.index);
        if (!s || !s->inUse || !s->smokeGenerator)
            continue;
        s->smokeGenerator->Stop(0);
        if (r.on)
            s->smokeGenerator->Start();
        s->smokeGenerator->sinceLastPuff = r.sinceLastPuff;
    }
    // Puffs were written newest last; each comes back with the life it had left.
    for (const SmokePuffRecord& r : section.puffs) {
        float age = SMOKESCREEN::kPuffLife - r.life;
        SMOKESCREEN::AddPuff({ r.position[0], r.position[1], r.position[2] }, age < 0.0f ? 0.0f : age);
    }
    SMOKESCREEN::UpdateAll(0.0f);
}

bool WriteFlareSection(FILE* file)
{
    return PutInt32(file, 0);
}

bool ReadFlareSection(SectionReader& in)
{
    int32_t n = 0;
    if (!in.TakeInt(n) || n < 0 || static_cast<size_t>(n) > in.Left() / sizeof(FlareRecord))
        return in.Refuse("the flare count is out of range");
    for (int i = 0; i < n; ++i) {
        FlareRecord r {};
        in.Take(&r, sizeof r);
        if (!InRange(r.stage, 0, 2) || !InRange(r.nextSpark, 0, 5) || !InRange(r.shipIndex, 0, kShipsPerSide - 1)
            || !InRange(r.shipSide, 0, 1))
            return in.Refuse("a flare is out of range");
        float timers[] = { r.sparkTimer, r.age };
        if (!AreSaneReals(r.position, 3, kMaxSaneMetres) || !AreSaneReals(timers, 2, kMaxSaneSeconds))
            return in.Refuse("a flare is not a sane number");
    }
    return true;
}

bool WriteSearchlightSection(FILE* file)
{
    const BattleContext& w = Battle();
    std::vector<SearchlightRecord> lit;
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            if (!s)
                continue;
            for (int m = 0; m < kSearchlightMounts; ++m) {
                const SearchLight& mount = s->searchlights[m];
                if (!mount.present || !mount.light || !mount.light->on)
                    continue;
                SearchlightRecord r {};
                r.side = side;
                r.index = i;
                r.targetSide = mount.target ? mount.target->side : -1;
                r.targetIndex = mount.target ? mount.target->index : -1;
                r.mount = m;
                r.pitch = mount.light->elevation;
                r.yaw = mount.light->bearing;
                r.position[0] = mount.light->position.x;
                r.position[1] = mount.light->position.y;
                r.position[2] = mount.light->position.z;
                lit.push_back(r);
            }
        }
    }
    bool ok = PutInt32(file, static_cast<int32_t>(lit.size()));
    for (const SearchlightRecord& r : lit)
        ok = ok && PutBytes(file, &r, sizeof r);
    return ok;
}

bool ReadSearchlightSection(SectionReader& in, std::vector<SearchlightRecord>& lights)
{
    int32_t n = 0;
    if (!in.TakeInt(n) || n < 0 || static_cast<size_t>(n) > in.Left() / sizeof(SearchlightRecord))
        return in.Refuse("the searchlight count is out of range");
    lights.resize(static_cast<size_t>(n));
    for (SearchlightRecord& r : lights) {
        in.Take(&r, sizeof r);
        bool target = (r.targetSide == -1 && r.targetIndex == -1)
            || (InRange(r.targetSide, 0, 1) && InRange(r.targetIndex, 0, kShipsPerSide - 1));
        float angles[] = { r.pitch, r.yaw };
        if (!InRange(r.side, 0, 1) || !InRange(r.index, 0, kShipsPerSide - 1) || !target
            || !InRange(r.mount, 0, kSearchlightMounts - 1))
            return in.Refuse("a searchlight is out of range");
        if (!AreSaneReals(angles, 2, kMaxSaneDegrees) || !AreSaneReals(r.position, 3, kMaxSaneMetres))
            return in.Refuse("a searchlight is not a sane number");
    }
    return true;
}

void ApplySearchlightSection(const std::vector<SearchlightRecord>& lights)
{
    BattleContext& w = Battle();
    for (const SearchlightRecord& r : lights) {
        Ship* s = w.GetShip(r.side, r.index);
        if (!s || !s->inUse)
            continue;
        SearchLight& mount = s->searchlights[r.mount];
        if (!mount.present || !mount.light)
            continue;
        mount.target = r.targetSide < 0 ? nullptr : w.GetShip(r.targetSide, r.targetIndex);
        mount.light->elevation = r.pitch;
        mount.light->bearing = r.yaw;
        mount.light->position = { r.position[0], r.position[1], r.position[2] };
        mount.light->SetOn(true);
        mount.ShowBeam();
    }
}
