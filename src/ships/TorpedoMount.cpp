/*
 * Aims, fires and times a ship's torpedo mounts. Init fits a mount from the class row and the
 * torpedo table; after that Ship::UpdateTorpedoMounts drives Update, which turns the mount to the
 * lead bearing and runs its torpedoes. FireTube asks CanFireAt first, and CanFireAt leaves the
 * speed setting it found on the ship, where GetLeadAngle, GetRunDistance and FireTube read it back
 * through SpeedSetting. Table ranges are yards and torpedo speeds knots, while ship speeds are
 * metres per second. The mounts share one panel record, so the last writer shows.
 */
#include "ships/TorpedoMount.h"

#include "base/Units.h"
#include "base/Utilities.h"
#include "platform/Log.h"
#include "ships/BattleContext.h"
#include "ships/Geometry.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstring>

// The state is reset before the checks, so a mount that fails to fit holds no target and no fired
// salvo. A type missing from the table clears present, which keeps UpdateTorpedoMounts and
// FireTube off the mount.
bool TorpedoMount::Init(Ship* owner, int modelPart, int number)
{
    ship = owner;
    part = modelPart;
    mountNumber = number;
    target = nullptr;
    salvosFired = 0;
    spareSalvos = 0;
    timeToTarget = 0.0f;
    runTimeLeft = 0.0f;
    const ShipClassData& row = owner->ClassData();
    if (number < 0 || number >= 4)
        return false;
    const TorpedoMountClassData& entry = row.torpedoMounts[number];
    memcpy(torpedoType, row.torpedoKey, sizeof torpedoType);
    memcpy(mountName, entry.mountName, sizeof mountName);
    memcpy(mountSide, entry.mountSide, sizeof mountSide);
    // Held within the torpedoes array: 40 tubes in the data become 32, and -1 becomes 0.
    tubeCount = entry.tubes < 0 ? 0 : entry.tubes > kTorpedoesPerMount ? kTorpedoesPerMount : entry.tubes;
    const BattleContext& w = Battle();
    int type = FindTorpedoType(w.torpedoTypes, w.torpedoTypeCount, torpedoType);
    if (type < 0) {
        platform::DebugPrintf("TorpedoMount::Init() - class %s: torpedo type \"%s\" is not in the torpedo table\n",
            row.displayName, torpedoType);
        present = 0;
        return false;
    }
    present = 1;
    const TorpedoData& t = w.torpedoTypes[type];
    memcpy(ranges, t.range, sizeof ranges);
    memcpy(speeds, t.speed, sizeof speeds);
    PartModel& model = *owner->lods[0];
    if (part >= 0 && part < model.PartCount()) {
        if (strcmp(mountSide, "Stbd") == 0)
            model.SetPartYaw(part, 90.0f);
        else if (strcmp(mountSide, "Port") == 0)
            model.SetPartYaw(part, 270.0f);
        else if (strcmp(mountSide, "Center") == 0)
            model.SetPartYaw(part, 0.0f);
    }
    navy = owner->nation;
    for (int i = 0; i < tubeCount; ++i)
        torpedoes[i].Init(this, t.warhead);
    return true;
}

void TorpedoMount::Clear()
{
    present = 0;
    target = nullptr;
}

namespace {

TorpedoPanelValues torpedoPanel;

float Wrap360(float a)
{
    return NormalizeAngleFloat(a);
}

bool IsGone(const Ship* s)
{
    return s->state == SHIPSTATE_SINKING || s->state == SHIPSTATE_SUNK || s->state == SHIPSTATE_DISENGAGED;
}

// Relative bearing b (clockwise from the bow) lies in the mount's arc; a side
// text the game does not know has no arc limit.
bool InArc(const char* side, float b)
{
    // Both limits count as inside. Neither arc comes within 30 degrees of bow or stern, so a
    // bearing of 20 is refused for Stbd, Port and Center alike.
    bool starboard = b >= 30.0f && b <= 150.0f;
    bool port = b >= 210.0f && b <= 330.0f;
    if (strcmp(side, "Stbd") == 0)
        return starboard;
    if (strcmp(side, "Port") == 0)
        return port;
    if (strcmp(side, "Center") == 0)
        return starboard || port;
    return true;
}

float RestingTrain(const char* side)
{
    return strcmp(side, "Port") == 0 ? 270.0f : 90.0f;
}

} // namespace

const TorpedoPanelValues& TorpedoPanel()
{
    return torpedoPanel;
}

int TorpedoMount::SpeedSetting() const
{
    int s = ship ? ship->torpedoSpeed : 0;
    return s < 0 ? 0 : s > 2 ? 2 : s;
}

