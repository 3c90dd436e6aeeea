// Ships of both sides can run into each other: an end of one ship inside the
// other's hull outline is a collision, resolved by the angle between the two
// courses and by where on the struck ship it happens.

#include "ships/Collisions.h"

#include "base/Units.h"
#include "ships/BattleContext.h"
#include "ships/Geometry.h"
#include "ships/MessageQueue.h"
#include "ships/MessageTable.h"
#include "ships/Ship.h"

#include <cmath>

namespace {

// While a ship's timer has not run below zero, another contact costs it no more speed or
// flotation, unless the hit is square.
constexpr float kCollisionSeconds = 10.0f;

// Either callback may be empty, so each is tested before it is called.
CollisionObserver observer;

bool TakesNoPart(const Ship* s)
{
    return s->state == SHIPSTATE_SINKING || s->state == SHIPSTATE_SUNK || s->state == SHIPSTATE_DISENGAGED;
}

// A ship outside any division has size 0, so ChooseShipAtFault does not treat it as a division of
// one.
int DivisionSize(const Ship* s)
{
    return Battle().DivisionOf(*s).shipCount;
}

bool DivisionLegStarted(const Ship* s)
{
    return Battle().DivisionOf(*s).legStarted;
}

Vec3 StarboardOf(const Ship* s)
{
    return HeadingVector(s->GetHeading() + 90.0f);
}

// The result is at least 0 and below 360. The order matters: adding 360 to a tiny negative angle
// can round to exactly 360, which the second loop brings to 0.
float WrapAngle(float a)
{
    while (a < 0.0f)
        a += 360.0f;
    while (a >= 360.0f)
        a -= 360.0f;
    return a;
}

} // namespace

void SetCollisionObserver(const CollisionObserver& o)
{
    observer = o;
}

// A positive angle takes ship coordinates to world ones: the bow direction (0, 1) at 90 degrees
// becomes (1, 0). The negated heading takes a world offset back into the ship's frame, as
// TestCollision does.
void RotatePoint(float x, float z, float* outX, float* outZ, float angle, float scale)
{
    float r = angle * kRadiansPerDegree;
    float c = std::cos(r), s = std::sin(r);
    *outX = (x * c + z * s) * scale;
    *outZ = (-x * s + z * c) * scale;
}

// The full-detail model's box: the hull a ship collides with must not change
// with the level of detail the camera happens to show.
ModelBox GetModelBox(const Ship* ship)
{
    // Without a full-detail model the box stays all zero: no point lies inside such a hull, and
    // both its end points fall on the ship's position.
    ModelBox box {};
    if (!ship || !ship->lods[0])
        return box;
    const Vec3* corners = ship->lods[0]->PlacedBox();
    box.min = corners[3];
    box.max = corners[5];
    return box;
}

Vec3 GetShipEndPoint(const Ship* ship, int end)
{
    ModelBox box = GetModelBox(ship);
    // End 0 is the bow, at the greatest z; any other value gives the stern.
    float local = end == 0 ? box.max.z : box.min.z;
    float x = 0.0f, z = 0.0f;
    RotatePoint(0.0f, local, &x, &z, ship->GetHeading(), 1.0f);
    Vec3 p = ship->GetPosition();
    return Vec3 { p.x + x, p.y + box.min.y, p.z + z };
}

// A ship alone in its division is at fault against one that is not. Failing that, if both
// divisions have started their leg the smaller one is at fault, with b taking a tie; if only b's
// has started it is a, otherwise b. Sizes 2 and 3, both started, put the fault on the 2.
Ship* ChooseShipAtFault(Ship* b, Ship* a)
{
    int sizeA = DivisionSize(a), sizeB = DivisionSize(b);
    if ((sizeA == 1) != (sizeB == 1))
        return sizeA == 1 ? a : b;
    bool legA = DivisionLegStarted(a), legB = DivisionLegStarted(b);
    if (legA && legB)
        return sizeA < sizeB ? a : b;
    return legB ? a : b;
}

