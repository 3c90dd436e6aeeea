/*
 * Turns a shell hit into fire on a ship and places the flames on its model. UpdateFires reads the
 * hit from its own ship's shellHit but raises fireCount on the ship passed in, by a percentage
 * roll against the start table. Every second level then goes through StartFireEffect, which fills
 * one free slot of fireEffect.
 */
#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/Ship.h"

namespace {

// Growth and extinguishing per 900 per game second by fire level. Level 10,
// which hits and growth can reach, burns on with the strongest row.
const FireLevelRow kFireTable[11] = { { 0, 0 }, { 1, 2 }, { 2, 2 }, { 4, 4 }, { 7, 6 }, { 11, 8 }, { 16, 10 },
    { 22, 16 }, { 29, 20 }, { 37, 25 }, { 46, 30 } };
const int kFireStartChance[4][2] = { { 1, 20 }, { 1, 5 }, { 1, 10 }, { 1, 10 } };

} // namespace

FireLevelRow FireTableRow(int level)
{
    return kFireTable[TableIndex(level, 11)];
}

int FireStartChance(int kind, bool penetrated)
{
    return kFireStartChance[TableIndex(kind, 4)][penetrated ? 1 : 0];
}

void Ship::UpdateFires(Ship* ship, int kind)
{
    if (!ship || shellHit.overPenetrated)
        return;
    // Taken before the level rises, so that event 104 goes out only for a ship's first fire.
    bool wasBurning = ship->fireCount != 0;
    int roll = (RandomNumber() * 100) / 32768;
    if (roll < FireStartChance(kind, shellHit.penetrated != 0) && ship->fireCount < 10
        && !(Battle().multiplayer && ship->controller == 2)) {
        // The level is still the old one here: the three messages go with the rise to 3, 5 and 7.
        if (ship->side == Battle().playerSide) {
            if (ship->fireCount == 2)
                PostShipMessage(26, ship, 0);
            else if (ship->fireCount == 4)
                PostShipMessage(27, ship, 0);
            else if (ship->fireCount == 6)
                PostShipMessage(28, ship, 0);
        }
        ship->fireCount += 1;
        CombatTrace("fire %d.%d %s level %d", ship->side, ship->index, ship->shortName, ship->fireCount);
        // Levels 1, 3, 5, 7 and 9 each ask for one more visible fire.
        if (ship->fireCount % 2 == 1)
            ship->StartFireEffect();
    }
    if (!wasBurning && ship->fireCount > 0)
        Battle().ReportShipEvent(104, ship, nullptr, 3.0f);
}

void Ship::StartFireEffect()
{
    static const int groups[3] = { 0, 1, 7 };
    // If no shown part is free, the first attempt adds a hull damage decal and the second looks
    // again; after that it gives up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int cg[9], cl[9];
        int n = 0;
        for (int g : groups) {
            for (int l = 0; l < kDamageLetters; ++l) {
                int part = damagePart[g][l];
                if (part >= 0 && lods[0] && part < lods[0]->PartCount() && lods[0]->PartShown(part)
                    && !fireEffect[g][l]) {
                    // The nine entries hold the three groups only while kDamageLetters is at most
                    // 3.
                    cg[n] = g;
                    cl[n] = l;
                    ++n;
                }
            }
        }
        if (n == 0) {
            if (attempt == 0)
                ShowHullDamageDecal(this);
            continue;
        }
        int pick = (RandomNumber() * n) / 32768;
        EXPLOSION* fire = new EXPLOSION();
        fire->Init();
        fire->Start();
        fireEffect[cg[pick]][cl[pick]] = fire;
        if (CanPlayerSeeEvent(nullptr, this))
            Battle().ReportShipEvent(104, this, nullptr, 4.0f);
        return;
    }
}
