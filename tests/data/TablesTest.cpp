// The generated ship-class, gun and torpedo tables: complete, consistent and
// balanced the way the battle rules need them.

#include "ShipTables.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

using namespace datasrc;

namespace {

// Loads the tables once for the whole suite and shares them through static members, since
// googletest builds a new fixture object for each test. The tests only read the tables, so no test
// depends on another having run first.
class GeneratedTables : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        tables = new ShipTables;
        loaded = ReadShipTables(testsupport::GamedataPath("Data"), *tables, diag);
    }
    static void TearDownTestSuite()
    {
        delete tables;
        tables = nullptr;
    }
    // A fatal failure in SetUp skips the test body, so after a failed load each test reports the
    // loader's diagnostics instead of indexing into incomplete tables.
    void SetUp() override { ASSERT_TRUE(loaded) << diag.Text(); }

    // An unknown name records a failure but does not stop the test. The index is clamped to row 0
    // so that there is still a row to return a reference to; on an empty table at() throws.
    const ShipClassRow& Class(const std::string& name)
    {
        int i = FindClass(*tables, name);
        EXPECT_GE(i, 0) << name;
        return tables->classes.at(std::max(i, 0));
    }
    const GunRow& Gun(const std::string& key) { return tables->guns.at(std::max(FindGunKey(*tables, key), 0)); }

    static ShipTables* tables;
    static Diagnostics diag;
    static bool loaded;
};

ShipTables* GeneratedTables::tables = nullptr;
Diagnostics GeneratedTables::diag;
bool GeneratedTables::loaded = false;

// The class keys in the order the ship viewer's name table lists them.
const char* const kViewerOrder[96] = { "Bismarck", "Scharnhorst", "Deutschland", "Hipper_I", "KClass", "Leipzig",
    "Nurnberg", "1934A_Type", "1936_Type", "1936A_Type", "1936_Mob_Type", "KM_Transport", "Queen_Elizabeth",
    "Royal_Sovereign", "Renown", "Hood", "Nelson", "King_George_V", "Caledon", "Carlisle", "Hawkins", "D_Class",
    "Emerald", "Kent", "Exeter", "Leander", "Arethusa", "Perth", "Southampton", "Edinburgh", "Dido", "Fiji", "AB_Class",
    "CD_Class", "EF_Class", "GHI_Class", "Tribal_Class", "JKN_Class", "LM_Class", "OP_Class", "QR_Class",
    "RN_Transport", "Fuso", "Ise", "Nagato", "Kongo", "Yamato", "Tenryu", "Nagara", "Sendai", "Yubari", "Furutaka",
    "Aoba", "Nachi", "Takao", "Mogami", "Tone", "Minekaze", "Kamikaze", "Mutsuki", "Fubuki", "Akatsuki", "Hatsuharu",
    "Shiratsuyu", "Asashio", "Kagero", "Yugumo", "Akitsuki", "IJN_Transport", "Texas", "Nevada", "Pennsylvania",
    "New_Mexico", "California", "Maryland", "North_Carolina", "South_Dakota", "Omaha", "Pensacola", "Northampton",
    "Portland", "NewOrleans", "Brooklyn", "Atlanta", "Farragut", "Porter", "Mahan", "Bagley", "Somers", "Benham",
    "Sims", "Benson", "Fletcher", "Flush_Deck_DD", "APD", "USN_Transport" };

// Battleships and battlecruisers form one group: the armour, strength and flotation limits below
// apply to both alike.
bool IsCapital(const ShipClassRow& c)
{
    return c.typeName == "BB" || c.typeName == "BC";
}
// Heavy and light cruisers form one group, so the strength margins run from the strongest of
// either kind up to capital ships and from the weakest down to destroyers.
bool IsCruiser(const ShipClassRow& c)
{
    return c.typeName == "CA" || c.typeName == "CL";
}

} // namespace

// Row positions are part of the contract here. Inserting a class means changing the count, the
// name list and the index of each later navy's transport row together.
TEST_F(GeneratedTables, HoldTheFixedRowCountsInViewerOrder)
{
    // Fatal, unlike the two counts after it, because the loops below index up to row 95 without a
    // bounds check.
    ASSERT_EQ(tables->classes.size(), 96u);
    EXPECT_EQ(tables->guns.size(), 56u);
    EXPECT_EQ(tables->torpedoes.size(), 13u);
    for (int i = 0; i < 96; i++)
        EXPECT_EQ(tables->classes[i].classKey, kViewerOrder[i]) << "row " << i;
    // Each navy's block ends with its transports.
    for (int last : { 11, 41, 68, 95 })
        EXPECT_EQ(tables->classes[last].typeName, "TR") << tables->classes[last].classKey;
}

