/*
 * Checks that a whole battle can be written to a saved game and read back without loss, and that
 * damaged input is refused with the battle left alone. Many tests take the stream of the fixture
 * battle with RawStream, alter bytes at known offsets and hand it to ReadSavedGameBytes; others go
 * through SaveGameFile and LoadGameFile, which add compression and a CRC. Ships, shells, spreads
 * and flares are global state, and a load or EndBattle replaces the ships, so a ship is found
 * again by its side and index.
 */
#include "battle/SavedGame.h"

#include "base/Compressor.h"
#include "battle/BattleTestWorld.h"
#include "battle/SavedGameList.h"
#include "divisions/TurnPlots.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "scene/Flares.h"
#include "ships/Illumination.h"
#include "ships/Shells.h"
#include "ships/ShipSaveState.h"
#include "ships/SmokeAndLightSaveState.h"
#include "ships/Spread.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

using namespace battletest;

namespace {

// The first ship of side 0 with a torpedo mount; null when the battle has none.
Ship* FirstTorpedoShip(GameWorld& w)
{
    for (int i = 0; i < w.shipCount[0]; ++i) {
        if (w.ships[0][i]->torpedoMounts[0].present)
            return w.ships[0][i];
    }
    return nullptr;
}

// A spread of the ship's first mount fired at the target; null when none can be made.
Spread* FireSpread(Ship* ship, Ship* target)
{
    ship->torpedoMounts[0].target = target;
    Spread* spread = Spread::Create(false);
    if (!spread)
        return nullptr;
    spread->AddMount(&ship->torpedoMounts[0]);
    spread->Fire();
    return spread;
}

std::string Bytes(const std::string& path)
{
    std::string bytes;
    testsupport::ReadFile(path, bytes);
    return bytes;
}

// The raw stream of the battle as it stands.
std::string RawStream(const char* description = "test")
{
    FILE* file = tmpfile();
    EXPECT_TRUE(WriteSavedGame(file, description));
    fflush(file);
    // The position is at the end after the write, so it is also the length of the stream. The
    // rewind below is needed before the same handle can read from the start.
    long size = ftell(file);
    std::string bytes(static_cast<size_t>(size), '\0');
    rewind(file);
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    return bytes;
}

// Packs a raw stream as the save flow does (plain header, zlib body, CRC), whatever it holds.
void PackAsSave(const testsupport::ScratchDir& dir, const std::string& raw, const std::string& path)
{
    std::string rawPath = dir.File("raw.bin");
    testsupport::WriteFile(rawPath, raw);
    ASSERT_EQ(compressor.CompressSavedGame(rawPath.c_str(), path.c_str()), 0);
    std::string packed = Bytes(path);
    // The compressor does not add the CRC, so it is worked out here over the packed bytes and
    // appended low byte first. In that order a CRC run over the whole file comes out as 0, which
    // is what the loader expects.
    uint32_t crc = UpdateCrc(static_cast<int>(packed.size()), 0, packed.data());
    for (int i = 0; i < 4; ++i)
        packed.push_back(static_cast<char>(crc >> (8 * i)));
    testsupport::WriteFile(path, packed);
}

std::string Inflated(const testsupport::ScratchDir& dir, const std::string& path)
{
    // Each call writes over the same scratch name. Two saves can still be compared because the
    // bytes are returned as a copy before the next call.
    std::string out = dir.File("inflated.bin");
    EXPECT_EQ(compressor.DecompressSavedGame(path.c_str(), out.c_str()), 0);
    return Bytes(out);
}

// The fixture puts a live battle of the Tiny scenario in the global world before each test and
// empties it afterwards. Side 0 has three ships, a number that many tests use to show that a
// refused load changed nothing.
class SavedGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        // A fatal failure here makes the test framework skip the test body, so the tests can count
        // on a loaded battle. The scenario has to be in the world before SetUpBattle works on it.
        ASSERT_TRUE(game.world.LoadScenario((FixtureData() + "/Scenarios/Tiny.sch").c_str()));
        SetUpBattle();
        game.world.paused = 0;
        game.world.autosaveInterval = 0;
        // Twenty frames of one second let the battle move on from its starting state, so the saves
        // hold more than the scenario's own values.
        for (int i = 0; i < 20; ++i)
            StepBattleFrame(1.0f);
    }
    // Some tests have already emptied the battle when this runs, so EndBattle has to cope with a
    // world that holds no ships.
    void TearDown() override { EndBattle(); }

    // A few kinds of lasting state a battle builds up, so the round trip has something to carry.
    void MarkBattle()
    {
        GameWorld& w = game.world;
        Ship* bb = w.ships[0][0];
        Ship* enemy = w.ships[1][1];
        // The effect and the damage part are set for the same place, [2][1]. The round trip then
        // looks for a fire there and for none at [0][0].
        bb->fireEffect[2][1] = new EXPLOSION();
        bb->damagePart[2][1] = 1;
        bb->mainTargets[0] = enemy;
        bb->contactLevel[1][1] = 3;
        // 47.5 and 612.5 have exact binary forms, so they pass through a float without rounding.
        bb->mainTurrets[0].training = 47.5f;
        bb->structure = 612.5f;
        snprintf(w.description, sizeof w.description, "First line\nSecond line");
        snprintf(w.descriptionLines[0], kScenarioTextSize, "First line");
        // Line slots are rebuilt from the whole description, whatever they held.
        snprintf(w.descriptionLines[1], kScenarioTextSize, "stale");
        // The ship and its torpedo are set by hand, as the fixture battle need not have one in the
        // water by now. The target has to be a ship of this battle, because the save stores it as
        // a ship number.
        w.underFire[1] = 1;
        Ship* dd = FirstTorpedoShip(w);
        ASSERT_NE(dd, nullptr) << "the fixture battle has a ship with torpedoes";
        Torpedo& t = dd->torpedoMounts[0].torpedoes[1];
        t.running = 1;
        t.timeLeft = 95.0f;
        t.position = { 100.0f, 0.0f, 2500.0f };
        t.target = enemy;
        runningTorpedoShip = dd->index;
    }

    // Index within side 0 of the ship whose torpedo MarkBattle set running, or -1 before that. It
    // is kept as a number because the ship object is gone once the battle has ended.
    int runningTorpedoShip = -1;
};

TEST_F(SavedGameTest, RoundTripKeepsTheBattleAndGivesTheSameBytes)
{
    testsupport::ScratchDir dir;
    MarkBattle();
    std::string first = dir.File("first.tm");
    std::string again = dir.File("again.tm");
    ASSERT_TRUE(SaveGameFile(first.c_str(), "Round trip"));
    EXPECT_EQ(CalculateFileCRC(first), 0u) << "the whole file, CRC included, checks to 0";
    // The counts are copied now because EndBattle sets them back to zero before the load.
    int ships0 = game.world.shipCount[0], ships1 = game.world.shipCount[1];
    EndBattle();

    ASSERT_TRUE(LoadGameFile(first.c_str()));
    GameWorld& w = game.world;
    EXPECT_EQ(w.shipCount[0], ships0);
    EXPECT_EQ(w.shipCount[1], ships1);
    Ship* bb = w.ships[0][0];
    EXPECT_NE(bb->fireEffect[2][1], nullptr) << "the fire burns again where it burned";
    EXPECT_EQ(bb->fireEffect[0][0], nullptr);
    EXPECT_EQ(bb->mainTargets[0], w.ships[1][1]);
    EXPECT_EQ(bb->mainTargets[1], nullptr);
    EXPECT_EQ(bb->contactLevel[1][1], 3);
    EXPECT_FLOAT_EQ(bb->mainTurrets[0].training, 47.5f);
    // The load also leaves the bearing in savedTurretBearings, by side, ship and turret. The
    // set-up that runs later must end at this bearing and not at the turret's resting one.
    EXPECT_FLOAT_EQ(savedTurretBearings[0][0][0], 47.5f);
    EXPECT_FLOAT_EQ(bb->structure, 612.5f);
    EXPECT_STREQ(w.descriptionLines[0], "First line");
    EXPECT_STREQ(w.descriptionLines[1], "Second line");
    EXPECT_STREQ(w.descriptionLines[2], "");
    const Torpedo& t = w.ships[0][runningTorpedoShip]->torpedoMounts[0].torpedoes[1];
    EXPECT_EQ(t.running, 1) << "a torpedo in the water goes on running";
    EXPECT_FLOAT_EQ(t.timeLeft, 95.0f);
    EXPECT_FLOAT_EQ(t.position.z, 2500.0f);
    EXPECT_EQ(t.target, w.ships[1][1]);
    EXPECT_FALSE(platform::FileExists(first + ".sav")) << "the scratch copy goes after a good load";
    // The battle runner's set-up points a loaded game's turrets where they were, not at rest.
    SetUpBattle();
    EXPECT_FLOAT_EQ(bb->mainTurrets[0].training, 47.5f);
    EXPECT_FLOAT_EQ(bb->lods[0]->PartYaw(bb->mainTurrets[0].part), 47.5f);

    // The second half saves the loaded battle, ends it, loads it and saves it again with no frame
    // stepped between load and save. Time therefore cannot account for a difference: any changed
    // byte is something the load or the save did not carry. The inflated streams are compared, so
    // the reported offset is one in the record layout.
    ASSERT_TRUE(SaveGameFile(first.c_str(), "Round trip"));
    EndBattle();
    ASSERT_TRUE(LoadGameFile(first.c_str()));
    ASSERT_TRUE(SaveGameFile(again.c_str(), "Round trip"));
    std::string a = Inflated(dir, first), b = Inflated(dir, again);
    ASSERT_GT(a.size(), sizeof(SavedGameHeader) + sizeof(BattleStateRecord));
    size_t diff = 0;
    // Counts the bytes the two streams share from the start, for the failure message alone. If one
    // stream is a prefix of the other, the count is the length of the shorter one.
    while (diff < a.size() && diff < b.size() && a[diff] == b[diff])
        ++diff;
    EXPECT_TRUE(a == b) << "save, load and save again gives the same stream; first difference at " << diff;
}

