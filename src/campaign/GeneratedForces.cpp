/*
 * Turns the drawn ships into divisions and lays both sides out on the sea. BuildDivisions resets
 * each side and groups its ships, so it comes first; ComputeStartRange reads those ships,
 * SetUpBlueForce puts blue at the origin, and SetUpRedForce places red relative to blue at the
 * start range. PlaceDivisions then gives each division a centre and a formation and works out the
 * ship positions from them. SeparateSides comes last, since it compares ship positions and pushes
 * red away if the sides are too close. All results gather in GeneratorResult.
 */
#include "base/DataTables.h"
#include "base/Utilities.h"
#include "campaign/GeneratorInternals.h"
#include "ships/Detection.h"
#include "ships/ShipLimits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by force and battle type, like the scatter chances below.
const float kSideSpeedFactor[2][5] = { { 0.7f, 0.8f, 0.7f, 0.9f, 0.9f }, { 0.7f, 0.7f, 0.8f, 0.9f, 0.5f } };
// The first index is 1 at night, which packs ships and divisions closer together; the second is a
// random pick.
const int kShipSpacing[2][2] = { { 914, 1371 }, { 457, 914 } };
const int kSeparation[2][2] = { { 3657, 3657 }, { 1828, 1828 } };
const int kScatterChance[2][5] = { { 25, 0, 10, 25, 10 }, { 25, 40, 25, 25, 25 } };
const int kRedBearingSpread = 70;
const int kRedHeadingSpread = 60;
const int kTroopCarrying[5] = { 0, 0, 0, 0, 1 };
// Least and greatest distance by battle type. A greatest distance of 0 means that the battle type
// has no target box.
const int kTargetBoxMiles[5][2] = { { 0, 0 }, { 20, 30 }, { 0, 0 }, { 0, 0 }, { 10, 15 } };
// Indexed directly by sea state, so the sea state must lie between 0 and 8. Rougher states bring
// the box nearer.
const double kTargetBoxSeaFactor[9] = { 1.0, 1.0, 1.0, 0.86, 0.71, 0.57, 0.43, 0.29, 0.29 };
// Scatter tries before a division takes the best place found.
constexpr int kScatterTries = 200;

// Cuts off the fraction, then drops to a multiple of five: 47.9 becomes 45. A negative angle moves
// towards zero, so -7 becomes -5.
int FloorToFive(float angle)
{
    const int a = static_cast<int>(angle);
    return a / 5 * 5;
}

// Appends the drawn combination of a slot to the open division.
void Put(GeneratedDivision& division, const FleetState& fleets, int side, int slot)
{
    const int k = fleets.chosen[side].count[slot];
    if (k < 1)
        return;
    const ShipCombination& c = fleets.combinations[side][slot][static_cast<size_t>(fleets.drawn[side][slot])];
    // Ships beyond the capacity of the division are left out.
    for (int i = 0; i < k && division.shipCount < kDivisionShips; ++i)
        division.ships[division.shipCount++] = c.ships[i];
}

void AppendDivision(GeneratedDivision& to, const GeneratedDivision& from)
{
    for (int i = 0; i < from.shipCount && to.shipCount < kDivisionShips; ++i)
        to.ships[to.shipCount++] = from.ships[i];
}

// Splits only the first division of the type that has more than five ships. The second half takes
// the odd ship, so 7 become 3 and 4, and it follows directly behind the first in the list.
void SplitFirst(GeneratedSide& side, int type)
{
    for (int d = 0; d < side.divisionCount; ++d) {
        GeneratedDivision& division = side.divisions[d];
        if (division.type != type || division.shipCount <= 5)
            continue;
        if (side.divisionCount >= kGeneratedDivisions)
            return;
        InsertDivisionRecord(side, d);
        GeneratedDivision& first = side.divisions[d];
        GeneratedDivision& second = side.divisions[d + 1];
        // InsertDivisionRecord leaves old contents in the opened record, so it is cleared before
        // ships are added.
        second = GeneratedDivision {};
        second.type = type;
        const int half = first.shipCount / 2;
        for (int i = half; i < first.shipCount; ++i)
            second.ships[second.shipCount++] = first.ships[i];
        first.shipCount = half;
        return;
    }
}

// On entry shipCount holds the number of ships wanted; on return it holds the number drawn. Drawn
// ships leave the slot 5 pool, so none appears twice, and a new battle needs SelectFleets to
// refill the pool.
void DrawShipsFromPool(GeneratedDivision& division, FleetState& fleets, int side)
{
    std::vector<ShipPoolEntry>& pool = fleets.pools[side][5];
    const int count = division.shipCount;
    division.shipCount = 0;
    for (int i = 0; i < count && !pool.empty(); ++i) {
        const int r = GeneratorDraw(static_cast<int>(pool.size()));
        division.ships[division.shipCount++] = pool[static_cast<size_t>(r)].index;
        pool.erase(pool.begin() + r);
    }
}

