#pragma once
// Shells in flight: one ring of 2000 records, written by the batteries and
// walked by the battle step until each shell lands. The ring is not searched
// for a free row; the 2001st shell overwrites the oldest record.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class SectionReader;
class Ship;

constexpr int kShellRecords = 2000;

struct ShellRecord {
    Ship* target = nullptr;
    Ship* shooter = nullptr;
    uint8_t incomingSoundDone = 0;
    float flightTime = 0.0f; // in flight while above 0
    float hitChance = 0.0f; // per cent, fixed at firing
    float rangePercent = 0.0f;
    int32_t ammunition = 0;
    uint8_t gun = 0; // gun-table row, read as a signed byte
    uint8_t secondary = 0;
};

class ShellTable {
public:
    static void Clear();
    static void Add(float flightTime, float rangePercent, float hitChance, Ship* shooter, Ship* target, int ammunition,
        int gun, int secondary);
    // A hit received from the peer: an already-landed record; returns its row.
    static int AddRemoteHit(
        float rangePercent, float hitChance, Ship* shooter, Ship* target, int ammunition, int gun, int secondary);
    static void Update(float dt);
    static void Impact(int row);
    static float GetBeltPenetration(int row, float gunPenetration, int ammunition);
    static float GetDeckPenetration(int row, float gunPenetration, int ammunition);
    // Warning time of the incoming-shell sound by game speed index.
    static float WarningTime(int speedIndex);
    static int InFlight();

    static int32_t next;
    static ShellRecord shells[kShellRecords];
};

#pragma pack(push, 1)
// One row of the ring in a saved game.
struct ShellStateRecord {
    int16_t target;
    int16_t shooter;
    float flightTime; // -1 marks a row not in flight
    float hitChance;
    float rangePercent;
    uint8_t gun;
    uint8_t secondary;
    uint8_t reserved18[2];
    int32_t ammunition;
};
#pragma pack(pop)
static_assert(sizeof(ShellStateRecord) == 24);
static_assert(offsetof(ShellStateRecord, ammunition) == 20);

// The shells in flight as a saved game holds them: every row of the ring, in row order.
struct ShellSection {
    ShellStateRecord rows[kShellRecords];
};

// The saved-game section: the packed length, then the rows packed with zlib.
bool WriteShellSection(FILE* file);
// Reads and checks the section; the ring is not touched.
bool ReadShellSection(SectionReader& in, ShellSection& section);
void ApplyShellSection(const ShellSection& section);
// The ring's next row, which a saved game does not hold: the row after the last in flight.
int InferShellRingNext();
