/*
 * Moves preferences between the page controls, the options file and the settings used by the
 * running game. The controls are the source: ReadOptionsFile fills them from a parsed image, and
 * ApplyOptions derives the shared settings record from them, then passes it to the battle, the
 * camera, the applied hook and the sound. StoreOptionsInScreens goes the other way, from the
 * record to the controls. The realism bits are read from and written to the controls directly, so
 * a changed control reaches the settings only when ApplyOptions runs.
 */
#include "frontend/Options.h"

#include "battle/GameWorld.h"
#include "battleview/Camera.h"
#include "engine/Sounds.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdio>
#include <cstring>

namespace options {

namespace {

// Rewritten by ApplyOptions and handed out by reference, so a caller may change it and then use
// StoreOptionsInScreens to carry the change to the controls; otherwise the next ApplyOptions
// overwrites it.
OptionSettings applied;
OptionsHooks hooks;

constexpr const char* kOptionsPath = "Options.dat";
// The new contents go here first and replace the real file by a rename, so a failed write does not
// damage the previous options.
constexpr const char* kOptionsTemporaryPath = "Options.dat.new";

int State(int page, int element)
{
    return OptionsScreen(page).elements[element].state;
}

uint8_t On(int page, int element)
{
    return State(page, element) != 0 ? 1 : 0;
}

// Realism controls run opposite to the others: state 0 means the restriction is in force and
// yields 1.
uint8_t Restricted(int element)
{
    return State(kRealismPage, element) == 0 ? 1 : 0;
}

// The first handler word holds a percentage: 95 becomes 0.95. It can be negative, and the sign is
// kept here.
float Volume(int element)
{
    return static_cast<float>(OptionsScreen(kAudioPage).elements[element].handlerData[0]) / 100.0f;
}

// The camera's event slots 1 to 16 by the event page's elements 2 to 17.
constexpr int kEventSlotOfElement[16] = { 1, 3, 5, 7, 9, 11, 15, 13, 2, 4, 6, 8, 10, 12, 16, 14 };

// Only the head of the camera list is written. Without a camera nothing happens, and the settings
// wait in the record for a later ApplyOptions.
void ApplyToCamera(const OptionSettings& o)
{
    CAMERA* camera = CameraListHead();
    if (!camera)
        return;
    camera->autoId = o.autoIdTags;
    camera->navPlotCamera = o.navigationPlotCamera;
    camera->torpedoPlotCamera = o.torpedoPlotCamera;
    camera->alwaysGlide = o.fluidTransitions;
    camera->neverGlide = o.immediateTransitions;
    camera->forcedAutocam = o.forcedAutocamera;
    camera->restricted3dCamera = o.restricted3dCamera;
    // The flags count from 0 and the camera's slots from 1, so slot 0 is left alone.
    for (int i = 0; i < 16; ++i)
        camera->eventEnabled[i + 1] = o.cameraEvents[i];
}

void ApplyToBattle(const OptionSettings& o)
{
    GameWorld& w = World();
    w.autosaveInterval = o.autoSaveInterval;
    w.gameMessageText = o.messagesShown;
    w.restrictedVisibility = o.restrictedVisibility;
    w.restrictedAmmunition = o.restrictedAmmunition;
    w.restrictedEnemyDamageInfo = o.restrictedEnemyDamageInfo;
    w.restrictedVictoryPointsInfo = o.restrictedVictoryPointsInfo;
    w.mistakenManeuvers = o.mistakenManeuvers;
    w.limitedCourseChanges = o.limitedCourseChanges;
    w.dudTorpedoes = o.dudTorpedoes;
    w.nationalCharacteristics = o.nationalCharacteristics;
    // The ocean and the sky may not exist yet; the other battle settings are stored regardless.
    if (w.ocean)
        w.ocean->SetOcean(o.oceanTextureOn);
    SetSeaSwells(o.seaSwellsOn != 0);
    // The night battle keeps its clouds off whatever the preference.
    if (w.sky)
        w.sky->ShowClouds(o.skyTextureOn && !w.IsNight() ? 1 : 0);
}

} // namespace

OptionSettings& AppliedOptions()
{
    return applied;
}

void SetOptionsHooks(const OptionsHooks& h)
{
    hooks = h;
}

OptionsHooks& Hooks()
{
    return hooks;
}

// Copies just the controls the layout counts for each page, the same range ReadOptionsFile writes
// back.
OptionsImage CaptureOptions()
{
    OptionsImage image;
    image.screenCount = kOptionScreens;
    const OptionsLayout layout = CurrentOptionsLayout();
    for (int s = 0; s < kOptionScreens; ++s) {
        const Screen& screen = OptionsScreen(s);
        for (int c = 0; c < layout.controlCount[s]; ++c) {
            image.controls[s][c].state = screen.elements[c].state;
            std::memcpy(
                image.controls[s][c].params, screen.elements[c].handlerData, sizeof image.controls[s][c].params);
        }
    }
    return image;
}

bool WriteOptionsFile()
{
    const std::vector<uint8_t> bytes = FormatOptionsFile(CaptureOptions(), CurrentOptionsLayout());
    FILE* f = platform::OpenFile(kOptionsTemporaryPath, "wb");
    if (!f) {
        platform::DebugOutput("WriteOptionsFile() - could not create the options file\n");
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show only here. It is a separate step so
    // that the file is closed even after a short write, and before the rename.
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed || !platform::RenameFile(kOptionsTemporaryPath, kOptionsPath)) {
        platform::RemoveFile(kOptionsTemporaryPath);
        platform::DebugOutput("WriteOptionsFile() - could not write the options file\n");
        return false;
    }
    return true;
}

// The result tells only whether the file was taken over; the controls are applied in every case.
bool ReadOptionsFile()
{
    bool result = false;
    std::vector<uint8_t> bytes;
    bool opened = false;
    if (platform::ReadWholeFile(kOptionsPath, bytes, &opened)) {
        // Parsing works on a copy that starts from the current controls, so a file rejected
        // halfway cannot leave the pages partly changed.
        OptionsImage image = CaptureOptions();
        std::string fault;
        if (ParseOptionsFile(bytes.data(), bytes.size(), CurrentOptionsLayout(), image, fault)) {
            for (int s = 0; s < image.screenCount; ++s) {
                Screen& screen = OptionsScreen(s);
                for (int c = 0; c < CurrentOptionsLayout().controlCount[s]; ++c) {
                    screen.elements[c].state = image.controls[s][c].state;
                    // The size is that of the destination here and of the image's array in
                    // CaptureOptions, so the two arrays must stay equally large.
                    std::memcpy(screen.elements[c].handlerData, image.controls[s][c].params,
                        sizeof screen.elements[c].handlerData);
                }
            }
            result = true;
        } else {
            platform::DebugPrintf("Corrupt Options File.\n");
            platform::DebugPrintf(
                "WARNING: ReadOptionsFile() - %s; the preferences stay as they were\n", fault.c_str());
        }
    } else if (opened) {
        platform::DebugOutput("WARNING: ReadOptionsFile() - the options file could not be read\n");
    }
    ApplyOptions();
    return result;
}

// Fills the whole record before handing it on, so the battle, the camera and the hook see one
// consistent set.
void ApplyOptions()
{
    OptionSettings& o = applied;
    o.oceanTextureOn = On(kGamePage, 1);
    o.skyTextureOn = On(kGamePage, 2);
    o.smokestacksOn = On(kGamePage, 3);
    o.seaSwellsOn = On(kGamePage, 4);
    o.rollingShipsOn = On(kGamePage, 5);
    o.messagesShown = On(kGamePage, 6);
    if (State(kGamePage, 7) == 0) {
        o.autoSaveInterval = 0;
    } else {
        // States 0 to 3 give 5, 10, 15 and 20; 4 and above give 30, which breaks the steps of
        // five.
        const int interval = State(kGamePage, 9);
        o.autoSaveInterval = interval >= 4 ? 30 : 5 * (interval + 1);
    }

    o.autoIdTags = On(kCameraPage, 1);
    o.resetGameSpeedOn = On(kCameraPage, 2);
    o.navigationPlotCamera = On(kCameraPage, 3);
    o.torpedoPlotCamera = On(kCameraPage, 4);
    // One control with three outcomes: 0 sets fluid, 1 sets immediate, and another state leaves
    // both flags off.
    o.fluidTransitions = State(kCameraPage, 5) == 0 ? 1 : 0;
    o.immediateTransitions = State(kCameraPage, 5) == 1 ? 1 : 0;
    o.forcedAutocamera = On(kCameraPage, 6);

    // The table turns page order into slot order: i = 6 is control 8, which belongs to slot 15 and
    // lands in cameraEvents[14].
    for (int i = 0; i < 16; ++i)
        o.cameraEvents[kEventSlotOfElement[i] - 1] = On(kAutoCameraPage, 2 + i);

    o.restrictedVisibility = Restricted(1);
    o.restricted3dCamera = Restricted(2);
    o.restrictedAmmunition = Restricted(3);
    o.restrictedEnemyDamageInfo = Restricted(4);
    o.restrictedVictoryPointsInfo = Restricted(5);
    o.mistakenManeuvers = Restricted(6);
    o.limitedCourseChanges = Restricted(7);
    o.dudTorpedoes = Restricted(8);
    o.nationalCharacteristics = Restricted(9);

    o.effectsVolume = Volume(1);
    o.voiceVolume = Volume(2);
    o.musicVolume = Volume(3);

    ApplyToBattle(o);
    ApplyToCamera(o);
    if (hooks.applied)
        hooks.applied(o);
    // The sound gets 0 for a negative volume while the record keeps the sign, so
    // StoreOptionsInScreens can restore the control: -50 is stored as -0.5 and comes back as -50.
    SetSoundVolumes(o.effectsVolume < 0 ? 0.0f : o.effectsVolume, o.voiceVolume < 0 ? 0.0f : o.voiceVolume,
        o.musicVolume < 0 ? 0.0f : o.musicVolume);
}

// The inverse of ApplyOptions; a control mapping changed in one must be changed in the other.
void StoreOptionsInScreens()
{
    const OptionSettings& o = applied;
    auto set = [](int page, int element, int state) { OptionsScreen(page).elements[element].state = state; };
    set(kGamePage, 1, o.oceanTextureOn ? 1 : 0);
    set(kGamePage, 2, o.skyTextureOn ? 1 : 0);
    set(kGamePage, 3, o.smokestacksOn ? 1 : 0);
    set(kGamePage, 4, o.seaSwellsOn ? 1 : 0);
    set(kGamePage, 5, o.rollingShipsOn ? 1 : 0);
    set(kGamePage, 6, o.messagesShown ? 1 : 0);
    // Intervals between two choices go up to the next: 12 selects state 2, which ApplyOptions
    // reads as 15, and anything above 20 selects state 4, read as 30. At zero the interval control
    // keeps its last choice.
    if (o.autoSaveInterval <= 0)
        set(kGamePage, 7, 0);
    else
        set(kGamePage, 9,
            o.autoSaveInterval <= 5        ? 0
                : o.autoSaveInterval <= 10 ? 1
                : o.autoSaveInterval <= 15 ? 2
                : o.autoSaveInterval <= 20 ? 3
                                           : 4);
    set(kCameraPage, 1, o.autoIdTags ? 1 : 0);
    set(kCameraPage, 2, o.resetGameSpeedOn ? 1 : 0);
    set(kCameraPage, 3, o.navigationPlotCamera ? 1 : 0);
    set(kCameraPage, 4, o.torpedoPlotCamera ? 1 : 0);
    // Neither flag gives 2. If both are set, immediate wins because it is tested last.
    int transitions = 2;
    if (o.fluidTransitions)
        transitions = 0;
    if (o.immediateTransitions)
        transitions = 1;
    set(kCameraPage, 5, transitions);
    set(kCameraPage, 6, o.forcedAutocamera ? 1 : 0);
    for (int i = 0; i < 16; ++i)
        set(kAutoCameraPage, 2 + i, o.cameraEvents[kEventSlotOfElement[i] - 1] ? 1 : 0);
    const uint8_t realism[9] = { o.restrictedVisibility, o.restricted3dCamera, o.restrictedAmmunition,
        o.restrictedEnemyDamageInfo, o.restrictedVictoryPointsInfo, o.mistakenManeuvers, o.limitedCourseChanges,
        o.dudTorpedoes, o.nationalCharacteristics };
    // Inverted to match Restricted: a restriction in force is stored as state 0.
    for (int i = 0; i < 9; ++i)
        set(kRealismPage, 1 + i, realism[i] ? 0 : 1);
    const float volumes[3] = { o.effectsVolume, o.voiceVolume, o.musicVolume };
    for (int i = 0; i < 3; ++i) {
        float v = volumes[i] * 100.0f;
        // Limited before the cast, which then drops the fraction: 0.555 is stored as 55.
        v = v < -100.0f ? -100.0f : v > 100.0f ? 100.0f : v;
        OptionsScreen(kAudioPage).elements[1 + i].handlerData[0] = static_cast<int32_t>(v);
    }
}

// Control c supplies bit c - 1, and only state 1 sets it. Controls 1 and 3 alone give 5. A set bit
// therefore means the restriction is off.
uint32_t GetRealismBits()
{
    uint32_t mask = 0;
    for (int c = 1; c <= 11; ++c) {
        if (State(kRealismPage, c) == 1)
            mask |= 1u << (c - 1);
    }
    return mask;
}

// Overwrites all eleven controls, including the two that are not realism choices, so a caller
// holding only the nine must merge in the current bits first. The settings record is not touched.
void SetRealismBits(uint32_t mask)
{
    for (int c = 1; c <= 11; ++c)
        OptionsScreen(kRealismPage).elements[c].state = (mask >> (c - 1)) & 1u;
}

void SendRealismSettings()
{
    // Without either hook nothing is sent; the mask strips bits 9 and 10.
    if (hooks.multiplayerRole && hooks.multiplayerRole() == 1 && hooks.sendRealism)
        hooks.sendRealism(GetRealismBits() & kRealismChoiceBits);
}

void ReceiveRealismSettings(uint32_t mask)
{
    // With no role hook this machine counts as not hosting and accepts the mask.
    if (hooks.multiplayerRole && hooks.multiplayerRole() == 1)
        return;
    // The host's nine choices; the joiner's own preset selector and OK button stay as they are.
    SetRealismBits((GetRealismBits() & ~kRealismChoiceBits) | (mask & kRealismChoiceBits));
    WriteOptionsFile();
}

bool ReceiveRealismMessage(const uint8_t* message, size_t size)
{
    // Requires exactly 8 bytes and type 113; bytes 1 to 3 are not examined.
    if (!message || size != 8 || message[0] != 113)
        return false;
    // Assembled byte by byte, lowest first, so neither alignment nor the machine's byte order
    // matters: 05 01 00 00 gives 0x105.
    const uint32_t mask = static_cast<uint32_t>(message[4]) | static_cast<uint32_t>(message[5]) << 8
        | static_cast<uint32_t>(message[6]) << 16 | static_cast<uint32_t>(message[7]) << 24;
    ReceiveRealismSettings(mask);
    // True means the message was recognised, even when this machine hosts and ignored the mask.
    return true;
}

} // namespace options
