#pragma once
// The state of the battle: the fixed data tables, the 3D world and effect
// pools, the clock and weather, the scenario's settings and texts, the sides
// and the table of ships, and the frame slots over which ship work is spread.
// It lives inside the one Game object for the whole run; a battle fills it and
// empties it again.

#include "scene/BattleEffects.h"
#include "scene/LIGHT.h"
#include "scene/OCEAN.h"
#include "scene/SCENE.h"
#include "scene/SINKEFFECT.h"
#include "scene/SKY.h"
#include "scene/SceneServices.h"
#include "ships/BattleContext.h"

#include <cstdint>

constexpr int kCannonFireEntries = 560;
constexpr int kViewerCannonFireEntries = 40;
constexpr int kSinkEntries = 30;
constexpr int kViewerSinkEntries = 4;
constexpr int kDestroyedTurretEntries = 150;
constexpr int kViewerDestroyedTurretEntries = 24;
constexpr int kFrameSlots = 8;
constexpr int kDescriptionLines = 10;
constexpr int kScenarioTextSize = 512;

// A piece of a destroyed turret shown by the ship viewer.
struct DestroyedTurret {
    int part = -1;
};

// Lets the effects reach the ships they light and the peer of a multiplayer battle.
void InstallEffectHooks();

class GameWorld : public BattleContext {
public:
    GameWorld();
    ~GameWorld() override;
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Reads the class, torpedo and gun tables from the working folder; false when one is missing or broken.
    bool LoadDataTables();

    // The simulation step; always true.
    bool Update(float dt);
    bool CheckEndOfBattle();
    void UpdateShipsEachSecond();
    void CountDownShipTimers();

    // Reads a scenario file into the battle state; false (with one diagnostic
    // line naming the fault) when the file is missing or breaks a limit, and
    // the battle state is then left empty.
    bool LoadScenario(const char* path);

    // Empties the battle for what comes next: a scenario, a saved game, or nothing when the
    // battle is over. Each subsystem empties its own part (the ships with their shells,
    // spreads, smoke screen and sight lines; the divisions with their turn plots; the
    // effects), then the clock's seconds, the pause, the frame slots and the star shells
    // start again. What the ship slots hold afterwards is the one difference between the
    // callers (see ShipSlots); a battle about to be filled also gets its world objects back
    // into the scene.
    void ResetBattle(ShipSlots slots);

    // Victory points: a side's mission points by battle type, and the damage points it earned.
    int GetMissionPoints(int side);
    int GetDamagePoints(int side);

    // 3D world and effect pools
    bool Create3DWorld();
    bool Release3DWorld();
    MUZZLEFLASH* NextCannonFire(bool viewer) override;
    SINKEFFECT* NextSink(bool viewer) override;
    DestroyedTurret* NextDestroyedTurret(bool viewer);
    void ResetCannonFire(bool viewer);
    void ResetSinks(bool viewer);
    void ResetDestroyedTurrets(bool viewer);
    // Empties the battle's effect pools and deletes its transient effects: black smoke,
    // fires, hit explosions, sinking effects, cannon fire, destroyed turrets, splashes,
    // flares and tracers.
    void ResetEffects();
    void StartSplash(float size, float x, float y, float z, int sendToPeers) override;
    BLACKSMOKE* NewBlackSmoke() override;
    HITEXPLOSION* NewHitExplosion() override;
    void PlayShellHitSound(Ship* ship, bool quiet) override;
    void ShowAlert(const char* text) override;
    void RecordReplayEvent(int type, const Ship* ship, const float* penetration) override;
    DivisionFacts DivisionOf(const Ship& ship) const override;
    void ShiftDivision(const Ship& ship, const Vec3& shift) override;
    int DetachShip(Ship* ship, float value, int courseMode, float speed, bool afterCollision = false) override;
    void ClearDivisionShipCount(const Ship& ship) override;
    int PlaySoundAt(int id, int flags, float x, float y, float z) override;
    void ReportShipEvent(int id, const Ship* ship, const Ship* other, float weight) override;
    void RecordSighting(const Ship* ship) override;
    void SetTagRadarSymbol(Ship* ship, bool shown) override;
    // Every division of the player's side goes to the computer and the battle runs to its end; not in a network battle.
    void AccelerateEnd();
    void DeleteAllBlackSmoke(bool viewer);
    void DeleteAllFires(bool viewer);
    void DeleteAllHitExplosions(bool viewer);