TEST_F(GeneratedTables, NamesReadRightAfterTheLoadersConversions)
{
    struct Case {
        const char* key;
        const char* shown;
        const char* shortShown;
    };
    // The key only finds the row; the text compared comes from its name and shortName fields. The
    // comparison is exact, so the blank after the inch mark in the short names counts.
    const Case cases[] = {
        { "16in/45_Mk6", "16\" 45 cal Mark 6", "16\" " },
        { "15in_BL_Mk_I", "15\" BL Mk I", "15\" " },
        { "5.25in_QF_Mk_I", "5.25\" QF Mk I", "5.25\" " },
        { "38cm_SK_C/34", "38 cm SK C/34", "38cm" },
        { "46cm_Type_94", "46 cm Type 94", "46cm" },
    };
    for (const Case& c : cases) {
        const GunRow& g = Gun(c.key);
        EXPECT_EQ(InchConversion(UnderscoresToBlanks(g.name)), c.shown);
        EXPECT_EQ(InchConversion(g.shortName), c.shortShown);
    }
    for (const GunRow& g : tables->guns) {
        std::string shown = InchConversion(UnderscoresToBlanks(g.name));
        EXPECT_EQ(shown.find("  "), std::string::npos) << g.name;
        EXPECT_EQ(shown.find('i'), std::string::npos) << g.name;
    }
    for (const TorpedoRow& t : tables->torpedoes)
        EXPECT_EQ(InchConversion(UnderscoresToBlanks(t.name)).find('i'), std::string::npos) << t.name;
    // Pins this torpedo by position rather than by key, so reordering the torpedo table fails
    // here.
    EXPECT_EQ(InchConversion(UnderscoresToBlanks(tables->torpedoes[9].name)), "24\" Type 93");
}

TEST_F(GeneratedTables, ClassValuesLieInHistoricalRanges)
{
    // Both ends of each range are allowed values.
    struct Range {
        const char* type;
        double minKnots, maxKnots;
        int minTons, maxTons;
        int minFeet, maxFeet;
        int minPoints, maxPoints;
    };
    const Range ranges[] = {
        { "BB", 20, 32, 30000, 75000, 550, 900, 280, 650 },
        { "BC", 27, 32, 30000, 50000, 700, 900, 300, 450 },
        { "CA", 28, 36, 10000, 19000, 550, 700, 100, 220 },
        { "CL", 28, 37, 3500, 14000, 440, 640, 45, 130 },
        { "DD", 24, 41, 1500, 4000, 300, 450, 12, 50 },
        { "TR", 10, 18, 5000, 15000, 350, 520, 5, 25 },
    };
    for (const ShipClassRow& c : tables->classes) {
        const Range* r = nullptr;
        for (const Range& candidate : ranges) {
            if (c.typeName == candidate.type)
                r = &candidate;
        }
        // Fatal because r is dereferenced below: a type code without a row in ranges must end the
        // test here.
        ASSERT_NE(r, nullptr) << c.classKey;
        SCOPED_TRACE(c.classKey);
        EXPECT_GE(c.maxSpeed, r->minKnots);
        EXPECT_LE(c.maxSpeed, r->maxKnots);
        EXPECT_GE(c.displacement, r->minTons);
        EXPECT_LE(c.displacement, r->maxTons);
        EXPECT_GE(c.length, r->minFeet);
        EXPECT_LE(c.length, r->maxFeet);
        EXPECT_GE(c.pointValue, r->minPoints);
        EXPECT_LE(c.pointValue, r->maxPoints);
        EXPECT_GT(c.length, 5 * c.beam);
        EXPECT_GT(c.beam, c.draught);
        EXPECT_LE(c.standardTons, c.displacement);
        EXPECT_GE(c.yearBuilt, 1910);
        EXPECT_LE(c.yearBuilt, 1942);
        EXPECT_LE(c.displayName.size(), 19u);
        int rounds = 0;
        for (int k = 0; k < 3; k++)
            rounds += c.magazineA[k] + c.magazineB[k];
        // The total over both magazines must allow 60 to 400 rounds per main gun, so a ship with 8
        // guns carries 480 to 3200.
        EXPECT_GE(rounds, 60 * c.mainGunCount);
        EXPECT_LE(rounds, 400 * c.mainGunCount);
        // Turrets forward of the bridge draw on magazine A, those aft on magazine B.
        int aftBarrels = 0;
        for (int slot : { 7, 8, 12, 13, 14, 15, 16, 17, 18, 19 })
            aftBarrels += c.turretBarrels[slot];
        // Comparing two truth values checks both directions: no aft barrels means an empty
        // magazine B, and an empty B means no aft barrels. With 8 guns, 4 of them aft, both sides
        // are false here and in the next check, so both magazines must hold rounds. A ship with no
        // main guns must have both empty.
        EXPECT_EQ(aftBarrels == 0, c.magazineB[0] + c.magazineB[1] + c.magazineB[2] == 0);
        EXPECT_EQ(aftBarrels == c.mainGunCount, c.magazineA[0] + c.magazineA[1] + c.magazineA[2] == 0);
    }
}

