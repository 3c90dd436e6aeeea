#pragma once
// What the ships tell the other machines of a network battle: hits on ships
// the peer commands, the start of sinking, a searchlight going dark, and the
// mounts that fired. The session installs the senders while it serves a
// battle; each may be null.

class Ship;
class Torpedo;

struct ShipNetworkHooks {
    // A shell of this machine hit a ship the peer commands (a row of the shell table).
    void (*shellHit)(int row) = nullptr;
    // A torpedo running on this machine hit a ship.
    void (*torpedoHit)(const Torpedo& torpedo, const Ship& struck) = nullptr;
    // A ship commanded here started sinking.
    void (*startedSinking)(const Ship& ship) = nullptr;
    // A lit searchlight of a ship commanded here went dark (mount 0 to 3).
    void (*searchlightOff)(const Ship& ship, int mount) = nullptr;
};

ShipNetworkHooks& NetworkHooks();

// The fired-mount masks of a network battle: a main turret slot t sets bit t mod 10 + 20, in mask B for
// slots 0 to 9 and mask A for 10 to 19; a secondary mount m of group g sets bit m + 10 for groups 0 and 2 and
// bit m for groups 1 and 3, in mask B for groups 0 and 1 and mask A for 2 and 3.
void MarkMountFired(Ship& ship, bool main, int slotOrGroup, int mount);
