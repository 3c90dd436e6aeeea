#pragma once
// The replay recorder: 24-byte records of ship positions and events,
// gathered in memory and appended to "Replay.dat" in blocks of 2000.

#include "ships/BattleContext.h"

#include <cstdint>
#include <string>

class Ship;

#pragma pack(push, 1)
struct ReplayRecord {
    uint8_t type;
    uint8_t side;
    uint8_t index;
    uint8_t division;
    float time;
    float x;
    float z;
    float heading;
    int32_t extra;
};
#pragma pack(pop)
static_assert(sizeof(ReplayRecord) == 24);

constexpr int kReplayBufferRecords = 2000;

extern uint8_t replayRecording;
// Records gathered since the last append to "Replay.dat": replayCount of them.
extern int replayCount;
const ReplayRecord* BufferedReplayRecords();

// Seconds on the recorder's calendar of 384-day years and 32-day months; a
// negative year takes all six values from the battle clock.
float GameTimeToSeconds(int year, int month, int day, int hour, int minute, float second);
// Sets the battle clock to a time of that calendar.
void SecondsToGameTime(float seconds);
// Appends records of a type 0..8; the penetration (inches) only for shell hits.
void RecordReplayEvent(int type, const Ship* ship, const float* penetration);
void FillReplayRecord(int type, const Ship* ship);
void _TimeToWriteTheReplayFileCheck(bool force);
void StopReplayRecording();
// Appends the buffer and compresses "Replay.dat" into "<saved game>.rply"; recording stops when that fails.
void SaveReplay(const char* savedGame);
// Replaces "Replay.dat" by the saved game's log when recording was restored on.
void LoadReplay(const char* savedGame);

// Where the recorder writes and the viewer reads: "Replay.dat" in the working folder unless set.
void SetReplayFile(const std::string& path);
const std::string& ReplayFile();
// Records are buffered or written: there is something to play back.
bool ReplayLogHoldsRecords();
// Empties the log and switches recording on (a battle from a scenario, or a saved game that kept no log).
void StartReplayRecording();
// When set, every battle started from a scenario and every loaded game records.
void SetRecordNewBattles(bool record);
bool RecordsNewBattles();
// Called with every record the recorder makes, snapshots included (battlesim's trace).
void SetReplayTrace(void (*trace)(const ReplayRecord& record));
