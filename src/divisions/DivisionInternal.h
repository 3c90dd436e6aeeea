#pragma once
// State and helpers shared by the division code only. The step state lives for
// one DIVISION_C::Update; divisions are updated one after another on the main
// thread.

#include "base/Units.h"
#include "base/Utilities.h"
#include "divisions/Division.h"
#include "ships/BattleContext.h"

#include <cstdint>

namespace divisionstep {

// The step time of the running update, read for ships drifting after a collision.
extern float stepTime;
// A member that cannot keep up, to be detached at the end of the update.
extern bool stragglerRequested;
extern int stragglerShip;

// Keeps predictionMode for one update and puts back what was there before.
class PredictionScope {
public:
    explicit PredictionScope(bool on)
        : previous(predictionMode)
    {
        predictionMode = on ? 1 : 0;
    }
    ~PredictionScope() { predictionMode = previous; }
    PredictionScope(const PredictionScope&) = delete;
    PredictionScope& operator=(const PredictionScope&) = delete;

private:
    uint8_t previous;
};

inline float Normalise(float degrees)
{
    return NormalizeAngleFloat(degrees);
}

// The member ship of a slot; null for a stale or empty slot.
Ship* SlotShip(const DIVISION_C& d, int slot);
const ShipClassData* ClassRow(int classIndex);
// Speed, position and heading of the ship's current model.
void WriteShip(Ship& ship, float speed, float x, float z, float heading);
// The same into the full-detail model.
void WriteShipFullDetail(Ship& ship, float speed, float x, float z, float heading);
bool ShipPosition(const Ship& ship, float& x, float& z, float& heading);
// Posts a report with the ship's name when the ship is on the player's side.
void PostReport(int id, Ship* ship, int parameter);
// The rudder critical hit a hard turn can cause.
void ApplyRudderCriticalHit(Ship& ship);

} // namespace divisionstep
