/*
 * Holds the single set of network callbacks, shared by all callers, and records fired mounts as
 * bits on the ship.
 */
#include "ships/NetworkHooks.h"

#include "ships/Ship.h"

ShipNetworkHooks& NetworkHooks()
{
    static ShipNetworkHooks hooks;
    return hooks;
}

void MarkMountFired(Ship& ship, bool main, int slotOrGroup, int mount)
{
    int bit = -1;
    bool maskA = false;
    if (main && slotOrGroup >= 0 && slotOrGroup < 20) {
        // Slot 13 gives bit 23 in mask A. Out-of-range input leaves bit at -1 and both masks
        // untouched.
        bit = slotOrGroup % 10 + 20;
        maskA = slotOrGroup >= 10;
    } else if (!main && slotOrGroup >= 0 && slotOrGroup < 4 && mount >= 0 && mount < 10) {
        bit = slotOrGroup % 2 == 0 ? mount + 10 : mount;
        maskA = slotOrGroup >= 2;
    }
    if (bit < 0)
        return;
    (maskA ? ship.firedMountsA : ship.firedMountsB) |= 1u << bit;
}
