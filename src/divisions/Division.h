#pragma once
// A division: one to ten warships of one side that sail and turn as one body
// under a guide ship. The record holds no pointers (ships are named by their
// index on the side) and is stored in saved games byte for byte, so its
// layout is a file format.

#include "base/Units.h"
#include "platform/Types.h"
#include "ships/Ship.h"

#include <cstddef>
#include <cstdint>

struct PlotCanvas;
struct PlotColours;

class Ship;
struct MasterShip;

constexpr int kTurnLegs = 7;
constexpr int kDivisionSlots = 11;
constexpr int kMaxDivisionShips = 10;

enum DivisionFormation : int32_t { FORMATION_LINE_OF_BEARING = 0, FORMATION_COLUMN = 1, FORMATION_CONVOY = 2 };

struct DivisionSlot {
    float x;
    float y;
    float z;
    float heading;
    float legStartX[kTurnLegs];
    float legStartZ[kTurnLegs];
    float stationOffsetX;
    float stationOffsetZ;
    float targetStation;
    float currentStation;
    int32_t shipIndex;
    int32_t classIndex;
    int32_t masterListIndex;
    float turnStartDistance[kTurnLegs];
    float turnEndDistance[kTurnLegs];
    uint8_t steeringBreakdown[kTurnLegs];
    uint8_t canSteer;
    uint8_t failsTurn;
    uint8_t reserved165[7];
    int32_t activeTurnDirection;
    int32_t turnState;
    int32_t legStatus[kTurnLegs];
};
static_assert(sizeof(DivisionSlot) == 208);
static_assert(offsetof(DivisionSlot, stationOffsetX) == 72);
static_assert(offsetof(DivisionSlot, shipIndex) == 88);
static_assert(offsetof(DivisionSlot, turnStartDistance) == 100);
static_assert(offsetof(DivisionSlot, steeringBreakdown) == 156);
static_assert(offsetof(DivisionSlot, activeTurnDirection) == 172);
static_assert(offsetof(DivisionSlot, legStatus) == 180);

class DIVISION_C {
public:
    DIVISION_C() { Clear(); }
    void Clear();

    // Sets the division up from the side's ships whose division is this number.
    // False when a member is missing from its navy's master ship list.
    bool Init(int sideValue, int numberValue, const char* nameText, int guideShipIndex, int formationCode,
        float heading, float spacingMetres);
    // Row of the member's ship in its navy's master ship list, -1 when it is missing.
    int FindShipInMasterShipList(int shipIndexOnSide) const;
    // The master-list entry of the member in a slot (1..shipCount), null when it has none.
    const MasterShip* MemberMasterEntry(int slot) const;
    void ComputeDivisionKind();
    Ship* GetGuideShip() const;
    void SelectGuideShip();
    float RemoveMember(int slot);

    // Detaches the ship of member slot k into a division of its own; the new number, or -1 when
    // nothing was done or the ship stayed in this division.
    int DetachShipFromDivision(
        int slot, float value, int courseMode, float speed, int leadTurnState, int newMission, int newOrders);

    // Formation stations.
    void ComputeStations(bool reset);
    void ComputeStationOffsets();
    void CloseUpStations();
    void SortMembersForHeading(float heading, int firstSlot);
    void ComputeBearingOfLine();
    void CheckColumnFormation();
    void ReverseFormationIfOpposed();

    // One step of the division; with prediction set it steps a copy for the AI and touches no ship.
    void Update(float dt, bool prediction = false);
    void RefreshSteering();
    void AdvanceStraight();
    void FinishTogetherTurn();
    void AdvanceOnApproach(int slot, int leg);
    void AdvanceOnArc(int slot, int leg);
    void AdvanceAfterTurn(int slot, int leg);
    void SetMemberLegStatus(int slot, int leg, int value) { slots[slot].legStatus[leg] = value; }

    // Turn legs and orders; all act on currentLeg.
    void SetTurnDirection(int direction);
    void SetTurnAngle(float degrees);
    void IncreaseTurnAngle();
    void DecreaseTurnAngle();
    void CancelPlot();
    void SetTurnStrategy(int strategy);
    void ToggleHardTurn();
    void ToggleEvasiveSteering();
    void PlotGetBackInLine(bool reciprocal);
    void SetCourse(float heading, bool longWay);
    void StartTurn();
    void RollTurnFailures();
    // Per cent chance that the member of the slot botches the next turn.
    int TurnFailureChance(int slot) const;
    bool IsTurnLocked() const;
    void PrepareTurnLeg();
    float ComputeTurnRadius() const;
    void ComputeTurnCentre();
    void ComputeLegEnd();
    void ComputeMemberTurnPoints();
    void OpenNextLeg();
    void DropFirstLeg();
    bool CanShipSteer(int slot) const;
    bool CanAnyShipSteer() const;
    bool CanAllShipsSteer() const;

    // Speed.
    void SetOrderedSpeed(float speedMs);
    void UpdateSpeed(float dt);
    float GetAcceleration(float dt) const;
    float GetDeceleration(float dt) const;
    int GetAccelerationGrade() const;

