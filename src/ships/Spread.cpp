/*
 * Keeps the torpedo spreads in a linked list and works out the fan that each one covers on the
 * water. While a spread is unfired, each update moves it with its ship and aims it again at the
 * first mount's target. Firing fixes origin and headings, and from then on the near edge of the
 * fan moves out with the elapsed time until the run is over. A discarded spread is unlinked and
 * deleted by a later UpdateAll. Fired spreads can be saved and restored, with their mounts stored
 * as ship and mount numbers.
 */
#include "ships/Spread.h"

#include "base/SaneReals.h"
#include "base/SavedSections.h"
#include "base/Units.h"
#include "base/Utilities.h"
#include "platform/Log.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"
#include "ships/Torpedo.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {

// The list owns its spreads: UpdateAll deletes the discarded ones and DestroyAll the rest.
Spread* listHead = nullptr;
// Goes up with each DestroyAll, so code that holds a Spread pointer can compare values to learn
// that the whole list was freed. The removal of a single spread does not change it.
uint32_t generation = 0;

constexpr float kFanHeight = 3.0f;
constexpr float kTextureScale = 500.0f;
constexpr int kMaxSavedSpreads = kSides * kShipsPerSide * kTorpedoMounts;

// Heading 0 points along +z and heading 90 along +x.
Vec3 Direction(float heading)
{
    double h = heading * kPiDouble / 180.0;
    return Vec3 { static_cast<float>(std::sin(h)), 0.0f, static_cast<float>(std::cos(h)) };
}

// The height is fixed at kFanHeight and the origin's own height is ignored, so the fan lies flat.
Vec3 Corner(const Vec3& origin, const Vec3& dir, float distance)
{
    return Vec3 { origin.x + dir.x * distance, kFanHeight, origin.z + dir.z * distance };
}

} // namespace

float AverageHeadings(float a, float b)
{
    return NormalizeAngleFloat(a + (b - a) / 2.0f);
}

// The spread returned is already linked into the list, which will delete it, so the caller must
// not. Null means that memory ran out or that Start refused.
Spread* Spread::Create(bool scene)
{
    Spread* s = new (std::nothrow) Spread();
    if (!s) {
        platform::DebugPrintf("Spread::Create() - out of memory\n");
        return nullptr;
    }
    if (!s->Start(scene)) {
        delete s;
        return nullptr;
    }
    return s;
}

bool Spread::Start(bool scene)
{
    timeToTarget = -1.0f;
    inScene = scene ? 1 : 0;
    fired = 0;
    discarded = 0;
    position = Vec3 {};
    centreHeading = 0.0f;
    runTime = 0.0f;
    elapsed = -1.0f;
    nearDistance = 0.0f;
    fanRange = 0.0f;
    fanSpeed = 0.0f;
    mountCount = 0;
    tubeCount = 0;
    memset(mounts, 0, sizeof mounts);
    memset(mountCentres, 0, sizeof mountCentres);
    memset(tubeHeadings, 0, sizeof tubeHeadings);
    // Linking a spread that is already in the list would close it into a loop, and every walk over
    // it would run without end.
    for (Spread* s = listHead; s; s = s->next) {
        if (s == this) {
            platform::DebugPrintf("Spread::Start() - spread already started\n");
            return false;
        }
    }
    next = listHead;
    listHead = this;
    return true;
}

Spread* Spread::First()
{
    return listHead;
}

int Spread::GetTubeHeadings(const Ship* target, float* out) const
{
    // The caller's array must have room for kSpreadTubes values, because all of it is cleared even
    // when the spread has few tubes or no target.
    memset(out, 0, sizeof(float) * kSpreadTubes);
    if (mountCount < 1 || !mounts[0] || !target)
        return 0;
    float lead = mounts[0]->GetLeadAngle(target);
    int n = tubeCount;
    float offset = mounts[0]->GetTubeOffsetAngle(target, n);
    // The tubes are spaced evenly around the lead angle, using the first mount's figures for the
    // whole spread. With 5 tubes, an offset of 2 and a lead of 90, the first tube points to 86 and
    // the last to 94.
    float first = lead - (n - 1) / 2.0f * offset;
    for (int i = 0; i < n && i < kSpreadTubes; ++i)
        out[i] = NormalizeAngleFloat(first + i * offset);
    return n;
}

