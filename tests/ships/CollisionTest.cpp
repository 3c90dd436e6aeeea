#include "base/Utilities.h"
#include "divisions/Division.h"
#include "divisions/DivisionAI.h"
#include "platform/Log.h"
#include "ships/Collisions.h"
#include "ships/MessageQueue.h"
#include "ships/MessageTable.h"
#include "ships/TinyBattle.h"

#include <cmath>
#include <string>

using namespace shiptest;

namespace {

// Two destroyers of the player's side (106 m long, 11 m in the beam) meet.
class CollisionTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        MessageQueue::Reset();
        Scatter();
        a = S(0, 1);
        b = S(0, 2);
        Pose(a, 0.0f, 0.0f, 0.0f);
        a->speed = b->speed = 5.0f;
    }
    Ship* a = nullptr;
    Ship* b = nullptr;
};

TEST_F(CollisionTest, ContactsFoundByTheHullOutline)
{
    struct Case {
        const char* name;
        float x, z, heading;
        float rel; // -1 for no collision
        int zone;
    } cases[] = {
        { "head-on, bows meet", 0.0f, 100.0f, 180.0f, 0.0f, 0 },
        { "bow exactly on the other's bow point", 0.0f, 106.0f, 180.0f, -1.0f, 0 },
        { "bow into the side amidships", 57.0f, 0.0f, 270.0f, 90.0f, 1 },
        { "bow just off the side", 59.0f, 0.0f, 270.0f, -1.0f, 0 },
        { "stern into the bow", 0.0f, 100.0f, 0.0f, 180.0f, 0 },
        { "bow into the quarter", -45.899f, -66.5f, 60.0f, 240.0f, 2 },
        { "501 m apart", 501.0f, 0.0f, 180.0f, -1.0f, 0 },
    };
    for (const Case& c : cases) {
        Pose(b, c.x, c.z, c.heading);
        int zone = -1;
        float rel = a->TestCollision(b, &zone);
        EXPECT_NEAR(rel, c.rel, 1e-3f) << c.name;
        if (c.rel >= 0.0f) {
            EXPECT_EQ(zone, c.zone) << c.name;
        }
    }
    // Ships out of the battle take no part.
    Pose(b, 0.0f, 100.0f, 180.0f);
    b->state = SHIPSTATE_SINKING;
    EXPECT_LT(a->TestCollision(b, nullptr), 0.0f);
}

TEST_F(CollisionTest, HeadOnBowsTurnBothShipsAndDamageOnce)
{
    Pose(b, 0.0f, 100.0f, 180.5f); // rel 0.5, zone 0
    float flotationA = a->flotation, flotationB = b->flotation;
    int zone = -1;
    float rel = a->TestCollision(b, &zone);
    ASSERT_NEAR(rel, 0.5f, 1e-3f);
    ASSERT_EQ(zone, 0);
    a->ResolveCollision(b, rel, zone);
    EXPECT_NEAR(a->GetHeading(), 2.7f, 1e-3f);
    EXPECT_NEAR(b->GetHeading(), 183.2f, 1e-3f);
    // Severity 1: 1 per cent of the other's displacement times the impact of a 10 m/s closing.
    float impact = 10.0f / 11.0f * 0.6f + 0.4f;
    EXPECT_NEAR(a->flotation, flotationA - 2100.0f * 0.01f * impact, 0.01f);
    EXPECT_NEAR(b->flotation, flotationB - 2100.0f * 0.01f * impact, 0.01f);
    EXPECT_FLOAT_EQ(a->speed, 3.75f);
    EXPECT_FLOAT_EQ(a->collisionTimer, 10.0f);
    EXPECT_FLOAT_EQ(b->collisionTimer, 10.0f);
    // While the timers run a second resolution turns the ships but does no damage.
    a->ResolveCollision(b, rel, zone);
    EXPECT_NEAR(a->flotation, flotationA - 2100.0f * 0.01f * impact, 0.01f);
    EXPECT_FLOAT_EQ(a->speed, 3.75f);
}

