/*
 * Builds a working ship from a class table row and its 3D model, and places new ships in a battle.
 * SetupFromClass resolves the class and gun rows, loads the model, clears what an earlier set-up
 * left, then lets ScanModelParts pass each part to the fitter its name calls for. Clearing must
 * precede the scan: free funnel places are found by null pointers, and missing parts by the -1
 * written there. PlaceShip runs this set-up on a side's next slot, then adds position, speed,
 * division, name and wake. An unknown class or key refuses the ship; an incomplete model only
 * draws messages.
 */
#include "base/Units.h"
#include "platform/Log.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Resting yaw in degrees by main turret slot, so the order has to follow kMainTurretLetters. Slot
// 7 rests at 180, slot 11 at 270 and slot 14 at 90.
const int kMainTurretYaw[kMainTurretSlots]
    = { 0, 0, 0, 0, 0, 0, 0, 180, 180, 0, 0, 270, 180, 180, 90, 180, 180, 180, 180, 180 };
// Resting yaw in degrees, indexed by what SecondarySide returns: P 270, S 90, F 0, V 180.
const float kSecondaryYaw[kSecondarySides] = { 270.0f, 90.0f, 0.0f, 180.0f };
// The bracket is left open: ReportMissingParts adds the location's letter and closes it. The order
// must match the group index of damagePart and kDamageLocationNames.
const char* const kDamageTags[kDamageGroups]
    = { "(HullP", "(HullS", "(WaterS", "(WaterP", "(StrctS", "(StrctP", "(StrctF", "(Deck" };
// How many letters of each group a model is expected to carry, 20 locations in all.
// ReportMissingParts stays silent about letters beyond these counts.
const int kDamageLetterCount[kDamageGroups] = { 3, 3, 3, 3, 2, 2, 1, 3 };

// A name shorter than the prefix compares unequal, so short part names need no length check before
// the call.
bool StartsWith(const std::string& name, const char* prefix)
{
    return name.compare(0, strlen(prefix), prefix) == 0;
}

// Two decimal digits at a position of a part name; -1 when they are not there.
int TwoDigits(const std::string& name, size_t at)
{
    // The size test comes first so that neither index can run past the end. The casts are needed
    // because isdigit is undefined for negative char values.
    if (name.size() < at + 2 || !isdigit(static_cast<unsigned char>(name[at]))
        || !isdigit(static_cast<unsigned char>(name[at + 1])))
        return -1;
    return (name[at] - '0') * 10 + (name[at + 1] - '0');
}

// The result indexes secondaryMounts, secondaryMountCount and kSecondaryYaw. The fitters ask this
// before MainTurretSlot, so P, S, F and V always mean a secondary side and can't name a main
// turret in a part name.
int SecondarySide(char c)
{
    switch (c) {
    case 'P':
        return 0;
    case 'S':
        return 1;
    case 'F':
        return 2;
    case 'V':
        return 3;
    default:
        return -1;
    }
}

// The slot is the letter's position in kMainTurretLetters, or -1 for a letter that is not there.
int MainTurretSlot(char c)
{
    const char* at = strchr(kMainTurretLetters, c);
    // strchr also finds the terminating zero, so without the second test a zero character would
    // yield a slot one past the last letter.
    return (at && c != '\0') ? static_cast<int>(at - kMainTurretLetters) : -1;
}

void ToUpper(char* text)
{
    for (; *text; ++text)
        *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

} // namespace

