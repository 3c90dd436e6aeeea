/*
 * Turns the ships of a battle into fixed-size records and back. On a save, WriteShipSection walks
 * the slots and WriteShipState fills one record for each, which goes to the file as raw bytes. A
 * load has two stages: ReadShipSection takes and checks all the records without touching a ship,
 * then ApplyShipSection passes them to ReadShipState, which sets each ship up from its class and
 * lays the saved values over it. Both directions share the field lists, and ships that refer to
 * one another are kept as numbers.
 */
#include "ships/ShipSaveState.h"

#include "base/SaneReals.h"
#include "base/SavedSections.h"
#include "base/Units.h"
#include "platform/Log.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// Copies at most size - 1 characters and zero-fills the rest, so a record holds no stale bytes.
void CopyText(char* to, size_t size, const char* from)
{
    // Stopping at size - 1 leaves room for at least one zero, so the copy is terminated even when
    // the source fills its whole field. The size must be at least 1.
    size_t length = strnlen(from, size - 1);
    memcpy(to, from, length);
    memset(to + length, 0, size - length);
}

// Looks only inside the field itself, so a text that runs to the end without a zero is found out
// before any string function reads it.
bool Terminated(const char* text, size_t size)
{
    return memchr(text, '\0', size) != nullptr;
}

// Accepts -1 as well as each slot number across the sides, so the upper limit is one past the last
// slot.
bool ShipNumberOk(int32_t n)
{
    return n >= -1 && n < kSides * kShipsPerSide;
}

// One field's copy between a record and the ship: a number as it is, a ship as its number, a
// text up to its end with zeros after, a point as its three coordinates, an array element by element.
template <class To, class From>
requires std::is_arithmetic_v<To> && std::is_arithmetic_v<From>
void Copy(To& to, const From& from)
{
    // The cast lets a record field have another width or type than the ship's own, so widening one
    // of them needs no new overload.
    to = static_cast<To>(from);
}

// An address means nothing in a later run, so the pointer is stored as the ship's number.
void Copy(int32_t& number, Ship* const& ship)
{
    number = ShipToIndex(ship);
}

// The number may name a ship whose own record comes later in the load, so this lookup must not
// depend on that ship having been restored.
void Copy(Ship*& ship, const int32_t& number)
{
    ship = IndexToShip(number);
}

void Copy(float (&to)[3], const Vec3& from)
{
    to[0] = from.x;
    to[1] = from.y;
    to[2] = from.z;
}

void Copy(Vec3& to, const float (&from)[3])
{
    to = { from[0], from[1], from[2] };
}

template <size_t N> void Copy(char (&to)[N], const char (&from)[N])
{
    CopyText(to, N, from);
}

// Nested arrays come back here one dimension at a time until a single-element overload fits. Both
// sides must have the same length or the call does not compile. The other overloads have to stay
// declared above this one, because the call in the loop finds them by ordinary lookup. A char
// array goes to the text overload, which is the more specialized match.
template <class To, class From, size_t N> void Copy(To (&to)[N], const From (&from)[N])
{
    for (size_t i = 0; i < N; ++i)
        Copy(to[i], from[i]);
}

// The two directions of a pass over a field list: a save copies the ship's value into the record, a load the
// record's value into the ship.
struct IntoRecord {
    template <class Kept, class Live> void operator()(Kept& kept, const Live& live) const { Copy(kept, live); }
};
// The field lists pass the record's member first in both directions, while Copy takes its
// destination first, so the arguments change places here.
struct FromRecord {
    template <class Kept, class Live> void operator()(const Kept& kept, Live& live) const { Copy(live, kept); }
};

// The field lists: every field a record shares with the ship, each with the ship's value it keeps. Saving
// and loading both run through them, so neither can keep a field the other loses. What a list leaves out
// is kept beside it by hand, in both directions, for the reason given there.

template <class Record, class Live, class Field> void VisitMagazine(Record& r, Live& m, Field&& field)
{
    // Record and Live are deduced together with their const, so one list serves both a save from a
    // const ship and a load from a const record.
    field(r.damage, m.damage);
    field(r.heRounds, m.heRounds);
    field(r.apRounds, m.apRounds);
    field(r.comRounds, m.comRounds);
}

// The running mark is not among these fields, as ReadTorpedoMount derives it from timeLeft. If
// timeLeft were dropped from the list, the cleared record would hold 0 and each loaded torpedo
// would come back as not running.
template <class Record, class Live, class Field> void VisitTorpedo(Record& r, Live& t, Field&& field)
{
    field(r.displayTimeLeft, t.displayTimeLeft);
    field(r.displaySpeed, t.displaySpeed);
    field(r.timeLeft, t.timeLeft);
    field(r.runTime, t.runTime);
    field(r.hitLockout, t.hitLockout);
    field(r.warhead, t.warhead);
    field(r.speed, t.speed);
    field(r.distanceAtFiring, t.distanceAtFiring);
    field(r.contactLevelAtFiring, t.contactLevelAtFiring);
    field(r.target, t.target);
    field(r.position, t.position);
    field(r.heading, t.heading);
}

