/*
 * Checks how a Ship is built from its class row and its 3D model. SetupFromClass looks up the
 * class, its guns and torpedoes, then ties named model parts to damage locations, turrets, mounts,
 * lights, funnels and wake; missing parts are logged, while an unknown class or weapon key makes
 * it return false. Tests change the model by installing an edited source before the setup, and
 * TearDown puts the plain one back. Other tests cover using a slot again after Reset or without
 * it, and the tables for sea state, crew and radar.
 */
#include "battle/BattleTestWorld.h"
#include "platform/Log.h"
#include "scene/FunnelSmoke.h"
#include "scene/SCENE.h"
#include "ships/Crew.h"
#include "ships/ShipLimits.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace battletest;

namespace {

// A fixture model with some parts taken out, renamed or added.
ModelSource Edited(std::function<void(std::vector<ModelPart>&)> edit)
{
    // The edit is captured by copy, because the returned source is called long after this function
    // has ended. A path the fixture does not know returns false before the edit runs.
    return [edit](const std::string& path, int v, std::vector<ModelPart>& parts) {
        if (!FixtureModel(path, v, parts))
            return false;
        edit(parts);
        return true;
    };
}

void Remove(std::vector<ModelPart>& parts, const std::string& name)
{
    // The search starts at the second part, so the first one is never taken out, whatever its
    // name. The list must hold at least one part. All parts of the given name go, which is how one
    // call removes both smokestacks.
    parts.erase(std::remove_if(parts.begin() + 1, parts.end(), [&](const ModelPart& p) { return p.name == name; }),
        parts.end());
}

class ShipSetupTest : public ::testing::Test {
protected:
    void SetUp() override { UseFixtureWorld(); }
    void TearDown() override
    {
        // The source is shared by all tests; left in place, an edited one would shape the next
        // test's models.
        SetModelSource(FixtureModel);
        ship.Reset();
    }
    Ship ship;
};

TEST_F(ShipSetupTest, CompleteModelSetsUpWithoutAlerts)
{
    platform::LogCapture log;
    // The class is found whatever the case of the letters, and the ship stores it in capitals.
    // With null as the second argument the ship's name comes out the same as the class name.
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "test battleship", 0));
    EXPECT_EQ(log.Text(), "");
    EXPECT_STREQ(ship.className, "TEST BATTLESHIP");
    EXPECT_STREQ(ship.name, "TEST BATTLESHIP");
    EXPECT_EQ(ship.classIndex, 0);
    EXPECT_EQ(ship.nation, 0);
    EXPECT_EQ(ship.shipType, SHIP_BB);
    EXPECT_FLOAT_EQ(ship.structure, 900.0f);
    EXPECT_FLOAT_EQ(ship.flotation, 800.0f);
    EXPECT_FLOAT_EQ(ship.length, 222.0f);
    EXPECT_FLOAT_EQ(ship.beam, 33.0f);
    EXPECT_EQ(ship.inUse, 1);
    EXPECT_EQ(ship.mainGun, 0);
    EXPECT_EQ(ship.secondaryGun, 1);
    EXPECT_NE(ship.flagPart, -1);
    EXPECT_NE(ship.frontWakePart, -1);
    // Funnel parts fill the slots from 0 up, and a slot without a part keeps -1.
    EXPECT_NE(ship.smokestackPart[0], -1);
    EXPECT_NE(ship.smokestackPart[1], -1);
    EXPECT_EQ(ship.smokestackPart[2], -1);
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            // An empty name marks a group and letter with no damage location. Where there is one,
            // fire and damage share the same part, and it starts hidden.
            if (kDamageLocationNames[g][l][0]) {
                EXPECT_NE(ship.damagePart[g][l], -1) << g << l;
                EXPECT_EQ(ship.firePart[g][l], ship.damagePart[g][l]);
                EXPECT_FALSE(ship.lods[0]->PartShown(ship.damagePart[g][l]));
            }
        }
    }
    // Main turrets A, B and X (slots 0, 1, 17) with three barrels; five mounts on each beam.
    EXPECT_TRUE(ship.mainTurrets[0].present);
    EXPECT_TRUE(ship.mainTurrets[1].present);
    EXPECT_TRUE(ship.mainTurrets[17].present);
    EXPECT_FALSE(ship.mainTurrets[2].present);
    EXPECT_EQ(ship.mainTurrets[17].GetBarrelCount(), 3);
    EXPECT_FLOAT_EQ(ship.lods[0]->PartYaw(ship.mainTurrets[17].part), 180.0f);
    EXPECT_EQ(ship.secondaryMountCount[0], 5);
    EXPECT_EQ(ship.secondaryMountCount[1], 5);
    // Mounts start trained out on their own beam: 270 for port, 90 for starboard.
    EXPECT_FLOAT_EQ(ship.lods[0]->PartYaw(ship.secondaryMounts[0][0].part), 270.0f);
    EXPECT_FLOAT_EQ(ship.lods[0]->PartYaw(ship.secondaryMounts[1][4].part), 90.0f);
    // Mount numbers count from 1, so index 4 holds mount 5.
    EXPECT_EQ(ship.secondaryMounts[1][4].mountNumber, 5);
    EXPECT_TRUE(ship.searchlights[0].present);
    EXPECT_EQ(ship.searchlights[0].side, 0);
    EXPECT_EQ(ship.searchlights[1].side, 1);
    EXPECT_TRUE(ship.runningLights[3].present);
    EXPECT_EQ(ship.runningLights[3].kind, 2);
    EXPECT_FALSE(ship.lods[0]->PartShown(ship.lods[0]->FindPart("HullBot")));
    EXPECT_EQ(ship.messageReported[34], 1);
    EXPECT_EQ(ship.messageReported[35], 0);
    EXPECT_EQ(ship.torpedoSpread, 1);
    EXPECT_EQ(ship.collisionTimer, -1.0f);
    EXPECT_NE(ship.sinkEffect, nullptr);
    EXPECT_NE(ship.smokeGenerator, nullptr);
}

