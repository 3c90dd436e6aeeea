#pragma once
// One warship or transport in a battle: its identity, state, motion,
// strength, crew, damage record, fire control, lights, torpedo mounts,
// contacts, and the effects that hang on its 3D model. The record holds no
// owning copy semantics: every pointer is a plain reference or an object the
// ship frees in Reset, so a byte-wise copy taken aside and put back is safe.

#include "scene/BattleEffects.h"
#include "scene/OCEAN.h"
#include "scene/PartModel.h"
#include "scene/SINKEFFECT.h"
#include "scene/WAKE.h"
#include "ships/SearchLight.h"
#include "ships/SmokeScreen.h"
#include "ships/TorpedoMount.h"
#include "ships/Turret.h"

#include <cstdint>

class TAG;
class MenuItem;
class LIGHT;
struct ShipClassData;

constexpr int kSides = 2;
constexpr int kShipsPerSide = 14;
constexpr int kDivisionsPerSide = 14;
constexpr int kDamageGroups = 8;
constexpr int kDamageLetters = 3;
constexpr int kMessageIds = 45;
constexpr int kSearchlightMounts = 4;
constexpr int kRunningLights = 8;
constexpr int kFunnels = 4;

enum ShipState : int32_t {
    SHIPSTATE_NORMAL = 0,
    SHIPSTATE_SINKING = 1,
    SHIPSTATE_SUNK = 2,
    SHIPSTATE_OUT_OF_ACTION = 3,
    SHIPSTATE_DISENGAGED = 4,
};

// The 3D model with its three levels of detail, and the ship's ID tag. The
// models come from the scene's maker: drawn when the engine has a 3D device,
// headless otherwise; either way the simulation reads only the same parts.
class ModelHolder {
public:
    ModelHolder();
    ~ModelHolder();

    int32_t nation = 0;
    uint8_t visible = 0;
    float length = 0.0f;
    float beam = 0.0f;
    char className[32] = {};
    char shortName[32] = {};
    char name[32] = {};
    PartModel* lods[3] = {}; // full, medium and low detail
    int32_t currentLod = 0;
    int32_t textureVariant = 0;
    TAG* tag = nullptr;
};

// Identity inside the battle, and motion.
class Vessel : public ModelHolder {
public:
    int32_t classIndex = 0;
    int32_t side = 0;
    int32_t index = 0;
    int32_t originalDivision = 0;
    int32_t division = 0;
    float formationSpacingYards = 0.0f;
    uint8_t evasiveSteering = 0;
    uint8_t makingSmoke = 0;
    SMOKEGENERATOR* smokeGenerator = nullptr;
    float speed = 0.0f;
    float verticalSpeed = 0.0f;
    float verticalAcceleration = 0.0f;
    float orderedSpeed = 0.0f;
    float formationSpacing = 0.0f;
    uint8_t reservedFlagA = 0;
    uint8_t reservedFlagB = 0;
};

class Ship : public Vessel {
public:
    Ship();
    ~Ship();
    Ship(const Ship&) = delete;
    Ship& operator=(const Ship&) = delete;

    // Set-up from the class row and the named parts of the model. False when
    // the class is not in the table (the ship is then left unused).
    bool SetupFromClass(bool viewerPools, LIGHT* shadowLight, const char* classNameText, int variant);
    bool Reset();
    PartModel* GetCurrentLOD() const { return lods[currentLod]; }
    const ShipClassData& ClassData() const;

    // Model upkeep of the full, medium and low detail models.
    bool LoadModel(const char* folder, LIGHT* shadowLight, int variant);
    void SetTextureVariant(int variant);
    void SelectLOD();
    bool RestoreModel(const char*) { return true; }

    // Status queries and limits.
    bool IsSunk() const { return state == SHIPSTATE_SUNK; }
    bool IsOutOfBattle() const { return state >= SHIPSTATE_SINKING && state <= SHIPSTATE_DISENGAGED; }
    float GetMaxSpeed(uint8_t* reduced, bool applySeaState) const;
    static int GetRadarRating(const char* classNameText);
    void SetTorpedoSpeed(int setting);
    void SetTorpedoSpread(int setting);
    int CountTorpedoMounts() const;
    // Mount n exists, is fitted and has a target.
    bool IsTorpedoMountReady(int n) const;