// Tube headings are stored one mount after another in mount order: with mounts of 4 and 3 tubes,
// the first owns entries 0 to 3 and the second 4 to 6. Fire cuts the array the same way. Without a
// target all headings are 0.
void Spread::Aim(const Ship* target)
{
    GetTubeHeadings(target, tubeHeadings);
    int start = 0;
    for (int k = 0; k < mountCount; ++k) {
        int tubes = mounts[k]->tubeCount;
        mountCentres[k] = tubes > 0 ? AverageHeadings(tubeHeadings[start], tubeHeadings[start + tubes - 1]) : 0.0f;
        start += tubes;
    }
    centreHeading = tubeCount > 0 ? AverageHeadings(tubeHeadings[0], tubeHeadings[tubeCount - 1]) : 0.0f;
}

// The longest range and the highest speed are found separately and may come from different mounts:
// 8000 m from one and 20 m/s from another give a run time of 400 s. Without mounts all three
// values are 0.
void Spread::MeasureRun()
{
    fanRange = 0.0f;
    fanSpeed = 0.0f;
    for (int k = 0; k < mountCount; ++k) {
        const TorpedoMount* m = mounts[k];
        int s = m->SpeedSetting();
        fanRange = std::fmax(fanRange, m->ranges[s] * kMetresPerYard);
        fanSpeed = std::fmax(fanSpeed, m->speeds[s] * kKnotsToMs);
    }
    runTime = fanSpeed > 0.0f ? fanRange / fanSpeed : 0.0f;
}

bool Spread::AddMount(TorpedoMount* m)
{
    if (!m)
        return false;
    // Both limits are tested before anything changes, so a refused mount leaves the spread as it
    // was. The log text repeats the limits as numbers.
    if (mountCount >= kSpreadMounts || tubeCount + m->tubeCount > kSpreadTubes) {
        platform::DebugPrintf("Spread::AddMount() - a spread holds at most 4 mounts and 128 tubes\n");
        return false;
    }
    mounts[mountCount++] = m;
    tubeCount += m->tubeCount;
    // The new mount's target is used for this aim. The next Update of an unfired spread aims at
    // the first mount's target again.
    Aim(m->target);
    int s = m->SpeedSetting();
    // Adding a mount can only raise the two maxima, so comparing with the new one is enough.
    fanRange = std::fmax(fanRange, m->ranges[s] * kMetresPerYard);
    fanSpeed = std::fmax(fanSpeed, m->speeds[s] * kKnotsToMs);
    runTime = fanSpeed > 0.0f ? fanRange / fanSpeed : 0.0f;
    return true;
}

void Spread::RemoveMount(TorpedoMount* m)
{
    for (int k = 0; k < mountCount; ++k) {
        if (mounts[k] != m)
            continue;
        tubeCount -= m->tubeCount;
        // The last mount fills the gap, which changes the mount order, so Aim has to share out the
        // headings anew. If the first mount leaves, the one that takes its place supplies the
        // target.
        mounts[k] = mounts[mountCount - 1];
        mounts[--mountCount] = nullptr;
        if (mountCount > 0)
            Aim(mounts[0]->target);
        // The mount that left may have held the longest range or the highest speed, so the maxima
        // are found again from those that remain.
        MeasureRun();
        return;
    }
}

// Uses the headings of the latest Aim without aiming again, and hands each mount the start of its
// own stretch of the array. Setting elapsed to 0 starts the run that Update counts.
void Spread::Fire()
{
    int start = 0;
    for (int k = 0; k < mountCount; ++k) {
        mounts[k]->FireTube(&tubeHeadings[start]);
        start += mounts[k]->tubeCount;
    }
    elapsed = 0.0f;
    fired = 1;
    ReportTorpedoEvent(TorpedoEvent { TorpedoEventKind::SpreadFired, mountCount > 0 ? mounts[0]->ship : nullptr, -1,
        mountCount > 0 ? mounts[0]->target : nullptr, tubeCount, runTime });
}

