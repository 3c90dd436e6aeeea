/*
 * Saves a battle to one packed file and loads it back. A save writes a header and the sections as
 * a raw stream, compresses it, appends a CRC and renames the result into place. A load runs the
 * other way: it checks the CRC, inflates, parses the whole stream into a LoadedGame and only then
 * changes the battle. Sections have to be written and read in the same order. State that the
 * stream lacks is set afterwards by ResetStateASaveDoesNotHold. The replay log travels in its own
 * file next to the save.
 */
#include "battle/SavedGame.h"

#include "base/Compressor.h"
#include "base/SavedSections.h"
#include "base/Utilities.h"
#include "battle/BattleCamera.h"
#include "battle/BattleHost.h"
#include "battle/GameWorld.h"
#include "battle/Replay.h"
#include "battle/ServiceStandIns.h"
#include "divisions/Division.h"
#include "divisions/DivisionAI.h"
#include "divisions/DivisionSaveState.h"
#include "divisions/TurnPlots.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "ships/Illumination.h"
#include "ships/LineOfSight.h"
#include "ships/MessageQueue.h"
#include "ships/Shells.h"
#include "ships/Ship.h"
#include "ships/ShipSaveState.h"
#include "ships/SmokeAndLightSaveState.h"
#include "ships/Spread.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

float savedTurretBearings[2][14][kMainTurretSlots] = {};

