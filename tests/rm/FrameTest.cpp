// Frame tree placement, reference counts and move callbacks.
#include "platform/rm/Frame.h"

#include "platform/rm/Light.h"
#include "platform/rm/RmMath.h"

#include <gtest/gtest.h>

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(RmMath, RotationFollowsTheWorldsHandedness)
{
    struct Case {
        Vec3 v, axis;
        float degrees;
        Vec3 expected;
    } cases[] = {
        { { 0, 0, 1 }, { 0, 1, 0 }, 90, { 1, 0, 0 } }, // heading 90 looks along +x
        { { 0, 0, 1 }, { 0, 1, 0 }, 180, { 0, 0, -1 } },
        { { 0, 0, 1 }, { -1, 0, 0 }, 90, { 0, 1, 0 } }, // positive pitch lifts the nose
        { { 0, 1, 0 }, { 0, 0, 1 }, 90, { -1, 0, 0 } },
    };
    for (const Case& c : cases)
        ExpectNear(rm::VectorRotate(c.v, c.axis, c.degrees * 0.017453292f), c.expected);
}

TEST(RmFrame, ChildPlacementComposesWithTheParent)
{
    rm::Frame* root = rm::Frame::Create(nullptr);
    rm::Frame* ship = rm::Frame::Create(root);
    rm::Frame* turret = rm::Frame::Create(ship);
    ship->SetPosition(nullptr, { 100, 0, 200 });
    // Heading 90: the ship's own +z points along world +x.
    ship->SetOrientation(nullptr, { 1, 0, 0 }, { 0, 1, 0 });
    turret->SetPosition(ship, { 0, 5, 30 }); // 30 m ahead, 5 m up
    ExpectNear(turret->GetPosition(nullptr), { 130, 5, 200 });
    ExpectNear(turret->GetPosition(ship), { 0, 5, 30 });
    // Placing by world coordinates lands at the same local spot.
    turret->SetPosition(nullptr, { 100, 5, 170 });
    ExpectNear(turret->GetPosition(ship), { 30, 5, 0 }, 1e-3f); // 30 m south is the ship's right
    // The right-hand side of a ship heading 90 is world -z (south).
    Vec3 right = turret->WorldMatrix().AxisX();
    ExpectNear(right, { 0, 0, -1 });
    Vec3 dir, up;
    turret->GetOrientation(nullptr, dir, up);
    ExpectNear(dir, { 1, 0, 0 });
    ExpectNear(up, { 0, 1, 0 });
    turret->Release();
    ship->Release();
    root->Release();
}

TEST(RmFrame, ChildrenAreCountedOnceAndCyclesRefused)
{
    rm::Frame* a = rm::Frame::Create(nullptr);
    rm::Frame* b = rm::Frame::Create(nullptr);
    rm::Frame* child = rm::Frame::Create(a);
    EXPECT_EQ(child->RefCount(), 2);
    EXPECT_TRUE(b->AddChild(child)); // moves it
    EXPECT_EQ(child->GetParent(), b);
    EXPECT_TRUE(a->Children().empty());
    EXPECT_EQ(child->RefCount(), 2);
    EXPECT_TRUE(b->AddChild(child)); // already there: nothing changes
    EXPECT_EQ(child->RefCount(), 2);
    EXPECT_FALSE(child->AddChild(b)); // b would hang below its own child
    EXPECT_FALSE(child->AddChild(child));
    EXPECT_TRUE(b->DeleteChild(child));
    EXPECT_FALSE(b->DeleteChild(child));
    EXPECT_EQ(child->RefCount(), 1);
    EXPECT_EQ(child->Release(), 0);
    a->Release();
    b->Release();
}

TEST(RmFrame, ReleasingAParentFreesChildrenNobodyElseHolds)
{
    rm::Frame* root = rm::Frame::Create(nullptr);
    rm::Frame* kept = rm::Frame::Create(root);
    rm::Frame* dropped = rm::Frame::Create(root);
    dropped->Release(); // only the parent holds it now
    rm::Light* light = rm::Light::Create(rm::LightType::Point, 1, 1, 1);
    kept->AddLight(light);
    EXPECT_EQ(light->GetFrame(), kept);
    root->Release();
    EXPECT_EQ(kept->GetParent(), nullptr);
    EXPECT_EQ(kept->RefCount(), 1);
    kept->Release();
    EXPECT_EQ(light->GetFrame(), nullptr);
    EXPECT_EQ(light->Release(), 0);
}

struct CallbackLog {
    int calls = 0;
    float total = 0.0f;
    bool removeSelf = false;
    rm::Frame* addTo = nullptr;
};

void Counting(rm::Frame* frame, void* arg, float delta)
{
    CallbackLog* log = static_cast<CallbackLog*>(arg);
    ++log->calls;
    log->total += delta;
    if (log->removeSelf)
        frame->DeleteMoveCallback(Counting, arg);
}

void Adding(rm::Frame* frame, void* arg, float)
{
    CallbackLog* log = static_cast<CallbackLog*>(arg);
    ++log->calls;
    frame->AddMoveCallback(Counting, log + 1);
    frame->DeleteMoveCallback(Adding, arg);
}

TEST(RmFrame, MoveRunsCallbacksOfTheWholeTreeAndToleratesChangesWhileRunning)
{
    rm::Frame* root = rm::Frame::Create(nullptr);
    rm::Frame* child = rm::Frame::Create(root);
    CallbackLog onRoot, onChild, once;
    once.removeSelf = true;
    root->AddMoveCallback(Counting, &onRoot);
    root->AddMoveCallback(Counting, &once);
    child->AddMoveCallback(Counting, &onChild);
    root->Move(0.5f);
    root->Move(0.25f);
    EXPECT_EQ(onRoot.calls, 2);
    EXPECT_FLOAT_EQ(onRoot.total, 0.75f);
    EXPECT_EQ(onChild.calls, 2);
    EXPECT_EQ(once.calls, 1); // removed itself inside its first call

    // A callback added during a move waits for the next move.
    CallbackLog pair[2];
    rm::Frame* other = rm::Frame::Create(nullptr);
    other->AddMoveCallback(Adding, &pair[0]);
    other->Move(1.0f);
    EXPECT_EQ(pair[0].calls, 1);
    EXPECT_EQ(pair[1].calls, 0);
    other->Move(1.0f);
    EXPECT_EQ(pair[0].calls, 1);
    EXPECT_EQ(pair[1].calls, 1);
    other->Release();
    child->Release();
    root->Release();
}

} // namespace