TEST_F(ShipSetupTest, MissingPartsAreReportedAndTheShipStillSetsUp)
{
    SetModelSource(Edited([](std::vector<ModelPart>& parts) {
        Remove(parts, "Flag");
        Remove(parts, "FrontWake");
        Remove(parts, "Smokestack");
        Remove(parts, "Damage_StrctFA");
        parts.push_back(Part("Damage_StrctSC")); // no such location: only hidden
    }));
    platform::LogCapture log;
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "Test Cruiser", 0));
    EXPECT_TRUE(log.Contains("TEST CRUISER: vessel missing damage location(StrctFA)."));
    EXPECT_TRUE(log.Contains("TEST CRUISER: vessel missing flag component"));
    EXPECT_TRUE(log.Contains("TEST CRUISER: vessel missing front wake component"));
    EXPECT_TRUE(log.Contains("TEST CRUISER: vessel has no smoke stacks labeled"));
    // An extra damage part is not reported. The check runs from the known locations to the model,
    // so it finds what is missing, not what is too much.
    EXPECT_FALSE(log.Contains("StrctSC"));
    EXPECT_EQ(ship.flagPart, -1);
    EXPECT_FALSE(ship.lods[0]->PartShown(ship.lods[0]->FindPart("Damage_StrctSC")));
}

TEST_F(ShipSetupTest, FiveSmokestacksUseTheFirstFour)
{
    SetModelSource(Edited([](std::vector<ModelPart>& parts) {
        // These three bring the destroyer to five funnels, one more than the ship has slots for;
        // the setup still succeeds.
        for (int i = 0; i < 3; ++i)
            parts.push_back(Part("Smokestack"));
    }));
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "Test Destroyer", 0));
    for (int f = 0; f < kFunnels; ++f) {
        EXPECT_NE(ship.funnelSmoke[f], nullptr);
        EXPECT_NE(ship.smokestackPart[f], -1);
    }
}

TEST_F(ShipSetupTest, GunNamesWithAndWithoutThePrefix)
{
    SetModelSource(Edited([](std::vector<ModelPart>& parts) {
        // The letter picks the mount group and the number the place in it, counted from 1: F02
        // becomes group 2, index 1. The prefix makes no difference, and the barrel finds its mount
        // through the F02 in its own name.
        parts.push_back(Part("CM_GunF02"));
        parts.push_back(Part("BarF02_01"));
        // Without a number these look like main turret names, but F, K and W are not main turret
        // letters.
        for (const char* letter : { "GunF", "GunK", "GunW" })
            parts.push_back(Part(letter));
        parts.push_back(Part("GunV01")); // a mount whose model has no barrels
        parts.push_back(Part("GunP11")); // a number the mounts cannot hold
    }));
    platform::LogCapture log;
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "Test Destroyer", 0));
    EXPECT_TRUE(ship.secondaryMounts[2][1].present);
    EXPECT_EQ(ship.secondaryMounts[2][1].GetBarrelCount(), 1);
    EXPECT_FLOAT_EQ(ship.lods[0]->PartYaw(ship.secondaryMounts[2][1].part), 0.0f);
    int mains = 0;
    for (const Turret& t : ship.mainTurrets)
        mains += t.present;
    EXPECT_EQ(mains, 5) << "F, K and W make no main turret";
    // V01 has no barrels, so it is logged and its place in group 3 stays empty.
    EXPECT_FALSE(ship.secondaryMounts[3][0].present);
    EXPECT_TRUE(log.Contains("WARNING: Ship class TEST DESTROYER has a turret with no barrels!"));
    EXPECT_TRUE(log.Contains("GunP11"));
}