TEST_F(GeneratedTables, BattleshipsOutlastCruisersAndCruisersOutlastDestroyers)
{
    // The minima start far above any expected strength and the maxima at zero, so the first ship
    // of each group replaces them. Transports enter no group.
    double weakestCapital = 1e9, strongestCruiser = 0, weakestCruiser = 1e9, strongestDestroyer = 0;
    for (const ShipClassRow& c : tables->classes) {
        double strength = c.hitPoints + c.floatPoints;
        if (IsCapital(c))
            weakestCapital = std::min(weakestCapital, strength);
        if (IsCruiser(c)) {
            strongestCruiser = std::max(strongestCruiser, strength);
            weakestCruiser = std::min(weakestCruiser, strength);
        }
        if (c.typeName == "DD")
            strongestDestroyer = std::max(strongestDestroyer, strength);
        if (IsCapital(c)) {
            EXPECT_GE(c.beltArmour, 8.0) << c.classKey;
        }
    }
    // The margins compare extremes, not averages: if the strongest cruiser had 500 points, every
    // capital ship would need more than 800.
    EXPECT_GT(weakestCapital, 1.6 * strongestCruiser);
    EXPECT_GT(weakestCruiser, 1.3 * strongestDestroyer);
}

TEST_F(GeneratedTables, AFewHeavyHitsSinkADestroyer)
{
    // A penetrating high-explosive hit does twice the gun's damage; 14 inches is the lightest heavy gun here.
    double heavy = Gun("14in/45_Mk8").damage;
    double lightestCapitalGun = 1e9;
    for (const ShipClassRow& c : tables->classes) {
        if (IsCapital(c))
            lightestCapitalGun = std::min(lightestCapitalGun, Gun(c.mainGunKey).damage);
    }
    for (const ShipClassRow& c : tables->classes) {
        if (c.typeName != "DD")
            continue;
        double strength = c.hitPoints + c.floatPoints;
        // Hit and flotation points together must equal 1 to 3.5 doubled hits. With a gun damage of
        // 100, that is a strength of 200 to 700.
        EXPECT_LE(strength / (2.0 * heavy), 3.5) << c.classKey;
        EXPECT_GE(strength / (2.0 * heavy), 1.0) << c.classKey;
        EXPECT_LE(strength / (2.0 * lightestCapitalGun), 5.0) << c.classKey;
        // And a destroyer's own guns need many hits on another destroyer.
        EXPECT_GE(c.hitPoints / (2.0 * Gun(c.mainGunKey).damage), 5.0) << c.classKey;
    }
}

TEST_F(GeneratedTables, ATypicalTorpedoHitSinksADestroyerButNotABattleship)
{
    // Flotation lost to one torpedo averages warhead squared over 200.
    for (const TorpedoRow& t : tables->torpedoes) {
        // A warhead of 400 averages 800 points lost, so every capital ship would need more than
        // 1600 to stay afloat after two such hits. Each torpedo is tried against each capital
        // ship, whatever their navies.
        double average = t.warhead * t.warhead / 200.0;
        for (const ShipClassRow& c : tables->classes) {
            if (IsCapital(c)) {
                EXPECT_LT(2 * average, c.floatPoints) << t.key << " against " << c.classKey;
            }
        }
    }
    // A negative index becomes a huge unsigned value, so at() throws if the key is not found.
    const TorpedoRow& longLance = tables->torpedoes.at(FindTorpedoKey(*tables, "Type_93"));
    for (const ShipClassRow& c : tables->classes) {
        if (c.typeName == "DD") {
            EXPECT_GT(longLance.warhead * longLance.warhead / 200.0, c.floatPoints) << c.classKey;
        }
    }
}