namespace {

// The rows a ship keeps: its class and both batteries' guns.
struct ClassRows {
    // Indexes into the battle's class and gun tables; -1 means not found. All three are valid once
    // LookUpClass has returned true.
    int ship = -1;
    int mainGun = -1;
    int secondaryGun = -1;
};

// Looks up the class and the rows it names. A gun row is kept by every ship
// and read by every battery, so a key the table lacks refuses the class.
bool LookUpClass(const BattleContext& w, const char* classNameText, const char* className, ClassRows& rows)
{
    rows.ship = FindShipClass(w.shipClasses, w.shipClassCount, className);
    if (rows.ship < 0) {
        platform::DebugPrintf("Ship::SetupFromClass() - class \"%s\" is not in the class table\n", classNameText);
        return false;
    }
    const ShipClassData& cls = w.shipClasses[rows.ship];
    rows.mainGun = FindGun(w.guns, w.gunCount, cls.mainGunKey);
    rows.secondaryGun = FindGun(w.guns, w.gunCount, cls.secondaryGunKey);
    if (rows.mainGun < 0 || rows.secondaryGun < 0) {
        // When both guns are missing, the message names the main gun's key alone.
        platform::DebugPrintf("Ship::SetupFromClass() - class \"%s\": gun \"%s\" is not in the gun table\n",
            classNameText, rows.mainGun < 0 ? cls.mainGunKey : cls.secondaryGunKey);
        return false;
    }
    // The torpedo key matters only to a class with mounts; one with a count of 0 may hold a key
    // that matches nothing.
    if (cls.torpedoMountCount > 0 && FindTorpedoType(w.torpedoTypes, w.torpedoTypeCount, cls.torpedoKey) < 0) {
        platform::DebugPrintf(
            "Ship::SetupFromClass() - class \"%s\": torpedo type \"%s\" is not in the torpedo table\n", classNameText,
            cls.torpedoKey);
        return false;
    }
    return true;
}

// Nation and type from the class's texts (no match keeps the old value), then its strength.
void TakeIdentityAndStrength(Ship& ship, const ShipClassData& cls)
{
    static const char* const navies[4] = { "USN", "RN", "KM", "IJN" };
    for (int i = 0; i < 4; ++i) {
        if (strcmp(cls.navy, navies[i]) == 0)
            ship.nation = i;
    }
    // SHIP_NONE marks a type text that was not recognised.
    int type = ShipTypeFromName(cls.typeName);
    if (type != SHIP_NONE)
        ship.shipType = type;
    // A ship starts at the full points of its class. GetDamageText later measures losses against
    // these same two class values.
    ship.structure = cls.hitPoints;
    ship.flotation = cls.floatPoints;
    ship.inUse = 1;
}

// Length and beam are the larger and the smaller horizontal extent of the hull part.
void MeasureHull(Ship& ship)
{
    PartModel& full = *ship.lods[0];
    Vec3 hullLeast, hullGreatest;
    if (full.PartCount() > 0 && full.PartMeshBounds(0, hullLeast, hullGreatest)) {
        float dx = hullGreatest.x - hullLeast.x;
        float dz = hullGreatest.z - hullLeast.z;
        ship.length = dx > dz ? dx : dz;
        ship.beam = dx > dz ? dz : dx;
    }
}

// Forgets the parts and effects of a previous set-up, the ship's targets and its reports.
void ClearPartsEffectsAndTargets(Ship& ship)
{
    // The funnel smoke and the wake are the ship's own: a slot set up again without a reset
    // between lets go of the old ones here.
    for (FUNNELSMOKE*& f : ship.funnelSmoke) {
        if (f) {
            f->HideAll();
            delete f;
            f = nullptr;
        }
    }
    // -1 stands for no part. ReportMissingParts tests for it after the scan, so these resets must
    // come before ScanModelParts.
    for (int32_t& p : ship.smokestackPart)
        p = -1;
    ship.flagPart = -1;
    ship.frontWakePart = -1;
    // FitSecondaryMount adds to these counts, so without the reset a second set-up would count on
    // from the first.
    for (int32_t& c : ship.secondaryMountCount)
        c = 0;
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            ship.damageSmoke[g][l] = nullptr;
            ship.fireEffect[g][l] = nullptr;
            ship.damagePart[g][l] = -1;
            ship.firePart[g][l] = -1;
        }
    }
    ship.sinkEffect = nullptr;
    // The wake is hidden and released before it is deleted. The ship then has none until PlaceShip
    // makes a new one, so code running in between must allow for a null wake.
    if (ship.wake) {
        ship.wake->SetVisible(false);
        ship.wake->Release();
        delete ship.wake;
        ship.wake = nullptr;
    }
    // PlaceShip writes the real division after the set-up; written earlier, it would be lost here.
    ship.division = 0;
    memset(ship.messageReported, 0, sizeof ship.messageReported);
    ship.messageReported[34] = ship.messageReported[36] = ship.messageReported[38] = ship.messageReported[40] = 1;
    for (Ship*& v : ship.visibleShips)
        v = nullptr;
    for (int i = 0; i < kShipsPerSide; ++i) {
        ship.mainEngagement[i][1] = 0;
        ship.secondaryEngagement[i][1] = 0;
    }
    ship.reservedWordD = 0;
    ship.mainTargets[0] = ship.mainTargets[1] = nullptr;
    ship.secondaryTargets[0] = ship.secondaryTargets[1] = nullptr;
    ship.searchlightTargets[0] = ship.searchlightTargets[1] = nullptr;
    ship.starShellTargets[0] = ship.starShellTargets[1] = nullptr;
    ship.bowWaveFrame = 0;
    ship.bowWaveTimer = 0.0f;
    ship.reservedWordA = 0;
    ship.searchlightsOnOwn = 0;
    ship.lightsShown = 0;
    ship.lightsIndicator = 0;
}