TEST_F(ShipSetupTest, TorpedoMountsFromClassAndModel)
{
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "Test Destroyer", 0));
    EXPECT_EQ(ship.CountTorpedoMounts(), 2);
    const TorpedoMount& m = ship.torpedoMounts[1];
    EXPECT_EQ(m.tubeCount, 5);
    EXPECT_STREQ(m.mountName, "Aft_Tubes");
    EXPECT_STREQ(ship.torpedoMounts[0].mountName, "Fwd_Tubes");
    EXPECT_FLOAT_EQ(m.ranges[2], 6000.0f);
    EXPECT_FLOAT_EQ(m.torpedoes[4].warhead, 825.0f);
    // Each torpedo points back to the mount inside this very ship, so the pointer is good only
    // while the Ship stays at its address.
    EXPECT_EQ(m.torpedoes[4].mount, &m);
    EXPECT_EQ(ship.torpedoSpeed, 2);
}

TEST_F(ShipSetupTest, TorpedoPartsOnAClassWithoutMountsAreReported)
{
    SetModelSource(Edited([](std::vector<ModelPart>& parts) {
        parts.push_back(Part("TORP01"));
        parts.push_back(Part("TORP02"));
    }));
    platform::LogCapture log;
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "Test Battleship", 0));
    EXPECT_EQ(ship.CountTorpedoMounts(), 0);
    // Two extra parts must give two reports, so the second search starts one character past the
    // first find.
    size_t first = log.Text().find("Mismatch between data and 3D model");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.Text().find("Mismatch between data and 3D model", first + 1), std::string::npos);
}

TEST_F(ShipSetupTest, KeysMissingFromTheTablesRefuseTheShip)
{
    platform::LogCapture log;
    EXPECT_FALSE(ship.SetupFromClass(false, nullptr, "No Such Class", 0));
    GameWorld& w = game.world;
    // The class rows are shared, so each key is copied out, replaced by one that no table has, and
    // put back before the next case. The copy takes 32 bytes, so the key fields must not be
    // shorter than that.
    char saved[32];
    memcpy(saved, w.shipClasses[1].torpedoKey, sizeof saved);
    snprintf(w.shipClasses[1].torpedoKey, sizeof saved, "Mk99");
    EXPECT_FALSE(ship.SetupFromClass(false, nullptr, "Test Destroyer", 0));
    memcpy(w.shipClasses[1].torpedoKey, saved, sizeof saved);
    memcpy(saved, w.shipClasses[2].mainGunKey, sizeof saved);
    // The same check for the cruiser's main gun. The destroyer's key is already restored, so the
    // gun is the one thing that can fail here.
    snprintf(w.shipClasses[2].mainGunKey, sizeof saved, "9in");
    EXPECT_FALSE(ship.SetupFromClass(false, nullptr, "Test Cruiser", 0));
    memcpy(w.shipClasses[2].mainGunKey, saved, sizeof saved);
    EXPECT_TRUE(log.Contains("is not in the class table"));
    EXPECT_TRUE(log.Contains("is not in the torpedo table"));
    EXPECT_TRUE(log.Contains("is not in the gun table"));
}

TEST_F(ShipSetupTest, ResetLeavesAReusableSlot)
{
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "Test Destroyer", 0));
    GetScene()->AddObject(ship.GetCurrentLOD());
    // Counted with the ship already in the scene, so Reset has to take it out again to bring the
    // count down by one.
    int objects = SCENE::objectCount;
    ship.Reset();
    EXPECT_EQ(SCENE::objectCount, objects - 1);
    EXPECT_EQ(ship.inUse, 0);
    // A cleared slot is not all zeros: the collision timer and the map icon go back to -1.
    EXPECT_EQ(ship.collisionTimer, -1.0f);
    EXPECT_EQ(ship.mapIconIndex, -1);
    EXPECT_EQ(ship.lods[0]->PartCount(), 0);
    EXPECT_EQ(ship.wake, nullptr);
    EXPECT_EQ(ship.smokeGenerator, nullptr);
    EXPECT_EQ(ship.funnelSmoke[0], nullptr);
    EXPECT_FALSE(ship.mainTurrets[0].present);
    EXPECT_FALSE(ship.searchlights[0].present);
    EXPECT_EQ(ship.CountTorpedoMounts(), 0);
    EXPECT_TRUE(ship.SetupFromClass(false, nullptr, "Test Destroyer", 0));
}

