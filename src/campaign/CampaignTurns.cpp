/*
 * Plays one campaign turn and then settles it in the fleet records. PlayCampaignBattle either
 * resumes a battle or checks the ship quotas and has one generated, and unless a saved campaign
 * was loaded meanwhile, EndCampaignTurn follows whether or not there was a fight.
 * RecordBattleDamage must have copied the ships' condition into masterShipList before that,
 * because losses, repair days and crew changes are all worked out from the records. Campaign()
 * carries the state the steps share, and battleFought tells the closing step whether there are
 * losses to count.
 */
#include "base/DataTables.h"
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "campaign/BattleGenerator.h"
#include "campaign/Campaign.h"
#include "divisions/TurnPlots.h"
#include "platform/Log.h"
#include "ships/Ship.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

namespace {

const int kQuotaPenalty[4] = { 100, 200, 400, 800 };
// By ship type BB, BC, CA, CL, DD; transports fight too and repair as destroyers do.
const float kTypeRepairFactor[6] = { 1.0f, 1.0f, 0.66f, 0.5f, 0.33f, 0.33f };
// Indexed by repairClass: 0 shortens repairs by a quarter, 2 lengthens them by 40 percent.
const float kClassRepairFactor[3] = { 0.75f, 1.0f, 1.4f };

int PercentRoll()
{
    // Multiplying first matters, since the division is in whole numbers. A RandomNumber() of 0 to
    // 32767 gives 0 to 99, so a test against 8 passes about 8 times in 100 and one against 100
    // passes every time.
    return (RandomNumber() * 100) / 32768;
}

void SetTransportsInCampaign(uint8_t value)
{
    MasterShipTable& own = masterShipList[Campaign().navies[0]];
    for (int i = 0; i < own.count; ++i) {
        if (own.ships[i].type == SHIP_TR)
            own.ships[i].inCampaign = value;
    }
}

// A whole number of victory points from a battle's total; a broken total counts nothing.
int WholePoints(float points)
{
    if (!std::isfinite(points))
        return 0;
    // Converting a float beyond the int range is undefined, hence the clamp before the cast. The
    // fraction is dropped: 12.9 counts as 12.
    return static_cast<int>(std::clamp(points, -1.0e9f, 1.0e9f));
}

// Closes the battle part of a turn whose quotas were met but which has no fight. The navies are
// put back first because SetTransportsInCampaign finds the player's fleet through navies[0]. With
// battleFought at 0, EndCampaignTurn skips the losses, and the run of quota misses ends here too.
void NoBattleThisTurn(CampaignState& cs, const int32_t (&navies)[2])
{
    cs.navies[0] = navies[0];
    cs.navies[1] = navies[1];
    cs.noBattleThisTurn = 1;
    cs.battleFought = 0;
    cs.quotaMisses = 0;
    SetTransportsInCampaign(0);
    CampaignScreens().ShowScreen(3);
}

} // namespace

// Takes the misses before this one: 0 costs 100 points, 1 costs 200, and from 3 on it stays at
// 800.
int QuotaPenalty(int misses)
{
    return kQuotaPenalty[std::clamp(misses, 0, 3)];
}

// Slot 1 is neither reset nor counted, matching CampaignQuotasMet, which doesn't test it.
void CountAvailableShips()
{
    CampaignState& cs = Campaign();
    for (int t : { 0, 2, 3, 4 })
        cs.availableShips[t] = 0;
    const MasterShipTable& own = masterShipList[cs.navies[0]];
    for (int i = 0; i < own.count; ++i) {
        const MasterShip& s = own.ships[i];
        int slot = QuotaSlot(s.type);
        if (s.status == kAvailable && slot >= 0 && slot <= 4 && slot != 1)
            cs.availableShips[slot] += 1;
    }
}

// Relies on the counts CountAvailableShips last left and doesn't recount, so a change of ship
// status needs a new count before this is asked.
bool CampaignQuotasMet()
{
    const CampaignState& cs = Campaign();
    for (int t : { 0, 2, 3, 4 }) {
        if (cs.availableShips[t] < cs.requiredShips[t])
            return false;
    }
    return true;
}

