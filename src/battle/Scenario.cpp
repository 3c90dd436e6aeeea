// Scenario files: the battle's settings, texts and forces, read into the
// battle state. Every count, index and text length from the file is checked
// against the room the battle has; a file that breaks a limit is refused
// with one diagnostic line and leaves the battle empty.

#include "base/IniFile.h"
#include "base/SaneReals.h"
#include "base/Units.h"
#include "base/Utilities.h"
#include "battle/BattleCamera.h"
#include "battle/BattleHost.h"
#include "battle/GameWorld.h"
#include "battle/Replay.h"
#include "battle/ServiceStandIns.h"
#include "divisions/Division.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "ships/Crew.h"
#include "ships/MessageQueue.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// A text read into a scratch array has at most 479 characters, so one line fits a 512-byte
// scenario text; joined lines can outgrow it, which Append checks.
constexpr int kScratchSize = 480;
// Bounds the file's total, 28 for both sides together; ReadDivision still holds each side to its
// own 14.
constexpr int kMaxDivisionsInFile = 2 * kDivisionsPerSide;

// The place in this table is the month number the battle keeps, counted from 0: March is 2.
const char* const kMonths[12] = { "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December" };

// Reads keys of the selected group into their targets; an absent key leaves the target as it was.
class ScenarioReader {
public:
    explicit ScenarioReader(const char* path)
        : ini(path)
    {
    }
    // Must come before the reads of the group's keys. The name is kept so that a refused real can
    // be reported with its group.
    bool Group(const char* name)
    {
        snprintf(group, sizeof group, "%s", name);
        return ini.SelectGroup(name);
    }
    // Whole numbers are taken without a range check; a caller that uses one as a count or an index
    // has to bound it.
    bool Int(const char* key, int& v) { return ini.GetInt(key, v); }
    // A real past its limit (or not finite) is not taken; the first such key is kept for the refusal.
    bool Float(const char* key, float& v, float limit = kMaxSaneMetres)
    {
        // GetFloat has written the target by the time the value can be tested, so the old value is
        // kept here to be put back.
        float before = v;
        if (!ini.GetFloat(key, v))
            return false;
        if (IsSaneReal(v, limit))
            return true;
        // Later bad reals do not replace the first message. Reading goes on, and LoadScenarioFile
        // refuses the file once the divisions are read.
        if (!insane[0])
            snprintf(insane, sizeof insane, "%s of [%s] is not a sane number", key, group);
        v = before;
        return false;
    }
    // The first real that was not taken, or null.
    const char* Insane() const { return insane[0] ? insane : nullptr; }
    bool Bool(const char* key, uint8_t& v) { return ini.GetBool(key, v); }
    bool Text(const char* key, char (&scratch)[kScratchSize]) { return ini.GetString(key, scratch); }

private:
    INIFILE ini;
    char group[kScratchSize] = {};
    char insane[2 * kScratchSize] = {};
};

// Appends a line to a 512-byte text; false when it would not fit.
bool Append(char* text, const char* line, const char* separator)
{
    // On false the text is unchanged. With 500 characters present, a line of 10 and a newline make
    // 511 and fit with the null; a line of 11 makes 512 and is refused.
    size_t have = strlen(text);
    size_t add = strlen(line) + strlen(separator);
    if (have + add >= static_cast<size_t>(kScenarioTextSize))
        return false;
    strcat(text, line);
    strcat(text, separator);
    return true;
}

// Refuses a text that is too long instead of cutting it, and then leaves the field as it was. A
// 32-byte field takes 31 characters.
bool CopyChecked(char* field, size_t size, const char* text)
{
    if (strlen(text) >= size)
        return false;
    snprintf(field, size, "%s", text);
    return true;
}

// Copies text into a fixed field, cut to fit and terminated.
void CopyCut(char* field, size_t size, const char* text)
{
    // One byte is kept back for the null. The size must be at least 1, since size - 1 would wrap
    // round at 0.
    size_t n = strnlen(text, size - 1);
    memcpy(field, text, n);
    field[n] = '\0';
}

// Changes the letters a to z in place and leaves other bytes, accented letters among them, as they
// are.
void UpperCase(char* text)
{
    for (; *text; ++text) {
        if (*text >= 'a' && *text <= 'z')
            *text = static_cast<char>(*text - 'a' + 'A');
    }
}

// The sea state from which ReadShipState starts to count its sea bonus for this type. A type not
// named here starts at 0.
int SeaStateThreshold(int shipType)
{
    switch (shipType) {
    case SHIP_BB:
    case SHIP_BC:
        return 5;
    case SHIP_CA:
        return 4;
    case SHIP_CL:
        return 3;
    case SHIP_DD:
    case SHIP_TR:
        return 2;
    default:
        return 0;
    }
}