Vec3 GetCollisionShift(const Ship* atFault, const Ship*)
{
    // Odd divisions shift to starboard and even ones to port, by 38: an odd one heading 90 moves
    // by (0, 0, -38).
    float sign = (atFault->division % 2 != 0) ? 1.0f : -1.0f;
    float x = 0.0f, z = 0.0f;
    RotatePoint(sign, 0.0f, &x, &z, atFault->GetHeading(), 1.0f);
    return Vec3 { x * 38.0f, 0.0f, z * 38.0f };
}

void AlignAndDetach(Ship* b, Ship* a)
{
    // The heading is set first because DetachAfterCollision passes the ship's current heading on
    // as its course.
    b->SetHeading(a->GetHeading());
    b->DetachAfterCollision();
}

void Ship::ShiftDivision(const Vec3& shift)
{
    Battle().ShiftDivision(*this, shift);
}

// Looks for ends of other ships, friend or enemy, inside this ship's hull. This ship's own ends
// inside another hull are found only when that other ship runs its check.
void Ship::CheckCollisions()
{
    if (TakesNoPart(this))
        return;
    BattleContext& w = Battle();
    for (int s = 0; s < kSides; ++s) {
        for (int i = 0; i < w.shipCount[s] && i < kShipsPerSide; ++i) {
            Ship* other = w.ships[s][i];
            if (!other || other == this || !other->inUse || TakesNoPart(other))
                continue;
            int zone = 0;
            float rel = TestCollision(other, &zone);
            if (rel < 0.0f)
                continue;
            // Must come before ResolveCollision, which restarts the timer; afterwards the sound
            // would be skipped at a first contact.
            if (other->collisionTimer < 0.0f) {
                Vec3 p = GetPosition();
                Battle().PlaySoundAt(81, 0, p.x, p.y, p.z);
            }
            ResolveCollision(other, rel, zone);
        }
    }
}

// Returns -1 for no contact, otherwise an angle from 0 up to 360 that compares the courses: 0 is
// head-on, 180 the same course, and 90 a ship crossing from starboard to port.
float Ship::TestCollision(const Ship* other, int* zone) const
{
    Vec3 a = GetPosition();
    Vec3 b = other->GetPosition();
    // A cheap distance test on each axis spares the box and rotation work for ships far apart.
    if (std::fabs(a.x - b.x) > 500.0f || std::fabs(a.z - b.z) > 500.0f || TakesNoPart(other))
        return -1.0f;
    ModelBox own = GetModelBox(this);
    float zb = own.max.z, zs = own.min.z, halfBeam = own.max.x;
    float heading = GetHeading();
    auto inside = [&](const Vec3& world, float* localZ) {
        float x = 0.0f, z = 0.0f;
        RotatePoint(world.x - a.x, world.z - a.z, &x, &z, -heading, 1.0f);
        *localZ = z;
        if (!(z > zs && z < zb))
            return false;
        // The outline narrows towards both ends: the half width is a quarter of the distance to
        // the nearer end, at most the half beam. With the bow at 100 and a half beam of 15, z = 80
        // allows 5 and z = 40 the full 15.
        float half = z >= 0.0f ? (zb - z) / 4.0f : (z - zs) / 4.0f;
        half = std::fmin(halfBeam, std::fmax(0.0f, half));
        return std::fabs(x) <= half;
    };
    float contactZ = 0.0f;
    // The bow is tried first, and a hit there skips the stern, so contactZ belongs to the end that
    // touched.
    if (!inside(GetShipEndPoint(other, 0), &contactZ) && !inside(GetShipEndPoint(other, 1), &contactZ))
        return -1.0f;
    if (zone)
        *zone = contactZ > 30.0f ? 0 : (contactZ >= -30.0f ? 1 : 2);
    return WrapAngle(other->GetHeading() - heading - 180.0f);
}

