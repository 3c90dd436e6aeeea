/*
 * Lights up enemies at night with searchlights and star shells. Both keep a pair of targets per
 * ship, which is pruned and refilled by the target mode before use. Searchlights then swing
 * towards their target at a limited rate, while star shells are fired at intervals shared by the
 * division and leave a burst over the target. In a network battle ships with controller 2 are not
 * aimed or fired here. Further methods reserve guns for star shells and pass orders to the whole
 * division.
 */
#include "ships/Illumination.h"

#include "base/Units.h"
#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/NetworkHooks.h"
#include "ships/Targeting.h"

#include <cmath>

// Counted in passes, not seconds. The second index is the division, so one ship's shot holds back
// its whole division, and each call by one of its ships counts it down.
int starShellCooldown[kSides][kShipsPerSide] = {};

namespace {

constexpr float kSlewDegreesPerSecond = 15.0f;
constexpr float kStarShellSpeed = 1000.0f;

bool Working(const ShipComponent& c)
{
    return c.present && c.status == 0;
}

// Drops what can no longer be lit, then lets the target mode choose.
void KeepIlluminationTargets(Ship& s, Ship** pair, int battery, int mode)
{
    for (int k = 0; k < 2; ++k) {
        Ship* t = pair[k];
        if (!t)
            continue;
        // Side and index are used unchecked, so a target must carry valid ones. A ship of the own
        // side is kept only at contact level 1.
        int level = s.contactLevel[t->side][t->index];
        if (level < 1 || t->state == SHIPSTATE_OUT_OF_ACTION || t->state == SHIPSTATE_SINKING
            || t->state == SHIPSTATE_SUNK || (t->side == s.side && level > 1))
            pair[k] = nullptr;
    }
    // Slot 0 must be filled whenever there is a target at all: UpdateSearchlights takes an empty
    // slot 0 to mean none.
    if (!pair[0] && pair[1]) {
        pair[0] = pair[1];
        pair[1] = nullptr;
    }
    // Without division control the pair is kept as it was set. Under it, modes other than these
    // three also leave it unchanged.
    if (s.illuminationDivisionControl) {
        if (mode == kTargetModeNone) {
            pair[0] = pair[1] = nullptr;
        } else if (mode == kTargetModeNearest) {
            s.SelectTargets(battery, pair[0], pair[1]);
        } else if (mode == kTargetModeValue) {
            s.SelectTargetsByValue(battery, pair[0], pair[1]);
        }
    }
    // Checked last, because the selection above may have put the same ship in both slots.
    if (pair[0] && pair[0] == pair[1])
        pair[1] = nullptr;
}

// Applies the change to the ship itself too, as it is a member of its own division.
template <class F> void ForDivision(const Ship& s, F apply)
{
    if (s.side < 0 || s.side >= kSides)
        return;
    for (Ship* m : Battle().ships[s.side]) {
        if (m && m->inUse && m->division == s.division)
            apply(*m);
    }
}

// Bearings are relative to the bow, from 0 to below 360. Arcs across the bow need `||`, since they
// run through 360 back to 0.
bool InArc(int slot, float b)
{
    switch (slot) {
    case 0:
    case 1:
    case 2:
        return b >= 220.0f || b <= 140.0f;
    case 3:
    case 4:
        // An arc that ends dead ahead has to name 0 separately, because a bearing of 360 is
        // written as 0.
        return b >= 220.0f || b == 0.0f;
    case 5:
    case 6:
        return b <= 120.0f;
    case 7:
    case 8:
        return b >= 180.0f && b <= 320.0f;
    case 9:
    case 10:
    case 12:
    case 13:
        return (b >= 220.0f && b <= 320.0f) || (b >= 40.0f && b <= 140.0f);
    case 11:
        return b >= 180.0f || b == 0.0f;
    case 14:
        return b >= 0.0f && b <= 180.0f;
    case 15:
    case 16:
        return b >= 40.0f && b <= 180.0f;
    default:
        return b >= 40.0f && b <= 320.0f;
    }
}

bool InSecondaryArc(int group, float b)
{
    switch (group) {
    case 0:
        return b >= 210.0f && b <= 330.0f;
    case 1:
        return b >= 30.0f && b <= 150.0f;
    case 2:
        return b >= 210.0f || b <= 150.0f;
    default:
        return b >= 30.0f && b <= 330.0f;
    }
}

// A lit light goes dark; in a network battle the other machines are told when the ship is commanded here.
void Darken(SearchLight& l)
{
    if (!l.light)
        return;
    // Read before the light is switched, so the peer is told once and not on each pass while the
    // light is dark.
    const bool wasOn = l.light->on != 0;
    l.light->SetOn(false);
    Ship* s = l.ship;
    if (wasOn && s && Battle().multiplayer && s->controller != 2 && NetworkHooks().searchlightOff) {
        // The mount number comes from the light's place in its ship's array, so the light must be
        // an element of that array.
        const int mount = static_cast<int>(&l - s->searchlights);
        if (mount >= 0 && mount < kSearchlightMounts)
            NetworkHooks().searchlightOff(*s, mount);
    }
}

// Measured from the gun rather than the ship's centre, which matters for a close target near the
// edge of an arc.
float BearingFromGun(const Ship& s, const Turret& gun, const Ship& target)
{
    Vec3 g = gun.GetWorldPosition();
    Vec3 t = target.GetPosition();
    return BattleContext::RelativeBearing(g.x, g.y, g.z, s.GetHeading(), t.x, t.y, t.z);
}

} // namespace