// The slowest ship sets the pace, each one limited by its class speed and by the sea state for its
// type. With a slowest speed of 30, a factor of 0.7 gives 21.
void ComputeSideSpeed(GeneratedSide& side, int sideNumber, const BattleGeneratorSettings& settings,
    const GeneratorEnvironment& environment, const GeneratorResult& result)
{
    const MasterShipTable& table = environment.ships[result.navies[sideNumber]];
    float slowest = 999999.0f;
    for (int d = 0; d < side.divisionCount; ++d)
        for (int i = 0; i < side.divisions[d].shipCount; ++i) {
            const MasterShip& ship = table.ships[side.divisions[d].ships[i]];
            const float top = environment.classes[ship.classIndex].maxSpeed;
            slowest = std::min(slowest, std::min(top, SeaStateSpeedLimit(result.seaState, ship.type)));
        }
    side.speed = slowest * kSideSpeedFactor[ForceOfSide(settings, sideNumber)][std::clamp(settings.battleType, 0, 4)];
}

double Normalise(double a)
{
    return NormalizeAngleFloat(static_cast<float>(a));
}

struct SeaPoint {
    float x = 0, z = 0;
};

// The placement of one side: P, PA and PJ of the layout rules.
struct Placer {
    GeneratedSide& side;
    double heading;
    int angleSpread; // A
    int distanceSpread; // J

    SeaPoint P(SeaPoint o, double d, double a) const
    {
        SeaPoint p;
        PolarOffset(o.x, o.z, heading, d, a, &p.x, &p.z);
        return p;
    }
    double DrawAngle(double a) const
    {
        const int r = RandomNumber();
        // Gives whole degrees around a. With a spread of 10, draws from 0 to 32767 yield offsets
        // from -10 to 9; with a spread of 0 the angle stays exact.
        return a - angleSpread + std::trunc(static_cast<double>(r) * 2 * angleSpread / 32768.0);
    }
    SeaPoint PA(SeaPoint o, double d, double a) const { return P(o, d, DrawAngle(a)); }
    SeaPoint PJ(SeaPoint o, double d, double a) const
    {
        const double angle = DrawAngle(a);
        const double distance = d - distanceSpread + GeneratorDraw(2 * distanceSpread);
        return P(o, distance, angle);
    }
};

void SetPoint(GeneratedDivision& division, SeaPoint p)
{
    division.x = p.x;
    division.z = p.z;
}

SeaPoint PointOf(const GeneratedDivision& division)
{
    return { division.x, division.z };
}

// Ship i of m on a line through c along bearing theta, ship 0 at the positive end.
void LineUp(GeneratedDivision& division, int first, int count, SeaPoint c, double theta, int spacing)
{
    // The line is centred on c, and theta is an absolute bearing, not one relative to the heading.
    // Three ships at spacing 914 get offsets 914, 0 and -914. Halving is done in integers, so four
    // ships at 457 get 685, 228, -229 and -686. The parameter first lets two lines share one
    // division.
    for (int i = 0; i < count; ++i) {
        const int offset = ((count - 1) * spacing) / 2 - i * spacing;
        const double r = theta * 0.017453292;
        division.shipX[first + i] = static_cast<float>(c.x + offset * std::sin(r));
        division.shipZ[first + i] = static_cast<float>(c.z + offset * std::cos(r));
    }
}

bool TwoTypesEqual(const int* t, int n)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (t[i] == t[j])
                return true;
    return false;
}