// Here a is the ship whose hull was entered and b the one whose end is inside it; zone tells where
// along a.
void Ship::ResolveCollision(Ship* other, float rel, int zone)
{
    Ship* a = this;
    Ship* b = other;
    float displacementA = static_cast<float>(a->ClassData().displacement);
    float displacementB = static_cast<float>(b->ClassData().displacement);

    if (rel > 175.0f && rel < 185.0f) {
        // Same course: the division at fault gives way, nobody is hurt.
        Ship* atFault = ChooseShipAtFault(b, a);
        Vec3 shift = GetCollisionShift(atFault, atFault == a ? b : a);
        if (observer.collided)
            observer.collided(a, b, rel, zone, false);
        if (DivisionLegStarted(atFault) && DivisionSize(atFault) == 1)
            atFault->DetachAfterCollision();
        b->ShiftDivision(shift);
        return;
    }

    enum Kind { Bow, Stern, BeamStarboard, BeamPort } kind;
    float angle;
    int severity;
    // The bands widen from test to test, so their order decides the severity: 10 is caught as 1,
    // 20 as 2, 50 as 3. The angle is signed: 350 gives 4 * -10 = -40, 170 gives 10, and 270 gives
    // 45.
    if (rel > 345.0f || rel < 15.0f) {
        kind = Bow, severity = 1, angle = 4.0f * (rel > 345.0f ? rel - 360.0f : rel);
    } else if (rel > 165.0f && rel < 195.0f) {
        kind = Stern, severity = 1, angle = 180.0f - rel;
    } else if (rel > 330.0f || rel < 30.0f) {
        kind = Bow, severity = 2, angle = rel > 330.0f ? rel - 360.0f : rel;
    } else if (rel > 150.0f && rel < 210.0f) {
        kind = Stern, severity = 2, angle = 180.0f - rel;
    } else if (rel > 300.0f || rel < 60.0f) {
        kind = Bow, severity = 3, angle = rel > 300.0f ? rel - 360.0f : rel;
    } else if (rel > 120.0f && rel < 240.0f) {
        kind = Stern, severity = 3, angle = 180.0f - rel;
    } else if (rel >= 60.0f && rel <= 120.0f) {
        kind = BeamStarboard, severity = 4, angle = rel / 2.0f;
    } else {
        kind = BeamPort, severity = 4, angle = (rel - 180.0f) / 2.0f;
    }
    // The share of speed a ship keeps: 0.75 at severity 1, down to 0.1 at severity 4.
    const float factorBySeverity[5] = { 1.0f, 0.75f, 0.5f, 0.25f, 0.1f };
    float f = factorBySeverity[severity];
    // A hit amidships slows the struck ship less in the broad and beam cases.
    float amidshipsA = severity >= 3 ? 0.75f : f;
    float tA = 0.0f, tB = 0.0f, push = 0.0f, fA = f, fB = f;
    bool sideDrift = false;
    bool square = false;
    float sign = (kind == Bow || kind == BeamPort) ? -1.0f : 1.0f;

    switch (zone) {
    case 0:
        tB = (kind == Bow ? -angle : sign * angle);
        tA = (kind == Bow ? -angle : -sign * angle);
        if (kind == Bow && severity == 1) {
            // Almost exactly head-on the angle yields next to no recoil, so both ships get a fixed
            // turn instead. An angle of 2 comes from a rel of 0.5.
            if (angle >= 0.0f && angle <= 2.5f) {
                a->Turn(2.7f);
                b->Turn(2.7f);
            } else if (angle > -1.8f && angle < 0.0f) {
                a->Turn(-2.7f);
                b->Turn(-2.7f);
            }
        }
        break;
    case 1:
        tB = sign * angle;
        // Struck amidships, a gets no turn but is carried along b's course, faster in a beam hit.
        push = severity == 4 ? 2.2f : 1.2f;
        fA = amidshipsA;
        break;
    default:
        tB = sign * angle;
        tA = (kind == Bow) ? angle : sign * angle;
        // On nearly the same course the ships drift apart, a to its port and b to its starboard,
        // at 1.7 times their own speeds.
        if (kind == Stern && severity == 1) {
            Vec3 sa = StarboardOf(a), sb = StarboardOf(b);
            a->recoilDrift[0] = sa.x * (-1.7f * a->speed);
            a->recoilDrift[1] = 0.0f;
            a->recoilDrift[2] = sa.z * (-1.7f * a->speed);
            b->recoilDrift[0] = sb.x * (1.7f * b->speed);
            b->recoilDrift[1] = 0.0f;
            b->recoilDrift[2] = sb.z * (1.7f * b->speed);
            sideDrift = true;
        }
        break;
    }
    // Square means within 5 degrees of a right angle. Such a hit gives no recoil and leaves the
    // timers alone, but costs speed and flotation whatever they show.
    square
        = (kind == BeamStarboard && rel > 85.0f && rel < 95.0f) || (kind == BeamPort && rel > 265.0f && rel < 275.0f);
    if (observer.collided)
        observer.collided(a, b, rel, zone, square);
    if (square)
        AlignAndDetach(b, a);
    // Hits near the ends turn the ships a fifth as much: an angle of 20 becomes 4 and a turn rate
    // of 1.2, against 6 for b amidships.
    if (zone == 0 || zone == 2) {
        tA *= 0.2f;
        tB *= 0.2f;
    }
    if (!square) {
        b->recoilTurnRate = 0.3f * tB;
        a->recoilTurnRate = 0.3f * tA;
        if (push > 0.0001f) {
            Vec3 hb = HeadingVector(b->GetHeading());
            a->recoilDrift[0] = hb.x * push * b->speed;
            a->recoilDrift[1] = 0.0f;
            a->recoilDrift[2] = hb.z * push * b->speed;
        } else if (!sideDrift) {
            // Clears drift left from an earlier collision; sideDrift protects the values set just
            // above.
            a->recoilDrift[0] = a->recoilDrift[1] = a->recoilDrift[2] = 0.0f;
        }
        if (!sideDrift)
            b->recoilDrift[0] = b->recoilDrift[1] = b->recoilDrift[2] = 0.0f;
    }

    const float damageBySeverity[5] = { 0.0f, 0.01f, 0.05f, 0.15f, 0.3f };
    float damage = damageBySeverity[severity];
    Vec3 va = HeadingVector(a->GetHeading()), vb = HeadingVector(b->GetHeading());
    float cx = va.x * a->speed - vb.x * b->speed;
    float cz = va.z * a->speed - vb.z * b->speed;
    float closing = std::sqrt(cx * cx + cz * cz);
    if (closing > 11.0f)
        closing = 11.0f;
    // Runs from 0.4 to 1 as the closing speed reaches its cap of 11. At 5.5 it is 0.7, so severity
    // 3 against a displacement of 10000 costs 10000 * 0.15 * 0.7 = 1050 flotation.
    float impact = closing / 11.0f * 0.6f + 0.4f;
    if (b->collisionTimer < 0.0f || square) {
        b->speed *= fB;
        b->flotation -= displacementA * damage * impact;
    }
    if (a->collisionTimer < 0.0f || square) {
        a->speed *= fA;
        a->flotation -= displacementB * damage * impact;
    }
    if (!square) {
        // Set after both timer tests; any earlier and this collision would cost nothing.
        a->collisionTimer = b->collisionTimer = kCollisionSeconds;
        a->timeSinceCollision = b->timeSinceCollision = 0.0f;
    }
}

void Ship::DetachAfterCollision()
{
    // Company and division number are read before DetachShip moves the ship; a ship that was
    // already alone sends no report.
    bool hadCompany = GetDivisionSize() >= 2;
    int from = division;
    Battle().DetachShip(this, GetHeading(), 1, kKeepSpeed, true);
    if (observer.detached)
        observer.detached(this, from, division);
    if (hadCompany)
        Report(Msg::DetachedCollision);
}
