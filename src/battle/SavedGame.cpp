#include "battle/SavedGame.h"

#include "base/Compressor.h"
#include "base/SaneReals.h"
#include "battle/BattleHost.h"
#include "battle/GameWorld.h"
#include "battle/ServiceStandIns.h"
#include "battle/Replay.h"
#include "base/Utilities.h"
#include "divisions/Division.h"
#include "divisions/DivisionAI.h"
#include "divisions/TurnPlots.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "ships/LineOfSight.h"
#include "ships/MessageQueue.h"
#include "ships/Shells.h"
#include "ships/Ship.h"
#include "ships/ShipSaveState.h"
#include "ships/Spread.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <zlib.h>

int32_t sideDoctrine[2] = {};
double sideMoraleThreshold[2] = {};
float savedTurretBearings[2][14][kMainTurretSlots] = {};

namespace {

const char kHeaderName[] = "Thalassomachia Saved Game";
constexpr size_t kHeaderNameLength = sizeof kHeaderName - 1;
constexpr size_t kFormatAt = 34;
constexpr int kShellBytes = kShellRows * static_cast<int>(sizeof(ShellStateRecord));
constexpr int kSmokeShipRecords = 28;
// No saved game comes near this; a larger inflated file is refused before it is read.
constexpr int64_t kMaxSavedGameBytes = 64 * 1024 * 1024;
// Scratch files sit beside the saved game, so the last rename stays in one folder
// and saves of different names never share one.
std::string Scratch(const char* path, const char* suffix)
{
    return std::string(path) + suffix;
}

bool Put(FILE* file, const void* bytes, size_t size)
{
    return fwrite(bytes, 1, size, file) == size;
}

bool PutInt(FILE* file, int32_t value)
{
    return Put(file, &value, sizeof value);
}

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

// Reads sections from the bytes of a stream; every take is checked against the end.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size)
        : data(data)
        , size(size)
    {
    }
    bool Take(void* out, size_t n)
    {
        if (n > size - pos)
            return false;
        memcpy(out, data + pos, n);
        pos += n;
        return true;
    }
    bool TakeInt(int32_t& v) { return Take(&v, sizeof v); }
    bool Skip(size_t n)
    {
        if (n > size - pos)
            return false;
        pos += n;
        return true;
    }
    size_t Left() const { return size - pos; }
    size_t Position() const { return pos; }
    void Seek(size_t at) { pos = at; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

// Everything a stream holds, checked, before any of it reaches the battle.
struct LoadedGame {
    BattleStateRecord battle;
    std::vector<ShipStateRecord> ships;
    std::vector<DivisionStateRecord> divisions[2];
    ShellStateRecord shells[kShellRows];
    std::vector<SmokeShipRecord> smokeShips;
    std::vector<SmokePuffRecord> puffs;
    std::vector<SearchlightRecord> searchlights;
    // The turn-plot section, read by its owner once the ships stand.
    const uint8_t* plots = nullptr;
    size_t plotsLength = 0;
    // The spread section, read by its owner once the ships and their mounts stand.
    const uint8_t* spreads = nullptr;
    size_t spreadsLength = 0;
};

bool Refuse(const char* why)
{
    platform::DebugPrintf("ReadSavedGame() - the saved game is refused: %s\n", why);
    return false;
}

static_assert(kShellRecords == kShellRows);

void GatherShellRows(ShellStateRecord* rows)
{
    for (int i = 0; i < kShellRows; ++i) {
        const ShellRecord& shell = ShellTable::shells[i];
        ShellStateRecord& r = rows[i];
        memset(&r, 0, sizeof r);
        r.flightTime = -1.0f;
        if (!(shell.flightTime > 0.0f))
            continue;
        r.target = static_cast<int16_t>(ShipToIndex(shell.target));
        r.shooter = static_cast<int16_t>(ShipToIndex(shell.shooter));
        r.flightTime = shell.flightTime;
        r.hitChance = shell.hitChance;
        r.rangePercent = shell.rangePercent;
        r.gun = shell.gun;
        r.secondary = shell.secondary;
        r.ammunition = shell.ammunition;
    }
}

void RestoreShellRows(const ShellStateRecord* rows)
{
    for (int i = 0; i < kShellRows; ++i) {
        const ShellStateRecord& r = rows[i];
        ShellRecord& shell = ShellTable::shells[i];
        if (!(r.flightTime > 0.0f)) {
            shell.flightTime = -1.0f;
            continue;
        }
        shell.target = IndexToShip(r.target);
        shell.shooter = IndexToShip(r.shooter);
        shell.flightTime = r.flightTime;
        shell.hitChance = r.hitChance;
        shell.rangePercent = r.rangePercent;
        shell.gun = r.gun;
        shell.secondary = r.secondary;
        shell.ammunition = r.ammunition;
    }
}

// The ring's next row is not stored: it is taken to follow the last row in
// flight, the one before the longest run of rows not in flight.
int InferShellRingNext()
{
    int best = -1, bestGap = -1;
    for (int i = 0; i < kShellRows; ++i) {
        if (!(ShellTable::shells[i].flightTime > 0.0f))
            continue;
        int gap = 0;
        while (gap < kShellRows - 1 && !(ShellTable::shells[(i + 1 + gap) % kShellRows].flightTime > 0.0f))
            ++gap;
        if (gap > bestGap) {
            bestGap = gap;
            best = i;
        }
    }
    return best < 0 ? 0 : (best + 1) % kShellRows;
}

// --- writing -----------------------------------------------------------------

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
    const uint8_t realism[8] = { World().restrictedVisibility, World().restrictedAmmunition, World().restrictedEnemyDamageInfo,
        World().restrictedVictoryPointsInfo, World().mistakenManeuvers, World().limitedCourseChanges, World().dudTorpedoes,
        World().nationalCharacteristics };
    memcpy(r.realismOptions, realism, sizeof realism);
    memcpy(r.reservedWords5, w.savedReservedWords5, sizeof r.reservedWords5);
    memcpy(r.reservedWords14, w.savedReservedWords14, sizeof r.reservedWords14);
    memcpy(r.reservedBytes5, w.savedReservedBytes5, sizeof r.reservedBytes5);
    memcpy(r.reservedBytes14, w.savedReservedBytes14, sizeof r.reservedBytes14);
}

bool WriteShellsInFlight(FILE* file)
{
    std::unique_ptr<ShellStateRecord[]> rows(new ShellStateRecord[kShellRows]);
    GatherShellRows(rows.get());
    // Rows not in flight carry nothing but their mark.
    for (int i = 0; i < kShellRows; ++i) {
        if (!(rows[i].flightTime > 0.0f)) {
            memset(&rows[i], 0, sizeof rows[i]);
            rows[i].flightTime = -1.0f;
        }
    }
    // Room for the worst case of deflate, so the packed form never outgrows its buffer.
    uLong capacity = compressBound(kShellBytes);
    std::vector<uint8_t> packed(capacity);
    int packedLength = 0;
    int result
        = compressor.CompressBuffer(rows.get(), kShellBytes, packed.data(), static_cast<int>(capacity), packedLength);
    if (result != Z_STREAM_END || packedLength <= 0 || static_cast<uLong>(packedLength) > capacity) {
        platform::DebugPrintf("WriteShellsInFlight() - the shells could not be compressed (%d)\n", result);
        return false;
    }
    return PutInt(file, packedLength) && Put(file, packed.data(), static_cast<size_t>(packedLength));
}

bool WriteTurnPlotSection(FILE* file)
{
    return SaveTurnPlots(file);
}

bool WriteSmokeSection(FILE* file)
{
    const GameWorld& w = World();
    bool ok = PutInt(file, kSmokeShipRecords);
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            SmokeShipRecord r {};
            const Ship* s = w.ships[side][i];
            if (s && s->inUse) {
                r.side = side;
                r.index = i;
                r.on = s->smokeGenerator && s->smokeGenerator->on ? 1 : 0;
                r.wasOn = r.on;
                r.sinceLastPuff = s->smokeGenerator ? s->smokeGenerator->sinceLastPuff : 0.0f;
                if (const SPATIALOBJECT* model = s->GetCurrentLOD(); model && model->PartCount() > 0) {
                    r.lastDrop[0] = model->parts[0].position.x;
                    r.lastDrop[1] = model->parts[0].position.y;
                    r.lastDrop[2] = model->parts[0].position.z;
                }
            } else {
                r.side = -1;
            }
            ok = ok && Put(file, &r, sizeof r);
        }
    }
    const auto& puffs = SMOKESCREEN::Puffs();
    ok = ok && PutInt(file, static_cast<int32_t>(puffs.size()));
    for (const SmokePuff& p : puffs) {
        SmokePuffRecord r {};
        r.position[0] = p.position.x;
        r.position[1] = p.position.y;
        r.position[2] = p.position.z;
        r.life = SMOKESCREEN::kPuffLife - p.age;
        ok = ok && Put(file, &r, sizeof r);
    }
    return ok;
}

