/*
 * Picks the ships for both sides of a generated battle so that their point values roughly match.
 * EnumerateForceCompositions lists the ship mixes a battle size permits, and SelectFleets reads
 * that list from FleetState, so it has to run second. SelectFleets sorts each navy's usable ships
 * into pools by slot, pairs a random blue mix with a red one of similar estimated value, then
 * draws real ships until actual values, speeds and ship identities fit. The accepted mix and draw
 * stay in FleetState as chosen, combinations and drawn.
 */
#include "base/DataTables.h"
#include "base/Utilities.h"
#include "campaign/GeneratorInternals.h"

#include <algorithm>

namespace {

const BattleSizeLimits kSizes[3] = {
    { 1, 2, 3, 4, 4, 1, 5, 6 },
    { 1, 3, 4, 7, 6, 2, 10, 12 },
    { 2, 3, 5, 9, 8, 4, 16, 20 },
};

// By force and battle type; slots capital, battlecruiser, heavy, light, destroyer, transport.
const int kAllowed[2][5][kSlots] = {
    { { 1, 1, 1, 1, 1, 0 }, { 1, 1, 1, 1, 1, 0 }, { 1, 1, 1, 1, 1, 1 }, { 1, 1, 1, 1, 1, 0 }, { 0, 0, 0, 0, 1, 0 } },
    { { 1, 1, 1, 1, 1, 0 }, { 1, 1, 1, 1, 1, 0 }, { 1, 1, 1, 1, 1, 0 }, { 1, 1, 1, 1, 1, 0 }, { 1, 1, 1, 1, 1, 0 } },
};

// Rough points per ship by navy and slot, used to pair compositions before real ships are known.
// The zero columns carry no weight, because EnumerateForceCompositions puts no ships in slots 1
// and 5.
const int kEstimatedValue[4][kSlots] = {
    { 373, 0, 108, 93, 29, 0 },
    { 379, 0, 128, 87, 27, 0 },
    { 449, 0, 171, 81, 41, 0 },
    { 422, 0, 160, 59, 30, 0 },
};

const float kForceFactor[2][5] = { { 1.0f, 1.0f, 0.8f, 0.8f, 0.9f }, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f } };

// The slot and class index are tested first because the slot indexes kAllowed below, and
// SelectFleets reads the point value through the class index of a ship that passes.
bool Eligible(const MasterShip& ship, int slot, const GeneratorEnvironment& environment, const GAMEDATE& date,
    int force, int battleType)
{
    // A ship whose class is not in the table has no values to fight with.
    if (slot < 0 || ship.classIndex < 0 || ship.classIndex >= environment.classCount || ship.status != 0)
        return false;
    // A campaign tests only the first day of availability. Outside one the date must fall in the
    // service period, with both end days included.
    if (environment.campaignActive) {
        if (date.GetDayNumber() < ship.availableFrom.dayNumber)
            return false;
    } else if (date.GetDayNumber() < ship.inServiceFrom.dayNumber
        || date.GetDayNumber() > ship.inServiceUntil.dayNumber) {
        return false;
    }
    return kAllowed[force][battleType][slot] == 1;
}

// True when a ship was drawn for both sides (one navy against itself).
bool SharedShip(const FleetState& fleets)
{
    // Compares table indices across the filled slots of both sides, which means something only
    // when both sides draw from the same ship table. Empty slots are skipped because their list is
    // cleared and their drawn index may be left over from an earlier composition.
    for (int a = 0; a < kSlots; ++a) {
        if (fleets.chosen[0].count[a] < 1)
            continue;
        const ShipCombination& blue = fleets.combinations[0][a][static_cast<size_t>(fleets.drawn[0][a])];
        for (int b = 0; b < kSlots; ++b) {
            if (fleets.chosen[1].count[b] < 1)
                continue;
            const ShipCombination& red = fleets.combinations[1][b][static_cast<size_t>(fleets.drawn[1][b])];
            for (int i = 0; i < fleets.chosen[0].count[a]; ++i)
                for (int j = 0; j < fleets.chosen[1].count[b]; ++j)
                    if (blue.ships[i] == red.ships[j])
                        return true;
        }
    }
    return false;
}

} // namespace

const BattleSizeLimits& SizeLimits(int battleSize)
{
    return kSizes[std::clamp(battleSize, 0, 2)];
}

// Types 0 and 1 share slot 0, so slot 1 gets no ships. An unknown type gives -1, which Eligible
// rejects.
int SlotOfType(int type)
{
    switch (type) {
    case 0:
    case 1:
        return 0;
    case 2:
    case 3:
    case 4:
    case 5:
        return type;
    default:
        return -1;
    }
}

