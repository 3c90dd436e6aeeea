// Torpedo spreads: the fan over several mounts, its corners, its timing, and
// the saved section of fired spreads.

#include "ships/Spread.h"

#include "TinyBattle.h"
#include "base/SavedSections.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using shiptest::TinyBattle;

// Two destroyers of side 0 lie 300 m apart, both laid on a cruiser about 3 km off. All three ships
// are stopped, so the lead angle depends on the positions alone.
class SpreadTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        a = S(0, 1);
        b = S(0, 2);
        target = S(1, 0);
        Pose(a, 0.0f, 0.0f, 0.0f);
        Pose(b, -300.0f, 0.0f, 0.0f);
        Pose(target, 3000.0f, 500.0f, 180.0f);
        for (Ship* s : { a, b, target })
            s->speed = 0.0f;
        // The target goes into the ship and into each of its mounts, because both hold their own
        // pointer.
        for (Ship* s : { a, b }) {
            s->torpedoTarget = target;
            for (TorpedoMount& m : s->torpedoMounts)
                m.target = target;
        }
    }
    void TearDown() override
    {
        // The spreads are reached through static calls and would be counted in the next test if
        // left over. They also point at mounts inside the ships, so they go before the battle
        // ends.
        Spread::DestroyAll();
        TinyBattle::TearDown();
    }
    // Walks the whole chain, so planned spreads and discarded ones not yet freed are counted too.
    static int ListLength()
    {
        int n = 0;
        for (Spread* s = Spread::First(); s; s = s->next)
            ++n;
        return n;
    }

    Ship* a = nullptr;
    Ship* b = nullptr;
    Ship* target = nullptr;
};

TEST_F(SpreadTest, FourMountsFanSymmetricallyAboutTheLead)
{
    Spread* s = Spread::Create(false);
    ASSERT_NE(s, nullptr);
    for (Ship* ship : { a, b }) {
        for (TorpedoMount& m : ship->torpedoMounts) {
            if (m.present) {
                ASSERT_TRUE(s->AddMount(&m));
            }
        }
    }
    ASSERT_EQ(s->mountCount, 4);
    // Four mounts of five tubes make 20.
    int n = s->tubeCount;
    ASSERT_EQ(n, 4 * a->torpedoMounts[0].tubeCount);
    // The first mount's lead is the axis of the whole fan, including the slices fired by the other
    // ship.
    float lead = a->torpedoMounts[0].GetLeadAngle(target);
    float offset = a->torpedoMounts[0].GetTubeOffsetAngle(target, n);
    for (int i = 0; i < n; ++i) {
        // Tube i pairs with tube n - 1 - i. With 20 tubes, 0 pairs with 19 and 9 with 10; the
        // inner pair lies half a step either side of the lead, so no tube runs on the lead itself.
        float mirrored = s->tubeHeadings[n - 1 - i];
        // Equal steps, and each pair equally far either side of the lead.
        EXPECT_NEAR(AngleDiffFloat(lead, s->tubeHeadings[i]), -AngleDiffFloat(lead, mirrored), 0.01f);
        if (i > 0) {
            EXPECT_NEAR(AngleDiffFloat(s->tubeHeadings[i - 1], s->tubeHeadings[i]), offset, 0.01f);
        }
    }
    EXPECT_NEAR(s->centreHeading, lead, 0.01f);
    // Each mount's centre sits on its own slice of the fan.
    int tubes = a->torpedoMounts[0].tubeCount;
    // With five tubes a mount, mount 1 owns tubes 5 to 9, and its centre is the mean of those two
    // end headings.
    EXPECT_NEAR(s->mountCentres[1], AverageHeadings(s->tubeHeadings[tubes], s->tubeHeadings[2 * tubes - 1]), 0.01f);
    // A fifth mount does not fit.
    EXPECT_FALSE(s->AddMount(&target->torpedoMounts[0]));
    EXPECT_EQ(s->mountCount, 4);
}

TEST_F(SpreadTest, CentreHeadingIsTakenWithoutTheWrap)
{
    // The mean is plain arithmetic: (350 + 10) / 2 = 180.
    EXPECT_FLOAT_EQ(AverageHeadings(350.0f, 10.0f), 180.0f);
    EXPECT_FLOAT_EQ(AverageHeadings(10.0f, 30.0f), 20.0f);
}

TEST_F(SpreadTest, ASingleTubeHasNoFan)
{
    TorpedoMount& m = a->torpedoMounts[0];
    m.tubeCount = 1;
    Spread* s = Spread::Create(false);
    ASSERT_TRUE(s->AddMount(&m));
    // A step of zero seconds computes the fan without moving it.
    s->Update(0.0f);
    Vec3 origin, farFirst, farLast, nearFirst, nearLast;
    s->GetFanPoints(&origin, &farFirst, &farLast, &nearFirst, &nearLast);
    // One heading spans no angle, so all four corners fall on the origin.
    for (const Vec3& c : { farFirst, farLast, nearFirst, nearLast }) {
        EXPECT_FLOAT_EQ(c.x, origin.x);
        EXPECT_FLOAT_EQ(c.z, origin.z);
    }
}

