/*
 * Follows a sinking ship from its first settling to the sunk state, where it is moved away and
 * reported. UpdateSinking is called directly with small time steps, and the model's pitch and roll
 * are compared before and after each one. The last test sets no state itself but lets the battle
 * step find the flooded ship and carry it all the way down. Messages are counted, so the queue is
 * emptied with each new battle.
 */
#include "ships/MessageQueue.h"
#include "ships/MessageTable.h"
#include "ships/TinyBattle.h"

#include <cmath>

using namespace shiptest;

namespace {

class SinkingTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        MessageQueue::Reset();
    }
};

TEST_F(SinkingTest, EachStyleGoesDownItsOwnWay)
{
    // Styles 0 to 2 stay upright and 3 to 5 capsize; within each group the order is level, pitch
    // rising, pitch falling.
    struct Case {
        int style;
        bool capsizes;
        int pitchSign;
    } cases[] = { { 0, false, 0 }, { 1, false, 1 }, { 2, false, -1 }, { 3, true, 0 }, { 4, true, 1 }, { 5, true, -1 } };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        Ship* s = S(0, 1);
        s->state = SHIPSTATE_SINKING;
        s->sinkingStyle = c.style;
        s->speed = 8.0f;
        int hullBot = s->lods[0]->FindPart("HullBot");
        ASSERT_GE(hullBot, 0);
        EXPECT_FALSE(s->lods[0]->PartShown(hullBot));
        float pitchBeforeCapsized = 0.0f;
        int calls = 0;
        // The cap turns a ship that never reaches the bottom into a failed test, not an endless
        // loop.
        while (s->state == SHIPSTATE_SINKING && calls < 100000) {
            const PartModel* model = s->GetCurrentLOD();
            float pitch = model->PartPitch(0), roll = model->PartRoll(0);
            // The comparison is exact, so the roll has to stop at precisely 180 degrees; a ship
            // that overshot or fell just short would never start to pitch here.
            if (c.capsizes && std::fabs(roll) != 180.0f)
                pitchBeforeCapsized = pitch;
            s->UpdateSinking(0.5f, nullptr);
            ++calls;
            // The step that ends the sinking also moves the ship away, so its angles are no longer
            // compared.
            if (s->state != SHIPSTATE_SINKING)
                break;
            const float nowPitch = model->PartPitch(0), nowRoll = model->PartRoll(0);
            EXPECT_EQ(s->speed, 0.0f);
            if (calls == 1 && c.style < 3) {
                EXPECT_TRUE(s->lods[0]->PartShown(hullBot)) << c.style;
            }
            // Uses the roll from before the step: the step that completes the capsize must not
            // pitch yet, the next one must.
            bool pitching = c.pitchSign != 0 && (!c.capsizes || std::fabs(roll) == 180.0f);
            if (!pitching) {
                EXPECT_EQ(nowPitch, pitch) << c.style << " call " << calls;
            } else {
                EXPECT_EQ(nowPitch - pitch > 0.0f ? 1 : -1, c.pitchSign) << c.style << " call " << calls;
            }
            if (!c.capsizes) {
                EXPECT_EQ(nowRoll, 0.0f) << c.style;
            } else {
                EXPECT_LE(std::fabs(nowRoll), 180.0f);
            }
        }
        EXPECT_EQ(s->state, SHIPSTATE_SUNK) << c.style;
        EXPECT_LT(calls, 100000);
        if (c.capsizes) {
            EXPECT_EQ(pitchBeforeCapsized, 0.0f) << "style " << c.style << " pitched before it capsized";
        }
        // A sunk ship is put far outside the battle area, a million units or more along x.
        EXPECT_GE(s->GetPosition().x, 1.0e6f);
        ASSERT_EQ(MessageQueue::Count(), 1);
        EXPECT_EQ(MessageQueue::Entry(0).type, Msg::Sunk);
    }
}

TEST_F(SinkingTest, EnemySunkIsReportedAsSuch)
{
    Ship* enemy = S(1, 0);
    enemy->state = SHIPSTATE_SINKING;
    // The own ship holds a contact on side 1, ship 0; the sinking must clear it.
    S(0, 0)->contactLevel[1][0] = 4;
    // Placed this deep, the ship is finished by a single step of 0.1 seconds.
    enemy->SetPosition(Vec3 { 0.0f, -151.0f, 0.0f });
    enemy->UpdateSinking(0.1f, nullptr);
    EXPECT_EQ(enemy->state, SHIPSTATE_SUNK);
    EXPECT_EQ(S(0, 0)->contactLevel[1][0], 0);
    ASSERT_EQ(MessageQueue::Count(), 1);
    EXPECT_EQ(MessageQueue::Entry(0).type, Msg::EnemySunk);
}

TEST_F(SinkingTest, OnlySinkingShipsMove)
{
    Ship* s = S(0, 0);
    Vec3 before = s->GetPosition();
    s->UpdateSinking(1.0f, nullptr);
    EXPECT_EQ(s->GetPosition().y, before.y);
    EXPECT_EQ(s->state, SHIPSTATE_NORMAL);
}

// The whole road from a hole below the waterline to the bottom, through the battle step.
TEST_F(SinkingTest, BattleStepTakesAFloodedShipToSunk)
{
    Ship* s = S(0, 2);
    // Flotation is the one thing changed; the move to sinking and then to sunk has to come from
    // Update.
    s->flotation = 0.0f;
    int steps = 0;
    while (s->state != SHIPSTATE_SUNK && steps < 20000) {
        w.Update(1.0f);
        ++steps;
    }
    EXPECT_EQ(s->state, SHIPSTATE_SUNK);
    // The model must have left the scene too, or a sunk ship would still be drawn.
    EXPECT_FALSE(GetScene()->Contains(s->GetCurrentLOD()));
}

} // namespace
