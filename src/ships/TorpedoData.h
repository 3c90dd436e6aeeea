#pragma once
// The torpedo table: the 13 torpedo types with their runs and warheads.

#include <cstdint>
#include <cstdio>

constexpr int kMaxTorpedoTypes = 13;

struct TorpedoData {
    char displayName[32];
    char typeKey[32];
    float warhead;
    float range[3]; // yards per speed setting; -1 when the setting does not exist
    float speed[3]; // knots per speed setting
    float reserved[3];
    char note[32];
};

// Fills up to 13 rows from "Data\Torps.txt"; rows read, or -1 when the file is missing.
int LoadTorpedoTable(TorpedoData* table);
int ReadTorpedoTable(FILE* file, TorpedoData* table, const char* path);
// First row (of count) whose type key equals the key ignoring case; -1 when none.
int FindTorpedoType(const TorpedoData* table, int count, const char* key);