// Part index digits of the torpedo frame a mount sits on ("TORP02" gives 2).
int TorpedoFrameNumber(const Ship& ship, const TorpedoMount& mount)
{
    const PartModel& model = *ship.lods[0];
    // A mount without a part on the model falls back to its own number, counted from 1 as in the
    // file's keys.
    if (mount.part < 0 || mount.part >= model.PartCount())
        return mount.mountNumber + 1;
    const std::string& name = model.PartName(mount.part);
    // Characters 4 and 5 must both be digits: "TORP12" gives 12, while "TORP2" is too short and
    // takes the fallback.
    if (name.size() >= 6 && name[4] >= '0' && name[4] <= '9' && name[5] >= '0' && name[5] <= '9')
        return (name[4] - '0') * 10 + (name[5] - '0');
    return mount.mountNumber + 1;
}

// Values the file format carries over from key to key and from one division
// to the next: a key a group leaves out keeps what the one before read.
struct Scratch {
    // Serves both for building key and group names and for values read. After an absent key it may
    // therefore still hold the name just built.
    char shared[kScratchSize] = {};
    char crew[kScratchSize] = {};
    char line[kScratchSize] = {};
    char name[kScratchSize] = {};
    char shortName[kScratchSize] = {};
    char type[kScratchSize] = {};
    char className[kScratchSize] = {};
    char text[kScratchSize] = {};
    // Shared by several counts and settings. If RED_FORCE_TYPE is left out, for example, red takes
    // the number just read for BLUE_FORCE_TYPE.
    int integer = 0;
    uint8_t encumbered = 0;
    int formation = FORMATION_COLUMN;
    float formationHeading = 0.0f;
    float formationSpacing = 0.0f;
    int shipsInDivision = 0;
    int flagshipIndex = 0;
    // Stays -1 until a ship names a known navy; later ships without a NAVY key keep the last one.
    int navyCode = -1;
    float position[3] = {};
    int side = 1;
};

// Step 2: what a scenario does not say.
void SetBattleDefaults(GameWorld& w)
{
    // These must be set before the file is read: an absent key leaves its target alone, so what
    // stands here is what the battle gets.
    w.day = 1;
    w.year = 1941;
    w.hours = 12;
    w.minutes = 0;
    w.seconds = 0.0f;
    w.lastSecond = 59.0f;
    w.sunriseHour = 6;
    w.sunriseMinute = 0;
    w.sunsetHour = 20;
    w.sunsetMinute = 0;
    w.startHour = 12;
    w.startMinute = 0;
    w.visibility = 100;
    w.seaState = 0;
    w.rain = 0;
    w.windSpeed = 0;
    w.windDirection = 0;
    w.skyLevelWanted = 0;
    w.skyLevelApplied = 1;
    w.playerSide = 0;
    w.enemySide = 1;
    // In a multiplayer session the mode already chosen is kept.
    if (!multiplayerSession)
        w.singleDivisionMode = 0;
    w.difficulty = 1;
    w.mapShown = 0;
    w.viewLocked = 0;
    w.extensionUsed = 0.0f;
}

