#pragma once
// Sighting by eye and radar. Every ship keeps a contact level 0..4 and a
// running total of sighting points on every other ship; the tables below are
// in metres, rows by the observer's type and columns by the observed ship's,
// in the order BB, BC, CA, CL, DD, TR.

class Ship;

constexpr int kShipTypes = 6;
constexpr int kRadarSeaStates = 14;
// How long, in battle-clock seconds, a new contact on a ship is not reported again.
constexpr int kNewContactHoldOff = 600;

extern const float kSightingRange[kShipTypes][kShipTypes];
extern const float kRadarRange[kShipTypes][kShipTypes];

// Index of a ship type into the tables: values outside 0..5 are held at the nearest end.
int ShipTypeColumn(int shipType);
// Radar quality in per cent by radar rating (held within 0..3).
float RadarQualityPercent(int radarRating);
// Radar factor by sea state; below 0 counts as calm, above 13 as the roughest.
float RadarSeaStateFactor(int seaState);
// Difficulty factors by whether the observer is on the player's side and the difficulty (held within 0..3).
float DetectionRangeFactor(bool playerSideObserver, int difficulty);
float SightingPointRate(bool playerSideObserver, int difficulty);

// Falling-off factor of the night bonuses: knee / r up to the knee, then down
// by 1 per `fall` metres, never below 0; a range of 0 counts as 1 m.
float NightBonusRangeFactor(float rangeM, float knee, float fall);

// Night bonuses on the sighting range of `observed`, in per cent. Each draws
// one random number per call; a display passes drawRandom false and gets the
// middle of the random part, leaving the random sequence untouched.
float GetGunfireDetectionBonus(const Ship* observer, const Ship* observed, float rangeM, bool drawRandom = true);
float GetRunningLightsDetectionBonus(const Ship* observer, const Ship* observed, float rangeM, bool drawRandom = true);
float GetSearchlightDetectionBonus(const Ship* observer, const Ship* observed, float rangeM, bool drawRandom = true);
float GetIlluminatedDetectionBonus(const Ship* observer, const Ship* observed, float rangeM, bool drawRandom = true);
float GetStarShellDetectionBonus(const Ship* observer, const Ship* observed, float rangeM, bool drawRandom = true);
float GetFireDetectionBonus(const Ship* observer, const Ship* observed, float rangeM, bool drawRandom = true);
