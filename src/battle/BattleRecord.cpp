#include "battle/BattleRecord.h"

#include "base/SaneReals.h"
#include "base/SavedSections.h"
#include "battle/GameWorld.h"
#include "battle/Replay.h"
#include "battle/ServiceStandIns.h"
#include "divisions/DivisionAI.h"

#include <cmath>
#include <cstring>

namespace {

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

bool CheckBattleRecord(SectionReader& in, const BattleStateRecord& r)
{
    if (!InRange(r.hours, 0, 23) || !InRange(r.minutes, 0, 59) || !InRange(r.day, 0, 31) || !InRange(r.month, 0, 11)
        || !InRange(r.startHour, 0, 23) || !InRange(r.startMinute, 0, 59) || !InRange(r.sunriseHour, 0, 23)
        || !InRange(r.sunsetHour, 0, 23) || !InRange(r.sunriseMinute, 0, 59) || !InRange(r.sunsetMinute, 0, 59)
        || !InRange(r.year, 1900, 2100))
        return in.Refuse("the battle clock is out of range");
    float clock[] = { r.seconds, r.lastSecond, r.gameLength, r.elapsedMinutes, r.extensionUsed };
    if (!AreSaneReals(clock, 5, kMaxSaneSeconds) || r.seconds < 0.0f || r.seconds > 61.0f || r.lastSecond < 0.0f
        || r.lastSecond > 61.0f)
        return in.Refuse("the battle clock is not a time");
    if (!InRange(r.totalShips, 0, 2 * kShipsPerSide))
        return in.Refuse("the ship count is out of range");
    for (int s = 0; s < 2; ++s) {
        if (!InRange(r.divisionCount[s], 0, kDivisionsPerSide))
            return in.Refuse("a division count is out of range");
        if (!InRange(r.sideNavy[s], -1, 3))
            return in.Refuse("a navy is out of range");
        if (!std::isfinite(r.moraleThreshold[s]))
            return in.Refuse("a morale threshold is not a number");
    }
    if (!InRange(r.playerSide, 0, 1) || r.enemySide != 1 - r.playerSide)
        return in.Refuse("the sides are out of range");
    if (!InRange(r.selectedShip, 0, kShipsPerSide - 1) || !InRange(r.playerDivision, 0, kDivisionsPerSide - 1))
        return in.Refuse("the selected ship or division is out of range");
    if (!InRange(r.difficulty, 0, 3) || !InRange(r.divisionTextureVariant, 0, 8) || !InRange(r.skyLevelWanted, 0, 3)
        || !InRange(r.skyLevelApplied, 0, 3))
        return in.Refuse("a setting is out of range");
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
    bool texts = Terminated(r.title, sizeof r.title) && Terminated(r.victoryPointMods, sizeof r.victoryPointMods)
        && Terminated(r.location, sizeof r.location) && Terminated(r.description, sizeof r.description);
    for (int s = 0; s < 2; ++s) {
        texts = texts && Terminated(r.victoryConditions[s], 512) && Terminated(r.briefings[s], 512);
    }
    for (const auto& line : r.descriptionLines)
        texts = texts && Terminated(line, sizeof line);
    if (!texts)
        return in.Refuse("a text is not terminated");
    float boxes[]
        = { r.targetBoxCentre[0][0], r.targetBoxCentre[0][1], r.targetBoxCentre[0][2], r.targetBoxCentre[1][0],
              r.targetBoxCentre[1][1], r.targetBoxCentre[1][2], r.targetBoxSize[0], r.targetBoxSize[1] };
    if (!AreSaneReals(boxes, sizeof boxes / sizeof boxes[0], kMaxSaneMetres))
        return in.Refuse("a target box is not a sane number");
    if (!AreSaneReals(r.disengageHeading, 2, kMaxSaneDegrees))
        return in.Refuse("a disengage heading is not a sane number");
    if (!Finite(r.victoryMods, 2))
        return in.Refuse("a victory-point factor is not a number");
    return true;
}

// The description lines again from the whole description: split at line feeds, ten at most.
void SplitDescription(GameWorld& w)
{
    memset(w.descriptionLines, 0, sizeof w.descriptionLines);
    const char* p = w.description;
    for (int line = 0; line < kDescriptionLines && *p; ++line) {
        const char* end = strchr(p, '\n');
        size_t length = end ? static_cast<size_t>(end - p) : strlen(p);
        size_t kept = length < kScenarioTextSize - 1 ? length : kScenarioTextSize - 1;
        memcpy(w.descriptionLines[line], p, kept);
        p += length;
        if (*p == '\n')
            ++p;
    }
}

} // namespace

