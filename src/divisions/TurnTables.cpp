/*
 * Holds the turning and speed-change figures, and converts a step into a rate per second.
 */
#include "divisions/TurnTables.h"

#include "base/Units.h"

const float kTurnCircleYards[kTurnCircleEntries]
    = { 800, 750, 700, 650, 600, 550, 525, 500, 475, 450, 425, 400, 375, 350, 325, 300, 287, 275, 267, 250, 237, 225 };
const int kTurnStepByRating[10] = { 1, 3, 5, 7, 11, 13, 15, 15, 17, 19 };
const int kAccelerationStepByRating[10] = { 3, 5, 6, 7, 10, 11, 12, 14, 15, 16 };
const int kDecelerationStepByRating[10] = { 1, 7, 8, 9, 11, 12, 13, 15, 16, 17 };

// Steps outside 0 to 19 are clamped, so step 25 gives the same 20 knots per 240 seconds as step
// 19.
float SpeedChangeRate(int step)
{
    if (step < 0)
        step = 0;
    if (step > 19)
        step = 19;
    return static_cast<float>(step + 1) * kKnotsToMs / 240.0f;
}