void SearchLight::Update(float dt)
{
    if (!light)
        return;
    if (!target || !ship || status != 0) {
        Darken(*this);
        return;
    }
    const PartModel* model = ship->GetCurrentLOD();
    float pitch = model && model->PartCount() > 0 ? model->PartPitch(0) : 0.0f;
    Vec3 p = GetWorldPosition();
    light->position = p;
    light->elevation = pitch;
    Vec3 t = target->GetPosition();
    float d = Distance3D(p.x, p.y, p.z, t.x, t.y, t.z);
    float heading = ship->GetHeading();
    float relative = BattleContext::RelativeBearing(p.x, p.y, p.z, heading, t.x, t.y, t.z);
    float wanted = relative + heading;
    // A light cannot reach across its own ship: it holds its beam instead.
    if (side == 0 && relative < 180.0f)
        wanted = heading + 270.0f;
    else if (side == 1 && relative >= 180.0f)
        wanted = heading + 90.0f;
    // Both parts are below 360, so one subtraction is enough: heading 300 with a light on side 0
    // and a target at 90 holds at 570 - 360 = 210.
    if (wanted >= 360.0f)
        wanted -= 360.0f;

    float step = dt * kSlewDegreesPerSecond;
    float diff = light->bearing - wanted;
    float gap = std::fabs(diff);
    // The shorter way round: from 350 to 10 the difference is 340 but the gap is 20, and the beam
    // turns upward through 360.
    if (gap > 180.0f)
        gap = 360.0f - gap;
    // Within one step the beam settles on the bearing; stepping on would make it swing back and
    // forth around it.
    if (gap < step) {
        light->bearing = wanted;
    } else if ((diff >= -180.0f && diff <= 0.0f) || diff >= 180.0f) {
        light->bearing += step;
        if (light->bearing >= 360.0f)
            light->bearing -= 360.0f;
    } else {
        light->bearing -= step;
        if (light->bearing < 0.0f)
            light->bearing += 360.0f;
    }
    // A target right at the light would divide by zero.
    float reach = d > 1.0f ? d : 1.0f;
    // Takes half the light's height over the distance: 20 high at 1000 away is about 0.57 degrees,
    // to which the ship's pitch is added.
    light->elevation = static_cast<float>(std::atan(p.y / 2.0f / reach) * kDegreesPerRadianDouble) + pitch;
    light->SetOn(true);
}

void Ship::UpdateSearchlights(float dt)
{
    // The peer aims and lights a ship it commands; its messages set the lights here.
    if (Battle().multiplayer && controller == 2) {
        for (SearchLight& l : searchlights)
            l.ShowBeam();
        UpdateRunningLights(dt);
        return;
    }
    if (state == SHIPSTATE_NORMAL) {
        KeepIlluminationTargets(*this, searchlightTargets, kBatterySearchlights, searchlightTargetMode);
        KeepIlluminationTargets(*this, starShellTargets, kBatteryStarShells, starShellTargetMode);
    }
    // A light whose target is gone goes dark rather than keep lighting it.
    if (!searchlightTargets[0]) {
        // The loop below skips empty slots, so without this the lights would keep their old
        // target.
        for (SearchLight& l : searchlights)
            l.target = nullptr;
    }
    for (int k = 1; k >= 0; --k) {
        Ship* t = searchlightTargets[k];
        if (!t)
            continue;
        float range = GetRange(t);
        float bearing = GetBearingTo(t);
        for (SearchLight& l : searchlights) {
            if (!Working(l))
                continue;
            // Side 1 covers relative bearings below 180, the other side the rest, matching the
            // limit in SearchLight::Update.
            bool onItsSide = l.side == 1 ? bearing < 180.0f : bearing >= 180.0f;
            l.target = range <= kSearchlightReachM && onItsSide ? t : nullptr;
        }
    }
    // During a pause the beams stay where they are but are still drawn below.
    if (!Battle().paused) {
        for (SearchLight& l : searchlights) {
            if (!l.present)
                continue;
            if ((!searchlightsOn && !searchlightsOnOwn) || !l.target) {
                Darken(l);
            } else {
                l.Update(dt);
            }
        }
    }
    for (SearchLight& l : searchlights)
        l.ShowBeam();
    UpdateRunningLights(dt);
}