void PlayCampaignBattle()
{
    CampaignState& cs = Campaign();
    // The turn number keeps growing, so a campaign that outlasts its schedule goes on with the
    // last entry.
    const int turn = std::clamp(cs.turn, 0, kScheduleEntries - 1);
    const ScheduleEntry entry = cs.schedule[turn];
    // The player's side in the battle: 0 puts navies[0] on blue, 1 puts it on red. Any sideRole
    // other than 1 counts as 0.
    const int role = entry.sideRole == 1 ? 1 : 0;
    bool run = false;

    // A resumed battle skips quotas and generation and is fought in the world as it stands. The
    // flag is cleared at once so that the next turn generates normally.
    if (cs.resumeBattle) {
        cs.resumeBattle = 0;
        cs.battleFought = 1;
        cs.noBattleThisTurn = 0;
        run = true;
    } else {
        BattleGeneratorSettings& s = GeneratorSettings();
        s.timeOfDay = 2;
        s.date = cs.currentDate;
        s.opponents = 0;
        if (cs.nationIndex == kFantasyNation)
            s.location = cs.fantasyLocation;
        else
            s.location = cs.nationIndex == 0 || cs.nationIndex == 3 ? 1 : 0;
        s.visibility = -1;
        s.airSuperiority = 1;
        s.blueNavy = cs.navies[role];
        s.redNavy = cs.navies[1 - role];
        s.blueForce = 0;
        s.battleType = entry.battleType;
        s.battleSize = entry.battleSize;
        s.blueCrewQuality = s.blueCrewFatigue = s.blueNightTraining = 0;
        s.redCrewQuality = s.redCrewFatigue = s.redNightTraining = 0;
        cs.nightBattle = 0;
        // Kept from before generation, so that every outcome after it can restore the pair.
        const int32_t navies[2] = { cs.navies[0], cs.navies[1] };

        SetTransportsInCampaign(1);
        cs.battleFought = 1;
        cs.noBattleThisTurn = 0;

        // A missed quota costs points and the battle, but the turn still closes below. The count
        // goes up only after the popup, so the screen still sees the number the penalty was taken
        // from. Three misses in a row cost 100 + 200 + 400 = 700 points.
        if (!CampaignQuotasMet()) {
            cs.battleFought = 0;
            cs.victoryPoints -= QuotaPenalty(cs.quotaMisses);
            SetTransportsInCampaign(0);
            CampaignScreens().ShowScreen(7);
            cs.quotaMisses += 1;
        } else {
            GeneratorEnvironment env;
            env.classes = World().shipClasses;
            env.classCount = World().shipClassCount;
            env.campaignActive = true;
            env.scenarioPath = CampaignSettings().scenarioPath;
            if (CampaignSettings().balancingLogOn)
                env.logPath = CampaignSettings().balancingLog;
            // An entry of kNoBattle never reaches the generator; a generator that fails ends the
            // same way.
            if (entry.battleType == kNoBattle || !GenerateBattle(env)) {
                NoBattleThisTurn(cs, navies);
            } else {
                cs.navies[0] = navies[0];
                cs.navies[1] = navies[1];
                // A scenario that does not load is a turn without a battle.
                if (!World().LoadScenario(env.scenarioPath.c_str())) {
                    platform::DebugPrintf(
                        "PlayCampaignBattle() - the generated battle \"%s\" did not load\n", env.scenarioPath.c_str());
                    NoBattleThisTurn(cs, navies);
                } else {
                    World().playerSide = role;
                    World().enemySide = 1 - role;
                    CampaignScreens().RunHuddle();
                    // A campaign loaded from the huddle replaces this turn.
                    if (cs.loadedFromSave)
                        return;
                    FreeTurnPlots();
                    run = true;
                }
            }
        }
    }

    if (run) {
        cs.quotaMisses = 0;
        cs.battleInProgress = 1;
        // Read before the battle runs, so the turn counts as a night action by how the battle
        // began.
        const uint8_t night = World().isNight;
        CampaignScreens().RunBattle();
        // A campaign loaded during the battle ended it: the loaded turn goes on, this one closes nothing.
        if (cs.loadedFromSave)
            return;
        cs.battleInProgress = 0;
        cs.nightBattle = night;
    }
    EndCampaignTurn();
    // Cleared only after the turn is closed, because EndCampaignTurn passes over ships that are
    // not inCampaign.
    SetTransportsInCampaign(0);
}

