#pragma once
// Saved games: a battle in progress written as one stream of fixed records and
// sections, compressed behind a plain 344-byte header and closed by a CRC-32,
// so that it can be resumed exactly. Each section is written, checked and read
// by the subsystem that owns its state; this code puts them in order. Every
// section of a file is checked before any of it is used; a file that breaks a
// limit is refused whole, before the battle is touched.

#include "battle/BattleRecord.h"
#include "ships/Turret.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr int kSavedGameFormat = 41;
constexpr int kSavedGameHeaderText = 80;
constexpr int kSavedGameDescription = 256;

#pragma pack(push, 1)

// The plain head of the file: header text, the two navies, the description.
struct SavedGameHeader {
    char text[kSavedGameHeaderText];
    int32_t navy[2];
    char description[kSavedGameDescription];
};

#pragma pack(pop)

static_assert(sizeof(SavedGameHeader) == 344);

// The main-turret bearings of the last loaded game, by side, ship and slot.
extern float savedTurretBearings[2][14][kMainTurretSlots];

// The whole stream: header, navies, description, then the body. False when a write fails.
bool WriteSavedGame(FILE* file, const char* description);
// Reads a whole stream back; false (with one line naming the fault) and the
// battle untouched when the header, a count, an index or a size is wrong.
bool ReadSavedGame(FILE* file);
// The same over bytes in memory (the stream without the CRC).
bool ReadSavedGameBytes(const uint8_t* data, size_t size);

// Saves the battle as "SavedGames\<name>.tm" (".ctm" in a campaign battle).
// The name is cut at its first dot and must be a plain file name. The file is
// written aside and renamed into place, so a failure keeps the earlier save.
bool SaveGame(const char* name, const char* description);
// Loads "SavedGames\<name>.tm" (".ctm" in a campaign battle); false with the
// battle untouched when the file is damaged, refused or unreadable.
bool LoadGame(const char* name);
// The same for a path of the host or the game's folder (the harness and tests).
bool SaveGameFile(const char* path, const char* description);
bool LoadGameFile(const char* path);
// The path of a saved game for a typed name; empty when the name is not safe.
void SavedGamePath(const char* name, char* path, size_t size);

// The battle state a saved game does not hold, set as loading a game sets it:
// the frame-slot bookkeeping, the shell ring's next row (taken from the rows in
// flight), the line-of-sight table (rebuilt from the present positions and
// smoke), the division AI's clocks, barrel elevations, the hull's pitch and roll
// and sinking motion, damage decals, repairs of torpedo mounts and searchlights
// past what their record keeps, and the divisions past each side's count.
// The loader calls it; a harness that saves and goes on calls it after saving
// so that its run can be compared with one that loads the save.
void ResetStateASaveDoesNotHold();
// Keeps each main turret's bearing for the battle runner's set-up, as a load does.
void KeepTurretBearings();

// A header is of this format: 1; another format number: 0 (the number in *format); no saved game: -1.
int CheckSavedGameHeader(const char* text, int* format);
