// The least of detaching that the ship code needs until the division work
// lands with the whole of it: the ship leaves its division into one of its
// own, on the heading the caller asks for. Delete this file when the real
// detach arrives.

#include <cstdio>

#include "core/Game.h"
#include "core/Utilities.h"
#include "divisions/Division.h"
#include "ships/Ship.h"

uint8_t detachAfterCollision = 0;

int DetachShipFromItsDivision(Ship* ship, float value, int courseMode, float)
{
    if (!ship || ship->side < 0 || ship->side > 1)
        return -1;
    GameWorld& w = game.world;
    int side = ship->side;
    for (int number = 0; number < kDivisionsPerSide; ++number) {
        DIVISION_C& d = divisions[side][number];
        for (int m = 0; m < d.shipCount; ++m) {
            if (d.GetMemberShipIndex(m) != ship->index)
                continue;
            float heading = ship->GetHeading();
            if (courseMode == 1)
                heading = value;
            else if (courseMode == 3)
                heading = NormalizeAngleFloat(heading + value);
            ship->SetHeading(heading);
            if (d.shipCount == 1)
                return -1;
            int highest = 0;
            for (int i = 0; i < kShipsPerSide; ++i) {
                const Ship* s = w.GetShip(side, i);
                if (s && s->inUse && s->division > highest)
                    highest = s->division;
            }
            int newNumber = highest + 1;
            if (newNumber >= kDivisionsPerSide) {
                LogError("Cannot detach ship. MAX_DIVISIONS exceeded.", "DetachShipFromDivision");
                return -1;
            }
            w.divisionCount[side] += 1;
            d.RemoveMember(m + 1);
            ship->division = newNumber;
            char name[32];
            snprintf(name, sizeof name, "Div %d", newNumber + 1);
            divisions[side][newNumber].Init(side, newNumber, name, -1, 0, heading, 0.0f);
            return newNumber;
        }
    }
    return -1;
}