// Losses come first, so new damage already gets this turn's repair time: a ship needing 20 days
// after a battle in a weekly turn leaves it with 13.
void EndCampaignTurn()
{
    CampaignState& cs = Campaign();
    if (cs.battleFought) {
        ComputeBattleLosses();
        cs.victoryPoints += cs.turnVictoryPoints;
        cs.lossCounter = 0;
    }
    cs.turn += 1;
    const bool weekly = cs.weeklyTurns != 0;
    if (weekly) {
        cs.daysThisTurn = 7;
        cs.currentDate.AddWeeks(1);
    } else {
        // The length is taken before the date moves, so a turn played in January repairs 31 days.
        cs.daysThisTurn = cs.currentDate.DaysInMonth();
        cs.currentDate.AddMonths(1);
    }

    for (int side = 0; side < 2; ++side) {
        MasterShipTable& table = masterShipList[cs.navies[side]];
        for (int i = 0; i < table.count; ++i) {
            MasterShip& s = table.ships[i];
            if (!s.inCampaign)
                continue;
            switch (s.status) {
            case kAvailable:
                s.turnsActive += 1;
                s.turnsIdle = 0;
                break;
            case kInPort:
                s.turnsIdle += 1;
                s.turnsActive = 0;
                break;
            case kRepairing:
                s.repairDays -= cs.daysThisTurn;
                // Days left over are not carried on: 5 days in a weekly turn end at 0, and the
                // ship is available with both turn counters restarted.
                if (s.repairDays <= 0) {
                    s.status = kAvailable;
                    s.repairDays = 0;
                    s.turnsActive = s.turnsIdle = 0;
                } else {
                    s.turnsIdle += 1;
                }
                break;
            case kReinforcement:
                CheckReinforcement(s);
                s.turnsActive = s.turnsIdle = 0;
                break;
            default:
                break;
            }
        }
    }

    // Weekly chances are about a quarter of the monthly ones, as weekly turns come about four
    // times as often. Only nightRise is the same for both.
    const int riseChance = weekly ? 8 : 33;
    const int fallChance = weekly ? 8 : 33;
    const int fatigueRise = weekly ? 13 : 50;
    const int fatigueFall = weekly ? 25 : 100;
    const int nightRise = 25;
    for (int side = 0; side < 2; ++side) {
        const int navy = cs.navies[side];
        MasterShipTable& table = masterShipList[navy];
        // The date has already moved on, so these are the base levels for the coming turn.
        const int baseQuality = CampaignCrewBase(0, navy, cs.currentDate);
        const int baseNight = CampaignCrewBase(2, navy, cs.currentDate);
        for (int i = 0; i < table.count; ++i) {
            MasterShip& s = table.ships[i];
            if (!s.inCampaign)
                continue;
            // Battle experience lifts a crew at most one level above its navy's base: a base of 3
            // gives a cap of 4.
            const int qualityCap = std::clamp(baseQuality + 1, 2, 5);
            bool raised = false;
            if (s.inLastBattle && PercentRoll() < riseChance) {
                s.crewQuality = std::clamp(s.crewQuality + 1, 2, qualityCap);
                raised = true;
            }
            // A second chance for active ships, taken only if the battle roll brought no rise, so
            // a crew gains one level at most. In a monthly turn, both rolls together give about 33
            // + 67 * 0.33 = 55 percent. The navy's cap doesn't apply here.
            if (s.turnsActive > 0 && !raised && PercentRoll() < riseChance)
                s.crewQuality = std::clamp(s.crewQuality + 1, 2, 5);
            if (s.turnsIdle > 0 && PercentRoll() < fallChance)
                s.crewQuality = std::clamp(s.crewQuality - 1, 2, 5);
            // A ship marked as having fought can only tire, even if it now lies under repair. An
            // available ship without that mark keeps its fatigue.
            if (s.inLastBattle) {
                if (PercentRoll() < fatigueRise)
                    s.crewFatigue = std::clamp(s.crewFatigue + 1, 2, 5);
            } else if (s.status == kInPort || s.status == kRepairing) {
                if (PercentRoll() < fatigueFall)
                    s.crewFatigue = std::clamp(s.crewFatigue - 1, 2, 5);
            }
            if (s.inLastBattle && cs.nightBattle) {
                const int nightCap = std::clamp(baseNight + 2, 2, 5);
                if (PercentRoll() < nightRise)
                    s.nightTraining = std::clamp(s.nightTraining + 1, 2, nightCap);
            }
        }
    }

    // Rests the computer's worn-out ships, which the player does for his own fleet by other means.
    // Fatigue falls one level at a time, so a ship sent in at 5 passes through 4 and is released
    // there.
    MasterShipTable& enemy = masterShipList[cs.navies[1]];
    for (int i = 0; i < enemy.count; ++i) {
        MasterShip& s = enemy.ships[i];
        if (!s.inCampaign)
            continue;
        if (s.status == kAvailable && s.crewFatigue == 5) {
            s.status = kInPort;
            s.turnsActive = s.turnsIdle = 0;
        } else if (s.status == kInPort && s.crewFatigue == 4) {
            s.status = kAvailable;
            s.turnsActive = s.turnsIdle = 0;
        }
    }
}

