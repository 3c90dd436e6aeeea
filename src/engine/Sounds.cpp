/*
 * Lists the game's sounds in a fixed table and passes play, move and stop requests on to the sound
 * engine. A sound's id is its row in the table, and InitSound hands all rows to the engine. Radio
 * messages take one more step: the message id picks a voice, and navy and voice together pick the
 * row.
 */
#include "engine/Sounds.h"

#include <cstdio>

using platform::sound::SoundEntry;
using platform::sound::Sounds;

namespace {

constexpr int kMessageCount = 43;
constexpr int kNavies = 4;
constexpr int kVoicesPerNavy = 12;

// Voice spoken for each message id of the message queue; -1 for none.
constexpr int kMessageVoice[kMessageCount] = { 1, 0, 2, 6, 4, 5, 11, -1, 8, 7, 9, 3, 10, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
// Whether a voice is spoken about the player's ships (1) or the enemy's (0).
constexpr int kVoiceForPlayerSide[kVoicesPerNavy] = { 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 0, 1 };

// The order is the navy number and also fixes the order of the voice rows.
const char* const kNavyFolders[kNavies] = { "American", "British", "German", "Japanese" };

} // namespace

// The order of the add calls sets the ids, so a row inserted in the middle shifts all that follow
// it. The voices start at row 20.
SoundTable::SoundTable()
{
    auto add = [this](const std::string& name, bool is3D, bool loop, bool streamed, bool pausable, int minDistance,
                   int maxDistance, int volumeClass) {
        SoundEntry e;
        e.path = "Sfx\\" + name + ".wav";
        // Taken before the push, so the id equals the index of the new row.
        e.id = static_cast<int>(entries.size());
        e.is3D = is3D;
        e.loop = loop;
        e.streamed = streamed;
        e.pausable = pausable;
        e.minDistance = minDistance;
        e.maxDistance = maxDistance;
        e.volumeClass = volumeClass;
        entries.push_back(e);
    };
    add("Music\\Opening", false, true, true, false, 250, 1500, 0);
    // Each step reaches further: the third primary gun has distances 350 and 2900.
    for (int k = 0; k < 5; ++k)
        add("GunFire\\CannonFirePrimary" + std::to_string(k + 1), true, false, false, true, 250 + 50 * k,
            2500 + 200 * k, 1);
    for (int k = 0; k < 5; ++k)
        add("GunFire\\CannonFireSecondary" + std::to_string(k + 1), true, false, false, true, 100 + 5 * k, 700 + 5 * k,
            1);
    // The same file may fill several rows; each has its own id and distances.
    add("Splash", true, false, false, true, 150, 750, 1);
    add("Splash", true, false, false, true, 200, 1000, 1);
    add("Hit1", true, false, false, true, 250, 2000, 1);
    add("TorpedoFire", true, false, false, true, 100, 500, 1);
    add("MenuSounds\\MenuItemSelected", false, false, false, false, 250, 1500, 2);
    add("MenuSounds\\Razz", false, false, false, false, 250, 1500, 2);
    add("MenuSounds\\HiLite", false, false, false, false, 250, 1500, 2);
    add("Water", true, true, false, true, 300, 600, 1);
    add("MenuSounds\\MenuItemSelected", false, false, false, true, 250, 1500, 1);
    // Twelve rows per navy, one navy after another, as PlayRadioMessage reckons: navy 2, voice 6
    // is row 20 + 24 + 6 = 50.
    for (const char* navy : kNavyFolders) {
        for (int v = 1; v <= kVoicesPerNavy; ++v)
            add(std::string("Voices\\") + navy + "\\" + std::to_string(v), false, false, true, false, 50, 300, 3);
    }
    add("Engine1", true, true, false, true, 99, 900, 1);
    add("Engine2", true, true, false, true, 99, 900, 1);
    for (int k = 1; k <= 4; ++k)
        add("Fire" + std::to_string(k), true, true, false, true, 50, 300, 1);
    add("Shell1", true, false, false, true, 200, 600, 1);
    add("Shell2", true, false, false, true, 200, 600, 1);
    for (int k = 2; k <= 4; ++k)
        add("Hit" + std::to_string(k), true, false, false, true, 300, 2000, 1);
    add("Sinking", true, false, false, true, 300, 1000, 1);
    add("MagExp", true, false, false, true, 300, 2000, 1);
    add("Collide", true, false, false, true, 300, 2000, 1);
    count = static_cast<int>(entries.size());
}

// Null for an id outside the table; otherwise the pointer lasts as long as the table does.
const SoundEntry* SoundTable::GetEntry(int id) const
{
    if (id < 0 || id >= count)
        return nullptr;
    return &entries[static_cast<size_t>(id)];
}

const SoundTable& GetSoundTable()
{
    // Built once, on the first call, and kept to the end of the program.
    static const SoundTable table;
    return table;
}

bool InitSound(bool soundOn)
{
    platform::sound::SoundConfig config;
    config.soundOn = soundOn;
    return Sounds().Init(GetSoundTable().Entries(), config);
}

void ShutdownSound()
{
    Sounds().Shutdown();
}

void ReapSounds(bool battlePaused, bool runningToEnd)
{
    // Both flags are handed over before the reap.
    Sounds().SetBattlePaused(battlePaused);
    Sounds().SetRunningToEnd(runningToEnd);
    Sounds().ReapSounds();
}

void SetSoundVolumes(float effects, float voice, float music)
{
    Sounds().SetVolumes(effects, voice, music);
}

void SetSoundListener(const Vec3& position, const Vec3& front, const Vec3& top, const Vec3& velocity)
{
    Sounds().SetListenerPosition(position);
    Sounds().SetListenerOrientation(front, top);
    Sounds().SetListenerVelocity(velocity);
}

// The second argument is ignored; it has no effect on the sound.
int PlaySoundAt(int id, int, float x, float y, float z)
{
    return Sounds().PlaySoundAt(id, x, y, z);
}

int StartSound(int id, float x, float y, float z)
{
    return Sounds().StartSoundAt(id, x, y, z);
}

// True means only that the serial was not negative and the new position was passed on.
bool MoveSound(int serial, float x, float y, float z)
{
    if (serial < 0)
        return false;
    Sounds().SetSoundPosition(serial, x, y, z);
    return true;
}

void EndSound(int serial)
{
    // A negative serial is ignored, so callers may pass one that stands for no sound.
    if (serial >= 0)
        Sounds().EndSound(serial);
}

void StopSound(int serial)
{
    if (serial >= 0)
        Sounds().StopSound(serial);
}

void StopAllSounds()
{
    Sounds().StopAllSounds();
}

void PlayMenuSelectSound()
{
    PlaySoundAt(kSoundMenuSelect, 0, 0.0f, 0.0f, 0.0f);
}

void PlayRazzSound()
{
    PlaySoundAt(kSoundRazz, 0, 0.0f, 0.0f, 0.0f);
}

void PlayHiLiteSound()
{
    PlaySoundAt(kSoundHiLite, 0, 0.0f, 0.0f, 0.0f);
}

// Answers -1 both for an id outside the table and for a message without a voice.
int RadioVoiceOf(int messageId)
{
    if (messageId < 0 || messageId >= kMessageCount)
        return -1;
    return kMessageVoice[messageId];
}

// Speaks a message only if it has a voice, the navy is known and the side fits. Message 3 gives
// voice 6, spoken for the player's side; message 11 gives voice 3, spoken only when onPlayerSide
// is false.
void PlayRadioMessage(int messageId, int navy, bool onPlayerSide)
{
    int v = RadioVoiceOf(messageId);
    if (v < 0)
        return;
    // Only the four navies have voices; any other would reach the engine and fire rows.
    if (navy < 0 || navy >= kNavies)
        return;
    if ((kVoiceForPlayerSide[v] == 1) != onPlayerSide)
        return;
    PlaySoundAt(kSoundFirstVoice + kVoicesPerNavy * navy + v, 0, 0.0f, 0.0f, 0.0f);
}