// A fitted torpedo mount; its fitted mark and its damage are kept by hand, its torpedoes by VisitTorpedo.
template <class Record, class Live, class Field> void VisitTorpedoMount(Record& r, Live& m, Field&& field)
{
    // On a load this replaces the mount's own tube count with the saved one, which
    // CheckShipStateRecord has held to 0 to kTorpedoesPerMount.
    field(r.tubeCount, m.tubeCount);
    field(r.spareSalvos, m.spareSalvos);
    field(r.salvosFired, m.salvosFired);
    field(r.torpedoesLeft, m.torpedoesLeft);
    field(r.target, m.target);
    field(r.hitsOfLastSalvo, m.hitsOfLastSalvo);
    field(r.navy, m.navy);
    field(r.torpedoesInLastSalvo, m.torpedoesInLastSalvo);
}

// A gun mount that is present; its present mark, its bearing (mirrored on the model) and its barrels are
// kept by hand.
template <class Record, class Live, class Field> void VisitMount(Record& r, Live& mount, Field&& field)
{
    field(r.target, mount.target);
    field(r.ammunition, mount.ammunition);
    field(r.status, mount.status);
    field(r.powerLost, mount.powerLost);
    field(r.reloadTimer, mount.reloadTimer);
    field(r.flightTimer, mount.flightTimer);
    field(r.hasHitChance, mount.hasHitChance);
    field(r.targetSlot, mount.targetSlot);
}

// The present mark of a barrel stays out of the list because a load must weigh it against what the
// class fits, and a plain copy could add a barrel.
template <class Record, class Live, class Field> void VisitBarrel(Record& r, Live& barrel, Field&& field)
{
    field(r.status, barrel.status);
    field(r.powerLost, barrel.powerLost);
}

