// The generator's steps on small made-up fleets: sizes, combinations, crews,
// grouping, placement and the written file.

#include "base/DataTables.h"
#include "base/Utilities.h"
#include "campaign/GeneratorInternals.h"
#include "campaign/GeneratorSettings.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

// The bands are cumulative: chances of 40, 30, 20 and 10 end at 40, 70, 90 and 100, and a roll
// equal to an end belongs to the next band. So 39 gives index 0 while 40 gives 1.
TEST(GeneratorDraws, PercentWalkTakesTheBandHoldingTheRoll)
{
    const int chances[4] = { 40, 30, 20, 10 };
    // The rolls are the first and last of each band, where an off-by-one in the running sum or a
    // <= in place of < would show.
    const struct {
        int roll, expected;
    } cases[] = { { 0, 0 }, { 39, 0 }, { 40, 1 }, { 69, 1 }, { 70, 2 }, { 89, 2 }, { 90, 3 }, { 99, 3 } };
    for (const auto& k : cases)
        EXPECT_EQ(PercentWalk(chances, 4, k.roll), k.expected) << k.roll;
}

// GeneratorDraw is compared with the plain generator by seeding both alike: the same seed gives
// the same raw number, so the expected result can be worked out from it by hand.
TEST(GeneratorDraws, DrawsScaleTheGeneratorAndCapLargeCounts)
{
    SeedRandom(11);
    const int raw = RandomNumber();
    SeedRandom(11);
    // Integer scaling, rounded down: a raw number of 16384 would give 16384 * 100 / 32768 = 50.
    EXPECT_EQ(GeneratorDraw(100), raw * 100 / 32768);
    // Each draw moves the generator on, so it is seeded again before the next comparison with the
    // same raw number.
    SeedRandom(11);
    // A count above 32767 is cut to 32767 before scaling, so asking for 100000 draws as if 32767
    // had been asked for.
    EXPECT_EQ(GeneratorDraw(100000), raw * 32767 / 32768);
    EXPECT_EQ(GeneratorDraw(0), 0);
}

// Every composition the enumeration yields is checked, not a sample. One FleetState serves all the
// cases, so the enumeration has to replace the earlier list: left-over compositions of up to 14
// warships from the size 2 meeting would break the limit of 6 for the convoy after it.
TEST(FleetSizes, CompositionsKeepTheSizeTable)
{
    BattleGeneratorSettings s;
    FleetState fleets;
    const struct {
        int size, type, mostWarships;
    } cases[] = { { 0, kMeeting, 5 }, { 1, kMeeting, 10 }, { 2, kMeeting, 14 }, { 2, kConvoy, 6 } };
    for (const auto& k : cases) {
        s.battleSize = k.size;
        s.battleType = k.type;
        EnumerateForceCompositions(s, fleets);
        ASSERT_FALSE(fleets.compositions.empty());
        for (const ForceComposition& c : fleets.compositions) {
            // Slot 4 holds either no ships or at least three; one or two are ruled out at each
            // size.
            EXPECT_NE(c.count[4], 1);
            EXPECT_NE(c.count[4], 2);
            EXPECT_LE(c.total, k.mostWarships) << k.size << "/" << k.type;
            // The lower limit depends on the size alone, while the upper one also depends on the
            // battle type: size 2 allows 14 warships in a meeting but 6 with a convoy.
            EXPECT_GE(c.total, SizeLimits(k.size).least);
            // The total is the sum of slots 0, 2, 3 and 4; slot 1 takes no part in it.
            EXPECT_EQ(c.total, c.count[0] + c.count[2] + c.count[3] + c.count[4]);
        }
    }
}

// The arguments after the pool are the first entry, the number of entries to use and the number of
// ships to take. The order of the list matters because a drawn combination is kept as an index
// into it, as the fixture's Choose shows.
TEST(FleetSizes, CombinationsComeInLexicographicOrder)
{
    // Each pool entry is a ship index and its value. The indexes start at 7, so a combination that
    // held positions in the pool instead of ship indexes would fail.
    const std::vector<ShipPoolEntry> pool { { 7, 10 }, { 8, 20 }, { 9, 30 }, { 10, 40 } };
    std::vector<ShipCombination> list;
    EnumerateShipCombinations(list, pool, 0, 4, 3);
    ASSERT_EQ(list.size(), 4u);
    const int expected[4][3] = { { 7, 8, 9 }, { 7, 8, 10 }, { 7, 9, 10 }, { 8, 9, 10 } };
    // Sums of the members' values: ships 7, 8 and 9 make 10 + 20 + 30 = 60.
    const int values[4] = { 60, 70, 80, 90 };
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(list[static_cast<size_t>(c)].ships[i], expected[c][i]);
        EXPECT_EQ(list[static_cast<size_t>(c)].value, values[c]);
    }
    // One ship out of the three entries from position 1 gives three combinations. The size is 3
    // and not 7, so the call replaces the four already in the list.
    EnumerateShipCombinations(list, pool, 1, 3, 1);
    EXPECT_EQ(list.size(), 3u);
    // Eleven ships cannot be taken from four: the result is an empty list, and the three earlier
    // combinations are gone.
    EnumerateShipCombinations(list, pool, 0, 4, 11);
    EXPECT_TRUE(list.empty());
}

