#pragma once
// A ship in a saved game: packing its lasting state into the fixed record of
// ships/ShipState.h, checking a record read from a file, and rebuilding the
// ship from it.

#include "ships/ShipState.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class SectionReader;
class Ship;
class Turret;

// The status of a torpedo mount or searchlight as a record keeps it, in one
// signed byte: 0 working, -1 destroyed, above 0 seconds of repair left; a
// repair longer than 127 s is kept as 127 s.
int8_t SavedComponentDamage(int32_t status);

// Fills a zeroed record from the ship.
void WriteShipState(const Ship& ship, ShipStateRecord& record);
void WriteMountState(const Ship& ship, const Turret& mount, MountStateRecord& record);

// False (with the fault in why) when a record read from a file holds a side,
// index, class, count, ship number or text that cannot be used.
bool CheckShipStateRecord(const ShipStateRecord& record, char* why, size_t whySize);

// Rebuilds the ship the record names in its slot of the battle's table and
// counts it on its side; the record must have passed CheckShipStateRecord.
// False when the class cannot be set up again.
bool ReadShipState(const ShipStateRecord& record);
void ReadMountState(const MountStateRecord& record, Ship& ship, Turret& mount);

// Sets the ship of a slot up from its class again and puts its model in the scene; null on failure.
Ship* RestoreShip(int side, int index, const char* className, int textureVariant);

// The ships section of a saved game: for side 0 and then side 1, one record for
// each of the side's first n slots, n being the side's ship count.
bool WriteShipSection(FILE* file);
// Reads the given number of records and checks each, and their order; no ship is touched.
bool ReadShipSection(SectionReader& in, int32_t total, std::vector<ShipStateRecord>& ships);
// Rebuilds every ship of the section; false when a class cannot be set up again.
bool ApplyShipSection(const std::vector<ShipStateRecord>& ships);