// The ship. Kept by hand: its side, index and number (they choose its slot), its type text (split in two
// places), its pose with the speed and paint set beside it, its damage locations with the fires and
// smoke made at them, the damage of its searchlights and its torpedo and gun mounts.
template <class Record, class Live, class Field> void VisitShip(Record& r, Live& s, Field&& field)
{
    // A new field needs a member of a matching kind in both the record and the ship. Since records
    // go to the file as raw bytes, a new member also changes their size and layout. If the value
    // is used as an index, a ship number or a measure, CheckShipStateRecord needs a test for it
    // too, because the load copies it unexamined.
    field(r.className, s.className);
    field(r.name, s.name);
    field(r.shortName, s.shortName);
    field(r.nation, s.nation);
    field(r.visible, s.visible);
    field(r.length, s.length);
    field(r.beam, s.beam);
    field(r.division, s.division);
    field(r.originalDivision, s.originalDivision);
    field(r.propulsionPercent, s.propulsionPercent);
    field(r.formationSpacingYards, s.formationSpacingYards);
    field(r.structure, s.structure);
    field(r.flotation, s.flotation);
    field(r.evasiveSteering, s.evasiveSteering);
    field(r.makingSmoke, s.makingSmoke);
    field(r.reservedFlagA, s.reservedFlagA);
    field(r.reservedFlagB, s.reservedFlagB);
    field(r.inUse, s.inUse);
    field(r.state, s.state);
    field(r.radarRating, s.radarRating);
    field(r.reservedWordA, s.reservedWordA);
    field(r.crewFatigue, s.crewFatigue);
    field(r.crewQuality, s.crewQuality);
    field(r.nightTraining, s.nightTraining);
    field(r.crewEfficiency, s.crewEfficiency);
    field(r.mainEngagement, s.mainEngagement);
    field(r.secondaryEngagement, s.secondaryEngagement);
    field(r.messageReported, s.messageReported);
    field(r.lastMaxSpeed, s.lastMaxSpeed);
    field(r.recentGunfire, s.recentGunfire);
    field(r.illuminatedBySearchlight, s.illuminatedBySearchlight);
    field(r.illuminating, s.illuminating);
    field(r.nearStarShell, s.nearStarShell);
    field(r.showingLights, s.showingLights);
    field(r.recentGunfireTimer, s.recentGunfireTimer);
    field(r.salvoDraw, s.salvoDraw);
    field(r.contactLevel, s.contactLevel);
    field(r.sightingProgress, s.sightingProgress);
    field(r.mainShotsAt, s.mainShotsAt);
    field(r.mainHitsOn, s.mainHitsOn);
    field(r.fallingBehind, s.fallingBehind);
    field(r.peerFlag, s.peerFlag);
    field(r.transportTask, s.transportTask);
    field(r.secondaryShotsAt, s.secondaryShotsAt);
    field(r.secondaryHitsOn, s.secondaryHitsOn);
    field(r.radarContact, s.radarContact);
    field(r.reservedWordC, s.reservedWordC);
    field(r.steeringDamage, s.steeringDamage);
    field(r.steeringRepairing, s.steeringRepairing);
    field(r.rudderJamText, s.rudderJamText);
    field(r.propulsionRepairTime, s.propulsionRepairTime);
    field(r.propulsionDamage, s.propulsionDamage);
    field(r.propulsionRepairing, s.propulsionRepairing);
    field(r.electricalDamage, s.electricalDamage);
    field(r.electricalRepairing, s.electricalRepairing);
    field(r.damageControlPercent, s.damageControlPercent);
    field(r.damageControlDamage, s.damageControlDamage);
    field(r.damageControlRepairing, s.damageControlRepairing);
    field(r.radarDamage, s.radarDamage);
    field(r.radarRepairing, s.radarRepairing);
    field(r.closeInWeaponsPercent, s.closeInWeaponsPercent);
    field(r.closeInWeaponsDamage, s.closeInWeaponsDamage);
    field(r.closeInWeaponsRepairing, s.closeInWeaponsRepairing);
    field(r.director1Damage, s.director1Damage);
    field(r.director1Repairing, s.director1Repairing);
    field(r.director2Damage, s.director2Damage);
    field(r.director2Repairing, s.director2Repairing);
    field(r.bridgeDamage, s.bridgeDamage);
    field(r.bridgeRepairing, s.bridgeRepairing);
    field(r.mainGun, s.mainGun);
    field(r.mainDivisionControl, s.mainDivisionControl);
    field(r.mainTargetMode, s.mainTargetMode);
    field(r.mainAmmunition, s.mainAmmunition);
    field(r.reservedMainA, s.reservedMainA);
    field(r.reservedMainB, s.reservedMainB);
    field(r.mainAutoAmmunition, s.mainAutoAmmunition);
    field(r.mainTargets, s.mainTargets);
    field(r.mainTargetAmmunition, s.mainTargetAmmunition);
    field(r.mainTargetAutoAmmunition, s.mainTargetAutoAmmunition);
    field(r.mainTargetFlag, s.mainTargetFlag);
    field(r.secondaryGun, s.secondaryGun);
    field(r.secondaryDivisionControl, s.secondaryDivisionControl);
    field(r.secondaryTargetMode, s.secondaryTargetMode);
    field(r.secondaryAmmunition, s.secondaryAmmunition);
    field(r.reservedSecondaryA, s.reservedSecondaryA);
    field(r.reservedSecondaryB, s.reservedSecondaryB);
    field(r.secondaryAutoAmmunition, s.secondaryAutoAmmunition);
    field(r.secondaryTargets, s.secondaryTargets);
    field(r.secondaryTargetAmmunition, s.secondaryTargetAmmunition);
    field(r.secondaryTargetAutoAmmunition, s.secondaryTargetAutoAmmunition);
    field(r.secondaryTargetFlag, s.secondaryTargetFlag);
    field(r.lightGuns, s.lightGuns);
    field(r.illuminationDivisionControl, s.illuminationDivisionControl);
    field(r.searchlightTargets, s.searchlightTargets);
    field(r.starShellTargets, s.starShellTargets);
    field(r.searchlightsOn, s.searchlightsOn);
    field(r.searchlightsOnOwn, s.searchlightsOnOwn);
    field(r.searchlightTargetMode, s.searchlightTargetMode);
    field(r.starShellsOn, s.starShellsOn);
    field(r.starShellsOnOwn, s.starShellsOnOwn);
    field(r.starShellTargetMode, s.starShellTargetMode);
    field(r.lightsShown, s.lightsShown);
    field(r.lightsIndicator, s.lightsIndicator);
    field(r.torpedoTarget, s.torpedoTarget);
    field(r.reservedTorpedoA, s.reservedTorpedoA);
    field(r.reservedTorpedoB, s.reservedTorpedoB);
    field(r.torpedoSpread, s.torpedoSpread);
    field(r.torpedoSpeed, s.torpedoSpeed);
    field(r.visibleShips, s.visibleShips);
    field(r.visibleCount, s.visibleCount);
    field(r.reservedWordD, s.reservedWordD);
    field(r.reservedWordE, s.reservedWordE);
    field(r.sinkingStyle, s.sinkingStyle);
    field(r.reservedBytes, s.reservedBytes);
    field(r.reservedWordF, s.reservedWordF);
    field(r.collisionTimer, s.collisionTimer);
    field(r.recoilTurnRate, s.recoilTurnRate);
    field(r.timeSinceCollision, s.timeSinceCollision);
    field(r.fireCount, s.fireCount);
    field(r.mainRoundsTotal, s.mainRoundsTotal);
    field(r.recoilDrift, s.recoilDrift);
    field(r.secondaryMountCount, s.secondaryMountCount);
    // The visitor is handed on as a plain lvalue and not forwarded, because the same one is used
    // for all four magazines.
    VisitMagazine(r.magazineA, s.magazineA, field);
    VisitMagazine(r.magazineB, s.magazineB, field);
    VisitMagazine(r.secondaryMagazineA, s.secondaryMagazineA, field);
    VisitMagazine(r.secondaryMagazineB, s.secondaryMagazineB, field);
}

