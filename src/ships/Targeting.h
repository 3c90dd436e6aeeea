#pragma once
// Batteries and target modes of the target rules.

constexpr int kBatteryMain = 0;
constexpr int kBatterySecondary = 1;
constexpr int kBatterySearchlights = 2;
constexpr int kBatteryStarShells = 3;

constexpr int kTargetModeNone = 0;
constexpr int kTargetModeNearest = 1;
constexpr int kTargetModeValue = 2;
constexpr int kTargetModeDivision = 3;

// Searchlights reach this far; star shells are fired only beyond 4000 yards.
constexpr float kSearchlightReachM = 4572.0f;
constexpr float kStarShellMinRangeM = 3657.6f;

// Value of a candidate of one type for a firing ship of another (held within the table).
float TargetTableValue(int firingType, int candidateType);