// Step 4: the texts, the clock, the weather and the battle's settings of
// [SCENARIODATA]; the reason when the file breaks a limit, else null.
const char* ReadScenarioData(ScenarioReader& file, Scratch& x, GameWorld& w)
{
    file.Group("VERSION");
    int version = 0;
    file.Int("VERSIONNUMBER", version);

    file.Group("SCENARIODATA");
    if (file.Text("TITLE", x.text))
        snprintf(w.title, sizeof w.title, "%s", x.text);
    platform::DebugPrintf("LoadScenario() - Loading scenario \"%s\"\n", w.title);
    file.Int("DESCRIPTION_LINECNT", x.integer);
    // Checked before the loop, because the count indexes descriptionLines. A negative count
    // passes, runs no loop and is stored as 0 below.
    if (x.integer > kDescriptionLines)
        return "more than 10 description lines";
    memset(w.descriptionLines, 0, sizeof w.descriptionLines);
    w.descriptionLineCount = 0;
    w.description[0] = '\0';
    for (int i = 0; i < x.integer; ++i) {
        snprintf(x.shared, sizeof x.shared, "DESCRIPTION_LINE%d", i);
        file.Text(x.shared, x.line);
        snprintf(w.descriptionLines[i], kScenarioTextSize, "%s", x.line);
        if (!Append(w.description, x.line, "\n"))
            return "the description grows past 511 characters";
    }
    w.descriptionLineCount = x.integer > 0 ? x.integer : 0;

    // An absent or unknown month name leaves January; the comparison ignores case.
    w.month = 0;
    if (file.Text("MONTH", x.text)) {
        for (int m = 0; m < 12; ++m) {
            if (strcasecmp(x.text, kMonths[m]) == 0)
                w.month = m;
        }
    }
    // The running clock follows the start time when the key is present; otherwise both keep the
    // default of 12:00.
    if (file.Int("START_TIME_HOUR", w.startHour))
        w.hours = w.startHour;
    if (file.Int("START_TIME_MINUTE", w.startMinute))
        w.minutes = w.startMinute;
    file.Int("YEAR", w.year);

    for (int side = 0; side < 2; ++side) {
        const char* prefix = side == 0 ? "BLUEBRIEFING" : "REDBRIEFING";
        snprintf(x.shared, sizeof x.shared, "%s_LINECNT", prefix);
        // If red's count is left out, blue's count is still in x.integer and is used for red as
        // well.
        file.Int(x.shared, x.integer);
        // Append limits the characters but not the lines, since empty lines add nothing; the count
        // needs this bound of its own.
        if (x.integer >= kScenarioTextSize)
            return "a briefing has more lines than its text can hold";
        w.briefings[side][0] = '\0';
        for (int i = 0; i < x.integer; ++i) {
            snprintf(x.shared, sizeof x.shared, "%s_LINE%d", prefix, i);
            file.Text(x.shared, x.line);
            // Briefing lines are joined without a separator, "AB" and "CD" giving "ABCD", so
            // spaces between them must come from the file.
            if (!Append(w.briefings[side], x.line, ""))
                return "a briefing grows past 511 characters";
        }
    }
    if (file.Text("V.CONDITION_BLUE", x.text))
        snprintf(w.victoryConditions[0], kScenarioTextSize, "%s", x.text);
    if (file.Text("V.CONDITION_RED", x.text))
        snprintf(w.victoryConditions[1], kScenarioTextSize, "%s", x.text);
    if (file.Text("VP_MODS", x.text))
        snprintf(w.victoryPointMods, kScenarioTextSize, "%s", x.text);
    file.Int("AIR_SUPERIORITY", x.integer);
    w.airSuperiority = x.integer;
    if (file.Text("LOCATION", x.text))
        snprintf(w.location, kScenarioTextSize, "%s", x.text);
    file.Int("SEASTATE", w.seaState);
    file.Int("SUNRISE_HOUR", w.sunriseHour);
    file.Int("SUNRISE_MINUTE", w.sunriseMinute);
    file.Int("SUNSET_HOUR", w.sunsetHour);
    file.Int("SUNSET_MINUTE", w.sunsetMinute);
    file.Int("WIND_SPEED", w.windSpeed);
    file.Int("WIND_DIRECTION", w.windDirection);
    {
        // Day and night are fixed by the start time.
        int h = w.hours, m = w.minutes;
        // IsDay takes no time as an argument, so the start time is put on the clock for the call
        // and the clock is put back afterwards.
        w.hours = w.startHour;
        w.minutes = w.startMinute;
        w.isDay = w.IsDay() ? 1 : 0;
        w.isNight = w.isDay ? 0 : 1;
        w.hours = h;
        w.minutes = m;
    }
    file.Int("VISIBILITY", w.visibility);
    file.Int("RADARCONDITIONS", w.radarConditions);
    float lengthHours = 0.0f;
    float lengthMinutes = 0.0f;
    // Together they stay within the length in minutes a saved game may hold.
    file.Float("GAMELENGTH_HOUR", lengthHours, kMaxSaneSeconds / 120.0f);
    file.Float("GAMELENGTH_MINUTE", lengthMinutes, kMaxSaneSeconds / 2.0f);
    // With S for kMaxSaneSeconds, S / 120 hours make S / 2 minutes, and the minutes key adds at
    // most S / 2, so the sum stays within S. One hour and 30 minutes give 90.
    w.gameLength = lengthHours * 60.0f + lengthMinutes;
    file.Bool("RAIN", w.rain);
    file.Bool("DDTRANSPORTS", w.ddTransports);
    // Cleared first, so that a side without a size key, or with a refused one, gets a box of size
    // 0.
    w.targetBoxSize[0] = 0.0f;
    w.targetBoxSize[1] = 0.0f;
    file.Float("BLUE_TARGETBOX_X", w.targetBoxCentre[0].x);
    file.Float("BLUE_TARGETBOX_Z", w.targetBoxCentre[0].z);
    file.Float("BLUE_TARGETBOXDIM", w.targetBoxSize[0]);
    file.Float("RED_TARGETBOX_X", w.targetBoxCentre[1].x);
    file.Float("RED_TARGETBOX_Z", w.targetBoxCentre[1].z);
    file.Float("RED_TARGETBOX_DIM", w.targetBoxSize[1]);
    file.Float("BLUE_VICTORY_MODS", w.victoryMods[0]);
    file.Float("RED_VICTORY_MODS", w.victoryMods[1]);
    // Headings are held to the limit for degrees instead of the default one for metres.
    file.Float("BLUE_DISENGAGE_HEADING", w.disengageHeading[0], kMaxSaneDegrees);
    file.Float("RED_DISENGAGE_HEADING", w.disengageHeading[1], kMaxSaneDegrees);
    file.Int("BATTLETYPE", x.integer);
    w.battleType = x.integer;
    file.Int("BLUE_FORCE_TYPE", x.integer);
    w.forceType[0] = x.integer;
    file.Int("RED_FORCE_TYPE", x.integer);
    w.forceType[1] = x.integer;
    w.movieNumber = 0;
    file.Int("MOVIE", w.movieNumber);
    w.elapsedMinutes = 0.0f;
    // -1 means not yet known; ReadShip fills it from the ships of the side.
    w.sideNavy[0] = w.sideNavy[1] = -1;
    return nullptr;
}

