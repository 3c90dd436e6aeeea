#pragma once
// Shared set-up of the battle tests: the fixture data set (three classes,
// four guns, two torpedo types, a five-ship master list) loaded into the
// global game, complete fixture ship models, and scenario texts to vary.

#include "base/MasterShipList.h"
#include "base/Utilities.h"
#include "battle/BattleRunner.h"
#include "divisions/Division.h"
#include "game/Game.h"
#include "platform/Time.h"
#include "scene/HeadlessModel.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

namespace battletest {

inline std::string FixtureData()
{
    return testsupport::FixturePath("battle/data");
}

// Runs in the fixture data folder while it lives.
class InDataFolder {
public:
    explicit InDataFolder(const std::string& folder = FixtureData())
    {
        if (!getcwd(previous, sizeof previous))
            previous[0] = '\0';
        ok = chdir(folder.c_str()) == 0;
    }
    ~InDataFolder()
    {
        if (previous[0] && chdir(previous) != 0)
            previous[0] = '\0';
    }
    bool ok = false;

private:
    char previous[4096];
};

inline ModelPart Part(const std::string& name, float x = 0, float y = 0, float z = 0)
{
    ModelPart p;
    p.name = name;
    p.position = { x, y, z };
    return p;
}

// Every named part a ship of the fixture classes carries.
inline void AddCommonParts(std::vector<ModelPart>& parts)
{
    for (const char* name : { "Flag", "FrontWake", "Smokestack", "Smokestack", "LitF01", "LitS01", "LitP01", "LitB01",
             "SearchP01", "SearchS01", "HullBot" })
        parts.push_back(Part(name));
    for (const auto& group : kDamageLocationNames) {
        for (const char* name : group) {
            if (name[0])
                parts.push_back(Part(name));
        }
    }
}

inline void AddTurret(std::vector<ModelPart>& parts, const std::string& gun, int barrels, bool secondary)
{
    parts.push_back(Part("Gun" + gun));
    for (int b = 1; b <= barrels; ++b) {
        char name[32];
        snprintf(name, sizeof name, "Bar%s_%02d", gun.c_str(), b);
        parts.push_back(Part(name));
    }
    (void)secondary;
}

// Builds the fixture model for a model path ("Meshes\<key>.z3d", "_M" and "_L" levels alike).
inline bool FixtureModel(const std::string& path, int, std::vector<ModelPart>& parts)
{
    ModelPart root = Part("Hull");
    root.hasMesh = true;
    if (path.find("Test_Battleship") != std::string::npos) {
        root.meshMin = { -16.5f, -10.0f, -111.0f };
        root.meshMax = { 16.5f, 20.0f, 111.0f };
        parts.push_back(root);
        AddCommonParts(parts);
        for (const char* gun : { "A", "B", "X" })
            AddTurret(parts, gun, 3, false);
        for (int n = 1; n <= 5; ++n) {
            char p[8], s[8];
            snprintf(p, sizeof p, "P%02d", n);
            snprintf(s, sizeof s, "S%02d", n);
            AddTurret(parts, p, 2, true);
            AddTurret(parts, s, 2, true);
        }
    } else if (path.find("Test_Destroyer") != std::string::npos) {
        root.meshMin = { -5.5f, -4.0f, -53.0f };
        root.meshMax = { 5.5f, 10.0f, 53.0f };
        parts.push_back(root);
        AddCommonParts(parts);
        for (const char* gun : { "A", "B", "X", "Y", "Z" })
            AddTurret(parts, gun, 1, false);
        parts.push_back(Part("TORP01"));
        parts.push_back(Part("TORP02"));
    } else if (path.find("Test_Cruiser") != std::string::npos) {
        root.meshMin = { -10.5f, -7.0f, -99.0f };
        root.meshMax = { 10.5f, 15.0f, 99.0f };
        parts.push_back(root);
        AddCommonParts(parts);
        for (const char* gun : { "A", "B", "X", "Y" })
            AddTurret(parts, gun, 2, false);
        for (const char* gun : { "P01", "P02", "P03", "S01", "S02", "S03" })
            AddTurret(parts, gun, 2, true);
        parts.push_back(Part("TORP01"));
        parts.push_back(Part("TORP02"));
    } else {
        return false;
    }
    return true;
}

// Loads the fixture tables and master list into the global game once, with fixture models and no waits.
inline void UseFixtureWorld()
{
    static bool loaded = false;
    platform::SetSleepFunction([](uint32_t) {});
    SetModelSource(FixtureModel);
    if (loaded)
        return;
    InDataFolder in;
    game.world.LoadDataTables();
    LoadScenarioGeneratorMasterShipList(game.world.shipClasses, game.world.shipClassCount);
    game.world.Create3DWorld();
    loaded = true;
}

// Loads the generated data set's tables and master list, with its real models; false when it is not built.
inline bool UseGamedataWorld()
{
    UseFixtureWorld();
    std::string folder = testsupport::GamedataPath("");
    InDataFolder in(folder);
    if (!in.ok || !game.world.LoadDataTables())
        return false;
    SetModelSource(nullptr);
    return LoadScenarioGeneratorMasterShipList(game.world.shipClasses, game.world.shipClassCount);
}

// Back to the fixture tables, master list and models after UseGamedataWorld.
inline void RestoreFixtureWorld()
{
    InDataFolder in;
    game.world.LoadDataTables();
    LoadScenarioGeneratorMasterShipList(game.world.shipClasses, game.world.shipClassCount);
    SetModelSource(FixtureModel);
}

// The fixture scenario's text, to be varied by replacing lines.
inline std::string TinyScenario()
{
    std::string text;
    testsupport::ReadFile(FixtureData() + "/Scenarios/Tiny.sch", text);
    return text;
}

// Replaces the first occurrence of a line's text (a key and its value); the whole line must match.
inline std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from + "\n");
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Replaces a line within a named group only.
inline std::string ReplaceInGroup(
    std::string text, const std::string& group, const std::string& from, const std::string& to)
{
    size_t start = text.find("[" + group + "]\n");
    if (start == std::string::npos)
        return text;
    size_t at = text.find(from + "\n", start);
    size_t next = text.find("\n[", start + 1);
    if (at != std::string::npos && (next == std::string::npos || at < next))
        text.replace(at, from.size(), to);
    return text;
}

// Writes the text into a scratch folder and loads it; the result of LoadScenario.
inline bool LoadText(const testsupport::ScratchDir& dir, const std::string& text)
{
    std::string path = dir.File("Test.sch");
    testsupport::WriteFile(path, text);
    return game.world.LoadScenario(path.c_str());
}

} // namespace battletest
