#pragma once
// A small CPU renderer for ship pictures: orthographic views of a model read
// back with the game's own reader, flat-shaded in the materials' colours with
// a dark outline, so that they read as recognition drawings. Everything is
// done in plain double arithmetic on the model's integer millimetres, so the
// same model gives the same bytes on every machine.

#include "Image.h"
#include "scene/Z3dFile.h"

#include <string>

namespace tools {

struct ProfileView {
    // Screen right, screen up and the direction away from the viewer, in the model frame
    // (x to port, y up, bow toward -z).
    double right[3];
    double up[3];
    double away[3];
};

// From the port side, bow to the left: the recognition view.
ProfileView SideView();
// From ahead of the port bow and above.
ProfileView ThreeQuarterView();
// From overhead, bow to the left.
ProfileView TopView();

struct ProfileFrame {
    int left, top, right, bottom; // the model is fitted, aspect kept, and centred inside
    bool alignBottom = false; // sit the model on the frame's bottom instead of centring it down
};

// Draws the visible parts of a model (no damage plates, bow wave or underwater hull)
// into target, leaving every pixel not covered pure black (the key colour).
void RenderModel(const Z3dFile& model, const ProfileView& view, const ProfileFrame& frame, Image& target);

// True for parts the pictures leave out.
bool IsHiddenInPictures(const std::string& partName);

} // namespace tools