int ForceOfSide(const BattleGeneratorSettings& settings, int side)
{
    return std::clamp(side == 0 ? settings.blueForce : settings.redForce, 0, 1);
}

float ForceFactor(int force, int battleType)
{
    return kForceFactor[std::clamp(force, 0, 1)][std::clamp(battleType, 0, 4)];
}

// Fills the list with capital ships in the outermost loop, so mixes with fewer of them come first.
// SelectFleets takes the first red mix that fits, which makes this order a preference.
void EnumerateForceCompositions(const BattleGeneratorSettings& settings, FleetState& fleets)
{
    const BattleSizeLimits& size = SizeLimits(settings.battleSize);
    const int least = size.least;
    // A force is held to 14 ships. In a convoy battle the transports count towards that, so 4 of
    // them would lower the limit for warships to 10.
    int most = std::min(size.most, 14);
    if (settings.battleType == kConvoy && most + size.transports > 14)
        most = 14 - size.transports;
    fleets.compositions.clear();
    for (int c = 0; c <= size.capital; ++c)
        for (int h = 0; h <= size.heavy; ++h)
            for (int l = 0; l <= size.light; ++l)
                for (int d = 0; d <= size.destroyers; ++d) {
                    // Destroyers come in groups of at least three or not at all.
                    if (d == 1 || d == 2)
                        continue;
                    const int total = c + h + l + d;
                    if (total < least || total > most)
                        continue;
                    ForceComposition f;
                    f.count[0] = c;
                    f.count[2] = h;
                    f.count[3] = l;
                    f.count[4] = d;
                    f.total = total;
                    fleets.compositions.push_back(f);
                }
}

// Lists each way to take k of the n pool entries starting at from, in rising order, with the
// summed value. For n = 4 and k = 2 the positions run 01, 02, 03, 12, 13, 23. An unusable k or too
// few ships leaves the list empty.
void EnumerateShipCombinations(
    std::vector<ShipCombination>& list, const std::vector<ShipPoolEntry>& pool, int from, int n, int k)
{
    list.clear();
    if (k < 1 || k > 10 || n < k)
        return;
    int position[10];
    for (int i = 0; i < k; ++i)
        position[i] = i;
    for (;;) {
        ShipCombination c;
        for (int i = 0; i < k; ++i) {
            const ShipPoolEntry& e = pool[static_cast<size_t>(from + position[i])];
            c.ships[i] = e.index;
            c.value += e.value;
        }
        list.push_back(c);
        int i = k - 1;
        // Position i can go no higher than n - k + i, so this finds the rightmost one that can
        // still advance. When none can, the last combination has been stored.
        while (i >= 0 && position[i] == n - k + i)
            --i;
        if (i < 0)
            return;
        ++position[i];
        for (int j = i + 1; j < k; ++j)
            position[j] = position[j - 1] + 1;
    }
}