TEST_F(SavedGameTest, DamageOfTorpedoMountsAndSearchlightsOutlivesALoad)
{
    testsupport::ScratchDir dir;
    GameWorld& w = game.world;
    Ship* dd = nullptr;
    // The search goes on until a ship has two torpedo mounts and two searchlights, so that one of
    // each pair can be damaged while the other shows that the damage stays on its own mount.
    for (int i = 0; i < w.shipCount[0] && !dd; ++i) {
        Ship* s = w.ships[0][i];
        if (s->torpedoMounts[0].present && s->torpedoMounts[1].present && s->searchlights[0].present
            && s->searchlights[1].present)
            dd = s;
    }
    ASSERT_NE(dd, nullptr) << "the fixture battle has a ship with two torpedo mounts and two searchlights";
    ASSERT_EQ(dd->state, SHIPSTATE_NORMAL) << "the ship is still in the fight";
    // A status of -1 means destroyed, 0 means working, and a positive value is the repair time
    // left in seconds.
    dd->torpedoMounts[0].status = -1;
    dd->searchlights[1].status = -1;
    // A searchlight under repair keeps its time left; one past what a byte holds keeps 127 s.
    dd->searchlights[0].status = 90;
    Ship* other = w.ships[1][0];
    ASSERT_TRUE(other->searchlights[0].present);
    // The record keeps the damage in a signed byte, which ends at 127. 600 s is therefore cut to
    // 127 s instead of wrapping round to some other number.
    other->searchlights[0].status = 600;
    // The pointer dd must not be used after EndBattle, so the index is what leads to the loaded
    // ship. The reference w stays good, because the world object itself is not replaced.
    int index = dd->index;
    std::string path = dir.File("damage.tm");
    ASSERT_TRUE(SaveGameFile(path.c_str(), "Damage"));
    EndBattle();

    ASSERT_TRUE(LoadGameFile(path.c_str()));
    Ship* loaded = w.ships[0][index];
    EXPECT_EQ(loaded->torpedoMounts[0].status, -1) << "the destroyed torpedo mount stays destroyed";
    EXPECT_EQ(loaded->torpedoMounts[1].status, 0);
    EXPECT_EQ(loaded->searchlights[1].status, -1) << "the destroyed searchlight stays destroyed";
    EXPECT_EQ(loaded->searchlights[0].status, 90);
    EXPECT_EQ(w.ships[1][0]->searchlights[0].status, 127);
    EXPECT_EQ(w.ships[1][0]->searchlights[1].status, 0);
}

// The spreads in the list, head first.
std::vector<Spread*> SpreadList()
{
    std::vector<Spread*> list;
    for (Spread* s = Spread::First(); s; s = s->next)
        list.push_back(s);
    return list;
}

TEST_F(SavedGameTest, FiredSpreadsComeBackInOrderAndRunOn)
{
    testsupport::ScratchDir dir;
    GameWorld& w = game.world;
    Ship* enemy = w.ships[1][0];
    Ship* dd = nullptr;
    for (int i = 0; i < w.shipCount[0] && !dd; ++i) {
        Ship* s = w.ships[0][i];
        if (s->torpedoMounts[0].present && s->torpedoMounts[1].present)
            dd = s;
    }
    ASSERT_NE(dd, nullptr) << "the fixture battle has a ship with two torpedo mounts";
    // Two spreads fired a few seconds apart, and one still being aimed.
    Spread* fired[2] = {};
    // The two spreads use different mounts of one ship, so the order in which they come back can
    // be told from their mounts as well as from their clocks.
    for (int k = 0; k < 2; ++k) {
        TorpedoMount& m = dd->torpedoMounts[k];
        m.target = enemy;
        fired[k] = Spread::Create(false);
        ASSERT_NE(fired[k], nullptr);
        fired[k]->AddMount(&m);
        fired[k]->Update(0.0f);
        fired[k]->Fire();
        // The fixture's enemy is out of reach, so the torpedoes are put in the water by hand.
        for (int t = 0; t < m.tubeCount; ++t) {
            m.torpedoes[t].running = 1;
            m.torpedoes[t].timeLeft = 500.0f;
            m.torpedoes[t].target = enemy;
        }
        // Three more frames pass after each firing. The first spread has lived through both groups
        // and the second through one, so their clocks are about three seconds apart and cannot be
        // mistaken for each other.
        for (int i = 0; i < 3; ++i)
            StepBattleFrame(1.0f);
    }
    // This spread is never fired. It counts in the live list, which makes three, but the save must
    // leave it out, so two come back.
    Spread* aiming = Spread::Create(false);
    ASSERT_NE(aiming, nullptr);
    std::vector<Spread*> before = SpreadList();
    ASSERT_EQ(before.size(), 3u);
    // The clocks are copied out because the spreads themselves do not outlive the end of the
    // battle.
    float elapsed[2] = { fired[0]->elapsed, fired[1]->elapsed };
    float runTime = fired[0]->runTime;
    ASSERT_GT(elapsed[0], elapsed[1]);
    ASSERT_LT(elapsed[0], runTime) << "the spreads are still in the water";
    int tubes = dd->torpedoMounts[0].tubeCount;
    ASSERT_EQ(dd->torpedoMounts[0].torpedoes[0].running, 1);
    int ddIndex = dd->index;

    std::string path = dir.File("spreads.tm");
    ASSERT_TRUE(SaveGameFile(path.c_str(), "Spreads"));
    EndBattle();
    ASSERT_TRUE(LoadGameFile(path.c_str()));
    Ship* loaded = w.ships[0][ddIndex];
    std::vector<Spread*> after = SpreadList();
    ASSERT_EQ(after.size(), 2u) << "fired spreads come back; one not fired is not saved";
    // The list keeps its order: the later spread first.
    EXPECT_FLOAT_EQ(after[0]->elapsed, elapsed[1]);
    EXPECT_FLOAT_EQ(after[1]->elapsed, elapsed[0]);
    // A new spread goes to the head of the list, so the one fired second, from mount 1, stands
    // first. The mounts must point into the loaded ship and not into the one that was saved.
    EXPECT_EQ(after[0]->mounts[0], &loaded->torpedoMounts[1]);
    EXPECT_EQ(after[1]->mounts[0], &loaded->torpedoMounts[0]);
    EXPECT_EQ(after[1]->tubeCount, tubes);
    EXPECT_FLOAT_EQ(after[1]->runTime, runTime);
    EXPECT_EQ(after[1]->discarded, 0);
    for (int t = 0; t < tubes; ++t)
        EXPECT_EQ(loaded->torpedoMounts[0].torpedoes[t].running, 1) << "tube " << t;

    // Saved again straight away, the section is the same bytes.
    std::string again = dir.File("again.tm");
    ASSERT_TRUE(SaveGameFile(again.c_str(), "Spreads"));
    EXPECT_TRUE(Inflated(dir, path) == Inflated(dir, again));

    // They go on from where they were and end when their run is over.
    game.world.paused = 0;
    StepBattleFrame(1.0f);
    EXPECT_FLOAT_EQ(after[1]->elapsed, elapsed[0] + 1.0f);
    // The frame count is bounded so that a spread that never ends fails the test instead of
    // hanging it. The spreads already have some seconds behind them, so their full run time plus
    // five frames is more than enough.
    for (int i = 0; i < static_cast<int>(runTime) + 5 && Spread::First(); ++i)
        StepBattleFrame(1.0f);
    EXPECT_EQ(Spread::First(), nullptr) << "a spread is freed once its run is over";
}

