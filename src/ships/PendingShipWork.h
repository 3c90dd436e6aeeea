#pragma once
// Battle services of the ship code that land with the ship-behaviour work:
// torpedo spreads and line of sight.
// Until then a battle has no spreads and every line of
// sight is clear.

#include "ships/Shells.h"

#include "ships/Spread.h"

#include "ships/MessageQueue.h"

void UpdateLineOfSight();
