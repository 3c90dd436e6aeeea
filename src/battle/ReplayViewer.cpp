/*
 * Plays a recorded log back onto the ships and clock of the present battle. Open reads the records
 * that pass its checks into memory; PlayStep then moves the clock and applies what has come due.
 * The member current holds the next record not yet applied, and play, seek and rewind share it.
 * Since records build on one another, Seek and RewindTo reset the ships and apply the log from its
 * start. KeepBattle must run before the first change and RestoreBattle after the last, or the
 * battle keeps the replay's state.
 */
#include "battle/ReplayViewer.h"

#include "base/SaneReals.h"
#include "battle/GameWorld.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

bool Finite(float v)
{
    return std::isfinite(v);
}

Ship* ShipOf(const ReplayRecord& r)
{
    const GameWorld& w = World();
    if (r.side > 1 || r.index >= kShipsPerSide || r.index >= w.shipCount[r.side])
        return nullptr;
    return w.ships[r.side][r.index];
}

// The recorder's calendar starts in 1939; a time past its year 2000 is no battle's.
constexpr float kLatestReplayTime = 61.0f * 384.0f * 86400.0f;

bool IsWhole(const ReplayRecord& r)
{
    return r.type <= 8 && ShipOf(r) && r.time >= 0.0f && r.time <= kLatestReplayTime && IsSaneReal(r.x, kMaxSaneMetres)
        && IsSaneReal(r.z, kMaxSaneMetres) && IsSaneReal(r.heading, kMaxSaneDegrees);
}

} // namespace

// Each text that is not empty takes exactly one string, the ship's name, because PlayStep passes
// the result to snprintf as its format.
const char* ReplayEventFormat(int type)
{
    switch (type) {
    case REPLAY_SHELL_HIT:
        return "%s: Hit by shell";
    case REPLAY_TORPEDO_HIT:
        return "%s: Hit by torpedo";
    case REPLAY_SINKING:
        return "%s";
    case REPLAY_OUT_OF_ACTION:
        return "%s: Out of Action";
    case REPLAY_SUNK:
        return "%s";
    case REPLAY_DETACHED:
        return "%s: Detached";
    case REPLAY_DISENGAGED:
        return "%s: Disengages.";
    default:
        return "";
    }
}

bool ReplayPlayback::Open(const std::string& path)
{
    Close();
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return false;
    ReplayRecord r;
    int bad = 0;
    while (fread(&r, sizeof r, 1, file) == 1) {
        if (IsWhole(r))
            records.push_back(r);
        else
            ++bad;
    }
    // The last, short read has consumed the leftover bytes, so the position equals the file size:
    // 100 bytes are four records and a remainder of 4.
    const bool partial = ftell(file) % static_cast<long>(sizeof(ReplayRecord)) != 0;
    fclose(file);
    skipped = bad + (partial ? 1 : 0);
    if (skipped > 0) {
        char line[120];
        snprintf(line, sizeof line, "Replay: skipped %d bad record(s) of \"%s\"\n", skipped, path.c_str());
        platform::DebugOutput(line);
    }
    if (records.empty())
        return false;
    // Taken from the first and last records in file order; nothing is sorted, so the log must
    // already run forward in time.
    firstTime = records.front().time;
    lastTime = records.back().time;
    Rewind();
    return true;
}

void ReplayPlayback::Close()
{
    records.clear();
    trails.clear();
    std::memset(history, 0, sizeof history);
    nextRecord = 0;
    atEnd = false;
    positioned = false;
    skipped = 0;
    firstTime = lastTime = 0.0f;
}

void ReplayPlayback::KeepBattle()
{
    const GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        keptShips[side].clear();
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            // An empty slot still gets an entry, so that the list index stays equal to the slot
            // number in RestoreBattle.
            KeptShip k {};
            if (s) {
                k.state = s->state;
                k.inUse = s->inUse;
                k.visible = s->visible;
                k.position = s->GetPosition();
                k.heading = s->GetHeading();
            }
            k.visibleToPlayer = w.visibleToPlayer[side][i];
            keptShips[side].push_back(k);
        }
    }
    keptClock[0] = w.year;
    keptClock[1] = w.month;
    keptClock[2] = w.day;
    keptClock[3] = w.hours;
    keptClock[4] = w.minutes;
    keptSeconds = w.seconds;
    kept = true;
}