    // Queries and geometry
    int CountPresentShips(int side) const;
    // The index of the side's ship whose model lies under the screen point of the 3D view, 14 for
    // none; a hit adds 1 to the click latch (one press, one command).
    int PickShip(int x, int y, int side, float* latch) const;
    Vec3 MapToWorld(int px, int py) const;

    // The tactical map's view and options (MapView.cpp).
    void ResetMapOptions();
    void AutoZoomMap();
    void UpdateMapView();
    bool IsShipShownOnMap(int side, int index, bool includeWeakContacts) const;
    bool IsPlotAllowedOnMap() const;
    float ZoomMetresPerPixel(int level) const;

    // 3D world objects
    OCEAN* ocean = nullptr;
    SKY* sky = nullptr;
    MOON* moon = nullptr;
    LIGHT* ambientLight = nullptr;
    LIGHT* sunLight = nullptr;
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

    int savedReservedWords5[5] = {};
    int savedReservedWords14[14] = {};
    uint8_t savedReservedBytes5[5] = {};
    uint8_t savedReservedBytes14[14] = {};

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

    uint8_t mapShown = 0;

    // The tactical map's view (battle/MapView.h): the world point at map pixel (288, 162),
    // the scale, the view lock (saved with the battle), the grid, the zoom level and whether
    // a click on the map may set the selected division's course.
    float mapCentreX = 0.0f;
    float mapCentreZ = 0.0f;
    float metresPerPixel = 914.4f;
    int32_t viewLocked = 0;
    int32_t gridSetting = 13;
    int32_t zoomLevel = 2;
    uint8_t plotMode = 0;
    // Display options in MapOption order; saved with the battle.
    uint8_t mapOptions[20] = {};
    // The map's pop-ups (MapPopup order), and what the map remembers between frames.
    uint8_t mapPopups[5] = {};
    uint8_t mapOptionsInitialised = 0;
    uint8_t mapColumnDirty = 1;
    int32_t mapRememberedDivision = -1; // the selected division the locked view last centred on
    int32_t mapLastZoomLevel = -1; // the zoom level the ship symbols were last drawn at
    int32_t subPopup = 0; // 0 none, 1 rings, 2 options, 3 speed pop-up of the map
    uint8_t playerFlags[2] = {};

    float autosaveTimer = 0.0f;
    int autosaveInterval = 15;

    // Frame slots
    float slotTime[kFrameSlots] = {};
    int currentSlot = 0;
    int slotCount = 1;
    int stepCount = 0;

    uint8_t freshlyLoaded = 0;

    // How the battle ends
    uint8_t battleOver = 0;
    uint8_t userEndedGame = 0;
    float EndGameCounter = 30.0f;
    int divisionTextures[4] = {};
    int movieNumber = 0; // the scenario's opening film, 1 to 4; 0 for none
    int32_t dataTagMode = 2; // the tag display the player chose; saved with the battle
    // The ID tag shows the radar symbol: the player's side holds the ship by radar only.
    uint8_t tagRadarSymbol[2][kShipsPerSide] = {};

    // Results of the after-battle resolution, by side and index
    uint8_t lostToFire[2][kShipsPerSide] = {};
    uint8_t lostOnWithdrawal[2][kShipsPerSide] = {};
    uint8_t damagedOnWithdrawal[2][kShipsPerSide] = {};

    // Totals of the last scoring, read by a campaign after a battle
    float playerVictoryPoints = 0.0f;
    float enemyVictoryPoints = 0.0f;

private:
    bool LoadScenarioFile(const char* path);
};

// What picks ships in the 3D view (the battle view installs it): the index of the side's ship
// under the screen point, kShipsPerSide for none. Without one nothing is picked.
using ShipPicker = int (*)(int x, int y, int side);
void SetShipPicker(ShipPicker picker);

// The one battle of the program. Making it reads and installs nothing:
// StartUpBattle does that, called by the program's start-up.
GameWorld& World();
// Makes World() the ships' and divisions' battle context, for programs that
// load their own tables.
void InstallWorldAsBattleContext();
// The battle's start-up: World() becomes the battle context and reads the
// class, torpedo and gun tables from the working folder; false when one is
// missing or broken.
bool StartUpBattle();

// "%2d:%2d" of whole minutes and seconds.
void FormatMinutesSeconds(float seconds, char* text, size_t size);
// Frame-slot count for the number of ships in a battle.
int SlotCountForShips(int ships);