TEST(Crews, HistoricalValuesFollowTheCalendarAndHoldToItsEnds)
{
    // Years are two digits here, 42 for 1942. The first two rows lie on either side of a change:
    // the value for kUsn under setting 0 is 3 in October 1942 and 4 in November.
    const struct {
        int setting, navy, month, year, expected;
    } cases[] = {
        { 0, kUsn, 10, 42, 3 },
        { 0, kUsn, 11, 42, 4 },
        { 0, kRn, 5, 41, 4 },
        { 1, kRn, 6, 40, 4 },
        { 1, kRn, 3, 41, 3 },
        { 1, kKm, 2, 40, 2 },
        { 2, kIjn, 1, 41, 5 },
        { 2, kRn, 4, 40, 3 },
        // Before the table and after it: September 1939 and December 1942.
        { 1, kUsn, 1, 39, 2 },
        { 2, kIjn, 3, 39, 3 },
        { 0, kUsn, 1, 43, 4 },
    };
    // Each date is the first of its month, so the cases test the steps from month to month and not
    // days within one.
    for (const auto& k : cases)
        EXPECT_EQ(HistoricalCrewValue(k.setting, k.navy, GAMEDATE(1, k.month, k.year)), k.expected)
            << k.setting << " " << k.navy << " " << k.month << "/" << k.year;
}

// A made-up roster: classes by type, and ships of each navy that use them.
class SmallFleets : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so ships added by one test are not seen by
    // the next.
    void SetUp() override
    {
        // A class's index in this list is not its type: index 1 is type 2 and index 4 is type 5.
        // Add takes the index, while the slots given to Choose and the division types use the
        // type.
        const struct {
            const char* name;
            int type;
            float speed;
            int points;
        } classes[] = { { "Test BB", 0, 27, 400 }, { "Test CA", 2, 32, 150 }, { "Test CL", 3, 33, 90 },
            { "Test DD", 4, 36, 30 }, { "Test TR", 5, 12, 15 } };
        // The table gets its full size before its address goes into the environment below; growing
        // it later could move the rows and leave that pointer dangling.
        table.resize(5);
        for (int i = 0; i < 5; ++i) {
            ShipClassData& c = table[static_cast<size_t>(i)];
            std::snprintf(c.displayName, sizeof c.displayName, "%s", classes[i].name);
            c.type = classes[i].type;
            c.maxSpeed = classes[i].speed;
            c.pointValue = classes[i].points;
            c.hitPoints = 100;
            c.floatPoints = 50;
        }
        environment.classes = table.data();
        environment.classCount = 5;
        // The environment points at the array of four table headers, so when Add rewrites a header
        // the environment sees it without being set again.
        environment.ships = tables;
    }

    // Adds n ships of a class to a navy; returns the index of the first.
    int Add(int navy, int classIndex, int n)
    {
        std::vector<MasterShip>& list = ships[navy];
        // Ships are added at the end, so the indexes of one call run on from this one without a
        // gap.
        const int first = static_cast<int>(list.size());
        for (int i = 0; i < n; ++i) {
            MasterShip m {};
            m.navy = navy;
            m.classIndex = classIndex;
            m.type = table[static_cast<size_t>(classIndex)].type;
            std::snprintf(m.name, sizeof m.name, "N%d-%d", classIndex, first + i);
            // Copies all but the last byte of the field. That byte is still zero from the
            // initialiser above, so the name stays terminated.
            std::memcpy(m.className, table[static_cast<size_t>(classIndex)].displayName, sizeof m.className - 1);
            std::snprintf(m.typeText, sizeof m.typeText, "%s", "XX");
            // With a service span from day 0 to day 100000, a date whose day number lies between
            // the two finds the ship in service.
            m.inServiceFrom.dayNumber = 0;
            m.inServiceUntil.dayNumber = 100000;
            m.crewQuality = m.crewFatigue = m.nightTraining = 3;
            list.push_back(m);
        }
        // Adding ships may move a vector's storage, so the pointers are taken afresh after each
        // call; without this a table could point at freed memory. This n counts navies and hides
        // the parameter. A navy without ships gets a count of 0 and a null pointer.
        for (int n = 0; n < 4; ++n)
            tables[n] = { static_cast<int>(ships[n].size()), ships[n].empty() ? nullptr : ships[n].data() };
        return first;
    }

    // Chooses ships for one side: counts per slot, each slot drawing its first combination.
    void Choose(FleetState& fleets, int side, int navy, const std::vector<std::pair<int, std::vector<int>>>& slots)
    {
        // Ship indexes mean something only within one navy's list, so the side's navy is stored
        // along with the ships chosen for it.
        result.navies[side] = navy;
        for (const auto& [slot, members] : slots) {
            fleets.chosen[side].count[slot] = static_cast<int>(members.size());
            ShipCombination c;
            for (size_t i = 0; i < members.size(); ++i)
                c.ships[i] = members[i];
            // The slot's list is cut to this one combination, which makes drawn index 0 the only
            // valid choice and the outcome independent of the random generator. The combination's
            // value is left at its default.
            fleets.combinations[side][slot] = { c };
            fleets.drawn[side][slot] = 0;
        }
    }

    // The class table and the ship lists own their data; the table headers and the environment
    // below hold only plain pointers into them.
    std::vector<ShipClassData> table;
    std::vector<MasterShip> ships[4];
    MasterShipTable tables[4];
    GeneratorEnvironment environment;
    GeneratorResult result;
    BattleGeneratorSettings settings;
};

