/*
 * Carries shells from firing to landing in a fixed ring, and saves and restores that ring. Add
 * fills a row, Update counts its flight time down and passes it to Impact, which rolls the hit
 * chance and then applies the hit or raises a splash near the target. For a saved game,
 * ReadShellSection checks the rows and ApplyShellSection copies them into the ring. The ring's
 * next row is not stored, so InferShellRingNext can work it out only once the rows are in place.
 */
#include "ships/Shells.h"

#include "base/Compressor.h"
#include "base/SaneReals.h"
#include "base/SavedSections.h"
#include "base/Units.h"
#include "base/Utilities.h"
#include "platform/Log.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/GunneryMath.h"
#include "ships/NetworkHooks.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

int32_t ShellTable::next = 0;
ShellRecord ShellTable::shells[kShellRecords];

void ShellTable::Clear()
{
    // Zero flight time is enough to empty a row; its other fields, ship pointers included, stay
    // until Add overwrites them.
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
    // Add moves next on, so the row is noted first. The range check above matches Add's, which
    // makes this the row Add will fill.
    int row = next;
    // With a flight time of 0 Update skips the row, so the hit cannot land a second time, yet its
    // range can still be read for penetration.
    Add(0.0f, rangePercent, hitChance, shooter, target, ammunition, gun, secondary);
    return row;
}

// Gives the flight time left when the sound falls due; an index other than 1, 2 or 3 gets the
// longest warning.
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
        // Written as a negation so that a flight time that is not a number also counts as not in
        // flight.
        if (!(s.flightTime > 0.0f))
            continue;
        s.flightTime -= dt;
        if (s.hitChance > 0.0f && s.flightTime < w && !s.incomingSoundDone) {
            // Set before the roll, so a shell gets one chance at the sound and not one per step.
            s.incomingSoundDone = 1;
            if (RandomRange(0, 100) < 15 && s.target) {
                Vec3 p = s.target->GetPosition();
                Battle().PlaySoundAt(75, 0, p.x, p.y, p.z);
            }
        }
        // Impact sets the flight time to 0, so the next step passes over this row.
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
    // Marked before the roll, so misses put a side under fire too.
    if (t->side >= 0 && t->side < kSides)
        w.underFire[t->side] = 1;
    // Per cent becomes hundredths of a per cent: a chance of 12.5 gives 1250, and a draw below
    // that is a hit.
    if (UniformDraw10000() < static_cast<int>(s.hitChance * 100.0f)) {
        // The peer commands the target: it applies the hit there; here it shows at once until its state arrives.
        if (w.multiplayer && t->controller == 2 && NetworkHooks().shellHit)
            NetworkHooks().shellHit(row);
        ApplyShellHit(row);
        return;
    }
    // A shell that never had a chance to hit raises no splash.
    if (!(s.hitChance > 0.0f))
        return;
    float h = t->GetHeading() * kRadiansPerDegree;
    float halfLength = t->length / 2.0f, halfBeam = t->beam / 2.0f;
    // The hull's half extents along x and z keep the splash off the ship's centre. At heading 0
    // with length 200 and beam 30, ex is 15 and ez is 115; up to 99 is then added to each, and a
    // coin toss picks the side.
    int ex = std::abs(static_cast<int>(std::sin(h) * halfLength + halfBeam));
    int ez = std::abs(static_cast<int>(std::cos(h) * halfLength + halfBeam));
    Vec3 p = t->GetPosition();
    int dx = RandomNumber() % 100 + ex;
    float x = RandomNumber() % 2 == 0 ? p.x - dx : p.x + dx;
    int dz = RandomNumber() % 100 + ez;
    float z = RandomNumber() % 2 == 0 ? p.z + dz : p.z - dz;
    // A gun of -1 is stored as 255 and turns back into -1 here, which gives no damage and a splash
    // of size 0.
    int gun = static_cast<int8_t>(s.gun);
    float damage = gun >= 0 && gun < w.gunCount ? w.guns[gun].damage : 0.0f;
    // The splash grows with the square root of the damage: 2500 gives 50 / 50, or 1.0.
    w.StartSplash(std::sqrt(damage > 0.0f ? damage : 0.0f) / 50.0f, x, 0.0f, z, 1);
}

// Uses the range stored at firing, which outlives the landing; a row outside the ring gives 0.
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

namespace {

// 2000 rows of 24 bytes make 48000.
constexpr int kShellBytes = kShellRecords * static_cast<int>(sizeof(ShellStateRecord));

} // namespace