TEST_F(SpreadTest, FiredSpreadRunsItsCourseAndIsFreed)
{
    Spread* s = Spread::Create(true);
    ASSERT_TRUE(s->AddMount(&a->torpedoMounts[0]));
    ASSERT_TRUE(s->AddMount(&a->torpedoMounts[1]));
    s->Update(0.0f);
    EXPECT_GT(s->timeToTarget, 0.0f);
    int setting = a->torpedoMounts[0].SpeedSetting();
    // Ranges are held in yards and speeds in knots; the factors turn them into metres and metres
    // per second, so that range / speed is the run time in seconds.
    float range = a->torpedoMounts[0].ranges[setting] * 0.9144f;
    float speed = a->torpedoMounts[0].speeds[setting] * 0.5144445f;
    EXPECT_NEAR(s->runTime, range / speed, 0.01f);
    Vec3 far0 = s->corners[0];
    EXPECT_NEAR(std::hypot(far0.x - s->position.x, far0.z - s->position.z), range, 0.5f);
    // The near edge of the fan starts at the firing point and leaves it only as time passes after
    // firing.
    EXPECT_FLOAT_EQ(s->nearDistance, 0.0f);

    s->Fire();
    EXPECT_TRUE(s->fired);
    EXPECT_EQ(a->torpedoMounts[0].salvosFired, 1);
    EXPECT_EQ(a->torpedoMounts[1].salvosFired, 1);
    // Mount 1 fires the second slice of the fan.
    int tubes = a->torpedoMounts[0].tubeCount;
    // The mount's own tube 0 takes the fan's heading number 5, the first after the five of mount
    // 0.
    EXPECT_FLOAT_EQ(a->torpedoMounts[1].torpedoes[0].heading, s->tubeHeadings[tubes]);

    // Firing picks the setting that reaches; the fan follows it.
    Spread::UpdateAll(0.0f);
    // The setting must be read again, since firing may have changed it and the earlier range and
    // speed would then be stale.
    setting = a->torpedoMounts[0].SpeedSetting();
    range = a->torpedoMounts[0].ranges[setting] * 0.9144f;
    EXPECT_NEAR(s->runTime, range / (a->torpedoMounts[0].speeds[setting] * 0.5144445f), 0.01f);
    float half = s->runTime / 2.0f;
    Spread::UpdateAll(half);
    // The near edge moves at torpedo speed, so half the run time brings it to half the range.
    EXPECT_NEAR(s->nearDistance, range / 2.0f, 1.0f);
    // The result scales with timeToTarget: halfway through the run it is half that time, not 0.5.
    EXPECT_NEAR(s->GetRemainingFraction(), s->timeToTarget / 2.0f, 0.01f);
    EXPECT_FALSE(s->discarded);
    // The total is now one second past the run time. Removal takes two passes: this one marks the
    // spread and leaves it linked, the next one frees it. After that s must not be touched, so
    // only the list is counted.
    Spread::UpdateAll(half + 1.0f);
    EXPECT_TRUE(s->discarded);
    EXPECT_EQ(ListLength(), 1);
    Spread::UpdateAll(0.0f);
    EXPECT_EQ(ListLength(), 0);
}

TEST_F(SpreadTest, RemovingMountsRecomputesAndAnEmptySpreadStandsStill)
{
    Spread* s = Spread::Create(false);
    TorpedoMount& m0 = a->torpedoMounts[0];
    TorpedoMount& m1 = a->torpedoMounts[1];
    ASSERT_TRUE(s->AddMount(&m0));
    ASSERT_TRUE(s->AddMount(&m1));
    s->RemoveMount(&m0);
    EXPECT_EQ(s->mountCount, 1);
    // The remaining mount moves down to slot 0, so the array has no gaps.
    EXPECT_EQ(s->mounts[0], &m1);
    EXPECT_EQ(s->tubeCount, m1.tubeCount);
    s->RemoveMount(&m1);
    EXPECT_EQ(s->mountCount, 0);
    EXPECT_EQ(s->tubeCount, 0);
    Vec3 before = s->position;
    // Five seconds pass, yet with no mounts the position stays and elapsed still reads -1.
    s->Update(5.0f);
    EXPECT_FLOAT_EQ(s->position.x, before.x);
    EXPECT_FLOAT_EQ(s->elapsed, -1.0f);
    float headings[kSpreadTubes];
    EXPECT_EQ(s->GetTubeHeadings(target, headings), 0);
}

// The section's bytes as written now.
std::string SectionBytes()
{
    // The checks here are EXPECT because gtest's fatal ASSERT cannot be used in a function that
    // returns a value.
    FILE* f = tmpfile();
    EXPECT_NE(f, nullptr);
    EXPECT_TRUE(WriteSpreadSection(f));
    // The file was empty when opened, so the position after writing is the section's length. It
    // must be taken before the rewind.
    std::string bytes(static_cast<size_t>(ftell(f)), '\0');
    rewind(f);
    EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
    return bytes;
}