// Names a run of ships that one Add call made: Range(5, 3) gives 5, 6 and 7.
std::vector<int> Range(int first, int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(first + i);
    return v;
}

// Both sides get the same ships, since BuildDivisions fills both in one call, but only side 0 is
// checked. The cases cover lone ships joining another type's division, eight cruisers split in
// two, and light cruisers either joining the destroyers or staying apart from them.
TEST_F(SmallFleets, GroupingMergesAndSplitsAsTheNaviesDid)
{
    // One navy's ships share one list, so the indexes run on: battleships from 0, heavy cruisers
    // from 2, light cruisers from 5.
    const int bb = Add(kUsn, 0, 2), ca = Add(kUsn, 1, 3), cl = Add(kUsn, 2, 5);
    // Another navy starts again at 0: light cruisers from 0 and destroyers from 3.
    const int ijnCl = Add(kIjn, 2, 3), ijnDd = Add(kIjn, 3, 9);
    settings.battleType = kMeeting;
    const struct {
        const char* what;
        int navy;
        std::vector<std::pair<int, std::vector<int>>> slots;
        // The counts add up to the ships given. Nine destroyers and two light cruisers are eleven,
        // in divisions of 5 and 6; with three light cruisers these form a division of their own,
        // and the nine destroyers split into 4 and 5.
        std::vector<std::pair<int, int>> divisions; // type, ships
    } cases[] = {
        { "one battleship and three heavy cruisers", kUsn, { { 0, { bb } }, { 2, Range(ca, 3) } }, { { 2, 4 } } },
        { "one battleship and one heavy cruiser", kUsn, { { 0, { bb } }, { 2, { ca } } }, { { 2, 2 } } },
        { "two battleships and one heavy cruiser", kUsn, { { 0, Range(bb, 2) }, { 2, { ca } } }, { { 0, 3 } } },
        { "five light and three heavy cruisers", kUsn, { { 3, Range(cl, 5) }, { 2, Range(ca, 3) } },
            { { 2, 4 }, { 2, 4 } } },
        { "nine destroyers led by two light cruisers", kIjn, { { 3, Range(ijnCl, 2) }, { 4, Range(ijnDd, 9) } },
            { { 4, 5 }, { 4, 6 } } },
        { "three light cruisers apart from nine destroyers", kIjn, { { 3, Range(ijnCl, 3) }, { 4, Range(ijnDd, 9) } },
            { { 4, 3 }, { 4, 4 }, { 4, 5 } } },
    };
    // The fleets are new for each case but the fixture's result is reused, so BuildDivisions must
    // start its division count afresh; added to the earlier ones, the second case would already
    // report two divisions instead of one.
    for (const auto& k : cases) {
        FleetState fleets;
        Choose(fleets, 0, k.navy, k.slots);
        Choose(fleets, 1, k.navy, k.slots);
        ASSERT_TRUE(BuildDivisions(settings, environment, fleets, result)) << k.what;
        const GeneratedSide& side = result.sides[0];
        // This must stop the test on a mismatch: the loop below runs to the side's own count and
        // would read past the expected list if there were too many divisions.
        ASSERT_EQ(side.divisionCount, static_cast<int>(k.divisions.size())) << k.what;
        for (int d = 0; d < side.divisionCount; ++d) {
            EXPECT_EQ(side.divisions[d].type, k.divisions[static_cast<size_t>(d)].first) << k.what << " " << d;
            EXPECT_EQ(side.divisions[d].shipCount, k.divisions[static_cast<size_t>(d)].second) << k.what << " " << d;
            EXPECT_EQ(std::string(side.divisions[d].name), "DIV " + std::to_string(d));
        }
    }
    // The battleship leads the merged cruiser division; the split keeps the light cruisers first.
    FleetState fleets;
    Choose(fleets, 0, kUsn, { { 0, { bb } }, { 2, Range(ca, 3) } });
    Choose(fleets, 1, kUsn, { { 0, { bb } }, { 2, Range(ca, 3) } });
    ASSERT_TRUE(BuildDivisions(settings, environment, fleets, result));
    EXPECT_EQ(result.sides[0].divisions[0].ships[0], bb);
    FleetState split;
    Choose(split, 0, kUsn, { { 3, Range(cl, 5) }, { 2, Range(ca, 3) } });
    Choose(split, 1, kUsn, { { 3, Range(cl, 5) }, { 2, Range(ca, 3) } });
    ASSERT_TRUE(BuildDivisions(settings, environment, split, result));
    // The eight cruisers are laid out as cl to cl + 4 and then ca to ca + 2, and cut after the
    // fourth. The second division therefore opens with the last light cruiser, followed by the
    // first heavy one.
    EXPECT_EQ(result.sides[0].divisions[1].ships[0], cl + 4);
    EXPECT_EQ(result.sides[0].divisions[1].ships[1], ca);
}