// Does two jobs in sequence: it may move some divisions to random places behind the side, then it
// computes ship positions for all divisions, moved or not. Centres, formations, spacings and
// lengths must be set before the call.
void PlaceDivisionsAtRandom(
    const BattleGeneratorSettings& settings, GeneratorResult& result, GeneratedSide& side, int sideNumber)
{
    const double reverse = Normalise(side.heading - 180);
    const int force = ForceOfSide(settings, sideNumber);
    const int type = std::clamp(settings.battleType, 0, 4);
    bool scattered[kGeneratedDivisions] = {};
    // The choice is made for the whole side before any division moves. A cohesive side is never
    // scattered, nor is a lone division.
    for (int d = 0; d < side.divisionCount; ++d)
        if (!settings.cohesive)
            scattered[d] = GeneratorDraw(100) < kScatterChance[force][type] && side.divisionCount > 1;
    int span[kGeneratedDivisions] = {};
    // Room a division needs, taken as its length plus 2000. Two divisions of length 1828 have
    // spans of 3828, so their centres should be at least 3828 apart.
    for (int d = 0; d < side.divisionCount; ++d)
        span[d] = side.divisions[d].length + 2000;
    for (int d = 0; d < side.divisionCount; ++d) {
        if (!scattered[d])
            continue;
        SeaPoint best;
        double bestSlack = -1e30;
        for (int attempt = 0; attempt < kScatterTries; ++attempt) {
            // Each try starts from the planned centre, not from the previous try. It goes astern,
            // up to 70 degrees to either side, at 50 to 249 percent of the start range.
            const int angle = GeneratorDraw(140) - 70;
            const int distance = (GeneratorDraw(200) + 50) * result.startRange / 100;
            SeaPoint candidate;
            PolarOffset(side.divisions[d].x, side.divisions[d].z, reverse, distance, angle, &candidate.x, &candidate.z);
            double slack = 1e30;
            for (int e = 0; e < side.divisionCount; ++e) {
                if (e == d)
                    continue;
                const double dx = candidate.x - side.divisions[e].x, dz = candidate.z - side.divisions[e].z;
                // Slack is the clearance to the nearest neighbour after both half spans are taken
                // off. A negative value means the divisions crowd each other.
                slack = std::min(slack, std::sqrt(dx * dx + dz * dz) - (span[d] / 2 + span[e] / 2));
            }
            // Remembers the roomiest place, to be used if no try reaches a slack of zero. The very
            // low starting value makes the first try count.
            if (slack > bestSlack) {
                bestSlack = slack;
                best = candidate;
            }
            if (slack >= 0)
                break;
        }
        // The new centre is stored at once, so divisions scattered later keep clear of it.
        SetPoint(side.divisions[d], best);
    }
    for (int d = 0; d < side.divisionCount; ++d) {
        GeneratedDivision& division = side.divisions[d];
        const SeaPoint p = PointOf(division);
        const int s = division.spacing;
        const Placer at { side, side.heading, 0, 0 };
        // Formation 1 is a column along the heading with ship 0 in front. Formation 0 is a line
        // abreast with ship 0 at the end towards heading - 90.
        if (division.formation == 1) {
            LineUp(division, 0, division.shipCount, p, side.heading, s);
        } else if (division.formation == 0) {
            LineUp(division, 0, division.shipCount, p, Normalise(side.heading - 90), s);
        } else {
            // Any other formation is cut in two halves, the second taking the odd ship. They form
            // two columns side by side or two lines one behind the other, with their centres one
            // spacing apart.
            const int h = division.shipCount / 2;
            if (division.convoyTwoColumns) {
                LineUp(division, 0, h, at.P(p, s / 2, 90), side.heading, s);
                LineUp(division, h, division.shipCount - h, at.P(p, s / 2, -90), side.heading, s);
            } else {
                LineUp(division, 0, h, at.P(p, s / 2, 0), Normalise(side.heading - 90), s);
                LineUp(division, h, division.shipCount - h, at.P(p, s / 2, -180), Normalise(side.heading - 90), s);
            }
        }
    }
}

} // namespace

// Opens a free record at k + 1 by moving the later ones up, while record k stays where it is. The
// opened record may still hold a copy of its old contents, which the caller has to replace. A full
// list or a bad index changes nothing.
void InsertDivisionRecord(GeneratedSide& side, int k)
{
    if (side.divisionCount >= kGeneratedDivisions || k < 0 || k >= side.divisionCount)
        return;
    for (int i = side.divisionCount; i > k + 1; --i)
        side.divisions[i] = side.divisions[i - 1];
    side.divisionCount += 1;
}

void RemoveDivisionRecord(GeneratedSide& side, int k)
{
    if (k < 0 || k >= side.divisionCount)
        return;
    for (int i = k; i + 1 < side.divisionCount; ++i)
        side.divisions[i] = side.divisions[i + 1];
    side.divisionCount -= 1;
    // The last record was copied down, so it is cleared to keep its ships from showing up again
    // past the count.
    side.divisions[side.divisionCount] = GeneratedDivision {};
}

