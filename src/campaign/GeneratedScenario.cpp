/*
 * Turns the settings and the finished result of a battle generation into a scenario text of
 * bracketed sections and puts it on disk. RandomScenarioText lets Header write the version and
 * scenario sections, then walks blue's divisions and red's, with a section for the division
 * followed by one for each of its ships. The lines gather in a Text object, so the whole scenario
 * is in memory before WriteRandomScenario opens a file. Fleets, positions and weather must already
 * be settled in the result; the start minute is drawn while the text is made.
 */
#include "base/DataTables.h"
#include "campaign/GeneratorInternals.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

const char* const kNavyNames[4] = { "USN", "RN", "KM", "IJN" };
const char* const kBattleTypes[5] = { "Meeting", "Bombardment", "Convoy", "Intercept", "Tactical TR" };
const char* const kFormations[3] = { "Line of Bearing", "Column", "Convoy" };
// This table and the next two are indexed by the crew values stored from the choice lists, so
// their order matters: quality 5 is Elite, fatigue 5 is Fatigued. Named clamps to 0 to 5 and so
// needs six entries in each.
const char* const kQuality[6] = { "Historical", "Random", "Green", "Average", "Veteran", "Elite" };
const char* const kFatigue[6] = { "Historical", "Random", "Fresh", "Normal", "Tired", "Fatigued" };
const char* const kNight[6] = { "Historical", "Random", "Poor", "Average", "Good", "Expert" };
// The letters that get an MGT damage line. F, K, P, S, V and W are absent, so a loop from A to Z
// would write different keys.
const char* const kMainLetters = "ABCDEGHIJLMNOQRTUXYZ";

// Sunrise and sunset (hour, minute) by month: North Atlantic, then South Pacific.
const int kSun[12][4] = {
    { 6, 35, 17, 32 },
    { 6, 36, 17, 51 },
    { 6, 20, 18, 5 },
    { 5, 54, 18, 14 },
    { 5, 31, 18, 24 },
    { 5, 20, 18, 36 },
    { 5, 24, 18, 43 },
    { 5, 35, 18, 37 },
    { 5, 44, 18, 15 },
    { 5, 49, 17, 57 },
    { 5, 57, 17, 32 },
    { 6, 13, 17, 19 },
};

class Text {
public:
    // The attribute counts the hidden this pointer as argument 1, so the format is 2 and the
    // values start at 3.
    void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        // One call adds at most 511 characters; vsnprintf cuts the rest, including the closing
        // newline, so longer text must be split over several calls.
        char line[512];
        va_list args;
        va_start(args, format);
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        out += line;
    }
    std::string out;
};

const char* Named(const char* const* names, int value)
{
    return names[std::clamp(value, 0, 5)];
}

void Header(Text& f, const BattleGeneratorSettings& s, const GeneratorResult& r)
{
    f("[VERSION]\n");
    f("VERSIONNUMBER = %d\n\n", 63);
    f("[SCENARIODATA]\n");
    f("TITLE = Scenario Generator\n");
    f("DESCRIPTION_LINECNT = 2\n");
    f("DESCRIPTION_LINE0 = Created with Scenario Generator. \n");
    f("DESCRIPTION_LINE1 = Type:%s\n", kBattleTypes[std::clamp(s.battleType, 0, 4)]);
    f("SEEDSAVE = %X\n", static_cast<unsigned>(r.seed));
    f("START_TIME_HOUR = %d\n", s.startHour);
    f("START_TIME_MINUTE = %d\n", GeneratorDraw(60));
    // GetMonth counts from 1 and the table from 0: July is 7 and reads row 6, which gives 5:24 and
    // 18:43.
    const int month = std::clamp(s.date.GetMonth(), 1, 12) - 1;
    // The monthly table serves location 0; other locations get 6:00 and 17:00 whatever the month.
    if (s.location == 0) {
        f("SUNRISE_HOUR = %d\n", kSun[month][0]);
        f("SUNRISE_MINUTE = %d\n", kSun[month][1]);
        f("SUNSET_HOUR = %d\n", kSun[month][2]);
        f("SUNSET_MINUTE = %d\n", kSun[month][3]);
    } else {
        f("SUNRISE_HOUR = %d\n", 6);
        f("SUNRISE_MINUTE = %d\n", 0);
        f("SUNSET_HOUR = %d\n", 17);
        f("SUNSET_MINUTE = %d\n", 0);
    }
    f("MONTH = %s\n", s.date.MonthName());
    f("YEAR = %d\n", s.date.GetYear());
    f("BLUEBRIEFING_LINECNT = 1\n");
    f("BLUEBRIEFING_LINE0 = Created with Scenario Generator\n");
    f("REDBRIEFING_LINECNT = 1\n");
    f("REDBRIEFING_LINE0 = Created with Scenario Generator\n");
    f("V.CONDITION_BLUE = Destroy Enemy Forces\n");
    f("V.CONDITION_RED = Destroy Enemy Forces\n");
    f("BLUE_VICTORY_MODS = 1.00\n");
    f("RED_VICTORY_MODS = 1.00\n");
    f("VP_MODS = Trns 2X VP\n");
    f("AIR_SUPERIORITY = %d\n", s.airSuperiority);
    f("LOCATION = %s\n", s.location == 0 ? "North Atlantic" : "South Pacific");
    f("VISIBILITY = %d\n", s.visibility);
    f("RADARCONDITIONS = %d\n", r.radarConditions);
    f("WIND_SPEED = %d\n", r.windSpeed);
    f("WIND_DIRECTION = %d\n", r.windDirection);
    f("MOONPHASE = %s\n", "None");
    f("SEASTATE = %d\n", r.seaState);
    f("MOVIE = 0\n");
    // The length is held in quarter hours: 10 is written as 2 hours and 10 % 4 * 15 = 30 minutes.
    f("GAMELENGTH_HOUR = %d\n", r.gameLength / 4);
    f("GAMELENGTH_MINUTE = %d\n", r.gameLength % 4 * 15);
    // The navy numbers index the names without a clamp, so the result must hold 0 to 3 for both
    // sides by now.
    f("BLUE_NAVY = %s\n", kNavyNames[r.navies[0]]);
    f("RED_NAVY = %s\n", kNavyNames[r.navies[1]]);
    f("RAIN = %d\n", s.rain);
    f("DDTRANSPORTS = %d\n", s.battleType == kTacticalTransport ? 1 : 0);
    f("BLUE_TARGETBOX_X = %f\n", r.sides[0].targetBoxX);
    f("BLUE_TARGETBOX_Z = %f\n", r.sides[0].targetBoxZ);
    f("BLUE_TARGETBOXDIM = %f\n", 9260.0);
    f("RED_TARGETBOX_X = %f\n", r.sides[1].targetBoxX);
    f("RED_TARGETBOX_Z = %f\n", r.sides[1].targetBoxZ);
    f("RED_TARGETBOX_DIM = %f\n", 9260.0);
    f("BLUE_DISENGAGE_HEADING = %f\n", r.sides[0].disengageHeading);
    f("RED_DISENGAGE_HEADING = %f\n", r.sides[1].disengageHeading);
    f("BATTLETYPE = %d\n", s.battleType);
    f("BLUE_FORCE_TYPE = %d\n", s.blueForce);
    f("RED_FORCE_TYPE = %d\n\n", s.redForce);
}