    // Pose: the root part of the current model.
    Vec3 GetPosition() const;
    Vec3& GetPosition(Vec3& out) const;
    float GetHeading() const;
    void SetHeading(float heading);
    void SetPosition(const Vec3& position);

    // Motion and division queries.
    bool Turn(float degrees);
    bool Move(float dt);
    bool IsFlagship() const;
    int CountDivisionShips() const;
    int GetDivisionSize() const;
    bool IsDivisionLegStarted() const;
    float GetFormationSpacingYards() const { return formationSpacingYards; }
    int KeepStationOnFlagship(float dt);
    float GetTurnRate(float baseRate, float shipSpeed, int hardRudder) const;

    // Geometry of the ship's pose.
    static Vec3 GetHeadingVector(float heading);
    float GetBearingTo(const PartModel* record) const;
    float GetBearingTo(const Ship* other) const;
    float GetBearingFromPoint(float pointX, float pointZ, const PartModel* record) const;
    float GetAspectAngle(const Ship* other) const;
    float GetRange(const PartModel* record) const;
    float GetRange(const Ship* other) const;

    // State changes and status queries.
    void StartSinking();
    void ForgetContacts();
    void DetachFromDivision();
    char* GetDamageText(char* text, int size) const;
    int CountSideDivisions() const;
    int FindNormalShipOnSide(int divisionNumber) const;
    float GetFireLevel() const { return fireCount / 10.0f; }
    // Stops and forgets every fire effect and every black smoke column at the damage locations.
    void RemoveFireEffects();
    void StopDamageSmoke();
    // Posts a report to the message queue when the ship is on the player's side.
    void Report(int messageType, int parameter = 0);

    // Collisions.
    float TestCollision(const Ship* other, int* zone) const;
    void ResolveCollision(Ship* other, float rel, int zone);
    void ShiftDivision(const Vec3& shift);

    // Running lights: shown while either switch is on, hidden otherwise.
    void UpdateRunningLights(float dt);

    // Per-step work of the ship; the battle step calls these in its documented order.
    void CheckStatus(float dt);
    void UpdateSearchlights(float dt);
    void UpdateIlluminationTargets(float dt);
    void AssignStarShellGuns();
    void UpdateMainTargets();
    void UpdateMainBattery(float dt);
    void UpdateSecondaryTargets();
    void UpdateSecondaryBattery(float dt);
    void UpdateCloseRangeFire(float dt);
    void UpdateTorpedoMounts(float dt);
    void CheckDisengage();
    void UpdateSinking(float dt, OCEAN* ocean);
    void UpdateFunnelSmoke(float dt);
    void UpdateSmokeScreen(float dt);
    void UpdateWake(float dt);
    void UpdateFireEffects(float dt);
    void UpdateDamageSmoke(float dt);
    void UpdateVisibilityFlags(float dt);
    void UpdateModel(float dt, float shipSpeed);
    void DetachAfterCollision();
    void CheckCollisions();
    void DamageControl();
    void UpdateSpotting(float dt);
    void UpdateTorpedoHits();

    // Gunnery and damage.
    bool AreMainGunsReady(const Ship* target);
    bool AreSecondaryGunsReady(const Ship* target);
    void TurretDestroyed(Turret* turret);
    // After a hit of a kind (0 weapons, 1 structure, 2 belt, 3 deck): the fire may start or grow.
    static void UpdateFires(Ship* ship, int kind);
    void StartFireEffect();

    // Target choice of a battery (0 main, 1 secondary, 2 searchlights, 3 star shells) from the visible enemies.
    void SelectTargets(int battery, Ship*& first, Ship*& second);
    void SelectTargetsByValue(int battery, Ship*& first, Ship*& second);
    float GetTargetValue(const Ship* candidate) const;
    bool IgnoresTarget(const Ship* candidate) const;
    int CountMainTurrets() const;
    int CountIntactMainTurrets() const;
    int CountSecondaryMounts() const;
    int CountIntactSecondaryMounts() const;
    // Orders for every ship in use of this ship's side and division.
    void SetDivisionMainAmmunition(int value);
    void SetDivisionMainTargetMode(int value);
    void SetDivisionSecondaryAmmunition(int value);
    void SetDivisionSecondaryTargetMode(int value);
    void ToggleDivisionSearchlights();
    void ToggleDivisionStarShells();
    void SetDivisionSearchlightTargetMode(int mode);
    void SetDivisionStarShellTargetMode(int mode);