void FillBattleRecord(BattleStateRecord& r)
{
    const GameWorld& w = World();
    memset(&r, 0, sizeof r);
    r.replayRecording = replayRecording;
    r.isDay = w.isDay;
    r.isNight = w.isNight;
    r.hours = w.hours;
    r.minutes = w.minutes;
    r.day = w.day;
    r.seconds = w.seconds;
    r.lastSecond = w.lastSecond;
    r.startHour = w.startHour;
    r.startMinute = w.startMinute;
    r.totalShips = w.shipCount[0] + w.shipCount[1];
    r.divisionCount[0] = w.divisionCount[0];
    r.divisionCount[1] = w.divisionCount[1];
    r.month = w.month;
    r.year = w.year;
    r.seaState = w.seaState;
    r.sunriseHour = w.sunriseHour;
    r.sunsetHour = w.sunsetHour;
    r.sunriseMinute = w.sunriseMinute;
    r.sunsetMinute = w.sunsetMinute;
    r.windSpeed = w.windSpeed;
    r.windDirection = w.windDirection;
    r.visibility = w.visibility;
    r.radarConditions = w.radarConditions;
    r.gameLength = w.gameLength;
    r.elapsedMinutes = w.elapsedMinutes;
    r.extensionUsed = w.extensionUsed;
    r.rain = w.rain;
    memcpy(r.playerFlags, w.playerFlags, 2);
    for (int s = 0; s < 2; ++s) {
        r.doctrine[s] = sideDoctrine[s];
        r.moraleThreshold[s] = sideMoraleThreshold[s];
    }
    r.skyLevelWanted = w.skyLevelWanted;
    r.skyLevelApplied = w.skyLevelApplied;
    r.playerSide = w.playerSide;
    r.enemySide = w.enemySide;
    r.mapShown = w.mapShown;
    r.mapModeSwitch = w.mapModeSwitch;
    memcpy(r.title, w.title, sizeof r.title);
    memcpy(r.visibleToPlayer, w.visibleToPlayer, sizeof r.visibleToPlayer);
    memcpy(r.victoryConditions, w.victoryConditions, sizeof r.victoryConditions);
    memcpy(r.victoryPointMods, w.victoryPointMods, sizeof r.victoryPointMods);
    memcpy(r.victoryMods, w.victoryMods, sizeof r.victoryMods);
    r.airSuperiority = w.airSuperiority;
    memcpy(r.location, w.location, sizeof r.location);
    memcpy(r.description, w.description, sizeof r.description);
    r.descriptionLineCount = w.descriptionLineCount;
    memcpy(r.descriptionLines, w.descriptionLines, sizeof r.descriptionLines);
    memcpy(r.briefings, w.briefings, sizeof r.briefings);
    memcpy(r.sideNavy, w.sideNavy, sizeof r.sideNavy);
    r.selectedShip = w.selectedShip;
    r.dataTagMode = World().dataTagMode;
    r.playerDivision = World().playerDivision;
    r.difficulty = World().difficulty;
    memcpy(r.divisionTextures, World().divisionTextures, sizeof r.divisionTextures);
    r.divisionTextureVariant = w.divisionTextureVariant;
    r.singleDivisionMode = World().singleDivisionMode;
    memcpy(r.mapOptions, w.mapOptions, sizeof r.mapOptions);
    r.ddTransports = w.ddTransports;
    for (int s = 0; s < 2; ++s) {
        r.targetBoxCentre[s][0] = w.targetBoxCentre[s].x;
        r.targetBoxCentre[s][1] = w.targetBoxCentre[s].y;
        r.targetBoxCentre[s][2] = w.targetBoxCentre[s].z;
    }
    memcpy(r.targetBoxSize, w.targetBoxSize, sizeof r.targetBoxSize);
    memcpy(r.disengageHeading, w.disengageHeading, sizeof r.disengageHeading);
    r.battleType = w.battleType;
    memcpy(r.forceType, w.forceType, sizeof r.forceType);
    memcpy(r.underFire, w.underFire, sizeof r.underFire);
    const uint8_t realism[8] = { World().restrictedVisibility, World().restrictedAmmunition,
        World().restrictedEnemyDamageInfo, World().restrictedVictoryPointsInfo, World().mistakenManeuvers,
        World().limitedCourseChanges, World().dudTorpedoes, World().nationalCharacteristics };
    memcpy(r.realismOptions, realism, sizeof realism);
    memcpy(r.reservedWords5, w.savedReservedWords5, sizeof r.reservedWords5);
    memcpy(r.reservedWords14, w.savedReservedWords14, sizeof r.reservedWords14);
    memcpy(r.reservedBytes5, w.savedReservedBytes5, sizeof r.reservedBytes5);
    memcpy(r.reservedBytes14, w.savedReservedBytes14, sizeof r.reservedBytes14);
}

