/*
 * Holds the installed battle context and the context's own calculations: emptying the ship table,
 * headings and bearings, day and night, and who has whom in sight. Callers reach the context
 * through Battle(), so SetBattleContext has to come first. Angles are in degrees, 0 along +z and
 * 90 along +x. The sighting and targeting queries walk the ship table and skip empty slots and
 * ships not in use.
 */
#include "ships/BattleContext.h"

#include "base/Units.h"
#include "platform/Fatal.h"
#include "platform/Log.h"
#include "ships/LineOfSight.h"
#include "ships/Shells.h"
#include "ships/Spread.h"

#include <cmath>

namespace {
BattleContext* installed = nullptr;

// The unit +z vector turned about the vertical axis by an angle in degrees.
Vec3 RotateZAxis(double degrees)
{
    double a = degrees * kRadiansPerDegreeShort;
    return Vec3 { static_cast<float>(std::sin(a)), 0.0f, static_cast<float>(std::cos(a)) };
}
} // namespace

BattleContext& Battle()
{
    if (!installed)
        platform::FatalError("Battle() - no battle context installed");
    return *installed;
}

void SetBattleContext(BattleContext* context)
{
    installed = context;
}

void ClearBattleContext(const BattleContext* context)
{
    // A context that has already been replaced leaves its successor installed.
    if (installed == context)
        installed = nullptr;
}

void BattleContext::ResetShips(ShipSlots slots)
{
    // Spreads hold torpedo mounts and shells hold ships: both go before the ships do.
    Spread::DestroyAll();
    ShellTable::Clear();
    SMOKESCREEN::DestroyAll();
    // The next battle's first seconds and its initial spotting read the table before its first rebuild:
    // they must not see this battle's ships and smoke.
    ClearLineOfSight();
    for (int side = 0; side < kSides; ++side) {
        // The reference writes back into the table, so a freed slot ends as null and not as a
        // dangling pointer.
        for (Ship*& ship : ships[side]) {
            if (ship && ship->inUse && ship->smokeGenerator)
                ship->smokeGenerator->Stop(0);
            if (ship)
                ship->Reset();
            switch (slots) {
            case ShipSlots::Freed:
                delete ship;
                ship = nullptr;
                break;
            case ShipSlots::New:
                delete ship;
                ship = new Ship();
                break;
            case ShipSlots::Reused:
                if (!ship)
                    ship = new Ship();
                break;
            }
        }
        // After New and Reused the slots hold ships although the count is 0, so a filled slot
        // alone does not mean a ship has been placed.
        shipCount[side] = 0;
    }
}

Vec3 BattleContext::RotateByHeading(float heading)
{
    return RotateZAxis(heading);
}

float BattleContext::HeadingOf(float x, float, float z)
{
    // Settling both axes first keeps z = 0 out of the division below; the point (0, 0) gives 0.
    if (x == 0.0f)
        return z < 0.0f ? 180.0f : 0.0f;
    if (z == 0.0f)
        return x < 0.0f ? 270.0f : 90.0f;
    // This is the acute angle from the z axis, and the signs pick the quadrant: x = -1, z = 1 has
    // t = 45 and gives 315.
    float t = static_cast<float>(std::atan(std::fabs(x) / std::fabs(z)) * kDegreesPerRadianShort);
    if (x > 0.0f && z > 0.0f)
        return t;
    if (x < 0.0f && z > 0.0f)
        return 360.0f - t;
    if (x > 0.0f && z < 0.0f)
        return 180.0f - t;
    return 180.0f + t;
}

float BattleContext::HeadingBetween(float x1, float, float z1, float x2, float, float z2)
{
    // The vector runs from point 2 back to point 1, and the 180 added at the end turns it round:
    // from (0, 0) to (10, 0) it is (-1, 0), a becomes 270 and the result 90. Equal points give
    // 270.
    double dx = x1 - x2, dz = z1 - z2;
    double len = std::sqrt(dx * dx + dz * dz);
    if (len > 0.0) {
        dx /= len;
        dz /= len;
    }
    double c = dz; // d . (0, 0, 1)
    // Rounding can carry the cosine just past 1, where acos gives NaN.
    if (c > 1.0)
        c = 1.0;
    if (c < -1.0)
        c = -1.0;
    double a = std::acos(c) * kDegreesPerRadianShort;
    // acos cannot tell left from right, so the x of both candidate directions is compared with the
    // real one.
    Vec3 p = RotateZAxis(a);
    Vec3 m = RotateZAxis(-a);
    if (std::fabs(p.x - dx) > std::fabs(m.x - dx))
        a = 360.0 - a;
    float result = static_cast<float>(a + 180.0);
    if (result >= 360.0f)
        result -= 360.0f;
    return result;
}