void Spread::Update(float dt)
{
    if (mountCount < 1 || !mounts[0])
        return;
    TorpedoMount* first = mounts[0];
    // Measured again on each call, because a mount's speed setting selects both its range and its
    // speed.
    MeasureRun();
    if (!fired && first->target) {
        Vec3 m = first->GetWorldPosition();
        Vec3 t = first->target->GetPosition();
        float d = Distance3D(m.x, m.y, m.z, t.x, t.y, t.z);
        // The distance is to where the target is now, not to a meeting point. Once the spread is
        // fired this value is no longer renewed.
        timeToTarget = fanSpeed > 0.0f ? d / fanSpeed : 9999999.0f;
    }
    if (!fired) {
        if (first->ship)
            position = first->ship->GetPosition();
        Aim(first->target);
    } else if (!discarded) {
        elapsed += dt;
        if (elapsed > runTime) {
            // The spread is still used after this call, for the event and for the fan below, so
            // Discard must not free it.
            Discard();
            ReportTorpedoEvent(
                TorpedoEvent { TorpedoEventKind::SpreadEnded, first->ship, -1, first->target, tubeCount, elapsed });
        }
    }
    // With fewer than two tubes both directions stay zero, and all four corners fall on the
    // origin.
    Vec3 left {}, right {};
    if (tubeCount > 1) {
        left = Direction(tubeHeadings[0]);
        right = Direction(tubeHeadings[tubeCount - 1]);
    }
    // The near edge covers the same share of the range as the time does of the run: 100 s into a
    // 400 s run of 8000 m it stands at 2000 m. Before firing it is 0, so the fan is a triangle
    // with its tip at the origin.
    nearDistance = (fired && runTime > 0.0f ? elapsed / runTime : 0.0f) * fanRange;
    // The corners go round the outline: far first, far last, near last, near first. GetFanPoints
    // depends on this order.
    corners[0] = Corner(position, left, fanRange);
    corners[1] = Corner(position, right, fanRange);
    corners[2] = Corner(position, right, nearDistance);
    corners[3] = Corner(position, left, nearDistance);
    for (int i = 0; i < 4; ++i) {
        SpreadVertex& v = vertices[i];
        v.x = corners[i].x;
        v.y = corners[i].y;
        v.z = corners[i].z;
        v.nx = 0.0f;
        v.ny = 1.0f;
        v.nz = 0.0f;
        // The texture repeats every 500 m, measured from corner 0, so u and v can be negative.
        v.u = (v.x - corners[0].x) / kTextureScale;
        v.v = (v.z - corners[0].z) / kTextureScale;
    }
}

// Gives the points as the last Update or a restored record left them. A caller passes null for
// those it does not want.
void Spread::GetFanPoints(Vec3* origin, Vec3* farFirst, Vec3* farLast, Vec3* nearFirst, Vec3* nearLast) const
{
    if (origin)
        *origin = position;
    if (farFirst)
        *farFirst = corners[0];
    if (farLast)
        *farLast = corners[1];
    if (nearLast)
        *nearLast = corners[2];
    if (nearFirst)
        *nearFirst = corners[3];
}

// The result is a time, not a fraction: the time to the target scaled by the share of the run that
// is left. With a run of 400 s, 100 s elapsed and 200 s to the target it returns 150.
float Spread::GetRemainingFraction() const
{
    if (fired && runTime > 0.0f)
        return (runTime - elapsed) / runTime * timeToTarget;
    return timeToTarget;
}

void Spread::Release()
{
    inScene = 0;
}

void Spread::UpdateAll(float dt)
{
    // The link points at the pointer that leads to the current spread, so the head is unlinked in
    // the same way as any other. A spread that is discarded during its own Update stays linked
    // until the next pass.
    Spread** link = &listHead;
    while (*link) {
        Spread* s = *link;
        if (!s->discarded) {
            s->Update(dt);
            link = &s->next;
        } else {
            *link = s->next;
            s->Release();
            delete s;
        }
    }
}

