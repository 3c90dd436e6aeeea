#pragma once
// The three cursor images that start-up loads from "Bitmaps" and the cursor
// table it hands to the input object: 0 the arrow, 1 the busy hourglass,
// 2 the upside-down arrow, 3 to 9 empty.

#include "engine/Input.h"

#include <memory>

class VKTLIB;

constexpr const char* kCursorFiles[3]
    = { "Bitmaps\\MouseCursor.BMP", "Bitmaps\\MouseCursorLoading.BMP", "Bitmaps\\MouseCursorUpsideDown.BMP" };

struct CursorImages {
    std::unique_ptr<platform::Surface> images[3];
    CursorRecord table[kCursorTableSize];
};

// Loads the three images and fills the table; false (with the missing ones left
// empty, so nothing is drawn for them) when one cannot be read.
bool LoadCursorImages(VKTLIB& engine, CursorImages& out);
