/*
 * Moves smoke screens, flares and lit searchlights between a running battle and a saved game. Each
 * kind passes through three stages: live objects are copied into packed records, the records are
 * read back and checked, and the checked records are put into the battle. Checking works on the
 * records alone, so a refused section has changed nothing in play. The last stage uses indexes and
 * numbers as they stand, so it must get only records that passed the check, and the ships must
 * already be in their slots.
 */
#include "ships/SmokeAndLightSaveState.h"

#include "base/SaneReals.h"
#include "base/SavedSections.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"

namespace {

// The refusal text in ReadSmokeSection spells this count out as 28, so the two have to change
// together.
constexpr int32_t kSmokeShipRecords = kSides * kShipsPerSide;

bool InRange(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi;
}

} // namespace

// Every ship slot gets a record, used or not, which lets the reader insist on a fixed count. Once
// a write fails, ok stays false and nothing more is written.
bool WriteSmokeSection(FILE* file)
{
    const BattleContext& w = Battle();
    bool ok = PutInt32(file, kSmokeShipRecords);
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            // The empty braces zero the whole record, padding included, so no stray memory reaches
            // the file.
            SmokeShipRecord r {};
            const Ship* s = w.ships[side][i];
            if (s && s->inUse && s->smokeGenerator) {
                const SMOKEGENERATOR& g = *s->smokeGenerator;
                r.side = side;
                r.index = i;
                r.reserved = g.reserved;
                r.on = g.on;
                r.wasOn = g.wasOn;
                r.lastDrop[0] = g.lastDrop.x;
                r.lastDrop[1] = g.lastDrop.y;
                r.lastDrop[2] = g.lastDrop.z;
            } else {
                // Only the side counts in an unused slot's record: the reader skips its other
                // checks when it finds -1.
                r.side = -1;
            }
            ok = ok && PutBytes(file, &r, sizeof r);
        }
    }
    // A puff's age is not written, so a restored puff starts again from age 0 with its saved life.
    const auto& puffs = SMOKESCREEN::Puffs();
    ok = ok && PutInt32(file, static_cast<int32_t>(puffs.size()));
    for (const SmokePuff& p : puffs) {
        SmokePuffRecord r {};
        r.position[0] = p.position.x;
        r.position[1] = p.position.y;
        r.position[2] = p.position.z;
        r.marker = p.marker;
        r.life = p.life;
        ok = ok && PutBytes(file, &r, sizeof r);
    }
    return ok;
}

// The section is filled as it is checked, so after a refusal it may hold part of the data and must
// not be applied.
bool ReadSmokeSection(SectionReader& in, SmokeSection& section)
{
    int32_t ships = 0;
    if (!in.TakeInt(ships) || ships != kSmokeShipRecords)
        return in.Refuse("the smoke section's ship count is not 28");
    section.ships.resize(kSmokeShipRecords);
    for (SmokeShipRecord& r : section.ships) {
        if (!in.Take(&r, sizeof r))
            return in.Refuse("the smoke section is cut short");
        if (r.side == -1)
            continue;
        if (!InRange(r.side, 0, 1) || !InRange(r.index, 0, kShipsPerSide - 1))
            return in.Refuse("a smoke generator names no ship slot");
        // Both switches are unsigned bytes, so testing the upper bound is enough.
        if (r.on > 1 || r.wasOn > 1)
            return in.Refuse("a smoke generator's switch is not 0 or 1");
        if (!AreSaneReals(r.lastDrop, 3, kMaxSaneMetres))
            return in.Refuse("a smoke generator's position is not a sane number");
    }
    int32_t puffs = 0;
    // Dividing what is left by the record size stops a bad count from forcing a huge allocation:
    // 100 bytes left allow at most 5 puffs of 20 bytes. It also ensures that the loop below has
    // its bytes, which is why the result of Take is not tested there.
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
        SMOKEGENERATOR& g = *s->smokeGenerator;
        g.Stop(0);
        g.reserved = r.reserved;
        g.on = r.on;
        g.lastDrop = { r.lastDrop[0], r.lastDrop[1], r.lastDrop[2] };
        g.wasOn = r.wasOn;
        // Update comes after lastDrop and wasOn are restored, because it decides by them whether
        // to drop a puff. A ship that was laying smoke and whose stern is 40 m from its last drop
        // lays no extra one here.
        g.Update(s);
    }
    // Each puff is made at the list's head: the last record first keeps the list's order, and so
    // the order of the drift draws, as it was written.
    for (auto r = section.puffs.rbegin(); r != section.puffs.rend(); ++r) {
        // MakePuff sets the life from the weather, the marker from its own count and the height to
        // -100, so the saved values must be written over them afterwards. The reference holds only
        // until the next MakePuff, which shifts the list.
        SmokePuff& p = SMOKESCREEN::MakePuff({ r->position[0], r->position[1], r->position[2] });
        p.marker = r->marker;
        p.life = r->life;
        p.position = { r->position[0], r->position[1], r->position[2] };
        if (p.decal)
            p.decal->decalPosition = p.position;
    }
    // A step of zero neither ages nor moves a puff, but it drops those with no life left, and it
    // takes one draw from the random generator for each puff that remains.
    SMOKESCREEN::UpdateAll(0.0f);
}