namespace {

const char kHeaderName[] = "Thalassomachia Saved Game";
constexpr size_t kHeaderNameLength = sizeof kHeaderName - 1;
// Where the format digits start: the name takes 25 characters, and the comma, the word Format and
// the two spaces around it another 9. The text written by WriteSavedGame must keep this layout.
constexpr size_t kFormatAt = 34;
// No saved game comes near this; a larger inflated file is refused before it is read.
constexpr int64_t kMaxSavedGameBytes = 64 * 1024 * 1024;
// Scratch files sit beside the saved game, so the last rename stays in one folder
// and saves of different names never share one.
std::string Scratch(const char* path, const char* suffix)
{
    return std::string(path) + suffix;
}

// Every section a stream holds, read and checked, before any of it reaches the battle.
struct LoadedGame {
    BattleStateRecord battle;
    std::vector<ShipStateRecord> ships;
    DivisionSection divisions;
    CameraRecord camera;
    ShellSection shells;
    std::vector<SavedTurnPlot> plots;
    SmokeSection smoke;
    std::vector<FlareRecord> flares;
    std::vector<SearchlightRecord> searchlights;
    std::vector<SpreadRecord> spreads;
};

bool Refuse(const char* why)
{
    platform::DebugPrintf("ReadSavedGame() - the saved game is refused: %s\n", why);
    return false;
}

bool ReadHeader(SectionReader& in)
{
    SavedGameHeader header;
    if (!in.Take(&header, sizeof header))
        return in.Refuse("the file is shorter than its header");
    // The stored text may fill its field without a terminator, so it is copied to a buffer with
    // room for one.
    char text[kSavedGameHeaderText + 1];
    memcpy(text, header.text, kSavedGameHeaderText);
    text[kSavedGameHeaderText] = '\0';
    int format = 0;
    int check = CheckSavedGameHeader(text, &format);
    if (check < 0)
        return in.Refuse("the header is not that of a saved game");
    if (check == 0)
        return in.Refuse("format %d (current is %d)", format, kSavedGameFormat);
    return true;
}

// Reads and checks the whole stream, section by section in the file's order; nothing of the battle changes.
bool ParseSavedGame(const uint8_t* data, size_t size, LoadedGame& g)
{
    SectionReader in(data, size);
    // A spread may only name a torpedo mount that the ship records of this file fit.
    auto fitted = [&g](int shipNumber, int mount) {
        int side = shipNumber / kShipsPerSide, index = shipNumber % kShipsPerSide;
        for (const ShipStateRecord& r : g.ships) {
            if (r.side == side && r.index == index)
                return r.inUse && r.torpedoMounts[mount].fitted == 1;
        }
        return false;
    };
    // The battle record comes before the ships because its ship total tells the ship section how
    // many to expect.
    bool ok
        = ReadHeader(in) && ReadBattleRecordSection(in, g.battle) && ReadShipSection(in, g.battle.totalShips, g.ships);
    if (ok) {
        const int32_t divisionCounts[2] = { g.battle.divisionCount[0], g.battle.divisionCount[1] };
        ok = ReadDivisionSection(in, divisionCounts, g.divisions);
    }
    // The spread section stands after the ships, since fitted looks through g.ships.
    ok = ok && ReadCameraSection(in, g.camera) && ReadShellSection(in, g.shells) && ReadTurnPlotSection(in, g.plots)
        && ReadSmokeSection(in, g.smoke) && ReadFlareSection(in, g.flares) && ReadSearchlightSection(in, g.searchlights)
        && ReadSpreadSection(in, fitted, g.spreads);
    // Leftover bytes mean that the sections were not read as they were written. This is why
    // LoadGameFile cuts off the CRC first.
    if (ok && in.Left() != 0)
        ok = in.Refuse("bytes follow the last section");
    if (!ok)
        Refuse(in.Fault());
    return ok;
}

// Back to an empty battle after a load that failed half way.
void ClearBattle()
{
    World().ResetBattle(ShipSlots::Reused);
}

// Puts a parsed game into the battle. From the first reset on, the earlier battle is gone; if the
// ships or the spreads cannot be applied, the result is an empty battle and not a partly loaded
// one.
bool ApplySavedGame(const LoadedGame& g)
{
    GameWorld& w = World();
    w.ResetBattle(ShipSlots::Reused);
    ApplyBattleRecord(g.battle);
    if (!ApplyShipSection(g.ships)) {
        ClearBattle();
        return false;
    }
    ApplyDivisionSection(g.divisions);
    GetScene()->SetSunTimes(w.sunriseHour, w.sunriseMinute, w.sunsetHour, w.sunsetMinute);
    GetScene()->SetTimeOfDay(w.hours, w.minutes, w.ocean, w.sky, w.sunLight, w.ambientLight, w.moon, w.skyLevelApplied);
    // The camera is reset in either case, so a save with an empty camera record keeps the reset
    // view.
    GetCamera()->ResetForBattle();
    if (!IsEmptyCameraRecord(g.camera))
        GetCamera()->ApplyRecord(g.camera);
    ApplyShellSection(g.shells);
    ApplyTurnPlotSection(g.plots);
    ApplySmokeSection(g.smoke);
    ApplyFlareSection(g.flares);
    ApplySearchlightSection(g.searchlights);
    if (!ApplySpreadSection(g.spreads)) {
        ClearBattle();
        return Refuse("the torpedo spreads cannot be read");
    }
    // Picks each ship's shown model before ResetStateASaveDoesNotHold, which copies its pose to
    // the other levels of detail.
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
    // The size is checked before the buffer grows to it, and a failed ftell gives -1, which is
    // refused as well. An empty file passes with no bytes; a later check turns it down.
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
    // Closing comes first in the expression so that it happens after a failed write too. Buffered
    // data may reach the disk only now, so a failed close counts as a failed save.
    ok = fclose(file) == 0 && ok;
    return ok;
}

// The CRC covers the packed file as it stands, so it is computed before the four bytes are added.
// LoadGameFile later takes the CRC of the whole file, these bytes included, and expects 0.
bool AppendCrc(const char* path)
{
    bool readOk = false;
    uint32_t crc = CalculateFileCRC(path, &readOk);
    if (!readOk)
        return false;
    FILE* file = platform::OpenFile(path, "ab");
    if (!file)
        return false;
    // Lowest byte first whatever the machine's byte order: 0x11223344 is stored as 44 33 22 11.
    uint8_t bytes[4] = { static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc >> 16),
        static_cast<uint8_t>(crc >> 24) };
    bool ok = PutBytes(file, bytes, 4);
    return fclose(file) == 0 && ok;
}