bool WriteFlareSection(FILE* file)
{
    // Flares and star shells carry no state a battle here keeps.
    return PutInt(file, 0);
}

bool WriteSearchlightSection(FILE* file)
{
    const GameWorld& w = World();
    std::vector<SearchlightRecord> lit;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            if (!s)
                continue;
            for (int m = 0; m < kSearchlightMounts; ++m) {
                const SearchLight& mount = s->searchlights[m];
                if (!mount.present || !mount.light || !mount.light->on)
                    continue;
                SearchlightRecord r {};
                r.side = side;
                r.index = i;
                r.targetSide = mount.target ? mount.target->side : -1;
                r.targetIndex = mount.target ? mount.target->index : -1;
                r.mount = m;
                r.pitch = mount.light->elevation;
                r.yaw = mount.light->bearing;
                r.position[0] = mount.light->position.x;
                r.position[1] = mount.light->position.y;
                r.position[2] = mount.light->position.z;
                lit.push_back(r);
            }
        }
    }
    bool ok = PutInt(file, static_cast<int32_t>(lit.size()));
    for (const SearchlightRecord& r : lit)
        ok = ok && Put(file, &r, sizeof r);
    return ok;
}

bool WriteSpreadSection(FILE* file)
{
    return SaveSpreads(file) == 0;
}

