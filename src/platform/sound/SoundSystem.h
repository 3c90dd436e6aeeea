#pragma once
// The sound system: sounds played by table id over OpenAL Soft, short ones
// from a buffer loaded once, music and voices streamed from their files in two
// one-second halves. An upkeep thread (every 250 ms) moves new sounds into
// play, pauses them with the battle, applies the volume preferences and refills
// streams; the main thread reaps finished sounds once a frame. Both passes only
// try the one lock, so neither ever waits for the other.
//
// Without a device (or with sound switched off) the system stays not ready:
// nothing plays and PlaySoundAt returns -1. That is the null back end.

#include "platform/Types.h"
#include "platform/sound/Wave.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform::sound {

enum VolumeClass { kClassMusic = 0, kClassBattle = 1, kClassMenu = 2, kClassVoice = 3 };

// One row of the sound table.
struct SoundEntry {
    std::string path; // game path, relative to the working folder
    int id = 0;
    bool is3D = false;
    bool loop = false;
    bool streamed = false;
    bool pausable = false;
    int minDistance = 0;
    int maxDistance = 0;
    int volumeClass = kClassBattle;
};

enum class SoundDevice {
    Default, // the system's default output; none there means silent
    Loopback, // OpenAL Soft's loopback device: nothing heard, rendered by RenderLoopback
    None,
};

struct SoundConfig {
    bool soundOn = true; // SOUND of the engine settings
    SoundDevice device = SoundDevice::Default;
    bool startThread = true; // tests run the upkeep pass by hand
    int loopbackRate = 22050;
};

// A volume preference (0..1) as hundredths of a decibel: 1 gives 0, 0 gives -10000.
int VolumeToDecibels(float v);
// The OpenAL gain of hundredths of a decibel; -10000 and below is silence.
float DecibelsToGain(int hundredths);

class SoundSystem;

// One playing instance. Every field is guarded by the sound lock; owners reach
// a sound only through its serial.
class Sound {
public:
    int id = 0;
    int serial = 0;
    bool streamed = false;
    bool is3D = false;
    bool loop = false;
    unsigned source = 0;
    unsigned streamBuffers[2] = { 0, 0 };
    std::unique_ptr<WAVE> reader;
    uint32_t halfSize = 0;
    bool finished = false;
    bool sourceEnded = false;
    bool silenceWritten = false;
    bool paused = false;
    bool stopRequested = false;
    bool muted = false;
    Vec3 position;
    const SoundEntry* entry = nullptr;
};

struct RenderedFrames {
    std::vector<int16_t> samples; // interleaved left, right
};

class SoundSystem {
public:
    SoundSystem();
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Opens the device, loads every short sound and starts the upkeep thread.
    // False (and silent from then on) when sound is off or no device opens.
    bool Init(const std::vector<SoundEntry>& table, const SoundConfig& config);
    // Stops the thread (joined, not waited for), then frees every sound and buffer.
    void Shutdown();
    bool Ready() const { return ready; }

    // Creates and starts a sound; its serial, or -1 when nothing plays.
    int CreateSound(int id);
    // -1 while sound is off or not ready, or while the battle runs to its end; else 0.
    int PlaySoundAt(int id, float x, float y, float z);
    // The started sound's serial instead of 0, for owners that follow and end it.
    int StartSoundAt(int id, float x, float y, float z);

    // True while a sound of that serial is active and not finished (one still
    // pending is not found, as with the pointer form).
    bool FindSound(int serial);
    // Stops the sound; the upkeep then finds it silent and finishes it.
    void StopSound(int serial);
    // Marks it finished; the next reaping stops and frees it.
    void EndSound(int serial);
    void SetSoundPosition(int serial, float x, float y, float z);
    void SetSoundBounds(int serial, float minDistance, float maxDistance);
    void StopAllSounds();

    // Listener changes wait for the next ReapSounds.
    void SetListenerPosition(const Vec3& position);
    void SetListenerOrientation(const Vec3& front, const Vec3& top);
    void SetListenerVelocity(const Vec3& velocity);

    // Preferences 0..1 (NaN is taken as 0).
    void SetVolumes(float effects, float voice, float music);
    void SetBattlePaused(bool paused) { battlePaused = paused; }
    void SetRunningToEnd(bool on) { runningToEnd = on; }

    // The upkeep pass (under the lock the caller holds) and its timer step.
    void UpdateSounds();
    bool TimerPass();
    // The main thread's pass: commits the listener, mutes sounds beyond their
    // reach and frees the finished ones. False when the lock was busy.
    bool ReapSounds();

    // Loopback device only: renders frames (stereo 16-bit) of what plays now.
    bool RenderLoopback(int frames, RenderedFrames& out);

    // For tests: counts of the lists, and a look at one sound.
    size_t PendingCount();
    int LastSerial();
    size_t ActiveCount();
    bool PeekSound(int serial, Sound& copy);
    std::mutex& Lock() { return soundLock; }

private:
    struct StaticBuffer {
        unsigned buffer = 0;
        bool loaded = false;
    };
    struct ListenerState {
        Vec3 position;
        Vec3 front { 0.0f, 0.0f, 1.0f };
        Vec3 top { 0.0f, 1.0f, 0.0f };
        Vec3 velocity;
        bool dirty = true;
    };

    bool OpenDevice(const SoundConfig& config);
    void LoadStaticBuffers();
    bool CreateStaticBuffer(const SoundEntry& entry, StaticBuffer& out);
    bool BuildStreamed(Sound& s);
    bool BuildStatic(Sound& s);
    void UpdateStreamed(Sound& s);
    void ApplyGain(Sound& s);
    float ClassGain(int volumeClass) const;
    void FreeSound(Sound& s);
    Sound* FindLocked(int serial);
    void UpkeepThread();

    std::vector<SoundEntry> table;
    std::vector<StaticBuffer> staticBuffers;
    std::vector<std::unique_ptr<Sound>> pending;
    std::vector<std::unique_ptr<Sound>> active;
    int serialCounter = 0;
    std::mutex soundLock;
    std::atomic<bool> shutdownFlag { false };
    std::atomic<bool> battlePaused { false };
    std::atomic<bool> runningToEnd { false };
    std::atomic<float> effectsVolume { 1.0f };
    std::atomic<float> voiceVolume { 1.0f };
    std::atomic<float> musicVolume { 1.0f };
    bool ready = false;
    bool loopback = false;
    void* device = nullptr;
    void* context = nullptr;
    ListenerState listener;
    std::thread timer;
    std::mutex timerMutex;
    std::condition_variable timerWake;
};

// The game's one sound system.
SoundSystem& Sounds();

} // namespace platform::sound
