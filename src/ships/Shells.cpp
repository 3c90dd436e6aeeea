#include "ships/Shells.h"

#include "base/Units.h"
#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/GunneryMath.h"
#include "ships/Ship.h"

#include <cmath>

int32_t ShellTable::next = 0;
ShellRecord ShellTable::shells[kShellRecords];

void ShellTable::Clear()
{
    for (ShellRecord& s : shells)
        s.flightTime = 0.0f;
    next = 0;
}

void ShellTable::Add(float flightTime, float rangePercent, float hitChance, Ship* shooter, Ship* target, int ammunition,
    int gun, int secondary)
{
    if (next < 0 || next >= kShellRecords)
        next = 0;
    ShellRecord& s = shells[next];
    s.flightTime = flightTime;
    s.rangePercent = rangePercent;
    s.hitChance = hitChance;
    s.shooter = shooter;
    s.target = target;
    s.ammunition = ammunition;
    s.gun = static_cast<uint8_t>(gun);
    s.secondary = static_cast<uint8_t>(secondary);
    s.incomingSoundDone = 0;
    next = next + 1 >= kShellRecords ? 0 : next + 1;
}

int ShellTable::AddRemoteHit(
    float rangePercent, float hitChance, Ship* shooter, Ship* target, int ammunition, int gun, int secondary)
{
    if (next < 0 || next >= kShellRecords)
        next = 0;
    int row = next;
    Add(0.0f, rangePercent, hitChance, shooter, target, ammunition, gun, secondary);
    return row;
}

float ShellTable::WarningTime(int speedIndex)
{
    switch (speedIndex) {
    case 1:
        return 1.8f;
    case 2:
        return 1.35f;
    case 3:
        return 0.9f;
    default:
        return 2.7f;
    }
}

int ShellTable::InFlight()
{
    int n = 0;
    for (const ShellRecord& s : shells)
        n += s.flightTime > 0.0f ? 1 : 0;
    return n;
}

void ShellTable::Update(float dt)
{
    float w = WarningTime(Battle().gameSpeed);
    for (int row = 0; row < kShellRecords; ++row) {
        ShellRecord& s = shells[row];
        if (!(s.flightTime > 0.0f))
            continue;
        s.flightTime -= dt;
        if (s.hitChance > 0.0f && s.flightTime < w && !s.incomingSoundDone) {
            s.incomingSoundDone = 1;
            if (RandomRange(0, 100) < 15 && s.target) {
                Vec3 p = s.target->GetPosition();
                Battle().PlaySoundAt(75, 0, p.x, p.y, p.z);
            }
        }
        if (s.flightTime <= 0.0f)
            Impact(row);
    }
}

void ShellTable::Impact(int row)
{
    if (row < 0 || row >= kShellRecords)
        return;
    ShellRecord& s = shells[row];
    s.flightTime = 0.0f;
    Ship* t = s.target;
    if (!t)
        return;
    BattleContext& w = Battle();
    if (t->side >= 0 && t->side < kSides)
        w.underFire[t->side] = 1;
    if (UniformDraw10000() < static_cast<int>(s.hitChance * 100.0f)) {
        // A peer-commanded target would be told of the hit here; the hit is applied on every machine that rolls it.
        ApplyShellHit(row);
        return;
    }
    if (!(s.hitChance > 0.0f))
        return;
    float h = t->GetHeading() * kRadiansPerDegree;
    float halfLength = t->length / 2.0f, halfBeam = t->beam / 2.0f;
    int ex = std::abs(static_cast<int>(std::sin(h) * halfLength + halfBeam));
    int ez = std::abs(static_cast<int>(std::cos(h) * halfLength + halfBeam));
    Vec3 p = t->GetPosition();
    int dx = RandomNumber() % 100 + ex;
    float x = RandomNumber() % 2 == 0 ? p.x - dx : p.x + dx;
    int dz = RandomNumber() % 100 + ez;
    float z = RandomNumber() % 2 == 0 ? p.z + dz : p.z - dz;
    int gun = static_cast<int8_t>(s.gun);
    float damage = gun >= 0 && gun < w.gunCount ? w.guns[gun].damage : 0.0f;
    int size = static_cast<int>(std::sqrt(damage > 0.0f ? damage : 0.0f) / 50.0f);
    w.StartSplash(size, x, 0.0f, z, 1);
}

float ShellTable::GetBeltPenetration(int row, float gunPenetration, int ammunition)
{
    if (row < 0 || row >= kShellRecords)
        return 0.0f;
    return BeltPenetration(gunPenetration, shells[row].rangePercent, ammunition);
}

float ShellTable::GetDeckPenetration(int row, float gunPenetration, int ammunition)
{
    if (row < 0 || row >= kShellRecords)
        return 0.0f;
    return DeckPenetration(gunPenetration, shells[row].rangePercent, ammunition);
}