// --- reading -----------------------------------------------------------------

bool CheckBattleRecord(const BattleStateRecord& r)
{
    if (!InRange(r.hours, 0, 23) || !InRange(r.minutes, 0, 59) || !InRange(r.day, 0, 31) || !InRange(r.month, 0, 11)
        || !InRange(r.startHour, 0, 23) || !InRange(r.startMinute, 0, 59) || !InRange(r.sunriseHour, 0, 23)
        || !InRange(r.sunsetHour, 0, 23) || !InRange(r.sunriseMinute, 0, 59) || !InRange(r.sunsetMinute, 0, 59)
        || !InRange(r.year, 1900, 2100))
        return Refuse("the battle clock is out of range");
    float clock[] = { r.seconds, r.lastSecond, r.gameLength, r.elapsedMinutes, r.extensionUsed };
    if (!AreSaneReals(clock, 5, kMaxSaneSeconds) || r.seconds < 0.0f || r.seconds > 61.0f || r.lastSecond < 0.0f
        || r.lastSecond > 61.0f)
        return Refuse("the battle clock is not a time");
    if (!InRange(r.totalShips, 0, 2 * kShipsPerSide))
        return Refuse("the ship count is out of range");
    for (int s = 0; s < 2; ++s) {
        if (!InRange(r.divisionCount[s], 0, kDivisionsPerSide))
            return Refuse("a division count is out of range");
        if (!InRange(r.sideNavy[s], -1, 3))
            return Refuse("a navy is out of range");
        if (!std::isfinite(r.moraleThreshold[s]))
            return Refuse("a morale threshold is not a number");
    }
    if (!InRange(r.playerSide, 0, 1) || r.enemySide != 1 - r.playerSide)
        return Refuse("the sides are out of range");
    if (!InRange(r.selectedShip, 0, kShipsPerSide - 1) || !InRange(r.playerDivision, 0, kDivisionsPerSide - 1))
        return Refuse("the selected ship or division is out of range");
    if (!InRange(r.difficulty, 0, 3) || !InRange(r.divisionTextureVariant, 0, 8) || !InRange(r.skyLevelWanted, 0, 3)
        || !InRange(r.skyLevelApplied, 0, 3))
        return Refuse("a setting is out of range");
    for (int32_t t : r.divisionTextures) {
        if (!InRange(t, 0, 8))
            return Refuse("a division texture is out of range");
    }
    if (!InRange(r.descriptionLineCount, 0, 10))
        return Refuse("the description line count is out of range");
    for (const auto& side : r.visibleToPlayer) {
        for (int32_t level : side) {
            if (!InRange(level, 0, 4))
                return Refuse("a contact level is out of range");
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
        return Refuse("a text is not terminated");
    float boxes[]
        = { r.targetBoxCentre[0][0], r.targetBoxCentre[0][1], r.targetBoxCentre[0][2], r.targetBoxCentre[1][0],
              r.targetBoxCentre[1][1], r.targetBoxCentre[1][2], r.targetBoxSize[0], r.targetBoxSize[1] };
    if (!AreSaneReals(boxes, sizeof boxes / sizeof boxes[0], kMaxSaneMetres))
        return Refuse("a target box is not a sane number");
    if (!AreSaneReals(r.disengageHeading, 2, kMaxSaneDegrees))
        return Refuse("a disengage heading is not a sane number");
    if (!Finite(r.victoryMods, 2))
        return Refuse("a victory-point factor is not a number");
    return true;
}

bool ParseShells(Cursor& in, LoadedGame& g)
{
    int32_t packed = 0;
    if (!in.TakeInt(packed))
        return Refuse("the shell section is cut short");
    if (packed <= 0 || static_cast<uLong>(packed) > compressBound(kShellBytes)
        || static_cast<size_t>(packed) > in.Left())
        return Refuse("the shell section's length is out of range");
    std::vector<uint8_t> bytes(static_cast<size_t>(packed));
    in.Take(bytes.data(), bytes.size());
    int inflated = 0;
    int result = compressor.DecompressBuffer(bytes.data(), packed, g.shells, kShellBytes, &inflated);
    if (result != Z_STREAM_END || inflated != kShellBytes)
        return Refuse("the shell section does not inflate to 2000 rows");
    for (ShellStateRecord& row : g.shells) {
        if (!(row.flightTime > 0.0f)) {
            memset(&row, 0, sizeof row);
            row.flightTime = -1.0f;
            continue;
        }
        float values[] = { row.hitChance, row.rangePercent };
        if (!IsSaneReal(row.flightTime, kMaxSaneSeconds) || !Finite(values, 2) || !InRange(row.target, -1, 27)
            || !InRange(row.shooter, -1, 27) || !InRange(row.ammunition, 0, 2) || row.gun >= kMaxGuns
            || row.secondary > 1)
            return Refuse("a shell in flight is out of range");
    }
    return true;
}

bool ParseTurnPlots(Cursor& in, LoadedGame& g, const uint8_t* data)
{
    size_t start = in.Position();
    int32_t count = 0;
    if (!in.TakeInt(count) || count < 0 || count > kMaxTurnPlots)
        return Refuse("the turn-plot count is out of range");
    for (int i = 0; i < count; ++i) {
        int32_t head[2];
        float endHeading = 0.0f;
        if (!in.Take(head, sizeof head) || !in.Take(&endHeading, sizeof endHeading))
            return Refuse("the turn plots are cut short");
        int32_t points = head[0];
        if (points < -kMaxTurnPlotPoints || points > kMaxTurnPlotPoints || !InRange(head[1], 0, kShipsPerSide - 1))
            return Refuse("a turn plot is out of range");
        if (!IsSaneReal(endHeading, kMaxSaneDegrees))
            return Refuse("a turn plot's heading is not a sane number");
        for (int k = 0; k < std::abs(points); ++k) {
            TurnPlotPoint p;
            if (!in.Take(&p, sizeof p))
                return Refuse("the turn plots are cut short");
            if (!IsSaneReal(p.x, kMaxSaneMetres) || !IsSaneReal(p.z, kMaxSaneMetres)
                || !IsSaneReal(p.heading, kMaxSaneDegrees))
                return Refuse("a turn plot's point is not a sane number");
        }
    }
    g.plots = data + start;
    g.plotsLength = in.Position() - start;
    return true;
}

bool ParseSmoke(Cursor& in, LoadedGame& g)
{
    int32_t ships = 0;
    if (!in.TakeInt(ships) || ships != kSmokeShipRecords)
        return Refuse("the smoke section's ship count is not 28");
    g.smokeShips.resize(kSmokeShipRecords);
    for (SmokeShipRecord& r : g.smokeShips) {
        if (!in.Take(&r, sizeof r))
            return Refuse("the smoke section is cut short");
        if (r.side != -1 && (!InRange(r.side, 0, 1) || !InRange(r.index, 0, kShipsPerSide - 1)))
            return Refuse("a smoke generator names no ship slot");
        if (r.side != -1 && !(r.sinceLastPuff >= 0.0f && r.sinceLastPuff <= SMOKESCREEN::kPuffLife))
            return Refuse("a smoke generator's puff timer is out of range");
        if (r.side != -1 && !AreSaneReals(r.lastDrop, 3, kMaxSaneMetres))
            return Refuse("a smoke generator's position is not a sane number");
    }
    int32_t puffs = 0;
    if (!in.TakeInt(puffs) || puffs < 0 || static_cast<size_t>(puffs) > in.Left() / sizeof(SmokePuffRecord))
        return Refuse("the smoke puff count is out of range");
    g.puffs.resize(static_cast<size_t>(puffs));
    for (SmokePuffRecord& r : g.puffs) {
        in.Take(&r, sizeof r);
        if (!AreSaneReals(r.position, 3, kMaxSaneMetres) || !IsSaneReal(r.life, kMaxSaneSeconds))
            return Refuse("a smoke puff is not a sane number");
    }
    return true;
}

bool ParseFlares(Cursor& in)
{
    int32_t n = 0;
    if (!in.TakeInt(n) || n < 0 || static_cast<size_t>(n) > in.Left() / sizeof(FlareRecord))
        return Refuse("the flare count is out of range");
    for (int i = 0; i < n; ++i) {
        FlareRecord r {};
        in.Take(&r, sizeof r);
        if (!InRange(r.stage, 0, 2) || !InRange(r.nextSpark, 0, 5) || !InRange(r.shipIndex, 0, kShipsPerSide - 1)
            || !InRange(r.shipSide, 0, 1))
            return Refuse("a flare is out of range");
        float timers[] = { r.sparkTimer, r.age };
        if (!AreSaneReals(r.position, 3, kMaxSaneMetres) || !AreSaneReals(timers, 2, kMaxSaneSeconds))
            return Refuse("a flare is not a sane number");
    }
    return true;
}

bool ParseSearchlights(Cursor& in, LoadedGame& g)
{
    int32_t n = 0;
    if (!in.TakeInt(n) || n < 0 || static_cast<size_t>(n) > in.Left() / sizeof(SearchlightRecord))
        return Refuse("the searchlight count is out of range");
    g.searchlights.resize(static_cast<size_t>(n));
    for (SearchlightRecord& r : g.searchlights) {
        in.Take(&r, sizeof r);
        bool target = (r.targetSide == -1 && r.targetIndex == -1)
            || (InRange(r.targetSide, 0, 1) && InRange(r.targetIndex, 0, kShipsPerSide - 1));
        float angles[] = { r.pitch, r.yaw };
        if (!InRange(r.side, 0, 1) || !InRange(r.index, 0, kShipsPerSide - 1) || !target
            || !InRange(r.mount, 0, kSearchlightMounts - 1))
            return Refuse("a searchlight is out of range");
        if (!AreSaneReals(angles, 2, kMaxSaneDegrees) || !AreSaneReals(r.position, 3, kMaxSaneMetres))
            return Refuse("a searchlight is not a sane number");
    }
    return true;
}

bool ParseSpreads(Cursor& in, LoadedGame& g, const uint8_t* data)
{
    // The record's layout belongs to the spreads; here only its size, counts and mount references.
    constexpr size_t kSpreadRecord = 804;
    constexpr size_t kMountRefsAt = 236;
    constexpr size_t kMountCountAt = 796;
    size_t start = in.Position();
    int32_t n = 0;
    if (!in.TakeInt(n) || n < 0 || static_cast<size_t>(n) > in.Left() / kSpreadRecord)
        return Refuse("the spread count is out of range");
    for (int i = 0; i < n; ++i) {
        uint8_t record[kSpreadRecord];
        in.Take(record, sizeof record);
        int32_t mountCount = 0, tubeCount = 0;
        memcpy(&mountCount, record + kMountCountAt, 4);
        memcpy(&tubeCount, record + kMountCountAt + 4, 4);
        if (!InRange(mountCount, 1, kSpreadMounts) || !InRange(tubeCount, 0, kSpreadTubes))
            return Refuse("a spread's mount or tube count is out of range");
        if (!SpreadRecordRealsAreSane(record))
            return Refuse("a spread's position, heading, speed or time is not a sane number");
        for (int k = 0; k < mountCount; ++k) {
            int32_t ref[2];
            memcpy(ref, record + kMountRefsAt + 8 * static_cast<size_t>(k), sizeof ref);
            if (!InRange(ref[0], 0, 2 * kShipsPerSide - 1) || !InRange(ref[1], 0, kTorpedoMounts - 1))
                return Refuse("a spread names no torpedo mount");
            int side = ref[0] / kShipsPerSide, index = ref[0] % kShipsPerSide;
            bool fitted = false;
            for (const ShipStateRecord& r : g.ships) {
                if (r.side == side && r.index == index)
                    fitted = r.torpedoMounts[ref[1]].fitted == 1;
            }
            if (!fitted)
                return Refuse("a spread names a torpedo mount that is not fitted");
        }
    }
    g.spreads = data + start;
    g.spreadsLength = in.Position() - start;
    return true;
}

// Reads and checks the whole stream; nothing of the battle changes.
bool ParseSavedGame(const uint8_t* data, size_t size, LoadedGame& g)
{
    Cursor in(data, size);
    SavedGameHeader header;
    if (!in.Take(&header, sizeof header))
        return Refuse("the file is shorter than its header");
    char text[kSavedGameHeaderText + 1];
    memcpy(text, header.text, kSavedGameHeaderText);
    text[kSavedGameHeaderText] = '\0';
    int format = 0;
    int check = CheckSavedGameHeader(text, &format);
    if (check < 0)
        return Refuse("the header is not that of a saved game");
    if (check == 0) {
        platform::DebugPrintf(
            "ReadSavedGame() - the saved game is refused: format %d (current is %d)\n", format, kSavedGameFormat);
        return false;
    }
    if (!in.Take(&g.battle, sizeof g.battle))
        return Refuse("the battle record is cut short");
    if (!CheckBattleRecord(g.battle))
        return false;

    int counted[2] = {};
    g.ships.resize(static_cast<size_t>(g.battle.totalShips));
    for (ShipStateRecord& r : g.ships) {
        if (!in.Take(&r, sizeof r))
            return Refuse("the ship records are cut short");
        char why[96];
        if (!CheckShipStateRecord(r, why, sizeof why))
            return Refuse(why);
        // Side 0's ships first, each side's slots in order from 0.
        if ((r.side == 0 && counted[1] > 0) || r.index != counted[r.side])
            return Refuse("the ship records are out of order");
        counted[r.side] += 1;
    }

    for (int side = 0; side < 2; ++side) {
        bool seen[kDivisionsPerSide] = {};
        g.divisions[side].resize(static_cast<size_t>(g.battle.divisionCount[side]));
        for (DivisionStateRecord& r : g.divisions[side]) {
            if (!in.Take(&r, sizeof r))
                return Refuse("the division records are cut short");
            if (r.side != side || !InRange(r.number, 0, kDivisionsPerSide - 1) || seen[r.number])
                return Refuse("a division record names the wrong side or number");
            seen[r.number] = true;
            // The record is the division byte for byte, so the division's own strict check decides.
            DIVISION_C d;
            memcpy(static_cast<void*>(&d), r.division, sizeof d);
            char why[96];
            if (!d.CheckRecord(why, sizeof why)) {
                char line[160];
                snprintf(line, sizeof line, "division %d of side %d: %s", r.number, side, why);
                return Refuse(line);
            }
        }
    }

    if (!in.Skip(kCameraRecordSize))
        return Refuse("the camera record is cut short");
    if (!ParseShells(in, g) || !ParseTurnPlots(in, g, data) || !ParseSmoke(in, g) || !ParseFlares(in)
        || !ParseSearchlights(in, g) || !ParseSpreads(in, g, data))
        return false;
    if (in.Left() != 0)
        return Refuse("bytes follow the last section");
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
    uint8_t* realism[8] = { &World().restrictedVisibility, &World().restrictedAmmunition, &World().restrictedEnemyDamageInfo,
        &World().restrictedVictoryPointsInfo, &World().mistakenManeuvers, &World().limitedCourseChanges, &World().dudTorpedoes,
        &World().nationalCharacteristics };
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

void ApplySmoke(const LoadedGame& g)
{
    GameWorld& w = World();
    for (const SmokeShipRecord& r : g.smokeShips) {
        if (r.side < 0)
            continue;
        Ship* s = w.GetShip(r.side, r.index);
        if (!s || !s->inUse || !s->smokeGenerator)
            continue;
        s->smokeGenerator->Stop(0);
        if (r.on)
            s->smokeGenerator->Start();
        s->smokeGenerator->sinceLastPuff = r.sinceLastPuff;
    }
    // Puffs were written newest last; each comes back with the life it had left.
    for (const SmokePuffRecord& r : g.puffs) {
        float age = SMOKESCREEN::kPuffLife - r.life;
        SMOKESCREEN::AddPuff({ r.position[0], r.position[1], r.position[2] }, age < 0.0f ? 0.0f : age);
    }
    SMOKESCREEN::UpdateAll(0.0f);
}

void ApplySearchlights(const LoadedGame& g)
{
    GameWorld& w = World();
    for (const SearchlightRecord& r : g.searchlights) {
        Ship* s = w.GetShip(r.side, r.index);
        if (!s || !s->inUse)
            continue;
        SearchLight& mount = s->searchlights[r.mount];
        if (!mount.present || !mount.light)
            continue;
        mount.target = r.targetSide < 0 ? nullptr : w.GetShip(r.targetSide, r.targetIndex);
        mount.light->elevation = r.pitch;
        mount.light->bearing = r.yaw;
        mount.light->position = { r.position[0], r.position[1], r.position[2] };
        mount.light->SetOn(true);
    }
}

// Back to an empty battle after a load that failed half way.
void ClearBattle()
{
    World().ResetBattle(ShipSlots::Reused);
}

bool ApplySavedGame(const LoadedGame& g)
{
    GameWorld& w = World();
    w.ResetBattle(ShipSlots::Reused);
    ApplyBattleRecord(g.battle);
    for (const ShipStateRecord& r : g.ships) {
        if (!ReadShipState(r)) {
            ClearBattle();
            return false;
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (const DivisionStateRecord& r : g.divisions[side])
            memcpy(static_cast<void*>(&divisions[side][r.number]), r.division, sizeof(DIVISION_C));
    }
    GetScene()->SetTimeOfDay(w.hours, w.minutes, w.ocean, w.sky, w.sunLight, w.ambientLight, w.moon, w.skyLevelApplied);
    GetCamera()->ResetForBattle();
    RestoreShellRows(g.shells);
    FILE* plots = fmemopen(const_cast<uint8_t*>(g.plots), g.plotsLength, "rb");
    bool plotsRead = plots && LoadTurnPlots(plots);
    if (plots)
        fclose(plots);
    if (!plotsRead) {
        ClearBattle();
        return Refuse("the turn plots cannot be read");
    }
    ApplySmoke(g);
    ApplySearchlights(g);
    FILE* spreads = fmemopen(const_cast<uint8_t*>(g.spreads), g.spreadsLength, "rb");
    bool spreadsRead = spreads && LoadSpreads(spreads) == 0;
    if (spreads)
        fclose(spreads);
    if (!spreadsRead) {
        ClearBattle();
        return Refuse("the torpedo spreads cannot be read");
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            Ship* s = w.ships[side][i];
            if (s && s->inUse)
                s->SelectLOD();
        }
        w.scenarioShipTotals[side] = w.shipCount[side];
    }
    ResetStateASaveDoesNotHold();
    MessageQueue::Reset();
    return true;
}

bool ReadWholeFile(FILE* file, std::vector<uint8_t>& bytes)
{
    if (fseek(file, 0, SEEK_END) != 0)
        return false;
    long length = ftell(file);
    if (length < 0 || length > kMaxSavedGameBytes || fseek(file, 0, SEEK_SET) != 0)
        return false;
    bytes.resize(static_cast<size_t>(length));
    return fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool WriteStreamFile(const char* path, const char* description)
{
    FILE* file = platform::OpenFile(path, "wb");
    if (!file) {
        platform::DebugPrintf("SaveGame() - \"%s\" cannot be created\n", path);
        return false;
    }
    bool ok = WriteSavedGame(file, description);
    ok = fclose(file) == 0 && ok;
    return ok;
}

bool AppendCrc(const char* path)
{
    bool readOk = false;
    uint32_t crc = CalculateFileCRC(path, &readOk);
    if (!readOk)
        return false;
    FILE* file = platform::OpenFile(path, "ab");
    if (!file)
        return false;
    uint8_t bytes[4] = { static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc >> 16),
        static_cast<uint8_t>(crc >> 24) };
    bool ok = Put(file, bytes, 4);
    return fclose(file) == 0 && ok;
}

std::string WithoutExtension(const char* path)
{
    std::string base(path);
    size_t dot = base.rfind('.');
    size_t folder = base.find_last_of("/\\");
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder))
        base.resize(dot);
    return base;
}

std::string StripAtDot(const char* name)
{
    std::string s = name ? name : "";
    size_t dot = s.find('.');
    if (dot != std::string::npos)
        s.resize(dot);
    return s;
}

} // namespace

