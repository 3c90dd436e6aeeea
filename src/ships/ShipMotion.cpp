// A ship's own motion and the queries that tie it to its division. In battle
// the division writes every member's pose; a ship moves itself only while it
// sinks or recoils from a collision.

#include "base/Units.h"
#include "ships/BattleContext.h"
#include "ships/Geometry.h"
#include "ships/Ship.h"

#include <cmath>

namespace {

} // namespace

// The pose lives in the root part of the current model and not in the ship, so a ship without a
// model reads as the origin.
Vec3 Ship::GetPosition() const
{
    const PartModel* model = GetCurrentLOD();
    if (!model || model->PartCount() == 0)
        return Vec3 {};
    return model->RootPosition();
}

Vec3& Ship::GetPosition(Vec3& out) const
{
    out = GetPosition();
    return out;
}

float Ship::GetHeading() const
{
    const PartModel* model = GetCurrentLOD();
    if (!model || model->PartCount() == 0)
        return 0.0f;
    return model->PartYaw(0);
}

void Ship::SetHeading(float heading)
{
    PartModel* model = GetCurrentLOD();
    if (model && model->PartCount() > 0)
        model->SetPartYaw(0, heading);
}

// Without a model the new position is dropped silently.
void Ship::SetPosition(const Vec3& position)
{
    PartModel* model = GetCurrentLOD();
    if (model && model->PartCount() > 0)
        model->SetRootPosition(position);
}

// Wraps once only, so a step must stay within one full turn: 350 plus 20 becomes 10.
bool Ship::Turn(float degrees)
{
    float h = GetHeading() + degrees;
    if (h >= 360.0f)
        h -= 360.0f;
    else if (h < 0.0f)
        h += 360.0f;
    SetHeading(h);
    return true;
}

bool Ship::Move(float dt)
{
    Vec3 h = HeadingVector(GetHeading());
    Vec3 p = GetPosition();
    p.x += h.x * speed * dt;
    p.y += verticalSpeed * dt;
    p.z += h.z * speed * dt;
    SetPosition(p);
    return true;
}

// The count is tested first so that the guide number of an empty division makes no ship a
// flagship.
bool Ship::IsFlagship() const
{
    const DivisionFacts d = Battle().DivisionOf(*this);
    return d.shipCount > 0 && d.guideShip == index;
}

// Counts the slots in use afresh, while GetDivisionSize takes the number the division itself
// gives.
int Ship::CountDivisionShips() const
{
    const BattleContext& w = Battle();
    if (side < 0 || side >= kSides)
        return 0;
    int n = 0;
    for (int i = 0; i < kShipsPerSide; ++i) {
        const Ship* s = w.ships[side][i];
        if (s && s->inUse && s->division == division)
            ++n;
    }
    return n;
}

int Ship::GetDivisionSize() const
{
    return Battle().DivisionOf(*this).shipCount;
}

bool Ship::IsDivisionLegStarted() const
{
    return Battle().DivisionOf(*this).legStarted;
}

// Returns 1 for the flagship itself and 14 otherwise, whether or not the ship turned. It only
// steers; Move does the moving.
int Ship::KeepStationOnFlagship(float dt)
{
    if (IsFlagship())
        return 1;
    const BattleContext& w = Battle();
    if (side < 0 || side >= kSides)
        return 14;
    for (int i = 0; i < kShipsPerSide; ++i) {
        const Ship* f = w.ships[side][i];
        if (!f || f == this || !f->inUse || f->division != division || !f->IsFlagship())
            continue;
        // The bearing is seen from the flagship, so 180 is dead astern, and half a degree either
        // side counts as in line.
        float b = f->GetBearingTo(this);
        float fh = f->GetHeading();
        float e = GetHeading() - fh;
        if (e < 0.0f)
            e += 360.0f;
        float step = 2.0f * dt;
        // The difference e was brought into 0 to 360, so 350 means ten degrees to the other side
        // and passes too.
        bool onHeading = e < 15.0f || e > 345.0f;
        if (b > 180.5f && onHeading) {
            Turn(step);
        } else if (b < 179.5f && onHeading) {
            Turn(-step);
        } else if (b >= 179.5f && b <= 180.5f && e > 0.0f) {
            // In line, the ship turns back to the flagship's heading by the shorter way: own 355
            // and flagship 5 give 350, so it turns up through 0. A rest smaller than one step is
            // set exactly, which prevents swinging to and fro.
            float d = GetHeading() - fh;
            if (std::fabs(d) < step)
                SetHeading(fh);
            else if (d >= -180.0f && (d <= 0.0f || d >= 180.0f))
                Turn(step);
            else
                Turn(-step);
        }
    }
    return 14;
}

// The rate climbs from a quarter of g at rest to g at half speed, then falls to half of g at top
// speed; both branches meet at g. With a base rate of 1 and normal rudder, g is 2, and a quarter
// of top speed gives 1.25.
float Ship::GetTurnRate(float baseRate, float shipSpeed, int hardRudder) const
{
    if (steeringDamage != 0)
        return 0.0f;
    float top = ClassData().maxSpeed * kKnotsToMs;
    float r = top > 0.0f ? shipSpeed / top : 0.0f;
    float g = hardRudder == 1 ? baseRate * 2.66f : baseRate * 2.0f;
    if (r >= 0.5f)
        return g - (r - 0.5f) * g;
    return 0.25f * g + r * 1.5f * g;
}
