/*
 * Moves both sides' divisions between the live divisions table and a saved game as raw byte
 * images, each tagged with its side and number. Writing goes straight from the table to the file.
 * Loading takes two steps: the records are first read and checked in a DivisionSection, and only
 * then copied over the live divisions. The copying step checks nothing itself, so it must be given
 * only a section whose read returned true.
 */
#include "divisions/DivisionSaveState.h"

#include "base/SavedSections.h"
#include "ships/BattleContext.h"

#include <cstring>

bool WriteDivisionSection(FILE* file)
{
    const BattleContext& w = Battle();
    bool ok = true;
    for (int side = 0; side < 2; ++side) {
        // The second bound keeps the loop inside the table even if the count is larger.
        for (int d = 0; d < w.divisionCount[side] && d < kDivisionsPerSide; ++d) {
            DivisionStateRecord record;
            memcpy(record.division, static_cast<const void*>(&divisions[side][d]), sizeof record.division);
            record.side = side;
            record.number = d;
            // After a failed write the short circuit skips all later ones, and the result stays
            // false.
            ok = ok && PutBytes(file, &record, sizeof record);
        }
    }
    return ok;
}

bool ReadDivisionSection(SectionReader& in, const int32_t (&counts)[2], DivisionSection& section)
{
    for (int side = 0; side < 2; ++side) {
        if (counts[side] < 0 || counts[side] > kDivisionsPerSide)
            return in.Refuse("a division count is out of range");
        // Refuses a repeated number, since two records for one division would overwrite each other
        // when applied.
        bool seen[kDivisionsPerSide] = {};
        section.records[side].resize(static_cast<size_t>(counts[side]));
        for (DivisionStateRecord& r : section.records[side]) {
            if (!in.Take(&r, sizeof r))
                return in.Refuse("the division records are cut short");
            if (r.side != side || r.number < 0 || r.number >= kDivisionsPerSide || seen[r.number])
                return in.Refuse("a division record names the wrong side or number");
            seen[r.number] = true;
            // The record is the division byte for byte, so the division's own strict check decides.
            DIVISION_C d;
            memcpy(static_cast<void*>(&d), r.division, sizeof d);
            char why[96];
            if (!d.CheckRecord(why, sizeof why))
                return in.Refuse("division %d of side %d: %s", r.number, side, why);
        }
    }
    return true;
}

void ApplyDivisionSection(const DivisionSection& section)
{
    for (int side = 0; side < 2; ++side) {
        for (const DivisionStateRecord& r : section.records[side])
            memcpy(static_cast<void*>(&divisions[side][r.number]), r.division, sizeof(DIVISION_C));
    }
}
