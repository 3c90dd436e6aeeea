// Set-up of the division AI, its decision schedule, the side morale test,
// the detachment of badly damaged ships and the Pre-Engagement hold.

#include "divisions/DivisionAI.h"

#include "base/DataTables.h"
#include "divisions/DivisionAIInternal.h"
#include "platform/Files.h"

#include <cstdio>

using namespace divisionai;

// Steers the computer's divisions from battle set-up to each decision. InitDivisionAI lays down
// planned missions, doctrines and morale thresholds, and must run before UpdateDivisionAI, which
// is called with each time step. That step advances timers, tests morale at intervals and, when
// the rounded clock changes, takes one slot of a shuffled schedule. A slot that holds a division
// goes to CheckModesAndOrders, which sheds weak ships, refreshes target and flags, and only then
// deals with the Pre-Engagement hold, mission and orders. Schedule, clock key and thresholds live
// in globals, so they carry over between calls.
int divisionAIDecisionPosition = -1;
DivisionAIScheduleEntry divisionAISchedule[kDivisionAIScheduleSize];
// Holds a shuffled list of indices into divisionAISchedule, so the entries themselves stay in side
// and number order.
int divisionAIScheduleOrder[kDivisionAIScheduleSize];
int divisionAIScheduleLength = 0;
int divisionAILastClockKey = -1;
float divisionAIMoraleClock = 0.0f;
int32_t sideDoctrine[2] = {};
double sideMoraleThreshold[2] = {};