// Relies on WriteShipState having cleared the record: for a mount that is not present only the
// fitted mark is set, and the remaining fields keep their zeros.
void WriteTorpedoMount(const TorpedoMount& m, TorpedoMountStateRecord& r)
{
    r.fitted = m.present ? 1 : 0;
    if (!m.present)
        return;
    r.damage = SavedComponentDamage(m.status);
    VisitTorpedoMount(r, m, IntoRecord {});
    // The loop stops at the tube count or the array's size, whichever is smaller, so the slots
    // past the tubes stay zero in the record.
    for (int t = 0; t < m.tubeCount && t < kTorpedoesPerMount; ++t)
        VisitTorpedo(r.torpedoes[t], m.torpedoes[t], IntoRecord {});
}

// Expects a ship already set up from its class, since the class decides which mounts exist. A
// record that is not fitted leaves the mount as the class made it, and a record for a mount the
// class lacks is logged and skipped, without failing the load.
void ReadTorpedoMount(const TorpedoMountStateRecord& r, Ship& ship, TorpedoMount& m, int slot)
{
    if (!r.fitted)
        return;
    if (!m.present) {
        platform::DebugPrintf(
            "WARNING: %s: torpedo mount %d of the saved game is not on the class; ignored\n", ship.name, slot);
        return;
    }
    m.status = r.damage;
    VisitTorpedoMount(r, m, FromRecord {});
    for (int t = 0; t < r.tubeCount && t < kTorpedoesPerMount; ++t) {
        Torpedo& torpedo = m.torpedoes[t];
        VisitTorpedo(r.torpedoes[t], torpedo, FromRecord {});
        // The record has no running flag: a torpedo with time left was in the water when the game was saved.
        torpedo.running = r.torpedoes[t].timeLeft > 0.0f ? 1 : 0;
    }
}

// The fire and smoke masks: bit 3 x location + slot.
template <class T> uint32_t EffectMask(T* const (&effects)[kDamageGroups][kDamageLetters])
{
    // Location 2, slot 1 sets bit 3 x 2 + 1 = 7, which is the value 128. ReadShipState forms the
    // bit in the same way, so the two must change together. The factor 3 keeps locations apart
    // only while there are at most three slots to each.
    uint32_t mask = 0;
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (effects[g][l])
                mask |= 1u << (3 * g + l);
        }
    }
    return mask;
}

// Refuses only infinities and NaN and sets no limit on size, unlike the sane-number tests, which
// take a bound.
bool Finite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

// With any mark other than 1 the remaining fields go unchecked, because ReadMountState takes
// nothing but the mark from such a record. Ammunition runs from 0 to 2.
bool CheckMount(const MountStateRecord& m)
{
    if (m.present != 1)
        return true;
    float timers[2] = { m.reloadTimer, m.flightTimer };
    return ShipNumberOk(m.target) && m.ammunition >= 0 && m.ammunition <= 2 && IsSaneReal(m.bearing, kMaxSaneDegrees)
        && AreSaneReals(timers, 2, kMaxSaneSeconds);
}

} // namespace

// Limits the status to what one signed byte holds, so 300 is saved as 127. A bare cast would wrap
// it to 44 and make heavy damage look lighter.
int8_t SavedComponentDamage(int32_t status)
{
    return static_cast<int8_t>(status < -128 ? -128 : status > 127 ? 127 : status);
}

// The mark is saved as it stands, even when it is not 1, so a mount that is gone keeps its exact
// value through a save and load. Nothing else is written for it, which relies on the record having
// been cleared.
void WriteMountState(const Ship& ship, const Turret& mount, MountStateRecord& r)
{
    r.present = mount.present;
    if (mount.present != 1)
        return;
    VisitMount(r, mount, IntoRecord {});
    r.bearing = mount.training;
    (void)ship;
    for (int b = 0; b < kBarrelsPerTurret; ++b) {
        r.barrels[b].present = mount.barrels[b].present;
        VisitBarrel(r.barrels[b], mount.barrels[b], IntoRecord {});
    }
}