// The state of a ship the scenario may give: crew, speed, structure and the damage of its systems.
const char* ReadShipState(ScenarioReader& file, Scratch& x, GameWorld& w, Ship* ship, const char* upperName,
    float speedMs, float spacingMetres)
{
    // Runs after PlaceShip, so values from the file replace what the class gave, and an absent key
    // keeps the class's value wherever the target is the ship's own field.
    CopyCut(ship->typeText, sizeof ship->typeText, x.type);
    CopyCut(ship->className, sizeof ship->className, x.className);
    CopyCut(ship->shortName, sizeof ship->shortName, x.shortName);
    snprintf(ship->name, sizeof ship->name, "%s", upperName);
    // ENCUMBERED belongs to the division, but only its destroyers take the transport task from it.
    if (ship->shipType == SHIP_DD && x.encumbered == 1)
        ship->transportTask = 1;
    // PlaceShip has already counted this ship, so the count less one is its index; the side's
    // first ship gets 0.
    ship->index = w.shipCount[x.side] - 1;
    ship->state = SHIPSTATE_NORMAL;

    // One buffer serves all three crew keys. A missing CREWFATIGUE passes the CREWQUALITY text on
    // to ParseCrewFatigue, and a missing CREWQUALITY passes on the previous ship's last crew text.
    file.Text("CREWQUALITY", x.crew);
    ship->crewQuality = ParseCrewQuality(x.crew);
    file.Text("CREWFATIGUE", x.crew);
    ship->crewFatigue = ParseCrewFatigue(x.crew);
    file.Text("NIGHTTRAINING", x.crew);
    ship->nightTraining = ParseNightTraining(x.crew);
    // Ten points for each step of sea state above the type's threshold, held to 0 to 60: a
    // destroyer (2) in sea state 5 gets 30, a battleship (5) gets 0. The sea state comes unchecked
    // from the file, so the sum is done in long long to keep it from overflowing.
    long long seaBonus = (static_cast<long long>(w.seaState) - SeaStateThreshold(ship->shipType)) * 10;
    seaBonus = seaBonus < 0 ? 0 : seaBonus > 60 ? 60 : seaBonus;
    // With both modifiers 0 and a sea bonus of 30 this gives (120 + 30) / 100 = 1.5.
    ship->crewEfficiency = static_cast<float>(120 - CrewQualityModifier(ship->crewQuality)
                               - CrewFatigueModifier(ship->crewFatigue) + seaBonus)
        / 100.0f;
    ship->speed = speedMs;
    ship->orderedSpeed = speedMs;
    // The ship's own field is in metres, unlike the spacing read from the file, which is in yards.
    ship->formationSpacing = spacingMetres;

    file.Float("CURRENTHITPOINTS", ship->structure);
    file.Float("CURRENTFLOATPOINTS", ship->flotation);
    file.Int("CURRENTFIRECOUNT", ship->fireCount);
    file.Float("PROPULSIONSYSTEMPERCENTAGE", ship->propulsionPercent);
    file.Int("PROPULSIONSYSTEMDAMAGE", ship->propulsionDamage);
    ship->propulsionRepairing = 0;
    ship->propulsionRepairTime = 0.0f;
    if (file.Text("MANUEVERSYSTEMDIRECTION", x.text)
        && !CopyChecked(ship->rudderJamText, sizeof ship->rudderJamText, x.text))
        return "MANUEVERSYSTEMDIRECTION is longer than 31 characters";
    file.Int("MANUEVERSYSTEMDAMAGE", ship->steeringDamage);
    ship->steeringRepairing = 0;
    // A word that matches none of these, or an absent key, leaves the rating the ship was placed
    // with. The words are compared with their case.
    file.Text("RADARTYPE", x.shared);
    if (strcmp(x.shared, "Historical") == 0)
        ship->radarRating = Ship::GetRadarRating(x.className);
    else if (strcmp(x.shared, "None") == 0)
        ship->radarRating = 0;
    else if (strcmp(x.shared, "Poor") == 0)
        ship->radarRating = 1;
    else if (strcmp(x.shared, "Average") == 0)
        ship->radarRating = 2;
    else if (strcmp(x.shared, "Good") == 0)
        ship->radarRating = 3;
    file.Int("RADARDAMAGE", ship->radarDamage);
    ship->radarRepairing = 0;
    file.Int("ELECTRICALSYSTEMDAMAGE", ship->electricalDamage);
    ship->electricalRepairing = 0;
    file.Int("BRIDGEDAMAGE", ship->bridgeDamage);
    ship->bridgeRepairing = 0;
    file.Float("DAMAGECONTROLPERCENTAGE", ship->damageControlPercent);
    file.Int("DAMAGECONTROLDAMAGE", ship->damageControlDamage);
    ship->damageControlRepairing = 0;
    ship->recentGunfire = 0;
    ship->illuminatedBySearchlight = 0;
    ship->illuminating = 0;
    ship->nearStarShell = 0;
    ship->showingLights = 0;
    ship->recentGunfireTimer = 0.0f;
    return nullptr;
}