namespace {

// Nothing turns the AI log on; the switch is kept for diagnostics by hand.
uint8_t aiLogSwitch = 0;

// Row is the nation, column the division kind. Higher numbers mean more caution: they raise the
// morale threshold and make damaged ships leave earlier.
const int kDoctrineTable[4][6] = {
    { 1, 1, 1, 2, 3, 0 },
    { 2, 2, 2, 3, 3, 0 },
    { 1, 1, 1, 1, 3, 0 },
    { 2, 2, 3, 3, 3, 3 },
};
const double kDoctrineMoraleTerm[5] = { -0.1, -0.05, 0.0, 0.1, 0.2 };
// First index is the force type, second the battle type. A negative term lets the side take more
// loss before it breaks off.
const double kMissionMoraleTerm[2][5] = {
    { 0.0, 0.05, -0.1, 0.0, -0.2 },
    { 0.0, -0.1, 0.0, 0.1, 0.0 },
};
// Type 5 is worth 0, so such ships weigh on neither side of the morale ratio.
const int kShipValue[6] = { 6, 5, 3, 2, 1, 0 };
// Added to the threshold for each enemy ship out of the normal state, so enemy losses make a side
// hold on longer. Type 5 counts here although its ship value is 0.
const double kEnemyLossTerm[6] = { -0.1, -0.08, -0.05, -0.04, -0.02, -0.03 };
const double kStragglerTerm[5] = { 0.1, 0.05, 0.0, -0.1, -0.2 };

// Indexed directly by DivisionMission, so the order must follow the enum. The last entry is needed
// because MissionCode accepts MISSION_MAX itself.
const char* const kMissionCodes[]
    = { "N", "PE", "E", "D", "C", "DF", "OOG", "TR", "B", "TT", "TU", "LU", "ER", "EC", "MAX" };
const char* const kOrdersCodes[] = { "N", "W", "TD", "TA", "LS", "OG", "CA", "TR", "DT", "LU", "MAX" };

int ShipValue(const Ship* s)
{
    return s->shipType >= 0 && s->shipType < 6 ? kShipValue[s->shipType] : 0;
}

// Doctrine indexes tables of five entries, so a value outside 0 to 4 would read past them.
int ClampDoctrine(int doctrine)
{
    return doctrine < 0 ? 0 : doctrine > 4 ? 4 : doctrine;
}

// Writes what a division will do once the hold ends: plannedMission waits until LeavePreEngagement
// copies it into mission. Where AssignMissions is combined with a loop, it runs first and the loop
// then overrides part of its result.
void SetUpMissions(int side)
{
    BattleContext& w = Battle();
    auto& sideDivisions = divisions[side];
    int forceType = w.forceType[side];
    switch (w.battleType) {
    case 2: // convoy
        if (forceType == 0) {
            int transports = 0;
            for (int n = 0; n < kDivisionsPerSide; ++n) {
                // The first kind 5 division with ships is the one to be covered; a second one
                // would be told to cover it like the rest.
                if (HasShips(sideDivisions[n]) && sideDivisions[n].kind == 5) {
                    transports = n;
                    break;
                }
            }
            for (int n = 0; n < kDivisionsPerSide; ++n) {
                DIVISION_C& d = sideDivisions[n];
                if (!HasShips(d))
                    continue;
                d.mission = MISSION_PRE_ENGAGEMENT;
                if (n == transports) {
                    d.plannedMission = MISSION_BREAK_OFF;
                } else {
                    d.plannedMission = MISSION_COVER;
                    d.plannedMissionDivision = transports;
                }
            }
        } else {
            AssignMissions(side);
        }
        break;
    case 4: // tactical transport
        if (forceType == 0) {
            // One ship with the transport task is enough to make the whole division a carrier.
            auto carries = [&](const DIVISION_C& d) {
                for (int k = 1; k <= d.shipCount; ++k) {
                    if (const Ship* s = MemberShip(d, k); s && s->transportTask == 1)
                        return true;
                }
                return false;
            };
            // Stays -1 when no division carries cargo; all divisions then get the cover mission
            // with -1 as the division to cover. With several carriers, the others cover the first,
            // but each carrier gets the transport mission.
            int cargo = -1;
            for (int n = 0; n < kDivisionsPerSide && cargo < 0; ++n) {
                if (HasShips(sideDivisions[n]) && carries(sideDivisions[n]))
                    cargo = n;
            }
            for (int n = 0; n < kDivisionsPerSide; ++n) {
                DIVISION_C& d = sideDivisions[n];
                if (!HasShips(d))
                    continue;
                d.mission = MISSION_PRE_ENGAGEMENT;
                if (carries(d)) {
                    d.plannedMission = MISSION_TAC_TRANSPORT;
                } else {
                    d.plannedMission = MISSION_COVER;
                    d.plannedMissionDivision = cargo;
                }
            }
        } else {
            AssignMissions(side);
        }
        break;
    case 1: { // bombardment
        int n = AssignMissions(side);
        for (DIVISION_C& d : sideDivisions) {
            if (!HasShips(d))
                continue;
            d.mission = MISSION_PRE_ENGAGEMENT;
            // When AssignMissions returned more than 0, kind 4 divisions keep the plan it gave
            // them; the rest are overridden below.
            if (d.kind == 4 && n > 0)
                continue;
            if (forceType == 0) {
                d.plannedMission = MISSION_BOMBARD;
            } else {
                d.plannedMission = MISSION_DEFEND;
                d.plannedMissionDivision = -1;
            }
        }
        break;
    }
    case 3: // intercept
        if (forceType == 1) {
            int n = AssignMissions(side);
            for (DIVISION_C& d : sideDivisions) {
                if (!HasShips(d))
                    continue;
                d.mission = MISSION_PRE_ENGAGEMENT;
                if (!(d.kind == 4 && n > 0))
                    d.plannedMission = MISSION_EVADING_RUNNING;
                // Only a kind 4 division that kept its assigned plan can still have the cover
                // mission here; it is turned into the evading variant to match the running
                // divisions.
                if (d.plannedMission == MISSION_COVER)
                    d.plannedMission = MISSION_EVADING_COVERING;
            }
        } else {
            AssignMissions(side);
        }
        break;
    default:
        AssignMissions(side);
        break;
    }
}

// Counts ships in use whatever their state, so a ship that is out of action but still in use stays
// in the divisor and pulls the morale ratio down.
double TotalShipValue(int side)
{
    double total = 0.0;
    for (const Ship* s : Battle().ships[side]) {
        if (s && s->inUse)
            total += ShipValue(s);
    }
    return total;
}

} // namespace