// The record can take a mount away from the class's fit but cannot add one: a mark other than 1 is
// copied and the barrels go with it, whereas a present record for a mount the class lacks is
// logged and ignored. The ship must already have its class's mounts and its full model.
void ReadMountState(const MountStateRecord& r, Ship& ship, Turret& mount)
{
    if (r.present != 1) {
        mount.present = r.present;
        for (Barrel& b : mount.barrels)
            b.present = 0;
        return;
    }
    if (mount.present != 1) {
        platform::DebugPrintf("WARNING: %s: a gun mount of the saved game is not on the class; ignored\n", ship.name);
        return;
    }
    VisitMount(r, mount, FromRecord {});

    // The bearing is held twice, in the mount and as the yaw of its part on the full model, and
    // both must be set or the guns would be drawn at one angle and reckoned at another. The part
    // number is tested first because a mount may have no part on this model.
    mount.training = r.bearing;
    PartModel& full = *ship.lods[0];
    if (mount.part >= 0 && mount.part < full.PartCount())
        full.SetPartYaw(mount.part, r.bearing);
    for (int b = 0; b < kBarrelsPerTurret; ++b) {
        Barrel& barrel = mount.barrels[b];
        // A barrel the class does not fit stays away, whatever the file says.
        if (!barrel.present)
            continue;
        barrel.present = r.barrels[b].present ? 1 : 0;
        VisitBarrel(r.barrels[b], barrel, FromRecord {});
    }
}

// Fills one record from a ship that is left unchanged. The steps after the clearing may come in
// any order, as each writes its own fields.
void WriteShipState(const Ship& s, ShipStateRecord& r)
{
    // Clearing comes first because later steps skip what does not exist, such as absent mounts or
    // a missing model, and those fields must read as zero. It also keeps leftover memory out of
    // the file, since the whole record is written as bytes.
    memset(&r, 0, sizeof r);
    r.shipNumber = ShipToIndex(&s);
    r.side = s.side;
    r.index = s.index;
    VisitShip(r, s, IntoRecord {});
    // typeText: its first characters at 108, the fourth to sixth at 188.
    for (int i = 0; i < 4 && s.typeText[i]; ++i)
        r.typeTextHead[i] = s.typeText[i];
    // The head takes four characters and the tail the rest, so CRUISE is kept as CRUI and SE. A
    // text of four characters or fewer leaves the tail at zero.
    if (strnlen(s.typeText, sizeof s.typeText) > 4)
        memcpy(r.typeTextTail, s.typeText + 4, sizeof s.typeText - 4);
    // The copy above takes sizeof typeText - 4 bytes, so this index is the last one it wrote; a
    // zero there ends the tail even if the ship's text filled its whole array.
    r.typeTextTail[sizeof s.typeText - 5] = '\0';
    r.textureVariant = s.textureVariant;
    const PartModel* model = s.GetCurrentLOD();
    // Position and heading come from the root part of the current model, so a ship without one is
    // saved at the origin with heading 0.
    if (model && model->PartCount() > 0) {
        const Vec3 root = model->RootPosition();
        r.position[0] = root.x;
        r.position[1] = root.y;
        r.position[2] = root.z;
        r.heading = model->PartYaw(0);
    }
    r.speed = s.speed;
    // The effects themselves are not saved, only where they burn; a load builds new ones at those
    // places.
    r.fireMask = EffectMask(s.fireEffect);
    r.smokeMask = EffectMask(s.damageSmoke);
    // A raw copy, so the record's arrays must have the same element type and dimensions as the
    // ship's. The load goes element by element instead.
    memcpy(r.damagePart, s.damagePart, sizeof r.damagePart);
    memcpy(r.firePart, s.firePart, sizeof r.firePart);
    // An absent searchlight is saved as 0 whatever its status holds, and the load likewise skips
    // mounts that are not present.
    for (int m = 0; m < kSearchlightMounts; ++m)
        r.searchlightDamage[m] = s.searchlights[m].present ? SavedComponentDamage(s.searchlights[m].status) : 0;
    for (int m = 0; m < kTorpedoMounts; ++m)
        WriteTorpedoMount(s.torpedoMounts[m], r.torpedoMounts[m]);
    for (int t = 0; t < kMainTurretSlots; ++t)
        WriteMountState(s, s.mainTurrets[t], r.mainTurrets[t]);
    for (int g = 0; g < kSecondarySides; ++g) {
        for (int m = 0; m < kSecondaryMountsPerSide; ++m)
            WriteMountState(s, s.secondaryMounts[g][m], r.secondaryMounts[g][m]);
    }
}