TEST_F(ShipSetupTest, ASlotSetUpAgainWithoutAResetLetsGoOfItsFunnelSmoke)
{
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "Test Destroyer", 0));
    ASSERT_NE(ship.funnelSmoke[0], nullptr);
    // FUNNELSMOKE keeps a pointer to the setting, not a copy. The value is static so that the
    // pointer stays good after the test returns.
    static const uint8_t smokeOn = 1;
    const uint8_t* preference = FUNNELSMOKE::preference;
    FUNNELSMOKE::preference = &smokeOn;
    // Taken before the first puff. The second setup has to bring the count back to exactly this
    // number.
    const int decals = SCENE::decalCount;
    ship.funnelSmoke[0]->Reset();
    for (int i = 0; i < 5; ++i)
        ship.funnelSmoke[0]->Update(Vec3 { 0.0f, 20.0f, 0.0f }, 0.0f, 10.0f, 0.7f);
    ASSERT_GT(SCENE::decalCount, decals) << "the funnel smokes";
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "Test Destroyer", 0));
    EXPECT_EQ(SCENE::decalCount, decals) << "the old funnels and their puffs are gone";
    FUNNELSMOKE::preference = preference;
}

TEST_F(ShipSetupTest, AByteCopyTakenAsideAndBackLeavesTheShip)
{
    ASSERT_TRUE(ship.SetupFromClass(false, nullptr, "Test Destroyer", 0));
    // Aligned like a Ship, and static to keep so large a block off the stack.
    alignas(Ship) static unsigned char aside[sizeof(Ship)];
    memcpy(aside, static_cast<void*>(&ship), sizeof(Ship));
    ship.speed = 99.0f;
    ship.structure = 1.0f;
    // The raw copy brings back the pointers, not the things they point to. It works because
    // nothing was released in between and the bytes return to the same address, where the
    // torpedoes' pointers to their mounts still fit.
    memcpy(static_cast<void*>(&ship), aside, sizeof(Ship));
    EXPECT_FLOAT_EQ(ship.structure, 120.0f);
    EXPECT_FLOAT_EQ(ship.speed, 0.0f);
}

TEST(ShipLimits, SeaStateTable)
{
    // The ship type matters in calm water: 60 knots for a battleship, 45 for a transport. From sea
    // state 10 up, and for numbers far past the scale such as 40, the limit is 0.
    struct Case {
        int sea, type;
        float knots;
    } cases[] = { { 0, SHIP_BB, 60 }, { 0, SHIP_TR, 45 }, { 5, SHIP_CA, 30 }, { 6, SHIP_DD, 25 }, { 9, SHIP_CL, 11 },
        { 10, SHIP_BB, 0 }, { 13, SHIP_TR, 0 }, { 40, SHIP_DD, 0 } };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SeaStateSpeedLimit(c.sea, c.type), c.knots) << c.sea << " " << c.type;
}

TEST(Crew, KeywordsAndModifiers)
{
    EXPECT_EQ(ParseCrewQuality("green"), 3);
    // The keywords depend on the case of the letters: green gives 3, but Green gives 2.
    EXPECT_EQ(ParseCrewQuality("Green"), 2);
    EXPECT_EQ(ParseCrewFatigue("Historical"), 0);
    // Historical parses to 0, yet its modifier is the same -10 that Normal gets.
    EXPECT_EQ(CrewFatigueModifier(ParseCrewFatigue("Historical")), -10);
    EXPECT_EQ(CrewFatigueModifier(ParseCrewFatigue("Normal")), -10);
    EXPECT_EQ(ParseNightTraining("Expert"), 5);
    EXPECT_EQ(NightTrainingModifier(5), 20);
    EXPECT_EQ(CrewQualityModifier(2), -20);
    EXPECT_FALSE(IsAftTurret(11));
    EXPECT_TRUE(IsAftTurret(12));
    // Turret 7 counts as aft although 11 does not, so the answer is not a plain cut at 12.
    EXPECT_TRUE(IsAftTurret(7));
}

TEST(ShipRadar, HistoricalRatingByHalfYear)
{
    UseFixtureWorld();
    GameWorld& w = game.world;
    // The battleship's columns: None None Poor Poor Average Good Good.
    struct Case {
        int year, month, rating;
    } cases[] = { { 1939, 11, 0 }, { 1940, 0, 0 }, { 1940, 6, 1 }, { 1941, 5, 1 }, { 1941, 6, 2 }, { 1942, 0, 3 },
        { 1945, 8, 3 } };
    for (const Case& c : cases) {
        // Months count from 0, so month 6 opens the second half of the year. June 1941 still reads
        // the fourth column, Poor, and July the fifth, Average. Years before 1940 use the first
        // column and late ones the last.
        w.year = c.year;
        w.month = c.month;
        EXPECT_EQ(Ship::GetRadarRating("Test Battleship"), c.rating) << c.year << "/" << c.month;
    }
}

} // namespace
