#pragma once
// What ships and divisions see of the battle around them: the table of ships,
// the sides, the clock and weather, the scenario's settings they obey, the
// fixed data tables, the player's choices for this battle, and the few
// services they call (effects, sound, alerts, the replay record, their
// division). The battle owns the one context and installs it; tests install
// their own. Ships and divisions never reach the game object itself.

#include "base/DataTables.h"
#include "platform/Types.h"
#include "scene/BattleEffects.h"
#include "scene/SINKEFFECT.h"
#include "ships/Ship.h"
#include "ships/TorpedoData.h"

#include <cstdint>

constexpr int kStarShellBursts = 40;

struct StarShellBurst {
    float burnTime;
    float x, y, z;
};
static_assert(sizeof(StarShellBurst) == 16);

// Kinds of entry in the replay record.
enum ReplayEventType {
    REPLAY_SNAPSHOT = 0,
    REPLAY_SHELL_HIT = 1,
    REPLAY_TORPEDO_HIT = 3,
    REPLAY_SINKING = 4,
    REPLAY_OUT_OF_ACTION = 5,
    REPLAY_SUNK = 6,
    REPLAY_DETACHED = 7,
    REPLAY_DISENGAGED = 8,
};

// What a ship may ask of its own division. A ship outside any division sees
// one with no ships.
struct DivisionFacts {
    int shipCount = 0;
    int guideShip = -1;
    bool legStarted = false;
    bool firstLegStarted = false;
    bool hardTurn = false;
    bool aiControlled = false;
};

// What the ship slots hold after BattleContext::ResetShips.
enum class ShipSlots {
    // None: the battle is over, or a scenario was refused; nothing may point into it any more.
    Freed,
    // A newly made ship in every slot: a scenario places its ships on a ship's first state,
    // which Ship::Reset does not fully restore.
    New,
    // Each slot's ship reset where it stands (a new one where the slot is empty): a saved game
    // can be loaded over a running battle, whose camera and screens may still hold its ships.
    Reused,
};

// Course and speed modes of DetachShip.
constexpr float kKeepSpeed = -99999.0f;
constexpr int kCourseTurnBy = 3;

class BattleContext {
public:
    BattleContext() = default;
    BattleContext(const BattleContext&) = delete;
    BattleContext& operator=(const BattleContext&) = delete;
    virtual ~BattleContext() = default;

    static Vec3 RotateByHeading(float heading);
    static float HeadingOf(float x, float y, float z);
    static float HeadingBetween(float x1, float y1, float z1, float x2, float y2, float z2);
    static float RelativeBearing(float x1, float y1, float z1, float heading, float x2, float y2, float z2);

    // A ship by side and index; null when the slot is out of range or empty.
    Ship* GetShip(int side, int index) const;
    const ShipClassData* FindClass(const char* name) const;
    bool IsNight() const;
    bool IsDay() const;
    int CountShipsTargeting(const Ship* ship) const;
    bool IsShipUnseenBySide(int side, int targetSide, int targetIndex) const;
    void UpdateDetectionLevels();
    // Empties the ships' part of the battle: the spreads, the shells in flight, the smoke
    // screen, the line-of-sight table and the ships themselves, with each side's count at 0.
    void ResetShips(ShipSlots slots);
    Ship* PlaceShip(const char* meshFolder, float x, float y, float z, float heading, float speedMs, int side,
        const char* className, int division, bool flagship, const char* shipName, float spacingYards);

