#include "game/Game.h"

#include <cmath>
#include <cstdio>

namespace {
constexpr double kDegreesToRadians = 0.017453292;
constexpr double kRadiansToDegrees = 57.29578;

// The unit +z vector turned about the vertical axis by an angle in degrees.
Vec3 RotateZAxis(double degrees)
{
    double a = degrees * kDegreesToRadians;
    return Vec3 { static_cast<float>(std::sin(a)), 0.0f, static_cast<float>(std::cos(a)) };
}
} // namespace

int GameWorld::CountPresentShips(int side) const
{
    if (side < 0 || side > 1)
        return 0;
    int n = 0;
    for (const Ship* s : ships[side])
        n += (s && s->inUse) ? 1 : 0;
    return n;
}

Vec3 GameWorld::RotateByHeading(float heading)
{
    return RotateZAxis(heading);
}

float GameWorld::HeadingOf(float x, float, float z)
{
    if (x == 0.0f)
        return z < 0.0f ? 180.0f : 0.0f;
    if (z == 0.0f)
        return x < 0.0f ? 270.0f : 90.0f;
    float t = static_cast<float>(std::atan(std::fabs(x) / std::fabs(z)) * kRadiansToDegrees);
    if (x > 0.0f && z > 0.0f)
        return t;
    if (x < 0.0f && z > 0.0f)
        return 360.0f - t;
    if (x > 0.0f && z < 0.0f)
        return 180.0f - t;
    return 180.0f + t;
}

float GameWorld::HeadingBetween(float x1, float, float z1, float x2, float, float z2)
{
    double dx = x1 - x2, dz = z1 - z2;
    double len = std::sqrt(dx * dx + dz * dz);
    if (len > 0.0) {
        dx /= len;
        dz /= len;
    }
    double c = dz; // d . (0, 0, 1)
    if (c > 1.0)
        c = 1.0;
    if (c < -1.0)
        c = -1.0;
    double a = std::acos(c) * kRadiansToDegrees;
    Vec3 p = RotateZAxis(a);
    Vec3 m = RotateZAxis(-a);
    if (std::fabs(p.x - dx) > std::fabs(m.x - dx))
        a = 360.0 - a;
    float result = static_cast<float>(a + 180.0);
    if (result >= 360.0f)
        result -= 360.0f;
    return result;
}

float GameWorld::RelativeBearing(float x1, float, float z1, float heading, float x2, float, float z2)
{
    double vx = x2 - x1, vz = z2 - z1;
    double len = std::sqrt(vx * vx + vz * vz);
    if (len > 0.0) {
        vx /= len;
        vz /= len;
    }
    double a = -heading * kDegreesToRadians;
    // Turning about +y by a: x' = x cos a + z sin a, z' = -x sin a + z cos a.
    double rx = vx * std::cos(a) + vz * std::sin(a);
    double rz = -vx * std::sin(a) + vz * std::cos(a);
    if (rz > 1.0)
        rz = 1.0;
    if (rz < -1.0)
        rz = -1.0;
    double b = std::acos(rz) * kRadiansToDegrees;
    if (rx < 0.0)
        b = 360.0 - b;
    float result = static_cast<float>(b);
    if (result >= 360.0f)
        result -= 360.0f;
    return result;
}

int GameWorld::CountShipsTargeting(const Ship* target) const
{
    int n = 0;
    for (const auto& side : ships) {
        for (const Ship* s : side) {
            if (!s || !s->inUse)
                continue;
            for (const Turret& t : s->mainTurrets) {
                if (t.present && t.status != -1 && t.target == target) {
                    ++n;
                    break;
                }
            }
        }
    }
    return n;
}

Vec3 GameWorld::MapToWorld(int px, int py) const
{
    return Vec3 { (px - 288) * mapScale + mapOriginX, 0.0f, (162 - py) * mapScale + mapOriginZ };
}

bool GameWorld::IsNight() const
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

bool GameWorld::IsDay() const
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

void FormatMinutesSeconds(float seconds, char* text, size_t size)
{
    int s = static_cast<int>(seconds);
    snprintf(text, size, "%2d:%2d", s / 60, s % 60);
}

int ShipToIndex(const Ship* ship)
{
    return ship ? ship->side * kShipsPerSide + ship->index : -1;
}

Ship* IndexToShip(int number)
{
    if (number < 0 || number >= 2 * kShipsPerSide)
        return nullptr;
    return game.world.ships[number / kShipsPerSide][number % kShipsPerSide];
}