// Returns false when a convoy lacks transports or when no blue composition leads to an acceptable
// draw. Pools and candidates are rebuilt on entry, so earlier calls leave nothing behind in them.
bool SelectFleets(const BattleGeneratorSettings& settings, const GeneratorEnvironment& environment,
    const GeneratorResult& result, FleetState& fleets)
{
    const BattleSizeLimits& size = SizeLimits(settings.battleSize);
    const int type = std::clamp(settings.battleType, 0, 4);
    for (int side = 0; side < 2; ++side) {
        const int navy = result.navies[side];
        const int force = ForceOfSide(settings, side);
        const MasterShipTable& table = environment.ships[navy];
        fleets.candidates[side].clear();
        for (int slot = 0; slot < kSlots; ++slot) {
            fleets.available[side][slot] = 0;
            fleets.pools[side][slot].clear();
        }
        for (int i = 0; i < table.count; ++i) {
            const MasterShip& ship = table.ships[i];
            const int slot = SlotOfType(ship.type);
            if (!Eligible(ship, slot, environment, result.battleDate, force, type))
                continue;
            fleets.available[side][slot] += 1;
            // The stored index is the ship's place in its navy's table, and combinations and
            // divisions carry the same index later.
            fleets.pools[side][slot].push_back({ i, environment.classes[ship.classIndex].pointValue });
        }
        if (type == kConvoy && force == 0 && fleets.available[side][5] < size.transports)
            return false;
        for (const ForceComposition& c : fleets.compositions) {
            if (c.count[0] > fleets.available[side][0] || c.count[2] > fleets.available[side][2]
                || c.count[3] > fleets.available[side][3] || c.count[4] > fleets.available[side][4])
                continue;
            ForceComposition candidate = c;
            candidate.value = 0;
            for (int slot = 0; slot < kSlots; ++slot)
                candidate.value += c.count[slot] * kEstimatedValue[navy][slot];
            fleets.candidates[side].push_back(candidate);
        }
    }
    fleets.compositionsTried = 0;
    const float redFactor = ForceFactor(ForceOfSide(settings, 1), type);
    const float blueFactor = ForceFactor(ForceOfSide(settings, 0), type);
    std::vector<ForceComposition>& blue = fleets.candidates[0];
    while (!blue.empty()) {
        fleets.compositionsTried += 1;
        const int r = GeneratorDraw(static_cast<int>(blue.size()));
        const ForceComposition chosenBlue = blue[static_cast<size_t>(r)];
        // Red should be worth the blue estimate times red's factor, give or take 5 percent. A blue
        // value of 746 with factor 1.0 accepts red values from 708 to 783.
        const int target = static_cast<int>(chosenBlue.value * redFactor);
        const int low = target * 95 / 100, high = target * 105 / 100;
        const int leastRed = size.least, mostRed = size.mostBoth - chosenBlue.total;
        const ForceComposition* red = nullptr;
        for (const ForceComposition& c : fleets.candidates[1]) {
            if (c.value >= low && c.value <= high && c.total >= leastRed && c.total <= mostRed) {
                red = &c;
                break;
            }
        }
        if (!red) {
            // No red mix fits this blue one, so it is dropped. Each failed round shortens the
            // list, which guarantees that the outer loop ends.
            blue.erase(blue.begin() + r);
            continue;
        }
        fleets.chosen[0] = chosenBlue;
        fleets.chosen[1] = *red;
        for (int side = 0; side < 2; ++side)
            for (int slot = 0; slot < kSlots; ++slot) {
                const int k = fleets.chosen[side].count[slot];
                std::vector<ShipCombination>& list = fleets.combinations[side][slot];
                if (k < 1) {
                    list.clear();
                    continue;
                }
                const std::vector<ShipPoolEntry>& pool = fleets.pools[side][slot];
                // A pool above 20 ships is cut to a window of 20 neighbours with a random start.
                // This bounds the list, which for k = 10 already holds 184756 combinations.
                const int m = static_cast<int>(pool.size());
                if (m <= 20)
                    EnumerateShipCombinations(list, pool, 0, m, k);
                else
                    EnumerateShipCombinations(list, pool, GeneratorDraw(m - 20), 20, k);
            }
        fleets.triesLeft = type == kIntercept ? 1000 : 5000;
        bool accepted = false;
        while (!accepted && fleets.triesLeft > 0) {
            int sums[2] = { 0, 0 };
            float slowest[2] = { 9990.0f, 9990.0f };
            for (int side = 0; side < 2; ++side) {
                const MasterShipTable& table = environment.ships[result.navies[side]];
                for (int slot = 0; slot < kSlots; ++slot) {
                    const int k = fleets.chosen[side].count[slot];
                    if (k < 1)
                        continue;
                    const std::vector<ShipCombination>& list = fleets.combinations[side][slot];
                    const int drawn = GeneratorDraw(static_cast<int>(list.size()));
                    fleets.drawn[side][slot] = drawn;
                    const ShipCombination& c = list[static_cast<size_t>(drawn)];
                    sums[side] += c.value;
                    if (type == kIntercept)
                        for (int i = 0; i < k; ++i) {
                            const float speed = environment.classes[table.ships[c.ships[i]].classIndex].maxSpeed;
                            slowest[side] = std::min(slowest[side], speed);
                        }
                }
            }
            fleets.blueVp = static_cast<int>(sums[0] * blueFactor);
            fleets.redVp = static_cast<int>(sums[1] * blueFactor);
            // The drawn values must agree within 12.5 percent: a blueVp of 800 accepts a redVp
            // from 700 to 900.
            if (fleets.redVp < 0.875 * fleets.blueVp || fleets.redVp > 1.125 * fleets.blueVp) {
                fleets.triesLeft -= 1;
                continue;
            }
            // Force B must not be slower than Force A in an intercept.
            const int forceB = ForceOfSide(settings, 0) == 1 ? 0 : 1;
            if (type == kIntercept && slowest[forceB] < slowest[1 - forceB]) {
                fleets.triesLeft -= 1;
                continue;
            }
            if (result.navies[0] == result.navies[1] && SharedShip(fleets)) {
                fleets.triesLeft -= 1;
                continue;
            }
            accepted = true;
        }
        if (accepted)
            return true;
        // The tries ran out for this pairing, so the blue mix is given up and another is drawn.
        blue.erase(blue.begin() + r);
    }
    return false;
}
