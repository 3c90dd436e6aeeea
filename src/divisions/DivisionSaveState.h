#pragma once
// The divisions in a saved game: for each side, its first n divisions (n the
// side's division count), each as its record byte for byte, then its side and
// number.

#include "divisions/Division.h"

#include <cstdio>
#include <vector>

class SectionReader;

struct DivisionSection {
    std::vector<DivisionStateRecord> records[2];
};

bool WriteDivisionSection(FILE* file);
// Reads the counted records and checks each with the division's own strict check; no division is touched.
bool ReadDivisionSection(SectionReader& in, const int32_t (&counts)[2], DivisionSection& section);
void ApplyDivisionSection(const DivisionSection& section);
