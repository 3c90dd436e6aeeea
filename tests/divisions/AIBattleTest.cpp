// Whole battles of the shipped data set with every division under the
// computer's command, run to their end in fixed steps: they end by time or by
// one side's loss, both sides fire and are hit, torpedoes run and strike,
// ships sink, divisions keep station while running straight, and ships of one
// side do not run into each other except where the rules leave no choice.

#include "battle/BattleTestWorld.h"
#include "divisions/DivisionAI.h"
#include "ships/Collisions.h"
#include "ships/Combat.h"
#include "ships/Torpedo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

using namespace battletest;

namespace {

constexpr float kStep = 1.0f;
// A collision involving a ship that left its division this recently comes from
// the detach rules (a jammed rudder, a failed turn, damage) rather than from a
// course the computer chose.
constexpr float kFreshlyDetachedSeconds = 300.0f;

struct Outcome {
    bool loaded = false;
    bool over = false;
    int salvos[2] = {};
    int shellHits[2] = {}; // by the firing side
    int torpedoesFired[2] = {};
    int torpedoHits[2] = {}; // by the firing side
    int sunk[2] = {};
    int sameSideCollisions = 0; // incidents between ships that could steer clear
    std::string collisionsSeen;
    float worstStationError = 0.0f; // metres
    std::string worstStationWhere;
    float minutes = 0.0f;
};

// The battle being run: what the observers count into.
struct Watch {
    Outcome* out = nullptr;
    float now = 0.0f;
    float lastContact[2 * kShipsPerSide][2 * kShipsPerSide];
    float divisionChanged[2][kShipsPerSide];
    int division[2][kShipsPerSide];
    struct Shape {
        int shipCount = -1;
        int formation = -1;
        float axis = -1.0f;
        bool turning = false;
        int stableSeconds = 0;
    } shapes[2][kDivisionsPerSide];
} watch;

void CountCombatLine(const char* line)
{
    int side = 0, index = 0, targetSide = 0, targetIndex = 0;
    if (sscanf(line, "salvo %d.%d", &side, &index) == 2 && (side == 0 || side == 1))
        ++watch.out->salvos[side];
    else if (sscanf(line, "hit %d.%d -> %d.%d", &side, &index, &targetSide, &targetIndex) == 4
        && (side == 0 || side == 1))
        ++watch.out->shellHits[side];
}

void CountTorpedoEvent(const TorpedoEvent& e)
{
    int side = e.ship ? e.ship->side : -1;
    if (side != 0 && side != 1)
        return;
    if (e.kind == TorpedoEventKind::Fired)
        watch.out->torpedoesFired[side] += e.count;
    else if (e.kind == TorpedoEventKind::Hit)
        ++watch.out->torpedoHits[side];
}

bool CouldSteerClear(const Ship* s)
{
    const DIVISION_C& d = divisions[s->side][s->division % kDivisionsPerSide];
    bool steers = false;
    for (int k = 1; k <= d.shipCount && k < kDivisionSlots; ++k) {
        if (d.slots[k].shipIndex == s->index)
            steers = d.CanShipSteer(k);
    }
    return steers && s->state == SHIPSTATE_NORMAL
        && watch.now - watch.divisionChanged[s->side][s->index] >= kFreshlyDetachedSeconds;
}

// Hulls stay in contact for several steps; one incident per pair and half minute.
void CountCollision(const Ship* a, const Ship* b, float, int, bool)
{
    if (!a || !b || a->side != b->side)
        return;
    int ka = a->side * kShipsPerSide + a->index, kb = b->side * kShipsPerSide + b->index;
    float& last = watch.lastContact[std::min(ka, kb)][std::max(ka, kb)];
    bool fresh = watch.now - last > 30.0f;
    last = watch.now;
    if (!fresh || !CouldSteerClear(a) || !CouldSteerClear(b))
        return;
    ++watch.out->sameSideCollisions;
    char text[160];
    snprintf(text, sizeof text, " %s and %s at %.0f s;", a->name, b->name, static_cast<double>(watch.now));
    watch.out->collisionsSeen += text;
}

void NoteDivisionChanges()
{
    const GameWorld& w = game.world;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            const Ship* s = w.ships[side][i];
            if (s && s->division != watch.division[side][i]) {
                watch.division[side][i] = s->division;
                watch.divisionChanged[side][i] = watch.now;
            }
        }
    }
}

