#pragma once
// The state of the battle: the fixed data tables, the 3D world and effect
// pools, the clock and weather, the scenario's settings and texts, the sides
// and the table of ships, and the frame slots over which ship work is spread.
// It lives inside the one Game object for the whole run; a battle fills it and
// empties it again.

#include "base/DataTables.h"
#include "battle/SceneStandIns.h"
#include "ships/Ship.h"
#include "ships/TorpedoData.h"

#include <cstdint>

constexpr int kCannonFireEntries = 560;
constexpr int kViewerCannonFireEntries = 40;
constexpr int kSinkEntries = 30;
constexpr int kViewerSinkEntries = 4;
constexpr int kDestroyedTurretEntries = 150;
constexpr int kViewerDestroyedTurretEntries = 24;
constexpr int kFrameSlots = 8;
constexpr int kStarShellBursts = 40;
constexpr int kDescriptionLines = 10;
constexpr int kScenarioTextSize = 512;

struct StarShellBurst {
    float burnTime;
    float x, y, z;
};
static_assert(sizeof(StarShellBurst) == 16);

// A piece of a destroyed turret shown by the ship viewer.
struct DestroyedTurret {
    int part = -1;
};

class GameWorld {
public:
    GameWorld();
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Reads the class, torpedo and gun tables from the working folder; false when one is missing or broken.
    bool LoadDataTables();

    // The simulation step; always true.
    bool Update(float dt);
    bool CheckEndOfBattle();
    void UpdateShipsEachSecond();
    void CountDownShipTimers();
    bool IsShipUnseenBySide(int side, int targetSide, int targetIndex) const;
    void UpdateDetectionLevels();
    Ship* PlaceShip(const char* meshFolder, float x, float y, float z, float heading, float speedMs, int side,
        const char* className, int division, bool flagship, const char* shipName, float spacingYards);

    // 3D world and effect pools
    bool Create3DWorld();
    bool Release3DWorld();
    MUZZLEFLASH* NextCannonFire(bool viewer);
    SINKEFFECT* NextSink(bool viewer);
    DestroyedTurret* NextDestroyedTurret(bool viewer);
    void ResetCannonFire(bool viewer);
    void ResetSinks(bool viewer);
    void ResetDestroyedTurrets(bool viewer);
    void StartSplash(int size, float x, float y, float z, int sendToPeers);
    BLACKSMOKE* NewBlackSmoke();
    HITEXPLOSION* NewHitExplosion();
    void DeleteAllBlackSmoke(bool viewer);
    void DeleteAllFires(bool viewer);
    void DeleteAllHitExplosions(bool viewer);

    // Queries and geometry
    int CountPresentShips(int side) const;
    static Vec3 RotateByHeading(float heading);
    static float HeadingOf(float x, float y, float z);
    static float HeadingBetween(float x1, float y1, float z1, float x2, float y2, float z2);
    int CountShipsTargeting(const Ship* ship) const;
    static float RelativeBearing(float x1, float y1, float z1, float heading, float x2, float y2, float z2);
    Vec3 MapToWorld(int px, int py) const;
    bool IsNight() const;
    bool IsDay() const;

    // A ship by side and index; null when the slot is out of range or empty.
    Ship* GetShip(int side, int index) const;
    const ShipClassData* FindClass(const char* name) const;

    // Data tables
    ShipClassData shipClasses[kMaxShipClasses];
    TorpedoData torpedoTypes[kMaxTorpedoTypes];
    GunData guns[kMaxGuns];
    int shipClassCount = 0;
    int torpedoTypeCount = 0;
    int gunCount = 0;

    // Shared textures
    int sharedTextures[4] = { -1, -1, -1, -1 };

    // 3D world objects
    OCEAN* ocean = nullptr;
    SKY* sky = nullptr;
    MOON* moon = nullptr;
    standin::LIGHT* ambientLight = nullptr;
    standin::LIGHT* sunLight = nullptr;
    int skyLevelWanted = 0;
    int skyLevelApplied = 1;