// A mount is fitted in the "file" when the battle's ship of that number carries it.
bool FittedInBattle(int shipNumber, int mount)
{
    // The mount number indexes the array directly, so it must be in range before this is called.
    const Ship* ship = IndexToShip(shipNumber);
    return ship && ship->inUse && ship->torpedoMounts[mount].present;
}

// Reads and, when the section passes, applies it; false with the fault when it is refused.
bool ReadSection(const std::string& bytes, std::string* fault = nullptr)
{
    SectionReader in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::vector<SpreadRecord> records;
    // Reading only fills the records; spreads are made afterwards by ApplySpreadSection, so a
    // section refused here leaves the list as it was.
    if (!ReadSpreadSection(in, FittedInBattle, records)) {
        if (fault)
            *fault = in.Fault();
        return false;
    }
    // Bytes left over after the last record also give false, but with no fault text, and nothing
    // is applied.
    return in.Left() == 0 && ApplySpreadSection(records);
}

TEST_F(SpreadTest, SavedSectionHoldsOnlyFiredSpreads)
{
    Spread* first = Spread::Create(true);
    ASSERT_TRUE(first->AddMount(&a->torpedoMounts[0]));
    first->Update(0.0f);
    first->Fire();
    Spread* second = Spread::Create(false);
    ASSERT_TRUE(second->AddMount(&b->torpedoMounts[0]));
    ASSERT_TRUE(second->AddMount(&b->torpedoMounts[1]));
    second->Update(0.0f);
    second->Fire();
    Spread* planned = Spread::Create(false);
    ASSERT_TRUE(planned->AddMount(&a->torpedoMounts[1]));
    // Two steps, 12 + 3.5 seconds, give the 15.5 expected after loading.
    Spread::UpdateAll(12.0f);
    Spread::UpdateAll(3.5f);

    std::string bytes = SectionBytes();
    // A four-byte count and two records of 804 bytes: 1612 in all. The planned spread adds
    // nothing.
    EXPECT_EQ(bytes.size(), 4u + 2u * 804u);

    Spread::DestroyAll();
    ASSERT_TRUE(ReadSection(bytes));
    ASSERT_EQ(ListLength(), 2);
    int withTwoMounts = 0;
    // The order of the list is not assumed; the number of mounts tells the two spreads apart.
    for (Spread* s = Spread::First(); s; s = s->next) {
        EXPECT_TRUE(s->fired);
        EXPECT_FLOAT_EQ(s->elapsed, 15.5f);
        EXPECT_FLOAT_EQ(s->timeToTarget, -1.0f);
        if (s->mountCount == 2) {
            ++withTwoMounts;
            // The loaded spread points at the mounts of the ships now in the battle, not at
            // copies.
            EXPECT_EQ(s->mounts[0], &b->torpedoMounts[0]);
            EXPECT_EQ(s->mounts[1], &b->torpedoMounts[1]);
            EXPECT_FALSE(s->inScene);
        } else {
            EXPECT_EQ(s->mounts[0], &a->torpedoMounts[0]);
            EXPECT_TRUE(s->inScene);
        }
    }
    EXPECT_EQ(withTwoMounts, 1);
}

struct DamagedSection {
    const char* name;
    // Applied to the whole section: 0 is the count itself, and the first record's fields start at
    // 4.
    size_t offset; // into the first record, after the count
    int32_t value;
};

TEST_F(SpreadTest, DamagedSectionsAreRefused)
{
    Spread* s = Spread::Create(false);
    ASSERT_TRUE(s->AddMount(&a->torpedoMounts[0]));
    s->Update(0.0f);
    s->Fire();
    std::string good = SectionBytes();
    Spread::DestroyAll();

    // Each case overwrites one 32-bit value. 796 and 800 are the last two values of the 804-byte
    // record. Mount 3 fails because FittedInBattle finds no such mount on the destroyer.
    const DamagedSection cases[] = {
        { "negative count", 0, -1 },
        { "huge count", 0, 1000000 },
        { "five mounts", 4 + 796, 5 },
        { "too many tubes", 4 + 800, 129 },
        { "ship number out of range", 4 + 236, 28 },
        { "no such mount", 4 + 240, 4 },
        { "mount not fitted", 4 + 240, 3 },
    };
    for (const DamagedSection& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that damage does not add up.
        std::string bad = good;
        memcpy(&bad[c.offset], &c.value, sizeof c.value);
        std::string fault;
        EXPECT_FALSE(ReadSection(bad, &fault));
        // A fault text shows that the reader refused the section; the later ways to fail in
        // ReadSection leave it empty.
        EXPECT_NE(fault, "");
        EXPECT_EQ(ListLength(), 0);
    }
    // Cut short inside the record.
    EXPECT_FALSE(ReadSection(good.substr(0, 400)));
    // 400 bytes hold the count and less than half of the record.
    EXPECT_EQ(ListLength(), 0);
    // The undamaged bytes still load, so the refusals left nothing behind.
    EXPECT_TRUE(ReadSection(good));
    EXPECT_EQ(ListLength(), 1);
}

} // namespace
