// Reports about the division's ships: damage the player should hear about,
// each given once per occurrence, and the rudder failure of a hard turn.

#include "base/Utilities.h"
#include "divisions/DivisionInternal.h"
#include "divisions/Reports.h"
#include "ships/MessageQueue.h"

using namespace divisionstep;

namespace {

void PostToQueue(int id, Ship* ship, int parameter)
{
    MessageQueue::Post(id, ship, parameter);
}

DivisionReportSink reportSink = PostToQueue;

// Posts once: the id's reported byte is set; a damaged/repaired pair re-arms its partner.
void PostOnce(Ship* ship, int id, int parameter = 0)
{
    if (ship->messageReported[id])
        return;
    PostReport(id, ship, parameter);
    ship->messageReported[id] = 1;
}

void PostPair(Ship* ship, int damageValue, int damagedId)
{
    int repairedId = damagedId + 1;
    if (damageValue > 0 && !ship->messageReported[damagedId]) {
        PostOnce(ship, damagedId);
        ship->messageReported[repairedId] = 0;
    } else if (damageValue == 0 && !ship->messageReported[repairedId]) {
        PostOnce(ship, repairedId);
        ship->messageReported[damagedId] = 0;
    }
}

// The first level whose threshold the loss passes, unless that level was given.
void PostLevel(Ship* ship, float loss, int lightId)
{
    int id = loss > 0.75f ? lightId + 2 : loss > 0.5f ? lightId + 1 : loss > 0.25f ? lightId : -1;
    if (id >= 0)
        PostOnce(ship, id);
}

} // namespace

void SetDivisionReportSink(DivisionReportSink sink)
{
    reportSink = sink ? sink : PostToQueue;
}

namespace divisionstep {

void PostReport(int id, Ship* ship, int parameter)
{
    if (predictionMode || !ship || ship->side != Battle().playerSide)
        return;
    reportSink(id, ship, parameter);
}

void ApplyRudderCriticalHit(Ship& ship)
{
    int r = RandomNumber() % 100;
    int repair = r < 15 ? 60 + RandomNumber() % 300 : 240 + RandomNumber() % 1200;
    ship.steeringDamage += repair;
}

} // namespace divisionstep

void ReportShipStatus(Ship* ship)
{
    if (!ship || predictionMode || ship->side != Battle().playerSide)
        return;
    const ShipClassData* row = ClassRow(ship->classIndex);
    if (row && row->hitPoints > 0.0f)
        PostLevel(ship, (row->hitPoints - ship->structure) / row->hitPoints, 19);
    if (row && row->floatPoints > 0.0f)
        PostLevel(ship, (row->floatPoints - ship->flotation) / row->floatPoints, 22);
    float p = ship->propulsionPercent;
    int engineId = p <= 0.0f ? 32 : p < 25.0f ? 31 : p < 50.0f ? 30 : p < 75.0f ? 29 : -1;
    if (engineId >= 0)
        PostOnce(ship, engineId);
    PostPair(ship, ship->steeringDamage, 33);
    PostPair(ship, ship->propulsionDamage, 35);
    PostPair(ship, ship->radarDamage, 37);
    PostPair(ship, ship->electricalDamage, 39);
    if (ship->director1Damage != 0)
        PostOnce(ship, 42, 1);
    else if (ship->director2Damage != 0)
        PostOnce(ship, 42, 2);
}