// What a battle leaves behind points at its ships: whichever way the battle is emptied, none of it
// survives, and a save taken afterwards reads no freed ship.
TEST_F(SavedGameTest, EveryResetLeavesNothingOfTheBattleBefore)
{
    GameWorld& w = game.world;
    // The stream is taken once, before any case has changed the battle. The load lambda holds a
    // reference to it, so it has to stay in place for as long as the cases run.
    const std::string before = RawStream();
    auto load
        = [&before]() { return ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(before.data()), before.size()); };
    // Each case names one way to empty the battle and the number of side 0 ships that should be
    // there afterwards: three when another battle takes its place, none when it just ends.
    struct Case {
        const char* name;
        std::function<bool()> reset;
        int shipsAfter;
    } cases[] = {
        { "a scenario loaded over the battle",
            [] { return game.world.LoadScenario((FixtureData() + "/Scenarios/Tiny.sch").c_str()); }, 3 },
        { "a saved game loaded over the battle", load, 3 },
        { "the end of the battle",
            [] {
                EndBattle();
                return true;
            },
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts by loading the same stream, because the case before it has replaced or
        // emptied the battle.
        ASSERT_TRUE(load());
        // A plotted turn, a fired spread, a shell in flight and a smoke puff, all holding the ships of this battle.
        divisions[0][0].SetTurnAngle(90.0f);
        StepBattleFrame(1.0f);
        // The plot table must really hold something, or finding it empty after the reset would
        // prove nothing.
        ASSERT_GT(turnPlotCount, 0);
        Ship* dd = FirstTorpedoShip(w);
        ASSERT_NE(dd, nullptr);
        ASSERT_NE(FireSpread(dd, w.ships[1][0]), nullptr);
        // A flight time above zero is what makes a row count as a shell in flight. Shooter and
        // target are then pointers to ships that the reset will free.
        ShellTable::shells[3].flightTime = 4.0f;
        ShellTable::shells[3].shooter = w.ships[0][0];
        ShellTable::shells[3].target = w.ships[1][0];
        SMOKESCREEN::MakePuff({ 10.0f, 0.0f, 10.0f });
        // A star shell burning over the enemy, its division waiting to fire the next.
        w.starShellBursts[5] = StarShellBurst { 150.0f, 100.0f, 0.0f, 100.0f };
        // The next index is moved off 0 to follow the burst put in row 5. A reset that cleared the
        // bursts but not the index would leave 6 here.
        w.nextStarShellBurst = 6;
        starShellCooldown[0][0] = 60;

        ASSERT_TRUE(c.reset());
        EXPECT_EQ(w.starShellBursts[5].burnTime, 0.0f);
        EXPECT_EQ(w.nextStarShellBurst, 0);
        EXPECT_EQ(starShellCooldown[0][0], 0);
        EXPECT_EQ(turnPlotCount, 0);
        EXPECT_EQ(Spread::First(), nullptr);
        EXPECT_EQ(ShellTable::InFlight(), 0);
        EXPECT_TRUE(SMOKESCREEN::Puffs().empty());
        EXPECT_EQ(w.shipCount[0], c.shipsAfter);
        // The save walks the plot table, the spreads and the shells: none of them may reach a freed ship.
        std::string after = RawStream();
        // After the end of the battle there is no ship left to write, yet the stream still has to
        // be longer than its two fixed records, because the later sections are written even when
        // they are empty.
        EXPECT_GT(after.size(), sizeof(SavedGameHeader) + sizeof(BattleStateRecord));
    }
}

// Fills every byte of a record with a value of its own: non-zero, and below 0x7f so that no real is a NaN or
// an infinity.
template <class Record> void FillWithDistinctBytes(Record& r)
{
    // The values run from 1 to 101, which is 0x65 at most. As 7 and 101 have no common factor, 101
    // bytes in a row all differ: bytes 0, 1 and 2 get 1, 8 and 15. Two neighbouring fields that
    // were swapped or shifted would therefore show up.
    auto* bytes = reinterpret_cast<uint8_t*>(&r);
    for (size_t i = 0; i < sizeof r; ++i)
        bytes[i] = static_cast<uint8_t>(1 + (i * 7) % 101);
}

// The first byte where two records differ, or -1.
template <class Record> long FirstDifference(const Record& a, const Record& b)
{
    // The result is an offset and not a plain yes or no, so that a failure points at the field
    // that was lost. Bytes are compared instead of values, which also tells 0.0 from -0.0.
    const auto* x = reinterpret_cast<const uint8_t*>(&a);
    const auto* y = reinterpret_cast<const uint8_t*>(&b);
    for (size_t i = 0; i < sizeof a; ++i) {
        if (x[i] != y[i])
            return static_cast<long>(i);
    }
    return -1;
}

// Zeroes a field, as a reserved one is written.
template <class Field> void Zero(Field& field)
{
    memset(&field, 0, sizeof field);
}

// A battle record whose every field holds a value of its own comes back byte for byte through the battle: a
// field that is saved but not loaded, loaded but not saved, or neither, comes back different.
TEST_F(SavedGameTest, EveryFieldOfTheBattleRecordComesBack)
{
    GameWorld& w = game.world;
    alignas(8) BattleStateRecord before;
    // The real state is kept so that it can be put back at the end. The pattern applied in between
    // is no battle that could be played or cleaned up.
    FillBattleRecord(before);
    alignas(8) BattleStateRecord r;
    FillWithDistinctBytes(r);
    // What the format leaves reserved is written as zero.
    Zero(r.reserved3);
    Zero(r.reserved103);
    Zero(r.reserved145);
    Zero(r.reserved9504);
    Zero(r.reserved9566);
    Zero(r.reserved9630);
    Zero(r.reserved9727);
    // The ship count follows the ships; the description lines are made again from the description.
    r.totalShips = w.shipCount[0] + w.shipCount[1];
    // The text is twelve characters and its ending zero, 13 bytes in all. The rest of the field
    // keeps the pattern, so the bytes behind the text have to come back too.
    memcpy(r.description, "First\nSecond", 13);
    // The slots are cleared first and then filled without copying an ending zero, since the
    // cleared bytes supply it. Slots after the second must come back empty.
    memset(r.descriptionLines, 0, sizeof r.descriptionLines);
    memcpy(r.descriptionLines[0], "First", 5);
    memcpy(r.descriptionLines[1], "Second", 6);

    ApplyBattleRecord(r);
    alignas(8) BattleStateRecord after;
    FillBattleRecord(after);
    // The real record goes back before the check is made, so that a failure leaves a sane battle
    // for TearDown.
    ApplyBattleRecord(before);
    EXPECT_EQ(FirstDifference(r, after), -1) << "the first byte of the battle record that did not come back";
}

