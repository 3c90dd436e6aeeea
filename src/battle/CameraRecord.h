#pragma once
// The camera's record in a saved game: 592 bytes, little-endian, the camera
// type, its ten view points (ships by number), the saved types, the pose kept
// across an event cut, the event fields, the three offsets, the pose and the
// glide. The battle reads and checks it with the other sections; the camera
// (battleview) fills it and takes it back.

#include "base/SavedSections.h"

#include <cstdint>
#include <cstdio>

struct CameraRecordViewPoint {
    int32_t ship = 0; // side x 14 + index, -1 for none
    float orbitAngle = 0.0f;
    float referenceHeading = 0.0f;
    float position[3] = {};
    float pitch = 0.0f;
    float heading = 0.0f;
    int32_t reserved = 0;
};
static_assert(sizeof(CameraRecordViewPoint) == 36);

struct CameraRecordOffset {
    float position[3] = {};
    float heading = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
};
static_assert(sizeof(CameraRecordOffset) == 24);

struct CameraRecordSavedView {
    CameraRecordOffset offset;
    float position[3] = {};
    float pitch = 0.0f;
    float heading = 0.0f;
    float lookAt[3] = {};
};
static_assert(sizeof(CameraRecordSavedView) == 56);

struct CameraRecord {
    int32_t type = 0;
    int32_t subMode = 0;
    CameraRecordViewPoint shipViews[3];
    CameraRecordViewPoint eventView;
    CameraRecordViewPoint torpedoPlotView;
    CameraRecordViewPoint navPlotView;
    CameraRecordViewPoint freeView;
    CameraRecordViewPoint ownShipView;
    CameraRecordViewPoint overheadView;
    CameraRecordViewPoint fixedView;
    int32_t typeBeforeEvent = 0;
    int32_t typeBeforeTorpedoPlot = 0;
    int32_t typeBeforeNavPlot = 0;
    int32_t typeBeforeFree = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    int32_t typeBeforeViewer = 0;
    CameraRecordSavedView savedView;
    int32_t eventSlot = 0;
    int32_t speedBeforeEvent = 0;
    float eventOrbitRate = 0.0f;
    float clock = 0.0f;
    float eventTimeLeft = 0.0f;
    int32_t framingBeforeEvent = 0;
    CameraRecordOffset freeOffset;
    CameraRecordOffset overheadOffset;
    CameraRecordOffset ownShipOffset;
    float position[3] = {};
    float pitch = 0.0f;
    float heading = 0.0f;
    float lookAt[3] = {};
    float glideTime = 0.0f;
    uint8_t gliding = 0;
    uint8_t reserved3[3] = {};
    int32_t divisionFraming = 0;
};
static_assert(sizeof(CameraRecord) == 592);

constexpr int kCameraRecordViewPoints = 10;
// The ten view points in file order.
const CameraRecordViewPoint* CameraRecordViews(const CameraRecord& r);
CameraRecordViewPoint* CameraRecordViews(CameraRecord& r);

// A record of zeros is what a battle without a camera writes: a load then keeps the camera's reset.
bool IsEmptyCameraRecord(const CameraRecord& r);
// Null when the record can be applied; else why not. A record the camera could not
// resume from (a type or saved type it has no view for, a sub-mode past its three
// views, a speed it has no setting for, a ship number past the table, a real that is
// not a number or beyond any battle) is refused.
const char* CheckCameraRecord(const CameraRecord& r);

bool WriteCameraSection(FILE* file, const CameraRecord& r);
// Takes the record and checks it; false (kept in the reader) when it is cut short or refused.
bool ReadCameraSection(SectionReader& in, CameraRecord& r);