    // Strength and state
    float structure = 0.0f;
    float flotation = 0.0f;
    int32_t state = SHIPSTATE_NORMAL;
    int32_t controller = 0;
    uint32_t firedMountsA = 0;
    uint32_t firedMountsB = 0;

    // Effects on the model
    WAKE* wake = nullptr;
    FUNNELSMOKE* funnelSmoke[kFunnels] = {};
    int32_t smokestackPart[kFunnels] = { -1, -1, -1, -1 };
    SINKEFFECT* sinkEffect = nullptr;
    BLACKSMOKE* damageSmoke[kDamageGroups][kDamageLetters] = {};
    int32_t damagePart[kDamageGroups][kDamageLetters];
    int32_t firePart[kDamageGroups][kDamageLetters];
    int32_t flagPart = -1;
    int32_t frontWakePart = -1;
    int32_t bowWaveFrame = 0;
    float bowWaveTimer = 0.0f;

    // Identity and crew
    uint8_t inUse = 0;
    char typeText[7] = {};
    int32_t shipType = 0;
    int32_t radarRating = 0;
    int32_t reservedWordA = 0;
    int32_t crewQuality = 0;
    int32_t crewFatigue = 0;
    int32_t nightTraining = 0;
    float crewEfficiency = 1.0f;
    uint8_t mainEngagement[kShipsPerSide][2] = {};
    uint8_t secondaryEngagement[kShipsPerSide][2] = {};
    uint8_t messageReported[kMessageIds] = {};
    int32_t lastMaxSpeed = 0;
    MenuItem* profilePicture = nullptr;
    int32_t reservedWordC = 0;

    // Damage record: 0 working, above 0 seconds of repair left, -1 lost for good
    char rudderJamText[32] = {};
    int32_t steeringDamage = 0;
    uint8_t steeringRepairing = 0;
    float propulsionPercent = 100.0f;
    float propulsionRepairTime = 0.0f;
    int32_t propulsionDamage = 0;
    uint8_t propulsionRepairing = 0;
    int32_t electricalDamage = 0;
    uint8_t electricalRepairing = 0;
    float damageControlPercent = 100.0f;
    int32_t damageControlDamage = 0;
    uint8_t damageControlRepairing = 0;
    int32_t radarDamage = 0;
    uint8_t radarRepairing = 0;
    float closeInWeaponsPercent = 100.0f;
    int32_t closeInWeaponsDamage = 0;
    uint8_t closeInWeaponsRepairing = 0;
    int32_t director1Damage = 0;
    uint8_t director1Repairing = 0;
    int32_t director2Damage = 0;
    uint8_t director2Repairing = 0;
    int32_t bridgeDamage = 0;
    uint8_t bridgeRepairing = 0;
    int32_t fireCount = 0;
    EXPLOSION* fireEffect[kDamageGroups][kDamageLetters] = {};

    // Main battery fire control
    int32_t mainGun = 0;
    uint8_t mainDivisionControl = 1;
    int32_t mainTargetMode = 0;
    int32_t mainAmmunition = 1;
    int32_t reservedMainA = 0;
    uint8_t reservedMainB = 0;
    uint8_t mainAutoAmmunition = 1;
    Ship* mainTargets[2] = {};
    int32_t mainTargetAmmunition[2] = { 1, 1 };
    uint8_t mainTargetAutoAmmunition[2] = { 1, 1 };
    uint8_t mainTargetFlag = 0;

    // Main armament
    Turret mainTurrets[kMainTurretSlots];
    Magazine magazineA;
    Magazine magazineB;
    int32_t mainRoundsTotal = 0;
    int32_t secondaryMountCount[kSecondarySides] = {};
    Turret secondaryMounts[kSecondarySides][kSecondaryMountsPerSide];