TEST_F(CollisionTest, ResolutionByCase)
{
    struct Case {
        const char* name;
        float rel;
        int zone;
        float turnA, turnB; // recoil turn rates
        float damage; // factor of the other's displacement before the impact
        float speedA, speedB;
    } cases[] = {
        { "bow-on, amidships", 10.0f, 1, 0.0f, 0.3f * -40.0f, 0.01f, 0.75f, 0.75f },
        { "stern-on, forward", 170.0f, 0, 0.3f * 0.2f * -10.0f, 0.3f * 0.2f * 10.0f, 0.01f, 0.75f, 0.75f },
        { "bow, fine, aft", 20.0f, 2, 0.3f * 0.2f * 20.0f, 0.3f * 0.2f * -20.0f, 0.05f, 0.5f, 0.5f },
        { "stern, fine, amidships", 200.0f, 1, 0.0f, 0.3f * -20.0f, 0.05f, 0.5f, 0.5f },
        { "bow, broad, amidships", 45.0f, 1, 0.0f, 0.3f * -45.0f, 0.15f, 0.75f, 0.25f },
        { "stern, broad, forward", 130.0f, 0, 0.3f * 0.2f * -50.0f, 0.3f * 0.2f * 50.0f, 0.15f, 0.25f, 0.25f },
        { "beam 60 to 120, amidships", 100.0f, 1, 0.0f, 0.3f * 50.0f, 0.3f, 0.75f, 0.1f },
        { "beam 240 to 300, aft", 250.0f, 2, 0.3f * 0.2f * -35.0f, 0.3f * 0.2f * -35.0f, 0.3f, 0.1f, 0.1f },
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Pose(b, 30.0f, 30.0f, 0.0f);
        a->speed = b->speed = 0.0f; // at rest: impact 0.4
        float fa = a->flotation, fb = b->flotation;
        a->speed = 4.0f;
        b->speed = 4.0f;
        b->SetHeading(0.0f); // same heading: no closing speed, impact 0.4
        a->ResolveCollision(b, c.rel, c.zone);
        EXPECT_NEAR(a->recoilTurnRate, c.turnA, 1e-3f) << c.name;
        EXPECT_NEAR(b->recoilTurnRate, c.turnB, 1e-3f) << c.name;
        EXPECT_NEAR(fa - a->flotation, 2100.0f * c.damage * 0.4f, 0.01f) << c.name;
        EXPECT_NEAR(fb - b->flotation, 2100.0f * c.damage * 0.4f, 0.01f) << c.name;
        EXPECT_NEAR(a->speed, 4.0f * c.speedA, 1e-4f) << c.name;
        EXPECT_NEAR(b->speed, 4.0f * c.speedB, 1e-4f) << c.name;
    }
}

TEST_F(CollisionTest, AmidshipsPushAndSternSideDrift)
{
    Pose(b, 30.0f, 30.0f, 90.0f);
    a->ResolveCollision(b, 100.0f, 1); // beam: A pushed along B's heading at 2.2 times B's speed
    EXPECT_NEAR(a->recoilDrift[0], 2.2f * 5.0f, 1e-3f);
    EXPECT_NEAR(a->recoilDrift[2], 0.0f, 1e-3f);
    EXPECT_EQ(b->recoilDrift[0], 0.0f);

    TearDown();
    SetUp();
    Pose(b, 30.0f, 30.0f, 0.0f);
    a->ResolveCollision(b, 180.0f + 10.0f, 2); // stern-on aft: both drift sideways, apart
    EXPECT_NEAR(a->recoilDrift[0], -1.7f * 5.0f, 1e-3f);
    EXPECT_NEAR(b->recoilDrift[0], 1.7f * 5.0f, 1e-3f);
}

TEST_F(CollisionTest, SameCourseShiftsTheDivisionWithoutDamage)
{
    Pose(b, 0.0f, -100.0f, 359.0f);
    int zone = -1;
    float rel = a->TestCollision(b, &zone);
    ASSERT_NEAR(rel, 179.0f, 1e-3f);
    Vec3 before = divisions[0][b->division].GetReferencePosition();
    float fa = a->flotation, fb = b->flotation;
    a->ResolveCollision(b, rel, zone);
    Vec3 after = divisions[0][b->division].GetReferencePosition();
    float moved = std::sqrt((after.x - before.x) * (after.x - before.x) + (after.z - before.z) * (after.z - before.z));
    EXPECT_NEAR(moved, 38.0f, 1e-3f);
    EXPECT_EQ(a->flotation, fa);
    EXPECT_EQ(b->flotation, fb);
    EXPECT_LT(a->collisionTimer, 0.0f);
}