    // Services. Effects are display only: the battle never reads them back.
    virtual MUZZLEFLASH* NextCannonFire(bool viewer) = 0;
    virtual SINKEFFECT* NextSink(bool viewer) = 0;
    virtual HITEXPLOSION* NewHitExplosion() = 0;
    virtual BLACKSMOKE* NewBlackSmoke() = 0;
    virtual void StartSplash(float size, float x, float y, float z, int sendToPeers) = 0;
    // One of four impact sounds at a ship hit by a shell; nothing when quiet.
    virtual void PlayShellHitSound(Ship* ship, bool quiet) = 0;
    // Shown once per text in a run; later ones only go to the log.
    virtual void ShowAlert(const char* text) = 0;
    virtual void RecordReplayEvent(int type, const Ship* ship, const float* penetration) = 0;
    // A sound at a place in the world; -1 when nothing plays.
    virtual int PlaySoundAt(int id, int flags, float x, float y, float z) = 0;
    // A battle event for the event camera and the ticker; ask CanPlayerSeeEvent first.
    virtual void ReportShipEvent(int id, const Ship* ship, const Ship* other, float weight) = 0;
    // Appends a ship to the first-sighting order of the All Ships list, once per ship.
    virtual void RecordSighting(const Ship* ship) = 0;
    // Shows or hides the radar symbol on a ship's ID tag.
    virtual void SetTagRadarSymbol(Ship* ship, bool shown) = 0;

    // The ship's division, as the divisions keep it.
    virtual DivisionFacts DivisionOf(const Ship& ship) const = 0;
    virtual void ShiftDivision(const Ship& ship, const Vec3& shift) = 0;
    // Takes the ship out of its division into one of its own; the new division's number, -1 when none is free.
    // After a collision the line behind a ship of an AI division breaks up.
    virtual int DetachShip(Ship* ship, float value, int courseMode, float speed, bool afterCollision = false) = 0;
    virtual void ClearDivisionShipCount(const Ship& ship) = 0;

    // Data tables
    ShipClassData shipClasses[kMaxShipClasses];
    TorpedoData torpedoTypes[kMaxTorpedoTypes];
    GunData guns[kMaxGuns];
    int shipClassCount = 0;
    int torpedoTypeCount = 0;
    int gunCount = 0;

    // Shared textures
    int sharedTextures[4] = { -1, -1, -1, -1 };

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

    uint8_t accelerating = 0;
    uint8_t paused = 1;
    uint8_t multiplayer = 0; // a two-sided network battle
    // Where the eye of the 3D view is: the camera writes it, the level of detail of models follows it.
    Vec3 cameraPosition { 0.0f, 30.0f, 0.0f };
    // The pace the player chose: 0 NORMAL, 1 FAST, 2 FASTER, 3 TURBO (4 and 5 unoffered).
    int32_t gameSpeed = 0;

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

    StarShellBurst starShellBursts[kStarShellBursts] = {};
    int nextStarShellBurst = 0;
    uint8_t initialSpotting = 0;
    int divisionTextureVariant = 0; // the hull paint of this battle's ships, 0 to 8

    // Level-of-detail distances in metres, set by every battle step.
    float lodNearDistance = 150.0f;
    float lodMiddleDistance = 750.0f;
    float lodFarDistance = 2000.0f;

    // The player's choices for this battle
    int playerDivision = 0;
    int difficulty = 1;
    uint8_t singleDivisionMode = 0;
    uint8_t gameMessageText = 1; // reports shown on screen (the Game preference page)
    uint8_t campaignBattle = 0;
    uint8_t restrictedVisibility = 0;
    uint8_t restrictedAmmunition = 0;
    uint8_t restrictedEnemyDamageInfo = 0;
    uint8_t restrictedVictoryPointsInfo = 0;
    uint8_t mistakenManeuvers = 0;
    uint8_t limitedCourseChanges = 0;
    uint8_t dudTorpedoes = 0;
    uint8_t nationalCharacteristics = 0;
    uint8_t bEnemyShipSighted[2] = {};
};

// The battle's context; the battle installs it before any ship or division runs.
BattleContext& Battle();
void SetBattleContext(BattleContext* context);
// Uninstalls the context if it is the one installed.
void ClearBattleContext(const BattleContext* context);

// The fog of war before an event is reported: pass the acting ship (firing,
// sighting, sinking) as actor or the ship something happens to as subject,
// the other null.
bool CanPlayerSeeEvent(const Ship* actor, const Ship* subject);

// Factor of a speed index (0..5); any other index keeps the previous factor.
float SpeedFactor(int index, float previous);

// A ship as the number side x 14 + index (-1 for none), and back (none for a
// number outside 0..27 or an empty slot).
int ShipToIndex(const Ship* ship);
Ship* IndexToShip(int number);