const char* MissionCode(int mission)
{
    return mission >= 0 && mission <= MISSION_MAX ? kMissionCodes[mission] : "?";
}

const char* OrdersCode(int orders)
{
    return orders >= 0 && orders <= ORDERS_MAX ? kOrdersCodes[orders] : "?";
}

void WriteAILog(DIVISION_C&, const char*)
{
}

// Unknown nations or kinds get 2, the neutral doctrine: its morale and straggler terms are both 0.
int DoctrineFromTable(int nation, int kind)
{
    if (nation < 0 || nation > 3 || kind < 0 || kind > 5)
        return 2;
    return kDoctrineTable[nation][kind];
}

void ClearAITimers(DIVISION_C& d)
{
    d.reservedAiTimers[0] = d.reservedAiTimers[1] = 0.0f;
    for (float& t : d.aiTimers)
        t = 0.0f;
}

void AdvanceAITimers(DIVISION_C& d, float dt)
{
    d.reservedAiTimers[0] += dt;
    d.reservedAiTimers[1] += dt;
    for (float& t : d.aiTimers)
        t += dt;
}

// At least half of the ships need a working mount that has not fired. One of two is enough, one of
// three is not. An empty member slot counts as a ship without torpedoes, because the divisor is
// shipCount.
bool HasTorpedoCapability(const DIVISION_C& d)
{
    if (d.shipCount <= 0)
        return false;
    int able = 0;
    for (int k = 1; k <= d.shipCount; ++k) {
        const Ship* s = MemberShip(d, k);
        if (!s)
            continue;
        for (const TorpedoMount& m : s->torpedoMounts) {
            if (m.present && m.status != -1 && m.salvosFired == 0) {
                ++able;
                break;
            }
        }
    }
    return static_cast<double>(able) / d.shipCount >= 0.5;
}

// Weighted mean of five remaining shares: main barrels, main rounds, secondary mounts, secondary
// rounds and torpedo mounts. Barrels dominate with a weight of 500. An empty slot gives 0, an
// undamaged and fully stocked ship 1.
double GetShipCombatStrength(const DIVISION_C& d, int slot)
{
    const Ship* s = MemberShip(d, slot);
    if (!s)
        return 0.0;
    const ShipClassData& c = s->ClassData();

    int classBarrels = 0, workingBarrels = 0;
    for (const Turret& t : s->mainTurrets) {
        if (!t.present)
            continue;
        for (const Barrel& b : t.barrels) {
            if (!b.present)
                continue;
            ++classBarrels;
            // A turret out of action takes all its barrels with it, even those that are intact.
            if (t.status != -1 && b.status != -1)
                ++workingBarrels;
        }
    }
    // Barrels that the class data lists but the ship lacks count as lost, since they enlarge only
    // the divisor.
    if (c.mainGunCount > classBarrels)
        classBarrels = c.mainGunCount;
    // A ship without main guns gets a full share, so the heavy weight does not mark it as
    // crippled.
    double p1 = classBarrels > 0 ? static_cast<double>(workingBarrels) / classBarrels : 1.0;

    auto left = [](const Magazine& m) { return m.damage == -1 ? 0 : m.heRounds + m.apRounds + m.comRounds; };
    int classMain = 0;
    for (int i = 0; i < 3; ++i)
        classMain += c.magazineA[i] + c.magazineB[i];
    int mainLeft = left(s->magazineA) + left(s->magazineB);
    double p2 = classMain > 0 ? static_cast<double>(mainLeft) / classMain : 1.0;

    int classSecondary = 0, workingSecondary = 0;
    for (int side = 0; side < kSecondarySides; ++side) {
        classSecondary += c.secondaryMounts[side];
        for (const Turret& t : s->secondaryMounts[side]) {
            if (t.present && t.status != -1)
                ++workingSecondary;
        }
    }
    double p3 = classSecondary > 0 ? static_cast<double>(workingSecondary) / classSecondary : 1.0;

    int classSecondaryRounds = c.secondaryMagazine[0] + c.secondaryMagazine[1] + c.secondaryMagazine[2];
    int secondaryLeft = left(s->secondaryMagazineA);
    double p4 = classSecondaryRounds > 0 ? static_cast<double>(secondaryLeft) / classSecondaryRounds : 1.0;

    int usableMounts = 0;
    for (const TorpedoMount& m : s->torpedoMounts) {
        if (m.present && m.status != -1 && m.salvosFired == 0)
            ++usableMounts;
    }
    double p5 = c.torpedoMountCount > 0 ? static_cast<double>(usableMounts) / c.torpedoMountCount : 0.0;

    double w2 = 0.0;
    // The weight is 100 at full stock and grows as rounds per working barrel fall. With half the
    // rounds left and all else intact it is 200 at a share of 0.5, so the strength is 636 / 736,
    // about 0.86.
    if (workingBarrels > 0 && mainLeft > 0 && classBarrels > 0)
        w2 = (static_cast<double>(classMain) / classBarrels) / (static_cast<double>(mainLeft) / workingBarrels) * 100.0;
    // Stays at 30 when no secondary mount works or no rounds are left. A ship whose class has
    // neither loses nothing by it, as its shares are then 1.
    double w4 = 30.0;
    if (workingSecondary > 0 && secondaryLeft > 0 && classSecondary > 0)
        w4 = (static_cast<double>(classSecondaryRounds) / classSecondary)
            / (static_cast<double>(secondaryLeft) / workingSecondary) * 5.0;
    // The share serves as its own weight, at most about 1 beside 500 for the barrels, so torpedoes
    // hardly move the result. Without usable mounts the term drops out.
    double w5 = usableMounts > 0 ? p5 : 0.0;
    return (500.0 * p1 + w2 * p2 + 30.0 * p3 + w4 * p4 + w5 * p5) / (500.0 + w2 + 30.0 + w4 + w5);
}