int CheckSavedGameHeader(const char* text, int* format)
{
    if (strncmp(text, kHeaderName, kHeaderNameLength) != 0 || strnlen(text, kSavedGameHeaderText) < kFormatAt)
        return -1;
    int n = atoi(text + kFormatAt);
    if (format)
        *format = n;
    return n == kSavedGameFormat ? 1 : 0;
}

bool WriteSavedGame(FILE* file, const char* description)
{
    const GameWorld& w = World();
    SavedGameHeader header {};
    snprintf(header.text, sizeof header.text, "%s, Format %d\n", kHeaderName, kSavedGameFormat);
    header.navy[0] = w.sideNavy[0];
    header.navy[1] = w.sideNavy[1];
    snprintf(header.description, sizeof header.description, "%s", description ? description : "");
    bool ok = Put(file, &header, sizeof header);

    BattleStateRecord battle;
    FillBattleRecord(battle);
    ok = ok && Put(file, &battle, sizeof battle);

    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            std::unique_ptr<ShipStateRecord> record(new ShipStateRecord);
            if (s)
                WriteShipState(*s, *record);
            else
                memset(record.get(), 0, sizeof *record);
            ok = ok && Put(file, record.get(), sizeof *record);
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (int d = 0; d < w.divisionCount[side] && d < kDivisionsPerSide; ++d) {
            DivisionStateRecord record;
            memcpy(record.division, static_cast<const void*>(&divisions[side][d]), sizeof record.division);
            record.side = side;
            record.number = d;
            ok = ok && Put(file, &record, sizeof record);
        }
    }
    // The camera's record: the camera keeps none of its own yet.
    uint8_t camera[kCameraRecordSize] = {};
    ok = ok && Put(file, camera, sizeof camera);
    ok = ok && WriteShellsInFlight(file);
    ok = ok && WriteTurnPlotSection(file);
    ok = ok && WriteSmokeSection(file);
    ok = ok && WriteFlareSection(file);
    ok = ok && WriteSearchlightSection(file);
    ok = ok && WriteSpreadSection(file);
    if (!ok)
        platform::DebugPrintf("WriteSavedGame() - the saved game could not be written\n");
    return ok;
}