// Carries the condition of the ships in the world over to their campaign records, matched by name,
// and marks who took part.
void RecordBattleDamage()
{
    CampaignState& cs = Campaign();
    // After a load during the battle the records are the save's, not this battle's.
    if (!cs.campaignActive || cs.loadedFromSave)
        return;
    for (int side = 0; side < 2; ++side) {
        MasterShipTable& table = masterShipList[cs.navies[side]];
        for (int i = 0; i < table.count; ++i)
            table.ships[i].inLastBattle = 0;
    }
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* ship = w.ships[side][i];
            if (!ship)
                continue;
            // The fleet is chosen by the ship's nation, not by its side, since the player's navy
            // may be on either side.
            MasterShipTable& table = masterShipList[ship->nation == cs.navies[0] ? cs.navies[0] : cs.navies[1]];
            for (int k = 0; k < table.count; ++k) {
                MasterShip& record = table.ships[k];
                // Case is ignored, and the length limit keeps the comparison inside a name that
                // fills its whole field. The first match takes the damage.
                if (strncasecmp(record.name, ship->name, sizeof record.name) != 0)
                    continue;
                record.inLastBattle = 1;
                record.hitPoints = ship->structure;
                record.floatPoints = ship->flotation;
                record.battleState = ship->state;
                break;
            }
        }
    }
}

void ComputeBattleLosses()
{
    CampaignState& cs = Campaign();
    cs.turnVictoryPoints = 0;
    for (int side = 0; side < 2; ++side) {
        MasterShipTable& table = masterShipList[cs.navies[side]];
        for (int i = 0; i < table.count; ++i) {
            if (table.ships[i].inLastBattle)
                ComputeRepairTime(table.ships[i]);
        }
    }
    // Each total is held to a thousand million, so the difference stays within an int.
    cs.turnVictoryPoints += WholePoints(World().playerVictoryPoints) - WholePoints(World().enemyVictoryPoints);
}

// Turns the recorded condition into a status and repair days. A sunk ship is settled before its
// class is looked up, and an undamaged one keeps its status.
void ComputeRepairTime(MasterShip& ship)
{
    const CampaignState& cs = Campaign();
    ship.reserved196 = 0;
    if (ship.battleState == SHIPSTATE_SUNK) {
        ship.status = kSunk;
        return;
    }
    const GameWorld& w = World();
    if (ship.classIndex < 0 || ship.classIndex >= w.shipClassCount) {
        platform::DebugPrintf("ComputeRepairTime() - \"%.19s\" has no class; its damage is not assessed\n", ship.name);
        return;
    }
    const ShipClassData& cls = w.shipClasses[ship.classIndex];
    if (ship.hitPoints == cls.hitPoints && ship.floatPoints == cls.floatPoints)
        return;
    // A class value of zero or less is replaced by 1 to avoid dividing by zero. A condition that
    // is not finite counts as 0, which is full damage.
    const float maxHit = cls.hitPoints > 0.0f ? cls.hitPoints : 1.0f;
    const float maxFloat = cls.floatPoints > 0.0f ? cls.floatPoints : 1.0f;
    const float hit = std::isfinite(ship.hitPoints) ? ship.hitPoints : 0.0f;
    const float flt = std::isfinite(ship.floatPoints) ? ship.floatPoints : 0.0f;
    ship.hitDamagePercent = 100.0f - hit / maxHit * 100.0f;
    ship.floatDamagePercent = 100.0f - flt / maxFloat * 100.0f;
    const int type = std::clamp(static_cast<int>(ship.type), 0, 5);
    // Damage is squared, so heavy damage costs far more than light. With 50 percent hit and 20
    // percent flotation damage, 2500 / 25 + 400 / 20 = 120 days; a CA at repairClass 1 takes 120 *
    // 0.66 = 79.2, stored as 79.
    const float days = (ship.hitDamagePercent * ship.hitDamagePercent / 25.0f
                           + ship.floatDamagePercent * ship.floatDamagePercent / 20.0f)
        * kTypeRepairFactor[type] * kClassRepairFactor[std::clamp(cs.repairClass, 0, 2)];
    ship.repairDays = static_cast<int>(days);
    ship.status = kRepairing;
}
