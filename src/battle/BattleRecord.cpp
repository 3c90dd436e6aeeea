/*
 * Moves the battle's settings, clock and texts between the live battle and one fixed block of a
 * saved game. Saving runs FillBattleRecord(), which copies every shared field through
 * VisitBattleRecord(), and writes the block. Loading takes the block from the reader, and
 * CheckBattleRecord() tests it before anything is applied. ApplyBattleRecord() later runs the same
 * field list the other way and rebuilds the description lines. It tests nothing itself, so it must
 * be given only a record that ReadBattleRecordSection() accepted.
 */
#include "battle/BattleRecord.h"

#include "base/SaneReals.h"
#include "base/SavedSections.h"
#include "battle/GameWorld.h"
#include "battle/Replay.h"
#include "battle/ServiceStandIns.h"
#include "divisions/DivisionAI.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// Searches only the field's own bytes, so a text without an end is not read past its array.
bool Terminated(const char* text, size_t size)
{
    return memchr(text, '\0', size) != nullptr;
}

bool Finite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        if (!std::isfinite(values[i]))
            return false;
    }
    return true;
}

bool InRange(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi;
}

// Stops at the first field that fails and returns the false from Refuse(), so the tests' order
// decides which message is kept.
bool CheckBattleRecord(SectionReader& in, const BattleStateRecord& r)
{
    if (!InRange(r.hours, 0, 23) || !InRange(r.minutes, 0, 59) || !InRange(r.day, 0, 31) || !InRange(r.month, 0, 11)
        || !InRange(r.startHour, 0, 23) || !InRange(r.startMinute, 0, 59) || !InRange(r.sunriseHour, 0, 23)
        || !InRange(r.sunsetHour, 0, 23) || !InRange(r.sunriseMinute, 0, 59) || !InRange(r.sunsetMinute, 0, 59)
        || !InRange(r.year, 1900, 2100))
        return in.Refuse("the battle clock is out of range");
    // Gathered into one array because AreSaneReals() takes a run of floats and these fields do not
    // lie together. The range tests alone would let not-a-number through: it is neither below 0
    // nor above 61.
    float clock[] = { r.seconds, r.lastSecond, r.gameLength, r.elapsedMinutes, r.extensionUsed };
    if (!AreSaneReals(clock, 5, kMaxSaneSeconds) || r.seconds < 0.0f || r.seconds > 61.0f || r.lastSecond < 0.0f
        || r.lastSecond > 61.0f)
        return in.Refuse("the battle clock is not a time");
    if (!InRange(r.totalShips, 0, 2 * kShipsPerSide))
        return in.Refuse("the ship count is out of range");
    for (int s = 0; s < 2; ++s) {
        // A count may equal the limit, whereas the selected ship and division further down are
        // indices and must stay one below theirs.
        if (!InRange(r.divisionCount[s], 0, kDivisionsPerSide))
            return in.Refuse("a division count is out of range");
        if (!InRange(r.sideNavy[s], -1, 3))
            return in.Refuse("a navy is out of range");
        // Tested directly because the thresholds are doubles and Finite() takes floats.
        if (!std::isfinite(r.moraleThreshold[s]))
            return in.Refuse("a morale threshold is not a number");
    }
    // The enemy must be exactly the other side: player side 0 requires enemy side 1, and two equal
    // sides are refused.
    if (!InRange(r.playerSide, 0, 1) || r.enemySide != 1 - r.playerSide)
        return in.Refuse("the sides are out of range");
    if (!InRange(r.selectedShip, 0, kShipsPerSide - 1) || !InRange(r.playerDivision, 0, kDivisionsPerSide - 1))
        return in.Refuse("the selected ship or division is out of range");
    if (!InRange(r.difficulty, 0, 3) || !InRange(r.divisionTextureVariant, 0, 8) || !InRange(r.skyLevelWanted, 0, 3)
        || !InRange(r.skyLevelApplied, 0, 3))
        return in.Refuse("a setting is out of range");
    // The camera panel shows two states per tag mode; a larger one runs past its bitmaps.
    if (!InRange(r.dataTagMode, 0, 2))
        return in.Refuse("the tag mode is out of range");
    for (int32_t t : r.divisionTextures) {
        if (!InRange(t, 0, 8))
            return in.Refuse("a division texture is out of range");
    }
    if (!InRange(r.descriptionLineCount, 0, 10))
        return in.Refuse("the description line count is out of range");
    for (const auto& side : r.visibleToPlayer) {
        for (int32_t level : side) {
            if (!InRange(level, 0, 4))
                return in.Refuse("a contact level is out of range");
        }
    }
    // SplitDescription() later runs strchr and strlen over the description, which need the
    // terminating zero this test establishes.
    bool texts = Terminated(r.title, sizeof r.title) && Terminated(r.victoryPointMods, sizeof r.victoryPointMods)
        && Terminated(r.location, sizeof r.location) && Terminated(r.description, sizeof r.description);
    for (int s = 0; s < 2; ++s) {
        texts = texts && Terminated(r.victoryConditions[s], 512) && Terminated(r.briefings[s], 512);
    }
    for (const auto& line : r.descriptionLines)
        texts = texts && Terminated(line, sizeof line);
    if (!texts)
        return in.Refuse("a text is not terminated");
    // Two centres of three coordinates and two sizes, eight values in all, tested against one
    // limit for distances.
    float boxes[]
        = { r.targetBoxCentre[0][0], r.targetBoxCentre[0][1], r.targetBoxCentre[0][2], r.targetBoxCentre[1][0],
              r.targetBoxCentre[1][1], r.targetBoxCentre[1][2], r.targetBoxSize[0], r.targetBoxSize[1] };
    if (!AreSaneReals(boxes, sizeof boxes / sizeof boxes[0], kMaxSaneMetres))
        return in.Refuse("a target box is not a sane number");
    if (!AreSaneReals(r.disengageHeading, 2, kMaxSaneDegrees))
        return in.Refuse("a disengage heading is not a sane number");
    // These factors need only be finite; no bound is set on their size.
    if (!Finite(r.victoryMods, 2))
        return in.Refuse("a victory-point factor is not a number");
    return true;
}

