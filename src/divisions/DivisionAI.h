#pragma once
// The computer's command of divisions: missions, orders, station keeping,
// look-ahead of division moves, torpedo attacks and smoke. The AI never
// steers a ship; it orders courses, speeds and fire on the divisions.

#include <cstdint>

class DIVISION_C;
class Ship;

enum DivisionMission : int32_t {
    MISSION_NONE = 0,
    MISSION_PRE_ENGAGEMENT = 1,
    MISSION_ENGAGE = 2,
    MISSION_BREAK_OFF = 3,
    MISSION_COVER = 4,
    MISSION_DEFEND = 5,
    MISSION_UNUSED_6 = 6,
    MISSION_TURN_AWAY = 7,
    MISSION_BOMBARD = 8,
    MISSION_TAC_TRANSPORT = 9,
    MISSION_TAC_UNLOADING = 10,
    MISSION_UNUSED_11 = 11,
    MISSION_EVADING_RUNNING = 12,
    MISSION_EVADING_COVERING = 13,
    MISSION_MAX = 14,
};

enum DivisionOrders : int32_t {
    ORDERS_NONE = 0,
    ORDERS_RUN_AWAY = 1,
    ORDERS_UNUSED_2 = 2,
    ORDERS_TORPEDO_ATTACK = 3,
    ORDERS_UNUSED_4 = 4,
    ORDERS_OPTIMIZE_GUNNERY = 5,
    ORDERS_COLLISION_AVOIDANCE = 6,
    ORDERS_UNUSED_7 = 7,
    ORDERS_DRIVE_TOWARD = 8,
    ORDERS_LURK = 9,
    ORDERS_MAX = 10,
};

enum StationStatus : int32_t { STATION_IN_POSITION = 0, STATION_TOO_FAR_IN = 1, STATION_TOO_FAR_OUT = 2 };

// Order of the four AI timers in DIVISION_C::aiTimers.
enum AITimer { AI_TIMER_RUN_AWAY = 0, AI_TIMER_TORPEDO = 1, AI_TIMER_TURN_AWAY = 2, AI_TIMER_MISSION = 3 };

// Short codes of missions and orders for diagnostics; "?" outside the range.
const char* MissionCode(int mission);
const char* OrdersCode(int orders);

// Sets the AI up for a freshly loaded battle.
void InitDivisionAI();
// One AI step over all computer-controlled divisions.
void UpdateDivisionAI(float dt);
// The AI's decision schedule: the divisions in the order they are looked at.
struct DivisionAIScheduleEntry {
    int side;
    int number;
};
constexpr int kDivisionAIScheduleSize = 2 * 14 + 1;
extern DivisionAIScheduleEntry divisionAISchedule[kDivisionAIScheduleSize];
extern int divisionAIScheduleOrder[kDivisionAIScheduleSize];
extern int divisionAIScheduleLength;
// Position in the AI's decision schedule; -1 before the first decision of a battle.
extern int divisionAIDecisionPosition;
// Clock key of the last decision; -1 before any.
extern int divisionAILastClockKey;
extern float divisionAIMoraleClock;
// Per side: mean doctrine and the share of strength below which the side breaks off; saved games keep them.
extern int32_t sideDoctrine[2];
extern double sideMoraleThreshold[2];

void BuildAISchedule();
void CheckModesAndOrders(DIVISION_C& d);
void CheckSideMorale();
// Morale ratio of a side's standing strength; the total is 0 when no present ship has a value.
double SideMoraleRatio(int side, double* totalOut);
void ClearAITimers(DIVISION_C& d);
void AdvanceAITimers(DIVISION_C& d, float dt);
bool HasTorpedoCapability(const DIVISION_C& d);
double GetShipCombatStrength(const DIVISION_C& d, int slot);
void DetachStragglers(DIVISION_C& d);
bool IsHoldingPreEngagement(const DIVISION_C& d);
void LeavePreEngagement(DIVISION_C& d);
void CheckPreEngagement(DIVISION_C& d);
void UpdateEngagedFlag(DIVISION_C& d);
void UpdateHoldFire(DIVISION_C& d);
int DoctrineFromTable(int nation, int kind);
void WriteAILog(DIVISION_C& d, const char* text);