// The same for the record of a ship with turrets, secondary mounts, searchlights and torpedoes. Fields whose
// values the ship's class or the battle limits get values that fit.
TEST_F(SavedGameTest, EveryFieldOfTheShipRecordComesBack)
{
    GameWorld& w = game.world;
    Ship* ship = w.ships[1][0];
    ASSERT_TRUE(ship->torpedoMounts[0].present && ship->secondaryMounts[0][0].present == 1
        && ship->searchlights[0].present && ship->mainTurrets[0].present == 1)
        << "the fixture's cruiser carries every kind of mount";
    // The records are large: the main turrets alone begin more than 15000 bytes in. They are
    // therefore held on the heap rather than on the stack.
    std::unique_ptr<ShipStateRecord> before(new ShipStateRecord), r(new ShipStateRecord), after(new ShipStateRecord);
    WriteShipState(*ship, *before);
    FillWithDistinctBytes(*r);

    // Ship numbers must name ships in the battle: they are kept as pointers.
    const int32_t numbers[] = { -1, 0, 1, 2, 14, 15 };
    // A ship number is the side times 14 plus the index, and -1 is no ship. The list thus names
    // the three ships of side 0 and the first two of side 1. The counter walks it in a circle of
    // six, so neighbouring fields get different numbers.
    int next = 0;
    auto number = [&]() { return numbers[next++ % 6]; };
    auto text = [](char* field, size_t size, const char* value) {
        memset(field, 0, size);
        memcpy(field, value, strlen(value));
    };
    // The slot and class it is read into.
    r->shipNumber = before->shipNumber;
    r->side = before->side;
    r->index = before->index;
    memcpy(r->className, before->className, sizeof r->className);
    // Going one step on, within nine variants, makes the value differ from the one the ship has
    // now. A load that ignored the field would then be noticed.
    r->textureVariant = (before->textureVariant + 1) % 9;
    // Texts end within their field, with zeros after.
    text(r->name, sizeof r->name, "SOME NAME");
    text(r->shortName, sizeof r->shortName, "SHORT");
    text(r->rudderJamText, sizeof r->rudderJamText, "JAMMED");
    memcpy(r->typeTextHead, "ABCD", 4);
    text(r->typeTextTail, sizeof r->typeTextTail, "EF");
    // A fire or smoke for each of the 24 damage locations at most.
    r->fireMask = 0x00a5a5a5;
    // Within the low 24 bits the two masks are each other's complement, so a location burns or
    // smokes but does not do both. The top byte stays zero because no location stands behind it.
    r->smokeMask = 0x005a5a5a;
    for (int m = 0; m < kSearchlightMounts; ++m)
        r->searchlightDamage[m] = static_cast<int8_t>(ship->searchlights[m].present ? 5 + m : 0);
    // These nine fields take numbers in turn, -1, 0, 1, 2, 14, 15 and then -1 again, so the two
    // targets of a pair are never equal. A target read into the wrong slot shows as a difference.
    for (int32_t* field : { &r->mainTargets[0], &r->mainTargets[1], &r->secondaryTargets[0], &r->secondaryTargets[1],
             &r->searchlightTargets[0], &r->searchlightTargets[1], &r->starShellTargets[0], &r->starShellTargets[1],
             &r->torpedoTarget })
        *field = number();
    for (int32_t& n : r->visibleShips)
        n = number();
    Zero(r->reserved141);
    Zero(r->reserved176);
    Zero(r->reserved182);
    Zero(r->typeTextEnd);
    Zero(r->reserved317);
    Zero(r->reserved341);
    Zero(r->reserved995);
    Zero(r->reserved1289);
    Zero(r->reserved1301);
    Zero(r->reserved1309);
    Zero(r->reserved1321);
    Zero(r->reserved1329);
    Zero(r->reserved1341);
    Zero(r->reserved1349);
    Zero(r->reserved1357);
    Zero(r->reserved1365);
    Zero(r->reserved1373);
    Zero(r->reserved1390);
    Zero(r->reserved1411);
    Zero(r->reserved1417);
    Zero(r->reserved1434);
    Zero(r->reserved1455);
    Zero(r->reserved1461);
    Zero(r->reserved1482);
    Zero(r->reserved1490);
    Zero(r->reserved1498);
    Zero(r->reserved1653);
    // Torpedo mounts the class fits, each with more tubes than it had; the rest as they were.
    for (int m = 0; m < kTorpedoMounts; ++m) {
        // A mount the class lacks keeps the record that was written for it. The byte pattern would
        // claim a mount that the ship cannot have.
        TorpedoMountStateRecord& t = r->torpedoMounts[m];
        if (!ship->torpedoMounts[m].present) {
            t = before->torpedoMounts[m];
            continue;
        }
        t.fitted = 1;
        t.damage = static_cast<int8_t>(9 + m);
        Zero(t.reserved2);
        // Seven tubes are in use. The torpedo records from the eighth on are zeroed below, since
        // they come back as zeros when the ship is written again.
        t.tubeCount = 7;
        t.target = number();
        for (int k = 0; k < kTorpedoesPerMount; ++k) {
            TorpedoStateRecord& torpedo = t.torpedoes[k];
            if (k >= t.tubeCount) {
                memset(&torpedo, 0, sizeof torpedo);
                continue;
            }
            // The rest of the torpedo record keeps its pattern, so times, speeds and positions are
            // checked too.
            torpedo.target = number();
            Zero(torpedo.reserved);
        }
    }
    // Gun mounts and barrels the class fits; the rest as they were.
    auto mount = [&](const Turret& live, const MountStateRecord& was, MountStateRecord& m) {
        // A mount that is not present in this state keeps its earlier record, and so does a barrel
        // the mount lacks. For the others the pattern stays in the fields that are not set here.
        if (live.present != 1) {
            m = was;
            return;
        }
        m.present = 1;
        m.target = number();
        Zero(m.reserved0);
        Zero(m.reserved1);
        Zero(m.reserved2);
        for (int b = 0; b < kBarrelsPerTurret; ++b) {
            if (!live.barrels[b].present) {
                m.barrels[b] = was.barrels[b];
                continue;
            }
            m.barrels[b].present = 1;
            Zero(m.barrels[b].reserved0);
            Zero(m.barrels[b].reserved1);
        }
    };
    // One helper serves main turrets and secondary mounts because both are saved in the same
    // record type.
    for (int t = 0; t < kMainTurretSlots; ++t)
        mount(ship->mainTurrets[t], before->mainTurrets[t], r->mainTurrets[t]);
    for (int g = 0; g < kSecondarySides; ++g) {
        for (int m = 0; m < kSecondaryMountsPerSide; ++m)
            mount(ship->secondaryMounts[g][m], before->secondaryMounts[g][m], r->secondaryMounts[g][m]);
    }

    // Each ship is reset before it is read, as a load resets the whole battle first.
    int ships = w.shipCount[1];
    // The reset comes first so that nothing of the old ship can stand in for a field the read
    // missed. What WriteShipState then finds must have come from the record.
    ship->Reset();
    ASSERT_TRUE(ReadShipState(*r));
    WriteShipState(*ship, *after);
    // The ship is put back the same way, with a reset and a read of its first record. The ship
    // count is then set to what it was, so the two reads leave no trace in it.
    ship->Reset();
    ASSERT_TRUE(ReadShipState(*before));
    w.shipCount[1] = ships;
    EXPECT_EQ(FirstDifference(*r, *after), -1) << "the first byte of the ship record that did not come back";
}

TEST_F(SavedGameTest, StreamHoldsEachSidesShipsInOrder)
{
    GameWorld& w = game.world;
    std::string raw = RawStream();
    ASSERT_GE(w.shipCount[0] + w.shipCount[1], 4);
    BattleStateRecord battle;
    // The record is copied out of the string instead of being read through a cast pointer, as the
    // string's bytes need not be aligned for it.
    memcpy(&battle, raw.data() + sizeof(SavedGameHeader), sizeof battle);
    EXPECT_EQ(battle.totalShips, w.shipCount[0] + w.shipCount[1]);
    // Ships follow the battle record without gaps, side 0 first. The offset moves on inside the
    // loop and is not reset between the sides, so the first ship of side 1 must start where the
    // last of side 0 ends. Its number is 1 * 14 + 0 = 14.
    size_t at = sizeof(SavedGameHeader) + sizeof(BattleStateRecord);
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i, at += sizeof(ShipStateRecord)) {
            ShipStateRecord r;
            memcpy(&r, raw.data() + at, sizeof r);
            EXPECT_EQ(r.side, side);
            EXPECT_EQ(r.index, i);
            EXPECT_EQ(r.shipNumber, side * 14 + i);
        }
    }
    // Building the string from a char pointer stops at the first zero, so the padding of the
    // header's text field is not compared.
    EXPECT_EQ(std::string(raw.data()), "Thalassomachia Saved Game, Format 41\n");
}

TEST_F(SavedGameTest, AnyChangedByteIsRefusedByTheCrc)
{
    testsupport::ScratchDir dir;
    std::string path = dir.File("crc.tm");
    ASSERT_TRUE(SaveGameFile(path.c_str(), "CRC"));
    std::string bytes = Bytes(path);
    // This pass changes every byte in turn but stays in memory. A xor with a value other than zero
    // always changes the byte, and a CRC of 32 bits notices any change that is confined to one
    // byte.
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 0x5a);
        ASSERT_NE(UpdateCrc(static_cast<int>(changed.size()), 0, changed.data()), 0u) << "byte " << i;
    }
    // The full load is tried at four places: the first byte, byte 100, the middle and the last
    // byte, which belongs to the CRC itself.
    for (size_t i : { size_t(0), size_t(100), bytes.size() / 2, bytes.size() - 1 }) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 1);
        testsupport::WriteFile(path, changed);
        EXPECT_FALSE(LoadGameFile(path.c_str())) << "byte " << i;
    }
    // The lengths are an empty file, one cut early on, and one that lacks just the last byte of
    // its CRC.
    for (size_t length : { size_t(0), size_t(300), bytes.size() - 1 }) {
        testsupport::WriteFile(path, bytes.substr(0, length));
        EXPECT_FALSE(LoadGameFile(path.c_str())) << "cut to " << length;
    }
    EXPECT_FALSE(LoadGameFile(dir.File("missing.tm").c_str()));
    EXPECT_EQ(game.world.shipCount[0], 3) << "a refused file leaves the battle as it was";
}

// One way to spoil a raw stream. The function gets a copy of a good stream and may change its
// length as well as its bytes; the name goes into the failure message.
struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
};

template <class T> void Poke(std::string& raw, size_t at, T value)
{
    // memcpy works at any offset, aligned or not. The type decides how many bytes are replaced,
    // which is why the cases spell it out, and the caller must see to it that they lie within the
    // stream.
    memcpy(raw.data() + at, &value, sizeof value);
}

// A raw stream starts with the plain header, then the battle record, then one record per ship.
// Offsets below are counted from one of these two starts.
constexpr size_t kBattleAt = sizeof(SavedGameHeader);
constexpr size_t kShipsAt = kBattleAt + sizeof(BattleStateRecord);