// Three builds are tried: a side with too many divisions, one that fits, and the fitting one again
// with more players than red has divisions. The middle one shows that the settings themselves are
// not what gets the others refused.
TEST_F(SmallFleets, SidesOfFiveDivisionsOrTooFewForThePlayersAreRefused)
{
    const int bb = Add(kUsn, 0, 2), ca = Add(kUsn, 1, 3), cl = Add(kUsn, 2, 5), dd = Add(kUsn, 3, 9);
    const int tr = Add(kUsn, 4, 8);
    settings.battleType = kConvoy;
    settings.battleSize = 2;
    settings.blueForce = 0;
    settings.redForce = 1;
    FleetState fleets;
    // Battleships, two cruiser divisions, two destroyer divisions and the convoy: six.
    Choose(fleets, 0, kUsn, { { 0, Range(bb, 2) }, { 3, Range(cl, 5) }, { 2, Range(ca, 3) }, { 4, Range(dd, 9) } });
    Choose(fleets, 1, kUsn, { { 4, Range(dd, 3) } });
    // Transports are not chosen in advance like the warships: they wait in pool slot 5, and
    // BuildDivisions draws the convoy from there.
    for (int i = 0; i < 8; ++i)
        fleets.pools[0][5].push_back({ tr + i, 15 });
    EXPECT_FALSE(BuildDivisions(settings, environment, fleets, result));

    FleetState small;
    Choose(small, 0, kUsn, { { 4, Range(dd, 3) } });
    Choose(small, 1, kUsn, { { 4, Range(dd, 4) } });
    for (int i = 0; i < 8; ++i)
        small.pools[0][5].push_back({ tr + i, 15 });
    // The transports are drawn at random. The seed makes a failure repeatable, while the checks
    // hold for whatever order they come out in.
    SeedRandom(3);
    ASSERT_TRUE(BuildDivisions(settings, environment, small, result));
    // The convoy comes after the warships: division 0 holds the three destroyers.
    const GeneratedDivision& convoy = result.sides[0].divisions[1];
    EXPECT_EQ(convoy.type, 5);
    EXPECT_EQ(convoy.formation, 2);
    EXPECT_EQ(convoy.shipCount, 8);
    EXPECT_TRUE(small.pools[0][5].empty()); // the transports drawn leave the pool
    // A set drops duplicates, so eight members mean that no transport was drawn twice.
    std::set<int> drawn(convoy.ships, convoy.ships + 8);
    EXPECT_EQ(drawn.size(), 8u);

    environment.multiplayer = true;
    environment.forcePlayers[1] = 2; // two players on red, which has one division
    // The copy is taken after the build above emptied the pool, so the eight transports are put
    // back. Otherwise the refusal could come from a missing convoy and not from the number of
    // players.
    FleetState shared = small;
    shared.pools[0][5].clear();
    for (int i = 0; i < 8; ++i)
        shared.pools[0][5].push_back({ tr + i, 15 });
    EXPECT_FALSE(BuildDivisions(settings, environment, shared, result));
}