TEST_F(CollisionTest, SquareHitDetachesAtOnceAndDamagesEvenWhileTimersRun)
{
    Pose(b, 57.0f, 0.0f, 270.0f);
    a->collisionTimer = b->collisionTimer = 4.0f;
    float fa = a->flotation, fb = b->flotation;
    int division = b->division;
    a->ResolveCollision(b, 90.0f, 1);
    EXPECT_FLOAT_EQ(b->GetHeading(), a->GetHeading());
    EXPECT_NE(b->division, division);
    EXPECT_LT(a->flotation, fa);
    EXPECT_LT(b->flotation, fb);
    EXPECT_FLOAT_EQ(a->collisionTimer, 4.0f);
    EXPECT_FLOAT_EQ(b->collisionTimer, 4.0f);
    EXPECT_EQ(MessageQueue::Count(), 1);
    EXPECT_EQ(MessageQueue::Entry(0).type, Msg::DetachedCollision);
}

TEST_F(CollisionTest, TimerRunningOutDetachesTheShipWithAReport)
{
    int division = a->division;
    a->collisionTimer = 0.05f;
    a->recoilTurnRate = 5.0f;
    w.Update(0.1f);
    EXPECT_LT(a->collisionTimer, 0.0f);
    EXPECT_NE(a->division, division);
    // The division's status reports of the step may stand beside it.
    int collisionReports = 0;
    for (int n = 0; n < MessageQueue::Count(); ++n)
        collisionReports += MessageQueue::Entry(n).type == Msg::DetachedCollision ? 1 : 0;
    EXPECT_EQ(collisionReports, 1);
    // Alone in its new division, a second collision detach reports nothing.
    MessageQueue::Reset();
    a->DetachAfterCollision();
    EXPECT_EQ(MessageQueue::Count(), 0);
}

TEST_F(CollisionTest, BattleStepFindsAndResolvesTheCollision)
{
    Pose(b, 0.0f, 100.0f, 180.0f);
    // Divisions steer their ships: each posed ship leads a division of its own from where it was put.
    DetachShipFromItsDivision(b, 180.0f, 1, -99999.0f);
    DetachShipFromItsDivision(a, 0.0f, 1, -99999.0f);
    float fa = a->flotation;
    w.Update(0.1f);
    EXPECT_LT(a->flotation, fa);
    EXPECT_GT(a->collisionTimer, 9.0f);
}

} // namespace

namespace {

// An AI line breaks up behind a collided ship; when the side has no division
// number left the detach is refused, and the AI's schedule must then still
// name a real division (or none), never division -1.
TEST_F(CollisionTest, BreakUpWithNoDivisionNumberLeftSchedulesRealDivisions)
{
    divisions[0][0].SetAIControlled(true);
    S(0, 0)->division = kDivisionsPerSide - 1; // the side's highest number is taken
    for (auto& entry : divisionAISchedule)
        entry = { -7, -7 };
    static int refusals = 0;
    refusals = 0;
    SetLogErrorHook([](const char* message, const char*) {
        if (std::string(message).find("MAX_DIVISIONS") != std::string::npos)
            ++refusals;
    });
    S(0, 1)->DetachAfterCollision();
    SetLogErrorHook(nullptr);
    EXPECT_GT(refusals, 0);
    int written = 0;
    for (const auto& entry : divisionAISchedule) {
        if (entry.side == -7)
            continue;
        ++written;
        if (entry.side >= 0) {
            EXPECT_GE(entry.number, 0);
            EXPECT_LT(entry.number, kDivisionsPerSide);
        } else {
            EXPECT_EQ(entry.number, -1);
        }
    }
    EXPECT_GT(written, 0);
}

} // namespace