// Writes back by slot number, so the same ships must still fill the slots. Clearing kept makes a
// second call do nothing.
void ReplayPlayback::RestoreBattle()
{
    if (!kept)
        return;
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (size_t i = 0; i < keptShips[side].size(); ++i) {
            const KeptShip& k = keptShips[side][i];
            Ship* s = w.ships[side][i];
            if (s) {
                s->state = k.state;
                s->inUse = k.inUse;
                s->visible = k.visible;
                s->SetPosition(k.position);
                s->SetHeading(k.heading);
            }
            w.visibleToPlayer[side][i] = k.visibleToPlayer;
        }
    }
    w.year = keptClock[0];
    w.month = keptClock[1];
    w.day = keptClock[2];
    w.hours = keptClock[3];
    w.minutes = keptClock[4];
    w.seconds = keptSeconds;
    kept = false;
}

void ReplayPlayback::Rewind()
{
    nextRecord = 0;
    atEnd = false;
}

bool ReplayPlayback::ReadNext()
{
    // The end is flagged by the read after the last record, not by the last record itself, so that
    // one is still applied. At the end current keeps its old value, which RewindTo relies on.
    if (nextRecord >= records.size()) {
        atEnd = true;
        return false;
    }
    current = records[nextRecord++];
    return true;
}

void ReplayPlayback::ResetView()
{
    positioned = false;
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            if (Ship* s = w.ships[side][i]) {
                s->state = SHIPSTATE_NORMAL;
                s->inUse = 1;
            }
            w.visibleToPlayer[side][i] = 4;
        }
    }
    // Points stamped before the reset belong to a view that is gone.
    trails.clear();
}

void ReplayPlayback::Apply(const ReplayRecord& r, bool clearVisibleWhenSunk)
{
    Ship* s = ShipOf(r);
    if (!s)
        return;
    AddTrailPoint(r);
    if (r.type == REPLAY_SINKING)
        s->state = SHIPSTATE_SINKING;
    else if (r.type == REPLAY_OUT_OF_ACTION)
        s->state = SHIPSTATE_OUT_OF_ACTION;
    else if (r.type == REPLAY_SUNK) {
        s->state = SHIPSTATE_SUNK;
        if (clearVisibleWhenSunk)
            s->visible = 0;
    }
    s->SetPosition(Vec3 { r.x, s->GetPosition().y, r.z });
    s->SetHeading(r.heading);
}

float ReplayPlayback::ClockSeconds() const
{
    return GameTimeToSeconds(-1, 0, 0, 0, 0, 0.0f);
}

void ReplayPlayback::AdvanceClock(float dt)
{
    const float now = ClockSeconds();
    // Holds the clock inside the log: at 1500 with the last time 1600, a step of 300 becomes 100.
    if (now + dt > lastTime)
        dt = lastTime - now;
    if (now + dt < firstTime)
        dt = firstTime - now;
    GameWorld& w = World();
    w.seconds += dt;
    // Whole minutes and hours carried at once: a seek may cross many of them.
    const float carried = std::floor(w.seconds / 60.0f);
    // Rounding down lets a step back borrow: 10:05:30 less 45 seconds gives -15, one minute is
    // borrowed, and the result is 10:04:45.
    w.seconds -= carried * 60.0f;
    if (w.seconds >= 60.0f || w.seconds < 0.0f)
        w.seconds = 0.0f;
    const long long minutes = static_cast<long long>(w.minutes) + static_cast<long long>(carried);
    // Rounds down as well, so minute -1 becomes minute 59 of the hour before; integer division
    // would round towards zero and leave it negative.
    const long long hours = static_cast<long long>(std::floor(static_cast<double>(minutes) / 60.0));
    w.minutes = static_cast<int>(minutes - hours * 60);
    w.hours = static_cast<int>(((w.hours + hours) % 24 + 24) % 24);
}