// The class's top speed is 27, so in a calm sea the side makes 27 * 0.7 = 18.9. The same fleets
// can be built twice because without a convoy no pool is used up.
TEST_F(SmallFleets, SideSpeedIsTheSlowestShipUnderTheSeaStateTimesTheFactor)
{
    const int bb = Add(kUsn, 0, 2);
    settings.battleType = kMeeting;
    settings.blueForce = 0;
    settings.redForce = 1;
    FleetState fleets;
    Choose(fleets, 0, kUsn, { { 0, Range(bb, 2) } });
    Choose(fleets, 1, kUsn, { { 0, Range(bb, 2) } });
    result.seaState = 0;
    ASSERT_TRUE(BuildDivisions(settings, environment, fleets, result));
    EXPECT_FLOAT_EQ(result.sides[0].speed, 27.0f * 0.7f);
    result.seaState = 8;
    ASSERT_TRUE(BuildDivisions(settings, environment, fleets, result));
    // Only an upper limit is checked: at sea state 8 the ship counts as no faster than 20, which
    // makes at most 14 for the side.
    EXPECT_LE(result.sides[0].speed, 20.0f * 0.7f + 1e-4f);
}

// Builds a side from pairs of type and ship count, for tests that skip BuildDivisions. It relies
// on a new side having no divisions. Ships, names, heading and position are left to the caller,
// and type 5 gets the convoy formation 2 that BuildDivisions would give it.
GeneratedSide SideOf(std::vector<std::pair<int, int>> divisions)
{
    GeneratedSide side;
    for (const auto& [type, ships] : divisions) {
        GeneratedDivision& d = side.divisions[side.divisionCount++];
        d.type = type;
        d.shipCount = ships;
        if (type == 5)
            d.formation = 2;
    }
    return side;
}

TEST(Placement, StartRangeFollowsTheLightestTypesAndVisibility)
{
    std::vector<ShipClassData> classes(1);
    MasterShip ships[2] {};
    ships[0].type = 4;
    ships[1].type = 5; // transports do not count
    // All four navies share the same two ships, so the result does not depend on which navy each
    // side has.
    MasterShipTable tables[4] = { { 2, ships }, { 2, ships }, { 2, ships }, { 2, ships } };
    GeneratorEnvironment environment;
    environment.ships = tables;
    GeneratorResult result;
    for (int s = 0; s < 2; ++s) {
        result.sides[s] = SideOf({ { 4, 2 } });
        result.sides[s].divisions[0].ships[0] = 0;
        result.sides[s].divisions[0].ships[1] = 1;
    }
    BattleGeneratorSettings settings;
    settings.visibility = 50;
    ComputeStartRange(environment, settings, result);
    EXPECT_EQ(result.startRange, 9480);
}

// Blue must be set up first, since red's bearing is measured from blue's heading. The start range
// is filled in by hand, in place of a call to ComputeStartRange.
TEST(Placement, RedStandsWithinSeventyDegreesOfBlueAtTheStartRange)
{
    BattleGeneratorSettings settings;
    settings.battleType = kMeeting;
    settings.timeOfDay = 0;
    for (int seed = 1; seed <= 40; ++seed) {
        SeedRandom(seed);
        GeneratorResult result;
        result.startRange = 20000;
        SetUpBlueForce(settings, result);
        SetUpRedForce(settings, result);
        const GeneratedSide& blue = result.sides[0];
        const GeneratedSide& red = result.sides[1];
        EXPECT_NEAR(std::hypot(red.x, red.z), 20000.0, 0.5) << seed;
        // With x before z, the angle is counted from +z towards +x like a compass bearing: red at
        // x = 20000, z = 0 bears 90 degrees.
        const double bearing = std::atan2(red.x, red.z) * 180 / 3.14159265358979323846;
        // The angle above runs from -180 to 180, so a plain subtraction could be a full turn out;
        // 350 and -10 are the same direction.
        EXPECT_LE(std::fabs(AngleDiffDouble(blue.heading, bearing)), 70.0 + 1e-3) << seed;
        EXPECT_EQ(static_cast<int>(blue.heading) % 5, 0);
        EXPECT_EQ(static_cast<int>(red.heading) % 5, 0);
        EXPECT_EQ(static_cast<int>(red.disengageHeading) % 5, 0);
        EXPECT_EQ(blue.targetBoxX, 0.0f); // meeting engagements have no target box
    }
}

