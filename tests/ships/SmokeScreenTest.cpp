// Smoke screens: the generator's drops, the puffs' life and drift, the sight
// test and the saved-game section.
#include "ships/SmokeScreen.h"

#include "base/SavedSections.h"
#include "base/Utilities.h"
#include "ships/SmokeAndLightSaveState.h"
#include "ships/TinyBattle.h"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace shiptest;

namespace {

class SmokeScreenTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        // Puffs are static and shared by all battles, so they are cleared before and after each
        // test. Wind 0 and sea state 0 then give a known start: no drift and a life of 300
        // seconds.
        SMOKESCREEN::DestroyAll();
        w.windSpeed = 0;
        w.seaState = 0;
    }
    void TearDown() override
    {
        SMOKESCREEN::DestroyAll();
        TinyBattle::TearDown();
    }
    // The bytes the section writer gives.
    static std::vector<uint8_t> Written()
    {
        // The file starts empty, so the position after writing is the section's length. The checks
        // are EXPECT because an ASSERT cannot be used in a function that returns a value.
        FILE* f = tmpfile();
        EXPECT_TRUE(WriteSmokeSection(f));
        std::vector<uint8_t> bytes(static_cast<size_t>(ftell(f)));
        rewind(f);
        EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        fclose(f);
        return bytes;
    }
};

TEST_F(SmokeScreenTest, PuffsLastByTheWeather)
{
    // Life is 300 seconds less 60 for each sea state, with a floor of 20: state 4 gives 60, while
    // state 5 would give 0 and gets 20. There is no ceiling at 300, as -1 gives 360.
    struct Case {
        int level;
        float life;
    } cases[] = { { 0, 300 }, { 1, 240 }, { 4, 60 }, { 5, 20 }, { 8, 20 }, { -1, 360 } };
    for (const Case& c : cases) {
        w.seaState = c.level;
        EXPECT_FLOAT_EQ(SMOKESCREEN::MakePuff(Vec3 {}).life, c.life) << c.level;
    }
    w.seaState = 4;
    SMOKESCREEN::DestroyAll();
    SMOKESCREEN::MakePuff(Vec3 {});
    // At sea state 4 the life is 60 seconds: 59.5 leaves half a second, and the next half brings
    // it to exactly 0, which already removes the puff.
    SMOKESCREEN::UpdateAll(59.5f);
    EXPECT_EQ(SMOKESCREEN::Puffs().size(), 1u);
    SMOKESCREEN::UpdateAll(0.5f);
    EXPECT_TRUE(SMOKESCREEN::Puffs().empty()) << "gone when its life is 0";
}

TEST_F(SmokeScreenTest, AShipAtThirtyKnotsDropsAPuffEvery125MetresAndOneAtOnce)
{
    Ship* dd = S(0, 0);
    SMOKEGENERATOR g;
    // In 60 seconds the ship covers 924 metres, and 125 metres take about 8.1 seconds, which
    // leaves room for the seven drops required. UpdateAll is not called, so no puff expires and a
    // change in size always means a drop.
    const float speed = 15.4f, step = 0.1f;
    std::vector<float> drops;
    g.Start();
    for (int i = 0; i <= 600; ++i) {
        float t = i * step;
        Pose(dd, 0.0f, speed * t, 0.0f);
        size_t before = SMOKESCREEN::Puffs().size();
        g.Update(dd);
        if (SMOKESCREEN::Puffs().size() != before)
            drops.push_back(t);
    }
    ASSERT_GE(drops.size(), 7u);
    EXPECT_FLOAT_EQ(drops[0], 0.0f) << "a puff as soon as it is switched on";
    // Drops can happen only at a sampled moment, so an interval may be off by up to one step.
    for (size_t i = 1; i < drops.size(); ++i)
        EXPECT_NEAR(drops[i] - drops[i - 1], 125.0f / speed, step + 1e-3f) << i;
    // New puffs go to the front of the list, so this is the latest drop. The ship heads north,
    // which puts its stern half a length back along z.
    const SmokePuff& last = SMOKESCREEN::Puffs().front();
    EXPECT_NEAR(last.decal->decalPosition.z, speed * drops.back() - dd->length / 2.0f, 0.01f) << "at the stern";
    EXPECT_FLOAT_EQ(last.decal->decalPosition.y, 15.0f);
    EXPECT_FLOAT_EQ(last.position.y, -100.0f) << "the copy is set by the first update";
    // Switched off and on again: a puff at once.
    g.Stop();
    // This update, made while the generator is off, lets it register the break. The ship has not
    // moved since, so the new puff comes from the switch and not from distance.
    g.Update(dd);
    g.Start();
    size_t before = SMOKESCREEN::Puffs().size();
    g.Update(dd);
    EXPECT_EQ(SMOKESCREEN::Puffs().size(), before + 1);
    // A sunk ship makes none.
    dd->state = SHIPSTATE_SUNK;
    // The same off and on sequence as above, so the sunk state is the one reason that the count
    // stays where it was.
    g.Stop();
    g.Update(dd);
    g.Start();
    g.Update(dd);
    EXPECT_EQ(SMOKESCREEN::Puffs().size(), before + 1);
    dd->state = SHIPSTATE_NORMAL;
}

