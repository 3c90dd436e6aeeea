#pragma once
// The torpedo trace of the battle harness: salvos, hits, duds, flotation lost
// and spread lifetimes as they happen, and the explicit fire order for runs
// in which no one else fires torpedoes.

// Prints every torpedo event from now on.
void StartTorpedoTrace();
// One spread per ship of every mount that can reach the nearest normal enemy.
void OrderTorpedoFire();