// First a single ship, which must stand exactly on its side's reference point, then pairs of
// destroyer columns whose arrangement depends on the seed.
TEST(Placement, LoneShipAndCohesiveDestroyerLines)
{
    BattleGeneratorSettings settings;
    settings.cohesive = 1;
    settings.timeOfDay = 0;
    GeneratorResult result;
    result.sides[0] = SideOf({ { 0, 1 } });
    result.sides[0].x = 100;
    result.sides[0].z = -50;
    PlaceDivisions(settings, result, 0);
    EXPECT_EQ(result.sides[0].divisions[0].shipX[0], 100.0f);
    EXPECT_EQ(result.sides[0].divisions[0].shipZ[0], -50.0f);
    EXPECT_EQ(result.sides[0].divisions[0].formation, 1);

    // Two destroyer divisions either side by side or one behind the other, with no spread.
    int sideBySide = 0, astern = 0;
    for (int seed = 1; seed <= 60; ++seed) {
        SeedRandom(seed);
        // The side is rebuilt for each seed so that nothing from the last placement carries over.
        // Heading 0 points along +z, which lets the checks read ahead and astern straight from z.
        result.sides[0] = SideOf({ { 4, 4 }, { 4, 4 } });
        result.sides[0].heading = 0;
        result.sides[0].x = result.sides[0].z = 0;
        PlaceDivisions(settings, result, 0);
        const GeneratedDivision& a = result.sides[0].divisions[0];
        const GeneratedDivision& b = result.sides[0].divisions[1];
        EXPECT_EQ(a.formation, 1);
        EXPECT_EQ(b.formation, 1);
        const int s = a.spacing;
        ASSERT_TRUE(s == 914 || s == 1371);
        if (std::fabs(a.z - b.z) < 0.01f) {
            ++sideBySide;
            EXPECT_NEAR(a.x - b.x, 3656.0, 0.5); // 1828 on either beam
            EXPECT_NEAR(a.z, -(3 * s) / 2, 0.5); // behind the reference point by half the longer column
        } else {
            ++astern;
            EXPECT_NEAR(a.x, b.x, 0.01);
            // Half of each column plus a gap of two intervals. Four ships span three intervals, so
            // at 914 this is 1371 + 1828 + 1371 = 4570 between the two centres.
            EXPECT_NEAR(a.z - b.z, 3 * s / 2 + 2 * s + 3 * s / 2, 0.5);
        }
        // Column: ship 0 foremost, spacing apart along the heading.
        EXPECT_NEAR(a.shipZ[0] - a.shipZ[1], s, 0.5);
    }
    // Both arrangements must have turned up, or the checks in one branch would have passed without
    // ever running.
    EXPECT_GT(sideBySide, 0);
    EXPECT_GT(astern, 0);
}

// Spacing and layout are drawn at random, so the seeds are tried in turn until one gives the
// layout wanted, and only that one is checked.
TEST(Placement, NightConvoyInTwoRanks)
{
    BattleGeneratorSettings settings;
    settings.cohesive = 1;
    settings.timeOfDay = 1;
    settings.battleSize = 1;
    for (int seed = 1; seed <= 30; ++seed) {
        SeedRandom(seed);
        GeneratorResult result;
        result.sides[0] = SideOf({ { 4, 3 }, { 2, 3 }, { 5, 6 } });
        PlaceDivisions(settings, result, 0);
        const GeneratedDivision& convoy = result.sides[0].divisions[2];
        if (convoy.spacing != 457 || convoy.convoyTwoColumns)
            continue;
        const float cz = convoy.z;
        // Six ships make two ranks of three, ships 0 to 2 ahead of 3 to 5. Each rank lies half the
        // spacing from the centre: 457 / 2 is 228 in whole numbers.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(convoy.shipZ[i], cz + 228, 0.5);
            EXPECT_NEAR(convoy.shipZ[i + 3], cz - 228, 0.5);
        }
        EXPECT_NEAR(convoy.shipX[0] - convoy.shipX[1], -457, 0.5); // ship 0 at the port end (heading 0: port is -x)
        return;
    }
    // Reached only when no seed matched, so the test cannot pass without having checked a convoy.
    FAIL() << "no seed gave a night convoy in two ranks at 457 m";
}