bool ReadSavedGameBytes(const uint8_t* data, size_t size)
{
    std::unique_ptr<LoadedGame> loaded(new LoadedGame);
    if (!ParseSavedGame(data, size, *loaded))
        return false;
    return ApplySavedGame(*loaded);
}

bool ReadSavedGame(FILE* file)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(file, bytes))
        return Refuse("the file cannot be read");
    return ReadSavedGameBytes(bytes.data(), bytes.size());
}

void ResetStateASaveDoesNotHold()
{
    GameWorld& w = World();
    w.currentSlot = 0;
    for (float& t : w.slotTime)
        t = 0.0f;
    for (ShellRecord& shell : ShellTable::shells) {
        shell.incomingSoundDone = 0;
        if (!(shell.flightTime > 0.0f))
            shell.flightTime = -1.0f;
    }
    ShellTable::next = InferShellRingNext();
    // Divisions past each side's count are not written; a load leaves them cleared.
    for (int side = 0; side < 2; ++side) {
        for (int d = w.divisionCount[side]; d < kDivisionsPerSide; ++d)
            divisions[side][d].Clear();
    }
    // The AI's last decision second follows from the clock; its morale clock starts again.
    divisionAILastClockKey = static_cast<int>(w.elapsedMinutes + 0.5f) * 60 + static_cast<int>(w.seconds + 0.5f);
    divisionAIMoraleClock = 0.0f;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = w.ships[side][i];
            if (!s || !s->inUse)
                continue;
            // The record holds the hull's heading and position, not its pitch and roll;
            // every level of detail takes the pose of the one shown.
            s->verticalSpeed = 0.0f;
            s->verticalAcceleration = 0.0f;
            if (SPATIALOBJECT* shown = s->GetCurrentLOD(); shown && shown->PartCount() > 0) {
                ModelPart root = shown->parts[0];
                for (int lod = 0; s->lods && lod < 3; ++lod) {
                    if (s->lods[lod].PartCount() == 0)
                        continue;
                    ModelPart& r = s->lods[lod].parts[0];
                    r.position = root.position;
                    r.yaw = root.yaw;
                    r.pitch = 0.0f;
                    r.roll = 0.0f;
                }
            }
            // A ship that sank or is out of action lost every weapon; any other keeps the
            // damage of its torpedo mounts and searchlights as its record holds it.
            bool silenced = s->state == SHIPSTATE_SINKING || s->state == SHIPSTATE_SUNK
                || s->state == SHIPSTATE_OUT_OF_ACTION;
            for (TorpedoMount& m : s->torpedoMounts)
                m.status = silenced ? -1 : SavedComponentDamage(m.status);
            for (SearchLight& l : s->searchlights)
                l.status = silenced ? -1 : SavedComponentDamage(l.status);
            if (silenced) {
                for (Turret& t : s->mainTurrets)
                    t.status = -1;
                for (auto& group : s->secondaryMounts) {
                    for (Turret& t : group)
                        t.status = -1;
                }
            }
            // Damage decals are not stored: one shows where a fire or damage smoke burns.
            for (int g = 0; g < kDamageGroups; ++g) {
                for (int l = 0; l < kDamageLetters; ++l) {
                    int part = s->damagePart[g][l];
                    bool burning = s->fireEffect[g][l] || s->damageSmoke[g][l];
                    for (int lod = 0; s->lods && lod < 3; ++lod) {
                        if (part < 0 || part >= s->lods[lod].PartCount())
                            continue;
                        if (burning)
                            s->lods[lod].ShowPart(part);
                        else
                            s->lods[lod].HidePart(part);
                    }
                }
            }
            for (Turret& t : s->mainTurrets) {
                for (Barrel& b : t.barrels)
                    b.elevation = 0.0f;
            }
            for (auto& group : s->secondaryMounts) {
                for (Turret& t : group) {
                    for (Barrel& b : t.barrels)
                        b.elevation = 0.0f;
                }
            }
        }
    }
    UpdateLineOfSight();
}

