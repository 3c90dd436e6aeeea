#pragma once
// The player's preferences: the controls of the preference pages are the
// preferences, "Options.dat" keeps their states between runs, ApplyOptions
// turns them into the settings the battle, the camera, the scene and the
// sound read, and the realism bits carry the host's realism choices to the
// other players of a network game.

#include "engine/Screen.h"
#include "frontend/OptionsFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace options {

enum OptionScreenIndex {
    kBaseScreen = 0,
    kGamePage = 1,
    kCameraPage = 2,
    kAutoCameraPage = 3,
    kRealismPage = 4,
    kAudioPage = 5,
};

// The six stored pages in file order, and the Battle Generator page (never stored).
Screen& OptionsScreen(int index);
Screen& BattleGeneratorPage();
// The layout the file is checked against: the pages' control counts, states and fixed words.
OptionsLayout CurrentOptionsLayout();
OptionsImage CaptureOptions();
// Every control back to its shipped state and words.
void ResetOptionsToDefaults();

// The settings ApplyOptions last derived from the controls.
struct OptionSettings {
    uint8_t oceanTextureOn = 1;
    uint8_t skyTextureOn = 1;
    uint8_t smokestacksOn = 0;
    uint8_t seaSwellsOn = 0;
    uint8_t rollingShipsOn = 0;
    uint8_t messagesShown = 1;
    int32_t autoSaveInterval = 0;
    uint8_t autoIdTags = 1;
    uint8_t resetGameSpeedOn = 1;
    uint8_t navigationPlotCamera = 1;
    uint8_t torpedoPlotCamera = 1;
    uint8_t fluidTransitions = 0;
    uint8_t immediateTransitions = 0;
    uint8_t forcedAutocamera = 1;
    // The sixteen event flags in the camera's slot order 1 to 16.
    uint8_t cameraEvents[16] = {};
    uint8_t restrictedVisibility = 0;
    uint8_t restricted3dCamera = 0;
    uint8_t restrictedAmmunition = 0;
    uint8_t restrictedEnemyDamageInfo = 0;
    uint8_t restrictedVictoryPointsInfo = 0;
    uint8_t mistakenManeuvers = 0;
    uint8_t limitedCourseChanges = 0;
    uint8_t dudTorpedoes = 0;
    uint8_t nationalCharacteristics = 0;
    float effectsVolume = 0.95f;
    float voiceVolume = 0.95f;
    float musicVolume = 0.70f;
};
OptionSettings& AppliedOptions();

// What the battle generator page shows: the record as the player chose it.
struct GeneratorPageValues {
    int32_t blueNavy = 4, redNavy = 4, timeOfDay = 2, opponents = 0, battleSize = 3, battleType = 5;
    int32_t cohesive = 0, airSuperiority = 1, visibility = -1, month = 1, year = 1935, location = 2;
    int32_t blueCrewQuality = 0, blueCrewFatigue = 0, blueNightTraining = 0;
    int32_t redCrewQuality = 0, redCrewFatigue = 0, redNightTraining = 0;
};

// What the preferences need of the layers above the front end.
struct OptionsHooks {
    // After every ApplyOptions: the game copies the settings it keeps itself.
    std::function<void(const OptionSettings&)> applied;
    // 0 no network game, 1 this machine hosts it, 2 it joined one.
    std::function<int()> multiplayerRole;
    // Sends the REALISM message with the mask to every player.
    std::function<void(uint32_t)> sendRealism;
    // The battle generator's requested settings; false when there are none.
    std::function<bool(GeneratorPageValues&)> generatorSettings;
};
void SetOptionsHooks(const OptionsHooks& hooks);
OptionsHooks& Hooks();

// Writes "Options.dat" in the current folder through a temporary file; false (logged) on failure.
bool WriteOptionsFile();
// Reads "Options.dat" when the whole file is sound, then always applies the controls; true when it was read.
bool ReadOptionsFile();
void ApplyOptions();
void StoreOptionsInScreens();

// The nine realism choices (bits 0-8). Only these travel between machines: the preset selector and the OK
// button (bits 9 and 10) are each player's own page.
constexpr uint32_t kRealismChoiceBits = 0x1ffu;

uint32_t GetRealismBits();
void SetRealismBits(uint32_t mask);
// The host sends its realism bits; anybody else does nothing.
void SendRealismSettings();
// A joiner takes the host's mask and keeps it; the host ignores it.
void ReceiveRealismSettings(uint32_t mask);
// The REALISM message (8 bytes, the mask at offset 4); false when it is not one.
bool ReceiveRealismMessage(const uint8_t* message, size_t size);

// One frame of the preference pages; mode 0 from the front end, 1 in a battle.
// True on the frame the player closed them.
bool RunPreferenceScreens(int mode);
// Called at the start of every frame of the pages; scripted runs inject their input here.
void SetPreferenceFrameHook(std::function<void()> hook);
// The pages are open (between the first frame and the closing one).
bool PreferencesOpen();
// The page run next (null once closed).
Screen* CurrentPreferencePage();

} // namespace options