TEST(Settings, HitTestsIncludeEdgesAndStopAtTheEndEntry)
{
    // The expected value is the item's index within the group, or -1 when the point hits nothing.
    const struct {
        int x, y, group, expected;
    } cases[] = {
        { 153, 73, 0, 0 },
        { 280, 98, 0, 0 }, // the right and bottom edges are inside
        { 280, 99, 0, 1 }, // items overlap by a pixel; the first wins
        { 281, 80, 0, -1 },
        { 200, 170, 0, 3 },
        { 200, 175, 0, -1 }, // below the fourth item: the end entry stops the test
        { 460, 448, 9, 12 }, // December's own rectangle
        { 500, 460, 9, -1 }, // beside December, below November
        { 320, 315, 13, 3 }, // Tired
        { 350, 340, 13, 4 }, // Fatigued
        { 10, 10, 18, -1 },
    };
    // The option groups are shared by the whole program and other tests change them, so each is
    // put back to its starting state before the points are tried.
    for (int g = 0; g < kGeneratorGroups; ++g)
        ResetBattleGeneratorGroup(g);
    for (const auto& k : cases)
        EXPECT_EQ(HitTestBattleGeneratorChoice(k.x, k.y, k.group), k.expected) << k.x << "," << k.y;
}

// A choice is given as group and item, and what gets stored is the item's own value and not its
// index: item 3 of group 7 stores 5.
TEST(Settings, ChoicesStoreTheirValuesAndKeepTheDateInRange)
{
    BattleGeneratorSettings s;
    ResetBattleGeneratorSettings(s);
    BattleGeneratorScreenState& screen = GeneratorScreen();
    ApplyBattleGeneratorChoice(s, 0, 3);
    EXPECT_EQ(s.blueNavy, kIjn);
    EXPECT_EQ(GeneratorOptionGroups()[0].items[3].state, 0);
    ApplyBattleGeneratorChoice(s, 7, 3);
    EXPECT_EQ(s.airSuperiority, 5);
    ApplyBattleGeneratorChoice(s, 4, 3); // the end entry: the value on opening
    EXPECT_EQ(s.battleSize, 3);

    ApplyBattleGeneratorChoice(s, 10, 0); // 1939
    ApplyBattleGeneratorChoice(s, 9, 3); // March
    EXPECT_EQ(screen.selectedYear, 1939);
    // Months count from 0 on the screen, so 8 is September: March 1939 is moved up to the first
    // month allowed in that year.
    EXPECT_EQ(screen.selectedMonth, 8);

    ResetBattleGeneratorSettings(s);
    s.location = 1;
    ApplyBattleGeneratorChoice(s, 10, 1); // 1940, historical, South Pacific
    // With location 1 the year 1940 is moved up to 1941. No month has been picked since the reset,
    // so it stays at -1, which the summary shows as Random.
    EXPECT_EQ(screen.selectedYear, 1941);
    EXPECT_EQ(screen.selectedMonth, -1);
    EXPECT_EQ(BattleGeneratorSummaryText(s, 10), "1941");
    EXPECT_EQ(BattleGeneratorSummaryText(s, 9), "Random");
}

TEST(Settings, VisibilityEntryTakesDigitsUpToOneHundred)
{
    BattleGeneratorSettings s;
    BattleGeneratorScreenState& screen = GeneratorScreen();
    // The entry text belongs to the shared screen state, so it is emptied first in case an earlier
    // test left digits in it.
    screen.visibilityEntry[0] = '\0';
    // The 5 is refused because 105 would be over 100; the 1 and 0 already taken stay.
    EditVisibilityEntry("105");
    EXPECT_STREQ(screen.visibilityEntry, "10");
    // Two backspaces clear the old 10, the 7 is taken, and the line end adds nothing.
    EditVisibilityEntry("\b\b7\n");
    EXPECT_STREQ(screen.visibilityEntry, "7");
    // Applying the entry raises 7 to 11 and writes the value used back into the text, so the
    // screen shows what was stored.
    ApplyBattleGeneratorChoice(s, 8, 0);
    EXPECT_EQ(s.visibility, 11);
    EXPECT_STREQ(screen.visibilityEntry, "11");
    // Opening the group drops the stored value as well as the text: -1 stands for random.
    OpenBattleGeneratorGroup(s, 8);
    EXPECT_EQ(s.visibility, -1);
    EXPECT_STREQ(screen.visibilityEntry, "");
    ApplyBattleGeneratorChoice(s, 8, 0); // an empty entry stays random
    EXPECT_EQ(s.visibility, -1);
    EXPECT_EQ(BattleGeneratorSummaryText(s, 8), "Random");
}

