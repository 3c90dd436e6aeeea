// Bearings, aspect and range on a ship's pose. A position record is a model
// whose root part gives the position.

#include "ships/Geometry.h"
#include "ships/Ship.h"

#include <cmath>

namespace {

// A null record or one without parts stands at the world origin, so bearings and ranges to it are
// still computed, but to the zero point.
Vec3 RecordPosition(const PartModel* record)
{
    if (!record || record->PartCount() == 0)
        return Vec3 {};
    return record->RootPosition();
}

} // namespace

Vec3 Ship::GetHeadingVector(float heading)
{
    return HeadingVector(heading);
}

float Ship::GetBearingTo(const PartModel* record) const
{
    Vec3 own = GetPosition();
    Vec3 p = RecordPosition(record);
    return GetRelativeBearing(own.x, own.z, GetHeading(), p.x, p.z);
}

// The other ship's current model serves as its position record. A null ship gives 0, which a
// caller cannot tell from a true bearing of 0.
float Ship::GetBearingTo(const Ship* other) const
{
    return other ? GetBearingTo(other->GetCurrentLOD()) : 0.0f;
}

float Ship::GetBearingFromPoint(float pointX, float pointZ, const PartModel* record) const
{
    Vec3 p = RecordPosition(record);
    return AngleFromHeading(GetHeading(), pointX - p.x, pointZ - p.z);
}

// Takes the bearing of this ship as the other sees it and folds it into 0 to 90, so side and end
// no longer matter: 120 gives 60, 200 gives 20, and 300 becomes 120 and then 60.
float Ship::GetAspectAngle(const Ship* other) const
{
    if (!other)
        return 0.0f;
    float b = other->GetBearingTo(GetCurrentLOD());
    if (b > 180.0f)
        b -= 180.0f;
    if (b > 90.0f)
        b = 180.0f - b;
    return b;
}

// Height is left out: only x and z count.
float Ship::GetRange(const PartModel* record) const
{
    Vec3 own = GetPosition();
    Vec3 p = RecordPosition(record);
    float dx = own.x - p.x, dz = own.z - p.z;
    return std::sqrt(dx * dx + dz * dz);
}

float Ship::GetRange(const Ship* other) const
{
    return other ? GetRange(other->GetCurrentLOD()) : 0.0f;
}