TEST_F(SavedGameTest, DamagedContentsAreRefusedPastTheCrc)
{
    GameWorld& w = game.world;
    const size_t ships = static_cast<size_t>(w.shipCount[0] + w.shipCount[1]);
    const size_t divisionsAt = kShipsAt + ships * sizeof(ShipStateRecord);
    // A division record takes 3016 bytes, and a block of 592 bytes lies between the last division
    // and the shells. Two divisions in all would put the shells 2 * 3016 + 592 = 6624 bytes after
    // the last ship.
    const size_t shellsAt = divisionsAt + static_cast<size_t>(w.divisionCount[0] + w.divisionCount[1]) * 3016 + 592;
    // The limits come from the layout. Two sides of 14 slots give 28 ships, so 29 ships are too
    // many, and the highest ship number is 27, so target 28 names nothing. Each case breaks one
    // rule and leaves the rest of the stream as it was.
    const Damage cases[] = {
        { "format 40",
            [](std::string& r) {
                // The two digits of the format number stand at offsets 34 and 35 of the header
                // text, so this turns 41 into 40.
                r[34] = '4';
                r[35] = '0';
            } },
        { "wrong header", [](std::string& r) { r[0] = 't'; } },
        { "cut in the battle record", [](std::string& r) { r.resize(kBattleAt + 100); } },
        { "cut in a ship record", [](std::string& r) { r.resize(kShipsAt + 5000); } },
        { "cut at the end", [](std::string& r) { r.pop_back(); } },
        { "a byte too many", [](std::string& r) { r.push_back('\0'); } },
        { "29 ships", [](std::string& r) { Poke<int32_t>(r, kBattleAt + 32, 29); } },
        { "one ship more than written", [&](std::string& r) { Poke<int32_t>(r, kBattleAt + 32, int32_t(ships + 1)); } },
        { "negative ship count", [](std::string& r) { Poke<int32_t>(r, kBattleAt + 32, -1); } },
        { "15 divisions", [](std::string& r) { Poke<int32_t>(r, kBattleAt + 36, 15); } },
        { "player side 2", [](std::string& r) { Poke<int32_t>(r, kBattleAt + 136, 2); } },
        { "11 description lines", [](std::string& r) { Poke<int32_t>(r, kBattleAt + 3348, 11); } },
        { "title without end", [](std::string& r) { memset(r.data() + kBattleAt + 152, 'A', 512); } },
        { "ship on side 2", [](std::string& r) { Poke<int32_t>(r, kShipsAt + 4, 2); } },
        { "ship index 14", [](std::string& r) { Poke<int32_t>(r, kShipsAt + 8, 14); } },
        { "ships out of order", [](std::string& r) { Poke<int32_t>(r, kShipsAt + 8, 1); } },
        { "unknown class", [](std::string& r) { memcpy(r.data() + kShipsAt + 12, "NO SUCH CLASS", 14); } },
        { "target 28", [](std::string& r) { Poke<int32_t>(r, kShipsAt + 1392, 28); } },
        { "33 torpedo tubes",
            [](std::string& r) {
                // The four mount records are 3364 bytes long and start at 1708, 5072, 8436 and
                // 11800 in the ship record. They end at 15164, where the main turrets begin. Each
                // is marked as fitted, so that its tube count is looked at.
                for (int m = 0; m < 4; ++m) {
                    r[kShipsAt + 1708 + m * 3364] = 1;
                    Poke<int32_t>(r, kShipsAt + 1708 + m * 3364 + 4, 33);
                }
            } },
        { "secondary count 11", [](std::string& r) { Poke<int32_t>(r, kShipsAt + 1692, 11); } },
        { "division on the wrong side", [&](std::string& r) { Poke<int32_t>(r, divisionsAt + 3008, 1); } },
        { "division number 14", [&](std::string& r) { Poke<int32_t>(r, divisionsAt + 3012, 14); } },
        { "division with 11 ships", [&](std::string& r) { Poke<int32_t>(r, divisionsAt + 44, 11); } },
        { "shell section longer than its bound", [&](std::string& r) { Poke<int32_t>(r, shellsAt, 1 << 20); } },
        { "shell section of length 0", [&](std::string& r) { Poke<int32_t>(r, shellsAt, 0); } },
        { "281 turn plots",
            [&](std::string& r) {
                // The shell section is a length followed by that many packed bytes, and the plot
                // count comes right after it. Its place depends on how well the shells packed, so
                // the length has to be read first.
                int32_t packed = 0;
                memcpy(&packed, r.data() + shellsAt, 4);
                Poke<int32_t>(r, shellsAt + 4 + static_cast<size_t>(packed), 281);
            } },
        { "shell bytes not a stream",
            [&](std::string& r) { r[shellsAt + 6] = static_cast<char>(r[shellsAt + 6] ^ 0x55); } },
    };
    std::string raw = RawStream();
    for (const Damage& c : cases) {
        // The damage goes into a fresh copy, so no case sees what the one before it did.
        std::string damaged = raw;
        c.apply(damaged);
        platform::LogCapture log;
        EXPECT_FALSE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size())) << c.name;
        EXPECT_TRUE(log.Contains("refused")) << c.name;
        EXPECT_EQ(w.shipCount[0], 3) << c.name << ": the battle is untouched";
        // The ship's model must still have its parts, which shows that the refused load did not
        // begin to tear the battle down.
        EXPECT_NE(w.ships[0][0]->GetCurrentLOD()->PartCount(), 0) << c.name;
    }
    // The untouched stream still loads, so the refusals above came from the damage and not from
    // the stream itself.
    EXPECT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));

    // The same checks stand behind a CRC that was made to fit.
    testsupport::ScratchDir dir;
    std::string damaged = raw;
    Poke<int32_t>(damaged, kBattleAt + 32, 29);
    std::string path = dir.File("fixed.tm");
    PackAsSave(dir, damaged, path);
    // The CRC has to match here, or the refusal would come from the CRC and say nothing about the
    // contents.
    ASSERT_EQ(CalculateFileCRC(path), 0u);
    EXPECT_FALSE(LoadGameFile(path.c_str()));
    PackAsSave(dir, raw, path);
    EXPECT_TRUE(LoadGameFile(path.c_str()));
}

TEST_F(SavedGameTest, DivisionRecordsMustPassTheDivisionsOwnCheck)
{
    GameWorld& w = game.world;
    const size_t divisionAt = kShipsAt + static_cast<size_t>(w.shipCount[0] + w.shipCount[1]) * sizeof(ShipStateRecord);
    // Offsets are taken in the first division record, division 0 of side 0, which is the division
    // the log message must name. The record uses the field offsets of DIVISION_C.
    auto at = [divisionAt](size_t field) { return divisionAt + field; };
    struct Case {
        const char* name;
        const char* diagnostic;
        std::function<void(std::string&)> apply;
    } cases[] = {
        // Looped over as it stood, this range would run RemoveTurnPlots past the end of int.
        { "last plot near INT_MAX", "plot range of leg 0",
            [&](std::string& r) {
                Poke<int32_t>(r, at(offsetof(DIVISION_C, firstPlot)), 0);
                Poke<int32_t>(r, at(offsetof(DIVISION_C, lastPlot)), INT32_MAX);
            } },
        { "first plot past the table", "plot range of leg 2",
            [&](std::string& r) {
                // The leg arrays hold four bytes per leg, so an offset of 8 is leg 2. The plot
                // table ends at row 279, which makes 280 the first row outside it.
                Poke<int32_t>(r, at(offsetof(DIVISION_C, firstPlot) + 8), 280);
                Poke<int32_t>(r, at(offsetof(DIVISION_C, lastPlot) + 8), 281);
            } },
        { "a range without its first plot", "plot range of leg 1",
            [&](std::string& r) {
                // A first plot of -1 says that the leg has no plots, so a last plot of 3
                // contradicts it.
                Poke<int32_t>(r, at(offsetof(DIVISION_C, firstPlot) + 4), -1);
                Poke<int32_t>(r, at(offsetof(DIVISION_C, lastPlot) + 4), 3);
            } },
        { "a range that ends before it starts", "plot range of leg 0",
            [&](std::string& r) {
                // Both rows lie inside the table; it is their order, 5 before 4, that has to be
                // refused.
                Poke<int32_t>(r, at(offsetof(DIVISION_C, firstPlot)), 5);
                Poke<int32_t>(r, at(offsetof(DIVISION_C, lastPlot)), 4);
            } },
        { "turn strategy 2", "turn strategy 2",
            [&](std::string& r) { Poke<int32_t>(r, at(offsetof(DIVISION_C, turnStrategy)), 2); } },
        { "turn direction 5", "turn direction of leg 3",
            [&](std::string& r) { Poke<int32_t>(r, at(offsetof(DIVISION_C, turnDirection) + 12), 5); } },
        { "a started leg without a turn radius", "turn radius of leg 0",
            [&](std::string& r) {
                // The radius is set to zero together with the started flag, because it is the pair
                // that is refused.
                r[at(offsetof(DIVISION_C, legStarted))] = 1;
                Poke<float>(r, at(offsetof(DIVISION_C, turnRadius)), 0.0f);
            } },
        { "a name without its end", "the name is not terminated",
            [&](std::string& r) { memset(r.data() + at(offsetof(DIVISION_C, name)), 'D', 32); } },
    };
    std::string raw = RawStream();
    for (const Case& c : cases) {
        std::string damaged = raw;
        c.apply(damaged);
        platform::LogCapture log;
        EXPECT_FALSE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size())) << c.name;
        EXPECT_TRUE(log.Contains(std::string("refused: division 0 of side 0: ") + c.diagnostic))
            << c.name << ": " << log.Text();
        // One line in the log means that the load stopped at the first thing it refused and did
        // not report follow-on errors.
        EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), 1) << c.name << ": " << log.Text();
        EXPECT_EQ(w.shipCount[0], 3) << c.name << ": the battle is untouched";
        EXPECT_NE(w.ships[0][0]->GetCurrentLOD()->PartCount(), 0) << c.name;
    }
    EXPECT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
}