// Law of sines on the two tracks: the sine of the lead is the target's speed over the torpedo's,
// times the sine of the aspect. For a target at 20 knots, aspect 90 and a torpedo at 40, the ratio
// is 0.5 and the lead 30 degrees; if that target bears 60 from a ship heading 0, the result is 90.
float TorpedoMount::GetLeadAngle(const Ship* aim, bool* reachable) const
{
    if (reachable)
        *reachable = false;
    if (!ship || !aim)
        return 0.0f;
    Vec3 m = GetWorldPosition();
    Vec3 t = aim->GetPosition();
    float aspect = BattleContext::RelativeBearing(t.x, t.y, t.z, aim->GetHeading(), m.x, m.y, m.z);
    double targetKnots = aim->speed * 3600.0 / 1852.0;
    double torpedoKnots = speeds[SpeedSetting()];
    // A setting without speed gets the ratio 2, outside -1..1, so nothing is divided by zero and
    // the target counts as unreachable.
    double ratio = torpedoKnots > 0.0 ? std::sin(aspect * kRadiansPerDegreeDouble) * targetKnots / torpedoKnots : 2.0;
    // Recorded before the ratio is clamped below; asin has no result outside -1..1.
    bool meets = ratio >= -1.0 && ratio <= 1.0;
    if (reachable)
        *reachable = meets;
    // A target that outruns the torpedo at this aspect: lead by the most there is.
    if (ratio > 1.0)
        ratio = 1.0;
    if (ratio < -1.0)
        ratio = -1.0;
    float lead = static_cast<float>(std::asin(ratio) / kRadiansPerDegreeDouble);
    float own = ship->GetHeading();
    float bearing = BattleContext::RelativeBearing(m.x, m.y, m.z, own, t.x, t.y, t.z);
    return Wrap360(Wrap360(own + lead) + bearing);
}

float TorpedoMount::GetRunDistance(const Ship* aim, float heading) const
{
    if (!ship || !aim)
        return kNoIntercept;
    Vec3 o = ship->GetPosition();
    Vec3 p = aim->GetPosition();
    float dx = p.x - o.x, dz = p.z - o.z;
    // g is the bearing of the target; l and t are the torpedo and target courses measured from it.
    // f is the angle at the target and c the one at the meeting point, so the run is range * sin f
    // / sin c. With l 30 and t 90, f is 90 and c is 60, and a range of 6000 yards gives a run of
    // about 6928.
    float g = AngleFromHeading(0.0f, dx, dz);
    float l = Wrap360(heading - g);
    float t = Wrap360(aim->GetHeading() - g);
    float range = std::sqrt(dx * dx + dz * dz) * kYardsPerMetre;
    float f = Wrap360(180.0f - t);
    float c = Wrap360(180.0f - l - f);
    double sinF = std::sin(f * kRadiansPerDegreeDouble);
    double sinC = std::sin(c * kRadiansPerDegreeDouble);
    constexpr double kFlat = 1.0e-4;
    if (std::fabs(sinC) > kFlat)
        return static_cast<float>(sinF * range / sinC);
    if (std::fabs(sinF) > kFlat)
        return kNoIntercept; // parallel tracks
    // Torpedo and target on one line (the target heads straight at or away
    // from the ship): the triangle is flat, so meet by the closing speed.
    double torpedo = speeds[SpeedSetting()] * std::cos(l * kRadiansPerDegreeDouble);
    double target = aim->speed * 3600.0 / 1852.0 * std::cos(t * kRadiansPerDegreeDouble);
    // Target speed away from the ship counts against the torpedo. At 6000 yards, 40 knots after a
    // target fleeing at 20 closes at 20 and runs 12000 yards; against one coming on it closes at
    // 60 and runs 4000.
    double closing = torpedo - target;
    if (!(closing > 1.0e-6) || !(torpedo > 0.0))
        return kNoIntercept;
    return static_cast<float>(range * torpedo / closing);
}

// Writes ship->torpedoSpeed as it goes, since both helpers read the setting from the ship.
// Settings are tried from 0 upward and the first that reaches wins. A mount that has fired is
// refused until salvosFired is 0 again, as Init leaves it.
bool TorpedoMount::CanFireAt(const Ship* aim)
{
    if (salvosFired > 0 || !aim || !ship)
        return false;
    bool inReach = false;
    float h = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (ranges[i] == -1.0f)
            continue;
        ship->torpedoSpeed = i;
        bool meets = false;
        h = GetLeadAngle(aim, &meets);
        if (meets && GetRunDistance(aim, h) < ranges[i]) {
            inReach = true;
            break;
        }
    }
    if (!inReach)
        return false;
    return InArc(mountSide, Wrap360(h - ship->GetHeading()));
}