// Cuts at the last dot if it belongs to the file name: "SavedGames/a.tm" becomes "SavedGames/a",
// while "my.games/a" stays whole because its dot comes before the slash.
std::string WithoutExtension(const char* path)
{
    std::string base(path);
    size_t dot = base.rfind('.');
    size_t folder = base.find_last_of("/\\");
    if (dot != std::string::npos && (folder == std::string::npos || dot > folder))
        base.resize(dot);
    return base;
}

// Cuts at the first dot, unlike WithoutExtension: "a.b.tm" becomes "a". Null and a name that
// begins with a dot both give an empty string.
std::string StripAtDot(const char* name)
{
    std::string s = name ? name : "";
    size_t dot = s.find('.');
    if (dot != std::string::npos)
        s.resize(dot);
    return s;
}

} // namespace

// Returns -1 for text that is no saved game's, 0 for another format and 1 for the current one. The
// number is stored only in the last two cases, and the format pointer may be null. The text must
// be terminated, as atoi reads on from the digits.
int CheckSavedGameHeader(const char* text, int* format)
{
    if (strncmp(text, kHeaderName, kHeaderNameLength) != 0 || strnlen(text, kSavedGameHeaderText) < kFormatAt)
        return -1;
    int n = atoi(text + kFormatAt);
    if (format)
        *format = n;
    return n == kSavedGameFormat ? 1 : 0;
}

namespace {

bool WriteCameraState(FILE* file)
{
    CameraRecord record;
    GetCamera()->FillRecord(record);
    return WriteCameraSection(file, record);
}

} // namespace

// The caller opens and closes the file. A failure stops the remaining sections and leaves a
// partial stream behind, which SaveGameFile deletes.
bool WriteSavedGame(FILE* file, const char* description)
{
    const GameWorld& w = World();
    // Cleared first, so the bytes behind the texts are zero and not leftovers of the stack.
    SavedGameHeader header {};
    snprintf(header.text, sizeof header.text, "%s, Format %d\n", kHeaderName, kSavedGameFormat);
    header.navy[0] = w.sideNavy[0];
    header.navy[1] = w.sideNavy[1];
    snprintf(header.description, sizeof header.description, "%s", description ? description : "");
    // The sections in the file's order, each written by the owner of its state.
    bool ok = PutBytes(file, &header, sizeof header) && WriteBattleRecordSection(file) && WriteShipSection(file)
        && WriteDivisionSection(file) && WriteCameraState(file) && WriteShellSection(file) && WriteTurnPlotSection(file)
        && WriteSmokeSection(file) && WriteFlareSection(file) && WriteSearchlightSection(file)
        && WriteSpreadSection(file);
    if (!ok)
        platform::DebugPrintf("WriteSavedGame() - the saved game could not be written\n");
    return ok;
}

