/*
 * Advances one ship's repairs and its fire by one pass. Ship::DamageControl first works out a
 * random step from nation, side and difficulty, then takes it off the repair countdowns, passes
 * the state of the electrics on to the systems that need power, and finally lets the fire shrink,
 * grow and burn. Damage control's own countdown comes first, and while it is above 0 the rest of
 * the pass is skipped, fire included.
 */
#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/Crew.h"
#include "ships/Ship.h"

namespace {

// Row 0 is the player's side, row 1 the other; columns are the difficulty. A factor below 1 speeds
// repairs up, one above 1 slows them.
const float kRepairSpeed[2][4] = { { 0.7f, 1.0f, 1.0f, 1.0f }, { 1.3f, 1.0f, 1.0f, 0.9f } };

// A countdown above 0 falls by the step; 0 and -1 (lost for good) stay.
void RunDown(int32_t& countdown, int step)
{
    if (countdown > 0)
        countdown = countdown - step < 0 ? 0 : countdown - step;
}

} // namespace

float RepairSpeedFactor(bool playerSide, int difficulty)
{
    return kRepairSpeed[playerSide ? 0 : 1][TableIndex(difficulty, 4)];
}

void Ship::DamageControl()
{
    int step = 1;
    if (Battle().nationalCharacteristics) {
        if (nation == 0 && RandomNumber() % 100 < 30)
            step = 2;
        if (nation == 3 && RandomNumber() % 100 < 30)
            step = 0;
    }
    float f = RepairSpeedFactor(side == Battle().playerSide, Battle().difficulty);
    // In double, as the table's floats give 69 for 0.7 and 129 for 1.3.
    int q = static_cast<int>(static_cast<double>(f) * 100.0);
    // 0.7 gives q = 69 and so 31 chances in 100 of an extra step; 1.3 gives 129 and 29 chances of
    // losing one. A factor of 1 still draws a number but changes nothing.
    if (f < 1.0f) {
        if (RandomNumber() % 100 < 100 - q)
            step += 1;
    } else if (step > 0) {
        if (RandomNumber() % 100 < q - 100)
            step -= 1;
    }

    RunDown(damageControlDamage, step);
    if (damageControlDamage > 0)
        return;

    RunDown(propulsionDamage, step);
    RunDown(steeringDamage, step);
    RunDown(radarDamage, step);
    RunDown(bridgeDamage, step);
    for (SearchLight& light : searchlights)
        RunDown(light.status, step);

    RunDown(electricalDamage, step);
    // The flags follow the countdown both ways, so power returns in the pass that brings it to 0.
    // At -1 they stay as they are.
    if (electricalDamage >= 0) {
        uint8_t lost = electricalDamage > 0 ? 1 : 0;
        radarRepairing = lost;
        for (SearchLight& light : searchlights)
            light.powerLost = lost;
        for (TorpedoMount& mount : torpedoMounts)
            mount.powerLost = lost;
        for (Turret& turret : mainTurrets) {
            if (turret.present)
                turret.powerLost = lost;
        }
    }

    if (fireCount > 0) {
        int e = FireTableRow(fireCount).extinguishing;
        // The modifiers compound in integers: 20 with a veteran crew (+10) becomes 22, and if
        // tired (-20) then 18. The floor of 1 leaves even the worst crew a chance.
        e = e + e * CrewQualityModifier(crewQuality) / 100;
        e = e + e * CrewFatigueModifier(crewFatigue) / 100;
        if (e < 1)
            e = 1;
        if (RandomNumber() % 900 < e) {
            fireCount -= 1;
            CombatTrace("fire %d.%d %s level %d", side, index, shortName, fireCount);
            if (fireCount == 0)
                RemoveFireEffects();
        }
    }
    // Tested again because the fire may just have gone out; growth uses the level after that
    // change.
    if (fireCount > 0) {
        int g = FireTableRow(fireCount).growth;
        if (Battle().nationalCharacteristics) {
            if (nation == 0)
                g /= 2;
            else if (nation == 3)
                g *= 2;
        }
        if (g < 1)
            g = 1;
        // The level stops at 10.
        if (RandomNumber() % 900 < g && fireCount < 10) {
            fireCount += 1;
            CombatTrace("fire %d.%d %s level %d", side, index, shortName, fireCount);
        }
        // In about one pass out of four the fire costs its level in structure. When that falls
        // below 0, flotation loses the full level too.
        if (RandomNumber() % 4 == 0) {
            structure -= static_cast<float>(fireCount);
            if (structure < 0.0f) {
                flotation -= static_cast<float>(fireCount);
                structure = 0.0f;
                if (flotation < 0.0f)
                    flotation = 0.0f;
            }
            UpdateHullDamageDecals(this);
        }
    }
}
