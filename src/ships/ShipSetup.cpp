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

const int kMainTurretYaw[kMainTurretSlots] = {0, 0, 0, 0, 0, 0, 0, 180, 180, 0, 0, 270, 180, 180, 90, 180, 180, 180, 180, 180};
const float kSecondaryYaw[kSecondarySides] = {270.0f, 90.0f, 0.0f, 180.0f};
const char* const kDamageTags[kDamageGroups] = {"(HullP", "(HullS", "(WaterS", "(WaterP",
                                                "(StrctS", "(StrctP", "(StrctF", "(Deck"};
const int kDamageLetterCount[kDamageGroups] = {3, 3, 3, 3, 2, 2, 1, 3};

bool StartsWith(const std::string& name, const char* prefix)
{
    return name.compare(0, strlen(prefix), prefix) == 0;
}

// Two decimal digits at a position of a part name; -1 when they are not there.
int TwoDigits(const std::string& name, size_t at)
{
    if (name.size() < at + 2 || !isdigit(static_cast<unsigned char>(name[at])) ||
        !isdigit(static_cast<unsigned char>(name[at + 1])))
        return -1;
    return (name[at] - '0') * 10 + (name[at + 1] - '0');
}

int SecondarySide(char c)
{
    switch (c) {
    case 'P': return 0;
    case 'S': return 1;
    case 'F': return 2;
    case 'V': return 3;
    default: return -1;
    }
}

int MainTurretSlot(char c)
{
    const char* at = strchr(kMainTurretLetters, c);
    return (at && c != '\0') ? static_cast<int>(at - kMainTurretLetters) : -1;
}

void ToUpper(char* text)
{
    for (; *text; ++text)
        *text = static_cast<char>(toupper(static_cast<unsigned char>(*text)));
}

} // namespace