float BattleContext::RelativeBearing(float x1, float, float z1, float heading, float x2, float, float z2)
{
    double vx = x2 - x1, vz = z2 - z1;
    double len = std::sqrt(vx * vx + vz * vz);
    if (len > 0.0) {
        vx /= len;
        vz /= len;
    }
    // Turning by minus the heading puts the ship's bow on +z: with heading 90 and a target along
    // +x, rz is 1 and the bearing 0. Equal points give 90.
    double a = -heading * kRadiansPerDegreeShort;
    // Turning about +y by a: x' = x cos a + z sin a, z' = -x sin a + z cos a.
    double rx = vx * std::cos(a) + vz * std::sin(a);
    double rz = -vx * std::sin(a) + vz * std::cos(a);
    if (rz > 1.0)
        rz = 1.0;
    if (rz < -1.0)
        rz = -1.0;
    double b = std::acos(rz) * kDegreesPerRadianShort;
    if (rx < 0.0)
        b = 360.0 - b;
    float result = static_cast<float>(b);
    if (result >= 360.0f)
        result -= 360.0f;
    return result;
}

int BattleContext::CountShipsTargeting(const Ship* target) const
{
    int n = 0;
    for (const auto& side : ships) {
        for (const Ship* s : side) {
            if (!s || !s->inUse)
                continue;
            for (const Turret& t : s->mainTurrets) {
                if (t.present && t.status != -1 && t.target == target) {
                    ++n;
                    // A ship counts once, however many of its turrets aim at the target.
                    break;
                }
            }
        }
    }
    return n;
}

// The sunrise minute is already day and the sunset minute already night: with 6:00 and 20:00, 5:59
// and 20:00 are night, 6:00 and 19:59 are not. IsDay must keep the same boundaries.
bool BattleContext::IsNight() const
{
    int h = hours, m = minutes;
    if (h < sunriseHour || h > sunsetHour)
        return true;
    if (h == sunriseHour && m < sunriseMinute)
        return true;
    if (h == sunsetHour && h != sunriseHour && m >= sunsetMinute)
        return true;
    return false;
}

bool BattleContext::IsDay() const
{
    int h = hours, m = minutes;
    if (sunriseHour < h && h < sunsetHour)
        return true;
    if (h == sunriseHour)
        return m >= sunriseMinute;
    if (h == sunsetHour)
        return m < sunsetMinute;
    return false;
}

int ShipToIndex(const Ship* ship)
{
    // Side 1, index 3 gives 17, which IndexToShip splits again into 17 / 14 = 1 and 17 % 14 = 3.
    return ship ? ship->side * kShipsPerSide + ship->index : -1;
}

Ship* IndexToShip(int number)
{
    if (number < 0 || number >= 2 * kShipsPerSide)
        return nullptr;
    return Battle().ships[number / kShipsPerSide][number % kShipsPerSide];
}

Ship* BattleContext::GetShip(int side, int index) const
{
    if (side < 0 || side > 1 || index < 0 || index >= kShipsPerSide)
        return nullptr;
    return ships[side][index];
}

const ShipClassData* BattleContext::FindClass(const char* name) const
{
    int row = FindShipClass(shipClasses, shipClassCount, name);
    return row < 0 ? nullptr : &shipClasses[row];
}

bool BattleContext::IsShipUnseenBySide(int side, int targetSide, int targetIndex) const
{
    if (side < 0 || side > 1 || targetSide < 0 || targetSide > 1 || targetIndex < 0 || targetIndex >= kShipsPerSide)
        return true;
    for (int i = 0; i < kShipsPerSide; ++i) {
        const Ship* ship = ships[side][i];
        if (!ship || !ship->inUse)
            continue;
        // A contact held by radar does not count as seeing the target.
        if (ship->contactLevel[targetSide][targetIndex] != 0 && !ship->radarContact[targetSide][targetIndex])
            return false;
    }
    return true;
}

namespace {
// Whether a ship of the player's division holds a contact on any ship of the other side.
bool PlayerDivisionInContact(const BattleContext& w)
{
    int own = w.playerSide == 1 ? 1 : 0;
    int enemy = 1 - own;
    for (const Ship* s : w.ships[own]) {
        if (!s || !s->inUse || s->division != w.playerDivision)
            continue;
        for (int i = 0; i < kShipsPerSide; ++i) {
            if (s->contactLevel[enemy][i] > 0)
                return true;
        }
    }
    return false;
}
} // namespace

// In a network battle with single divisions, the player's side shows just his own division's acts,
// and an enemy's act needs a contact. Otherwise only events passed with a subject need one. Any
// enemy contact will do, not necessarily the ship concerned.
bool CanPlayerSeeEvent(const Ship* actor, const Ship* subject)
{
    const BattleContext& w = Battle();
    if (w.multiplayer && w.singleDivisionMode) {
        if (!actor)
            return true;
        if (actor->side == w.playerSide)
            return actor->division == w.playerDivision;
        return PlayerDivisionInContact(w);
    }
    if (subject)
        return PlayerDivisionInContact(w);
    return true;
}

float SpeedFactor(int index, float previous)
{
    static const float factors[6] = { 1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 8.0f };
    if (index < 0 || index > 5)
        return previous;
    return factors[index];
}