// Expects the accepted draw from SelectFleets, and result.navies and result.seaState already set.
// Divisions end up in rising type order with transports last, which PlaceDivisions relies on. On
// false, result may be only partly filled, as the sides are built one after the other.
bool BuildDivisions(const BattleGeneratorSettings& settings, const GeneratorEnvironment& environment,
    FleetState& fleets, GeneratorResult& result)
{
    const BattleSizeLimits& size = SizeLimits(settings.battleSize);
    for (int s = 0; s < 2; ++s) {
        GeneratedSide& side = result.sides[s];
        side = GeneratedSide {};
        side.side = s;
        const int navy = result.navies[s];
        const ForceComposition& chosen = fleets.chosen[s];
        // Gives the next free record without counting it. Several Put calls can therefore fill one
        // division before close makes it part of the side.
        auto open = [&]() -> GeneratedDivision& { return side.divisions[side.divisionCount]; };
        auto close = [&]() {
            if (side.divisionCount < kGeneratedDivisions)
                side.divisionCount += 1;
        };
        if (chosen.count[0] > 0) {
            Put(open(), fleets, s, 0);
            open().type = 0;
            close();
        }
        bool put = false;
        // Outside kIjn, light cruisers join the heavy ones in a single type 2 division and stand
        // ahead of them in its ship order.
        if (navy != kIjn && chosen.count[3] > 0) {
            Put(open(), fleets, s, 3);
            open().type = 2;
            put = true;
        }
        if (chosen.count[2] > 0) {
            Put(open(), fleets, s, 2);
            open().type = 2;
            put = true;
        }
        if (put)
            close();
        bool pending = false;
        if (navy == kIjn && chosen.count[3] > 0) {
            Put(open(), fleets, s, 3);
            open().type = 4;
            pending = true;
            // For kIjn, three or more light cruisers form a division of their own. One or two stay
            // in the open record and head the destroyers: 2 light cruisers and 4 destroyers make
            // one division of 6.
            if (chosen.count[3] > 2) {
                close();
                pending = false;
            }
        }
        if (chosen.count[4] > 0) {
            Put(open(), fleets, s, 4);
            open().type = 4;
            pending = true;
        }
        if (pending)
            close();

        // A lone capital ship does not form its own division. It leads the cruisers, and the
        // merged division becomes type 2.
        if (side.divisionCount >= 2 && side.divisions[0].type == 0 && side.divisions[0].shipCount == 1
            && side.divisions[1].type == 2) {
            AppendDivision(side.divisions[0], side.divisions[1]);
            side.divisions[0].type = 2;
            RemoveDivisionRecord(side, 1);
        }
        // The reverse case: a lone cruiser joins the capital ships, whose division keeps type 0.
        // It cannot follow the merge above, which leaves division 0 as type 2.
        if (side.divisionCount >= 2 && side.divisions[1].type == 2 && side.divisions[1].shipCount == 1
            && side.divisions[0].type == 0) {
            AppendDivision(side.divisions[0], side.divisions[1]);
            RemoveDivisionRecord(side, 1);
        }
        // Splitting comes after the merges, because a merge can push a division over five ships.
        SplitFirst(side, 2);
        SplitFirst(side, 4);

        if (settings.battleType == kConvoy && ForceOfSide(settings, s) == 0
            && side.divisionCount < kGeneratedDivisions) {
            GeneratedDivision& convoy = open();
            convoy = GeneratedDivision {};
            // This is the number of transports requested, which DrawShipsFromPool replaces with
            // the number drawn.
            convoy.shipCount = size.transports;
            convoy.type = 5;
            convoy.formation = 2;
            DrawShipsFromPool(convoy, fleets, s);
            close();
        }
        // Names carry the index, so they are written once no more divisions are inserted or
        // removed.
        for (int d = 0; d < side.divisionCount; ++d)
            std::snprintf(side.divisions[d].name, sizeof side.divisions[d].name, "DIV %d", d);
        // Runs after the convoy is added so that slow transports hold back the whole side.
        ComputeSideSpeed(side, s, settings, environment, result);
        // PlaceDivisions has layouts for at most four divisions, so a larger side is refused.
        if (side.divisionCount > 4)
            return false;
        // In multiplayer a side needs at least one division for each of its players.
        if (environment.multiplayer && (side.divisionCount == 0 || side.divisionCount < environment.forcePlayers[s]))
            return false;
    }
    return true;
}

// Bearing 0 points along +z and 90 along +x, hence sine for x and cosine for z. From the origin,
// heading 90, distance 1000 and angle 0 lead to x = 1000 and z close to 0.
void PolarOffset(float x, float z, double heading, double distance, double angle, float* outX, float* outZ)
{
    const double bearing = (heading + angle) * 0.017453292;
    *outX = static_cast<float>(x + distance * std::sin(bearing));
    *outZ = static_cast<float>(z + distance * std::cos(bearing));
}

void ComputeStartRange(
    const GeneratorEnvironment& environment, const BattleGeneratorSettings& settings, GeneratorResult& result)
{
    int lightest[2] = { 0, 0 };
    for (int s = 0; s < 2; ++s) {
        const GeneratedSide& side = result.sides[s];
        const MasterShipTable& table = environment.ships[result.navies[s]];
        for (int d = 0; d < side.divisionCount; ++d)
            for (int i = 0; i < side.divisions[d].shipCount; ++i) {
                const int type = table.ships[side.divisions[d].ships[i]].type;
                // Takes the highest type number on each side. Transports, type 5, are left out and
                // do not affect the range.
                if (type >= 0 && type < 5)
                    lightest[s] = std::max(lightest[s], type);
            }
    }
    const int range = static_cast<int>(kSightingRange[lightest[0]][lightest[1]]);
    // The sides start at 90 percent of the sighting range after visibility. The divisions are in
    // integers: a range of 20000 at visibility 50 gives 10000, then 9000.
    result.startRange = range * settings.visibility / 100 * 90 / 100;
}