    // Secondary battery, illumination and torpedo settings
    int32_t secondaryGun = 0;
    uint8_t secondaryDivisionControl = 1;
    int32_t secondaryTargetMode = 0;
    int32_t secondaryAmmunition = 2;
    int32_t reservedSecondaryA = 0;
    uint8_t reservedSecondaryB = 0;
    uint8_t secondaryAutoAmmunition = 1;
    Ship* secondaryTargets[2] = {};
    int32_t secondaryTargetAmmunition[2] = { 2, 2 };
    uint8_t secondaryTargetAutoAmmunition[2] = { 0, 0 };
    uint8_t secondaryTargetFlag = 0;
    Magazine secondaryMagazineA;
    int32_t lightGuns = 0;
    Magazine secondaryMagazineB;
    uint8_t illuminationDivisionControl = 1;
    Ship* searchlightTargets[2] = {};
    Ship* starShellTargets[2] = {};
    uint8_t searchlightsOn = 0;
    uint8_t searchlightsOnOwn = 0;
    int32_t searchlightTargetMode = 0;
    SearchLight searchlights[kSearchlightMounts];
    uint8_t starShellsOn = 0;
    uint8_t starShellsOnOwn = 0;
    int32_t starShellTargetMode = 0;
    uint8_t lightsShown = 0;
    uint8_t lightsIndicator = 0;
    RunningLight runningLights[kRunningLights];
    Ship* torpedoTarget = nullptr;
    int32_t reservedTorpedoA = 0;
    int32_t reservedTorpedoB = 0;
    int32_t torpedoSpread = 1;
    int32_t torpedoSpeed = 0;
    TorpedoMount torpedoMounts[kTorpedoMounts];

    // Contacts, detection and gunnery statistics
    int32_t contactLevel[kSides][kShipsPerSide] = {};
    float sightingProgress[kSides][kShipsPerSide] = {};
    uint8_t radarContact[kSides][kShipsPerSide] = {};
    Ship* visibleShips[kSides * kShipsPerSide] = {};
    int32_t visibleCount = 0;
    int32_t reservedWordD = 0;
    int32_t reservedWordE = 0;
    int32_t sinkingStyle = 0;
    uint8_t recentGunfire = 0;
    uint8_t illuminatedBySearchlight = 0;
    uint8_t illuminating = 0;
    uint8_t nearStarShell = 0;
    // Lit by a flare hanging over it: shown only, spotting reads the star-shell table.
    uint8_t litByFlare = 0;
    uint8_t showingLights = 0;
    uint8_t reservedBytes[5] = {};
    float recentGunfireTimer = 0.0f;
    int32_t salvoDraw = 0;
    int32_t mainShotsAt[kSides][kShipsPerSide] = {};
    int32_t mainHitsOn[kSides][kShipsPerSide] = {};
    int32_t secondaryShotsAt[kSides][kShipsPerSide] = {};
    int32_t secondaryHitsOn[kSides][kShipsPerSide] = {};

    // Collision, map, division and sounds
    int32_t reservedWordF = 0;
    float collisionTimer = -1.0f;
    float recoilTurnRate = 0.0f;
    float timeSinceCollision = 0.0f;
    float recoilDrift[3] = {};
    int32_t mapIconIndex = -1;
    void* mapIconSurface = nullptr;
    uint8_t fallingBehind = 0;
    uint8_t peerFlag = 0;
    int8_t transportTask = 0;
    int32_t fireSound = -1;
    int32_t engineSound = -1;
    int32_t fireSoundId = 0; // which fire sound fireSound plays

    // World position of a part of the full-detail model on the ship's present pose.
    Vec3 GetPartWorldPosition(int part) const;

    // Game time gathered toward the next light-gun and close-range rolls.
    float lightGunTime = 0.0f;
    float closeRangeTime = 0.0f;
};

// The fire sound a fire level calls for: 70 for one fire up to 73 for four or more.
int FireSoundFor(int fireCount);

// The damage locations as model part names, by group and letter; empty where a group has no such letter.
extern const char* const kDamageLocationNames[kDamageGroups][kDamageLetters];
