/*
 * Plays a table of wave files through OpenAL, static ones from buffers loaded at Init and streamed
 * ones from two one-second buffers that are refilled as they drain. CreateSound builds a sound and
 * puts it in pending; TimerPass, which the upkeep thread runs, moves it to active, handles pausing
 * and refills, and marks it finished; ReapSounds then frees it. Both lists are guarded by
 * soundLock, and the two passes skip their turn rather than wait for it. Callers hold serial
 * numbers, not pointers, as a sound can be freed between two calls.
 */
#include "platform/sound/SoundSystem.h"

#include "platform/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform::sound {

namespace {

// How fast placed sounds fade. In OpenAL's inverse distance model, a minimum distance of 10 and a
// listener 30 away give 10 / (10 + 1.5 * 20) = 0.25; a factor of 1 would give 0.33.
constexpr float kRolloff = 1.5f;

ALCdevice* Device(void* p)
{
    return static_cast<ALCdevice*>(p);
}

// Anything other than one channel counts as stereo, and anything other than 8 bits as 16.
ALenum AlFormat(const WaveFormat& f)
{
    if (f.channels == 1)
        return f.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return f.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

float HeldVolume(float v)
{
    // A NaN would pass through clamp unchanged and later be converted to an integer, which is
    // undefined, so it counts as silence.
    if (std::isnan(v))
        return 0.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

// The loopback functions belong to an extension and are looked up at run time; null means that the
// OpenAL in use lacks it.
LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen()
{
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

LPALCRENDERSAMPLESSOFT LoopbackRender()
{
    return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

} // namespace

// Maps a volume of 0 to 1 to hundredths of a decibel, -10000 to 0, in whole decibels. Above a
// tenth the range is squeezed into the top fifth: 0.5 becomes 0.5 / 5 + 0.8 = 0.9, then 100 * 90 -
// 10000 = -1000. Lower volumes stay linear, so 0.05 gives -9500.
int VolumeToDecibels(float v)
{
    v = HeldVolume(v);
    // The stored single is compared with the exact tenth, so a preference of 0.1 counts as above it.
    if (static_cast<double>(v) > 0.1)
        v = v / 5.0f + 0.8f;
    return 100 * static_cast<int>(100.0f * v) - 10000;
}

// Amplitude gain is 10 to the power of decibels / 20, and hundredths make that / 2000: -1000 gives
// 10^-0.5, about 0.32. The lowest level is made true silence instead of a tiny gain.
float DecibelsToGain(int hundredths)
{
    if (hundredths <= -10000)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

SoundSystem::SoundSystem() = default;

SoundSystem::~SoundSystem()
{
    Shutdown();
}

// Opens the device and makes its context current. On failure everything opened here is closed
// again and loopback is reset, so Init can be tried once more.
bool SoundSystem::OpenDevice(const SoundConfig& config)
{
    ALCdevice* dev = nullptr;
    std::vector<ALCint> attrs;
    if (config.device == SoundDevice::Loopback) {
        auto open = LoopbackOpen();
        if (!open) {
            DebugOutput("Init_DirectSound() - failed to create DS object.\n");
            return false;
        }
        dev = open(nullptr);
        // Attributes are name and value pairs ended by a single 0. A loopback device needs its
        // sample format stated, and RenderLoopback relies on stereo 16-bit samples.
        attrs = { ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY,
            config.loopbackRate, 0 };
        loopback = true;
    } else {
        dev = alcOpenDevice(nullptr);
        attrs = { ALC_FREQUENCY, 22050, 0 };
    }
    if (!dev) {
        DebugOutput("Init_DirectSound() - failed to create DS object.\n");
        loopback = false;
        return false;
    }
    ALCcontext* ctx = alcCreateContext(dev, attrs.data());
    if (!ctx || !alcMakeContextCurrent(ctx)) {
        DebugOutput("Init_DirectSound() - failed to set coop level.\n");
        if (ctx)
            alcDestroyContext(ctx);
        alcCloseDevice(dev);
        loopback = false;
        return false;
    }
    device = dev;
    context = ctx;
    return true;
}

bool SoundSystem::Init(const std::vector<SoundEntry>& entries, const SoundConfig& config)
{
    DebugOutput("DSINIT: Start\n");
    // A second call changes nothing and returns true. With sound off it returns false and no
    // device is touched.
    if (ready || !config.soundOn || config.device == SoundDevice::None) {
        DebugOutput("DSINIT: Done\n");
        return ready;
    }
    if (!OpenDevice(config))
        return false;
    // Sounds point into this table, so it may be replaced only while none exist; the ready test
    // above sees to that.
    table = entries;
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    listener = ListenerState();
    LoadStaticBuffers();
    shutdownFlag = false;
    // Set before the thread starts, because TimerPass does nothing until ready is true.
    ready = true;
    if (config.startThread)
        timer = std::thread([this] { UpkeepThread(); });
    DebugOutput("DSINIT: Done\n");
    return true;
}

void SoundSystem::LoadStaticBuffers()
{
    // One slot per table entry, at the same position. Streamed entries and files that fail to load
    // keep an empty slot, and BuildStatic refuses those.
    staticBuffers.assign(table.size(), StaticBuffer());
    for (size_t i = 0; i < table.size(); ++i) {
        if (!table[i].streamed)
            CreateStaticBuffer(table[i], staticBuffers[i]);
    }
}

bool SoundSystem::CreateStaticBuffer(const SoundEntry& entry, StaticBuffer& out)
{
    WAVE reader(false);
    if (!reader.OpenFile(entry.path.c_str()))
        return false;
    if (entry.is3D && reader.format.channels != 1)
        DebugPrintf("WARNING: %s is stereo; it cannot be placed\n", entry.path.c_str());
    std::vector<uint8_t> data(reader.DataSize());
    reader.ReadData(static_cast<uint32_t>(data.size()), data.data());
    // A file that ran short while loading would hold silence where sound should be.
    if (reader.moreData == 0) {
        DebugPrintf("WAVE::CreateStaticBuffer() - could not read all of %s\n", entry.path.c_str());
        return false;
    }
    ALuint buffer = 0;
    // Clears an older error, so the test below reports on these calls alone.
    alGetError();
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AlFormat(reader.format), data.data(), static_cast<ALsizei>(data.size()),
        static_cast<ALsizei>(reader.format.samplesPerSec));
    if (alGetError() != AL_NO_ERROR) {
        DebugPrintf("Error creating sound buffer for sound: %s\n", entry.path.c_str());
        alDeleteBuffers(1, &buffer);
        return false;
    }
    out.buffer = buffer;
    out.loaded = true;
    return true;
}

// Runs TimerPass about four times a second. The wait ends early when Shutdown sets the flag and
// notifies.
void SoundSystem::UpkeepThread()
{
    std::unique_lock<std::mutex> wait(timerMutex);
    while (!shutdownFlag) {
        if (timerWake.wait_for(wait, std::chrono::milliseconds(250), [this] { return shutdownFlag.load(); }))
            break;
        // Released during the pass, so Shutdown can take timerMutex and set the flag while sounds
        // are being updated.
        wait.unlock();
        TimerPass();
        wait.lock();
    }
}

bool SoundSystem::TimerPass()
{
    if (shutdownFlag || !ready)
        return false;
    // Gives up when another thread holds the lock. Skipping one pass does no harm, since the
    // stream buffers hold up to two seconds of sound.
    std::unique_lock<std::mutex> lock(soundLock, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    UpdateSounds();
    return true;
}

void SoundSystem::Shutdown()
{
    if (!ready)
        return;
    {
        // The flag is set under the timer's mutex; otherwise it could change between the thread's
        // test and its sleep, and the notification would be lost.
        std::lock_guard<std::mutex> wait(timerMutex);
        shutdownFlag = true;
    }
    timerWake.notify_all();
    // The thread has to be gone before the sounds, the buffers and the context it works with are
    // taken down.
    if (timer.joinable())
        timer.join();
    {
        std::lock_guard<std::mutex> lock(soundLock);
        // Sources go first, here, and the static buffers after them, as OpenAL will not delete a
        // buffer that a source still uses.
        for (auto& s : active)
            FreeSound(*s);
        for (auto& s : pending)
            FreeSound(*s);
        active.clear();
        pending.clear();
    }
    for (StaticBuffer& b : staticBuffers) {
        if (b.loaded)
            alDeleteBuffers(1, &b.buffer);
    }
    staticBuffers.clear();
    // A context must not be current when it is destroyed, and the device can be closed only after
    // its contexts are gone.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context));
    alcCloseDevice(Device(device));
    context = device = nullptr;
    ready = false;
    loopback = false;
}

// A class other than music or voice uses the effects volume.
float SoundSystem::ClassGain(int volumeClass) const
{
    float v = effectsVolume;
    if (volumeClass == kClassMusic)
        v = musicVolume;
    else if (volumeClass == kClassVoice)
        v = voiceVolume;
    return DecibelsToGain(VolumeToDecibels(v));
}

void SoundSystem::ApplyGain(Sound& s)
{
    if (!s.source)
        return;
    alSourcef(s.source, AL_GAIN, s.muted ? 0.0f : ClassGain(s.entry->volumeClass));
}

// Only stores the volumes. Sounds already playing follow when UpdateSounds next applies their
// gain.
void SoundSystem::SetVolumes(float effects, float voice, float music)
{
    effectsVolume = HeldVolume(effects);
    voiceVolume = HeldVolume(voice);
    musicVolume = HeldVolume(music);
}

bool SoundSystem::BuildStreamed(Sound& s)
{
    s.reader = std::make_unique<WAVE>(s.loop);
    if (!s.reader->OpenFile(s.entry->path.c_str()))
        return false;
    const WaveFormat& f = s.reader->format;
    // One second of sound, the size of each of the two buffers.
    s.halfSize = f.avgBytesPerSec;
    alGetError();
    alGenSources(1, &s.source);
    alGenBuffers(2, s.streamBuffers);
    if (alGetError() != AL_NO_ERROR) {
        DebugOutput("Streamed audio: Could not create sound buffer!\n");
        return false;
    }
    // A stream starts with one second of silence, then the file's first second.
    std::vector<uint8_t> half(s.halfSize);
    FillSilence(half.data(), half.size(), f.bitsPerSample);
    alBufferData(s.streamBuffers[0], AlFormat(f), half.data(), static_cast<ALsizei>(half.size()),
        static_cast<ALsizei>(f.samplesPerSec));
    s.reader->ReadData(s.halfSize, half.data());
    // The file fits in its first second, so UpdateStreamed goes straight on to the closing
    // silence.
    if (s.reader->moreData == 0)
        s.sourceEnded = true;
    alBufferData(s.streamBuffers[1], AlFormat(f), half.data(), static_cast<ALsizei>(half.size()),
        static_cast<ALsizei>(f.samplesPerSec));
    alSourceQueueBuffers(s.source, 2, s.streamBuffers);
    if (alGetError() != AL_NO_ERROR) {
        DebugOutput("Update_Streamed() - Lock failed.\n");
        return false;
    }
    return true;
}

bool SoundSystem::BuildStatic(Sound& s)
{
    // The slot is found by the entry's id while LoadStaticBuffers fills slots by position, so an
    // entry's id has to equal its place in the table.
    const StaticBuffer& b = staticBuffers[static_cast<size_t>(s.entry->id)];
    if (!b.loaded) {
        DebugOutput("Sound() - Could not duplicate a buffer.\n");
        return false;
    }
    alGetError();
    alGenSources(1, &s.source);
    if (alGetError() != AL_NO_ERROR) {
        s.source = 0;
        DebugOutput("Sound() - Could not duplicate a buffer.\n");
        return false;
    }
    // The source borrows the shared buffer; several sounds with the same id can play from it at
    // once, and FreeSound leaves it alone.
    alSourcei(s.source, AL_BUFFER, static_cast<ALint>(b.buffer));
    alSourcei(s.source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    return true;
}

// Returns the new sound's serial, or -1 when the system is not ready or the id is outside the
// table. A sound that could not be built still gets a serial: it is listed as finished and reaped
// like the others.
int SoundSystem::CreateSound(int id)
{
    if (!ready || id < 0 || static_cast<size_t>(id) >= table.size()) {
        if (ready)
            DebugOutput("Sound() - Invalid ID.\n");
        return -1;
    }
    // Built whole before it is listed, so the upkeep never sees half a sound.
    auto s = std::make_unique<Sound>();
    s->id = id;
    s->entry = &table[static_cast<size_t>(id)];
    s->streamed = s->entry->streamed;
    s->is3D = s->entry->is3D;
    s->loop = s->entry->loop;
    bool built = s->streamed ? BuildStreamed(*s) : BuildStatic(*s);
    if (built && s->source) {
        if (s->is3D) {
            alSourcei(s->source, AL_SOURCE_RELATIVE, AL_FALSE);
            alSourcef(s->source, AL_REFERENCE_DISTANCE, static_cast<float>(s->entry->minDistance));
            alSourcef(s->source, AL_MAX_DISTANCE, static_cast<float>(s->entry->maxDistance));
            alSourcef(s->source, AL_ROLLOFF_FACTOR, kRolloff);
        } else {
            // A sound without a place sits at the listener itself with no rolloff, so moving the
            // listener does not change its level.
            alSourcei(s->source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(s->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            alSourcef(s->source, AL_ROLLOFF_FACTOR, 0.0f);
        }
        ApplyGain(*s);
        // Created during a battle pause, the sound waits with its flag set, and UpdateSounds
        // starts it when the pause ends.
        if (s->entry->pausable && battlePaused)
            s->paused = true;
        else
            alSourcePlay(s->source);
    } else {
        s->finished = true;
    }

    std::lock_guard<std::mutex> lock(soundLock);
    s->serial = ++serialCounter;
    if (s->entry->volumeClass == kClassVoice && !s->finished) {
        // One voice at a time: the new one cuts the others off; the reaping frees them.
        auto cut = [](Sound& other) {
            if (other.entry->volumeClass == kClassVoice && !other.finished) {
                other.finished = true;
                if (other.source)
                    alSourceStop(other.source);
            }
        };
        for (auto& other : active)
            cut(*other);
        for (auto& other : pending)
            cut(*other);
    }
    int serial = s->serial;
    pending.push_back(std::move(s));
    return serial;
}

int SoundSystem::StartSoundAt(int id, float x, float y, float z)
{
    if (!ready || runningToEnd)
        return -1;
    int serial = CreateSound(id);
    if (serial > 0)
        SetSoundPosition(serial, x, y, z);
    return serial;
}

// Returns 0 once the request is taken, even if the sound could not be created; StartSoundAt gives
// the serial instead.
int SoundSystem::PlaySoundAt(int id, float x, float y, float z)
{
    if (!ready || runningToEnd)
        return -1;
    StartSoundAt(id, x, y, z);
    return 0;
}

// The caller must hold soundLock and must not keep the pointer after releasing it, since
// ReapSounds may free the sound.
Sound* SoundSystem::FindLocked(int serial)
{
    if (serial < 0)
        return nullptr;
    for (auto& s : active) {
        if (s->serial == serial)
            return s.get();
    }
    for (auto& s : pending) {
        if (s->serial == serial)
            return s.get();
    }
    return nullptr;
}

// Looks in active alone: a new sound is reported from the first UpdateSounds pass after its
// creation until it is marked finished.
bool SoundSystem::FindSound(int serial)
{
    if (serial < 0)
        return false;
    std::lock_guard<std::mutex> lock(soundLock);
    for (auto& s : active) {
        if (s->serial == serial)
            return !s->finished;
    }
    return false;
}

void SoundSystem::StopSound(int serial)
{
    std::lock_guard<std::mutex> lock(soundLock);
    Sound* s = FindLocked(serial);
    if (s && s->source) {
        // Tells a wanted stop from a stream that ran dry. Without the flag, UpdateStreamed would
        // start the source again.
        s->stopRequested = true;
        alSourceStop(s->source);
    }
}

// Marks the sound without touching its source; it can still be heard until ReapSounds frees it.
void SoundSystem::EndSound(int serial)
{
    std::lock_guard<std::mutex> lock(soundLock);
    if (Sound* s = FindLocked(serial))
        s->finished = true;
}

void SoundSystem::SetSoundPosition(int serial, float x, float y, float z)
{
    std::lock_guard<std::mutex> lock(soundLock);
    Sound* s = FindLocked(serial);
    if (!s || !s->is3D || !s->source)
        return;
    // Kept in the game's own axes, because ReapSounds measures the distance to the listener with
    // it.
    s->position = { x, y, z };
    // Our world is left-handed (heading 0 is +z); OpenAL's is right-handed.
    alSource3f(s->source, AL_POSITION, x, y, -z);
}

void SoundSystem::SetSoundBounds(int serial, float minDistance, float maxDistance)
{
    std::lock_guard<std::mutex> lock(soundLock);
    Sound* s = FindLocked(serial);
    if (!s || !s->is3D || !s->source)
        return;
    alSourcef(s->source, AL_REFERENCE_DISTANCE, minDistance);
    alSourcef(s->source, AL_MAX_DISTANCE, maxDistance);
}

// Marks sounds finished as well as stopping them, so the next reaping can free them without an
// update pass in between.
void SoundSystem::StopAllSounds()
{
    std::lock_guard<std::mutex> lock(soundLock);
    for (auto* list : { &active, &pending }) {
        for (auto& s : *list) {
            if (s->source) {
                s->stopRequested = true;
                alSourceStop(s->source);
            }
            s->finished = true;
        }
    }
}

// The listener calls only note the new values; ReapSounds hands them to OpenAL together. They take
// no lock, so they belong on the thread that calls ReapSounds.
void SoundSystem::SetListenerPosition(const Vec3& position)
{
    if (!ready)
        return;
    listener.position = position;
    listener.dirty = true;
}

void SoundSystem::SetListenerOrientation(const Vec3& front, const Vec3& top)
{
    if (!ready)
        return;
    listener.front = front;
    listener.top = top;
    listener.dirty = true;
}

void SoundSystem::SetListenerVelocity(const Vec3& velocity)
{
    if (!ready)
        return;
    listener.velocity = velocity;
    listener.dirty = true;
}

// Refills the buffers that have been played. At the end of the file one more buffer of silence is
// queued, and the sound is finished when the next buffer comes back. With A playing and B holding
// the last data, A returns and is queued again with silence; when B returns, the data has been
// heard to its end.
void SoundSystem::UpdateStreamed(Sound& s)
{
    if (!s.source || !s.reader)
        return;
    ALint processed = 0;
    alGetSourcei(s.source, AL_BUFFERS_PROCESSED, &processed);
    std::vector<uint8_t> half;
    const WaveFormat& f = s.reader->format;
    for (; processed > 0; --processed) {
        ALuint b = 0;
        alSourceUnqueueBuffers(s.source, 1, &b);
        if (s.silenceWritten) {
            s.finished = true;
            continue;
        }
        half.resize(s.halfSize);
        if (s.sourceEnded) {
            FillSilence(half.data(), half.size(), f.bitsPerSample);
            s.silenceWritten = true;
        } else {
            s.reader->ReadData(s.halfSize, half.data());
            if (s.reader->moreData == 0)
                s.sourceEnded = true;
        }
        alBufferData(
            b, AlFormat(f), half.data(), static_cast<ALsizei>(half.size()), static_cast<ALsizei>(f.samplesPerSec));
        alSourceQueueBuffers(s.source, 1, &b);
    }
    // A stream starved by a late pass picks up again rather than ending early.
    ALint state = 0;
    alGetSourcei(s.source, AL_SOURCE_STATE, &state);
    ALint queued = 0;
    alGetSourcei(s.source, AL_BUFFERS_QUEUED, &queued);
    if (!s.finished && !s.paused && !s.stopRequested && state == AL_STOPPED && queued > 0)
        alSourcePlay(s.source);
}

// Takes no lock itself; TimerPass holds soundLock around it. The first loop settles pausing and
// finds the sounds that have ended, the second applies gains and refills streams for those still
// alive.
void SoundSystem::UpdateSounds()
{
    if (!ready)
        return;
    for (auto& s : pending)
        active.push_back(std::move(s));
    pending.clear();
    bool paused = battlePaused;
    for (auto& s : active) {
        if (!s->source)
            continue;
        if (!s->finished && s->entry->pausable) {
            if (paused && !s->paused) {
                alSourcePause(s->source);
                s->paused = true;
            } else if (!paused && s->paused) {
                s->paused = false;
                alSourcePlay(s->source);
            }
        }
        // A paused source is not playing either and would be taken for an ended one below.
        if (s->paused)
            continue;
        ALint state = 0;
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        bool silent = state != AL_PLAYING;
        // A silent static sound has ended. A silent stream may just have run dry, so it ends here
        // only on request and otherwise through UpdateStreamed.
        if (silent && (!s->streamed || s->stopRequested))
            s->finished = true;
    }
    for (auto& s : active) {
        if (s->finished)
            continue;
        ApplyGain(*s);
        if (s->streamed)
            UpdateStreamed(*s);
    }
}

void SoundSystem::FreeSound(Sound& s)
{
    if (s.source) {
        alSourceStop(s.source);
        // Detaches the buffers or the queue from the source, without which the stream buffers
        // below could not be deleted.
        alSourcei(s.source, AL_BUFFER, 0);
        alDeleteSources(1, &s.source);
        s.source = 0;
    }
    if (s.streamBuffers[0]) {
        alDeleteBuffers(2, s.streamBuffers);
        s.streamBuffers[0] = s.streamBuffers[1] = 0;
    }
    if (s.reader && s.reader->file)
        s.reader->CloseFile();
    s.reader.reset();
}

// Applies the listener, mutes sounds out of range and frees the finished ones. False means not
// ready, or that the lock was taken and the sounds wait for the next call; the listener has been
// applied by then.
bool SoundSystem::ReapSounds()
{
    if (!ready)
        return false;
    if (listener.dirty) {
        alListener3f(AL_POSITION, listener.position.x, listener.position.y, -listener.position.z);
        // OpenAL wants the front vector followed by the top vector; z is negated as for positions.
        ALfloat orientation[6] = { listener.front.x, listener.front.y, -listener.front.z, listener.top.x,
            listener.top.y, -listener.top.z };
        alListenerfv(AL_ORIENTATION, orientation);
        alListener3f(AL_VELOCITY, listener.velocity.x, listener.velocity.y, -listener.velocity.z);
        listener.dirty = false;
    }
    std::unique_lock<std::mutex> lock(soundLock, std::try_to_lock);
    if (!lock.owns_lock())
        return false;
    // OpenAL keeps a sound past its maximum distance at the clamped level; ours fall silent there.
    for (auto& s : active) {
        if (s->finished || !s->is3D)
            continue;
        float dx = s->position.x - listener.position.x;
        float dy = s->position.y - listener.position.y;
        float dz = s->position.z - listener.position.z;
        // Squares are compared to avoid a root. With a maximum of 100, offsets of 60 and 80 give
        // exactly 10000, which is still heard.
        bool beyond = dx * dx + dy * dy + dz * dz
            > static_cast<float>(s->entry->maxDistance) * static_cast<float>(s->entry->maxDistance);
        if (beyond != s->muted) {
            s->muted = beyond;
            ApplyGain(*s);
        }
    }
    // Moves the finished sounds to the end so they can be erased in one go; the order of the
    // others is not kept.
    auto done = std::partition(active.begin(), active.end(), [](const auto& s) { return !s->finished; });
    for (auto it = done; it != active.end(); ++it)
        FreeSound(**it);
    active.erase(done, active.end());
    return true;
}

// Mixes the given number of frames into out. A loopback device has no clock of its own, so sounds
// advance only by what is rendered here.
bool SoundSystem::RenderLoopback(int frames, RenderedFrames& out)
{
    if (!ready || !loopback || frames <= 0)
        return false;
    auto render = LoopbackRender();
    if (!render)
        return false;
    // Two samples per frame, matching the stereo format asked for in OpenDevice.
    out.samples.assign(static_cast<size_t>(frames) * 2, 0);
    render(Device(device), out.samples.data(), frames);
    return true;
}

size_t SoundSystem::PendingCount()
{
    std::lock_guard<std::mutex> lock(soundLock);
    return pending.size();
}

int SoundSystem::LastSerial()
{
    std::lock_guard<std::mutex> lock(soundLock);
    return serialCounter;
}

size_t SoundSystem::ActiveCount()
{
    std::lock_guard<std::mutex> lock(soundLock);
    return active.size();
}

// Copies the state field by field, because the stream reader has a single owner. The copied source
// is just a number; it may be freed at any time after the lock is released.
bool SoundSystem::PeekSound(int serial, Sound& copy)
{
    std::lock_guard<std::mutex> lock(soundLock);
    Sound* s = FindLocked(serial);
    if (!s)
        return false;
    copy.id = s->id;
    copy.serial = s->serial;
    copy.streamed = s->streamed;
    copy.is3D = s->is3D;
    copy.loop = s->loop;
    copy.source = s->source;
    copy.halfSize = s->halfSize;
    copy.finished = s->finished;
    copy.sourceEnded = s->sourceEnded;
    copy.silenceWritten = s->silenceWritten;
    copy.paused = s->paused;
    copy.stopRequested = s->stopRequested;
    copy.muted = s->muted;
    copy.position = s->position;
    copy.entry = s->entry;
    return true;
}

SoundSystem& Sounds()
{
    // Built on first use and destroyed at program exit, where the destructor shuts the sound down
    // if that has not been done.
    static SoundSystem system;
    return system;
}

} // namespace platform::sound
