/*
 * Writes the camera's record to a saved game as raw bytes and reads it back with checks.
 * ReadCameraSection takes the whole struct, accepts one of all zeros as it is and hands any other
 * to CheckCameraRecord, which tests types, flags and ship numbers before the real numbers. The
 * first failed test supplies the text with which the reader refuses the section. Writing makes no
 * checks.
 */
#include "battle/CameraRecord.h"

#include "base/SaneReals.h"
#include "ships/Ship.h"

#include <cstring>

namespace {

bool IsCameraType(int32_t t)
{
    return t >= 0 && t <= 7;
}

// A saved "type before" word: a camera type, or -1 where the camera keeps none.
bool IsSavedType(int32_t t)
{
    return t == -1 || IsCameraType(t);
}

bool SanePoint(const float p[3])
{
    return AreSaneReals(p, 3, kMaxSaneMetres);
}

bool SaneAngles(float a, float b)
{
    return IsSaneReal(a, kMaxSaneDegrees) && IsSaneReal(b, kMaxSaneDegrees);
}

bool SaneOffset(const CameraRecordOffset& o)
{
    return SanePoint(o.position) && SaneAngles(o.heading, o.pitch) && IsSaneReal(o.roll, kMaxSaneDegrees);
}

} // namespace

// The three ship views and the seven named views after them lie back to back, so callers index
// from here with 0 to 9. Entry 3 is eventView, at byte 8 + 3 * 36 = 116, and entry 9 is fixedView,
// at 332.
const CameraRecordViewPoint* CameraRecordViews(const CameraRecord& r)
{
    return r.shipViews;
}

CameraRecordViewPoint* CameraRecordViews(CameraRecord& r)
{
    return r.shipViews;
}

// Compares every byte, so a value in a reserved word also makes the record count as filled.
bool IsEmptyCameraRecord(const CameraRecord& r)
{
    static const CameraRecord zeros {};
    return memcmp(&r, &zeros, sizeof r) == 0;
}

// Returns fixed text that the caller must not free, and stops at the first fault found.
const char* CheckCameraRecord(const CameraRecord& r)
{
    // Pins the file layout. A member added or moved stops the build here instead of shifting the
    // fields of existing saves.
    static_assert(offsetof(CameraRecord, eventView) == 116 && offsetof(CameraRecord, fixedView) == 332
        && offsetof(CameraRecord, typeBeforeEvent) == 368 && offsetof(CameraRecord, savedView) == 396
        && offsetof(CameraRecord, eventSlot) == 452 && offsetof(CameraRecord, freeOffset) == 476
        && offsetof(CameraRecord, position) == 548 && offsetof(CameraRecord, glideTime) == 580
        && offsetof(CameraRecord, gliding) == 584 && offsetof(CameraRecord, divisionFraming) == 588);
    if (!IsCameraType(r.type))
        return "the camera type is out of range";
    if (r.subMode < 0 || r.subMode > 2)
        return "the ship view is out of range";
    if (!IsSavedType(r.typeBeforeEvent) || !IsSavedType(r.typeBeforeTorpedoPlot) || !IsSavedType(r.typeBeforeNavPlot)
        || !IsSavedType(r.typeBeforeFree) || !IsSavedType(r.typeBeforeViewer))
        return "a saved camera type is out of range";
    // The cut's own type never comes back as the type to return to.
    if (r.typeBeforeEvent == 1)
        return "the type before the event cut is the event camera";
    if (r.eventSlot < -1 || r.eventSlot > 16)
        return "the event slot is out of range";
    if (r.speedBeforeEvent < 0 || r.speedBeforeEvent > 3)
        return "the game speed before the event cut is out of range";
    if (r.framingBeforeEvent < 0 || r.framingBeforeEvent > 1 || r.divisionFraming < 0 || r.divisionFraming > 1)
        return "a division framing is out of range";
    // The flag is unsigned, so an upper bound is enough.
    if (r.gliding > 1)
        return "the glide flag is not a flag";
    const CameraRecordViewPoint* views = CameraRecordViews(r);
    for (int i = 0; i < kCameraRecordViewPoints; ++i) {
        const CameraRecordViewPoint& v = views[i];
        // Ship 3 of side 1 is stored as 14 + 3 = 17, and -1 passes as no ship.
        if (v.ship < -1 || v.ship >= kSides * kShipsPerSide)
            return "a view point names a ship past the table";
        if (!SanePoint(v.position) || !SaneAngles(v.orbitAngle, v.referenceHeading) || !SaneAngles(v.pitch, v.heading))
            return "a view point is not a sane number";
    }
    const CameraRecordSavedView& s = r.savedView;
    if (!SaneOffset(s.offset) || !SanePoint(s.position) || !SaneAngles(s.pitch, s.heading) || !SanePoint(s.lookAt))
        return "the view kept across the event cut is not a sane number";
    if (!SaneOffset(r.freeOffset) || !SaneOffset(r.overheadOffset) || !SaneOffset(r.ownShipOffset))
        return "a camera offset is not a sane number";
    if (!SanePoint(r.position) || !SaneAngles(r.pitch, r.heading) || !SanePoint(r.lookAt))
        return "the camera pose is not a sane number";
    if (!IsSaneReal(r.eventOrbitRate, kMaxSaneDegrees) || !IsSaneReal(r.clock, kMaxSaneSeconds)
        || !IsSaneReal(r.eventTimeLeft, kMaxSaneSeconds) || !IsSaneReal(r.glideTime, kMaxSaneSeconds))
        return "a camera timer is not a sane number";
    return nullptr;
}

// The struct's memory is the file format, reserved words included, so its size and offsets must
// not change.
bool WriteCameraSection(FILE* file, const CameraRecord& r)
{
    return PutBytes(file, &r, sizeof r);
}

// The record is overwritten before it is checked. After a refusal it may hold the rejected bytes,
// so the caller must not apply it.
bool ReadCameraSection(SectionReader& in, CameraRecord& r)
{
    if (!in.Take(&r, sizeof r))
        return in.Refuse("the camera record is cut short");
    if (IsEmptyCameraRecord(r))
        return true;
    if (const char* why = CheckCameraRecord(r))
        return in.Refuse("%s", why);
    return true;
}
