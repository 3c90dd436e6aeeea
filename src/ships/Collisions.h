#pragma once
// Helpers of the collision code that work on two ships at once.

#include "platform/Types.h"

class Ship;

// The ship's position plus the bow (end 0) or stern (end 1) of its model's
// box, turned to its heading.
Vec3 GetShipEndPoint(const Ship* ship, int end);
// The ship whose division gives way in a same-course collision.
Ship* ChooseShipAtFault(Ship* b, Ship* a);
// 38 m abeam of the ship at fault: to starboard for an odd division number, to port for an even one.
Vec3 GetCollisionShift(const Ship* atFault, const Ship* other);
// B takes A's heading and leaves its division at once.
void AlignAndDetach(Ship* b, Ship* a);
// x' = (x cos a + z sin a) k, z' = (-x sin a + z cos a) k, a in degrees.
void RotatePoint(float x, float z, float* outX, float* outZ, float angle, float scale);

// The box of a model in its own frame (+z ahead), from its corners.
struct ModelBox {
    Vec3 min, max;
};
ModelBox GetModelBox(const Ship* ship);

// Observers of collisions for the headless harness; none by default.
struct CollisionObserver {
    void (*collided)(const Ship* a, const Ship* b, float rel, int zone, bool squareHit) = nullptr;
    void (*detached)(const Ship* ship, int fromDivision, int toDivision) = nullptr;
};
void SetCollisionObserver(const CollisionObserver& observer);