// The ship's searchlights, weapons and magazines: damage, what is left and the first ammunition.
void ReadShipWeapons(ScenarioReader& file, Scratch& x, Ship* ship, const ShipClassData& cls)
{
    // Keys are numbered from 1 on each side, and lights that are not present use up no number:
    // starboard, port, starboard read S1, P1, S2.
    int portLights = 0, starboardLights = 0;
    for (SearchLight& light : ship->searchlights) {
        if (!light.present)
            continue;
        if (light.side == 1)
            snprintf(x.shared, sizeof x.shared, "SEARCHLIGHTS%dDAMAGE", ++starboardLights);
        else
            snprintf(x.shared, sizeof x.shared, "SEARCHLIGHTP%dDAMAGE", ++portLights);
        file.Int(x.shared, light.status);
        light.powerLost = 0;
    }
    file.Float("CIWPERCENTAGE", ship->closeInWeaponsPercent);
    file.Int("CIWDAMAGE", ship->closeInWeaponsDamage);
    ship->closeInWeaponsRepairing = 0;
    file.Int("DIRECTOR1DAMAGE", ship->director1Damage);
    ship->director1Repairing = 0;
    file.Int("DIRECTOR2DAMAGE", ship->director2Damage);
    ship->director2Repairing = 0;

    for (TorpedoMount& mount : ship->torpedoMounts) {
        if (!mount.present)
            continue;
        // The keys follow the number in the model's part name, not the order of the mounts in the
        // ship's array.
        int n = TorpedoFrameNumber(*ship, mount);
        snprintf(x.shared, sizeof x.shared, "TORPMOUNT%dTORPSLEFT", n);
        file.Int(x.shared, mount.torpedoesLeft);
        snprintf(x.shared, sizeof x.shared, "TORPMOUNT%dDAMAGE", n);
        file.Int(x.shared, mount.status);
        mount.powerLost = 0;
    }

    // Secondary groups: the class lists fore, aft, port, starboard; the ship holds port, starboard, fore, aft.
    static const char* const groupKeys[4]
        = { "SECONDARYGUNSFORECNT", "SECONDARYGUNSAFTCNT", "SECONDARYGUNSPORTCNT", "SECONDARYGUNSSTBCNT" };
    static const int groupSide[4] = { 2, 3, 0, 1 };
    for (int g = 0; g < 4; ++g) {
        int classCount = cls.secondaryMounts[g];
        // Starts at the class's count, so a group without a key loses no mounts.
        int working = classCount;
        file.Int(groupKeys[g], working);
        // The file gives the mounts still working: 6 in the class and 4 in the file put 2 out. A
        // number at or above the class's count changes nothing.
        int disable = classCount - working;
        if (disable <= 0)
            continue;
        Turret* group = ship->secondaryMounts[groupSide[g]];
        int from = 0, to = disable;
        // The aft group loses its last mounts, the others their first. With 4 of 6 working, aft
        // loses slots from 4 to the end of the array, while fore loses 0 and 1.
        if (g == 1) {
            from = working;
            to = kSecondaryMountsPerSide;
        }
        // The file's count may be negative or the class's count larger than the array; both ends
        // are held inside the slots before they index.
        from = from < 0 ? 0 : from;
        to = to > kSecondaryMountsPerSide ? kSecondaryMountsPerSide : to;
        for (int k = from; k < to; ++k) {
            if (group[k].present)
                group[k].status = -1;
        }
    }
    file.Int("SECONDARYMAGDAMAGE", ship->secondaryMagazineA.damage);
    file.Int("SECONDARYMAGHE", ship->secondaryMagazineA.heRounds);
    file.Int("SECONDARYMAGCOM", ship->secondaryMagazineA.comRounds);
    file.Int("SECONDARYMAGAP", ship->secondaryMagazineA.apRounds);

    for (int t = 0; t < kMainTurretSlots; ++t) {
        Turret& turret = ship->mainTurrets[t];
        if (!turret.present)
            continue;
        snprintf(x.shared, sizeof x.shared, "MGT%cDAMAGE", kMainTurretLetters[t]);
        file.Int(x.shared, turret.status);
        turret.powerLost = 0;
        turret.target = nullptr;
        // The first ammunition depends on the ship's type; a type not named here keeps what the
        // turret already has.
        if (ship->shipType == SHIP_BB || ship->shipType == SHIP_BC || ship->shipType == SHIP_CA)
            turret.ammunition = 1;
        else if (ship->shipType == SHIP_CL)
            turret.ammunition = 2;
        else if (ship->shipType == SHIP_DD)
            turret.ammunition = 0;
    }
    file.Int("MAGADAMAGE", ship->magazineA.damage);
    file.Int("MAGAHE", ship->magazineA.heRounds);
    file.Int("MAGAAP", ship->magazineA.apRounds);
    file.Int("MAGACOM", ship->magazineA.comRounds);
    file.Int("MAGBDAMAGE", ship->magazineB.damage);
    file.Int("MAGBHE", ship->magazineB.heRounds);
    file.Int("MAGBAP", ship->magazineB.apRounds);
    file.Int("MAGBCOM", ship->magazineB.comRounds);
    // Has to follow the six reads above, so that it counts the rounds the file gives. Secondary
    // rounds are not part of it.
    ship->mainRoundsTotal = ship->magazineA.heRounds + ship->magazineA.apRounds + ship->magazineA.comRounds
        + ship->magazineB.heRounds + ship->magazineB.apRounds + ship->magazineB.comRounds;
    ship->mainTargets[0] = ship->mainTargets[1] = nullptr;
    ship->lightGuns = cls.tertiaryGunCount;
}