// Missions.
int AssignMissions(int side);
double DivisionDistance(int side, int a, int b);
void UpdateMission(DIVISION_C& d);
void ChooseAttackOrders(DIVISION_C& d, int mission);
bool IsAtUnloadingPoint(const DIVISION_C& d);
void OpenFire(DIVISION_C& d);
void GiveOptimizeGunneryOrders(DIVISION_C& d, int reference);

// Orders.
void ExecuteOrders(DIVISION_C& d);
float GetOutOfDodge(DIVISION_C& d);
void DriveToward(DIVISION_C& d, int side);
bool HasLiveTarget(const DIVISION_C& d);
float TorpedoAttackRange(const DIVISION_C& d);
float NationTorpedoRange(int nation);

// Look-ahead on the scratch divisions.
struct PredictionResult {
    int32_t steps;
    float elapsed;
    float distanceRun;
    uint8_t collision;
    uint8_t collisionWithEnemy;
    uint8_t collisionInTurn;
    uint8_t otherHeadsClockwise;
    uint8_t rangeReached;
    uint8_t otherManoeuvres; // the other ship of the collision is in the normal state and can steer
};
// Look-aheads run since the program started, for the benchmark's counters.
uint64_t PredictionCount();
bool PredictDivisionMove(
    DIVISION_C& d, float time, float distance, float range, int key, float clearance, bool collisionTest);
bool ContinuePrediction(const DIVISION_C& own, const DIVISION_C* target, int slot);
bool IsGoodAttackAngle(const DIVISION_C& own, const DIVISION_C& target, int slot);
bool AvoidCollisions(DIVISION_C& d);
void PlanTurn(DIVISION_C& d, int heading, int strategy);
bool NeedsLongTurn(const DIVISION_C& d, int heading, int& reciprocal, bool reverse);
// SetCourse on a division without the side effects of a real order (plots, smoke rolls).
void TrialCourse(DIVISION_C& d, float heading, bool longWay);

// Gunnery target and station keeping.
bool SelectGunneryTarget(DIVISION_C& d, int referenceDivision);
Ship* FindNearestSeenEnemy(const DIVISION_C& r, int currentIndex, Ship* current);
void ComputeWorkingRange(DIVISION_C& d);
double RangeToTargetDistance(const DIVISION_C& d);
void RangeToTarget(DIVISION_C& d);
float BearingToTargetShip(const DIVISION_C& d);
void CloseOnTarget(DIVISION_C& d);
void KeepGunneryStation(DIVISION_C& d);
Ship* DivisionTargetShip(const DIVISION_C& d);
// Visual range in metres at which the observer can expect to see the target; tests may replace it.
extern double (*visualRangeEstimate)(const Ship& observer, const Ship& target);

// Torpedoes.
bool TATest(DIVISION_C& d);
void UpdateMayUseTorpedoes(DIVISION_C& d);
bool FireTorpedoesOfOpportunity(DIVISION_C& d);
bool FinishTorpedoAttack(DIVISION_C& d);
bool FireTorpedoSpread(DIVISION_C& d, int slot, float* remaining);
// Course that brings the reference point onto the circle of the given range around a point;
// false when no finite course exists.
bool TangentCourse(float fromX, float fromZ, float toX, float toZ, float targetHeading, double range, int& course);
// Fires the ship's mounts that bear on the target (with unfiredOnly, only those
// that have not fired) as one spread; true when torpedoes went into the water.
// *remaining: seconds until the spread reaches the target.
bool FireShipTorpedoes(Ship& ship, Ship& target, bool unfiredOnly, float* remaining);

// Smoke.
void SmokeOn(DIVISION_C& d);
void SmokeOff(DIVISION_C& d);
void ConsiderSmoke(DIVISION_C& d);
void RollSmokeChance(DIVISION_C& d);
bool IsDivisionUnderFire(int side, int division);