void ReplayPlayback::PlayStep(float dt)
{
    if (records.empty())
        return;
    if (!positioned) {
        if (!ReadNext())
            return;
        SecondsToGameTime(current.time);
        positioned = true;
    }
    AdvanceClock(dt);
    const float now = ClockSeconds();
    // Once the clock stands at the last time, the records of that time are due
    // too; without this the last events never show and the log never starts over.
    const bool atLast = now >= lastTime;
    // With records at 100, 110 and 120, a clock at 110 applies just the first; the one at 110
    // waits until the clock has passed it.
    while (!atEnd && (current.time < now || atLast)) {
        Apply(current, true);
        char line[kHistoryChars + 1] = "";
        if (current.type != REPLAY_SNAPSHOT) {
            const GameWorld& w = World();
            const Ship* s = ShipOf(current);
            char event[80];
            snprintf(event, sizeof event, ReplayEventFormat(current.type), s ? s->name : "");
            snprintf(line, sizeof line, "%d:%d:%d     %s", w.hours, w.minutes, static_cast<int>(w.seconds), event);
            AddText(line);
        }
        if (onEvent)
            onEvent(current, line);
        ReadNext();
    }
    if (atEnd) {
        Rewind();
        positioned = false;
    }
}

// Ship states cannot be undone record by record, so a move in either direction rebuilds them from
// the start. No event lines are added and onEvent is not called. Records at or after the new time
// wait for PlayStep.
void ReplayPlayback::Seek(float dt)
{
    if (records.empty())
        return;
    Rewind();
    ResetView();
    AdvanceClock(dt);
    const float now = ClockSeconds();
    ReadNext();
    while (!atEnd && current.time < now) {
        Apply(current, true);
        ReadNext();
    }
    positioned = true;
}

void ReplayPlayback::RewindTo(float time)
{
    if (records.empty())
        return;
    Rewind();
    ResetView();
    // With records at 100, 120 and 140, a time of 130 applies two and puts the clock at 140, with
    // that record pending. A time past the end applies all of them and leaves the clock at the
    // last.
    while (ReadNext()) {
        if (current.time >= time)
            break;
        Apply(current, false);
    }
    SecondsToGameTime(current.time);
    atEnd = false;
    positioned = true;
}

void ReplayPlayback::Restart()
{
    Rewind();
    positioned = false;
}

int ReplayPlayback::SliderValue() const
{
    const float duration = Duration();
    if (!(duration > 0.0f))
        return 0;
    const float value = (ClockSeconds() - firstTime) / duration * 100.0f;
    if (!Finite(value) || value < 0.0f)
        return 0;
    return value > 100.0f ? 100 : static_cast<int>(value);
}

void ReplayPlayback::AddText(const char* text)
{
    // Moves lines from the bottom up, so each is copied before it is overwritten; slot 0 then
    // takes the newest.
    for (int i = kHistoryLines - 1; i > 0; --i)
        std::memcpy(history[i], history[i - 1], sizeof history[i]);
    snprintf(history[0], sizeof history[0], "%s", text);
}

const char* ReplayPlayback::HistoryLine(int line) const
{
    return line >= 0 && line < kHistoryLines ? history[line] : "";
}

void ReplayPlayback::AddTrailPoint(const ReplayRecord& r)
{
    const long whole = static_cast<long>(r.time);
    // Keeps points whose whole second divides by 20: 140.7 is kept, 141.0 is not.
    if (whole % 20 != 0)
        return;
    // Stamped with the record's own time, so a seek that re-applies the log
    // rebuilds the same trail instead of piling the whole history onto "now".
    trails.push_front(ReplayTrailPoint { r.time, r.x, r.z, r.side, r.index });
}

float ReplayPlayback::TrailLength() const
{
    return trailState >= 0 && trailState < 4 ? kTrailSeconds[trailState] : 0.0f;
}

void ReplayPlayback::PruneTrails()
{
    const float length = TrailLength();
    const float now = ClockSeconds();
    // With a length of 300 and the clock at 1000, points from after 700 up to 1000 stay. The first
    // test drops points ahead of the clock, as after a step back; a length of 0 removes them all.
    trails.remove_if([&](const ReplayTrailPoint& p) { return !(p.time <= now && p.time + length > now); });
}
