#pragma once
// Battle services of the ship code that land with the ship-behaviour work:
// shells in flight, torpedo spreads and line of sight.
// Until then a battle has no shells or spreads and every line of
// sight is clear.

class ShellTable {
public:
    static void Update(float dt);
    static void Clear();
};

#include "ships/Spread.h"

#include "ships/MessageQueue.h"

void UpdateLineOfSight();
