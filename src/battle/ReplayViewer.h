#pragma once
// Playback of the recorded log: the battle's ships are posed and given the
// states of the records up to the replay clock, event lines are kept for the
// screen and trail points for the map. The screen around it lives in
// battleview/ReplayScreen; this part needs no display.

#include "battle/Replay.h"

#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct ReplayTrailPoint {
    float time; // the record's time on the replay clock
    float x;
    float z;
    uint8_t side;
    uint8_t index;
};

class ReplayPlayback {
public:
    static constexpr int kHistoryLines = 6;
    static constexpr int kHistoryChars = 99;
    // Trail lengths of the pop-up's states 0..3; any other state shows none.
    static constexpr float kTrailSeconds[4] = { 300.0f, 600.0f, 1200.0f, 2700.0f };

    // Reads the whole log. Records that name no ship of this battle, carry an
    // unknown type or a number that is not finite are skipped and counted; a
    // partial last record is dropped. False when no whole record is left.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return !records.empty(); }
    int SkippedRecords() const { return skipped; }
    size_t RecordCount() const { return records.size(); }

    float FirstTime() const { return firstTime; }
    float LastTime() const { return lastTime; }
    float Duration() const { return lastTime - firstTime; }

    // What the viewer changes in the battle (clock, ship states, flags,
    // detection levels, poses) is kept at the start and put back at the end,
    // so the battle under the viewer is the one that was there before.
    void KeepBattle();
    void RestoreBattle();

    // Every ship normal, in use and fully detected; the trails go with the old view.
    void ResetView();
    void AdvanceClock(float dt);
    void PlayStep(float dt);
    void Seek(float dt);
    void RewindTo(float time);
    // Back to before the first record: the next step starts the log over.
    void Restart();
    bool Positioned() const { return positioned; }

    // The slider's 0..100 from the clock; a log of one time reads 0.
    int SliderValue() const;
    float ClockSeconds() const;

    void AddText(const char* text);
    const char* HistoryLine(int line) const;

    int trailState = 0;
    float TrailLength() const;
    void PruneTrails();
    const std::list<ReplayTrailPoint>& Trails() const { return trails; }

    // Called for each record applied by play (not by a seek), with its event line ("" for a snapshot).
    void (*onEvent)(const ReplayRecord& record, const char* line) = nullptr;

private:
    struct KeptShip {
        int32_t state;
        uint8_t inUse;
        uint8_t visible;
        int visibleToPlayer;
        Vec3 position;
        float heading;
    };

    bool ReadNext();
    void Rewind();
    void Apply(const ReplayRecord& record, bool clearVisibleWhenSunk);
    void AddTrailPoint(const ReplayRecord& record);

    std::vector<ReplayRecord> records;
    size_t nextRecord = 0;
    ReplayRecord current {};
    bool atEnd = false;
    bool positioned = false;
    int skipped = 0;
    float firstTime = 0.0f;
    float lastTime = 0.0f;
    char history[kHistoryLines][kHistoryChars + 1] = {};
    std::list<ReplayTrailPoint> trails;

    bool kept = false;
    std::vector<KeptShip> keptShips[2];
    int keptClock[5] = {};
    float keptSeconds = 0.0f;
};