void Ship::UpdateIlluminationTargets(float)
{
    if (state == SHIPSTATE_NORMAL) {
        KeepIlluminationTargets(*this, searchlightTargets, kBatterySearchlights, searchlightTargetMode);
        KeepIlluminationTargets(*this, starShellTargets, kBatteryStarShells, starShellTargetMode);
    }
    // Both values index the cooldown table directly.
    if (side < 0 || side >= kSides || division < 0 || division >= kShipsPerSide)
        return;
    // A ship the peer commands fires its star shells there; the flares arrive as messages.
    if (Battle().multiplayer && controller == 2)
        return;
    BattleContext& w = Battle();
    // A reference, so setting it after a shot below changes the shared table.
    int& cooldown = starShellCooldown[side][division];
    if (cooldown != 0) {
        --cooldown;
        return;
    }
    // The cooldown was tested before the loop, so both targets can get a shell in the same pass. A
    // target already near a star shell is passed over.
    for (int k = 1; k >= 0; --k) {
        Ship* t = starShellTargets[k];
        if (!t || t->nearStarShell || (!starShellsOn && !starShellsOnOwn))
            continue;
        Vec3 from = GetPosition();
        Vec3 to = t->GetPosition();
        // The shell is aimed 175 up at a point 100 short of the target: at 1100 that is atan(175 /
        // 1000), about 9.9 degrees.
        float r = GetRange(t);
        // At 100 m or nearer the shell goes straight up rather than divide by zero or fire backwards.
        float elevation
            = r > 100.0f ? static_cast<float>(std::atan(175.0 / (r - 100.0)) * kDegreesPerRadianDouble) : 90.0f;
        TRACER* shell = new TRACER();
        shell->Launch(
            from, kStarShellSpeed, BattleContext::HeadingOf(to.x - from.x, 0.0f, to.z - from.z), elevation, 1, t);
        // The bursts form a ring: after the last slot the next shot reuses the first. Each is
        // placed where the target was when the shell was fired.
        int next = w.nextStarShellBurst;
        if (next < 0 || next >= kStarShellBursts)
            next = 0;
        w.starShellBursts[next] = { kStarShellBurnSeconds, to.x, to.y, to.z };
        w.nextStarShellBurst = next + 1 >= kStarShellBursts ? 0 : next + 1;
        cooldown = kStarShellCooldownPasses;
    }
}

// Status 100 marks a gun held for star shells. All such guns are released first and chosen afresh,
// so a gun whose target has gone or left its arc returns to duty.
void Ship::AssignStarShellGuns()
{
    for (auto& group : secondaryMounts) {
        for (Turret& t : group) {
            if (t.present && t.status == 100)
                t.status = 0;
        }
    }
    for (Turret& t : mainTurrets) {
        if (t.present && t.status == 100)
            t.status = 0;
    }
    for (int k = 1; k >= 0; --k) {
        Ship* target = starShellTargets[k];
        if (!target)
            continue;
        Turret* held = nullptr;
        // Only a working gun is held: one under repair would lose its repair time.
        for (int g = 0; g < kSecondarySides && !held; ++g) {
            for (Turret& t : secondaryMounts[g]) {
                // Accepting 100 as well lets one gun be held for both targets.
                if (t.present && (t.status == 0 || t.status == 100)
                    && InSecondaryArc(g, BearingFromGun(*this, t, *target))) {
                    held = &t;
                    break;
                }
            }
        }
        // Main turrets are tried only when no secondary bears on the target.
        for (int slot = 0; slot < kMainTurretSlots && !held; ++slot) {
            Turret& t = mainTurrets[slot];
            if (t.present && (t.status == 0 || t.status == 100) && InArc(slot, BearingFromGun(*this, t, *target)))
                held = &t;
        }
        if (held)
            held->status = 100;
    }
}

// Each ship flips its own switch, so a division with mixed settings stays mixed.
void Ship::ToggleDivisionSearchlights()
{
    ForDivision(*this, [](Ship& m) { m.searchlightsOn = m.searchlightsOn ? 0 : 1; });
}

void Ship::ToggleDivisionStarShells()
{
    ForDivision(*this, [](Ship& m) { m.starShellsOn = m.starShellsOn ? 0 : 1; });
}

// Ships whose searchlights are off keep their old mode and do not pick this one up when switched
// on later.
void Ship::SetDivisionSearchlightTargetMode(int mode)
{
    ForDivision(*this, [mode](Ship& m) {
        if (m.searchlightsOn)
            m.searchlightTargetMode = mode;
    });
}

void Ship::SetDivisionStarShellTargetMode(int mode)
{
    ForDivision(*this, [mode](Ship& m) {
        if (m.starShellsOn)
            m.starShellTargetMode = mode;
    });
}
