#pragma once
// Small value types shared by the game and the platform layer.

#include <cstdint>

// Three 32-bit floats in the layout of the game's 3D vector; x east, y up, z north.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
static_assert(sizeof(Vec3) == 12);

// Screen rectangle: right and bottom are exclusive, as the game's blits use them.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
static_assert(sizeof(Rect) == 16);

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};
static_assert(sizeof(Point) == 8);