// The order matters: doctrines must be rolled for all divisions before the side means are taken,
// and the thresholds are built from those means.
void InitDivisionAI()
{
    BattleContext& w = Battle();
    if (aiLogSwitch)
        platform::RemoveFile("AILog.txt");

    if (Battle().multiplayer) {
        for (int side = 0; side < 2; ++side) {
            for (const Ship* s : w.ships[side]) {
                // Control is set ship by ship, so in a division with mixed controllers the last
                // ship in the list decides.
                if (s && s->inUse && s->division >= 0 && s->division < kDivisionsPerSide)
                    divisions[side][s->division].SetAIControlled(s->controller == 1);
            }
        }
    } else {
        for (DIVISION_C& d : divisions[w.enemySide]) {
            if (HasShips(d))
                d.SetAIControlled(true);
        }
    }

    for (int side = 0; side < 2; ++side)
        SetUpMissions(side);

    for (auto& sideDivisions : divisions) {
        for (DIVISION_C& d : sideDivisions) {
            ClearAITimers(d);
            // Lasts until UpdateEngagedFlag finds mutual contact and clears it.
            if (HasShips(d) && d.nation == 3 && IsNightBattle())
                d.stealth = 1;
        }
    }

    for (auto& sideDivisions : divisions) {
        for (DIVISION_C& d : sideDivisions) {
            if (!HasShips(d))
                continue;
            int doctrine = DoctrineFromTable(d.nation, d.kind);
            int r = Roll();
            // Rolls below 20 raise the doctrine by one, 20 to 29 lower it by one, and the rest
            // leave the table value. The clamp catches a 0 that is lowered.
            if (r < 20)
                doctrine += 1;
            else if (r < 30)
                doctrine -= 1;
            d.doctrine = ClampDoctrine(doctrine);
            d.torpedoCapable = (d.kind == 3 || d.kind == 4) && HasTorpedoCapability(d) ? 1 : 0;
        }
    }

    for (int side = 0; side < 2; ++side) {
        int sum = 0, count = 0;
        for (const DIVISION_C& d : divisions[side]) {
            if (HasShips(d)) {
                sum += d.doctrine;
                ++count;
            }
        }
        // Rounds to the nearest whole doctrine, halves upward: 1 and 2 give 1.5 and so 2. A side
        // without ships gets the neutral 2.
        int doctrine = count > 0 ? static_cast<int>(static_cast<double>(sum) / count + 0.5) : 2;
        sideDoctrine[side] = ClampDoctrine(doctrine);
        int forceType = w.forceType[side] == 1 ? 1 : 0;
        int battleType = w.battleType >= 0 && w.battleType <= 4 ? w.battleType : 0;
        // Example: doctrine 3, force type 0 and battle type 4 give 0.5 + 0.1 - 0.2 = 0.4.
        sideMoraleThreshold[side]
            = 0.5 + kDoctrineMoraleTerm[sideDoctrine[side]] + kMissionMoraleTerm[forceType][battleType];
    }
    divisionAIMoraleClock = 0.0f;
    // A fresh battle decides from its first second, whatever second the last one ended on.
    divisionAILastClockKey = -1;
}