// headings must hold at least tubeCount angles. CanFireAt stands last in the test because it
// changes the ship's speed setting, and the speed and range below depend on the setting it leaves.
bool TorpedoMount::FireTube(const float* headings)
{
    if (!present || !ship || !headings || salvosFired > spareSalvos || !target || !CanFireAt(target))
        return false;
    ++salvosFired;
    hitsOfLastSalvo = 0;
    torpedoesInLastSalvo = tubeCount;
    int s = SpeedSetting();
    float speedMs = speeds[s] * kKnotsToMs;
    // How long a torpedo can run at this setting: 9000 yards at 40 knots is 8230 metres at 20.6
    // metres per second, about 400 seconds.
    runTimeLeft = speedMs > 0.0f ? ranges[s] * kMetresPerYard / speedMs : 0.0f;
    // The panel and the division AI aim the ship and the mount together; a
    // mount aimed on its own measures to its own target.
    const Ship* measured = ship->torpedoTarget ? ship->torpedoTarget : target;
    Vec3 o = ship->GetPosition();
    Vec3 p = measured->GetPosition();
    int metres = static_cast<int>(Distance3D(o.x, o.y, o.z, p.x, p.y, p.z));
    timeToTarget = speedMs > 0.0f ? metres / speedMs : 0.0f;
    torpedoPanel.rangeMetres = metres;
    torpedoPanel.targetKnots = static_cast<int>(target->speed * kMsToKnots);
    torpedoPanel.fixed = 90;
    Vec3 m = GetWorldPosition();
    Battle().PlaySoundAt(14, 0, m.x, m.y, m.z);
    Vec3 tp = target->GetPosition();
    float dx = tp.x - m.x, dz = tp.z - m.z;
    float horizontal = std::sqrt(dx * dx + dz * dz);
    int level = ship->contactLevel[target->side & 1][Clamp(target->index, 0, kShipsPerSide - 1)];
    for (int i = 0; i < tubeCount; ++i) {
        Torpedo& t = torpedoes[i];
        t.running = 1;
        t.position = Vec3 { m.x, 0.0f, m.z };
        t.heading = headings[i];
        t.target = target;
        t.speed = speedMs;
        t.timeLeft = runTimeLeft;
        t.runTime = 0.0f;
        t.hitLockout = 0.0f;
        t.contactLevelAtFiring = level;
        t.distanceAtFiring = horizontal;
    }
    ReportTorpedoEvent(TorpedoEvent { TorpedoEventKind::Fired, ship, mountNumber, target, tubeCount, runTimeLeft });
    return true;
}

// The spacing is the angle the target's length fills at its range, halved at spread setting 0 and
// doubled at 2. Without a usable range and length it starts from 20 degrees. The whole fan is
// capped at 60: five tubes at 20 would make 100, so the spacing drops to 12.
float TorpedoMount::GetTubeOffsetAngle(const Ship* aim, int tubes) const
{
    float half = 10.0f;
    if (aim) {
        float r = GetHorizontalDistance(aim->GetPosition()) * kYardsPerMetre;
        float h = aim->length * 0.5f;
        if (r > 0.0f && h > 0.0f)
            half = static_cast<float>(std::atan(h / r) / kRadiansPerDegreeDouble);
        else
            platform::DebugPrintf("TorpedoMount::GetTubeOffsetAngle() - Invalid Range or ship length!\n");
    }
    float offset = 2.0f * half;
    int setting = ship ? ship->torpedoSpread : 1;
    if (setting == 0)
        offset *= 0.5f;
    else if (setting == 2)
        offset *= 2.0f;
    if (tubes > 0 && tubes * offset > 60.0f)
        offset = 60.0f / tubes;
    return std::fabs(offset);
}

// A damaged mount or a lost target just drops the aim. The torpedoes are still updated below, so
// those already running carry on.
void TorpedoMount::Update(float dt)
{
    if (!ship)
        return;
    if (status != 0 || (target && IsGone(target)))
        target = nullptr;
    float train = RestingTrain(mountSide);
    if (target) {
        bool meets = false;
        float b = Wrap360(GetLeadAngle(target, &meets) - ship->GetHeading());
        if (meets && InArc(mountSide, b))
            train = b;
        Vec3 o = ship->GetPosition();
        Vec3 p = target->GetPosition();
        torpedoPanel.rangeMetres = static_cast<int>(Distance3D(o.x, o.y, o.z, p.x, p.y, p.z));
        torpedoPanel.targetKnots = static_cast<int>(target->speed * kMsToKnots);
        torpedoPanel.fixed = 90;
    }
    PartModel* model = ship->lods[0];
    if (model && part >= 0 && part < model->PartCount())
        model->SetPartYaw(part, train);
    bool anyRunning = false;
    for (int i = 0; i < tubeCount; ++i) {
        torpedoes[i].Update(dt);
        // Tested after the torpedo's own update, so the mount's timers stop in the same step as
        // its last torpedo.
        anyRunning = anyRunning || (torpedoes[i].running && torpedoes[i].timeLeft > 0.0f);
    }
    if (anyRunning && !Battle().paused) {
        timeToTarget -= dt;
        runTimeLeft -= dt;
    }
}

void Ship::SetTorpedoSpread(int setting)
{
    // Stepping past either end wraps round: 3 becomes 0 and -1 becomes 2.
    torpedoSpread = setting < 0 ? 2 : setting > 2 ? 0 : setting;
}

bool Ship::IsTorpedoMountReady(int n) const
{
    // Arc, reach and spent salvos are not looked at here; CanFireAt decides those.
    return n >= 0 && n < kTorpedoMounts && torpedoMounts[n].present && torpedoMounts[n].target;
}

void Ship::UpdateTorpedoMounts(float dt)
{
    if (torpedoTarget && IsGone(torpedoTarget))
        torpedoTarget = nullptr;
    for (TorpedoMount& m : torpedoMounts) {
        if (m.present)
            m.Update(dt);
    }
}
