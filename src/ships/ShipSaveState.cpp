#include "ships/ShipSaveState.h"

#include "base/SaneReals.h"
#include "base/SavedSections.h"
#include "ships/BattleContext.h"
#include "platform/Log.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Copies at most size - 1 characters and zero-fills the rest, so a record holds no stale bytes.
void CopyText(char* to, size_t size, const char* from)
{
    size_t length = strnlen(from, size - 1);
    memcpy(to, from, length);
    memset(to + length, 0, size - length);
}

bool Terminated(const char* text, size_t size)
{
    return memchr(text, '\0', size) != nullptr;
}

bool ShipNumberOk(int32_t n)
{
    return n >= -1 && n < kSides * kShipsPerSide;
}

void WriteMagazine(const Magazine& m, MagazineStateRecord& r)
{
    r.damage = m.damage;
    r.heRounds = m.heRounds;
    r.apRounds = m.apRounds;
    r.comRounds = m.comRounds;
}

void ReadMagazine(const MagazineStateRecord& r, Magazine& m)
{
    m.damage = r.damage;
    m.heRounds = r.heRounds;
    m.apRounds = r.apRounds;
    m.comRounds = r.comRounds;
}

void WriteTorpedoMount(const TorpedoMount& m, TorpedoMountStateRecord& r)
{
    r.fitted = m.present ? 1 : 0;
    if (!m.present)
        return;
    r.damage = SavedComponentDamage(m.status);
    r.tubeCount = m.tubeCount;
    r.spareSalvos = m.spareSalvos;
    r.salvosFired = m.salvosFired;
    r.torpedoesLeft = m.torpedoesLeft;
    r.target = ShipToIndex(m.target);
    r.hitsOfLastSalvo = m.hitsOfLastSalvo;
    r.navy = m.navy;
    r.torpedoesInLastSalvo = m.torpedoesInLastSalvo;
    for (int t = 0; t < m.tubeCount && t < kTorpedoesPerMount; ++t) {
        const Torpedo& torpedo = m.torpedoes[t];
        TorpedoStateRecord& s = r.torpedoes[t];
        s.displayTimeLeft = torpedo.displayTimeLeft;
        s.displaySpeed = torpedo.displaySpeed;
        s.timeLeft = torpedo.timeLeft;
        s.runTime = torpedo.runTime;
        s.hitLockout = torpedo.hitLockout;
        s.warhead = torpedo.warhead;
        s.speed = torpedo.speed;
        s.distanceAtFiring = torpedo.distanceAtFiring;
        s.contactLevelAtFiring = torpedo.contactLevelAtFiring;
        s.target = ShipToIndex(torpedo.target);
        s.position[0] = torpedo.position.x;
        s.position[1] = torpedo.position.y;
        s.position[2] = torpedo.position.z;
        s.heading = torpedo.heading;
    }
}

void ReadTorpedoMount(const TorpedoMountStateRecord& r, Ship& ship, TorpedoMount& m, int slot)
{
    if (!r.fitted)
        return;
    if (!m.present) {
        platform::DebugPrintf("WARNING: %s: torpedo mount %d of the saved game is not on the class; ignored\n",
            ship.name, slot);
        return;
    }
    m.status = r.damage;
    m.tubeCount = r.tubeCount;
    m.spareSalvos = r.spareSalvos;
    m.salvosFired = r.salvosFired;
    m.torpedoesLeft = r.torpedoesLeft;
    m.target = IndexToShip(r.target);
    m.hitsOfLastSalvo = r.hitsOfLastSalvo;
    m.navy = r.navy;
    m.torpedoesInLastSalvo = r.torpedoesInLastSalvo;
    for (int t = 0; t < r.tubeCount && t < kTorpedoesPerMount; ++t) {
        Torpedo& torpedo = m.torpedoes[t];
        const TorpedoStateRecord& s = r.torpedoes[t];
        torpedo.displayTimeLeft = s.displayTimeLeft;
        torpedo.displaySpeed = s.displaySpeed;
        torpedo.timeLeft = s.timeLeft;
        torpedo.runTime = s.runTime;
        torpedo.hitLockout = s.hitLockout;
        torpedo.warhead = s.warhead;
        torpedo.speed = s.speed;
        torpedo.distanceAtFiring = s.distanceAtFiring;
        torpedo.contactLevelAtFiring = s.contactLevelAtFiring;
        torpedo.target = IndexToShip(s.target);
        torpedo.position = { s.position[0], s.position[1], s.position[2] };
        torpedo.heading = s.heading;
        // The record has no running flag: a torpedo with time left was in the water when the game was saved.
        torpedo.running = s.timeLeft > 0.0f ? 1 : 0;
    }
}