// A stream an earlier build wrote still loads.
TEST_F(SavedGameTest, AStreamOfAnEarlierBuildStillLoads)
{
    std::string raw;
    // The result is asserted so that a missing fixture is reported as such and not as a stream
    // that was refused.
    ASSERT_TRUE(testsupport::ReadFile(testsupport::FixturePath("fuzz/savedgame/tiny-at-20.raw"), raw));
    platform::LogCapture log;
    EXPECT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size())) << log.Text();
    GameWorld& w = game.world;
    EXPECT_EQ(w.shipCount[0], 3);
    // Its torpedo mounts and searchlights carry no damage: those of ships still in the fight work.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            const Ship* s = w.ships[side][i];
            // Ships that are out of the fight are passed over, since their mounts may well not
            // work.
            if (s->state != SHIPSTATE_NORMAL)
                continue;
            for (const TorpedoMount& m : s->torpedoMounts)
                EXPECT_EQ(m.status, 0) << s->name;
            for (const SearchLight& l : s->searchlights)
                EXPECT_EQ(l.status, 0) << s->name;
        }
    }
}

// Where the sections past the fixed records start in a raw stream.
struct SectionOffsets {
    // Each offset points at the length or count that opens its section, and the data starts four
    // bytes later. The smoke section has a fixed size, while the others have to be walked in order
    // to find the next.
    size_t shells, plots, smoke, puffs, flares, searchlights, spreads;
};

SectionOffsets FindSections(const std::string& raw, size_t shellsAt)
{
    // The helper does not check the offset against the length, so the function is meant for a
    // stream that was just written and not for a damaged one.
    auto intAt = [&raw](size_t at) {
        int32_t v = 0;
        memcpy(&v, raw.data() + at, 4);
        return v;
    };
    SectionOffsets o {};
    o.shells = shellsAt;
    o.plots = shellsAt + 4 + static_cast<size_t>(intAt(shellsAt));
    size_t at = o.plots + 4;
    // A plot is 12 bytes and then 12 bytes for each point. Its first number is the point count,
    // which may carry a sign, hence the absolute value: both 3 and -3 give 12 + 36 = 48 bytes.
    for (int i = 0; i < intAt(o.plots); ++i)
        at += 12 + 12 * static_cast<size_t>(std::abs(intAt(at)));
    o.smoke = at;
    // The smoke generators fill 28 records of 28 bytes, however many ships there are, so the puffs
    // start 4 + 784 = 788 bytes on.
    o.puffs = o.smoke + 4 + 28 * 28;
    // From here on the sections are a count and then records of one size: 20 bytes for a puff, 64
    // for a flare and 40 for a searchlight.
    o.flares = o.puffs + 4 + 20 * static_cast<size_t>(intAt(o.puffs));
    o.searchlights = o.flares + 4 + 64 * static_cast<size_t>(intAt(o.flares));
    o.spreads = o.searchlights + 4 + 40 * static_cast<size_t>(intAt(o.searchlights));
    return o;
}

TEST_F(SavedGameTest, AbsurdRealsAreRefused)
{
    GameWorld& w = game.world;
    // Something in every section: a plotted turn, a smoke puff, a lit searchlight, a fired spread, a shell.
    divisions[0][0].SetTurnAngle(90.0f);
    // The frame is needed for the ordered turn to be plotted; without it the plot section would be
    // empty.
    StepBattleFrame(1.0f);
    SMOKESCREEN::MakePuff({ 100.0f, 0.0f, 100.0f });
    Ship* bb = w.ships[0][0];
    ASSERT_TRUE(bb->searchlights[0].present && bb->searchlights[0].light);
    bb->searchlights[0].light->SetOn(true);
    Ship* dd = FirstTorpedoShip(w);
    ASSERT_NE(dd, nullptr);
    ASSERT_NE(FireSpread(dd, w.ships[1][0]), nullptr);
    ShellRecord& shell = ShellTable::shells[7];
    shell.flightTime = 5.0f;
    shell.shooter = bb;
    shell.target = w.ships[1][0];

    const size_t ships = static_cast<size_t>(w.shipCount[0] + w.shipCount[1]);
    const size_t divisionAt = kShipsAt + ships * sizeof(ShipStateRecord);
    const size_t ddAt = kShipsAt + static_cast<size_t>(dd->index) * sizeof(ShipStateRecord);
    // This is the first torpedo in the first mount of the ship that fired. The spread just fired
    // uses this mount.
    const size_t torpedoAt
        = ddAt + offsetof(ShipStateRecord, torpedoMounts) + offsetof(TorpedoMountStateRecord, torpedoes);
    // Slot 1, the second in the formation, is used for the cases on a division member.
    const size_t slotAt = divisionAt + offsetof(DIVISION_C, slots) + sizeof(DivisionSlot);
    const std::string raw = RawStream();
    const SectionOffsets at
        = FindSections(raw, divisionAt + static_cast<size_t>(w.divisionCount[0] + w.divisionCount[1]) * 3016 + 592);
    int32_t plots = 0, lit = 0;
    memcpy(&plots, raw.data() + at.plots, 4);
    memcpy(&lit, raw.data() + at.searchlights, 4);
    ASSERT_GT(plots, 0) << "the turn is plotted";
    ASSERT_EQ(lit, 1) << "the searchlight is lit";
    // The last section is a count and one spread of 804 bytes. If that ends exactly at the end of
    // the stream, the sizes used for the sections before it were right as well.
    ASSERT_EQ(at.spreads + 4 + 804, raw.size()) << "the sections are where the test looks for them";

    // A NaN compares false with any number, so a test such as value > limit does not catch it.
    // That is why many fields are tried with a NaN, and others with an infinity or a finite number
    // that is far too large.
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    // A flare record with sane counts and the given position and age.
    auto addFlare = [&at](std::string& r, float x, float age) {
        FlareRecord f {};
        f.position[0] = x;
        f.age = age;
        // The stream holds no flare, so the count becomes 1 and the record is inserted right
        // behind it. The later sections move back by its size, which makes their offsets in the
        // table wrong for this copy.
        Poke<int32_t>(r, at.flares, 1);
        r.insert(at.flares + 4, reinterpret_cast<const char*>(&f), sizeof f);
    };
    // Each case puts one unusable number in one field and names the words the log must contain.
    // Checking the words proves that the intended check refused the stream and not some other one.
    struct Case {
        const char* name;
        const char* diagnostic;
        std::function<void(std::string&)> apply;
    } cases[] = {
        { "target box at 1e9 m", "a target box", [](std::string& r) { Poke<float>(r, kBattleAt + 9568, 1.0e9f); } },
        { "disengage heading NaN", "a disengage heading",
            [&](std::string& r) { Poke<float>(r, kBattleAt + 9600, nan); } },
        { "game length infinite", "the battle clock", [&](std::string& r) { Poke<float>(r, kBattleAt + 88, inf); } },
        { "ship x NaN", "a ship's position", [&](std::string& r) { Poke<float>(r, kShipsAt + 116, nan); } },
        { "ship z -2e8 m", "a ship's position", [](std::string& r) { Poke<float>(r, kShipsAt + 124, -2.0e8f); } },
        { "ship heading infinite", "a ship's heading", [&](std::string& r) { Poke<float>(r, kShipsAt + 128, inf); } },
        { "ship speed 5000 m/s", "a ship's speed", [](std::string& r) { Poke<float>(r, kShipsAt + 132, 5000.0f); } },
        { "ship drift -infinite", "a ship's speed", [&](std::string& r) { Poke<float>(r, kShipsAt + 1680, -inf); } },
        { "structure 1.8e19", "a ship's strength",
            [](std::string& r) { Poke<float>(r, kShipsAt + offsetof(ShipStateRecord, structure), 1.8e19f); } },
        { "structure above the class's", "more structure or flotation than its class",
            [](std::string& r) {
                // The stored value is raised by just 1. This ship still has its full structure, so
                // the result is an ordinary number that only a comparison with its class can
                // refuse.
                float hp = 0.0f;
                memcpy(&hp, r.data() + kShipsAt + offsetof(ShipStateRecord, structure), 4);
                Poke<float>(r, kShipsAt + offsetof(ShipStateRecord, structure), hp + 1.0f);
            } },
        { "400 million light guns", "more light guns than its class",
            [](std::string& r) { Poke<int32_t>(r, kShipsAt + offsetof(ShipStateRecord, lightGuns), 402653183); } },
        { "collision timer 1e30 s", "a ship's timer",
            [](std::string& r) { Poke<float>(r, kShipsAt + 1660, 1.0e30f); } },
        { "turret bearing NaN", "main turret record",
            [&](std::string& r) { Poke<float>(r, kShipsAt + 15164 + 20, nan); } },
        { "turret reload 1e20 s", "main turret record",
            [](std::string& r) { Poke<float>(r, kShipsAt + 15164 + 72, 1.0e20f); } },
        { "torpedo time left NaN", "a torpedo's", [&](std::string& r) { Poke<float>(r, torpedoAt + 8, nan); } },
        { "torpedo speed 1e6 m/s", "a torpedo's", [&](std::string& r) { Poke<float>(r, torpedoAt + 24, 1.0e6f); } },
        { "torpedo x infinite", "a torpedo's", [&](std::string& r) { Poke<float>(r, torpedoAt + 40, inf); } },
        { "torpedo heading 1e9", "a torpedo's", [&](std::string& r) { Poke<float>(r, torpedoAt + 52, 1.0e9f); } },
        { "division member x NaN", "a position in the formation",
            [&](std::string& r) { Poke<float>(r, slotAt + offsetof(DivisionSlot, x), nan); } },
        { "division member heading -inf", "a heading in the formation",
            [&](std::string& r) { Poke<float>(r, slotAt + offsetof(DivisionSlot, heading), -inf); } },
        { "division speed 2000 m/s", "a speed",
            [&](std::string& r) { Poke<float>(r, divisionAt + offsetof(DIVISION_C, currentSpeed), 2000.0f); } },
        { "turn centre at 1e9 m", "a position or distance of a leg",
            [&](std::string& r) { Poke<float>(r, divisionAt + offsetof(DIVISION_C, turnCentreX) + 8, 1.0e9f); } },
        { "ordered heading 1e6", "a heading or angle of a leg",
            [&](std::string& r) { Poke<float>(r, divisionAt + offsetof(DIVISION_C, orderedHeading), 1.0e6f); } },
        { "AI timer infinite", "an AI timer",
            [&](std::string& r) { Poke<float>(r, divisionAt + offsetof(DIVISION_C, aiTimers) + 4, inf); } },
        { "working range 1e300", "a step or gunnery range",
            [&](std::string& r) { Poke<double>(r, divisionAt + offsetof(DIVISION_C, workingRange), 1.0e300); } },
        { "shell in flight for 5e7 s", "a shell in flight",
            [&](std::string& r) {
                // The shells are packed in the stream, so the number cannot be written into it
                // directly. The live shell is changed instead, a new stream is taken, and the
                // shell is set back for the cases that follow.
                shell.flightTime = 5.0e7f;
                r = RawStream();
                shell.flightTime = 5.0f;
            } },
        { "turn plot heading NaN", "a turn plot's heading",
            [&](std::string& r) { Poke<float>(r, at.plots + 12, nan); } },
        { "turn plot point at 1e9 m", "a turn plot's point",
            [&](std::string& r) { Poke<float>(r, at.plots + 16, 1.0e9f); } },
        { "smoke generator at NaN", "a smoke generator's position",
            [&](std::string& r) { Poke<float>(r, at.smoke + 4 + 16, nan); } },
        { "smoke puff at infinity", "a smoke puff", [&](std::string& r) { Poke<float>(r, at.puffs + 4, inf); } },
        { "smoke puff life 1e30 s", "a smoke puff",
            [&](std::string& r) { Poke<float>(r, at.puffs + 4 + 16, 1.0e30f); } },
        { "flare at NaN", "a flare is not", [&](std::string& r) { addFlare(r, nan, 0.0f); } },
        { "flare age infinite", "a flare is not", [&](std::string& r) { addFlare(r, 0.0f, inf); } },
        { "searchlight pitch NaN", "a searchlight is not",
            [&](std::string& r) { Poke<float>(r, at.searchlights + 4 + 20, nan); } },
        { "searchlight at 1e9 m", "a searchlight is not",
            [&](std::string& r) { Poke<float>(r, at.searchlights + 4 + 28, 1.0e9f); } },
        { "spread at NaN", "a spread's", [&](std::string& r) { Poke<float>(r, at.spreads + 4 + 4, nan); } },
        { "spread fan speed 1e5 m/s", "a spread's",
            [&](std::string& r) { Poke<float>(r, at.spreads + 4 + 28, 1.0e5f); } },
        { "spread corner at 1e9 m", "a spread's",
            [&](std::string& r) { Poke<float>(r, at.spreads + 4 + 188, 1.0e9f); } },
        { "spread tube heading infinite", "a spread's",
            [&](std::string& r) { Poke<float>(r, at.spreads + 4 + 284, inf); } },
    };
    for (const Case& c : cases) {
        std::string damaged = raw;
        c.apply(damaged);
        platform::LogCapture log;
        EXPECT_FALSE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size())) << c.name;
        EXPECT_TRUE(log.Contains("refused")) << c.name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(c.diagnostic)) << c.name << ": " << log.Text();
        EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), 1) << c.name << ": " << log.Text();
        EXPECT_EQ(w.shipCount[0], 3) << c.name << ": the battle is untouched";
        // The spread was part of the battle before the load. Finding it still there shows that the
        // sections near the end of the stream are checked before the battle is replaced.
        EXPECT_NE(Spread::First(), nullptr) << c.name << ": the battle is untouched";
    }
    // The stream as written, and one with a flare of sane numbers, load.
    std::string withFlare = raw;
    // An ordinary position and age in the same inserted record must load. This shows that the two
    // flare cases were refused for their numbers and not for the insertion.
    addFlare(withFlare, 500.0f, 3.0f);
    EXPECT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(withFlare.data()), withFlare.size()));
    EXPECT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
}

