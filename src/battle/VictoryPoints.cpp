/*
 * Turns the state of both sides' ships into scores and a result line. A side's total adds mission
 * points, chosen by battle type, to damage points taken from the other side's ships, and scales
 * the sum by a modifier. The scores are read from live ship states, so they can be asked for
 * during a battle as well as after it. Once a battle is over, scoring a convoy or intercept
 * mission may also move surviving ships to the disengaged state.
 */
#include "battle/VictoryPoints.h"

#include "base/Units.h"
#include "battle/GameWorld.h"

#include <cmath>
#include <cstdio>

namespace {

const char* const kNavyNames[4] = { "UNITED STATES NAVY", "ROYAL NAVY", "KRIEGSMARINE", "IMPERIAL JAPANESE NAVY" };

Vec3 ShipPosition(const Ship& ship)
{
    const PartModel* model = ship.GetCurrentLOD();
    // A ship without a model or parts counts as standing at the origin.
    return (model && model->PartCount() > 0) ? model->RootPosition() : Vec3 {};
}

bool NearPoint(const Ship& ship, const Vec3& point)
{
    Vec3 p = ShipPosition(ship);
    float dx = p.x - point.x, dy = p.y - point.y, dz = p.z - point.z;
    // The distance includes height and is converted from metres, so the limit is 5000 yards,
    // itself excluded.
    return std::sqrt(dx * dx + dy * dy + dz * dz) * kYardsPerMetre < 5000.0f;
}

bool AnyNormal(int side)
{
    const GameWorld& w = World();
    for (int i = 0; i < w.shipCount[side]; ++i) {
        const Ship* s = w.ships[side][i];
        if (s && s->state == SHIPSTATE_NORMAL)
            return true;
    }
    return false;
}

bool Armed(const Ship& ship)
{
    for (int t = 0; t < kMainTurretSlots; ++t) {
        const Turret& turret = ship.mainTurrets[t];
        // Each turret is judged with the magazine of its own end of the ship, so losing one
        // magazine disarms only the turrets it feeds.
        const Magazine& magazine = IsAftTurret(t) ? ship.magazineB : ship.magazineA;
        if (turret.present && turret.status != -1 && magazine.damage != -1)
            return true;
    }
    return false;
}

bool Supplied(const Ship& ship)
{
    const ShipClassData& cls = ship.ClassData();
    int initialHe = cls.magazineA[0] + cls.magazineB[0];
    int initialCom = cls.magazineA[2] + cls.magazineB[2];
    int he = ship.magazineA.heRounds + ship.magazineB.heRounds;
    int com = ship.magazineA.comRounds + ship.magazineB.comRounds;
    // Either shell kind suffices. Integer division rounds the limit down: of 95 rounds the limit
    // is 9, so 10 left pass and 9 do not. A kind the class never carried cannot pass.
    return (initialHe > 0 && he > initialHe * 10 / 100) || (initialCom > 0 && com > initialCom * 10 / 100);
}

} // namespace

int GetBombardmentPoints()
{
    const GameWorld& w = World();
    const Vec3 target { w.targetBoxCentre[0].x, 0.0f, w.targetBoxCentre[0].z };
    // The total counts the side's ships whatever their state, so losses do not shrink the
    // deduction based on it.
    int total = 0;
    for (int i = 0; i < w.shipCount[0]; ++i) {
        if (const Ship* s = w.ships[0][i])
            total += s->ClassData().pointValue;
    }
    bool enemyGone = !AnyNormal(1);
    int earned = 0;
    for (int i = 0; i < w.shipCount[0]; ++i) {
        const Ship* s = w.ships[0][i];
        if (!s || s->state != SHIPSTATE_NORMAL)
            continue;
        // With ships worth 100 and 200 that both qualify, 40 + 80 are earned and 20 percent of 300
        // is taken off, which leaves 60.
        if ((NearPoint(*s, target) || enemyGone) && Armed(*s) && Supplied(*s))
            earned += s->ClassData().pointValue * 40 / 100;
    }
    for (int i = 0; i < w.shipCount[1]; ++i) {
        const Ship* s = w.ships[1][i];
        // One normal enemy ship near the target cancels all earnings: a total of 300 then gives
        // -60.
        if (s && s->state == SHIPSTATE_NORMAL && NearPoint(*s, target))
            return -(total * 20 / 100);
    }
    return earned - total * 20 / 100;
}

namespace {
// Once the other side has no normal ship left, the mission side's normal ships count as through.
int DisengagedPoints(int side, bool transportsHalf)
{
    GameWorld& w = World();
    // Scoring a running battle changes nothing in it: its normal ships count as through, and
    // only a battle that is over has them disengage.
    const bool through = !AnyNormal(1 - side);
    if (through && w.battleOver) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            Ship* s = w.ships[side][i];
            if (s && s->state == SHIPSTATE_NORMAL)
                s->state = SHIPSTATE_DISENGAGED;
        }
    }
    int points = 0;
    for (int i = 0; i < w.shipCount[side]; ++i) {
        const Ship* s = w.ships[side][i];
        if (!s || !(s->state == SHIPSTATE_DISENGAGED || (through && s->state == SHIPSTATE_NORMAL)))
            continue;
        int value = s->ClassData().pointValue;
        // Halves and quarters are cut to whole points ship by ship: a value of 50 gives 25 for a
        // convoy transport and 12 otherwise.
        points += (transportsHalf && s->shipType == SHIP_TR) ? value / 2 : value / 4;
    }
    return points;
}
} // namespace