// gun is a row of the gun table already checked by LookUpClass, not a key.
void SetMainFireControl(Ship& ship, int gun)
{
    ship.mainGun = gun;
    ship.mainDivisionControl = 1;
    ship.mainAmmunition = 1;
    ship.mainTargetMode = 0;
    ship.reservedMainA = 0;
    ship.reservedMainB = 0;
    ship.mainAutoAmmunition = 1;
    ship.mainTargetFlag = 0;
    ship.mainTargetAutoAmmunition[0] = ship.mainTargetAutoAmmunition[1] = 1;
    ship.mainTargetAmmunition[0] = ship.mainTargetAmmunition[1] = 1;
}

// The starting values differ from the main battery's: ammunition is 2 instead of 1, and the
// automatic flags of the two targets are 0 instead of 1. The two functions therefore can't share
// one set of defaults.
void SetSecondaryFireControl(Ship& ship, int gun)
{
    ship.secondaryGun = gun;
    ship.secondaryDivisionControl = 1;
    ship.secondaryAmmunition = 2;
    ship.secondaryTargetMode = 0;
    ship.reservedSecondaryA = 0;
    ship.reservedSecondaryB = 0;
    ship.secondaryAutoAmmunition = 1;
    ship.secondaryTargetFlag = 0;
    ship.secondaryTargetAutoAmmunition[0] = ship.secondaryTargetAutoAmmunition[1] = 0;
    ship.secondaryTargetAmmunition[0] = ship.secondaryTargetAmmunition[1] = 2;
}

void SetIlluminationTorpedoesAndMotion(Ship& ship)
{
    ship.illuminationDivisionControl = 1;
    ship.searchlightsOn = ship.searchlightsOnOwn = ship.starShellsOn = ship.starShellsOnOwn = 0;
    ship.searchlightTargetMode = ship.starShellTargetMode = 0;
    ship.torpedoTarget = nullptr;
    ship.reservedTorpedoA = ship.reservedTorpedoB = 0;
    ship.torpedoSpread = 1;
    ship.reservedWordC = 0;
    ship.verticalSpeed = ship.verticalAcceleration = 0.0f;
    ship.evasiveSteering = ship.makingSmoke = 0;
    // A placeholder until the ship goes down; StartSinking draws the real style.
    ship.sinkingStyle = 0;
}

// A fifth and later smokestack is ignored.
void AddFunnel(Ship& ship, int part)
{
    for (int f = 0; f < kFunnels; ++f) {
        if (!ship.funnelSmoke[f]) {
            ship.funnelSmoke[f] = new FUNNELSMOKE();
            ship.smokestackPart[f] = part;
            return;
        }
    }
}

// Exact names, not prefixes: a part called "LitF03" is no running light and falls through to the
// later rules of the scan.
bool IsRunningLightName(const std::string& partName)
{
    return partName == "LitF01" || partName == "LitF02" || partName == "LitS01" || partName == "LitS02"
        || partName == "LitP01" || partName == "LitP02" || partName == "LitB01" || partName == "LitB02";
}

void AttachRunningLight(Ship& ship, const std::string& partName, int part)
{
    // The fourth character picks the kind: F gives 0, S gives 1, P gives 3 and the remaining B
    // gives 2. IsRunningLightName has already ruled out other letters.
    int kind = partName[3] == 'F' ? 0 : partName[3] == 'S' ? 1 : partName[3] == 'P' ? 3 : 2;
    // The light takes the first place not yet present, so its index follows the order of the parts
    // in the model and not the number in the name. With no place left the part is passed over.
    for (RunningLight& light : ship.runningLights) {
        if (!light.present) {
            light.Attach(&ship, part, kind);
            return;
        }
    }
}

bool IsSearchlightName(const std::string& partName)
{
    return partName == "SearchP01" || partName == "SearchP02" || partName == "SearchS01" || partName == "SearchS02";
}

void AttachSearchlight(Ship& ship, const std::string& partName, int part)
{
    // Character 6 is the one after "Search", P or S once IsSearchlightName has accepted the name.
    int side = partName[6] == 'P' ? 0 : 1;
    for (SearchLight& light : ship.searchlights) {
        if (!light.present) {
            light.Attach(&ship, part, side);
            return;
        }
    }
}

