#pragma once
// Battle services of the ship code that land with the ship-behaviour work:
// shells in flight, torpedo spreads, line of sight and the message queue.
// Until then a battle has no shells, spreads or messages and every line of
// sight is clear.

class ShellTable {
public:
    static void Update(float dt);
    static void Clear();
};

#include "ships/Spread.h"

class MessageQueue {
public:
    // Empties the queue and removes its log file.
    static void Reset();
};

void UpdateLineOfSight();