// Opens a ship's section, where n is the division's number across both sides and j the ship's
// place within it. The caller goes on with the same section, so no blank line is added here.
void ShipIdentity(Text& f, int n, int j, const MasterShip& ship, int navy)
{
    f("[DIVISION%dSHIP%d]\n", n, j);
    f("NAME = %s\n", ship.name);
    f("SHORTNAME = %s\n", ship.shortName);
    f("TYPE = %s\n", ship.typeText);
    f("CLASS = %s\n", ship.className);
    f("NAVY = %s\n", kNavyNames[navy]);
}

} // namespace

// Builds the text without touching the disk. A ship takes two lookups: the division holds an index
// into its navy's master table, and that entry's classIndex leads to the class data with hit
// points and ammunition. Both indexes are used unchecked.
std::string RandomScenarioText(
    const GeneratorEnvironment& environment, const BattleGeneratorSettings& s, const GeneratorResult& r)
{
    Text f;
    Header(f, s, r);
    f("[SCENARIOINFO]\n");
    f("DIVISIONCNT = %d\n\n", r.sides[0].divisionCount + r.sides[1].divisionCount);
    for (int side = 0; side < 2; ++side) {
        const GeneratedSide& forces = r.sides[side];
        const MasterShipTable& table = environment.ships[r.navies[side]];
        for (int d = 0; d < forces.divisionCount; ++d) {
            const GeneratedDivision& division = forces.divisions[d];
            // Numbers run on from blue to red: with three blue divisions, red's first is 3. This
            // matches DIVISIONCNT, which is the sum of both sides.
            const int n = side == 0 ? d : d + r.sides[0].divisionCount;
            f("[DIVISION%d]\n", n);
            f("DIVISIONNAME = %s\n", division.name);
            f("SIDE = %s\n", side == 0 ? "Blue" : "Red");
            f("FORMATION = %s\n", kFormations[std::clamp(division.formation, 0, 2)]);
            // Adding 0.5 before the cast rounds to the nearest whole number, so 44.6 becomes 45
            // instead of 44.
            f("FORMATIONHEADING = %d\n", static_cast<int>(forces.heading + 0.5));
            f("FORMATIONSPACING = %d\n", division.spacing);
            f("SPEED = %f\n", forces.speed);
            f("SHIPCNT = %d\n", division.shipCount);
            f("FLAGSHIPINDEX = %d\n", -1);
            f("ENCUMBERED = %d\n\n", side == 0 ? forces.encumbered : 0);
            for (int j = 0; j < division.shipCount; ++j) {
                const MasterShip& ship = table.ships[division.ships[j]];
                const ShipClassData& cls = environment.classes[ship.classIndex];
                ShipIdentity(f, n, j, ship, r.navies[side]);
                f("XPOSITION = %f\n", division.shipX[j]);
                f("YPOSITION = %f\n", 0.0);
                f("ZPOSITION = %f\n", division.shipZ[j]);
                f("CREWQUALITY = %s\n", Named(kQuality, ship.crewQuality));
                f("CREWFATIGUE = %s\n", Named(kFatigue, ship.crewFatigue));
                f("NIGHTTRAINING = %s\n", Named(kNight, ship.nightTraining));
                f("CURRENTHITPOINTS = %d\n", static_cast<int>(cls.hitPoints));
                f("CURRENTFLOATPOINTS = %d\n", static_cast<int>(cls.floatPoints));
                f("CURRENTFIRECOUNT = %d\n", 0);
                f("PROPULSIONSYSTEMPERCENTAGE = %d\n", 100);
                f("PROPULSIONSYSTEMDAMAGE = %d\n", 0);
                f("MANUEVERSYSTEMDIRECTION = %s\n", "Center");
                f("MANUEVERSYSTEMDAMAGE = %d\n", 0);
                f("RADARTYPE = %s\n", "Historical");
                f("RADARDAMAGE = %d\n", 0);
                f("ELECTRICALSYSTEMDAMAGE = %d\n", 0);
                f("BRIDGEDAMAGE = %d\n", 0);
                f("DAMAGECONTROLPERCENTAGE = %d\n", 100);
                f("DAMAGECONTROLDAMAGE = %d\n", 0);
                f("SEARCHLIGHTP1DAMAGE = %d\n", 0);
                f("SEARCHLIGHTP2DAMAGE = %d\n", 0);
                f("SEARCHLIGHTS1DAMAGE = %d\n", 0);
                f("SEARCHLIGHTS2DAMAGE = %d\n", 0);
                f("CIWPERCENTAGE = %d\n", 100);
                f("CIWDAMAGE = %d\n", 0);
                f("DIRECTOR1DAMAGE = %d\n", 0);
                f("DIRECTOR2DAMAGE = %d\n", 0);
                // Mounts are 0 to 3 in the data but 1 to 4 in the keys. The tube count doubles as
                // the torpedoes left, so a mount with 3 tubes starts with 3.
                for (int m = 0; m < 4; ++m) {
                    f("TORPMOUNT%dTORPSLEFT = %d\n", m + 1, cls.torpedoMounts[m].tubes);
                    f("TORPMOUNT%dDAMAGE = %d\n", m + 1, 0);
                }
                f("SECONDARYGUNSFORECNT = %d\n", cls.secondaryMounts[0]);
                f("SECONDARYGUNSAFTCNT = %d\n", cls.secondaryMounts[1]);
                f("SECONDARYGUNSPORTCNT = %d\n", cls.secondaryMounts[2]);
                f("SECONDARYGUNSSTBCNT = %d\n", cls.secondaryMounts[3]);
                f("SECONDARYMAGDAMAGE = %d\n", 0);
                // The magazine arrays hold HE, AP and COM in that order, but these keys go HE,
                // COM, AP, hence index 2 before 1.
                f("SECONDARYMAGHE = %d\n", cls.secondaryMagazine[0]);
                f("SECONDARYMAGCOM = %d\n", cls.secondaryMagazine[2]);
                f("SECONDARYMAGAP = %d\n", cls.secondaryMagazine[1]);
                for (const char* letter = kMainLetters; *letter; ++letter)
                    f("MGT%cDAMAGE = %d\n", *letter, 0);
                f("MAGADAMAGE = %d\n", 0);
                f("MAGAHE = %d\n", cls.magazineA[0]);
                f("MAGAAP = %d\n", cls.magazineA[1]);
                f("MAGACOM = %d\n", cls.magazineA[2]);
                f("MAGBDAMAGE = %d\n", 0);
                f("MAGBHE = %d\n", cls.magazineB[0]);
                f("MAGBAP = %d\n", cls.magazineB[1]);
                f("MAGBCOM = %d\n", cls.magazineB[2]);
                f("\n");
            }
        }
    }
    return f.out;
}

// Returns false, after logging, when the temporary file can't be written or can't take the
// scenario's place.
bool WriteRandomScenario(
    const GeneratorEnvironment& environment, const BattleGeneratorSettings& s, const GeneratorResult& r)
{
    const std::string text = RandomScenarioText(environment, s, r);
    // Written beside the old file and renamed over it, so a failed write never leaves half a scenario.
    const std::string temporary = environment.scenarioPath + ".tmp";
    {
        // Binary mode keeps the newlines unconverted. The inner block closes the stream before the
        // rename, since some systems refuse to move an open file.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Flushing brings out an error such as a full disk now; without it the test below could
        // pass while text is still buffered.
        out.flush();
        if (!out) {
            platform::DebugPrintf("WriteRandomScenario() - cannot write %s\n", temporary.c_str());
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, environment.scenarioPath, error);
    if (error) {
        // Logged before the removal, because remove overwrites error with its own outcome.
        platform::DebugPrintf("WriteRandomScenario() - cannot replace %s: %s\n", environment.scenarioPath.c_str(),
            error.message().c_str());
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}