// One ship of a division: placed from its class, then what the scenario says of it.
const char* ReadShip(
    ScenarioReader& file, Scratch& x, GameWorld& w, int d, int j, int number, float speedMs, float spacingMetres)
{
    // Ships are numbered from 0 within their division, as in DIVISION0SHIP0. Texts and positions a
    // ship leaves out are those of the ship read before it.
    snprintf(x.shared, sizeof x.shared, "DIVISION%dSHIP%d", d, j);
    file.Group(x.shared);
    file.Text("NAME", x.name);
    file.Text("SHORTNAME", x.shortName);
    file.Text("TYPE", x.type);
    file.Text("CLASS", x.className);
    if (file.Text("NAVY", x.shared)) {
        static const char* const navies[4] = { "USN", "RN", "KM", "IJN" };
        // The place in the list is the navy code, 0 for USN to 3 for IJN. An unknown word keeps
        // the previous code.
        for (int n = 0; n < 4; ++n) {
            if (strcmp(x.shared, navies[n]) == 0)
                x.navyCode = n;
        }
    }
    platform::DebugPrintf("LoadScenario() - Loading Ship \"%s\"\n", x.name);
    // The first ship of a side with a known navy sets the side's navy; later ships do not change
    // it.
    if (w.sideNavy[x.side] == -1)
        w.sideNavy[x.side] = x.navyCode;
    file.Float("XPOSITION", x.position[0]);
    file.Float("YPOSITION", x.position[1]);
    file.Float("ZPOSITION", x.position[2]);
    // Checked before the copies below, which would otherwise cut an overlong name without a word.
    if (strlen(x.name) >= 32 || strlen(x.shortName) >= 32)
        return "a ship name is longer than 31 characters";
    if (strlen(x.type) >= 7)
        return "a ship TYPE is longer than 6 characters";
    // Looked up before the ship is placed, so that the log can name both the ship and the missing
    // class.
    if (!w.FindClass(x.className)) {
        platform::DebugPrintf(
            "GameWorld::LoadScenario() - ship \"%s\": class \"%s\" is not in the class table\n", x.name, x.className);
        return "a ship class is not in the class table";
    }
    char upperName[32];
    CopyCut(upperName, sizeof upperName, x.name);
    UpperCase(upperName);
    Ship* ship = w.PlaceShip("Meshes", x.position[0], x.position[1], x.position[2], x.formationHeading, speedMs, x.side,
        x.className, number, j == x.flagshipIndex, upperName, x.formationSpacing);
    if (!ship)
        return "a ship could not be set up from its class";
    const ShipClassData& cls = ship->ClassData();
    if (const char* refusal = ReadShipState(file, x, w, ship, upperName, speedMs, spacingMetres))
        return refusal;
    ReadShipWeapons(file, x, ship, cls);
    return nullptr;
}

