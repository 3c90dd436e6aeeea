// The generated tables as the game's own readers see them: every row read,
// every key a class names found by the game's lookups, and the display texts
// the game makes equal to those the checker expects.

#include "ShipTables.h"
#include "base/DataTables.h"
#include "ships/TorpedoData.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Returns what the reader returns, or -1 when the file cannot be opened, so a missing file fails
// the row count below instead of crashing. The table must have room for every row the reader
// stores.
template <class T, class Reader> int ReadWithGame(const std::string& file, T* table, Reader reader)
{
    std::string path = testsupport::GamedataPath("Data/" + file);
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return -1;
    int rows = reader(f, table, path.c_str());
    std::fclose(f);
    return rows;
}

} // namespace

// The same files are read twice, by the game's readers and by the checker's, and compared row by
// row. Equal positions must mean equal rows, so each table has to be full before the loops start.
TEST(GameReadsTables, EveryRowAndEveryKeyTheClassesName)
{
    auto classes = std::make_unique<ShipClassData[]>(kMaxShipClasses);
    auto guns = std::make_unique<GunData[]>(kMaxGuns);
    auto torpedoes = std::make_unique<TorpedoData[]>(kMaxTorpedoTypes);
    ASSERT_EQ(ReadWithGame("DataTable.txt", classes.get(), ReadShipDataTable), kMaxShipClasses);
    ASSERT_EQ(ReadWithGame("Guns.txt", guns.get(), ReadGunTable), kMaxGuns);
    ASSERT_EQ(ReadWithGame("Torps.txt", torpedoes.get(), ReadTorpedoTable), kMaxTorpedoTypes);

    datasrc::Diagnostics diag;
    datasrc::ShipTables source;
    ASSERT_TRUE(datasrc::ReadShipTables(testsupport::GamedataPath("Data"), source, diag)) << diag.Text();

    for (int i = 0; i < kMaxShipClasses; i++) {
        const ShipClassData& c = classes[i];
        SCOPED_TRACE(c.classKey);
        EXPECT_EQ(c.classKey, source.classes[i].classKey);
        // Finding its own index by display name shows that no earlier class answers to the same
        // name.
        EXPECT_EQ(FindShipClass(classes.get(), kMaxShipClasses, source.classes[i].displayName.c_str()), i);
        EXPECT_LT(c.type, 6);
        // All three gun keys must be found for each class, even one with few guns; the torpedo key
        // below matters only when the class has mounts.
        EXPECT_GE(FindGun(guns.get(), kMaxGuns, c.mainGunKey), 0);
        EXPECT_GE(FindGun(guns.get(), kMaxGuns, c.secondaryGunKey), 0);
        EXPECT_GE(FindGun(guns.get(), kMaxGuns, c.tertiaryGunKey), 0);
        if (c.torpedoMountCount > 0) {
            EXPECT_GE(FindTorpedoType(torpedoes.get(), kMaxTorpedoTypes, c.torpedoKey), 0);
        }
        EXPECT_EQ(c.hasTorpedoes != 0, c.torpedoMountCount > 0);
        // The last column landed where it belongs: no row shifted the ones after it.
        EXPECT_EQ(c.maxSpeed, static_cast<float>(source.classes[i].maxSpeed));
        EXPECT_EQ(c.torpedoMountCount, source.classes[i].torpedoMountCount);
    }
    for (int g = 0; g < kMaxGuns; g++) {
        // Underscores become blanks in the full name only; the short name goes through the inch
        // conversion alone.
        EXPECT_EQ(
            std::string(guns[g].name), datasrc::InchConversion(datasrc::UnderscoresToBlanks(source.guns[g].name)));
        EXPECT_EQ(std::string(guns[g].shortName), datasrc::InchConversion(source.guns[g].shortName));
        // The source value is narrowed to float as well, so the exact comparison cannot fail on
        // rounding.
        EXPECT_EQ(guns[g].penetration, static_cast<float>(source.guns[g].penetration));
    }
    for (int t = 0; t < kMaxTorpedoTypes; t++) {
        EXPECT_EQ(std::string(torpedoes[t].displayName),
            datasrc::InchConversion(datasrc::UnderscoresToBlanks(source.torpedoes[t].name)));
        EXPECT_EQ(torpedoes[t].warhead, static_cast<float>(source.torpedoes[t].warhead));
        EXPECT_EQ(torpedoes[t].range[2], static_cast<float>(source.torpedoes[t].range[2]));
    }
}