// Between a at the origin and b 5 km north: a puff blocks when it lies between them, under 10 m off the line.
TEST_F(SmokeScreenTest, SightIsBlockedOnlyBetweenTheTwoPoints)
{
    struct Case {
        const char* what;
        float x, z;
        bool blocks;
    } cases[] = {
        { "on the line", 0, 2500, true },
        { "5 m off the line", 5, 2500, true },
        { "9.9 m off the line", -9.9f, 1000, true },
        { "15 m off the line", 15, 2500, false },
        { "5 m off, behind a", 5, -50, false },
        { "5 m off, beyond b", -5, 5100, false },
        { "near b, on its side", 5, 4990, true },
        { "high above the line still blocks: the test is horizontal", 0, 2500, true },
    };
    // The ends differ in height, and each puff is made at 500, far above both, so all rows depend
    // on the distance being measured in the horizontal plane.
    Vec3 a { 0, 0, 0 }, b { 0, 30, 5000 };
    EXPECT_FALSE(SMOKESCREEN::BlocksLineOfSight(a, b)) << "no smoke";
    for (const Case& c : cases) {
        SMOKESCREEN::DestroyAll();
        SMOKESCREEN::MakePuff(Vec3 { c.x, 500.0f, c.z });
        // An update of zero seconds copies the decal's place into the puff's position without
        // ageing it; before that the position is still the placeholder at -100.
        SMOKESCREEN::UpdateAll(0.0f);
        EXPECT_EQ(SMOKESCREEN::BlocksLineOfSight(a, b), c.blocks) << c.what;
        EXPECT_EQ(SMOKESCREEN::BlocksLineOfSight(b, a), c.blocks) << c.what << ", seen the other way";
    }
}

TEST_F(SmokeScreenTest, PuffsDriftWithTheWindOneDrawEachFromTheBattle)
{
    for (int i = 0; i < 50; ++i)
        SMOKESCREEN::MakePuff(Vec3 { 10.0f * i, 0, 0 });
    SMOKESCREEN::UpdateAll(0.0f);
    std::vector<Vec3> before;
    for (const SmokePuff& p : SMOKESCREEN::Puffs())
        before.push_back(p.position);
    SMOKESCREEN::UpdateAll(10.0f);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ(SMOKESCREEN::Puffs()[i].position.x, before[i].x) << "no wind, no drift";
    w.windSpeed = 10;
    w.windDirection = 90;
    // The same seed is used twice: first to record the draws the update should make, then for the
    // update itself. If it drew once too often or too seldom, the next number would differ from
    // after.
    SeedRandom(4);
    std::vector<int> draws;
    for (size_t i = 0; i < before.size(); ++i)
        draws.push_back(RandomNumber() % 20);
    int after = RandomNumber();
    SeedRandom(4);
    SMOKESCREEN::UpdateAll(2.0f);
    EXPECT_EQ(RandomNumber(), after) << "one draw per puff";
    const float step = 2.0f * 10.0f * 0.5144445f;
    for (size_t i = 0; i < before.size(); ++i) {
        // A draw of 10 moves the puff at wind speed, 0 gives a factor of -0.67, against the wind,
        // and 19 gives 2.5. The full step is 2 s * 10 knots, about 10.3 metres. Draws are matched
        // by index, so the update must go through the list from front to back.
        float h = 1.0f + (draws[i] - 10) / 6.0f;
        EXPECT_NEAR(SMOKESCREEN::Puffs()[i].position.x, before[i].x + h * step, 1e-3f) << i;
        EXPECT_NEAR(SMOKESCREEN::Puffs()[i].position.z, before[i].z, 1e-3f) << i;
    }
}

TEST_F(SmokeScreenTest, EveryTenthPuffIsMarkedAndTheCountIsTheBattles)
{
    // Puffs 1, 11 and 21 are marked, hence three. The first one made is at the back, because new
    // puffs are put in front.
    for (int i = 0; i < 21; ++i)
        SMOKESCREEN::MakePuff(Vec3 {});
    int marked = 0;
    for (const SmokePuff& p : SMOKESCREEN::Puffs())
        marked += p.marker;
    EXPECT_EQ(marked, 3);
    EXPECT_EQ(SMOKESCREEN::Puffs().back().marker, 1) << "the first puff made";
    // Clearing the puffs also resets the count; otherwise the next puff would be number 22 and
    // unmarked.
    SMOKESCREEN::DestroyAll();
    EXPECT_EQ(SMOKESCREEN::PuffsMade(), 0);
    EXPECT_EQ(SMOKESCREEN::MakePuff(Vec3 {}).marker, 1) << "a new battle counts from 0";
}