void SetUpBlueForce(const BattleGeneratorSettings& settings, GeneratorResult& result)
{
    GeneratedSide& side = result.sides[0];
    const int type = std::clamp(settings.battleType, 0, 4);
    side.x = 0;
    side.z = 0;
    // A multiple of five from 0 to 355.
    side.heading = static_cast<float>(GeneratorDraw(72) * 5);
    // Points astern, give or take 20 degrees, rounded down to five. A heading of 200 reverses to
    // 20, so the result lies between 0 and 40.
    side.disengageHeading = static_cast<float>(
        FloorToFive(NormalizeAngleFloat(NormalizeAngleFloat(side.heading - 180) - 20 + GeneratorDraw(41))));
    side.encumbered = static_cast<uint8_t>(kTroopCarrying[type]);
    side.side = 0;
    // A box at 0, 0 stands for no box, and SeparateSides tests for exactly that.
    side.targetBoxX = side.targetBoxZ = 0;
    if (ForceOfSide(settings, 0) == 0 && kTargetBoxMiles[type][1] > 0) {
        const int least = kTargetBoxMiles[type][0], most = kTargetBoxMiles[type][1];
        // Half the width of the distance band, doubled again after the draw, which keeps the drawn
        // number small. For 20 to 30 miles, d is 9260 and e runs from 37040 to 55558.
        const int d = std::min((most - least) * 1852 / 2, 32767);
        double e = least * 1852 + GeneratorDraw(d) * 2;
        if (settings.timeOfDay == 1)
            e = std::trunc(e * 0.5);
        PolarOffset(side.x, side.z, side.heading, std::trunc(e * kTargetBoxSeaFactor[result.seaState]), 0,
            &side.targetBoxX, &side.targetBoxZ);
    }
}

// Needs the start range and blue's heading, so ComputeStartRange and SetUpBlueForce must have run.
void SetUpRedForce(const BattleGeneratorSettings& settings, GeneratorResult& result)
{
    GeneratedSide& red = result.sides[1];
    const GeneratedSide& blue = result.sides[0];
    const int type = std::clamp(settings.battleType, 0, 4);
    red.side = 1;
    red.encumbered = static_cast<uint8_t>(kTroopCarrying[type]);
    // Red appears within 70 degrees of blue's bow on either side.
    const int b = GeneratorDraw(2 * kRedBearingSpread + 1) - kRedBearingSpread;
    PolarOffset(0, 0, blue.heading, result.startRange, b, &red.x, &red.z);
    // Here e is the bearing from blue to red and f the bearing back. If blue heads 250 and b is
    // 20, e is 270 and f is 90, so red heads between 30 and 150, roughly towards blue.
    const float e = NormalizeAngleFloat(blue.heading + b);
    const float f = NormalizeAngleFloat(e - 180);
    red.heading = static_cast<float>(
        FloorToFive(NormalizeAngleFloat(f - kRedHeadingSpread + GeneratorDraw(2 * kRedHeadingSpread + 1))));
    // Red breaks off away from blue, within 20 degrees of the line joining them.
    red.disengageHeading = static_cast<float>(FloorToFive(NormalizeAngleFloat(e - 20 + GeneratorDraw(41))));
    red.targetBoxX = red.targetBoxZ = 0;
    if (ForceOfSide(settings, 1) == 0 && kTargetBoxMiles[type][1] > 0) {
        const int least = kTargetBoxMiles[type][0], most = kTargetBoxMiles[type][1];
        const int d = std::min((most - least) * 1852 / 2, 32767);
        double distance = least * 1852 + GeneratorDraw(d) * 2;
        if (settings.timeOfDay == 1)
            distance = std::trunc(distance * 0.5);
        PolarOffset(red.x, red.z, red.heading, std::trunc(distance * kTargetBoxSeaFactor[result.seaState]), 0,
            &red.targetBoxX, &red.targetBoxZ);
    }
}

// Returns 1 for a column, 0 for a line abreast and 2 for transports. Types 2 and 4 are drawn by
// chance: a lone type 4 division takes a column 70 percent of the time, but only 20 percent when
// the side has others.
int ChooseDivisionFormation(const GeneratedSide& side, int division)
{
    const int type = side.divisions[division].type;
    const bool only = side.divisionCount == 1;
    if (type == 0)
        return 1;
    if (type == 5)
        return 2;
    if (type == 2)
        return GeneratorDraw(100) < (only ? 50 : 60) ? 1 : 0;
    if (type == 4)
        return GeneratorDraw(100) < (only ? 70 : 20) ? 1 : 0;
    return 1;
}

