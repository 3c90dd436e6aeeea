/*
 * Turns moments of the battle into fixed-size records, collects them in a memory buffer and
 * appends a full buffer to the log file. RecordReplayEvent is the way in: it flushes a full
 * buffer, fills the slot at replayCount and then advances the count. The replayRecording flag
 * guards that path, and a failed write clears it. Saving a game flushes the buffer and packs the
 * log beside the save; loading one unpacks it or may start an empty log. Two functions convert
 * between the battle clock and a single count of seconds.
 */
#include "battle/Replay.h"

#include "base/Compressor.h"
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdio>
#include <string>

uint8_t replayRecording = 0;
int replayCount = 0;

namespace {

ReplayRecord replayBuffer[kReplayBufferRecords];
std::string replayFile = "Replay.dat";
bool recordNewBattles = false;
void (*replayTrace)(const ReplayRecord&) = nullptr;

// Success empties the buffer by resetting replayCount. Failure leaves the count as it is and
// switches recording off, so callers must look at replayRecording before they use another slot.
bool AppendBuffer()
{
    FILE* file = platform::OpenFile(replayFile.c_str(), "ab");
    if (!file) {
        LogError("Can't open file \"Replay.dat\".  Replay data collection and viewing has been disabled.",
            "_TimeToWriteTheReplayFileCheck()");
        replayRecording = 0;
        return false;
    }
    size_t written = fwrite(replayBuffer, sizeof(ReplayRecord), static_cast<size_t>(replayCount), file);
    bool closed = fclose(file) == 0;
    bool ok = written == static_cast<size_t>(replayCount) && closed;
    if (!ok) {
        LogError("Can't write file \"Replay.dat\".  Replay data collection and viewing has been disabled.",
            "_TimeToWriteTheReplayFileCheck()");
        replayRecording = 0;
        return false;
    }
    replayCount = 0;
    return true;
}

} // namespace

const ReplayRecord* BufferedReplayRecords()
{
    return replayBuffer;
}

float GameTimeToSeconds(int year, int month, int day, int hour, int minute, float second)
{
    if (year < 0) {
        const GameWorld& w = World();
        year = w.year;
        month = w.month;
        day = w.day;
        hour = w.hours;
        minute = w.minutes;
        second = w.seconds;
    }
    float t1 = static_cast<float>(minute) * 60.0f + second;
    t1 = static_cast<float>(hour) * 3600.0f + t1;
    // Example: year 1939, month 1, day 2 at 00:01:05 is 34 days and 65 seconds, or 2937665.
    float d = static_cast<float>(day);
    d = static_cast<float>(month) * 32.0f + d;
    d = static_cast<float>(year - 1939) * 384.0f + d;
    return d * 86400.0f + t1;
}

void SecondsToGameTime(float t)
{
    GameWorld& w = World();
    long long s = static_cast<long long>(t);
    long long days = s / 86400;
    long long r = s % 86400;
    w.hours = static_cast<int>(r / 3600);
    r %= 3600;
    w.minutes = static_cast<int>(r / 60);
    w.seconds = static_cast<float>(r % 60) + (t - static_cast<float>(s));
    // Undoes the packing of days: 34 days give year 1939, month 1 and day 2. The round trip holds
    // for months 0 to 11 and days 0 to 31.
    w.year = static_cast<int>(days / 384 + 1939);
    w.month = static_cast<int>((days % 384) / 32);
    w.day = static_cast<int>((days % 384) % 32);
}

// Writes to the slot at replayCount without advancing it, so the caller makes room beforehand and
// counts the record afterwards. The ship must not be null; one without a model is stored at the
// origin with heading 0.
void FillReplayRecord(int type, const Ship* ship)
{
    ReplayRecord& r = replayBuffer[replayCount];
    r.type = static_cast<uint8_t>(type);
    r.extra = 0;
    r.time = GameTimeToSeconds(-1, 0, 0, 0, 0, 0.0f);
    r.side = static_cast<uint8_t>(ship->side);
    r.index = static_cast<uint8_t>(ship->index);
    r.division = static_cast<uint8_t>(ship->division);
    const PartModel* model = ship->GetCurrentLOD();
    if (model && model->PartCount() > 0) {
        r.x = model->RootPosition().x;
        r.z = model->RootPosition().z;
        r.heading = model->PartYaw(0);
    } else {
        r.x = r.z = r.heading = 0.0f;
    }
}

