#pragma once
// The three hand-written tables of the data set, read strictly: the ship-class
// table "DataTable.txt" (96 rows of 92 columns), the gun table "Guns.txt"
// (56 rows of 12 fields) and the torpedo table "Torps.txt" (13 rows on fixed
// lines). Every problem is reported with file and line; a table with any
// problem is refused. The files are written out unchanged apart from line ends.

#include "SourceText.h"

#include <array>
#include <string>
#include <vector>

namespace datasrc {

constexpr int kClassRows = 96;
constexpr int kClassColumns = 92;
constexpr int kGunRows = 56;
constexpr int kGunFields = 12;
constexpr int kTorpedoRows = 13;
constexpr int kTorpedoFields = 13;
constexpr int kTorpedoFileLines = 20;
constexpr int kTableTextMax = 31;
// The master ship list keeps a class name in 20 bytes.
constexpr int kClassNameMax = 19;
constexpr int kTurretSlots = 20;
// Turret letters of the model parts, slot by slot.
constexpr const char* kTurretLetters = "ABCDEGHIJLMNOQRTUXYZ";

struct TorpedoMountSpec {
    std::string name;
    int tubes = 0;
    std::string side; // "Stbd", "Port" or "Center"; "None" for an unused mount
};

struct ShipClassRow {
    int line = 0;
    std::string typeName;
    std::string classKey;
    std::string displayName; // classKey with blanks for underscores
    std::string navy;
    int maxCrew = 0;
    int yearBuilt = 0;
    int displacement = 0;
    double standardTons = 0;
    int pointValue = 0;
    int length = 0;
    int beam = 0;
    int draught = 0;
    double maxSpeed = 0;
    std::string handlingClass;
    std::string accelerationClass;
    double hitPoints = 0;
    double floatPoints = 0;
    double beltArmour = 0;
    double deckArmour = 0;
    double conningTowerArmour = 0;
    double structureArmour = 0;
    double mainGunArmour = 0;
    double secondaryGunArmour = 0;
    std::array<std::string, 7> radar;
    std::string mainGunKey;
    int mainGunCount = 0;
    std::array<int, kTurretSlots> turretBarrels {};
    std::array<int, 3> magazineA {};
    std::array<int, 3> magazineB {};
    std::string secondaryGunKey;
    int secondaryGunCount = 0;
    std::array<int, 4> secondaryMounts {}; // fore, aft, port, starboard
    std::string secondaryMountKind;
    std::array<int, 3> secondaryMagazine {};
    std::string tertiaryGunKey;
    int tertiaryGunCount = 0;
    int ccfCount = 0;
    bool hasTorpedoes = false;
    std::string torpedoKey;
    int torpedoMountCount = 0;
    std::array<TorpedoMountSpec, 4> torpedoMounts;
};

struct GunRow {
    int line = 0;
    std::string name;
    std::string shortName;
    std::string key;
    double maxElevation = 0;
    double muzzleVelocity = 0;
    double maxRange = 0;
    double elevationRate = 0;
    double reloadTime = 0;
    double shellWeight = 0;
    double trainingRate = 0;
    double damage = 0;
    double penetration = 0;
};

struct TorpedoRow {
    int line = 0;
    std::string name;
    std::string key;
    double warhead = 0;
    std::array<double, 3> range {};
    std::array<double, 3> speed {};
    std::array<double, 3> extra {};
    std::string note;
};

struct ShipTables {
    std::vector<ShipClassRow> classes;
    std::vector<GunRow> guns;
    std::vector<TorpedoRow> torpedoes;
    // The files as they are written into the data set.
    std::string classText;
    std::string gunText;
    std::string torpedoText;
};

bool ReadClassTable(const std::string& path, ShipTables& tables, Diagnostics& diag);
bool ReadGunTable(const std::string& path, ShipTables& tables, Diagnostics& diag);
bool ReadTorpedoTable(const std::string& path, ShipTables& tables, Diagnostics& diag);
// Reads "DataTable.txt", "Guns.txt" and "Torps.txt" from the folder and checks
// that every key a class names exists.
bool ReadShipTables(const std::string& folder, ShipTables& tables, Diagnostics& diag);
bool CheckTableReferences(const std::string& classPath, const ShipTables& tables, Diagnostics& diag);

// The lookups of the game: display name or key compared without regard to case, -1 when none.
int FindClass(const ShipTables& tables, const std::string& displayName);
int FindGunKey(const ShipTables& tables, const std::string& classColumnKey);
int FindTorpedoKey(const ShipTables& tables, const std::string& classColumnKey);

// Whether every lower-case i of a gun or torpedo name stands right after a
// digit and before a blank (name) or before a final "n" (short name), so that
// the loaders' inch conversion reads as a calibre.
bool InchMarksReadRight(const std::string& text, bool shortName);

} // namespace datasrc