// Judges one record without changing any ship and puts the first reason for refusal into why,
// which is written only on failure. ReadShipState uses the side and index as subscripts with no
// test of its own, so a record has to pass here first.
bool CheckShipStateRecord(const ShipStateRecord& r, char* why, size_t whySize)
{
    auto fail = [&](const char* text) {
        snprintf(why, whySize, "%s", text);
        return false;
    };
    if (r.side < 0 || r.side >= kSides || r.index < 0 || r.index >= kShipsPerSide)
        return fail("ship side or index out of range");
    // Must come before the class lookup below, which reads className as a string.
    if (!Terminated(r.className, sizeof r.className) || !Terminated(r.name, sizeof r.name)
        || !Terminated(r.shortName, sizeof r.shortName) || !Terminated(r.rudderJamText, sizeof r.rudderJamText))
        return fail("a ship's text is not terminated");
    // The class row is also kept for the limits on structure, flotation and light guns further
    // down.
    const ShipClassData* cls = Battle().FindClass(r.className);
    if (!cls)
        return fail("a ship's class is not in the class table");
    if (r.state < SHIPSTATE_NORMAL || r.state > SHIPSTATE_DISENGAGED)
        return fail("ship state out of range");
    if (r.division < 0 || r.division >= kShipsPerSide || r.originalDivision < 0 || r.originalDivision >= kShipsPerSide)
        return fail("ship division out of range");
    if (r.textureVariant < 0 || r.textureVariant > 8)
        return fail("ship texture variant out of range");
    // Only the lower limit is tested, with -1 allowed. The upper one depends on the model's part
    // count, which is not at hand here; ReadShipState compares damagePart with it before showing a
    // part.
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (r.damagePart[g][l] < -1 || r.firePart[g][l] < -1)
                return fail("damage location part out of range");
        }
    }
    for (const auto& side : r.contactLevel) {
        for (int32_t level : side) {
            if (level < 0 || level > 4)
                return fail("contact level out of range");
        }
    }
    // The ship numbers must be proved before a load turns them into pointers through IndexToShip.
    for (int i = 0; i < 2; ++i) {
        if (!ShipNumberOk(r.mainTargets[i]) || !ShipNumberOk(r.secondaryTargets[i])
            || !ShipNumberOk(r.searchlightTargets[i]) || !ShipNumberOk(r.starShellTargets[i]))
            return fail("target ship number out of range");
        if (r.mainTargetAmmunition[i] < 0 || r.mainTargetAmmunition[i] > 2 || r.secondaryTargetAmmunition[i] < 0
            || r.secondaryTargetAmmunition[i] > 2)
            return fail("ammunition out of range");
    }
    if (r.mainAmmunition < 0 || r.mainAmmunition > 2 || r.secondaryAmmunition < 0 || r.secondaryAmmunition > 2)
        return fail("ammunition out of range");
    for (int32_t mode : { r.mainTargetMode, r.secondaryTargetMode, r.searchlightTargetMode, r.starShellTargetMode }) {
        if (mode < 0 || mode > 3)
            return fail("target mode out of range");
    }
    if (!ShipNumberOk(r.torpedoTarget))
        return fail("torpedo target ship number out of range");
    for (int32_t n : r.visibleShips) {
        if (!ShipNumberOk(n))
            return fail("visible ship number out of range");
    }
    // The count may equal the number of all ship slots, so the comparison is > and not >= as for
    // an index.
    if (r.visibleCount < 0 || r.visibleCount > kSides * kShipsPerSide)
        return fail("visible ship count out of range");
    for (int32_t c : r.secondaryMountCount) {
        if (c < 0 || c > kSecondaryMountsPerSide)
            return fail("secondary mount count out of range");
    }
    // The reals are grouped by the limit they share: metres, seconds and points. A new real field
    // belongs in the group of its unit, or it reaches the ship untested.
    float place[] = { r.position[0], r.position[1], r.position[2], r.length, r.beam, r.formationSpacingYards };
    float timers[] = { r.recentGunfireTimer, r.propulsionRepairTime, r.collisionTimer, r.timeSinceCollision };
    float others[] = { r.propulsionPercent, r.structure, r.flotation, r.crewEfficiency, r.damageControlPercent,
        r.closeInWeaponsPercent };
    if (!AreSaneReals(place, sizeof place / sizeof place[0], kMaxSaneMetres))
        return fail("a ship's position or size is not a sane number");
    if (!IsSaneReal(r.heading, kMaxSaneDegrees) || !IsSaneReal(r.recoilTurnRate, kMaxSaneDegrees))
        return fail("a ship's heading or turn rate is not a sane number");
    if (!IsSaneReal(r.speed, kMaxSaneSpeed) || !AreSaneReals(r.recoilDrift, 3, kMaxSaneSpeed))
        return fail("a ship's speed is not a sane number");
    if (!AreSaneReals(timers, sizeof timers / sizeof timers[0], kMaxSaneSeconds))
        return fail("a ship's timer is not a sane number");
    // The sighting values are read as one flat run of 28 from the first element, so this number
    // has to follow the array's dimensions if they change.
    if (!AreSaneReals(others, sizeof others / sizeof others[0], kMaxSanePoints)
        || !Finite(&r.sightingProgress[0][0], 28))
        return fail("a ship's strength is not a sane number");
    // A ship starts with its class's points and guns and only loses them.
    if (r.structure > cls->hitPoints || r.flotation > cls->floatPoints)
        return fail("a ship has more structure or flotation than its class");
    if (r.lightGuns < 0 || r.lightGuns > cls->tertiaryGunCount)
        return fail("a ship has more light guns than its class");
    // A mount that is not fitted is passed over, as the load takes nothing from it.
    for (const TorpedoMountStateRecord& m : r.torpedoMounts) {
        if (!m.fitted)
            continue;
        // Has to precede the loop below, which uses the count to index the mount's torpedoes.
        if (m.tubeCount < 0 || m.tubeCount > kTorpedoesPerMount)
            return fail("torpedo tube count out of range");
        if (!ShipNumberOk(m.target))
            return fail("torpedo mount target out of range");
        // Only slots up to the tube count are examined, and ReadTorpedoMount reads no further than
        // that either; the two limits must stay the same.
        for (int t = 0; t < m.tubeCount; ++t) {
            const TorpedoStateRecord& s = m.torpedoes[t];
            if (!ShipNumberOk(s.target))
                return fail("torpedo slot out of range");
            float place[] = { s.distanceAtFiring, s.position[0], s.position[1], s.position[2] };
            float speeds[] = { s.displaySpeed, s.speed };
            float timers[] = { s.displayTimeLeft, s.timeLeft, s.runTime, s.hitLockout };
            if (!AreSaneReals(place, 4, kMaxSaneMetres) || !AreSaneReals(speeds, 2, kMaxSaneSpeed)
                || !AreSaneReals(timers, 4, kMaxSaneSeconds) || !IsSaneReal(s.heading, kMaxSaneDegrees)
                || !std::isfinite(s.warhead))
                return fail("a torpedo's position, heading, speed or time is not a sane number");
        }
    }
    for (const MountStateRecord& m : r.mainTurrets) {
        if (!CheckMount(m))
            return fail("main turret record out of range");
    }
    for (const auto& group : r.secondaryMounts) {
        for (const MountStateRecord& m : group) {
            if (!CheckMount(m))
                return fail("secondary mount record out of range");
        }
    }
    return true;
}

