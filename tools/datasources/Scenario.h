#pragma once
// Scenario sources: the game's ini-style scenario files, read line by line
// with the game's grammar, and checked against the class table and the master
// ship list so that every ship a scenario names exists and fits its class.

#include "Roster.h"
#include "ShipTables.h"
#include "SourceText.h"

#include <string>
#include <vector>

namespace datasrc {

constexpr int kScenarioMinVersion = 63; // older files are left out of the scenario list
constexpr int kScenarioShipsPerSide = 14;
constexpr int kScenarioDivisionsPerSide = 14;
constexpr int kScenarioShipsPerDivision = 10;
constexpr int kScenarioTextMax = 511; // texts the battle state keeps
constexpr int kIniLineMax = 997;
constexpr int kIniValueMax = 479;

struct ScenarioShip {
    int line = 0;
    int side = 0; // 0 Blue, 1 Red
    int division = 0;
    std::string name;
    std::string className;
    std::string navy;
    double x = 0;
    double z = 0;
};

struct ScenarioSummary {
    std::string title;
    int month = 0; // 1..12
    int year = 0;
    int startHour = 0;
    int startMinute = 0;
    bool day = true;
    std::string location;
    std::string navies[2];
    int divisions[2] = {};
    std::vector<ScenarioShip> ships;
};

// `name` is the file's name as the diagnostics show it.
bool ReadScenario(const std::string& path, const std::string& name, const ShipTables& tables,
    const std::vector<MasterShipSource>& roster, ScenarioSummary& summary, Diagnostics& diag);

} // namespace datasrc
