#pragma once
// The game's sounds by id: the 82-row sound table, the calls that play them
// (placed battle sounds, menu clicks, radio voices) and the start and end of
// the sound system. All of it is silent while the system is not ready.

#include "platform/sound/SoundSystem.h"

#include <vector>

class SoundTable {
public:
    static constexpr int kCapacity = 100;
    SoundTable();
    // The row of an id, or null for an id outside 0..count-1.
    const platform::sound::SoundEntry* GetEntry(int id) const;
    int Count() const { return count; }
    const std::vector<platform::sound::SoundEntry>& Entries() const { return entries; }

private:
    std::vector<platform::sound::SoundEntry> entries;
    int count = 0;
};

const SoundTable& GetSoundTable();

// Sound ids the callers name.
enum SoundId {
    kSoundMusic = 0,
    kSoundSplash = 11,
    kSoundMenuSelect = 15,
    kSoundRazz = 16,
    kSoundHiLite = 17,
    kSoundWater = 18,
    kSoundFirstVoice = 20,
    kSoundEngine = 68,
    kSoundSmallEngine = 69,
    kSoundFirstFire = 70,
};

// Starts the sound system on the default device (silent without one).
bool InitSound(bool soundOn);
void ShutdownSound();
// The frame's reaping; the battle's pause and run-to-end reach the upkeep here.
void ReapSounds(bool battlePaused, bool runningToEnd);

// The three volume preferences (0..1) of the options; the upkeep applies them within 250 ms.
void SetSoundVolumes(float effects, float voice, float music);

// Where the player hears from: the eye of the 3D view, its front and top, its velocity in
// metres a second. Taken at the next reaping.
void SetSoundListener(const Vec3& position, const Vec3& front, const Vec3& top, const Vec3& velocity);

// -1 when nothing plays (sound off, no device, the battle run to its end), else 0.
int PlaySoundAt(int id, int ignored, float x, float y, float z);
// Starts a sound its owner follows and ends: its serial, or -1.
int StartSound(int id, float x, float y, float z);
// Moves a followed sound; false once it has ended (or never started).
bool MoveSound(int serial, float x, float y, float z);
// Ends a followed sound at the next reaping.
void EndSound(int serial);
// Stops a sound; the upkeep then finds it silent and ends it.
void StopSound(int serial);
void StopAllSounds();

// A screen's answer to a click: the selection click, or the razz of a refusal.
void PlayMenuSelectSound();
void PlayRazzSound();
void PlayHiLiteSound();

// Speaks the report of message id about a ship in the navy's voice (0 USN,
// 1 RN, 2 KM, 3 IJN); onPlayerSide says whose ship the report is about.
void PlayRadioMessage(int messageId, int navy, bool onPlayerSide);
// The voice a message speaks (0..11), or -1.
int RadioVoiceOf(int messageId);
