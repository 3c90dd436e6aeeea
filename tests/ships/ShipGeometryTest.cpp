#include "ships/Geometry.h"
#include "ships/TinyBattle.h"

#include <cmath>

using namespace shiptest;

namespace {

class ShipGeometryTest : public TinyBattle {
protected:
    void SetUp() override
    {
        TinyBattle::SetUp();
        Scatter();
        own = S(0, 0);
        other = S(1, 0);
    }
    // Puts `other` at the bearing (relative to own's bow) and range given.
    void Place(float bearing, float range, float otherHeading)
    {
        Vec3 d = HeadingVector(own->GetHeading() + bearing);
        Vec3 p = own->GetPosition();
        Pose(other, p.x + d.x * range, p.z + d.z * range, otherHeading);
    }
    Ship* own = nullptr;
    Ship* other = nullptr;
};

TEST_F(ShipGeometryTest, BearingAspectAndRange)
{
    struct Case {
        float ownHeading, bearing, otherHeading;
        float aspect; // under which `other` sees own
    } cases[] = {
        { 0.0f, 0.0f, 0.0f, 0.0f }, // own dead astern of other
        { 0.0f, 0.0f, 180.0f, 0.0f }, // own dead ahead of other
        { 0.0f, 90.0f, 0.0f, 90.0f }, // own abeam of other
        { 0.0f, 90.0f, 60.0f, 30.0f }, // other's bow 60, own at 210 from it
        { 45.0f, 30.0f, 45.0f, 30.0f }, // own 30 degrees off other's stern (bearing 210)
        { 45.0f, -30.0f, 45.0f, 30.0f }, // the other quarter (bearing 150)
        { 270.0f, 180.0f, 90.0f, 0.0f },
    };
    for (const Case& c : cases) {
        Pose(own, 1000.0f, -500.0f, c.ownHeading);
        Place(c.bearing, 3000.0f, c.otherHeading);
        float b = own->GetBearingTo(other);
        float expected = c.bearing < 0.0f ? c.bearing + 360.0f : c.bearing;
        float diff = std::fabs(b - expected);
        EXPECT_LT(std::fmin(diff, 360.0f - diff), 0.01f) << c.ownHeading << " " << c.bearing;
        EXPECT_NEAR(own->GetAspectAngle(other), c.aspect, 0.01f) << c.ownHeading << " " << c.bearing;
        EXPECT_NEAR(own->GetRange(other), 3000.0f, 0.05f);
    }
}

TEST_F(ShipGeometryTest, BearingFromPointAndSamePlace)
{
    Pose(own, 0.0f, 0.0f, 90.0f);
    Pose(other, 100.0f, 100.0f, 0.0f);
    // From other's position to the point straight south of it: heading 180, 90 past own's heading.
    EXPECT_NEAR(own->GetBearingFromPoint(100.0f, 0.0f, other->GetCurrentLOD()), 90.0f, 0.01f);
    // Two ships at the same place: a defined bearing, never NaN.
    Pose(other, 0.0f, 0.0f, 0.0f);
    float b = own->GetBearingTo(other);
    EXPECT_FALSE(std::isnan(b));
    EXPECT_EQ(b, 0.0f);
    EXPECT_FALSE(std::isnan(own->GetAspectAngle(other)));
    EXPECT_EQ(own->GetRange(other), 0.0f);
    EXPECT_FALSE(std::isnan(own->GetBearingFromPoint(0.0f, 0.0f, other->GetCurrentLOD())));
    Vec3 v = Ship::GetHeadingVector(180.0f);
    EXPECT_NEAR(v.z, -1.0f, 1e-6f);
}

} // namespace