void KeepTurretBearings()
{
    const GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            const Ship* s = w.ships[side][i];
            for (int t = 0; t < kMainTurretSlots; ++t) {
                savedTurretBearings[side][i][t]
                    = s && s->inUse && s->mainTurrets[t].present ? s->mainTurrets[t].training : 0.0f;
            }
        }
    }
}

void SavedGamePath(const char* name, char* path, size_t size)
{
    std::string base = StripAtDot(name);
    std::string file;
    if (platform::IsSafeFileName(base, 24))
        file = platform::PathInFolder("SavedGames", base + (World().campaignBattle ? ".ctm" : ".tm"));
    snprintf(path, size, "%s", file.c_str());
}

bool SaveGameFile(const char* path, const char* description)
{
    std::string raw = Scratch(path, ".raw");
    std::string packed = Scratch(path, ".part");
    Host().SetBusyCursor(true);
    // The stream, its packed form and its CRC are made aside; only a whole file is renamed over the earlier save.
    platform::RemoveFile(packed);
    bool ok = WriteStreamFile(raw.c_str(), description);
    if (ok) {
        int result = compressor.CompressSavedGame(raw.c_str(), packed.c_str());
        if (result != Compressor::kSuccess) {
            platform::DebugPrintf("SaveGame() - \"%s\" could not be compressed (%d)\n", path, result);
            ok = false;
        }
    }
    if (ok && !AppendCrc(packed.c_str())) {
        platform::DebugPrintf("SaveGame() - the CRC of \"%s\" could not be written\n", path);
        ok = false;
    }
    if (ok && !platform::RenameFile(packed, path)) {
        platform::DebugPrintf("SaveGame() - \"%s\" could not be put in place\n", path);
        ok = false;
    }
    platform::RemoveFile(raw);
    platform::RemoveFile(packed);
    if (ok && replayRecording) {
        std::string base = WithoutExtension(path);
        SaveReplay(base.c_str());
    }
    Host().SetBusyCursor(false);
    return ok;
}