// The fire and smoke masks: bit 3 x location + slot.
template <class T> uint32_t EffectMask(T* const (&effects)[kDamageGroups][kDamageLetters])
{
    uint32_t mask = 0;
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (effects[g][l])
                mask |= 1u << (3 * g + l);
        }
    }
    return mask;
}

bool Finite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

bool CheckMount(const MountStateRecord& m)
{
    if (m.present != 1)
        return true;
    float timers[2] = { m.reloadTimer, m.flightTimer };
    return ShipNumberOk(m.target) && m.ammunition >= 0 && m.ammunition <= 2 && IsSaneReal(m.bearing, kMaxSaneDegrees)
        && AreSaneReals(timers, 2, kMaxSaneSeconds);
}

} // namespace

int8_t SavedComponentDamage(int32_t status)
{
    return static_cast<int8_t>(status < -128 ? -128 : status > 127 ? 127 : status);
}

void WriteMountState(const Ship& ship, const Turret& mount, MountStateRecord& r)
{
    r.present = mount.present;
    if (mount.present != 1)
        return;
    r.target = ShipToIndex(mount.target);
    r.ammunition = mount.ammunition;
    r.status = mount.status;
    r.powerLost = mount.powerLost;
    r.bearing = mount.training;
    (void)ship;
    for (int b = 0; b < kBarrelsPerTurret; ++b) {
        r.barrels[b].present = mount.barrels[b].present;
        r.barrels[b].status = mount.barrels[b].status;
        r.barrels[b].powerLost = mount.barrels[b].powerLost;
    }
    r.reloadTimer = mount.reloadTimer;
    r.flightTimer = mount.flightTimer;
    r.hasHitChance = mount.hasHitChance;
    r.targetSlot = mount.targetSlot;
}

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
    mount.target = IndexToShip(r.target);
    mount.ammunition = r.ammunition;
    mount.status = r.status;
    mount.powerLost = r.powerLost;
    mount.training = r.bearing;
    SPATIALOBJECT& full = ship.lods[0];
    if (mount.part >= 0 && mount.part < full.PartCount())
        full.parts[mount.part].yaw = r.bearing;
    for (int b = 0; b < kBarrelsPerTurret; ++b) {
        Barrel& barrel = mount.barrels[b];
        // A barrel the class does not fit stays away, whatever the file says.
        if (!barrel.present)
            continue;
        barrel.present = r.barrels[b].present ? 1 : 0;
        barrel.status = r.barrels[b].status;
        barrel.powerLost = r.barrels[b].powerLost;
    }
    mount.reloadTimer = r.reloadTimer;
    mount.flightTimer = r.flightTimer;
    mount.hasHitChance = r.hasHitChance;
    mount.targetSlot = r.targetSlot;
}