bool Ship::SetupFromClass(bool viewerPools, LIGHT* shadowLight, const char* classNameText, int variant)
{
    BattleContext& w = Battle();
    snprintf(className, sizeof className, "%s", classNameText);
    snprintf(name, sizeof name, "%s", classNameText);
    int row = FindShipClass(w.shipClasses, w.shipClassCount, className);
    if (row < 0) {
        platform::DebugPrintf("Ship::SetupFromClass() - class \"%s\" is not in the class table\n", classNameText);
        return false;
    }
    const ShipClassData& cls = w.shipClasses[row];
    int main = FindGun(w.guns, w.gunCount, cls.mainGunKey);
    int secondary = FindGun(w.guns, w.gunCount, cls.secondaryGunKey);
    // A gun row is kept by every ship and read by every battery, so a key the table lacks refuses the class.
    if (main < 0 || secondary < 0) {
        platform::DebugPrintf("Ship::SetupFromClass() - class \"%s\": gun \"%s\" is not in the gun table\n",
                              classNameText, main < 0 ? cls.mainGunKey : cls.secondaryGunKey);
        return false;
    }
    if (cls.torpedoMountCount > 0 && FindTorpedoType(w.torpedoTypes, w.torpedoTypeCount, cls.torpedoKey) < 0) {
        platform::DebugPrintf("Ship::SetupFromClass() - class \"%s\": torpedo type \"%s\" is not in the torpedo table\n",
                              classNameText, cls.torpedoKey);
        return false;
    }
    classIndex = row;

    static const char* const navies[4] = {"USN", "RN", "KM", "IJN"};
    for (int i = 0; i < 4; ++i) {
        if (strcmp(cls.navy, navies[i]) == 0)
            nation = i;
    }
    int type = ShipTypeFromName(cls.typeName);
    if (type != SHIP_NONE)
        shipType = type;
    structure = cls.hitPoints;
    flotation = cls.floatPoints;
    inUse = 1;

    LoadModel("Meshes", shadowLight, variant);
    ToUpper(className);
    ToUpper(name);
    PartModel& full = *lods[0];
    Vec3 hullLeast, hullGreatest;
    if (full.PartCount() > 0 && full.PartMeshBounds(0, hullLeast, hullGreatest)) {
        float dx = hullGreatest.x - hullLeast.x;
        float dz = hullGreatest.z - hullLeast.z;
        length = dx > dz ? dx : dz;
        beam = dx > dz ? dz : dx;
    }

    for (FUNNELSMOKE*& f : funnelSmoke)
        f = nullptr;
    for (int32_t& p : smokestackPart)
        p = -1;
    flagPart = -1;
    frontWakePart = -1;
    for (int32_t& c : secondaryMountCount)
        c = 0;
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            damageSmoke[g][l] = nullptr;
            fireEffect[g][l] = nullptr;
            damagePart[g][l] = -1;
            firePart[g][l] = -1;
        }
    }
    sinkEffect = nullptr;
    wake = nullptr;
    division = 0;
    memset(messageReported, 0, sizeof messageReported);
    messageReported[34] = messageReported[36] = messageReported[38] = messageReported[40] = 1;
    for (Ship*& v : visibleShips)
        v = nullptr;
    for (int i = 0; i < kShipsPerSide; ++i) {
        mainEngagement[i][1] = 0;
        secondaryEngagement[i][1] = 0;
    }
    reservedWordD = 0;
    mainTargets[0] = mainTargets[1] = nullptr;
    secondaryTargets[0] = secondaryTargets[1] = nullptr;
    searchlightTargets[0] = searchlightTargets[1] = nullptr;
    starShellTargets[0] = starShellTargets[1] = nullptr;
    bowWaveFrame = 0;
    bowWaveTimer = 0.0f;
    reservedWordA = 0;
    searchlightsOnOwn = 0;
    lightsShown = 0;
    lightsIndicator = 0;

    mainGun = main;
    mainDivisionControl = 1;
    mainAmmunition = 1;
    mainTargetMode = 0;
    reservedMainA = 0;
    reservedMainB = 0;
    mainAutoAmmunition = 1;
    mainTargetFlag = 0;
    mainTargetAutoAmmunition[0] = mainTargetAutoAmmunition[1] = 1;
    mainTargetAmmunition[0] = mainTargetAmmunition[1] = 1;

    secondaryGun = secondary;
    secondaryDivisionControl = 1;
    secondaryAmmunition = 2;
    secondaryTargetMode = 0;
    reservedSecondaryA = 0;
    reservedSecondaryB = 0;
    secondaryAutoAmmunition = 1;
    secondaryTargetFlag = 0;
    secondaryTargetAutoAmmunition[0] = secondaryTargetAutoAmmunition[1] = 0;
    secondaryTargetAmmunition[0] = secondaryTargetAmmunition[1] = 2;

    illuminationDivisionControl = 1;
    searchlightsOn = searchlightsOnOwn = starShellsOn = starShellsOnOwn = 0;
    searchlightTargetMode = starShellTargetMode = 0;
    torpedoTarget = nullptr;
    reservedTorpedoA = reservedTorpedoB = 0;
    torpedoSpread = 1;
    reservedWordC = 0;
    verticalSpeed = verticalAcceleration = 0.0f;
    evasiveSteering = makingSmoke = 0;
    sinkingStyle = 0;

    for (int i = 0; i < full.PartCount(); ++i) {
        const std::string partName = full.PartName(i);
        if (StartsWith(partName, "Flag")) {
            flagPart = i;
        } else if (StartsWith(partName, "FrontWake")) {
            frontWakePart = i;
        } else if (partName == "Smokestack") {
            for (int f = 0; f < kFunnels; ++f) {
                if (!funnelSmoke[f]) {
                    funnelSmoke[f] = new FUNNELSMOKE();
                    smokestackPart[f] = i;
                    break;
                }
            }
        } else if (partName == "LitF01" || partName == "LitF02" || partName == "LitS01" || partName == "LitS02" ||
                   partName == "LitP01" || partName == "LitP02" || partName == "LitB01" || partName == "LitB02") {
            int kind = partName[3] == 'F' ? 0 : partName[3] == 'S' ? 1 : partName[3] == 'P' ? 3 : 2;
            for (RunningLight& light : runningLights) {
                if (!light.present) {
                    light.Attach(this, i, kind);
                    break;
                }
            }
        } else if (partName == "SearchP01" || partName == "SearchP02" || partName == "SearchS01" ||
                   partName == "SearchS02") {
            int side = partName[6] == 'P' ? 0 : 1;
            for (SearchLight& light : searchlights) {
                if (!light.present) {
                    light.Attach(this, i, side);
                    break;
                }
            }
        } else if (StartsWith(partName, "Damage")) {
            bool location = false;
            for (int g = 0; g < kDamageGroups && !location; ++g) {
                for (int l = 0; l < kDamageLetters; ++l) {
                    if (kDamageLocationNames[g][l][0] && partName == kDamageLocationNames[g][l]) {
                        damagePart[g][l] = i;
                        firePart[g][l] = i;
                        full.SetPartScale(i, { 2.0f, 2.0f, 2.0f });
                        location = true;
                        break;
                    }
                }
            }
            full.HidePart(i);
        } else if (StartsWith(partName, "TORP")) {
            if (cls.torpedoMountCount <= 0) {
                platform::DebugPrintf("%s Mismatch between data and 3D model\n", cls.displayName);
                continue;
            }
            int number = TwoDigits(partName, 4);
            if (number < 1 || number > cls.torpedoMountCount)
                continue;
            for (int m = 0; m < cls.torpedoMountCount && m < kTorpedoMounts; ++m) {
                if (!torpedoMounts[m].present) {
                    torpedoMounts[m].Init(this, i, number - 1);
                    break;
                }
            }
        } else if (StartsWith(partName, "Gun") || StartsWith(partName, "CM_Gun")) {
            const std::string gun = StartsWith(partName, "CM_") ? partName.substr(3) : partName;
            if (gun.size() < 4)
                continue;
            int side = SecondarySide(gun[3]);
            if (side >= 0) {
                int n = TwoDigits(gun, 4);
                if (n < 1 || n > kSecondaryMountsPerSide) {
                    platform::DebugPrintf("WARNING: %s: part %s has no mount number 01 to 10\n", cls.displayName,
                                          partName.c_str());
                    continue;
                }
                secondaryMounts[side][n - 1].Init(this, i, side, n, 0);
                secondaryMountCount[side] += 1;
                full.SetPartYaw(i, kSecondaryYaw[side]);
                secondaryMounts[side][n - 1].training = kSecondaryYaw[side];
            } else {
                int slot = MainTurretSlot(gun[3]);
                if (slot < 0)
                    continue;
                mainTurrets[slot].Init(this, i, slot, 0, 1);
                full.SetPartYaw(i, static_cast<float>(kMainTurretYaw[slot]));
                mainTurrets[slot].training = static_cast<float>(kMainTurretYaw[slot]);
            }
        } else if (StartsWith(partName, "Bar")) {
            if (partName.size() < 4)
                continue;
            int side = SecondarySide(partName[3]);
            Turret* turret = nullptr;
            int b = -1;
            if (side >= 0) {
                int n = TwoDigits(partName, 4);
                b = TwoDigits(partName, 7);
                if (n >= 1 && n <= kSecondaryMountsPerSide)
                    turret = &secondaryMounts[side][n - 1];
            } else {
                int slot = MainTurretSlot(partName[3]);
                b = TwoDigits(partName, 5);
                if (slot >= 0)
                    turret = &mainTurrets[slot];
            }
            if (!turret || b < 1 || b > kBarrelsPerTurret) {
                platform::DebugPrintf("WARNING: %s: barrel part %s names no mount or barrel\n", cls.displayName,
                                      partName.c_str());
                continue;
            }
            turret->barrels[b - 1].Init(viewerPools, this, turret, i);
        }
    }

    sinkEffect = w.NextSink(viewerPools);
    full.HidePart("HullBot");
    delete smokeGenerator;
    smokeGenerator = new SMOKEGENERATOR();
    profilePicture = nullptr;
    for (auto& side : contactLevel) {
        for (int32_t& c : side)
            c = 0;
    }

    char text[160];
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetterCount[g]; ++l) {
            if (damagePart[g][l] == -1) {
                snprintf(text, sizeof text, "%s: vessel missing damage location%s%c).", className, kDamageTags[g],
                         'A' + l);
                Battle().ShowAlert(text);
            }
        }
    }
    if (flagPart == -1) {
        snprintf(text, sizeof text, "%s: vessel missing flag component", className);
        Battle().ShowAlert(text);
    }
    if (frontWakePart == -1) {
        snprintf(text, sizeof text, "%s: vessel missing front wake component", className);
        Battle().ShowAlert(text);
    }
    if (smokestackPart[0] == -1) {
        snprintf(text, sizeof text, "%s: vessel has no smoke stacks labeled", className);
        Battle().ShowAlert(text);
    }

    torpedoSpeed = 0;
    SetTorpedoSpeed(1);
    SetTorpedoSpeed(2);

    for (int side = 0; side < kSecondarySides; ++side) {
        for (Turret& mount : secondaryMounts[side]) {
            if (mount.present && (mount.GetBarrelCount() == 0 || !mount.barrels[0].present)) {
                mount.present = 0;
                platform::DebugPrintf("WARNING: Ship class %s has a turret with no barrels!\n", className);
            }
        }
    }

    fallingBehind = 0;
    peerFlag = 0;
    transportTask = 0;
    collisionTimer = -1.0f;
    mapIconSurface = nullptr;
    mapIconIndex = -1;
    engineSound = -1;
    return true;
}