// One division of [SCENARIOINFO] and its ships.
const char* ReadDivision(ScenarioReader& file, Scratch& x, GameWorld& w, int d, int (&sideDivisions)[2])
{
    snprintf(x.shared, sizeof x.shared, "DIVISION%d", d);
    file.Group(x.shared);
    file.Text("DIVISIONNAME", x.text);
    file.Bool("ENCUMBERED", x.encumbered);
    file.Text("SIDE", x.shared);
    // Anything but the exact word "Blue" is side 1. So is an absent key, because x.shared then
    // still holds the group name.
    x.side = strcmp(x.shared, "Blue") == 0 ? 0 : 1;
    // Must come before the number is taken, as it indexes the side's divisions.
    if (sideDivisions[x.side] >= kDivisionsPerSide)
        return "a side has more than 14 divisions";
    // Divisions are numbered within their side, not by their place in the file: Blue, Red, Blue
    // become blue 0, red 0 and blue 1, the last named "DIV 2".
    int number = sideDivisions[x.side]++;
    char divisionName[32];
    snprintf(divisionName, sizeof divisionName, "DIV %d", number + 1);
    // An unknown word, like an absent key, keeps the formation of the division before.
    if (file.Text("FORMATION", x.shared)) {
        if (strcmp(x.shared, "Column") == 0 || strcmp(x.shared, "Line Ahead") == 0)
            x.formation = FORMATION_COLUMN;
        else if (strcmp(x.shared, "Line of Bearing") == 0)
            x.formation = FORMATION_LINE_OF_BEARING;
        else if (strcmp(x.shared, "Convoy") == 0)
            x.formation = FORMATION_CONVOY;
    }
    file.Float("FORMATIONHEADING", x.formationHeading, kMaxSaneDegrees);
    file.Float("FORMATIONSPACING", x.formationSpacing);
    // Unlike heading and spacing, the speed is not carried over: a division without SPEED starts
    // at rest.
    float speedKnots = 0.0f;
    file.Float("SPEED", speedKnots, kMaxSaneSpeed);
    // The file gives yards and knots: 1000 yards become 914.4 metres and 20 knots about 10.3
    // metres a second.
    float spacingMetres = x.formationSpacing * kMetresPerYard;
    float speedMs = speedKnots * kKnotsToMs;
    file.Int("SHIPCNT", x.shipsInDivision);
    file.Int("FLAGSHIPINDEX", x.flagshipIndex);
    if (x.shipsInDivision < 0 || x.shipsInDivision > kMaxDivisionShips)
        return "SHIPCNT is outside 0 to 10";
    // Tested before a ship of the division is placed: with 12 ships on the side, a division of 3
    // would make 15 and is refused.
    if (w.shipCount[x.side] + x.shipsInDivision > kShipsPerSide)
        return "a side has more than 14 ships";
    int flagship = x.flagshipIndex < 0 ? 0 : x.flagshipIndex;
    // Taken before the loop, because PlaceShip raises the count. The guide is a number within the
    // side: with 4 ships before and flagship 1 it is 5.
    int shipsBefore = w.shipCount[x.side];
    // Drawn once for the division and before its ships are placed, even when it has none.
    w.divisionTextureVariant = RandomNumber() % 9;

    for (int j = 0; j < x.shipsInDivision; ++j) {
        if (const char* refusal = ReadShip(file, x, w, d, j, number, speedMs, spacingMetres))
            return refusal;
    }

    // A flagship index past the division's ships names no guide.
    int guide = flagship < x.shipsInDivision ? flagship + shipsBefore : -1;
    // Comes after the ships are placed, since Init fails when one of them is not in the master
    // ship list.
    if (!divisions[x.side][number].Init(
            x.side, number, divisionName, guide, x.formation, x.formationHeading, x.formationSpacing))
        return "a ship of a division is missing from the master ship list";
    return nullptr;
}