uint32_t Spread::Generation()
{
    return generation;
}

void Spread::DestroyAll()
{
    ++generation;
    while (listHead) {
        Spread* s = listHead;
        listHead = s->next;
        s->Release();
        delete s;
    }
}

namespace {

// Spreads that are still being aimed are not kept. The mount test matches the reader, which
// refuses a record with no mounts.
bool Saved(const Spread* s)
{
    return s->fired && !s->discarded && s->mountCount > 0;
}

// Whether the positions, headings, speed and times of a record read from a file are within what a battle can hold.
bool RealsAreSane(const SpreadRecord& r)
{
    // The heading arrays are checked in full, not just up to the counts, because they are copied
    // whole into the spread later.
    float place[] = { r.position[0], r.position[1], r.position[2], r.fanRange, r.nearDistance };
    float timers[] = { r.runTime, r.elapsed };
    if (!AreSaneReals(place, 5, kMaxSaneMetres) || !AreSaneReals(&r.corners[0][0], 12, kMaxSaneMetres)
        || !AreSaneReals(timers, 2, kMaxSaneSeconds) || !IsSaneReal(r.fanSpeed, kMaxSaneSpeed)
        || !IsSaneReal(r.centreHeading, kMaxSaneDegrees)
        || !AreSaneReals(r.mountCentres, kSpreadMounts, kMaxSaneDegrees)
        || !AreSaneReals(r.tubeHeadings, kSpreadTubes, kMaxSaneDegrees))
        return false;
    // The fan's face: positions, normals and texture coordinates, none of them past the position limit.
    for (const SpreadVertex& v : r.vertices) {
        float values[] = { v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v };
        if (!AreSaneReals(values, 8, kMaxSaneMetres))
            return false;
    }
    return true;
}

} // namespace

// The count is written first, so the list is walked twice. Both walks use Saved, which keeps the
// count and the records in step.
bool WriteSpreadSection(FILE* file)
{
    int32_t count = 0;
    for (const Spread* s = listHead; s; s = s->next)
        count += Saved(s) ? 1 : 0;
    if (!PutInt32(file, count)) {
        platform::DebugPrintf("WriteSpreadSection() - write failed\n");
        return false;
    }
    for (const Spread* s = listHead; s; s = s->next) {
        if (!Saved(s))
            continue;
        SpreadRecord r;
        // Clears the unused mount references and any padding, so the file gets no stray memory.
        memset(&r, 0, sizeof r);
        r.fired = 1;
        r.position[0] = s->position.x;
        r.position[1] = s->position.y;
        r.position[2] = s->position.z;
        r.centreHeading = s->centreHeading;
        r.runTime = s->runTime;
        r.elapsed = s->elapsed;
        r.fanSpeed = s->fanSpeed;
        r.inScene = s->inScene;
        r.fanRange = s->fanRange;
        r.nearDistance = s->nearDistance;
        memcpy(r.vertices, s->vertices, sizeof r.vertices);
        for (int i = 0; i < 4; ++i) {
            r.corners[i][0] = s->corners[i].x;
            r.corners[i][1] = s->corners[i].y;
            r.corners[i][2] = s->corners[i].z;
        }
        for (int k = 0; k < s->mountCount; ++k) {
            // Pointers mean nothing in another run, so each mount is stored as its ship's number
            // and its own number on that ship.
            r.mountRefs[k][0] = ShipToIndex(s->mounts[k]->ship);
            r.mountRefs[k][1] = s->mounts[k]->mountNumber;
        }
        memcpy(r.mountCentres, s->mountCentres, sizeof r.mountCentres);
        memcpy(r.tubeHeadings, s->tubeHeadings, sizeof r.tubeHeadings);
        r.mountCount = s->mountCount;
        r.tubeCount = s->tubeCount;
        if (!PutBytes(file, &r, sizeof r)) {
            platform::DebugPrintf("WriteSpreadSection() - write failed\n");
            return false;
        }
    }
    return true;
}