TEST_F(SavedGameTest, AFlareSavedRightAfterItsSixthSparkLoadsAndBurnsOn)
{
    GameWorld& w = game.world;
    Ship* lit = w.ships[1][0];
    FLARE* flare = new FLARE();
    const Vec3 at = lit->GetPosition();
    // The flare starts 200 m up, right over the enemy ship, and that ship is handed to it as the
    // one it lights.
    flare->Launch(Vec3 { at.x, 200.0f, at.z }, 0.0f, 0.0f, lit);
    // Sparks go every 0.18 s in turn over six particles; the sixth leaves the next one at 6,
    // which the flare's next spark turns back to 0.
    for (int i = 0; i < 200 && flare->nextSpark != 6; ++i)
        UpdateFlares(0.05f);
    // The value 6 lies one past the last particle, 5, and lasts just until the next spark. The
    // loop above allows 200 steps of 0.05 s, which is 10 s, while six sparks take a little over
    // one.
    ASSERT_EQ(flare->nextSpark, 6);
    const float age = flare->age;
    const std::string raw = RawStream();
    // The live flare is destroyed before the read, so a flare found afterwards can only have come
    // from the stream. The pointer flare is no longer good from here on.
    DestroyAllFlares();
    platform::LogCapture log;
    ASSERT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size())) << log.Text();
    ASSERT_NE(FLARE::head, nullptr);
    EXPECT_FLOAT_EQ(FLARE::head->age, age);
    // The stream saved again below equals the first one, so a 6 must already be written as 0 and
    // not just be corrected on reading.
    EXPECT_EQ(FLARE::head->nextSpark, 0) << "the sixth spark's wrap is kept as the next spark";
    EXPECT_EQ(w.ships[1][0]->litByFlare, 1);
    // Saved again at once, it writes what it read.
    EXPECT_EQ(RawStream(), raw);
    // The flare list is global and the test has put a flare in it, so it is emptied here.
    DestroyAllFlares();
}

TEST_F(SavedGameTest, DamagedSpreadsAreRefused)
{
    GameWorld& w = game.world;
    Ship* dd = FirstTorpedoShip(w);
    ASSERT_NE(dd, nullptr);
    ASSERT_NE(FireSpread(dd, w.ships[1][0]), nullptr);
    std::string raw = RawStream();
    // The spread section ends the stream: a count of 1, then one record of 804 bytes.
    const size_t recordAt = raw.size() - 804;
    int32_t count = 0;
    memcpy(&count, raw.data() + recordAt - 4, 4);
    ASSERT_EQ(count, 1);
    // For a ship of side 0 the index is also its ship number, because the side adds nothing.
    int ddNumber = dd->index;
    // A cruiser of the other side, which carries no torpedo mount 3.
    int unfitted = -1;
    for (int i = 0; i < w.shipCount[1] && unfitted < 0; ++i) {
        if (!w.ships[1][i]->torpedoMounts[3].present)
            unfitted = 14 + i;
    }
    ASSERT_GE(unfitted, 0);
    // The record's first mount has its ship number at 236 and its mount number at 240, and the
    // counts of mounts and tubes stand at 796 and 800. Ship 28 is outside the numbering, while 13
    // is a valid number on side 0 for which this battle has no ship.
    const Damage cases[] = {
        { "two spreads counted, one written", [&](std::string& r) { Poke<int32_t>(r, recordAt - 4, 2); } },
        { "negative spread count", [&](std::string& r) { Poke<int32_t>(r, recordAt - 4, -1); } },
        { "no mount", [&](std::string& r) { Poke<int32_t>(r, recordAt + 796, 0); } },
        { "five mounts", [&](std::string& r) { Poke<int32_t>(r, recordAt + 796, 5); } },
        { "129 tubes", [&](std::string& r) { Poke<int32_t>(r, recordAt + 800, 129); } },
        { "ship number 28", [&](std::string& r) { Poke<int32_t>(r, recordAt + 236, 28); } },
        { "mount number 4", [&](std::string& r) { Poke<int32_t>(r, recordAt + 240, 4); } },
        { "a mount that is not fitted",
            [&](std::string& r) {
                // Both numbers are within range here. What is wrong is the pair: this ship has no
                // mount 3.
                Poke<int32_t>(r, recordAt + 236, unfitted);
                Poke<int32_t>(r, recordAt + 240, 3);
            } },
        { "a ship not in the battle", [&](std::string& r) { Poke<int32_t>(r, recordAt + 236, 13); } },
    };
    for (const Damage& c : cases) {
        std::string damaged = raw;
        c.apply(damaged);
        platform::LogCapture log;
        EXPECT_FALSE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size())) << c.name;
        EXPECT_TRUE(log.Contains("refused")) << c.name;
        EXPECT_EQ(w.ships[0][ddNumber]->torpedoMounts[0].present, 1) << c.name << ": the battle is untouched";
        EXPECT_NE(Spread::First(), nullptr) << c.name << ": the spread in the battle is untouched";
    }
    EXPECT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
    ASSERT_NE(Spread::First(), nullptr);
    // The battle already held a spread when the good stream was read. One spread with nothing
    // behind it shows that the load replaces the list and does not add to it.
    EXPECT_EQ(Spread::First()->mounts[0], &w.ships[0][ddNumber]->torpedoMounts[0]);
    EXPECT_EQ(Spread::First()->next, nullptr);
}