// Step 9: the tables of the ships present start empty.
void StartShipTables(GameWorld& w, const int (&sideDivisions)[2])
{
    // Runs after the last division, when both counts are final. Each ship gets cleared entries for
    // the ships of both sides, itself included; slots past the counts are not touched.
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < w.shipCount[s]; ++i) {
            Ship* ship = w.ships[s][i];
            for (int ts = 0; ts < 2; ++ts) {
                for (int ti = 0; ti < w.shipCount[ts]; ++ti) {
                    ship->mainShotsAt[ts][ti] = 0;
                    ship->mainHitsOn[ts][ti] = 0;
                    ship->secondaryShotsAt[ts][ti] = 0;
                    ship->secondaryHitsOn[ts][ti] = 0;
                    ship->contactLevel[ts][ti] = 0;
                    ship->sightingProgress[ts][ti] = 0.0f;
                    ship->radarContact[ts][ti] = 0;
                }
            }
            w.sightingHoldOff[s][i] = 0;
        }
        // Until here the division counts lived in the loader's local array; now they become the
        // battle's own.
        w.divisionCount[s] = sideDivisions[s];
        w.scenarioShipTotals[s] = w.shipCount[s];
    }
}

} // namespace

// Wraps the reading so that cleaning up after a refusal stands in one place, whichever step
// refused.
bool GameWorld::LoadScenario(const char* path)
{
    bool ok = LoadScenarioFile(path);
    if (!ok) {
        // A refused file leaves no half-built battle behind.
        ResetBattle(ShipSlots::Freed);
        this->freshlyLoaded = 0;
        // LoadScenarioFile switches the busy cursor on and returns from a refusal without
        // switching it off.
        Host().SetBusyCursor(false);
    } else if (RecordsNewBattles()) {
        // Recording starts after the whole scenario is in place, and not for a refused file.
        StartReplayRecording();
    }
    return ok;
}

bool GameWorld::LoadScenarioFile(const char* path)
{
    // Logs the single diagnostic line and gives false; releasing what was built so far is left to
    // LoadScenario.
    auto refuse = [path](const char* why) {
        platform::DebugPrintf("GameWorld::LoadScenario() - \"%s\" refused: %s\n", path, why);
        return false;
    };

    // 1. and 3. An empty battle with a new ship in every slot and the world objects back in the
    // scene; what an earlier battle that was not torn down left behind (its ships, plots,
    // shells, spreads, smoke and effects) is released first.
    ResetBattle(ShipSlots::New);
    // 2. Battle defaults.
    SetBattleDefaults(*this);
    Host().SetBusyCursor(true);

    // 4. The file.
    if (!platform::FileExists(path))
        return refuse("the file cannot be opened");
    ScenarioReader file(path);
    Scratch x;
    if (const char* refusal = ReadScenarioData(file, x, *this))
        return refuse(refusal);

    // 5. Divisions.
    if (!file.Group("SCENARIOINFO"))
        return refuse("it has no [SCENARIOINFO] group");
    // A scenario without this count is refused, while a count of 0 is accepted and gives a battle
    // without ships.
    int divisionTotal = -1;
    if (!file.Int("DIVISIONCNT", divisionTotal))
        return refuse("it has no DIVISIONCNT");
    platform::DebugPrintf("LoadScenario() - This scenario has %d divisions.\n", divisionTotal);
    if (divisionTotal < 0 || divisionTotal > kMaxDivisionsInFile)
        return refuse("DIVISIONCNT is outside 0 to 28");
    int sideDivisions[2] = { 0, 0 };
    for (int d = 0; d < divisionTotal; ++d) {
        if (const char* refusal = ReadDivision(file, x, *this, d, sideDivisions))
            return refuse(refusal);
    }
    // Float drops a bad real and reads on, so this one test covers the settings, the divisions and
    // the ships.
    if (const char* insane = file.Insane())
        return refuse(insane);

    // 9. Tables of the ships present start empty.
    StartShipTables(*this, sideDivisions);
    Host().SetBusyCursor(false);
    dataTagMode = 2;
    GetCamera()->ResetForBattle();
    MessageQueue::Reset();
    // Set only at the end, once nothing can refuse the file any more.
    freshlyLoaded = 1;
    ResetMapOptions();
    return true;
}