// Makes the slot's ship anew from its class and puts it into the scene, without any saved state.
// Null means that the slot gave no ship or the class setup failed; in both cases nothing has been
// added to the scene.
Ship* RestoreShip(int side, int index, const char* className, int textureVariant)
{
    BattleContext& w = Battle();
    Ship* ship = w.GetShip(side, index);
    if (!ship)
        return nullptr;
    if (!ship->SetupFromClass(false, nullptr, className, textureVariant))
        return nullptr;
    ship->side = side;
    // Smoke is reset before the ship joins the scene, so none from before the load trails behind
    // it.
    for (FUNNELSMOKE* f : ship->funnelSmoke) {
        if (f)
            f->Reset();
    }
    GetScene()->AddObject(ship->GetCurrentLOD());
    return ship;
}

// Rebuilds one ship from a checked record. The order matters: the class setup supplies the model,
// mounts and barrels, and the saved values are then laid over them. Run the other way round, the
// setup would have nothing to be corrected by and the mount readers would have no fit to compare
// with.
bool ReadShipState(const ShipStateRecord& r)
{
    BattleContext& w = Battle();
    char className[32];
    CopyText(className, sizeof className, r.className);
    Ship* ship = RestoreShip(r.side, r.index, className, r.textureVariant);
    if (!ship) {
        platform::DebugPrintf(
            "ReadShipState() - ship %d of side %d (%s) cannot be set up\n", r.index, r.side, className);
        return false;
    }
    Ship& s = *ship;
    s.RestoreModel("Meshes");

    char typeText[8] = {};
    memcpy(typeText, r.typeTextHead, 4);
    // The tail is joined on only when all four head characters are filled: CRUI and SE give CRUISE
    // again, while a shorter head is already the whole text. Three characters at most are added,
    // so the last of the eight bytes stays zero.
    if (strnlen(typeText, 4) == 4)
        memcpy(typeText + 4, r.typeTextTail, 3);
    CopyText(s.typeText, sizeof s.typeText, typeText);

    // The ship owns its wake, so the old one is deleted before it is replaced; deleting a null
    // pointer does nothing. The new wake is given the class's top speed in metres per second, not
    // the ship's present speed.
    delete s.wake;
    s.wake = new WAKE();
    s.wake->Init(s.ClassData().maxSpeed * kKnotsToMs);

    s.speed = r.speed;
    // The pose goes onto the model that is current after the class setup, the same place from
    // which WriteShipState read it.
    PartModel* model = s.GetCurrentLOD();
    model->SetRootPosition({ r.position[0], r.position[1], r.position[2] });
    model->SetPartYaw(0, r.heading);
    s.textureVariant = r.textureVariant;
    s.index = r.index;

    // Runs after RestoreShip so that the saved values are the last ones written to these fields.
    VisitShip(r, s, FromRecord {});
    for (int m = 0; m < kSearchlightMounts; ++m) {
        // The class decides whether a searchlight exists; the record supplies only its damage.
        if (s.searchlights[m].present)
            s.searchlights[m].status = r.searchlightDamage[m];
    }

    // Fires and damage smoke are made anew where the masks say they were.
    PartModel& full = *s.lods[0];
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            s.damagePart[g][l] = r.damagePart[g][l];
            s.firePart[g][l] = r.firePart[g][l];
            // The same bit formula as in EffectMask: location 2, slot 1 is bit 7.
            uint32_t bit = 1u << (3 * g + l);
            bool fire = (r.fireMask & bit) != 0;
            bool smoke = (r.smokeMask & bit) != 0;
            // The damaged part is shown for either effect, but only if its number lies within the
            // full model, since the record check knows no upper limit. Here -1 fails the first
            // comparison and shows nothing.
            if ((fire || smoke) && s.damagePart[g][l] >= 0 && s.damagePart[g][l] < full.PartCount())
                full.ShowPart(s.damagePart[g][l]);
            // A place that already has a fire keeps it, so the pointer is not overwritten and the
            // old effect lost. The smoke below follows the same rule.
            if (fire && !s.fireEffect[g][l]) {
                s.fireEffect[g][l] = new EXPLOSION();
                s.fireEffect[g][l]->Init();
                s.fireEffect[g][l]->Start();
            }
            if (smoke && !s.damageSmoke[g][l]) {
                s.damageSmoke[g][l] = new BLACKSMOKE();
                s.damageSmoke[g][l]->Init(1.0f);
                s.damageSmoke[g][l]->Start();
            }
        }
    }

    // Mounts are read from every slot of the record, fitted or not, because the readers themselves
    // decide what an absent one means.
    for (int m = 0; m < kTorpedoMounts; ++m)
        ReadTorpedoMount(r.torpedoMounts[m], s, s.torpedoMounts[m], m);
    for (int t = 0; t < kMainTurretSlots; ++t)
        ReadMountState(r.mainTurrets[t], s, s.mainTurrets[t]);
    for (int g = 0; g < kSecondarySides; ++g) {
        for (int m = 0; m < kSecondaryMountsPerSide; ++m)
            ReadMountState(r.secondaryMounts[g][m], s, s.secondaryMounts[g][m]);
    }

    // Raised only once the ship is complete, so a failed ship is not counted. It adds to the count
    // and does not set it, so the counts must start at zero before the first record is applied.
    w.shipCount[r.side] += 1;
    return true;
}