TEST_F(SavedGameTest, AFullRingOfShellsComesBackRowForRow)
{
    GameWorld& w = game.world;
    // Every row in flight, with float bit patterns spread over their whole range, so
    // the section packs as badly as shells can.
    uint32_t x = 12345;
    auto next = [&x]() {
        // Unsigned arithmetic wraps round, so the sequence is well defined, and its fixed start
        // gives the same rows on every run.
        x = x * 1103515245u + 12345u;
        return x;
    };
    // Exponents up to maxExponent (biased); a flight time stays below 2^23 s, a time a file may hold.
    auto anyFloat = [&next](bool positive, uint32_t maxExponent = 254u) {
        // The exponent runs from 1 to maxExponent. It is thus never 0 or 255, which rules out
        // zero, subnormal numbers, infinities and NaN. With the limit 127 + 22 = 149 the largest
        // result is just below 2 to the power 23.
        uint32_t bits = (next() & 0x007fffffu) | ((1u + next() % maxExponent) << 23);
        if (!positive && (next() & 1u))
            bits |= 0x80000000u;
        float f;
        memcpy(&f, &bits, sizeof f);
        return f;
    };
    for (int i = 0; i < kShellRecords; ++i) {
        ShellRecord& r = ShellTable::shells[i];
        // The remainder spreads the shells over the ships there are, so each row has a shooter and
        // a target in the battle.
        r.shooter = w.ships[0][i % w.shipCount[0]];
        r.target = w.ships[1][i % w.shipCount[1]];
        r.flightTime = anyFloat(true, 127u + 22u);
        r.hitChance = anyFloat(false);
        r.rangePercent = anyFloat(false);
        r.ammunition = static_cast<int32_t>(next() % 3);
        r.gun = static_cast<uint8_t>(next() % 50);
        r.secondary = static_cast<uint8_t>(next() % 2);
    }
    // The rows are copied because the load writes over the table they came from.
    std::vector<ShellRecord> before(ShellTable::shells, ShellTable::shells + kShellRecords);
    std::string raw = RawStream();

    // The table is emptied first, so a row that the load skipped could not pass by still holding
    // its old value.
    ShellTable::Clear();
    ASSERT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
    for (int i = 0; i < kShellRecords; ++i) {
        const ShellRecord& a = before[i];
        const ShellRecord& b = ShellTable::shells[i];
        // A fatal check ends the test at the first bad row instead of reporting all the rows after
        // it too.
        ASSERT_FLOAT_EQ(b.flightTime, a.flightTime) << "row " << i;
        ASSERT_FLOAT_EQ(b.hitChance, a.hitChance) << "row " << i;
        ASSERT_FLOAT_EQ(b.rangePercent, a.rangePercent) << "row " << i;
        ASSERT_EQ(b.ammunition, a.ammunition) << "row " << i;
        ASSERT_EQ(b.gun, a.gun) << "row " << i;
        ASSERT_EQ(b.secondary, a.secondary) << "row " << i;
        ASSERT_EQ(ShipToIndex(b.shooter), ShipToIndex(a.shooter)) << "row " << i;
        ASSERT_EQ(ShipToIndex(b.target), ShipToIndex(a.target)) << "row " << i;
    }
}

TEST_F(SavedGameTest, TheShellRingGoesOnAfterTheLastRowInFlight)
{
    // The rows in flight are given in ring order, and next is the row after the last of them.
    // Small gaps do not end the run: 403 and 404 are free, yet the answer is 406. Across the end,
    // 1999 is followed by row 0, so the run that starts at 1997 ends at 3 and gives 4.
    struct Case {
        const char* name;
        std::vector<int> inFlight;
        int next;
    } cases[] = {
        { "none in flight", {}, 0 },
        { "a run in the middle", { 400, 401, 402, 405 }, 406 },
        { "a run across the end of the ring", { 1997, 1998, 1999, 0, 1, 3 }, 4 },
        { "the last row", { 1999 }, 0 },
    };
    for (const Case& c : cases) {
        ShellTable::Clear();
        for (int row : c.inFlight) {
            ShellTable::shells[row].flightTime = 5.0f;
            ShellTable::shells[row].shooter = game.world.ships[0][0];
            ShellTable::shells[row].target = game.world.ships[1][0];
        }
        // No case expects 777, so the check fails if the load leaves the old position as it was.
        // The position has to be found again from the rows in flight.
        ShellTable::next = 777;
        std::string raw = RawStream();
        ASSERT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size())) << c.name;
        EXPECT_EQ(ShellTable::next, c.next) << c.name;
    }
}

TEST_F(SavedGameTest, FailedSaveKeepsTheEarlierSave)
{
    testsupport::ScratchDir dir;
    std::string path = dir.File("keep.tm");
    ASSERT_TRUE(SaveGameFile(path.c_str(), "first"));
    std::string before = Bytes(path);
    // The ship is changed so that a second save differs from the first one; otherwise a file that
    // had been overwritten could look the same.
    game.world.ships[0][0]->structure = 1.0f;
    // The packed copy cannot be created: compression fails.
    ASSERT_EQ(mkdir((path + ".part").c_str(), 0755), 0);
    EXPECT_FALSE(SaveGameFile(path.c_str(), "second"));
    EXPECT_EQ(Bytes(path), before);
    // The directory in the way has to go, or the save further down would fail in the same manner.
    // That save shows that the failure left nothing behind that blocks the next one.
    rmdir((path + ".part").c_str());
    EXPECT_FALSE(platform::FileExists(path + ".raw")) << "no scratch is left behind";
    ASSERT_TRUE(SaveGameFile(path.c_str(), "second"));
    EXPECT_NE(Bytes(path), before);
}

TEST_F(SavedGameTest, FailedInflationNeverReadsAStaleScratchFile)
{
    testsupport::ScratchDir dir;
    std::string good = dir.File("good.tm");
    ASSERT_TRUE(SaveGameFile(good.c_str(), "good"));
    // A stale inflated copy of a good game lies where the broken file's copy will go.
    std::string broken = dir.File("broken.tm");
    // The stale copy is placed under the name of the broken file plus .sav, the name a load gives
    // its scratch copy. It is complete and valid, so a load that read it would succeed.
    ASSERT_EQ(compressor.DecompressSavedGame(good.c_str(), (broken + ".sav").c_str()), 0);
    std::string bytes = Bytes(good);
    // The body after the good header is no zlib stream, but the CRC added below does match. The
    // file therefore gets past the CRC check and has to fail when it is inflated.
    std::string garbage = bytes.substr(0, sizeof(SavedGameHeader)) + std::string(200, 'x');
    uint32_t crc = UpdateCrc(static_cast<int>(garbage.size()), 0, garbage.data());
    for (int i = 0; i < 4; ++i)
        garbage.push_back(static_cast<char>(crc >> (8 * i)));
    testsupport::WriteFile(broken, garbage);
    ASSERT_EQ(CalculateFileCRC(broken), 0u);
    // The value marks the battle now in memory. If the stale copy had been read, the structure
    // from the time of the good save would stand here instead.
    game.world.ships[0][0]->structure = 3.0f;
    EXPECT_FALSE(LoadGameFile(broken.c_str()));
    EXPECT_FLOAT_EQ(game.world.ships[0][0]->structure, 3.0f);
}

TEST(SavedGamePaths, TypedNamesStayInTheSavedGamesFolder)
{
    // An empty path means that the name is refused. A name with a slash of either kind gets none,
    // while an accepted one loses its extension and gets .tm, or .ctm in a campaign battle.
    struct Case {
        const char* name;
        bool campaign;
        const char* path;
    } cases[] = {
        { "Bismarck", false, "SavedGames\\Bismarck.tm" },
        { "my save.old", false, "SavedGames\\my save.tm" },
        { "Bismarck", true, "SavedGames\\Bismarck.ctm" },
        { "../escape", false, "" },
        { "..\\escape", false, "" },
        { "a/b", false, "" },
        { "/etc/passwd", false, "" },
        { "", false, "" },
        { ".hidden", false, "" },
    };
    for (const Case& c : cases) {
        // SavedGamePath takes the campaign flag from the global world and not from its arguments,
        // so it is set before each call and cleared again after the loop.
        game.world.campaignBattle = c.campaign ? 1 : 0;
        char path[256];
        SavedGamePath(c.name, path, sizeof path);
        EXPECT_STREQ(path, c.path) << c.name;
    }
    game.world.campaignBattle = 0;
    // The refusal also has to reach the callers, so saving and loading by name must both fail for
    // a path that leads out of the folder.
    EXPECT_FALSE(SaveGame("../escape", "x"));
    EXPECT_FALSE(LoadGame("a/../../b"));
}

} // namespace