// The count goes before the records, and how many flares pass the filter is known only after the
// whole list is walked, so the records are gathered first.
bool WriteFlareSection(FILE* file)
{
    std::vector<FlareRecord> records;
    for (const FLARE* f = FLARE::head; f; f = f->next) {
        if (f->finished || !f->ship || !f->saveable)
            continue;
        FlareRecord r {};
        r.position[0] = f->position.x;
        r.position[1] = f->position.y;
        r.position[2] = f->position.z;
        // Only burning flares get this far, so both flags are fixed at 1. ApplyFlareSection does
        // not look at them.
        r.launched = 1;
        r.burning = 1;
        r.stage = f->stage;
        r.sparkTimer = f->sparkTimer;
        r.age = f->age;
        // After the sixth spark the flare holds 6 until its next spark turns it back to 0.
        r.nextSpark = f->nextSpark >= 0 && f->nextSpark < FLARE::kSparks ? f->nextSpark : 0;
        r.shipIndex = f->ship->index;
        r.shipSide = f->ship->side;
        records.push_back(r);
    }
    bool ok = PutInt32(file, static_cast<int32_t>(records.size()));
    for (const FlareRecord& r : records)
        ok = ok && PutBytes(file, &r, sizeof r);
    return ok;
}

// The count check covers the bytes of all the records, so Take is not tested in the loop. The
// vector may be partly filled after a refusal.
bool ReadFlareSection(SectionReader& in, std::vector<FlareRecord>& flares)
{
    int32_t n = 0;
    // No more flares burn at once than a battle lets burn.
    if (!in.TakeInt(n) || n < 0 || n > FLARE::kMostFlares || static_cast<size_t>(n) > in.Left() / sizeof(FlareRecord))
        return in.Refuse("the flare count is out of range");
    flares.resize(static_cast<size_t>(n));
    for (FlareRecord& r : flares) {
        in.Take(&r, sizeof r);
        // A next spark of 6 (written by earlier builds right after a sixth spark) means 0.
        if (!InRange(r.stage, 0, 2) || !InRange(r.nextSpark, 0, FLARE::kSparks)
            || !InRange(r.shipIndex, 0, kShipsPerSide - 1) || !InRange(r.shipSide, 0, 1))
            return in.Refuse("a flare is out of range");
        float timers[] = { r.sparkTimer, r.age };
        if (!AreSaneReals(r.position, 3, kMaxSaneMetres) || !AreSaneReals(timers, 2, kMaxSaneSeconds))
            return in.Refuse("a flare is not a sane number");
    }
    return true;
}

void ApplyFlareSection(const std::vector<FlareRecord>& flares)
{
    BattleContext& w = Battle();
    for (const FlareRecord& r : flares) {
        // A flare over a ship the battle does not hold has no meaning: it is left out.
        Ship* s = w.GetShip(r.shipSide, r.shipIndex);
        if (!s || !s->inUse)
            continue;
        FLARE* f = new FLARE();
        f->position = { r.position[0], r.position[1], r.position[2] };
        f->stage = r.stage;
        f->sparkTimer = r.sparkTimer;
        f->age = r.age;
        f->nextSpark = r.nextSpark;
        // Restore is handed only the ship, so the saved position, stage and timers have to be in
        // the flare before the call.
        f->Restore(s);
    }
}

// Only lit lamps are written. ApplySearchlightSection turns lights on and none off, so a lamp that
// is already burning without a record stays lit.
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
                // A light without a target stores -1 for both side and index, the one negative
                // pair the reader accepts.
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
        // The two target fields must agree: -1 with -1 means no target, 1 with 3 names a ship
        // slot, and -1 with 3 is refused.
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
        // The ship in the battle may lack this mount or its lamp, and then the record is passed
        // over without an error.
        if (!mount.present || !mount.light)
            continue;
        // The target was saved as side and index and becomes a pointer again here, so the ships of
        // both sides must be in place before any light is applied.
        mount.target = r.targetSide < 0 ? nullptr : w.GetShip(r.targetSide, r.targetIndex);
        mount.light->elevation = r.pitch;
        mount.light->bearing = r.yaw;
        mount.light->position = { r.position[0], r.position[1], r.position[2] };
        // The lamp is aimed and placed before it is switched on, and the beam is shown last, when
        // direction, position and target are all set.
        mount.light->SetOn(true);
        mount.ShowBeam();
    }
}
