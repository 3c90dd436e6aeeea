#include "battle/BattleTestWorld.h"
#include "base/Compressor.h"
#include "battle/SavedGame.h"
#include "battle/SavedGameList.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "ships/Shells.h"
#include "ships/ShipSaveState.h"
#include "ships/Spread.h"

#include <cstring>
#include <functional>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace battletest;

namespace {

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
    uint32_t crc = UpdateCrc(static_cast<int>(packed.size()), 0, packed.data());
    for (int i = 0; i < 4; ++i)
        packed.push_back(static_cast<char>(crc >> (8 * i)));
    testsupport::WriteFile(path, packed);
}

std::string Inflated(const testsupport::ScratchDir& dir, const std::string& path)
{
    std::string out = dir.File("inflated.bin");
    EXPECT_EQ(compressor.DecompressSavedGame(path.c_str(), out.c_str()), 0);
    return Bytes(out);
}

class SavedGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixtureWorld();
        ASSERT_TRUE(game.world.LoadScenario((FixtureData() + "/Scenarios/Tiny.sch").c_str()));
        SetUpBattle();
        game.world.paused = 0;
        game.world.autosaveInterval = 0;
        for (int i = 0; i < 20; ++i)
            StepBattleFrame(1.0f);
    }
    void TearDown() override { EndBattle(); }

    // A few kinds of lasting state a battle builds up, so the round trip has something to carry.
    void MarkBattle()
    {
        GameWorld& w = game.world;
        Ship* bb = w.ships[0][0];
        Ship* enemy = w.ships[1][1];
        bb->fireEffect[2][1] = new EXPLOSION();
        bb->damagePart[2][1] = 1;
        bb->mainTargets[0] = enemy;
        bb->contactLevel[1][1] = 3;
        bb->mainTurrets[0].training = 47.5f;
        bb->structure = 612.5f;
        snprintf(w.description, sizeof w.description, "First line\nSecond line");
        snprintf(w.descriptionLines[0], kScenarioTextSize, "First line");
        // Line slots are rebuilt from the whole description, whatever they held.
        snprintf(w.descriptionLines[1], kScenarioTextSize, "stale");
        w.underFire[1] = 1;
        Ship* dd = nullptr;
        for (int i = 0; i < w.shipCount[0] && !dd; ++i) {
            if (w.ships[0][i]->torpedoMounts[0].present)
                dd = w.ships[0][i];
        }
        ASSERT_NE(dd, nullptr) << "the fixture battle has a ship with torpedoes";
        Torpedo& t = dd->torpedoMounts[0].torpedoes[1];
        t.running = 1;
        t.timeLeft = 95.0f;
        t.position = { 100.0f, 0.0f, 2500.0f };
        t.target = enemy;
        runningTorpedoShip = dd->index;
    }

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

    ASSERT_TRUE(SaveGameFile(first.c_str(), "Round trip"));
    EndBattle();
    ASSERT_TRUE(LoadGameFile(first.c_str()));
    ASSERT_TRUE(SaveGameFile(again.c_str(), "Round trip"));
    std::string a = Inflated(dir, first), b = Inflated(dir, again);
    ASSERT_GT(a.size(), sizeof(SavedGameHeader) + sizeof(BattleStateRecord));
    size_t diff = 0;
    while (diff < a.size() && diff < b.size() && a[diff] == b[diff])
        ++diff;
    EXPECT_TRUE(a == b) << "save, load and save again gives the same stream; first difference at " << diff;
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
        for (int i = 0; i < 3; ++i)
            StepBattleFrame(1.0f);
    }
    Spread* aiming = Spread::Create(false);
    ASSERT_NE(aiming, nullptr);
    std::vector<Spread*> before = SpreadList();
    ASSERT_EQ(before.size(), 3u);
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
    for (int i = 0; i < static_cast<int>(runTime) + 5 && Spread::First(); ++i)
        StepBattleFrame(1.0f);
    EXPECT_EQ(Spread::First(), nullptr) << "a spread is freed once its run is over";
}