// Gives each listed division exactly one turn per pass, in a new random order each time, so the
// gap between two turns of the same division varies.
void BuildAISchedule()
{
    int entries = 0;
    for (DivisionAIScheduleEntry& e : divisionAISchedule)
        e = { -1, -1 };
    for (int side = 0; side < 2; ++side) {
        for (int n = 0; n < kDivisionsPerSide; ++n) {
            const DIVISION_C& d = divisions[side][n];
            if (!HasShips(d) || !d.IsAIControlled())
                continue;
            if (d.shipCount == 1 && !IsNormal(MemberShip(d, 1)))
                continue;
            divisionAISchedule[entries++] = { side, n };
        }
    }
    // Unfilled slots keep -1 and pass as idle turns. Three divisions by day share 20 slots, so
    // each still decides once in 20 turns instead of once in 3; at night the pass is half as long.
    int minimum = IsNightBattle() ? 10 : 20;
    int slots = entries > minimum ? entries : minimum;
    if (slots > kDivisionAIScheduleSize)
        slots = kDivisionAIScheduleSize;
    int list[kDivisionAIScheduleSize];
    for (int i = 0; i < slots; ++i)
        list[i] = i;
    int left = slots;
    for (int k = 0; k < slots; ++k) {
        // Keeps the product below within int range. With at most kDivisionAIScheduleSize slots the
        // cap does not come into play.
        int m = left > 32767 ? 32767 : left;
        // Scales a random number below 32768 to an index below m: 16384 with 20 left gives 10. The
        // chosen slot is then closed up in the list, so it cannot be drawn twice.
        int j = RandomNumber() * m / 32768;
        divisionAIScheduleOrder[k] = list[j];
        for (int i = j; i < left - 1; ++i)
            list[i] = list[i + 1];
        --left;
    }
    divisionAIScheduleLength = slots;
    divisionAIDecisionPosition = 0;
}

void UpdateDivisionAI(float dt)
{
    BattleContext& w = Battle();
    for (auto& sideDivisions : divisions) {
        for (DIVISION_C& d : sideDivisions) {
            if (HasShips(d) && d.IsAIControlled())
                AdvanceAITimers(d, dt);
        }
    }
    divisionAIMoraleClock += dt;
    // Starts again from 0 instead of carrying the excess over, so the interval is slightly more
    // than 60.
    if (divisionAIMoraleClock > 60.0f) {
        divisionAIMoraleClock = 0.0f;
        CheckSideMorale();
    }
    int key = static_cast<int>(w.elapsedMinutes + 0.5f) * 60 + static_cast<int>(w.seconds + 0.5f);
    // Steps that round to the same clock reading share one decision, and a long step that skips
    // several readings also gets just one. The AI's pace thus follows the battle clock, not the
    // number of calls.
    if (key == divisionAILastClockKey)
        return;
    divisionAILastClockKey = key;
    if (divisionAIDecisionPosition < 0 || divisionAIDecisionPosition >= divisionAIScheduleLength)
        BuildAISchedule();
    int slot = divisionAIScheduleOrder[divisionAIDecisionPosition];
    ++divisionAIDecisionPosition;
    if (slot < 0 || slot >= kDivisionAIScheduleSize)
        return;
    DivisionAIScheduleEntry e = divisionAISchedule[slot];
    // Idle slots hold -1 for side and number and end here without a decision.
    if (e.side >= 0 && e.side < 2 && e.number >= 0 && e.number < kDivisionsPerSide)
        CheckModesAndOrders(divisions[e.side][e.number]);
}