// The description lines again from the whole description: split at line feeds, ten at most.
void SplitDescription(GameWorld& w)
{
    // Clearing first gives every line its terminating zero, since the copy below brings none, and
    // empties the lines the text does not reach.
    memset(w.descriptionLines, 0, sizeof w.descriptionLines);
    const char* p = w.description;
    for (int line = 0; line < kDescriptionLines && *p; ++line) {
        const char* end = strchr(p, '\n');
        size_t length = end ? static_cast<size_t>(end - p) : strlen(p);
        // Keeps at most one byte less than the line holds, so a zero remains at the end. p still
        // moves on by the full length, so the cut-off rest is dropped and does not spill into the
        // next line.
        size_t kept = length < kScenarioTextSize - 1 ? length : kScenarioTextSize - 1;
        memcpy(w.descriptionLines[line], p, kept);
        p += length;
        // Steps over one line feed only, so empty lines survive: a text of a, two line feeds and b
        // becomes a, an empty line, b.
        if (*p == '\n')
            ++p;
    }
}

// One field's copy between the record and the battle: numbers as they are, arrays element by element (a
// text whole, bytes past its end included, as the battle holds it), a point as its three coordinates.
template <class To, class From>
requires std::is_arithmetic_v<To> && std::is_arithmetic_v<From>
void Copy(To& to, const From& from)
{
    // The cast lets a field have one arithmetic type in the record and another in the battle; a
    // value must fit both to survive the round trip.
    to = static_cast<To>(from);
}

void Copy(float (&to)[3], const Vec3& from)
{
    to[0] = from.x;
    to[1] = from.y;
    to[2] = from.z;
}

void Copy(Vec3& to, const float (&from)[3])
{
    to = { from[0], from[1], from[2] };
}

// Both arrays must have the same length N, or the call does not compile. Nested arrays recurse: a
// 2 by 14 table goes row by row, then number by number, and an array of points ends in the Vec3
// overloads. The overload for plain numbers must stay above this template, because the call in the
// loop finds only what is declared before it.
template <class To, class From, size_t N> void Copy(To (&to)[N], const From (&from)[N])
{
    for (size_t i = 0; i < N; ++i)
        Copy(to[i], from[i]);
}

