/*
 * Prints replay events with one shared routine, PrintEvent, which the recorder calls directly and
 * playback reaches through PrintPlayed. FinishRecording belongs after the recorded battle, since
 * it does the last write and unhooks the trace. PlayRecording lays a log over the loaded battle,
 * steps through it, prints the final poses and then restores that battle.
 */
#include "ReplayTrace.h"

#include "battle/GameWorld.h"
#include "battle/Replay.h"
#include "battle/ReplayViewer.h"
#include "ships/Ship.h"

#include <cstdio>

namespace {

void PrintEvent(const ReplayRecord& r)
{
    if (r.type == REPLAY_SNAPSHOT)
        return;
    const Ship* s = World().GetShip(r.side, r.index);
    printf("event %.1f %d %d %d %s\n", static_cast<double>(r.time), r.side, r.index, r.type, s ? s->name : "?");
}

void PrintPlayed(const ReplayRecord& r, const char* line)
{
    PrintEvent(r);
    if (line[0] != '\0')
        printf("history %s\n", line);
}

} // namespace

void StartRecordingTo(const std::string& path)
{
    SetReplayFile(path);
    SetRecordNewBattles(true);
    SetReplayTrace(PrintEvent);
}

void FinishRecording()
{
    if (replayRecording)
        _TimeToWriteTheReplayFileCheck(true);
    SetReplayTrace(nullptr);
}

bool PlayRecording(const std::string& path)
{
    ReplayPlayback playback;
    // Returns before KeepBattle, so a failed open leaves nothing to restore.
    if (!playback.Open(path))
        return false;
    if (playback.SkippedRecords() > 0)
        printf("skipped %d\n", playback.SkippedRecords());
    playback.KeepBattle();
    playback.ResetView();
    playback.onEvent = PrintPlayed;
    // One pass: the step that applies the last record starts the log over.
    const long limit = static_cast<long>(playback.Duration()) + 10;
    playback.PlayStep(0.0f);
    // A duration of 90.6 gives a limit of 100, so at most 101 one-second steps run; losing the
    // position ends the loop sooner.
    for (long i = 0; i <= limit && playback.Positioned(); ++i)
        playback.PlayStep(1.0f);
    const GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            if (!s)
                continue;
            const Vec3 p = s->GetPosition();
            printf("pose %d %d %s %.2f %.2f %.2f %d\n", side, i, s->name, static_cast<double>(p.x),
                static_cast<double>(p.z), static_cast<double>(s->GetHeading()), s->state);
        }
    }
    // Must come after the poses are printed, because they are read from the same world that this
    // puts back.
    playback.RestoreBattle();
    return true;
}