// Contact must be mutual: one of our ships has the enemy ship and that same enemy has our ship.
// One such pair is enough. The flag is only set here, so losing contact later does not clear it.
void UpdateEngagedFlag(DIVISION_C& d)
{
    BattleContext& w = Battle();
    int enemy = 1 - d.side;
    for (int k = 1; k <= d.shipCount; ++k) {
        const Ship* s = MemberShip(d, k);
        if (!s)
            continue;
        for (int i = 0; i < kShipsPerSide; ++i) {
            const Ship* e = w.GetShip(enemy, i);
            if (!e || !e->inUse || s->contactLevel[enemy][i] <= 0)
                continue;
            if (e->contactLevel[d.side][s->index] > 0) {
                d.engaged = 1;
                d.stealth = 0;
                return;
            }
        }
    }
}

// Holding fire is kept only at night and before contact. It reads the engaged flag, so it must
// come after UpdateEngagedFlag to end the hold in the same decision.
void UpdateHoldFire(DIVISION_C& d)
{
    if (d.holdFire && (!IsNightBattle() || d.engaged))
        d.holdFire = 0;
}

void CheckModesAndOrders(DIVISION_C& d)
{
    if (!d.IsAIControlled() || !HasShips(d))
        return;
    DetachStragglers(d);
    // Detaching ships changes the division, so its membership is tested again before it is used.
    if (!HasShips(d))
        return;
    SelectGunneryTarget(d, d.gunneryReferenceDivision);
    UpdateEngagedFlag(d);
    UpdateHoldFire(d);
    UpdateMayUseTorpedoes(d);
    // Once a leg has started, mission and orders stay as they are; target, flags and torpedo
    // permission above are still refreshed.
    if (d.legStarted[0])
        return;
    CheckPreEngagement(d);
    // Leaving the hold may have handed the division to the player, who must not get AI orders.
    if (d.IsAIControlled()) {
        UpdateMission(d);
        ExecuteOrders(d);
    }
}

// Each ship in the normal state adds its value times its combat strength. Example: ships worth 6
// and 3, the first at strength 0.5 and the second out of action, give 3 / 9 = 0.33. A ship in no
// division adds to the total only.
double SideMoraleRatio(int side, double* totalOut)
{
    BattleContext& w = Battle();
    double total = TotalShipValue(side);
    double standing = 0.0;
    for (const Ship* s : w.ships[side]) {
        if (!IsNormal(s))
            continue;
        for (const DIVISION_C& d : divisions[side]) {
            int found = 0;
            for (int k = 1; k <= d.shipCount && k < kDivisionSlots; ++k) {
                if (d.slots[k].shipIndex == s->index) {
                    found = k;
                    break;
                }
            }
            // The slot is needed because GetShipCombatStrength finds a ship by its place in the
            // division, not by its index.
            if (found) {
                standing += ShipValue(s) * GetShipCombatStrength(d, found);
                break;
            }
        }
    }
    if (totalOut)
        *totalOut = total;
    return total > 0.0 ? standing / total : 0.0;
}