// A named damage location takes the part for its smoke and fire; every "Damage" part is hidden.
void FitDamageLocation(Ship& ship, const std::string& partName, int part)
{
    PartModel& full = *ship.lods[0];
    bool location = false;
    for (int g = 0; g < kDamageGroups && !location; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            // Unused letters of a group have an empty name in the table and are skipped.
            if (kDamageLocationNames[g][l][0] && partName == kDamageLocationNames[g][l]) {
                ship.damagePart[g][l] = part;
                ship.firePart[g][l] = part;
                full.SetPartScale(part, { 2.0f, 2.0f, 2.0f });
                // The break leaves only the letter loop; this flag ends the group loop as well.
                location = true;
                break;
            }
        }
    }
    full.HidePart(part);
}

// "TORPnn": mount number nn of the class's mounts.
void FitTorpedoMount(Ship& ship, const ShipClassData& cls, const std::string& partName, int part)
{
    if (cls.torpedoMountCount <= 0) {
        platform::DebugPrintf("%s Mismatch between data and 3D model\n", cls.displayName);
        return;
    }
    // Counted from 1 in the name and from 0 in Init: "TORP02" gives 2 here and is passed on as 1.
    // A number above the class's count is dropped without a message.
    int number = TwoDigits(partName, 4);
    if (number < 1 || number > cls.torpedoMountCount)
        return;
    // The mount goes into the first free place, so a model listing "TORP02" before "TORP01" has
    // mount number 1 in place 0. Use the number given to Init, not the array index, to match a
    // mount with its class data.
    for (int m = 0; m < cls.torpedoMountCount && m < kTorpedoMounts; ++m) {
        if (!ship.torpedoMounts[m].present) {
            ship.torpedoMounts[m].Init(&ship, part, number - 1);
            return;
        }
    }
}

void FitSecondaryMount(
    Ship& ship, const ShipClassData& cls, const std::string& gun, const std::string& partName, int side, int part)
{
    // Read from the name without "CM_", so "GunP03" and "CM_GunP03" both give mount 3, kept at
    // index 2. Init receives the number counted from 1.
    int n = TwoDigits(gun, 4);
    if (n < 1 || n > kSecondaryMountsPerSide) {
        platform::DebugPrintf("WARNING: %s: part %s has no mount number 01 to 10\n", cls.displayName, partName.c_str());
        return;
    }
    ship.secondaryMounts[side][n - 1].Init(&ship, part, side, n, 0);
    ship.secondaryMountCount[side] += 1;
    // The model part's yaw and the mount's training must start equal, otherwise the drawn gun and
    // the angle kept for it would disagree.
    ship.lods[0]->SetPartYaw(part, kSecondaryYaw[side]);
    ship.secondaryMounts[side][n - 1].training = kSecondaryYaw[side];
}

void FitMainTurret(Ship& ship, int slot, int part)
{
    ship.mainTurrets[slot].Init(&ship, part, slot, 0, 1);
    ship.lods[0]->SetPartYaw(part, static_cast<float>(kMainTurretYaw[slot]));
    ship.mainTurrets[slot].training = static_cast<float>(kMainTurretYaw[slot]);
}

// "Gun" or "CM_Gun": the letter after "Gun" names a secondary side or a main turret.
void FitGunMount(Ship& ship, const ShipClassData& cls, const std::string& partName, int part)
{
    // Removing "CM_" puts the side or turret letter at position 3 for both spellings.
    const std::string gun = StartsWith(partName, "CM_") ? partName.substr(3) : partName;
    if (gun.size() < 4)
        return;
    int side = SecondarySide(gun[3]);
    if (side >= 0) {
        FitSecondaryMount(ship, cls, gun, partName, side, part);
        return;
    }
    int slot = MainTurretSlot(gun[3]);
    if (slot >= 0)
        FitMainTurret(ship, slot, part);
}