void WriteShipState(const Ship& s, ShipStateRecord& r)
{
    memset(&r, 0, sizeof r);
    r.shipNumber = ShipToIndex(&s);
    r.side = s.side;
    r.index = s.index;
    CopyText(r.className, sizeof r.className, s.className);
    CopyText(r.name, sizeof r.name, s.name);
    CopyText(r.shortName, sizeof r.shortName, s.shortName);
    // typeText: its first characters at 108, the fourth to sixth at 188.
    for (int i = 0; i < 4 && s.typeText[i]; ++i)
        r.typeTextHead[i] = s.typeText[i];
    if (strnlen(s.typeText, sizeof s.typeText) > 4)
        memcpy(r.typeTextTail, s.typeText + 4, sizeof s.typeText - 4);
    r.typeTextTail[sizeof s.typeText - 5] = '\0';
    r.textureVariant = s.textureVariant;
    const SPATIALOBJECT* model = s.GetCurrentLOD();
    if (model && model->PartCount() > 0) {
        const ModelPart& root = model->parts[0];
        r.position[0] = root.position.x;
        r.position[1] = root.position.y;
        r.position[2] = root.position.z;
        r.heading = root.yaw;
    }
    r.speed = s.speed;
    r.nation = s.nation;
    r.visible = s.visible;
    r.length = s.length;
    r.beam = s.beam;
    r.division = s.division;
    r.originalDivision = s.originalDivision;
    r.propulsionPercent = s.propulsionPercent;
    r.formationSpacingYards = s.formationSpacingYards;
    r.structure = s.structure;
    r.flotation = s.flotation;
    r.evasiveSteering = s.evasiveSteering;
    r.makingSmoke = s.makingSmoke;
    r.reservedFlagA = s.reservedFlagA;
    r.reservedFlagB = s.reservedFlagB;
    r.inUse = s.inUse;
    r.state = s.state;
    r.radarRating = s.radarRating;
    r.reservedWordA = s.reservedWordA;
    r.crewFatigue = s.crewFatigue;
    r.crewQuality = s.crewQuality;
    r.nightTraining = s.nightTraining;
    r.crewEfficiency = s.crewEfficiency;
    memcpy(r.mainEngagement, s.mainEngagement, sizeof r.mainEngagement);
    memcpy(r.secondaryEngagement, s.secondaryEngagement, sizeof r.secondaryEngagement);
    memcpy(r.messageReported, s.messageReported, sizeof r.messageReported);
    r.lastMaxSpeed = s.lastMaxSpeed;
    r.fireMask = EffectMask(s.fireEffect);
    r.smokeMask = EffectMask(s.damageSmoke);
    for (int m = 0; m < kSearchlightMounts; ++m)
        r.searchlightDamage[m] = s.searchlights[m].present ? SavedComponentDamage(s.searchlights[m].status) : 0;
    r.recentGunfire = s.recentGunfire;
    r.illuminatedBySearchlight = s.illuminatedBySearchlight;
    r.illuminating = s.illuminating;
    r.nearStarShell = s.nearStarShell;
    r.showingLights = s.showingLights;
    r.recentGunfireTimer = s.recentGunfireTimer;
    r.salvoDraw = s.salvoDraw;
    memcpy(r.contactLevel, s.contactLevel, sizeof r.contactLevel);
    memcpy(r.sightingProgress, s.sightingProgress, sizeof r.sightingProgress);
    memcpy(r.damagePart, s.damagePart, sizeof r.damagePart);
    memcpy(r.firePart, s.firePart, sizeof r.firePart);
    memcpy(r.mainShotsAt, s.mainShotsAt, sizeof r.mainShotsAt);
    memcpy(r.mainHitsOn, s.mainHitsOn, sizeof r.mainHitsOn);
    r.fallingBehind = s.fallingBehind;
    r.peerFlag = s.peerFlag;
    r.transportTask = s.transportTask;
    memcpy(r.secondaryShotsAt, s.secondaryShotsAt, sizeof r.secondaryShotsAt);
    memcpy(r.secondaryHitsOn, s.secondaryHitsOn, sizeof r.secondaryHitsOn);
    memcpy(r.radarContact, s.radarContact, sizeof r.radarContact);
    r.reservedWordC = s.reservedWordC;
    r.steeringDamage = s.steeringDamage;
    r.steeringRepairing = s.steeringRepairing;
    CopyText(r.rudderJamText, sizeof r.rudderJamText, s.rudderJamText);
    r.propulsionRepairTime = s.propulsionRepairTime;
    r.propulsionDamage = s.propulsionDamage;
    r.propulsionRepairing = s.propulsionRepairing;
    r.electricalDamage = s.electricalDamage;
    r.electricalRepairing = s.electricalRepairing;
    r.damageControlPercent = s.damageControlPercent;
    r.damageControlDamage = s.damageControlDamage;
    r.damageControlRepairing = s.damageControlRepairing;
    r.radarDamage = s.radarDamage;
    r.radarRepairing = s.radarRepairing;
    r.closeInWeaponsPercent = s.closeInWeaponsPercent;
    r.closeInWeaponsDamage = s.closeInWeaponsDamage;
    r.closeInWeaponsRepairing = s.closeInWeaponsRepairing;
    r.director1Damage = s.director1Damage;
    r.director1Repairing = s.director1Repairing;
    r.director2Damage = s.director2Damage;
    r.director2Repairing = s.director2Repairing;
    r.bridgeDamage = s.bridgeDamage;
    r.bridgeRepairing = s.bridgeRepairing;
    r.mainGun = s.mainGun;
    r.mainDivisionControl = s.mainDivisionControl;
    r.mainTargetMode = s.mainTargetMode;
    r.mainAmmunition = s.mainAmmunition;
    r.reservedMainA = s.reservedMainA;
    r.reservedMainB = s.reservedMainB;
    r.mainAutoAmmunition = s.mainAutoAmmunition;
    for (int i = 0; i < 2; ++i) {
        r.mainTargets[i] = ShipToIndex(s.mainTargets[i]);
        r.mainTargetAmmunition[i] = s.mainTargetAmmunition[i];
        r.mainTargetAutoAmmunition[i] = s.mainTargetAutoAmmunition[i];
        r.secondaryTargets[i] = ShipToIndex(s.secondaryTargets[i]);
        r.secondaryTargetAmmunition[i] = s.secondaryTargetAmmunition[i];
        r.secondaryTargetAutoAmmunition[i] = s.secondaryTargetAutoAmmunition[i];
        r.searchlightTargets[i] = ShipToIndex(s.searchlightTargets[i]);
        r.starShellTargets[i] = ShipToIndex(s.starShellTargets[i]);
    }
    r.mainTargetFlag = s.mainTargetFlag;
    r.secondaryGun = s.secondaryGun;
    r.secondaryDivisionControl = s.secondaryDivisionControl;
    r.secondaryTargetMode = s.secondaryTargetMode;
    r.secondaryAmmunition = s.secondaryAmmunition;
    r.reservedSecondaryA = s.reservedSecondaryA;
    r.reservedSecondaryB = s.reservedSecondaryB;
    r.secondaryAutoAmmunition = s.secondaryAutoAmmunition;
    r.secondaryTargetFlag = s.secondaryTargetFlag;
    r.lightGuns = s.lightGuns;
    r.illuminationDivisionControl = s.illuminationDivisionControl;
    r.searchlightsOn = s.searchlightsOn;
    r.searchlightsOnOwn = s.searchlightsOnOwn;
    r.searchlightTargetMode = s.searchlightTargetMode;
    r.starShellsOn = s.starShellsOn;
    r.starShellsOnOwn = s.starShellsOnOwn;
    r.starShellTargetMode = s.starShellTargetMode;
    r.lightsShown = s.lightsShown;
    r.lightsIndicator = s.lightsIndicator;
    r.torpedoTarget = ShipToIndex(s.torpedoTarget);
    r.reservedTorpedoA = s.reservedTorpedoA;
    r.reservedTorpedoB = s.reservedTorpedoB;
    r.torpedoSpread = s.torpedoSpread;
    r.torpedoSpeed = s.torpedoSpeed;
    for (int i = 0; i < kSides * kShipsPerSide; ++i)
        r.visibleShips[i] = ShipToIndex(s.visibleShips[i]);
    r.visibleCount = s.visibleCount;
    r.reservedWordD = s.reservedWordD;
    r.reservedWordE = s.reservedWordE;
    r.sinkingStyle = s.sinkingStyle;
    memcpy(r.reservedBytes, s.reservedBytes, sizeof r.reservedBytes);
    r.reservedWordF = s.reservedWordF;
    r.collisionTimer = s.collisionTimer;
    r.recoilTurnRate = s.recoilTurnRate;
    r.timeSinceCollision = s.timeSinceCollision;
    r.fireCount = s.fireCount;
    r.mainRoundsTotal = s.mainRoundsTotal;
    memcpy(r.recoilDrift, s.recoilDrift, sizeof r.recoilDrift);
    memcpy(r.secondaryMountCount, s.secondaryMountCount, sizeof r.secondaryMountCount);
    for (int m = 0; m < kTorpedoMounts; ++m)
        WriteTorpedoMount(s.torpedoMounts[m], r.torpedoMounts[m]);
    for (int t = 0; t < kMainTurretSlots; ++t)
        WriteMountState(s, s.mainTurrets[t], r.mainTurrets[t]);
    for (int g = 0; g < kSecondarySides; ++g) {
        for (int m = 0; m < kSecondaryMountsPerSide; ++m)
            WriteMountState(s, s.secondaryMounts[g][m], r.secondaryMounts[g][m]);
    }
    WriteMagazine(s.magazineA, r.magazineA);
    WriteMagazine(s.magazineB, r.magazineB);
    WriteMagazine(s.secondaryMagazineA, r.secondaryMagazineA);
    WriteMagazine(s.secondaryMagazineB, r.secondaryMagazineB);
}