int GetConvoyPoints()
{
    return DisengagedPoints(0, true);
}

int GetInterceptPoints()
{
    return DisengagedPoints(1, false);
}

int GetTacticalTransportPoints()
{
    const GameWorld& w = World();
    int points = 0;
    for (int i = 0; i < w.shipCount[0]; ++i) {
        const Ship* s = w.ships[0][i];
        if (s && s->state == SHIPSTATE_NORMAL && s->shipType == SHIP_DD && s->transportTask == -1)
            points += s->ClassData().pointValue / 2;
    }
    return points;
}

int GameWorld::GetMissionPoints(int side)
{
    // Only one side can earn mission points in a battle type: side 0 in types 1, 2 and 4, side 1
    // in type 3.
    switch (battleType) {
    case 1:
        return side == 0 ? GetBombardmentPoints() : 0;
    case 2:
        return side == 0 ? GetConvoyPoints() : 0;
    case 3:
        return side == 1 ? GetInterceptPoints() : 0;
    case 4:
        return side == 0 ? GetTacticalTransportPoints() : 0;
    default:
        return 0;
    }
}

int GameWorld::GetDamagePoints(int side)
{
    const GameWorld& w = *this;
    int other = side == w.playerSide ? w.enemySide : w.playerSide;
    if (other < 0 || other > 1)
        return 0;
    // While a battle runs with restricted information, only sunk and sinking ships count, so the
    // total does not give away damage to ships still afloat.
    bool full = battleOver || !restrictedVictoryPointsInfo;
    int points = 0;
    for (int i = 0; i < kShipsPerSide; ++i) {
        const Ship* s = w.ships[other][i];
        if (!s || !s->inUse)
            continue;
        const ShipClassData* cls = w.FindClass(s->className);
        if (!cls)
            continue;
        if (s->state == SHIPSTATE_SUNK || s->state == SHIPSTATE_SINKING) {
            points += cls->pointValue;
        } else if (full) {
            float structureLost = (1.0f - s->structure / cls->hitPoints) * 100.0f / 100.0f;
            float flotationLost = (1.0f - s->flotation / cls->floatPoints) * 100.0f / 100.0f;
            float m = structureLost > flotationLost ? structureLost : flotationLost;
            // The worse of the two losses counts, not their sum. With structure at 50 of 100 and
            // flotation at 75 of 100 the loss is 0.5, so a class worth 200 gives 200 x 0.5 x 0.75
            // = 75.
            points += static_cast<int>(cls->pointValue * m * 0.75);
        }
    }
    return points;
}

float CountedVictoryModifier(float modifier)
{
    // A modifier read from a scenario may be anything; only a sane one scales a total that is written as "%d".
    if (!std::isfinite(modifier) || modifier < 1.0f || modifier > 1000.0f)
        return 1.0f;
    return modifier;
}

float VictoryTotal(int side)
{
    const GameWorld& w = World();
    int sum = World().GetMissionPoints(side) + World().GetDamagePoints(side);
    float modifier = CountedVictoryModifier(w.victoryMods[side]);
    // A modifier would deepen a penalty: -60 stays -60 instead of becoming -90 at 1.5.
    if (sum < 0)
        modifier = 1.0f;
    return static_cast<float>(sum) * modifier;
}

void ComputeVictoryTotals()
{
    World().playerVictoryPoints = VictoryTotal(World().playerSide);
    World().enemyVictoryPoints = VictoryTotal(World().enemySide);
}

const char* VictoryLevelText(float p, float e, char* text, int size)
{
    if (p == e) {
        snprintf(text, size, "Draw");
        return text;
    }
    const GameWorld& w = World();
    bool playerWins = p > e;
    float winner = playerWins ? p : e;
    float loser = playerWins ? e : p;
    // A total of zero or less counts as 1, which keeps the ratio positive: 4 against -60 is rated
    // 4 to 1, a major victory.
    if (!(loser > 0.0f))
        loser = 1.0f;
    if (!(winner > 0.0f))
        winner = 1.0f;
    float r = winner / loser;
    const char* level = "Draw";
    if (r >= 5.0f)
        level = "Decisive Victory";
    else if (r >= 3.0f)
        level = "Major Victory";
    else if (r >= 1.0f)
        level = "Marginal Victory";
    int side = playerWins ? w.playerSide : w.enemySide;
    // The navy is that of the ship in the winning side's first slot; without one, the level stands
    // alone.
    const Ship* first = w.GetShip(side, 0);
    // A navy outside the four names none.
    const int nation = first ? first->nation : -1;
    if (!(r > 0.0f))
        snprintf(text, size, "Draw");
    else if (nation < 0 || nation > 3)
        snprintf(text, size, "%s", level);
    else
        snprintf(text, size, "%s - %s", level, kNavyNames[nation]);
    return text;
}