Ship* BattleContext::PlaceShip(const char* meshFolder, float x, float y, float z, float heading, float speedMs, int side,
                           const char* classNameText, int divisionNumber, bool, const char* shipName,
                           float spacingYards)
{
    if (side < 0 || side > 1 || shipCount[side] >= kShipsPerSide) {
        platform::DebugPrintf("BattleContext::PlaceShip() - side %d has no free slot\n", side);
        return nullptr;
    }
    Ship* ship = ships[side][shipCount[side]];
    if (!ship)
        return nullptr;
    if (!ship->SetupFromClass(false, nullptr, classNameText, divisionTextureVariant))
        return nullptr;
    ship->formationSpacingYards = spacingYards;
    ship->side = side;
    PartModel* model = ship->GetCurrentLOD();
    model->SetRootPosition({ x, y, z });
    model->SetPartYaw(0, heading);
    ship->orderedSpeed = speedMs;
    ship->speed = speedMs;
    ship->division = divisionNumber;
    ship->originalDivision = divisionNumber;
    snprintf(ship->name, sizeof ship->name, "%s", shipName);
    ship->wake = new WAKE();
    ship->wake->Init(ship->ClassData().maxSpeed * kKnotsToMs);
    for (FUNNELSMOKE* f : ship->funnelSmoke) {
        if (f)
            f->Reset();
    }
    GetScene()->AddObject(model);
    shipCount[side] += 1;
    (void)meshFolder;
    return ship;
}
