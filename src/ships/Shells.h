#pragma once
// Shells in flight: one ring of 2000 records, written by the batteries and
// walked by the battle step until each shell lands. The ring is not searched
// for a free row; the 2001st shell overwrites the oldest record.

#include <cstdint>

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