void _TimeToWriteTheReplayFileCheck(bool force)
{
    if (replayCount < kReplayBufferRecords && !force)
        return;
    platform::DebugOutput("Writing replay.dat\n");
    AppendBuffer();
}

void RecordReplayEvent(int type, const Ship* ship, const float* penetration)
{
    if (!replayRecording || type < 0 || type > 8)
        return;
    if (type == REPLAY_SNAPSHOT) {
        const GameWorld& w = World();
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < kShipsPerSide; ++i) {
                const Ship* s = w.ships[side][i];
                if (!s || !s->inUse || (s->state != SHIPSTATE_NORMAL && s->state != SHIPSTATE_SINKING))
                    continue;
                // Checked per ship, because one snapshot can cross the end of the buffer: with
                // 1995 records held, the sixth ship triggers the write.
                _TimeToWriteTheReplayFileCheck(false);
                // A failed write leaves replayCount at 2000, one past the last slot, so filling
                // must stop here.
                if (!replayRecording)
                    return;
                FillReplayRecord(0, s);
                if (replayTrace)
                    replayTrace(replayBuffer[replayCount]);
                replayCount += 1;
            }
        }
        return;
    }
    if (!ship)
        return;
    _TimeToWriteTheReplayFileCheck(false);
    if (!replayRecording)
        return;
    FillReplayRecord(type, ship);
    if (type == REPLAY_SHELL_HIT) {
        // Inches of penetration become three grades: 6.9 gives 0, 7.0 gives 1 and 15.0 gives 2. A
        // null pointer counts as 0.
        float p = penetration ? *penetration : 0.0f;
        replayBuffer[replayCount].extra = p < 7.0f ? 0 : p < 15.0f ? 1 : 2;
    }
    if (replayTrace)
        replayTrace(replayBuffer[replayCount]);
    replayCount += 1;
}

void StopReplayRecording()
{
    // Records still in the buffer are dropped, not written.
    replayCount = 0;
    replayRecording = 0;
}

void SaveReplay(const char* savedGame)
{
    if (!replayRecording)
        return;
    // The packed copy is made from the file, so records still in memory must reach it first.
    AppendBuffer();
    std::string target = std::string(savedGame) + ".rply";
    if (compressor.CompressFile(replayFile.c_str(), target.c_str()) != 0)
        replayRecording = 0;
}

void LoadReplay(const char* savedGame)
{
    // Buffered records belong to the battle being replaced.
    replayCount = 0;
    if (!replayRecording) {
        // A game saved without a log goes on with an empty one.
        if (recordNewBattles)
            StartReplayRecording();
        return;
    }
    platform::RemoveFile(replayFile.c_str());
    std::string source = std::string(savedGame) + ".rply";
    compressor.DecompressFile(source.c_str(), replayFile.c_str());
}

void SetReplayFile(const std::string& path)
{
    replayFile = path;
}

const std::string& ReplayFile()
{
    return replayFile;
}

bool ReplayLogHoldsRecords()
{
    if (replayCount > 0)
        return true;
    FILE* file = platform::OpenFile(replayFile.c_str(), "rb");
    if (!file)
        return false;
    ReplayRecord first;
    // A file shorter than one record counts as empty.
    const bool whole = fread(&first, sizeof first, 1, file) == 1;
    fclose(file);
    return whole;
}

void StartReplayRecording()
{
    replayCount = 0;
    platform::RemoveFile(replayFile.c_str());
    replayRecording = 1;
}

void SetRecordNewBattles(bool record)
{
    recordNewBattles = record;
}

bool RecordsNewBattles()
{
    return recordNewBattles;
}

void SetReplayTrace(void (*trace)(const ReplayRecord& record))
{
    replayTrace = trace;
}