// Chooses a layout by the number and types of divisions, with O as the front of the side. A stored
// point is the centre of a division, so a column that starts at O has its centre half its length
// astern.
void PlaceDivisions(const BattleGeneratorSettings& settings, GeneratorResult& result, int sideNumber)
{
    GeneratedSide& side = result.sides[sideNumber];
    const int night = settings.timeOfDay == 1 ? 1 : 0;
    const int s = kShipSpacing[night][GeneratorDraw(2)];
    const int D = kSeparation[night][GeneratorDraw(2)];
    for (int d = 0; d < side.divisionCount; ++d) {
        side.divisions[d].spare = 0;
        side.divisions[d].spacing = s;
        // Distance from first to last ship, so a single ship has length 0.
        side.divisions[d].length = (side.divisions[d].shipCount - 1) * s;
    }
    // Cohesive sides get exact placement. Others vary by about 10 degrees and 23 percent of the
    // separation, which is 841 for a D of 3657.
    const Placer pl { side, side.heading, settings.cohesive ? 0 : 10, settings.cohesive ? 0 : D * 23 / 100 };
    SeaPoint O { side.x, side.z };
    GeneratedDivision* dv = side.divisions;
    int t[4] = {};
    int L[4] = {};
    for (int d = 0; d < std::min(side.divisionCount, 4); ++d) {
        t[d] = dv[d].type;
        L[d] = dv[d].length;
    }
    // Transports keep the formation BuildDivisions gave them, whatever the layout asks for.
    auto form = [&](int d, int formation) {
        if (dv[d].type != 5)
            dv[d].formation = formation;
    };
    const int column = 1, line = 0;
    const int n = side.divisionCount;
    if (n == 1) {
        if (dv[0].shipCount == 1) {
            SetPoint(dv[0], O);
            dv[0].formation = column;
            dv[0].shipX[0] = O.x;
            dv[0].shipZ[0] = O.z;
            return;
        }
        SetPoint(dv[0], O);
        dv[0].formation = ChooseDivisionFormation(side, 0);
    } else if (n == 2) {
        if (t[0] == t[1]) {
            form(0, column);
            form(1, column);
            if (GeneratorDraw(2) == 0) {
                // Two columns side by side: the midpoint moves back by half the longer column, so
                // before any variation neither reaches ahead of O.
                O = pl.P(O, std::max(L[0], L[1]) / 2, -180);
                SetPoint(dv[0], pl.PJ(O, D / 2, 90));
                SetPoint(dv[1], pl.PJ(O, D / 2, -90));
            } else {
                SetPoint(dv[0], pl.P(O, L[0] / 2, -180));
                // One column behind the other: both half lengths plus 2 * s leave a gap of two
                // spacings between them. With s = 914 and three ships each, the centres are 914 +
                // 1828 + 914 = 3656 apart.
                SetPoint(dv[1], pl.PA(PointOf(dv[0]), L[0] / 2 + 2 * s + L[1] / 2, -180));
            }
        } else if (t[1] == 5) {
            if (t[0] == 0) {
                form(0, column);
                SetPoint(dv[0], pl.P(O, L[0] / 2, -180));
            } else {
                form(0, line);
                SetPoint(dv[0], O);
            }
            // Larger battles leave more room ahead of the convoy: for s = 914, k is 457, 914 or
            // 1371.
            const int k = settings.battleSize == 0 ? s / 2 : settings.battleSize == 1 ? s : s * 3 / 2;
            SetPoint(dv[1], pl.PJ(PointOf(dv[0]), k + D, -180));
            dv[1].convoyTwoColumns = 1;
        } else {
            // Types rise with the index, so the higher type goes in front in a line abreast. The
            // other follows in a column whose head is D behind it.
            form(0, column);
            form(1, line);
            SetPoint(dv[1], O);
            SetPoint(dv[0], pl.PA(O, L[0] / 2 + D, -180));
        }
    } else if (n == 3) {
        const bool twoEqual = TwoTypesEqual(t, 3);
        if (t[2] == 5) {
            if (GeneratorDraw(2) == 0) {
                // The convoy sits in the middle with a column on each side, or, in the other
                // branch, between two lines abreast.
                SetPoint(dv[2], pl.P(O, std::max(L[0], L[1]) / 2, -180));
                SetPoint(dv[0], pl.PJ(PointOf(dv[2]), D, 90));
                SetPoint(dv[1], pl.PJ(PointOf(dv[2]), D, -90));
                form(0, column);
                form(1, column);
                dv[2].convoyTwoColumns = 1;
            } else {
                form(1, line);
                SetPoint(dv[1], O);
                SetPoint(dv[2], pl.PJ(PointOf(dv[1]), D + s / 2, -180));
                dv[2].convoyTwoColumns = 0;
                form(0, line);
                // Measures from the planned place of the convoy rather than its varied one, so
                // random shifts do not add up down the chain. The other layouts use q and r the
                // same way.
                const SeaPoint q = pl.P(PointOf(dv[1]), D + s / 2, -180);
                SetPoint(dv[0], pl.PJ(q, D + s / 2, -180));
            }
        } else if (twoEqual && !(t[1] == 4 && t[2] == 4) && !(t[1] == 2 && t[2] == 2)) {
            form(2, line);
            SetPoint(dv[2], O);
            form(0, column);
            form(1, column);
            if (GeneratorDraw(100) < 50) {
                const SeaPoint q = pl.P(PointOf(dv[2]), std::max(L[0], L[1]) / 2 + D, -180);
                SetPoint(dv[0], pl.PJ(q, D / 2, -90));
                SetPoint(dv[1], pl.PJ(q, D / 2, 90));
            } else {
                SetPoint(dv[0], pl.PJ(PointOf(dv[2]), D + L[0] / 2, -180));
                const SeaPoint q = pl.P(PointOf(dv[2]), D + L[0] / 2, -180);
                SetPoint(dv[1], pl.PJ(q, L[0] / 2 + 2 * s + L[1] / 2, -180));
            }
        } else {
            form(2, line);
            SetPoint(dv[2], O);
            form(1, line);
            SetPoint(dv[1], pl.PJ(PointOf(dv[2]), D, -180));
            const SeaPoint q = pl.P(PointOf(dv[2]), D, -180);
            form(0, column);
            SetPoint(dv[0], pl.PJ(q, D + L[0] / 2, -180));
        }
    } else if (n == 4) {
        const bool twoEqual = TwoTypesEqual(t, 4);
        if (twoEqual && t[3] == 5 && t[1] == t[2]) {
            form(1, line);
            form(2, line);
            // The two equal divisions form one broad front, each moved sideways by half its length
            // plus s, which leaves a gap of 2 * s in the middle.
            SetPoint(dv[1], pl.PA(O, L[1] / 2 + s, -90));
            SetPoint(dv[2], pl.PA(O, L[2] / 2 + s, 90));
            SetPoint(dv[3], pl.PJ(O, D + s / 2, -180));
            dv[3].convoyTwoColumns = 0;
            const SeaPoint q = pl.P(O, D, -180);
            if (t[0] == 0) {
                form(0, column);
                SetPoint(dv[0], pl.PJ(q, D + L[0] / 2 + s / 2, -180));
            } else {
                form(0, line);
                SetPoint(dv[0], pl.PJ(q, D + s / 2, -180));
            }
        } else if (twoEqual && t[3] == 5) {
            form(2, line);
            SetPoint(dv[2], O);
            SetPoint(dv[3], pl.PJ(O, D + s / 2, -180));
            dv[3].convoyTwoColumns = 0;
            const SeaPoint q = pl.P(O, D + s / 2, -180);
            form(0, column);
            form(1, column);
            if (GeneratorDraw(100) < 50) {
                // At this distance astern the two columns flank the convoy; in the other branch
                // they follow it.
                SetPoint(dv[0], pl.PJ(q, D / 2, -90));
                SetPoint(dv[1], pl.PJ(q, D / 2, 90));
            } else {
                SetPoint(dv[0], pl.PJ(q, s / 2 + D + L[0] / 2, -180));
                const SeaPoint r = pl.P(q, s / 2 + D + L[0] / 2, -180);
                SetPoint(dv[1], pl.PJ(r, L[0] / 2 + 2 * s + L[1] / 2, -180));
            }
        } else if (twoEqual && t[0] == 2 && t[1] == 2 && t[2] == 4 && t[3] == 4) {
            form(2, line);
            form(3, line);
            SetPoint(dv[3], pl.PA(O, L[3] / 2 + s, -90));
            SetPoint(dv[2], pl.PA(O, L[2] / 2 + s, 90));
            form(0, column);
            form(1, column);
            if (GeneratorDraw(100) < 50) {
                const SeaPoint q = pl.P(O, std::max(L[0], L[1]) / 2 + D, -180);
                SetPoint(dv[0], pl.PJ(q, D / 2, -90));
                SetPoint(dv[1], pl.PJ(q, D / 2, 90));
            } else {
                SetPoint(dv[0], pl.PJ(O, D + L[0] / 2, -180));
                const SeaPoint q = pl.P(O, D + L[0] / 2, -180);
                SetPoint(dv[1], pl.PJ(q, L[0] / 2 + 2 * s + L[1] / 2, -180));
            }
        } else if (twoEqual && ((t[2] == 4 && t[3] == 4) || (t[1] == 2 && t[2] == 2))) {
            // Here a and b are the equal pair in front and c is the division behind them. Types 0,
            // 2, 4, 4 give a = 2, b = 3, c = 1, while types 0, 2, 2, 4 keep 1, 2, 3. Division 0
            // brings up the rear.
            int a = 1, b = 2, c = 3;
            if (t[2] == 4 && t[3] == 4) {
                a = 2;
                b = 3;
                c = 1;
            }
            form(a, line);
            form(b, line);
            SetPoint(dv[a], pl.PA(O, L[a] / 2 + s, -90));
            SetPoint(dv[b], pl.PA(O, L[b] / 2 + s, 90));
            form(c, line);
            SetPoint(dv[c], pl.PJ(O, D, -180));
            const SeaPoint q = pl.P(O, D, -180);
            form(0, column);
            SetPoint(dv[0], pl.PJ(q, D + L[0] / 2, -180));
        } else if (twoEqual && t[0] == 0 && t[1] == 0) {
            form(3, line);
            SetPoint(dv[3], O);
            form(2, line);
            SetPoint(dv[2], pl.PJ(O, D, -180));
            const SeaPoint q = pl.P(O, D, -180);
            form(0, column);
            form(1, column);
            if (GeneratorDraw(100) < 50) {
                const SeaPoint r = pl.P(q, std::max(L[0], L[1]) / 2 + D, -180);
                SetPoint(dv[0], pl.PJ(r, D / 2, -90));
                SetPoint(dv[1], pl.PJ(r, D / 2, 90));
            } else {
                SetPoint(dv[0], pl.PJ(q, D + L[0] / 2, -180));
                const SeaPoint r = pl.P(q, D + L[0] / 2, -180);
                SetPoint(dv[1], pl.PJ(r, L[0] / 2 + 2 * s + L[1] / 2, -180));
            }
        } else {
            // All four types differ, and any four-division side no other row covers.
            form(2, line);
            SetPoint(dv[2], O);
            form(1, line);
            SetPoint(dv[1], pl.PJ(O, D, -180));
            const SeaPoint q = pl.P(O, D, -180);
            // With s = 914, D = 3657 and two ships in division 0, the centres lie 0, 3657, 7771
            // and 11885 astern of O for divisions 2, 1, 3 and 0, before variation.
            SetPoint(dv[3], pl.PJ(q, D + s / 2, -180));
            dv[3].convoyTwoColumns = 0;
            form(0, column);
            const SeaPoint r = pl.P(q, D + s / 2, -180);
            SetPoint(dv[0], pl.PJ(r, D + L[0] / 2, -180));
        }
    }
    // Has to come last, since it turns the centres and formations set above into ship positions.
    PlaceDivisionsAtRandom(settings, result, side, sideNumber);
}