// Every field the record shares with the battle, in the record's order, each with the battle's value it keeps.
// Saving and loading both run through this one list, so neither can keep a field the other loses. Outside it
// are the reserved bytes, the total ship count (written from the ship counts; a load counts the ship records
// instead) and the description lines (written as they stand; a load makes them again from the description).
template <class Record, class Field> void VisitBattleRecord(Record& r, GameWorld& w, Field&& field)
{
    // This field, the doctrine and the morale thresholds live in globals outside GameWorld, so
    // replacing the world object alone would not carry them.
    field(r.replayRecording, replayRecording);
    field(r.isDay, w.isDay);
    field(r.isNight, w.isNight);
    field(r.hours, w.hours);
    field(r.minutes, w.minutes);
    field(r.day, w.day);
    field(r.seconds, w.seconds);
    field(r.lastSecond, w.lastSecond);
    field(r.startHour, w.startHour);
    field(r.startMinute, w.startMinute);
    field(r.divisionCount, w.divisionCount);
    field(r.month, w.month);
    field(r.year, w.year);
    field(r.seaState, w.seaState);
    field(r.sunriseHour, w.sunriseHour);
    field(r.sunsetHour, w.sunsetHour);
    field(r.sunriseMinute, w.sunriseMinute);
    field(r.sunsetMinute, w.sunsetMinute);
    field(r.windSpeed, w.windSpeed);
    field(r.windDirection, w.windDirection);
    field(r.visibility, w.visibility);
    field(r.radarConditions, w.radarConditions);
    field(r.gameLength, w.gameLength);
    field(r.elapsedMinutes, w.elapsedMinutes);
    field(r.extensionUsed, w.extensionUsed);
    field(r.rain, w.rain);
    field(r.playerFlags, w.playerFlags);
    field(r.doctrine, sideDoctrine);
    field(r.moraleThreshold, sideMoraleThreshold);
    field(r.skyLevelWanted, w.skyLevelWanted);
    field(r.skyLevelApplied, w.skyLevelApplied);
    field(r.playerSide, w.playerSide);
    field(r.enemySide, w.enemySide);
    field(r.mapShown, w.mapShown);
    // The two names differ, but this pair is one value: the record's mapModeSwitch is the battle's
    // viewLocked.
    field(r.mapModeSwitch, w.viewLocked);
    field(r.title, w.title);
    field(r.visibleToPlayer, w.visibleToPlayer);
    field(r.victoryConditions, w.victoryConditions);
    field(r.victoryPointMods, w.victoryPointMods);
    field(r.victoryMods, w.victoryMods);
    field(r.airSuperiority, w.airSuperiority);
    field(r.location, w.location);
    field(r.description, w.description);
    field(r.descriptionLineCount, w.descriptionLineCount);
    field(r.briefings, w.briefings);
    field(r.sideNavy, w.sideNavy);
    field(r.selectedShip, w.selectedShip);
    field(r.dataTagMode, w.dataTagMode);
    field(r.playerDivision, w.playerDivision);
    field(r.difficulty, w.difficulty);
    field(r.divisionTextures, w.divisionTextures);
    field(r.divisionTextureVariant, w.divisionTextureVariant);
    field(r.singleDivisionMode, w.singleDivisionMode);
    field(r.mapOptions, w.mapOptions);
    field(r.ddTransports, w.ddTransports);
    field(r.targetBoxCentre, w.targetBoxCentre);
    field(r.targetBoxSize, w.targetBoxSize);
    field(r.disengageHeading, w.disengageHeading);
    field(r.battleType, w.battleType);
    field(r.forceType, w.forceType);
    field(r.underFire, w.underFire);
    // The position in the array is all that tells these eight options apart in a saved file, so
    // swapping two indices would exchange those settings in every save already written.
    field(r.realismOptions[0], w.restrictedVisibility);
    field(r.realismOptions[1], w.restrictedAmmunition);
    field(r.realismOptions[2], w.restrictedEnemyDamageInfo);
    field(r.realismOptions[3], w.restrictedVictoryPointsInfo);
    field(r.realismOptions[4], w.mistakenManeuvers);
    field(r.realismOptions[5], w.limitedCourseChanges);
    field(r.realismOptions[6], w.dudTorpedoes);
    field(r.realismOptions[7], w.nationalCharacteristics);
    // These reserved fields are carried both ways, so whatever a loaded file held in them is
    // written again on the next save.
    field(r.reservedWords5, w.savedReservedWords5);
    field(r.reservedWords14, w.savedReservedWords14);
    field(r.reservedBytes5, w.savedReservedBytes5);
    field(r.reservedBytes14, w.savedReservedBytes14);
}

} // namespace

void FillBattleRecord(BattleStateRecord& r)
{
    GameWorld& w = World();
    // The caller's record may be uninitialised. Clearing it gives the reserved bytes that the
    // field list does not visit a fixed value in the file.
    memset(&r, 0, sizeof r);
    VisitBattleRecord(r, w, [](auto& kept, const auto& live) { Copy(kept, live); });
    r.totalShips = w.shipCount[0] + w.shipCount[1];
    memcpy(r.descriptionLines, w.descriptionLines, sizeof r.descriptionLines);
}

void ApplyBattleRecord(const BattleStateRecord& r)
{
    GameWorld& w = World();
    // The map's options start from their defaults before the record's replace them.
    w.ResetMapOptions();
    // The same list with the direction reversed: the record is const here, and the battle's value
    // is the one written.
    VisitBattleRecord(r, w, [](const auto& kept, auto& live) { Copy(live, kept); });
    // Must follow the field copy, because it splits the description that the copy has just put
    // into the world.
    SplitDescription(w);
}

bool WriteBattleRecordSection(FILE* file)
{
    BattleStateRecord record;
    FillBattleRecord(record);
    // The struct goes out as it lies in memory, so the file has its layout and the machine's byte
    // order.
    return PutBytes(file, &record, sizeof record);
}

bool ReadBattleRecordSection(SectionReader& in, BattleStateRecord& record)
{
    // A short file fails here with the record untouched and the reader's position unchanged.
    if (!in.Take(&record, sizeof record))
        return in.Refuse("the battle record is cut short");
    // The record is already filled at this point, so after a refusal it holds the rejected values
    // and must not be applied.
    return CheckBattleRecord(in, record);
}