void CheckSideMorale()
{
    BattleContext& w = Battle();
    for (int side = 0; side < 2; ++side) {
        double total = 0.0;
        double ratio = SideMoraleRatio(side, &total);
        // Works on a copy, so enemy losses are counted afresh at each check and do not pile up.
        // From 0.5, one lost type 0 and two lost type 3 give 0.5 - 0.1 - 0.08 = 0.32.
        double threshold = sideMoraleThreshold[side];
        for (const Ship* s : w.ships[1 - side]) {
            if (s && s->inUse && s->state != SHIPSTATE_NORMAL && s->shipType >= 0 && s->shipType < 6)
                threshold += kEnemyLossTerm[s->shipType];
        }
        // A side of transports only has no value to lose: 0 / 0 counts as broken.
        bool broken = total <= 0.0 || ratio < threshold;
        if (!broken)
            continue;
        for (DIVISION_C& d : divisions[side]) {
            // This also overrides a Pre-Engagement hold: the planned mission is then not taken up,
            // since LeavePreEngagement copies it only from that state.
            if (HasShips(d))
                d.mission = MISSION_BREAK_OFF;
        }
    }
}

// Sends off ships below the doctrine's limit with a break-off mission, then stores the mean
// strength of those that remain. Slot 1 is not tested, so the division keeps its leader.
void DetachStragglers(DIVISION_C& d)
{
    double strength[kDivisionSlots] = {};
    int count = d.shipCount;
    for (int k = 1; k <= count && k < kDivisionSlots; ++k)
        strength[k] = GetShipCombatStrength(d, k);
    int doctrine = ClampDoctrine(d.doctrine);
    double limit = 0.25 - kStragglerTerm[doctrine];
    // Runs from the rear so that closing the gap after a detachment moves only slots already
    // looked at.
    for (int k = count; k >= 2; --k) {
        if (k >= kDivisionSlots || strength[k] >= limit || !MemberShip(d, k))
            continue;
        float turn = Roll() < 50 ? 5.0f : -5.0f;
        // A negative result means the ship was not detached; its strength then stays in place.
        // Otherwise the array is shifted to keep matching the slots.
        if (d.DetachShipFromDivision(k, turn, 3, -1.0f, 0, MISSION_BREAK_OFF, ORDERS_RUN_AWAY) >= 0) {
            strength[k] = 0.0;
            for (int j = k; j < kDivisionSlots - 1; ++j)
                strength[j] = strength[j + 1];
        }
    }
    double sum = 0.0;
    for (int k = 1; k <= d.shipCount && k < kDivisionSlots; ++k) {
        // Ships below 0.25 add nothing but still count in the divisor: 0.8, 0.6 and 0.2 give 1.4 /
        // 3, about 0.47.
        if (strength[k] >= 0.25)
            sum += strength[k];
    }
    d.strength = d.shipCount > 0 ? static_cast<float>(sum / d.shipCount) : 0.0f;
}

// True also for any other real mission, where there is no hold to leave. Only no mission, or a
// hold with an enemy ship sighted, sends CheckPreEngagement on to LeavePreEngagement.
bool IsHoldingPreEngagement(const DIVISION_C& d)
{
    if (d.mission == MISSION_NONE)
        return false;
    if (d.mission == MISSION_PRE_ENGAGEMENT)
        return !Battle().bEnemyShipSighted[1 - d.side];
    return true;
}

void LeavePreEngagement(DIVISION_C& d)
{
    if (d.mission == MISSION_PRE_ENGAGEMENT) {
        BattleContext& w = Battle();
        // With limited course changes the player takes over here instead of the AI starting the
        // planned mission. In single division mode this applies only to the player's own division;
        // the others go on under the AI.
        if (Battle().limitedCourseChanges && d.side == w.playerSide
            && (!Battle().singleDivisionMode || d.number == Battle().playerDivision)) {
            d.SetAIControlled(false);
        } else {
            d.mission = d.plannedMission;
            d.orders = ORDERS_NONE;
            // AI timers count upward, so this makes the new mission look as if it had already run
            // for 600.
            d.aiTimers[AI_TIMER_MISSION] = 600.0f;
        }
    }
    d.lastMission = d.mission;
}

void CheckPreEngagement(DIVISION_C& d)
{
    if (!IsHoldingPreEngagement(d))
        LeavePreEngagement(d);
}