TEST_F(SavedGameTest, StreamHoldsEachSidesShipsInOrder)
{
    GameWorld& w = game.world;
    std::string raw = RawStream();
    ASSERT_GE(w.shipCount[0] + w.shipCount[1], 4);
    BattleStateRecord battle;
    memcpy(&battle, raw.data() + sizeof(SavedGameHeader), sizeof battle);
    EXPECT_EQ(battle.totalShips, w.shipCount[0] + w.shipCount[1]);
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
    EXPECT_EQ(std::string(raw.data()), "Thalassomachia Saved Game, Format 41\n");
}

TEST_F(SavedGameTest, AnyChangedByteIsRefusedByTheCrc)
{
    testsupport::ScratchDir dir;
    std::string path = dir.File("crc.tm");
    ASSERT_TRUE(SaveGameFile(path.c_str(), "CRC"));
    std::string bytes = Bytes(path);
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 0x5a);
        ASSERT_NE(UpdateCrc(static_cast<int>(changed.size()), 0, changed.data()), 0u) << "byte " << i;
    }
    for (size_t i : { size_t(0), size_t(100), bytes.size() / 2, bytes.size() - 1 }) {
        std::string changed = bytes;
        changed[i] = static_cast<char>(changed[i] ^ 1);
        testsupport::WriteFile(path, changed);
        EXPECT_FALSE(LoadGameFile(path.c_str())) << "byte " << i;
    }
    for (size_t length : { size_t(0), size_t(300), bytes.size() - 1 }) {
        testsupport::WriteFile(path, bytes.substr(0, length));
        EXPECT_FALSE(LoadGameFile(path.c_str())) << "cut to " << length;
    }
    EXPECT_FALSE(LoadGameFile(dir.File("missing.tm").c_str()));
    EXPECT_EQ(game.world.shipCount[0], 3) << "a refused file leaves the battle as it was";
}

struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
};

template <class T> void Poke(std::string& raw, size_t at, T value)
{
    memcpy(raw.data() + at, &value, sizeof value);
}

constexpr size_t kBattleAt = sizeof(SavedGameHeader);
constexpr size_t kShipsAt = kBattleAt + sizeof(BattleStateRecord);

TEST_F(SavedGameTest, DamagedContentsAreRefusedPastTheCrc)
{
    GameWorld& w = game.world;
    const size_t ships = static_cast<size_t>(w.shipCount[0] + w.shipCount[1]);
    const size_t divisionsAt = kShipsAt + ships * sizeof(ShipStateRecord);
    const size_t shellsAt = divisionsAt + static_cast<size_t>(w.divisionCount[0] + w.divisionCount[1]) * 3016 + 592;
    const Damage cases[] = {
        { "format 40", [](std::string& r) { r[34] = '4'; r[35] = '0'; } },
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
                int32_t packed = 0;
                memcpy(&packed, r.data() + shellsAt, 4);
                Poke<int32_t>(r, shellsAt + 4 + static_cast<size_t>(packed), 281);
            } },
        { "shell bytes not a stream", [&](std::string& r) { r[shellsAt + 6] = static_cast<char>(r[shellsAt + 6] ^ 0x55); } },
    };
    std::string raw = RawStream();
    for (const Damage& c : cases) {
        std::string damaged = raw;
        c.apply(damaged);
        platform::LogCapture log;
        EXPECT_FALSE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size())) << c.name;
        EXPECT_TRUE(log.Contains("refused")) << c.name;
        EXPECT_EQ(w.shipCount[0], 3) << c.name << ": the battle is untouched";
        EXPECT_NE(w.ships[0][0]->GetCurrentLOD()->PartCount(), 0) << c.name;
    }
    EXPECT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));

    // The same checks stand behind a CRC that was made to fit.
    testsupport::ScratchDir dir;
    std::string damaged = raw;
    Poke<int32_t>(damaged, kBattleAt + 32, 29);
    std::string path = dir.File("fixed.tm");
    PackAsSave(dir, damaged, path);
    ASSERT_EQ(CalculateFileCRC(path), 0u);
    EXPECT_FALSE(LoadGameFile(path.c_str()));
    PackAsSave(dir, raw, path);
    EXPECT_TRUE(LoadGameFile(path.c_str()));
}

