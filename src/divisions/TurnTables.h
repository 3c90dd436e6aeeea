#pragma once
// The turning and speed-change tables the divisions steer by; the data pages
// show the same figures.

constexpr int kTurnCircleEntries = 22;
// Turning-circle diameters in yards, widest first.
extern const float kTurnCircleYards[kTurnCircleEntries];
// Steps into the turning-circle table by turn rating 0 to 9.
extern const int kTurnStepByRating[10];
// Steps into the speed-change rates by acceleration rating 0 to 9.
extern const int kAccelerationStepByRating[10];
extern const int kDecelerationStepByRating[10];
// Speed gained or lost per second at a step, 0 to 19: step + 1 knots per four minutes.
float SpeedChangeRate(int step);