// A division whose ships all make its speed holds them on their stations; a
// ship slowed by damage falls back by rule. Stations are measured once the
// division has run a minute unchanged: no turn, no ship lost or gained, the
// same formation and axis.
void SampleStations(Outcome& out)
{
    const GameWorld& w = game.world;
    for (int side = 0; side < 2; ++side) {
        for (const DIVISION_C& d : divisions[side]) {
            bool turning = false;
            for (int k = 0; k < kTurnLegs; ++k)
                turning = turning || d.legStarted[k];
            Watch::Shape& shape = watch.shapes[side][d.number];
            if (shape.shipCount != d.shipCount || shape.formation != d.formation || shape.axis != d.formationHeading
                || shape.turning != turning || turning) {
                shape = { d.shipCount, d.formation, d.formationHeading, turning, 0 };
                continue;
            }
            if (++shape.stableSeconds < 60 || d.shipCount < 2)
                continue;
            bool keepsUp = true;
            for (int i = 1; i <= d.shipCount && i < kDivisionSlots && keepsUp; ++i) {
                const Ship* s = w.GetShip(side, d.slots[i].shipIndex);
                keepsUp = s && s->state == SHIPSTATE_NORMAL && s->GetMaxSpeed(nullptr, true) >= d.currentSpeed + 0.5f;
            }
            if (!keepsUp)
                continue;
            float h = d.formationHeading * 3.14159265f / 180.0f;
            for (int i = 1; i <= d.shipCount && i < kDivisionSlots; ++i) {
                const Ship* s = w.GetShip(side, d.slots[i].shipIndex);
                float x, z;
                if (d.formation == FORMATION_CONVOY) {
                    x = d.slots[0].x + d.slots[i].stationOffsetX;
                    z = d.slots[0].z + d.slots[i].stationOffsetZ;
                } else {
                    x = d.slots[0].x + d.slots[i].targetStation * std::sin(h);
                    z = d.slots[0].z + d.slots[i].targetStation * std::cos(h);
                }
                Vec3 p = s->GetPosition();
                float e = std::hypot(p.x - x, p.z - z);
                if (e > out.worstStationError) {
                    out.worstStationError = e;
                    char where[96];
                    snprintf(where, sizeof where, "side %d div %d %s at %.0f s", side, d.number, s->name,
                        static_cast<double>(watch.now));
                    out.worstStationWhere = where;
                }
            }
        }
    }
}

Outcome RunAIBattle(const std::string& scenario, int seed)
{
    Outcome out;
    watch = Watch {};
    watch.out = &out;
    InDataFolder in(testsupport::GamedataPath(""));
    if (!in.ok || !UseGamedataWorld())
        return out;
    SeedRandom(seed);
    std::string path = "Scenarios\\" + scenario;
    if (!game.world.LoadScenario(path.c_str())) {
        RestoreFixtureWorld();
        return out;
    }
    out.loaded = true;
    SetUpBattle();
    GameWorld& w = game.world;
    w.autosaveInterval = 0;
    for (auto& side : divisions) {
        for (DIVISION_C& d : side)
            d.SetAIControlled(true);
    }
    w.paused = 0;
    for (auto& row : watch.lastContact)
        std::fill(std::begin(row), std::end(row), -1000.0f);
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i)
            watch.division[side][i] = w.ships[side][i] ? w.ships[side][i]->division : -1;
    }
    SetCombatTraceHook(CountCombatLine);
    SetTorpedoObserver(CountTorpedoEvent);
    CollisionObserver observer;
    observer.collided = CountCollision;
    SetCollisionObserver(observer);
    // Far past any scenario's length and its one random extension.
    for (int step = 0; step < 40000 && !game.world.battleOver && !game.quitRequested; ++step) {
        watch.now = step * kStep;
        StepBattleFrame(kStep);
        NoteDivisionChanges();
        SampleStations(out);
    }
    SetCombatTraceHook(nullptr);
    SetTorpedoObserver(nullptr);
    SetCollisionObserver(CollisionObserver {});
    out.over = game.world.battleOver != 0;
    out.minutes = w.elapsedMinutes;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            const Ship* s = w.ships[side][i];
            if (s && (s->state == SHIPSTATE_SINKING || s->state == SHIPSTATE_SUNK))
                ++out.sunk[side];
        }
    }
    EndBattle();
    RestoreFixtureWorld();
    watch.out = nullptr;
    return out;
}

