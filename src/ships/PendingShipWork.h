#pragma once
// Battle services of the ship code that land with the ship-behaviour work:
// torpedo spreads, line of sight and the message queue.
// Until then a battle has no spreads or messages and every line of
// sight is clear.

#include "ships/Shells.h"

class Spread {
public:
    static void UpdateAll(float dt);
    static void DestroyAll();
};

class MessageQueue {
public:
    // Empties the queue and removes its log file.
    static void Reset();
};

void UpdateLineOfSight();