bool CheckShipStateRecord(const ShipStateRecord& r, char* why, size_t whySize)
{
    auto fail = [&](const char* text) {
        snprintf(why, whySize, "%s", text);
        return false;
    };
    if (r.side < 0 || r.side >= kSides || r.index < 0 || r.index >= kShipsPerSide)
        return fail("ship side or index out of range");
    if (!Terminated(r.className, sizeof r.className) || !Terminated(r.name, sizeof r.name)
        || !Terminated(r.shortName, sizeof r.shortName) || !Terminated(r.rudderJamText, sizeof r.rudderJamText))
        return fail("a ship's text is not terminated");
    if (!Battle().FindClass(r.className))
        return fail("a ship's class is not in the class table");
    if (r.state < SHIPSTATE_NORMAL || r.state > SHIPSTATE_DISENGAGED)
        return fail("ship state out of range");
    if (r.division < 0 || r.division >= kShipsPerSide || r.originalDivision < 0
        || r.originalDivision >= kShipsPerSide)
        return fail("ship division out of range");
    if (r.textureVariant < 0 || r.textureVariant > 8)
        return fail("ship texture variant out of range");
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
    if (r.visibleCount < 0 || r.visibleCount > kSides * kShipsPerSide)
        return fail("visible ship count out of range");
    for (int32_t c : r.secondaryMountCount) {
        if (c < 0 || c > kSecondaryMountsPerSide)
            return fail("secondary mount count out of range");
    }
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
    if (!Finite(others, sizeof others / sizeof others[0]) || !Finite(&r.sightingProgress[0][0], 28))
        return fail("a ship's number is not finite");
    for (const TorpedoMountStateRecord& m : r.torpedoMounts) {
        if (!m.fitted)
            continue;
        if (m.tubeCount < 0 || m.tubeCount > kTorpedoesPerMount)
            return fail("torpedo tube count out of range");
        if (!ShipNumberOk(m.target))
            return fail("torpedo mount target out of range");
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

Ship* RestoreShip(int side, int index, const char* className, int textureVariant)
{
    BattleContext& w = Battle();
    Ship* ship = w.GetShip(side, index);
    if (!ship)
        return nullptr;
    if (!ship->SetupFromClass(false, nullptr, className, textureVariant))
        return nullptr;
    ship->side = side;
    for (FUNNELSMOKE* f : ship->funnelSmoke) {
        if (f)
            f->Reset();
    }
    GetScene()->AddObject(ship->GetCurrentLOD());
    return ship;
}

bool ReadShipState(const ShipStateRecord& r)
{
    BattleContext& w = Battle();
    char className[32];
    CopyText(className, sizeof className, r.className);
    Ship* ship = RestoreShip(r.side, r.index, className, r.textureVariant);
    if (!ship) {
        platform::DebugPrintf("ReadShipState() - ship %d of side %d (%s) cannot be set up\n", r.index, r.side,
            className);
        return false;
    }
    Ship& s = *ship;
    s.RestoreModel("Meshes");

    char typeText[8] = {};
    memcpy(typeText, r.typeTextHead, 4);
    if (strnlen(typeText, 4) == 4)
        memcpy(typeText + 4, r.typeTextTail, 3);
    CopyText(s.typeText, sizeof s.typeText, typeText);
    CopyText(s.className, sizeof s.className, r.className);
    CopyText(s.shortName, sizeof s.shortName, r.shortName);
    CopyText(s.name, sizeof s.name, r.name);

    delete s.wake;
    s.wake = new WAKE();
    s.wake->Init(s.ClassData().maxSpeed * 0.5144445f);

    s.speed = r.speed;
    SPATIALOBJECT* model = s.GetCurrentLOD();
    model->parts[0].position = { r.position[0], r.position[1], r.position[2] };
    model->parts[0].yaw = r.heading;
    s.textureVariant = r.textureVariant;
    s.index = r.index;
    model->parts[0].shown = true;

    s.nation = r.nation;
    s.visible = r.visible;
    s.length = r.length;
    s.beam = r.beam;
    s.division = r.division;
    s.originalDivision = r.originalDivision;
    s.propulsionPercent = r.propulsionPercent;
    s.formationSpacingYards = r.formationSpacingYards;
    s.structure = r.structure;
    s.flotation = r.flotation;
    s.evasiveSteering = r.evasiveSteering;
    s.makingSmoke = r.makingSmoke;
    s.reservedFlagA = r.reservedFlagA;
    s.reservedFlagB = r.reservedFlagB;
    s.inUse = r.inUse;
    s.state = r.state;
    s.radarRating = r.radarRating;
    s.reservedWordA = r.reservedWordA;
    s.crewFatigue = r.crewFatigue;
    s.crewQuality = r.crewQuality;
    s.nightTraining = r.nightTraining;
    s.crewEfficiency = r.crewEfficiency;
    memcpy(s.mainEngagement, r.mainEngagement, sizeof r.mainEngagement);
    memcpy(s.secondaryEngagement, r.secondaryEngagement, sizeof r.secondaryEngagement);
    memcpy(s.messageReported, r.messageReported, sizeof r.messageReported);
    s.lastMaxSpeed = r.lastMaxSpeed;
    s.recentGunfire = r.recentGunfire;
    s.illuminatedBySearchlight = r.illuminatedBySearchlight;
    s.illuminating = r.illuminating;
    s.nearStarShell = r.nearStarShell;
    s.showingLights = r.showingLights;
    for (int m = 0; m < kSearchlightMounts; ++m) {
        if (s.searchlights[m].present)
            s.searchlights[m].status = r.searchlightDamage[m];
    }
    s.recentGunfireTimer = r.recentGunfireTimer;
    s.salvoDraw = r.salvoDraw;
    memcpy(s.contactLevel, r.contactLevel, sizeof r.contactLevel);
    memcpy(s.sightingProgress, r.sightingProgress, sizeof r.sightingProgress);
    memcpy(s.mainShotsAt, r.mainShotsAt, sizeof r.mainShotsAt);
    memcpy(s.mainHitsOn, r.mainHitsOn, sizeof r.mainHitsOn);
    s.fallingBehind = r.fallingBehind;
    s.peerFlag = r.peerFlag;
    s.transportTask = r.transportTask;
    memcpy(s.secondaryShotsAt, r.secondaryShotsAt, sizeof r.secondaryShotsAt);
    memcpy(s.secondaryHitsOn, r.secondaryHitsOn, sizeof r.secondaryHitsOn);
    memcpy(s.radarContact, r.radarContact, sizeof r.radarContact);

    // Fires and damage smoke are made anew where the masks say they were.
    SPATIALOBJECT& full = s.lods[0];
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            s.damagePart[g][l] = r.damagePart[g][l];
            s.firePart[g][l] = r.firePart[g][l];
            uint32_t bit = 1u << (3 * g + l);
            bool fire = (r.fireMask & bit) != 0;
            bool smoke = (r.smokeMask & bit) != 0;
            if ((fire || smoke) && s.damagePart[g][l] >= 0 && s.damagePart[g][l] < full.PartCount())
                full.ShowPart(s.damagePart[g][l]);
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

    s.reservedWordC = r.reservedWordC;
    s.steeringDamage = r.steeringDamage;
    s.steeringRepairing = r.steeringRepairing;
    CopyText(s.rudderJamText, sizeof s.rudderJamText, r.rudderJamText);
    s.propulsionRepairTime = r.propulsionRepairTime;
    s.propulsionDamage = r.propulsionDamage;
    s.propulsionRepairing = r.propulsionRepairing;
    s.electricalDamage = r.electricalDamage;
    s.electricalRepairing = r.electricalRepairing;
    s.damageControlPercent = r.damageControlPercent;
    s.damageControlDamage = r.damageControlDamage;
    s.damageControlRepairing = r.damageControlRepairing;
    s.radarDamage = r.radarDamage;
    s.radarRepairing = r.radarRepairing;
    s.closeInWeaponsPercent = r.closeInWeaponsPercent;
    s.closeInWeaponsDamage = r.closeInWeaponsDamage;
    s.closeInWeaponsRepairing = r.closeInWeaponsRepairing;
    s.director1Damage = r.director1Damage;
    s.director1Repairing = r.director1Repairing;
    s.director2Damage = r.director2Damage;
    s.director2Repairing = r.director2Repairing;
    s.bridgeDamage = r.bridgeDamage;
    s.bridgeRepairing = r.bridgeRepairing;
    s.mainGun = r.mainGun;
    s.mainDivisionControl = r.mainDivisionControl;
    s.mainTargetMode = r.mainTargetMode;
    s.mainAmmunition = r.mainAmmunition;
    s.reservedMainA = r.reservedMainA;
    s.reservedMainB = r.reservedMainB;
    s.mainAutoAmmunition = r.mainAutoAmmunition;
    for (int i = 0; i < 2; ++i) {
        s.mainTargets[i] = IndexToShip(r.mainTargets[i]);
        s.mainTargetAmmunition[i] = r.mainTargetAmmunition[i];
        s.mainTargetAutoAmmunition[i] = r.mainTargetAutoAmmunition[i];
        s.secondaryTargets[i] = IndexToShip(r.secondaryTargets[i]);
        s.secondaryTargetAmmunition[i] = r.secondaryTargetAmmunition[i];
        s.secondaryTargetAutoAmmunition[i] = r.secondaryTargetAutoAmmunition[i];
        s.searchlightTargets[i] = IndexToShip(r.searchlightTargets[i]);
        s.starShellTargets[i] = IndexToShip(r.starShellTargets[i]);
    }
    s.mainTargetFlag = r.mainTargetFlag;
    s.secondaryGun = r.secondaryGun;
    s.secondaryDivisionControl = r.secondaryDivisionControl;
    s.secondaryTargetMode = r.secondaryTargetMode;
    s.secondaryAmmunition = r.secondaryAmmunition;
    s.reservedSecondaryA = r.reservedSecondaryA;
    s.reservedSecondaryB = r.reservedSecondaryB;
    s.secondaryAutoAmmunition = r.secondaryAutoAmmunition;
    s.secondaryTargetFlag = r.secondaryTargetFlag;
    s.lightGuns = r.lightGuns;
    s.illuminationDivisionControl = r.illuminationDivisionControl;
    s.searchlightsOn = r.searchlightsOn;
    s.searchlightsOnOwn = r.searchlightsOnOwn;
    s.searchlightTargetMode = r.searchlightTargetMode;
    s.starShellsOn = r.starShellsOn;
    s.starShellsOnOwn = r.starShellsOnOwn;
    s.starShellTargetMode = r.starShellTargetMode;
    s.lightsShown = r.lightsShown;
    s.lightsIndicator = r.lightsIndicator;
    s.torpedoTarget = IndexToShip(r.torpedoTarget);
    s.reservedTorpedoA = r.reservedTorpedoA;
    s.reservedTorpedoB = r.reservedTorpedoB;
    s.torpedoSpread = r.torpedoSpread;
    s.torpedoSpeed = r.torpedoSpeed;
    for (int i = 0; i < kSides * kShipsPerSide; ++i)
        s.visibleShips[i] = IndexToShip(r.visibleShips[i]);
    s.visibleCount = r.visibleCount;
    s.reservedWordD = r.reservedWordD;
    s.reservedWordE = r.reservedWordE;
    s.sinkingStyle = r.sinkingStyle;
    memcpy(s.reservedBytes, r.reservedBytes, sizeof s.reservedBytes);
    s.reservedWordF = r.reservedWordF;
    s.collisionTimer = r.collisionTimer;
    s.recoilTurnRate = r.recoilTurnRate;
    s.timeSinceCollision = r.timeSinceCollision;
    s.fireCount = r.fireCount;
    memcpy(s.recoilDrift, r.recoilDrift, sizeof s.recoilDrift);
    memcpy(s.secondaryMountCount, r.secondaryMountCount, sizeof s.secondaryMountCount);

    for (int m = 0; m < kTorpedoMounts; ++m)
        ReadTorpedoMount(r.torpedoMounts[m], s, s.torpedoMounts[m], m);
    for (int t = 0; t < kMainTurretSlots; ++t)
        ReadMountState(r.mainTurrets[t], s, s.mainTurrets[t]);
    for (int g = 0; g < kSecondarySides; ++g) {
        for (int m = 0; m < kSecondaryMountsPerSide; ++m)
            ReadMountState(r.secondaryMounts[g][m], s, s.secondaryMounts[g][m]);
    }
    ReadMagazine(r.magazineA, s.magazineA);
    ReadMagazine(r.magazineB, s.magazineB);
    ReadMagazine(r.secondaryMagazineA, s.secondaryMagazineA);
    ReadMagazine(r.secondaryMagazineB, s.secondaryMagazineB);
    s.mainRoundsTotal = r.mainRoundsTotal;

    w.shipCount[r.side] += 1;
    return true;
}

bool WriteShipSection(FILE* file)
{
    const BattleContext& w = Battle();
    bool ok = true;
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            std::unique_ptr<ShipStateRecord> record(new ShipStateRecord);
            if (s)
                WriteShipState(*s, *record);
            else
                memset(record.get(), 0, sizeof *record);
            ok = ok && PutBytes(file, record.get(), sizeof *record);
        }
    }
    return ok;
}

bool ReadShipSection(SectionReader& in, int32_t total, std::vector<ShipStateRecord>& ships)
{
    if (total < 0 || total > kSides * kShipsPerSide)
        return in.Refuse("the ship count is out of range");
    int counted[kSides] = {};
    ships.resize(static_cast<size_t>(total));
    for (ShipStateRecord& r : ships) {
        if (!in.Take(&r, sizeof r))
            return in.Refuse("the ship records are cut short");
        char why[96];
        if (!CheckShipStateRecord(r, why, sizeof why))
            return in.Refuse("%s", why);
        // Side 0's ships first, each side's slots in order from 0.
        if ((r.side == 0 && counted[1] > 0) || r.index != counted[r.side])
            return in.Refuse("the ship records are out of order");
        counted[r.side] += 1;
    }
    return true;
}

bool ApplyShipSection(const std::vector<ShipStateRecord>& ships)
{
    for (const ShipStateRecord& r : ships) {
        if (!ReadShipState(r))
            return false;
    }
    return true;
}
