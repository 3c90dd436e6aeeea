#pragma once
// Battles of a chosen size for the benchmark, by day or by night: the ships of
// a shipped scenario (with all their class fields) dealt out to two sides of
// up to 14 in columns of four, steaming toward each other.

#include <string>

// Writes the scenario text for `ships` ships (2 to 28, half a side) built from the ship records of
// `source`, a scenario file on disk. Empty when the source cannot be read or has no ships of a side.
std::string MakeBenchScenario(const std::string& source, int ships, bool night);
