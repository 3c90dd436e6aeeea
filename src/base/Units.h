#pragma once
// The unit conversions of the game: yards and metres, knots and metres per
// second, degrees and radians. The battle's results hang on the exact values
// and types below (a float constant in a double expression is another number),
// so a conversion is always written with the constant of the type it had.

#include <numbers>

// Float, the type of positions, speeds and angles.
constexpr float kYardsPerMetre = 1.0936133f;
constexpr float kMetresPerYard = 0.9144f;
constexpr float kKnotsToMs = 0.5144445f; // metres per second in one knot
constexpr float kMsToKnots = 1.9438444f;
constexpr float kPi = 3.14159265f;
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Double, for the code that computes in double.
constexpr double kMetresPerYardDouble = 0.9144;
constexpr double kPiDouble = std::numbers::pi;
constexpr double kDegreesPerRadianDouble = 180.0 / kPiDouble;
constexpr double kRadiansPerDegreeDouble = kPiDouble / 180.0;
static_assert(kPi == static_cast<float>(kPiDouble) && kMetresPerYard == static_cast<float>(kMetresPerYardDouble));
static_assert(kDegreesPerRadian == static_cast<float>(kDegreesPerRadianDouble)
    && kRadiansPerDegree == static_cast<float>(kRadiansPerDegreeDouble));

// The short decimals again, in double: there they are not 180/pi and pi/180.
// The battle context's headings and bearings were written with them; a result
// can round to a neighbouring float with the other form, so they stay as they
// are (no stored battle moves either way today).
constexpr double kDegreesPerRadianShort = 57.29578;
constexpr double kRadiansPerDegreeShort = 0.017453292;
