#pragma once
// The saved-game sections of what ships lay and light: the smoke screens
// (each ship's generator and the puffs in the water), the flares and star
// shells, and the lit searchlights.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

class SectionReader;

#pragma pack(push, 1)

struct SmokeShipRecord {
    int32_t side; // -1 for a slot not in use
    int32_t index;
    int32_t reserved; // the generator's reserved field
    uint8_t on;
    uint8_t wasOn;
    uint8_t padding[2];
    float lastDrop[3];
};

struct SmokePuffRecord {
    float position[3];
    uint8_t marker;
    uint8_t padding[3];
    float life;
};

struct FlareRecord {
    float position[3];
    float reserved[6];
    uint8_t launched;
    uint8_t burning;
    uint8_t padding[2];
    int32_t stage;
    float sparkTimer;
    float age;
    int32_t nextSpark;
    int32_t shipIndex;
    int32_t shipSide;
};

struct SearchlightRecord {
    int32_t side;
    int32_t index;
    int32_t targetSide;
    int32_t targetIndex;
    int32_t mount;
    float pitch;
    float yaw;
    float position[3];
};

#pragma pack(pop)

static_assert(sizeof(SmokeShipRecord) == 28);
static_assert(offsetof(SmokeShipRecord, on) == 12);
static_assert(sizeof(SmokePuffRecord) == 20);
static_assert(sizeof(FlareRecord) == 64);
static_assert(offsetof(FlareRecord, launched) == 36);
static_assert(sizeof(SearchlightRecord) == 40);

struct SmokeSection {
    std::vector<SmokeShipRecord> ships;
    std::vector<SmokePuffRecord> puffs;
};

// Smoke screens: 28 generator records, one per ship slot, then the puffs from the list's head (newest first).
bool WriteSmokeSection(FILE* file);
// Reads and checks the section; nothing of the battle is touched.
bool ReadSmokeSection(SectionReader& in, SmokeSection& section);
void ApplySmokeSection(const SmokeSection& section);

// Flares: the count, then one record per burning flare over a ship.
bool WriteFlareSection(FILE* file);
bool ReadFlareSection(SectionReader& in, std::vector<FlareRecord>& flares);
void ApplyFlareSection(const std::vector<FlareRecord>& flares);

// Lit searchlights: the count, then one record per light that is on.
bool WriteSearchlightSection(FILE* file);
bool ReadSearchlightSection(SectionReader& in, std::vector<SearchlightRecord>& lights);
void ApplySearchlightSection(const std::vector<SearchlightRecord>& lights);
