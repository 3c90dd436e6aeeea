#pragma once
// Battle services of the ship code that land with the ship-behaviour work:
// torpedo spreads and line of sight.
// Until then a battle has no spreads and every line of
// sight is clear.

#include "ships/Shells.h"

class Spread {
public:
    static void UpdateAll(float dt);
    static void DestroyAll();
};

#include "ships/MessageQueue.h"

void UpdateLineOfSight();