// "Bar": a barrel of a secondary mount ("BarP01_01") or of a main turret ("BarA_01").
void FitBarrel(Ship& ship, const ShipClassData& cls, bool viewerPools, const std::string& partName, int part)
{
    if (partName.size() < 4)
        return;
    // The letter decides where the digits stand. "BarP01_02" has its mount number at 4 and its
    // barrel number at 7, giving secondaryMounts[0][0] and barrels[1]. "BarA_02" has no mount
    // number and its barrel number at 5.
    int side = SecondarySide(partName[3]);
    Turret* turret = nullptr;
    int b = -1;
    if (side >= 0) {
        int n = TwoDigits(partName, 4);
        b = TwoDigits(partName, 7);
        if (n >= 1 && n <= kSecondaryMountsPerSide)
            turret = &ship.secondaryMounts[side][n - 1];
    } else {
        int slot = MainTurretSlot(partName[3]);
        b = TwoDigits(partName, 5);
        if (slot >= 0)
            turret = &ship.mainTurrets[slot];
    }
    // TwoDigits returns -1 for missing digits, so malformed names end here along with numbers out
    // of range.
    if (!turret || b < 1 || b > kBarrelsPerTurret) {
        platform::DebugPrintf(
            "WARNING: %s: barrel part %s names no mount or barrel\n", cls.displayName, partName.c_str());
        return;
    }
    turret->barrels[b - 1].Init(viewerPools, &ship, turret, part);
}

// Every part of the full-detail model in order; the first rule its name matches handles it.
void ScanModelParts(Ship& ship, const ShipClassData& cls, bool viewerPools)
{
    PartModel& full = *ship.lods[0];
    // The order of the tests matters only where names could satisfy two rules. If several parts
    // match "Flag" or "FrontWake", the last one in the model wins.
    for (int i = 0; i < full.PartCount(); ++i) {
        const std::string partName = full.PartName(i);
        if (StartsWith(partName, "Flag"))
            ship.flagPart = i;
        else if (StartsWith(partName, "FrontWake"))
            ship.frontWakePart = i;
        else if (partName == "Smokestack")
            AddFunnel(ship, i);
        else if (IsRunningLightName(partName))
            AttachRunningLight(ship, partName, i);
        else if (IsSearchlightName(partName))
            AttachSearchlight(ship, partName, i);
        else if (StartsWith(partName, "Damage"))
            FitDamageLocation(ship, partName, i);
        else if (StartsWith(partName, "TORP"))
            FitTorpedoMount(ship, cls, partName, i);
        else if (StartsWith(partName, "Gun") || StartsWith(partName, "CM_Gun"))
            FitGunMount(ship, cls, partName, i);
        else if (StartsWith(partName, "Bar"))
            FitBarrel(ship, cls, viewerPools, partName, i);
    }
}

void TakeSinkEffectAndSmokeGenerator(Ship& ship, BattleContext& w, bool viewerPools)
{
    ship.sinkEffect = w.NextSink(viewerPools);
    ship.lods[0]->HidePart("HullBot");
    // Deleting null does nothing, so this serves a first set-up as well as a repeated one.
    delete ship.smokeGenerator;
    ship.smokeGenerator = new SMOKEGENERATOR();
    ship.profilePicture = nullptr;
}

// Clears what this ship knows of others. What other ships hold about this one is cleared by
// Ship::ForgetContacts.
void ClearContacts(Ship& ship)
{
    for (auto& side : ship.contactLevel) {
        for (int32_t& c : side)
            c = 0;
    }
}

// The model lacks parts the class's ship needs: it is still set up, and the player is told.
void ReportMissingParts(const Ship& ship)
{
    char text[160];
    for (int g = 0; g < kDamageGroups; ++g) {
        // Group 0, letter 1 prints as "location(HullPB)." after the class name. Each missing
        // location raises its own alert.
        for (int l = 0; l < kDamageLetterCount[g]; ++l) {
            if (ship.damagePart[g][l] == -1) {
                snprintf(text, sizeof text, "%s: vessel missing damage location%s%c).", ship.className, kDamageTags[g],
                    'A' + l);
                Battle().ShowAlert(text);
            }
        }
    }
    if (ship.flagPart == -1) {
        snprintf(text, sizeof text, "%s: vessel missing flag component", ship.className);
        Battle().ShowAlert(text);
    }
    if (ship.frontWakePart == -1) {
        snprintf(text, sizeof text, "%s: vessel missing front wake component", ship.className);
        Battle().ShowAlert(text);
    }
    if (ship.smokestackPart[0] == -1) {
        snprintf(text, sizeof text, "%s: vessel has no smoke stacks labeled", ship.className);
        Battle().ShowAlert(text);
    }
}

