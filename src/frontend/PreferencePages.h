#pragma once
// The preference pages' shared drawing and the start-up check of their records.

#include "engine/Screen.h"

namespace options {

// A control's label: a toggle shows the label of its state, a two-position
// option both, the chosen one in the darker font.
void DrawPreferenceToggleLabels(const ScreenElement& e, const char* stateZero, const char* stateOne);
// Strictly inside: points on the edges are outside.
bool IsPointInsideRect(int x, int y, int left, int top, int right, int bottom);
// Registers the seven page records for the start-up check of every screen record.
void RegisterPreferenceScreens();

} // namespace options