TEST_F(GeneratedTables, GunsReachTheirRangeAtTheirElevation)
{
    for (const GunRow& g : tables->guns) {
        SCOPED_TRACE(g.key);
        // The turret's elevation formula: range in yards = v * v / 9.8 * sin(2 e).
        double e = std::min(g.maxElevation, 45.0) * 3.14159265358979 / 180.0;
        // The sine peaks at 45 degrees, hence the cap on elevation above: a gun that elevates to
        // 85 would otherwise get sin(170), about 0.17 of its true reach. At 500 and 45 degrees the
        // formula gives about 25510, and the table may differ by 1 percent of its own range.
        double reach = g.muzzleVelocity * g.muzzleVelocity / 9.8 * std::sin(2 * e);
        EXPECT_NEAR(reach, g.maxRange, g.maxRange * 0.01);
        EXPECT_GT(g.reloadTime, 0.5);
        EXPECT_LE(g.reloadTime, 45);
        EXPECT_GT(g.trainingRate, 0);
        EXPECT_GT(g.elevationRate, 0);
        EXPECT_GT(g.damage, 0);
        EXPECT_GT(g.penetration, 0);
        EXPECT_LE(g.maxElevation, 90);
    }
    // Heavier shells hit harder and pierce more.
    EXPECT_GT(Gun("46cm_Type_94").damage, Gun("16in/45_Mk6").damage);
    EXPECT_GT(Gun("16in/45_Mk6").damage, Gun("8in/55_Mk9").damage);
    EXPECT_GT(Gun("8in/55_Mk9").damage, Gun("5in/38_Mk12").damage);
    // The same belt separates the two guns: the 16-inch must be able to pierce it and the 8-inch
    // must not.
    EXPECT_GT(Gun("16in/45_Mk6").penetration, Class("North Carolina").beltArmour);
    EXPECT_LT(Gun("8in/55_Mk9").penetration, Class("North Carolina").beltArmour);
}

TEST_F(GeneratedTables, RadarFollowsEachNavysHistory)
{
    // Half-years 2-39 .. 2-42; the Japanese navy fielded no surface radar before late 1942.
    const std::map<std::string, int> rating = { { "None", 0 }, { "Poor", 1 }, { "Average", 2 }, { "Good", 3 } };
    for (const ShipClassRow& c : tables->classes) {
        SCOPED_TRACE(c.classKey);
        // Ratings may hold or rise but never fall. Seven entries give six neighbouring pairs, and
        // an unknown rating word makes at() throw.
        for (int p = 0; p < 6; p++)
            EXPECT_LE(rating.at(c.radar[p]), rating.at(c.radar[p + 1]));
        if (c.navy == "IJN") {
            for (int p = 0; p < 6; p++)
                EXPECT_EQ(c.radar[p], "None");
        }
        // As ratings never fall, "None" in the last period means a transport has no radar in any.
        if (c.typeName == "TR") {
            EXPECT_EQ(c.radar[6], "None");
        }
    }
    EXPECT_EQ(Class("South Dakota").radar[6], "Good");
    EXPECT_EQ(Class("Bismarck").radar[0], "None");
}

TEST_F(GeneratedTables, TorpedoMountsMatchTheirTorpedoes)
{
    for (const ShipClassRow& c : tables->classes) {
        if (c.typeName == "TR" || c.typeName == "BB")
            continue;
        SCOPED_TRACE(c.classKey);
        // The APD class carries the destroyer type code but is not required to have torpedoes.
        if (c.typeName == "DD" && c.classKey != "APD") {
            EXPECT_TRUE(c.hasTorpedoes);
        }
        int tubes = 0;
        for (int m = 0; m < c.torpedoMountCount; m++)
            tubes += c.torpedoMounts[m].tubes;
        // The tube total is checked only for classes that carry torpedoes; cruisers and
        // battlecruisers may have none.
        if (c.hasTorpedoes) {
            EXPECT_GE(tubes, 4);
            EXPECT_LE(tubes, 16);
        }
    }
    // Japanese 24-inch oxygen torpedoes outrange everything else.
    const TorpedoRow& longLance = tables->torpedoes.at(FindTorpedoKey(*tables, "Type 93"));
    for (const TorpedoRow& t : tables->torpedoes) {
        // Compares addresses to skip the torpedo's own row, which works because both names are
        // references into the same table. Each other torpedo's longest setting must fall short of
        // this one's third.
        if (&t != &longLance) {
            EXPECT_LT(*std::max_element(t.range.begin(), t.range.end()), longLance.range[2]) << t.key;
        }
        // Slower settings run farther.
        for (int s = 1; s < 3; s++) {
            // A range of -1 marks an unused setting, which has no range or speed to compare.
            if (t.range[s] != -1) {
                EXPECT_GT(t.range[s], t.range[s - 1]) << t.key;
                EXPECT_LT(t.speed[s], t.speed[s - 1]) << t.key;
            }
        }
    }
}