void ApplyBattleRecord(const BattleStateRecord& r)
{
    GameWorld& w = World();
    replayRecording = r.replayRecording;
    w.isDay = r.isDay;
    w.isNight = r.isNight;
    w.hours = r.hours;
    w.minutes = r.minutes;
    w.day = r.day;
    w.seconds = r.seconds;
    w.lastSecond = r.lastSecond;
    w.startHour = r.startHour;
    w.startMinute = r.startMinute;
    w.divisionCount[0] = r.divisionCount[0];
    w.divisionCount[1] = r.divisionCount[1];
    w.month = r.month;
    w.year = r.year;
    w.seaState = r.seaState;
    w.sunriseHour = r.sunriseHour;
    w.sunsetHour = r.sunsetHour;
    w.sunriseMinute = r.sunriseMinute;
    w.sunsetMinute = r.sunsetMinute;
    w.windSpeed = r.windSpeed;
    w.windDirection = r.windDirection;
    w.visibility = r.visibility;
    w.radarConditions = r.radarConditions;
    w.gameLength = r.gameLength;
    w.elapsedMinutes = r.elapsedMinutes;
    w.extensionUsed = r.extensionUsed;
    w.rain = r.rain;
    memcpy(w.playerFlags, r.playerFlags, 2);
    for (int s = 0; s < 2; ++s) {
        sideDoctrine[s] = r.doctrine[s];
        sideMoraleThreshold[s] = r.moraleThreshold[s];
    }
    w.skyLevelWanted = r.skyLevelWanted;
    w.skyLevelApplied = r.skyLevelApplied;
    w.playerSide = r.playerSide;
    w.enemySide = r.enemySide;
    w.mapShown = r.mapShown;
    w.mapModeSwitch = r.mapModeSwitch;
    memcpy(w.title, r.title, sizeof w.title);
    memcpy(w.visibleToPlayer, r.visibleToPlayer, sizeof w.visibleToPlayer);
    memcpy(w.victoryConditions, r.victoryConditions, sizeof w.victoryConditions);
    memcpy(w.victoryPointMods, r.victoryPointMods, sizeof w.victoryPointMods);
    memcpy(w.victoryMods, r.victoryMods, sizeof w.victoryMods);
    w.airSuperiority = r.airSuperiority;
    memcpy(w.location, r.location, sizeof w.location);
    memcpy(w.description, r.description, sizeof w.description);
    w.descriptionLineCount = r.descriptionLineCount;
    memcpy(w.briefings, r.briefings, sizeof w.briefings);
    memcpy(w.sideNavy, r.sideNavy, sizeof w.sideNavy);
    w.selectedShip = r.selectedShip;
    World().dataTagMode = r.dataTagMode;
    World().playerDivision = r.playerDivision;
    World().difficulty = r.difficulty;
    memcpy(World().divisionTextures, r.divisionTextures, sizeof World().divisionTextures);
    w.divisionTextureVariant = r.divisionTextureVariant;
    World().singleDivisionMode = r.singleDivisionMode;
    w.ddTransports = r.ddTransports;
    for (int s = 0; s < 2; ++s)
        w.targetBoxCentre[s] = { r.targetBoxCentre[s][0], r.targetBoxCentre[s][1], r.targetBoxCentre[s][2] };
    memcpy(w.targetBoxSize, r.targetBoxSize, sizeof w.targetBoxSize);
    memcpy(w.disengageHeading, r.disengageHeading, sizeof w.disengageHeading);
    w.battleType = r.battleType;
    memcpy(w.forceType, r.forceType, sizeof w.forceType);
    memcpy(w.underFire, r.underFire, sizeof w.underFire);
    uint8_t* realism[8] = { &World().restrictedVisibility, &World().restrictedAmmunition,
        &World().restrictedEnemyDamageInfo, &World().restrictedVictoryPointsInfo, &World().mistakenManeuvers,
        &World().limitedCourseChanges, &World().dudTorpedoes, &World().nationalCharacteristics };
    for (int i = 0; i < 8; ++i)
        *realism[i] = r.realismOptions[i];
    memcpy(w.savedReservedWords5, r.reservedWords5, sizeof r.reservedWords5);
    memcpy(w.savedReservedWords14, r.reservedWords14, sizeof r.reservedWords14);
    memcpy(w.savedReservedBytes5, r.reservedBytes5, sizeof r.reservedBytes5);
    memcpy(w.savedReservedBytes14, r.reservedBytes14, sizeof r.reservedBytes14);
    SplitDescription(w);
    ResetMapOptions(w.mapOptions);
    memcpy(w.mapOptions, r.mapOptions, sizeof w.mapOptions);
}

bool WriteBattleRecordSection(FILE* file)
{
    BattleStateRecord record;
    FillBattleRecord(record);
    return PutBytes(file, &record, sizeof record);
}

bool ReadBattleRecordSection(SectionReader& in, BattleStateRecord& record)
{
    if (!in.Take(&record, sizeof record))
        return in.Refuse("the battle record is cut short");
    return CheckBattleRecord(in, record);
}