    // A record read from a saved game keeps the invariants the division code indexes by (name, side, number,
    // member count, current leg, member ship indices, strategy, formation, plot ranges, turn radii);
    // false with one diagnostic line naming the first broken one.
    bool CheckRecord() const;
    // The same check writing the fault into why instead of the log, for a reader that reports it itself.
    bool CheckRecord(char* why, size_t whySize) const;

    // Tracks of the members on the tactical map (TurnPlotDrawing.cpp): for each shown member,
    // its way through the running legs and then straight on, minutes long; with project
    // the other side's ships straight on their headings too.
    void DrawTurnPlots(const PlotCanvas& canvas, int minutes, bool project) const;
    void DrawMemberPlot(int slot, float speed, const PlotColours& colours, const PlotCanvas& canvas, int minutes,
        bool otherSide, bool straight) const;
    // 0 not started (or a later leg of a simultaneous turn), 2 the first leg of a running
    // simultaneous turn, -1 past the current leg, else the slot's status of the leg (1 to 3).
    int GetPlotLegStatus(int slot, int leg) const;
    // The record a member follows in a leg: the head's in a column, its own in a simultaneous turn.
    int PlotRecordForMember(int slot, int leg) const;

    // Turn plots.
    void CreateTurnPlots();
    void CreatePlot(int slot, float stepDegrees);
    void RemoveTurnPlots(int leg);
    // Removes the turn plot of the member in the slot from the leg-0 range, if it has one.
    void RemoveShipTurnPlot(int slot);
    void RefreshShipSlots();

    // Work of the division AI (lands with its own issue).
    void ComputeOptGunneryRange();
    bool DivisionNeedsTargets(int fireGroup);
    void DistributeFire(int fireGroup);
    void DistributeFireInGroup(int fireGroup, int groupShips, int firstSlot);

    int GetMemberShipIndex(int i) const { return slots[i + 1].shipIndex; }
    void SetAIControlled(bool on) { aiControlled = on ? 1 : 0; }
    bool IsAIControlled() const { return aiControlled != 0; }
    bool IsEvasiveSteering() const { return evasiveSteering != 0; }
    bool IsFirstLegStarted() const { return legStarted[0] != 0; }
    bool IsLegStarted() const { return legStarted[currentLeg] != 0; }
    float GetMaxSpeed() const { return maxSpeed; }
    float GetCurrentSpeed() const { return currentSpeed; }
    float GetOrderedSpeed() const { return orderedSpeed; }
    bool IsHardTurn() const { return hardTurn[currentLeg] != 0; }
    float GetFormationHeading() const { return formationHeading; }
    float GetFormationHeadingRadians() const { return formationHeading * kPi / 180.0f; }
    int GetFormation() const { return formation; }
    float GetLeadShipHeading() const { return slots[1].heading; }
    float GetOrderedHeading() const { return orderedHeading[currentLeg]; }
    bool IsGetBackInLinePlotted() const { return getBackInLinePlotted != 0; }
    int GetShipCount() const { return shipCount; }
    void ClearShipCount() { shipCount = 0; }
    int GetTurnDirection() const { return turnDirection[currentLeg]; }
    int GetTurnStrategy() const { return turnStrategy; }
    Vec3 GetReferencePosition() const { return Vec3 { slots[0].x, 0.0f, slots[0].z }; }
    void SetReferencePosition(float px, float, float pz)
    {
        slots[0].x = px;
        slots[0].z = pz;
    }
    float GetReferenceHeading() const { return slots[0].heading; }
    float GetReferenceHeadingRadians() const { return slots[0].heading * kPi / 180.0f; }
    int GetCurrentLeg() const { return currentLeg; }