// The month argument counts from 0, with -1 for any month, while the stored date counts from 1: 4
// becomes May. A year of -1 is stored as 1935, which stands for no year chosen.
TEST(Settings, GenerateActionDatesTheBattle)
{
    BattleGeneratorSettings s;
    StoreGeneratorDate(s, 4, -1);
    EXPECT_EQ(s.date.GetYear(), 1935); // the generator chooses
    StoreGeneratorDate(s, 4, 1941);
    EXPECT_EQ(s.date.GetMonth(), 5);
    EXPECT_EQ(s.date.GetYear(), 1941);
    // With the month left open, 1939 may give only September or later; many seeds are tried
    // because one lucky draw would prove little.
    for (int seed = 1; seed < 30; ++seed) {
        SeedRandom(seed);
        StoreGeneratorDate(s, -1, 1939);
        EXPECT_GE(s.date.GetMonth(), 9);
    }
    s.opponents = 0;
    s.location = 1;
    // Here December is the one month expected, so no seed is set and a single call is enough.
    StoreGeneratorDate(s, -1, 1941);
    EXPECT_EQ(s.date.GetMonth(), 12);
}

TEST_F(SmallFleets, TheFileHoldsEveryKeyInOrder)
{
    const int dd = Add(kUsn, 3, 3);
    // Red's single division needs a ship in its own navy's table to be looked up.
    Add(kIjn, 3, 1);
    settings.battleType = kMeeting;
    settings.startHour = 22;
    settings.date.Set(1, 3, 42);
    settings.location = 0;
    settings.visibility = 35;
    settings.airSuperiority = 4;
    // The seed is written in hexadecimal, so 255 appears as FF.
    result.seed = 255;
    // The length counts quarter hours: 7 * 15 is 105 minutes, written as 1 hour and 45 minutes.
    result.gameLength = 7;
    result.navies[0] = kUsn;
    result.navies[1] = kIjn;
    result.sides[0] = SideOf({ { 4, 2 }, { 4, 1 } });
    result.sides[0].heading = 355;
    result.sides[0].disengageHeading = 170;
    result.sides[0].divisions[0].ships[0] = dd;
    result.sides[0].divisions[0].ships[1] = dd + 1;
    result.sides[0].divisions[1].ships[0] = dd + 2;
    std::snprintf(result.sides[0].divisions[0].name, 256, "DIV 0");
    std::snprintf(result.sides[0].divisions[1].name, 256, "DIV 1");
    result.sides[1] = SideOf({ { 4, 1 } });
    std::snprintf(result.sides[1].divisions[0].name, 256, "DIV 0");
    SeedRandom(1);
    const std::string text = RandomScenarioText(environment, settings, result);
    // Each piece spans several lines, so it fixes the order of the keys inside it and the blank
    // line between sections. Divisions are numbered across both sides: blue has 0 and 1, so red's
    // first is DIVISION2 although its name is DIV 0.
    const char* expected[] = {
        "[VERSION]\nVERSIONNUMBER = 63\n\n[SCENARIODATA]\n",
        "SEEDSAVE = FF\n",
        "SUNRISE_HOUR = 6\nSUNRISE_MINUTE = 20\nSUNSET_HOUR = 18\nSUNSET_MINUTE = 5\nMONTH = March\nYEAR = 1942\n",
        "GAMELENGTH_HOUR = 1\nGAMELENGTH_MINUTE = 45\n",
        "BLUE_DISENGAGE_HEADING = 170.000000\n",
        "RED_FORCE_TYPE = 1\n\n[SCENARIOINFO]\nDIVISIONCNT = 3\n\n[DIVISION0]\n",
        "FORMATIONHEADING = 355\n",
        "[DIVISION2]\nDIVISIONNAME = DIV 0\nSIDE = Red\n",
        "MGTADAMAGE = 0\nMGTBDAMAGE = 0\n",
        "MAGBCOM = 0\n\n[DIVISION0SHIP1]\n",
    };
    for (const char* piece : expected)
        EXPECT_NE(text.find(piece), std::string::npos) << piece;
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
}

} // namespace
