#pragma once
// A planned course in the 3D view: a chain of flat triangles 1 m above the
// sea, one per leg, whose colour runs from full blue (or green) at the start
// toward white at the end. The battle step makes one per turn plot; the frame
// deletes them all after rendering.

#include "platform/rm/Frame.h"
#include "platform/rm/Mesh.h"

#include <cstdint>

class PATHPLOTTER {
public:
    // One point of a plot: x and z in metres, the heading in degrees.
    struct PathPoint {
        float x, z, heading;
    };

    PATHPLOTTER();
    ~PATHPLOTTER();
    PATHPLOTTER(const PATHPLOTTER&) = delete;
    PATHPLOTTER& operator=(const PATHPLOTTER&) = delete;

    // count > 0: blue ramp, count < 0: green; |count| points. Puts the ribbon into the scene.
    void Update(const PathPoint* points, int count);
    void BuildSegment(const PathPoint& a, const PathPoint& b);

    int32_t pointCount = 0;
    rm::Vertex vertices[3];
    rm::Frame* frame = nullptr;
    rm::Mesh* mesh = nullptr;
    PATHPLOTTER* next = nullptr;
    uint8_t inScene = 0;
};

void DestroyAllPathPlotters();
int PathPlotterCount();