bool LoadGameFile(const char* path)
{
    if (CalculateFileCRC(path) != 0) {
        platform::DebugPrintf("LoadGame() - \"%s\" is missing or damaged\n", path);
        return false;
    }
    std::string inflatedPath = Scratch(path, ".sav");
    // A scratch file of an earlier load must never pass for this one.
    platform::RemoveFile(inflatedPath);
    int result = compressor.DecompressSavedGame(path, inflatedPath.c_str());
    if (result != Compressor::kSuccess) {
        platform::DebugPrintf("LoadGame() - \"%s\" does not inflate (%d)\n", path, result);
        platform::RemoveFile(inflatedPath);
        return false;
    }
    FILE* file = platform::OpenFile(inflatedPath, "rb");
    if (!file) {
        platform::DebugPrintf("LoadGame() - the inflated copy of \"%s\" cannot be opened\n", path);
        return false;
    }
    std::vector<uint8_t> bytes;
    bool read = ReadWholeFile(file, bytes);
    fclose(file);
    // The inflated copy ends with the CRC the packed file carried.
    if (!read || bytes.size() < sizeof(SavedGameHeader) + 4) {
        platform::DebugPrintf("LoadGame() - the inflated copy of \"%s\" cannot be read\n", path);
        return false;
    }
    Host().SetBusyCursor(true);
    bool ok = ReadSavedGameBytes(bytes.data(), bytes.size() - 4);
    if (ok) {
        KeepTurretBearings();
        World().freshlyLoaded = 0;
    }
    Host().SetBusyCursor(false);
    if (!ok)
        return false;
    if (replayRecording) {
        std::string base = WithoutExtension(path);
        LoadReplay(base.c_str());
    }
    platform::RemoveFile(inflatedPath);
    return true;
}

bool SaveGame(const char* name, const char* description)
{
    char path[256];
    SavedGamePath(name, path, sizeof path);
    if (!path[0]) {
        platform::DebugPrintf("SaveGame() - \"%s\" is not a plain file name\n", name ? name : "");
        return false;
    }
    if (!platform::DirectoryExists("SavedGames"))
        platform::MakeDirectory("SavedGames");
    return SaveGameFile(path, description);
}

bool LoadGame(const char* name)
{
    char path[256];
    SavedGamePath(name, path, sizeof path);
    if (!path[0]) {
        platform::DebugPrintf("LoadGame() - \"%s\" is not a plain file name\n", name ? name : "");
        return false;
    }
    return LoadGameFile(path);
}