// Only red moves, in steps of 500 directly away from blue, until no two opposing ships are closer
// than 1000. It gives up after 400 steps and leaves red where it is by then.
void SeparateSides(GeneratorResult& result)
{
    GeneratedSide& blue = result.sides[0];
    GeneratedSide& red = result.sides[1];
    const double dx = red.x - blue.x, dz = red.z - blue.z;
    double bearing = std::atan2(dx, dz);
    // With both sides on the same point there is no direction between them, so red is moved along
    // blue's heading.
    if (dx == 0 && dz == 0)
        bearing = blue.heading * 0.017453292;
    const float stepX = static_cast<float>(500 * std::sin(bearing)),
                stepZ = static_cast<float>(500 * std::cos(bearing));
    for (int round = 0; round < 400; ++round) {
        double closest = 1e30;
        for (int a = 0; a < blue.divisionCount; ++a)
            for (int i = 0; i < blue.divisions[a].shipCount; ++i)
                for (int b = 0; b < red.divisionCount; ++b)
                    for (int j = 0; j < red.divisions[b].shipCount; ++j) {
                        const double x = blue.divisions[a].shipX[i] - red.divisions[b].shipX[j];
                        const double z = blue.divisions[a].shipZ[i] - red.divisions[b].shipZ[j];
                        closest = std::min(closest, x * x + z * z);
                    }
        // Squared distances are compared, which saves a square root per pair. Ships 600 apart
        // along the bearing give 360000, so red moves once, to 1100, and the next round stops. If
        // a side has no ships, closest stays huge and nothing moves.
        if (closest >= 1000.0 * 1000.0)
            return;
        red.x += stepX;
        red.z += stepZ;
        // The target box moves along with red, unless it is 0, 0 and so absent.
        if (red.targetBoxX != 0 || red.targetBoxZ != 0) {
            red.targetBoxX += stepX;
            red.targetBoxZ += stepZ;
        }
        for (int b = 0; b < red.divisionCount; ++b) {
            GeneratedDivision& division = red.divisions[b];
            // Centres and ship positions move by the same step, so each formation keeps its shape.
            division.x += stepX;
            division.z += stepZ;
            for (int j = 0; j < division.shipCount; ++j) {
                division.shipX[j] += stepX;
                division.shipZ[j] += stepZ;
            }
        }
    }
}