TEST_F(SavedGameTest, DamagedSpreadsAreRefused)
{
    GameWorld& w = game.world;
    Ship* dd = nullptr;
    for (int i = 0; i < w.shipCount[0] && !dd; ++i) {
        if (w.ships[0][i]->torpedoMounts[0].present)
            dd = w.ships[0][i];
    }
    ASSERT_NE(dd, nullptr);
    dd->torpedoMounts[0].target = w.ships[1][0];
    Spread* spread = Spread::Create(false);
    ASSERT_NE(spread, nullptr);
    spread->AddMount(&dd->torpedoMounts[0]);
    spread->Fire();
    std::string raw = RawStream();
    // The spread section ends the stream: a count of 1, then one record of 804 bytes.
    const size_t recordAt = raw.size() - 804;
    int32_t count = 0;
    memcpy(&count, raw.data() + recordAt - 4, 4);
    ASSERT_EQ(count, 1);
    int ddNumber = dd->index;
    // A cruiser of the other side, which carries no torpedo mount 3.
    int unfitted = -1;
    for (int i = 0; i < w.shipCount[1] && unfitted < 0; ++i) {
        if (!w.ships[1][i]->torpedoMounts[3].present)
            unfitted = 14 + i;
    }
    ASSERT_GE(unfitted, 0);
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
        x = x * 1103515245u + 12345u;
        return x;
    };
    auto anyFloat = [&next](bool positive) {
        uint32_t bits = (next() & 0x007fffffu) | ((1u + next() % 254u) << 23);
        if (!positive && (next() & 1u))
            bits |= 0x80000000u;
        float f;
        memcpy(&f, &bits, sizeof f);
        return f;
    };
    for (int i = 0; i < kShellRecords; ++i) {
        ShellRecord& r = ShellTable::shells[i];
        r.shooter = w.ships[0][i % w.shipCount[0]];
        r.target = w.ships[1][i % w.shipCount[1]];
        r.flightTime = anyFloat(true);
        r.hitChance = anyFloat(false);
        r.rangePercent = anyFloat(false);
        r.ammunition = static_cast<int32_t>(next() % 3);
        r.gun = static_cast<uint8_t>(next() % 50);
        r.secondary = static_cast<uint8_t>(next() % 2);
    }
    std::vector<ShellRecord> before(ShellTable::shells, ShellTable::shells + kShellRecords);
    std::string raw = RawStream();

    ShellTable::Clear();
    ASSERT_TRUE(ReadSavedGameBytes(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()));
    for (int i = 0; i < kShellRecords; ++i) {
        const ShellRecord& a = before[i];
        const ShellRecord& b = ShellTable::shells[i];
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
    game.world.ships[0][0]->structure = 1.0f;
    // The packed copy cannot be created: compression fails.
    ASSERT_EQ(mkdir((path + ".part").c_str(), 0755), 0);
    EXPECT_FALSE(SaveGameFile(path.c_str(), "second"));
    EXPECT_EQ(Bytes(path), before);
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
    ASSERT_EQ(compressor.DecompressSavedGame(good.c_str(), (broken + ".sav").c_str()), 0);
    std::string bytes = Bytes(good);
    std::string garbage = bytes.substr(0, sizeof(SavedGameHeader)) + std::string(200, 'x');
    uint32_t crc = UpdateCrc(static_cast<int>(garbage.size()), 0, garbage.data());
    for (int i = 0; i < 4; ++i)
        garbage.push_back(static_cast<char>(crc >> (8 * i)));
    testsupport::WriteFile(broken, garbage);
    ASSERT_EQ(CalculateFileCRC(broken), 0u);
    game.world.ships[0][0]->structure = 3.0f;
    EXPECT_FALSE(LoadGameFile(broken.c_str()));
    EXPECT_FLOAT_EQ(game.world.ships[0][0]->structure, 3.0f);
}

TEST(SavedGamePaths, TypedNamesStayInTheSavedGamesFolder)
{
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
        game.world.campaignBattle = c.campaign ? 1 : 0;
        char path[256];
        SavedGamePath(c.name, path, sizeof path);
        EXPECT_STREQ(path, c.path) << c.name;
    }
    game.world.campaignBattle = 0;
    EXPECT_FALSE(SaveGame("../escape", "x"));
    EXPECT_FALSE(LoadGame("a/../../b"));
}

} // namespace