TEST_F(SmokeScreenTest, TheSectionWithoutShipsAndItsRoundTrip)
{
    Ship* kept[2][kShipsPerSide];
    // The ships are taken out just while the section is written and put back before the first
    // ASSERT, which could otherwise leave the test with the battle still empty.
    memcpy(kept, w.ships, sizeof kept);
    memset(w.ships, 0, sizeof w.ships);
    std::vector<uint8_t> empty = Written();
    memcpy(w.ships, kept, sizeof kept);
    // A ship count, 28 records of 28 bytes and a puff count: 792 bytes. A place without a ship
    // still gets its record, with side -1.
    ASSERT_EQ(empty.size(), 4u + 28u * 28u + 4u);
    for (int i = 0; i < 28; ++i) {
        int32_t side;
        memcpy(&side, empty.data() + 4 + 28 * i, 4);
        EXPECT_EQ(side, -1);
    }

    Ship* dd = S(0, 1);
    dd->smokeGenerator->Start();
    Pose(dd, 100.0f, 200.0f, 90.0f);
    dd->smokeGenerator->Update(dd);
    // The generator's puff was made at sea state 0 and the twelve here at 2, so after 1.5 seconds
    // the lives are 298.5 and 178.5, and a mix-up in order would show.
    w.seaState = 2;
    for (int i = 0; i < 12; ++i)
        SMOKESCREEN::MakePuff(Vec3 { 7.0f * i, 0, 3.0f * i });
    SMOKESCREEN::UpdateAll(1.5f);
    std::vector<uint8_t> bytes = Written();
    std::vector<Vec3> positions;
    std::vector<float> lives;
    std::vector<uint8_t> markers;
    for (const SmokePuff& p : SMOKESCREEN::Puffs()) {
        positions.push_back(p.position);
        lives.push_back(p.life);
        markers.push_back(p.marker);
    }
    // A copy by value, taken before the generator is stopped and its last drop cleared, so
    // matching fields afterwards must come from the section.
    SMOKEGENERATOR saved = *dd->smokeGenerator;
    SMOKESCREEN::DestroyAll();
    dd->smokeGenerator->Stop();
    dd->smokeGenerator->lastDrop = {};

    SectionReader in(bytes.data(), bytes.size());
    SmokeSection section;
    // Loading has two stages: reading fills a separate section, and the battle changes when that
    // is applied.
    ASSERT_TRUE(ReadSmokeSection(in, section));
    ApplySmokeSection(section);
    EXPECT_EQ(dd->smokeGenerator->on, saved.on);
    EXPECT_EQ(dd->smokeGenerator->wasOn, saved.wasOn);
    EXPECT_FLOAT_EQ(dd->smokeGenerator->lastDrop.x, saved.lastDrop.x);
    ASSERT_EQ(SMOKESCREEN::Puffs().size(), positions.size()) << "no drop on loading a ship that has not moved";
    for (size_t i = 0; i < positions.size(); ++i) {
        const SmokePuff& p = SMOKESCREEN::Puffs()[i];
        EXPECT_FLOAT_EQ(p.position.x, positions[i].x) << i << ": the list keeps its order";
        EXPECT_FLOAT_EQ(p.position.z, positions[i].z) << i;
        EXPECT_FLOAT_EQ(p.life, lives[i]) << i;
        EXPECT_EQ(p.marker, markers[i]) << i;
    }
}

TEST_F(SmokeScreenTest, ABrokenSectionIsRefused)
{
    std::vector<uint8_t> good = Written();
    // Offsets count from the start of the section; the three ship fields belong to the first
    // record. Sides are 0 and 1 and indexes end at 13, so 2 and 14 are just out of range. The last
    // row promises five puffs where the data ends.
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
    } cases[] = {
        { "ship count", 0, 27 },
        { "side", 4, 2 },
        { "index", 4 + 4, 14 },
        { "switch", 4 + 12, 7 },
        { "puff count", 4 + 28 * 28, 5 },
    };
    for (const Case& c : cases) {
        // Each row damages a new copy, so a refusal can be put down to that one field.
        std::vector<uint8_t> bad = good;
        // The switch takes one byte and the other fields four; writing four there would also
        // overwrite the bytes after it.
        memcpy(bad.data() + c.offset, &c.value, c.offset == 4 + 12 ? 1 : 4);
        SectionReader in(bad.data(), bad.size());
        SmokeSection section;
        EXPECT_FALSE(ReadSmokeSection(in, section)) << c.what;
    }
}

} // namespace