    uint8_t reserved0[4];
    char name[32];
    int32_t side;
    int32_t number;
    int32_t shipCount;
    int32_t guideShip;
    uint8_t slowingReported;
    uint8_t reserved53[3];
    int32_t lowestHandlingClass;
    int32_t lowestAccelerationClass;
    float fullSpeed;
    float maxSpeed;
    float targetSpeed;
    float orderedSpeed;
    float currentSpeed;
    float spacing;
    float formationLength;
    int32_t turnStrategy;
    int32_t turnDirection[kTurnLegs];
    float turnRadius[kTurnLegs];
    float turnCentreX[kTurnLegs];
    float turnCentreZ[kTurnLegs];
    float legEndX[kTurnLegs];
    float legEndZ[kTurnLegs];
    float radiusVectorX[kTurnLegs];
    float radiusVectorZ[kTurnLegs];
    float legProgress[kTurnLegs];
    float arcLength[kTurnLegs];
    float turnAngle[kTurnLegs];
    float legStartHeading[kTurnLegs];
    float orderedHeading[kTurnLegs];
    float formationHeading;
    int32_t formation;
    int32_t firstPlot[kTurnLegs];
    int32_t lastPlot[kTurnLegs];
    uint8_t evasiveSteering;
    uint8_t reserved525[3];
    int32_t currentLeg;
    uint8_t nextLegOpen;
    uint8_t legStarted[kTurnLegs];
    uint8_t getBackInLinePlotted;
    uint8_t hardTurn[kTurnLegs];
    DivisionSlot slots[kDivisionSlots];
    int32_t kind;
    int32_t nation;
    uint8_t aiControlled;
    uint8_t reserved2845[3];
    double stepDistance;
    int32_t plannedMissionDivision;
    int32_t plannedMission;
    int32_t mission;
    int32_t lastMission;
    int32_t orders;
    int32_t lastOrders;
    uint8_t retargetGunnery;
    uint8_t reserved2881[3];
    int32_t gunneryReferenceDivision;
    int32_t targetShip;
    int32_t targetShipSide;
    int32_t previousTargetShip;
    uint8_t reserved2900[4];
    double optGunneryRange;
    double workingRange;
    float strength;
    int32_t doctrine;
    uint8_t torpedoCapable;
    uint8_t mayUseTorpedoes;
    uint8_t reserved2930[2];
    int32_t stationStatus;
    int32_t lastStationStatus;
    uint8_t holdFire;
    uint8_t restationPending;
    uint8_t engaged;
    uint8_t reserved2943;
    uint8_t reservedNight;
    uint8_t stealth;
    uint8_t restationFromScratch;
    uint8_t reserved2947;
    float clearance;
    float reservedAiTimers[2];
    float aiTimers[4];
    uint8_t reserved2976[32];

private:
    // The steps of Update.
    bool IsRemote() const;
    void MoveRemoteMembers(float dt);
    void ReportMemberStatus();
    void RunStraight();
    void MarkTransportsDelivered();
    void RunSimultaneousTurn();
    void DetachMembersFailingTogetherTurn();
    float SwingReferenceOnArc();
    void EndTogetherTurn();
    void BreakDownSteeringAfterHardTurn();
    bool DetachMembersWithJammedRudders();
    void KeepMembersOnReference();
    void RunColumnTurn();
    void AdvanceColumnSlot(int slot);
    void DetachMembersAfterSlotEvents();
    void EndFirstLegWhenAllFinished();
    void RestartAsOneShipDivision();
    void DetachStraggler();
};

static_assert(sizeof(DIVISION_C) == 3008);
static_assert(offsetof(DIVISION_C, name) == 4);
static_assert(offsetof(DIVISION_C, slowingReported) == 52);
static_assert(offsetof(DIVISION_C, turnStrategy) == 92);
static_assert(offsetof(DIVISION_C, orderedHeading) == 432);
static_assert(offsetof(DIVISION_C, formationHeading) == 460);
static_assert(offsetof(DIVISION_C, firstPlot) == 468);
static_assert(offsetof(DIVISION_C, evasiveSteering) == 524);
static_assert(offsetof(DIVISION_C, currentLeg) == 528);
static_assert(offsetof(DIVISION_C, hardTurn) == 541);
static_assert(offsetof(DIVISION_C, slots) == 548);
static_assert(offsetof(DIVISION_C, kind) == 2836);
static_assert(offsetof(DIVISION_C, stepDistance) == 2848);
static_assert(offsetof(DIVISION_C, retargetGunnery) == 2880);
static_assert(offsetof(DIVISION_C, optGunneryRange) == 2904);
static_assert(offsetof(DIVISION_C, strength) == 2920);
static_assert(offsetof(DIVISION_C, stationStatus) == 2932);
static_assert(offsetof(DIVISION_C, holdFire) == 2940);
static_assert(offsetof(DIVISION_C, clearance) == 2948);
static_assert(offsetof(DIVISION_C, aiTimers) == 2960);
static_assert(offsetof(DIVISION_C, reserved2976) == 2976);

// Finds the ship's division and slot on either side and detaches it alone,
// mission and orders kept; after a collision, in an AI division the line
// behind the ship breaks up. The new division's number, or -1.
int DetachShipFromItsDivision(Ship* ship, float value, int courseMode, float speed, bool afterCollision = false);

// Set while the AI steps scratch copies of divisions: no ship is written or detached, no
// message posted and no plot kept. An update in prediction sets it for its own run only.
extern uint8_t predictionMode;
// Set by the collision code around its detach call.

// The live divisions by side and number, and the AI's scratch copies.
extern DIVISION_C divisions[2][kDivisionsPerSide];
extern DIVISION_C scratchDivisions[2][kDivisionsPerSide + 1];

// Direction rule of the next SetCourse or PlotGetBackInLine: 0 clockwise, 1 counter-clockwise, 2 the shorter way.
extern int pendingTurnDirection;
bool IsPredictionMode();
// Empties the divisions' part of the battle: every division of both sides, each side's
// division count, and the turn-plot table, whose plots point at the battle's ships.
void ResetDivisions();
// Posts a division or ship report for a ship of the player's side.
void ReportShipStatus(Ship* ship);

// Saved-game form of a division: the record, then its side and number.
#pragma pack(push, 4)
struct DivisionStateRecord {
    uint8_t division[sizeof(DIVISION_C)];
    int32_t side;
    int32_t number;
};
#pragma pack(pop)
static_assert(sizeof(DivisionStateRecord) == 3016);