bool ReadSavedGameBytes(const uint8_t* data, size_t size)
{
    std::unique_ptr<LoadedGame> loaded(new LoadedGame);
    // A stream refused here leaves the present battle untouched.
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

// Gives a definite value to state that the stream does not carry, so that it does not linger from
// the previous battle. It needs the loaded ships with their shown models, the clock and the shell
// table in place, so ApplySavedGame calls it near the end.
void ResetStateASaveDoesNotHold()
{
    GameWorld& w = World();
    w.currentSlot = 0;
    for (float& t : w.slotTime)
        t = 0.0f;
    for (ShellRecord& shell : ShellTable::shells) {
        shell.incomingSoundDone = 0;
        // The negated test catches zero, negative values and NaN alike; each becomes -1.
        if (!(shell.flightTime > 0.0f))
            shell.flightTime = -1.0f;
    }
    ShellTable::next = InferShellRingNext();
    // Divisions past each side's count are not written; a load leaves them cleared.
    for (int side = 0; side < 2; ++side) {
        for (int d = w.divisionCount[side]; d < kDivisionsPerSide; ++d)
            divisions[side][d].Clear();
    }
    // Neither the spotting table of burning star shells nor the divisions' waits between star
    // shells are stored: a loaded battle starts both empty (its flares come back to light the sea).
    for (StarShellBurst& b : w.starShellBursts)
        b = {};
    w.nextStarShellBurst = 0;
    for (auto& side : starShellCooldown) {
        for (int& c : side)
            c = 0;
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
            if (const PartModel* shown = s->GetCurrentLOD(); shown && shown->PartCount() > 0) {
                const Vec3 position = shown->RootPosition();
                const float yaw = shown->PartYaw(0);
                for (PartModel* model : s->lods) {
                    if (!model || model->PartCount() == 0)
                        continue;
                    model->SetRootPosition(position);
                    model->SetPartYaw(0, yaw);
                    model->SetPartPitch(0, 0.0f);
                    model->SetPartRoll(0, 0.0f);
                }
            }
            // A ship that sank or is out of action lost every weapon; any other keeps the
            // damage of its torpedo mounts and searchlights as its record holds it.
            bool silenced
                = s->state == SHIPSTATE_SINKING || s->state == SHIPSTATE_SUNK || s->state == SHIPSTATE_OUT_OF_ACTION;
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
                    for (PartModel* model : s->lods) {
                        // Levels of detail may differ in their number of parts, so the index is
                        // tested against each model.
                        if (!model || part < 0 || part >= model->PartCount())
                            continue;
                        if (burning)
                            model->ShowPart(part);
                        else
                            model->HidePart(part);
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

// Rewrites the whole table: an empty slot, an unused ship or a missing turret gets 0, so no
// bearing of an earlier load remains.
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

// Builds the file's path from a bare name: "north" or "north.tm" gives north.tm in SavedGames, or
// north.ctm in a campaign battle. A refused name gives an empty path, which SaveGame and LoadGame
// test. The ending follows the present battle, so the campaign flag must be right before a load as
// well.
void SavedGamePath(const char* name, char* path, size_t size)
{
    std::string base = StripAtDot(name);
    std::string file;
    if (platform::IsSafeFileName(base, 24))
        file = platform::PathInFolder("SavedGames", base + (World().campaignBattle ? ".ctm" : ".tm"));
    snprintf(path, size, "%s", file.c_str());
}

// Works on two scratch files and touches the earlier save in one step, the rename. If anything
// before it fails, the earlier save is still there.
bool SaveGameFile(const char* path, const char* description)
{
    std::string raw = Scratch(path, ".raw");
    std::string packed = Scratch(path, ".part");
    Host().SetBusyCursor(true);
    // The stream, its packed form and its CRC are made aside; only a whole file is renamed over the earlier save.
    platform::RemoveFile(packed);
    bool ok = WriteStreamFile(raw.c_str(), description);
    if (ok) {
        // The packed file must be complete before its CRC is appended, and the CRC must be in
        // place before the rename.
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
        // The log gets the save's name with its own ending. Trouble with it does not change the
        // result, since the game itself is already in place.
        SaveReplay(base.c_str());
    }
    Host().SetBusyCursor(false);
    return ok;
}

// A failure up to and including the parsing leaves the battle as it was; a failure while applying
// leaves it empty.
bool LoadGameFile(const char* path)
{
    // An intact file, with the CRC that AppendCrc added, comes out as 0.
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
    // The last four bytes are the CRC, and ParseSavedGame would refuse them as bytes after the
    // last section.
    bool ok = ReadSavedGameBytes(bytes.data(), bytes.size() - 4);
    if (ok) {
        KeepTurretBearings();
        World().freshlyLoaded = 0;
    }
    Host().SetBusyCursor(false);
    if (!ok)
        return false;
    // Runs after the load because LoadReplay decides by replayRecording, which the load may have
    // changed.
    LoadReplay(WithoutExtension(path).c_str());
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

// Uses the same path rule as SaveGame, so a name leads to the same file as long as the campaign
// flag is the same.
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