// A secondary mount that cannot fire (no barrel, or no first barrel) is not fitted.
void UnfitMountsWithoutBarrels(Ship& ship)
{
    for (int side = 0; side < kSecondarySides; ++side) {
        for (Turret& mount : ship.secondaryMounts[side]) {
            if (mount.present && (mount.GetBarrelCount() == 0 || !mount.barrels[0].present)) {
                mount.present = 0;
                platform::DebugPrintf("WARNING: Ship class %s has a turret with no barrels!\n", ship.className);
            }
        }
    }
}

void ClearCollisionMapAndSound(Ship& ship)
{
    ship.fallingBehind = 0;
    ship.peerFlag = 0;
    ship.transportTask = 0;
    ship.collisionTimer = -1.0f;
    ship.mapIconSurface = nullptr;
    ship.mapIconIndex = -1;
    ship.engineSound = -1;
}

} // namespace

// Returns false only when LookUpClass refuses the class. By then className and name already hold
// the new text, while the rest of the ship is as it was. classNameText must not point into either
// field, since snprintf may not copy between overlapping buffers.
bool Ship::SetupFromClass(bool viewerPools, LIGHT* shadowLight, const char* classNameText, int variant)
{
    BattleContext& w = Battle();
    snprintf(className, sizeof className, "%s", classNameText);
    snprintf(name, sizeof name, "%s", classNameText);
    ClassRows rows;
    if (!LookUpClass(w, classNameText, className, rows))
        return false;
    const ShipClassData& cls = w.shipClasses[rows.ship];
    classIndex = rows.ship;

    TakeIdentityAndStrength(*this, cls);
    LoadModel("Meshes", shadowLight, variant);
    // Done after the lookup and the model load, which both run while className still has the
    // caller's spelling.
    ToUpper(className);
    ToUpper(name);
    MeasureHull(*this);

    ClearPartsEffectsAndTargets(*this);
    SetMainFireControl(*this, rows.mainGun);
    SetSecondaryFireControl(*this, rows.secondaryGun);
    SetIlluminationTorpedoesAndMotion(*this);

    ScanModelParts(*this, cls, viewerPools);
    TakeSinkEffectAndSmokeGenerator(*this, w, viewerPools);
    ClearContacts(*this);
    ReportMissingParts(*this);

    // The fastest setting that every fitted mount has a run for.
    torpedoSpeed = 0;
    SetTorpedoSpeed(1);
    SetTorpedoSpeed(2);

    UnfitMountsWithoutBarrels(*this);
    ClearCollisionMapAndSound(*this);
    return true;
}

// Returns the battle's own ship object for the slot, or null when the side is wrong or full, the
// slot is empty, or the class is refused.
Ship* BattleContext::PlaceShip(const char* meshFolder, float x, float y, float z, float heading, float speedMs,
    int side, const char* classNameText, int divisionNumber, bool, const char* shipName, float spacingYards)
{
    // The side is tested first, so shipCount is never indexed with a bad side.
    if (side < 0 || side > 1 || shipCount[side] >= kShipsPerSide) {
        platform::DebugPrintf("BattleContext::PlaceShip() - side %d has no free slot\n", side);
        return nullptr;
    }
    Ship* ship = ships[side][shipCount[side]];
    if (!ship)
        return nullptr;
    // From here on the order matters: the set-up resets the division and fills name with the class
    // name, so the values below must be written after it.
    if (!ship->SetupFromClass(false, nullptr, classNameText, divisionTextureVariant))
        return nullptr;
    ship->formationSpacingYards = spacingYards;
    ship->side = side;
    PartModel* model = ship->GetCurrentLOD();
    model->SetRootPosition({ x, y, z });
    // Part 0 is the hull, so its yaw is the heading of the whole ship.
    model->SetPartYaw(0, heading);
    ship->orderedSpeed = speedMs;
    // Speed equals the order from the start, so the ship enters the battle already under way and
    // does not have to accelerate.
    ship->speed = speedMs;
    ship->division = divisionNumber;
    ship->originalDivision = divisionNumber;
    snprintf(ship->name, sizeof ship->name, "%s", shipName);
    // The set-up has just deleted any old wake and left the pointer null, so nothing is
    // overwritten here.
    ship->wake = new WAKE();
    ship->wake->Init(ship->ClassData().maxSpeed * kKnotsToMs);
    for (FUNNELSMOKE* f : ship->funnelSmoke) {
        if (f)
            f->Reset();
    }
    GetScene()->AddObject(model);
    // Counted last: after a failure above, the count still points at this slot and the next call
    // uses it again.
    shipCount[side] += 1;
    (void)meshFolder;
    return ship;
}