std::string Describe(const Outcome& o)
{
    char text[512];
    snprintf(text, sizeof text,
        "over %d after %.0f min; salvos %d/%d, shell hits %d/%d, torpedoes %d/%d, torpedo hits %d/%d, sunk %d/%d, "
        "station error %.0f m (%s), collisions:%s",
        o.over, static_cast<double>(o.minutes), o.salvos[0], o.salvos[1], o.shellHits[0], o.shellHits[1],
        o.torpedoesFired[0], o.torpedoesFired[1], o.torpedoHits[0], o.torpedoHits[1], o.sunk[0], o.sunk[1],
        static_cast<double>(o.worstStationError), o.worstStationWhere.c_str(), o.collisionsSeen.c_str());
    return text;
}

class AIBattle : public ::testing::TestWithParam<const char*> { };

// Each battle runs to its end with both sides firing and hitting, keeping
// station and clear of each other; over three seeds both sides fire torpedoes,
// torpedoes strike and ships sink. A battle runs in a few seconds at most.
TEST_P(AIBattle, RunsToItsEndWithFireTorpedoesSinkingsAndFormationsKept)
{
    int torpedoes[2] = {}, torpedoHits = 0, sunk = 0;
    std::string all;
    for (int seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Outcome o = RunAIBattle(GetParam(), seed);
        ASSERT_TRUE(o.loaded);
        std::string what = Describe(o);
        all += "\nseed " + std::to_string(seed) + ": " + what;
        EXPECT_TRUE(o.over) << what;
        for (int side = 0; side < 2; ++side) {
            EXPECT_GT(o.salvos[side], 0) << "side " << side << " never fired: " << what;
            EXPECT_GT(o.shellHits[side], 0) << "side " << side << " never hit: " << what;
            torpedoes[side] += o.torpedoesFired[side];
        }
        torpedoHits += o.torpedoHits[0] + o.torpedoHits[1];
        sunk += o.sunk[0] + o.sunk[1];
        EXPECT_EQ(o.sameSideCollisions, 0) << what;
        EXPECT_LT(o.worstStationError, 1000.0f) << what;
    }
    EXPECT_GT(torpedoes[0], 0) << all;
    EXPECT_GT(torpedoes[1], 0) << all;
    EXPECT_GT(torpedoHits, 0) << all;
    EXPECT_GT(sunk, 0) << all;
}

INSTANTIATE_TEST_SUITE_P(ShippedScenarios, AIBattle,
    ::testing::Values("Cape Esperance.sch", "Tassafaronga.sch", "Narvik.sch", "Guadalcanal I.sch"),
    [](const ::testing::TestParamInfo<const char*>& info) {
        std::string name = info.param;
        name = name.substr(0, name.find('.'));
        name.erase(
            std::remove_if(name.begin(), name.end(), [](char ch) { return !isalnum(static_cast<unsigned char>(ch)); }),
            name.end());
        return name;
    });

} // namespace