// Writes side by side and slot by slot from 0, the very order that ReadShipSection insists on. The
// number of records is not written here, yet the reader needs it as its total.
bool WriteShipSection(FILE* file)
{
    const BattleContext& w = Battle();
    bool ok = true;
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            // The new record starts with undefined contents, so both branches must fill it
            // completely; WriteShipState does so by clearing it first.
            std::unique_ptr<ShipStateRecord> record(new ShipStateRecord);
            if (s)
                WriteShipState(*s, *record);
            else
                memset(record.get(), 0, sizeof *record);
            // After one failed write the test on ok skips all later writes, though the loop runs
            // on to its end.
            ok = ok && PutBytes(file, record.get(), sizeof *record);
        }
    }
    return ok;
}

// Fills the list and checks it in full before any ship is changed, so a bad record late in the
// file cannot leave a battle half replaced. On refusal the list may hold records already read and
// must not be applied.
bool ReadShipSection(SectionReader& in, int32_t total, std::vector<ShipStateRecord>& ships)
{
    // Tested before the resize, so a wild count from the file cannot ask for a huge or negative
    // size.
    if (total < 0 || total > kSides * kShipsPerSide)
        return in.Refuse("the ship count is out of range");
    // Holds for each side how many records have been taken, which is also the index the next one
    // must have.
    int counted[kSides] = {};
    ships.resize(static_cast<size_t>(total));
    for (ShipStateRecord& r : ships) {
        if (!in.Take(&r, sizeof r))
            return in.Refuse("the ship records are cut short");
        char why[96];
        // Must come before the order test, which uses the record's side as a subscript.
        if (!CheckShipStateRecord(r, why, sizeof why))
            return in.Refuse("%s", why);
        // Side 0's ships first, each side's slots in order from 0.
        if ((r.side == 0 && counted[1] > 0) || r.index != counted[r.side])
            return in.Refuse("the ship records are out of order");
        // Sides 0, 0, 1 with indexes 0, 1, 0 pass; a further record of side 0 would be refused
        // because side 1 has begun, and so would a gap or a repeated index.
        counted[r.side] += 1;
    }
    return true;
}

// Stops at the first ship that cannot be set up. The ships before it stay restored and counted, so
// after false the caller holds a partly loaded battle and cannot simply carry on with it.
bool ApplyShipSection(const std::vector<ShipStateRecord>& ships)
{
    for (const ShipStateRecord& r : ships) {
        if (!ReadShipState(r))
            return false;
    }
    return true;
}