// Builds the whole section in memory first, so a failed compression writes nothing to the file.
bool WriteShellSection(FILE* file)
{
    std::unique_ptr<ShellStateRecord[]> rows(new ShellStateRecord[kShellRecords]);
    for (int i = 0; i < kShellRecords; ++i) {
        const ShellRecord& shell = ShellTable::shells[i];
        ShellStateRecord& r = rows[i];
        // Rows not in flight carry nothing but their mark.
        memset(&r, 0, sizeof r);
        r.flightTime = -1.0f;
        if (!(shell.flightTime > 0.0f))
            continue;
        // Ships are saved as indexes, because pointers mean nothing once the game is loaded again.
        r.target = static_cast<int16_t>(ShipToIndex(shell.target));
        r.shooter = static_cast<int16_t>(ShipToIndex(shell.shooter));
        r.flightTime = shell.flightTime;
        r.hitChance = shell.hitChance;
        r.rangePercent = shell.rangePercent;
        r.gun = shell.gun;
        r.secondary = shell.secondary;
        r.ammunition = shell.ammunition;
    }
    // Room for the worst case of deflate, so the packed form never outgrows its buffer.
    int capacity = Compressor::PackedBound(kShellBytes);
    std::vector<uint8_t> packed(static_cast<size_t>(capacity));
    int packedLength = 0;
    int result = compressor.CompressBuffer(rows.get(), kShellBytes, packed.data(), capacity, packedLength);
    if (result != Compressor::kStreamEnd || packedLength <= 0 || packedLength > capacity) {
        platform::DebugPrintf("WriteShellSection() - the shells could not be compressed (%d)\n", result);
        return false;
    }
    return PutInt32(file, packedLength) && PutBytes(file, packed.data(), static_cast<size_t>(packedLength));
}

bool ReadShellSection(SectionReader& in, ShellSection& section)
{
    int32_t packed = 0;
    if (!in.TakeInt(packed))
        return in.Refuse("the shell section is cut short");
    // Checked before the length sizes the buffer and the read below.
    if (packed <= 0 || packed > Compressor::PackedBound(kShellBytes) || static_cast<size_t>(packed) > in.Left())
        return in.Refuse("the shell section's length is out of range");
    std::vector<uint8_t> bytes(static_cast<size_t>(packed));
    in.Take(bytes.data(), bytes.size());
    int inflated = 0;
    int result = compressor.DecompressBuffer(bytes.data(), packed, section.rows, kShellBytes, &inflated);
    if (result != Compressor::kStreamEnd || inflated != kShellBytes)
        return in.Refuse("the shell section does not inflate to 2000 rows");
    for (ShellStateRecord& row : section.rows) {
        // Rows not in flight are reset rather than refused, so leftover values in them do no harm.
        if (!(row.flightTime > 0.0f)) {
            memset(&row, 0, sizeof row);
            row.flightTime = -1.0f;
            continue;
        }
        float values[] = { row.hitChance, row.rangePercent };
        bool finite = std::isfinite(values[0]) && std::isfinite(values[1]);
        // Ship indexes run to 27 because two sides of 14 ships make 28; -1 is accepted as well.
        if (!IsSaneReal(row.flightTime, kMaxSaneSeconds) || !finite || row.target < -1 || row.target > 27
            || row.shooter < -1 || row.shooter > 27 || row.ammunition < 0 || row.ammunition > 2 || row.gun >= kMaxGuns
            || row.secondary > 1)
            return in.Refuse("a shell in flight is out of range");
    }
    return true;
}

// Makes no range checks of its own, so the section must have passed ReadShellSection.
void ApplyShellSection(const ShellSection& section)
{
    for (int i = 0; i < kShellRecords; ++i) {
        const ShellStateRecord& r = section.rows[i];
        ShellRecord& shell = ShellTable::shells[i];
        if (!(r.flightTime > 0.0f)) {
            shell.flightTime = -1.0f;
            continue;
        }
        shell.target = IndexToShip(r.target);
        shell.shooter = IndexToShip(r.shooter);
        shell.flightTime = r.flightTime;
        shell.hitChance = r.hitChance;
        shell.rangePercent = r.rangePercent;
        shell.gun = r.gun;
        shell.secondary = r.secondary;
        shell.ammunition = r.ammunition;
    }
}

// The row before the longest run of rows not in flight is taken as the last one fired.
int InferShellRingNext()
{
    // With only rows 5 to 9 in flight, the gap after row 9 is 1995, so 10 is returned. Counting
    // wraps past the end of the ring, equal gaps keep the lower row, and an empty ring gives 0.
    int best = -1, bestGap = -1;
    for (int i = 0; i < kShellRecords; ++i) {
        if (!(ShellTable::shells[i].flightTime > 0.0f))
            continue;
        int gap = 0;
        while (gap < kShellRecords - 1 && !(ShellTable::shells[(i + 1 + gap) % kShellRecords].flightTime > 0.0f))
            ++gap;
        if (gap > bestGap) {
            bestGap = gap;
            best = i;
        }
    }
    return best < 0 ? 0 : (best + 1) % kShellRecords;
}