    // Effect pools: battle count, viewer count, battle entries, viewer entries
    int cannonFireCount = 0;
    int viewerCannonFireCount = 0;
    MUZZLEFLASH* cannonFire[kCannonFireEntries] = {};
    MUZZLEFLASH* viewerCannonFire[kViewerCannonFireEntries] = {};
    int sinkCount = 0;
    int viewerSinkCount = 0;
    SINKEFFECT* sinks[kSinkEntries] = {};
    SINKEFFECT* viewerSinks[kViewerSinkEntries] = {};
    int destroyedTurretCount = 0;
    int viewerDestroyedTurretCount = 0;
    DestroyedTurret* destroyedTurrets[kDestroyedTurretEntries] = {};
    DestroyedTurret* viewerDestroyedTurrets[kViewerDestroyedTurretEntries] = {};

    // Clock and weather
    uint8_t isDay = 1;
    uint8_t isNight = 0;
    int day = 1;
    int month = 1;
    int year = 1941;
    int hours = 12;
    int minutes = 0;
    float seconds = 0.0f;
    float lastSecond = 59.0f;
    int sunriseHour = 6;
    int sunriseMinute = 0;
    int sunsetHour = 20;
    int sunsetMinute = 0;
    int startHour = 12;
    int startMinute = 0;
    int visibility = 100;
    int seaState = 0;
    uint8_t rain = 0;
    int windSpeed = 0;
    int windDirection = 0;
    int radarConditions = 100;
    float gameLength = 0.0f;
    float elapsedMinutes = 0.0f;
    float extensionUsed = 0.0f;
    int aiValues[3] = {};

    // Scenario settings
    uint8_t ddTransports = 0;
    Vec3 targetBoxCentre[2];
    float targetBoxSize[2] = {};
    float disengageHeading[2] = {};
    int battleType = 0;
    int forceType[2] = {};
    uint8_t underFire[2] = {};
    int savedReservedWords5[5] = {};
    int savedReservedWords14[14] = {};
    uint8_t savedReservedBytes5[5] = {};
    uint8_t savedReservedBytes14[14] = {};

    uint8_t accelerating = 0;

    // Scenario texts
    char title[kScenarioTextSize] = {};
    int descriptionLineCount = 0;
    char descriptionLines[kDescriptionLines][kScenarioTextSize] = {};
    char description[kScenarioTextSize] = {};
    char briefings[2][kScenarioTextSize] = {};
    char victoryConditions[2][kScenarioTextSize] = {};
    char victoryPointMods[kScenarioTextSize] = {};
    float victoryMods[2] = { 1.0f, 1.0f };
    int airSuperiority = 0;
    char location[kScenarioTextSize] = {};

    uint8_t paused = 1;
    uint8_t mapShown = 0;

    // Map state kept for the map and saved games
    float mapOriginX = 0.0f;
    float mapOriginZ = 0.0f;
    float mapScale = 50.0f;
    int mapModeSwitch = 0;
    uint8_t mapOptions[20] = {};
    uint8_t playerFlags[2] = {};

    // Sides and ships
    int playerSide = 0;
    int enemySide = 1;
    int selectedShip = 0;
    int shipCount[2] = {};
    int scenarioShipTotals[2] = {};
    Ship* ships[2][kShipsPerSide] = {};
    int visibleToPlayer[2][kShipsPerSide] = {};
    int divisionCount[2] = {};
    int sideNavy[2] = { -1, -1 };
    int sightingHoldOff[2][kShipsPerSide] = {};

    float autosaveTimer = 0.0f;
    int autosaveInterval = 15;

    // Frame slots
    float slotTime[kFrameSlots] = {};
    int currentSlot = 0;
    int slotCount = 1;
    int stepCount = 0;

    StarShellBurst starShellBursts[kStarShellBursts] = {};
    int nextStarShellBurst = 0;
    int divisionTextureVariant = 0;
    uint8_t freshlyLoaded = 0;
    uint8_t initialSpotting = 0;
};

// Level-of-detail distances in metres, set by every battle step.
extern float lodNearDistance;
extern float lodMiddleDistance;
extern float lodFarDistance;

// A ship as the number side x 14 + index (-1 for none), and back (none for a
// number outside 0..27 or an empty slot).
int ShipToIndex(const Ship* ship);
Ship* IndexToShip(int number);

// "%2d:%2d" of whole minutes and seconds.
void FormatMinutesSeconds(float seconds, char* text, size_t size);
// Frame-slot count for the number of ships in a battle.
int SlotCountForShips(int ships);