bool ReadSpreadSection(SectionReader& in, const MountFittedInFile& fitted, std::vector<SpreadRecord>& spreads)
{
    int32_t count = 0;
    // Bounding the count by the bytes left keeps the allocation within what the file can fill, and
    // lets the loop take each record without testing the result.
    if (!in.TakeInt(count) || count < 0 || count > kMaxSavedSpreads
        || static_cast<size_t>(count) > in.Left() / sizeof(SpreadRecord))
        return in.Refuse("the spread count is out of range");
    spreads.resize(static_cast<size_t>(count));
    for (SpreadRecord& r : spreads) {
        in.Take(&r, sizeof r);
        if (r.mountCount < 1 || r.mountCount > kSpreadMounts || r.tubeCount < 0 || r.tubeCount > kSpreadTubes)
            return in.Refuse("a spread's mount or tube count is out of range");
        if (!RealsAreSane(r))
            return in.Refuse("a spread's position, heading, speed or time is not a sane number");
        for (int k = 0; k < r.mountCount; ++k) {
            int number = r.mountRefs[k][0], mount = r.mountRefs[k][1];
            if (number < 0 || number >= kSides * kShipsPerSide || mount < 0 || mount >= kTorpedoMounts)
                return in.Refuse("a spread names no torpedo mount");
            // The question goes to the caller's function and not to the battle, so the section can
            // be checked before the ships it names are loaded.
            if (!fitted(number, mount))
                return in.Refuse("a spread names a torpedo mount that is not fitted");
        }
    }
    return true;
}

// The ships must be in place before this is called. If Create fails part of the way through, the
// spreads already made stay in the list and the result is false.
bool ApplySpreadSection(const std::vector<SpreadRecord>& spreads)
{
    // Every mount is found before any spread is made, so a missing one leaves no spread behind.
    std::vector<std::array<TorpedoMount*, kSpreadMounts>> found(spreads.size());
    for (size_t n = 0; n < spreads.size(); ++n) {
        const SpreadRecord& r = spreads[n];
        found[n].fill(nullptr);
        for (int k = 0; k < r.mountCount && k < kSpreadMounts; ++k) {
            Ship* ship = IndexToShip(r.mountRefs[k][0]);
            int number = r.mountRefs[k][1];
            // The ship and its mount are tested again here, this time against the battle itself.
            if (!ship || !ship->inUse || number < 0 || number >= kTorpedoMounts
                || !ship->torpedoMounts[number].present) {
                platform::DebugPrintf(
                    "ApplySpreadSection() - spread %zu names mount %d of ship %d, which is not there\n", n, number,
                    r.mountRefs[k][0]);
                return false;
            }
            found[n][k] = &ship->torpedoMounts[number];
        }
    }
    // Each new spread goes to the head of the list: made last to first, the list keeps the saved order.
    for (size_t n = spreads.size(); n-- > 0;) {
        const SpreadRecord& r = spreads[n];
        // Create resets every field through Start, so the record's values can be copied in only
        // after it.
        Spread* s = Spread::Create(r.inScene != 0);
        if (!s)
            return false;
        s->discarded = 0;
        s->fired = r.fired;
        s->position = Vec3 { r.position[0], r.position[1], r.position[2] };
        s->centreHeading = r.centreHeading;
        s->runTime = r.runTime;
        s->elapsed = r.elapsed;
        s->fanSpeed = r.fanSpeed;
        s->fanRange = r.fanRange;
        s->nearDistance = r.nearDistance;
        memcpy(s->vertices, r.vertices, sizeof r.vertices);
        for (int i = 0; i < 4; ++i)
            s->corners[i] = Vec3 { r.corners[i][0], r.corners[i][1], r.corners[i][2] };
        // All the slots are set, and those beyond the record's mount count get the null that fill
        // put there.
        for (int k = 0; k < kSpreadMounts; ++k)
            s->mounts[k] = found[n][k];
        memcpy(s->mountCentres, r.mountCentres, sizeof r.mountCentres);
        memcpy(s->tubeHeadings, r.tubeHeadings, sizeof r.tubeHeadings);
        s->mountCount = r.mountCount;
        s->tubeCount = r.tubeCount;
    }
    return true;
}
