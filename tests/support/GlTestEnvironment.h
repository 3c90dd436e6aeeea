#pragma once
// What the test programs that draw with GL share besides their environment.

#include "engine/Engine3D.h"

namespace testsupport {

// A 200 x 120 view with a 60-degree field on the GL back end: small enough to draw fast.
Engine3DSettings SmallGlEngineSettings();

} // namespace testsupport
