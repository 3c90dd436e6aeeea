// The folders under src/ are layers: a file may include only its own folder
// and the folders below it. These tests read every include of the tree and
// name each edge that runs upward or sideways.

#include "support/TestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first; a folder may include the folders before it.
const std::vector<std::string> kLayers = { "platform", "base", "scene", "engine", "ships", "divisions", "battle",
    "battleview", "panels", "frontend", "campaign", "multiplayer", "game" };

int RankOf(const std::string& folder)
{
    // A linear search whose index is the rank: "platform" gives 0, "ships" 4 and "game" 12. The
    // order of kLayers is therefore the rule itself, and moving an entry changes which includes
    // are allowed.
    for (size_t i = 0; i < kLayers.size(); ++i) {
        if (kLayers[i] == folder)
            return static_cast<int>(i);
    }
    return -1;
}

struct Edge {
    std::string file; // relative to src/
    std::string included;
};

// Every include of another layer that is not below the including file's own.
std::vector<Edge> UpwardEdges(const fs::path& srcRoot, std::vector<std::string>& unknownFolders)
{
    // Only a quoted include with a folder in front matches, so system headers and plain sibling
    // names are passed over. Group 1 is the first folder and group 2 the rest:
    // "battle/GameWorld.h" gives "battle" and "GameWorld.h".
    static const std::regex include(R"re(^\s*#\s*include\s*"([A-Za-z0-9_]+)/([^"]+)")re");
    std::vector<Edge> edges;
    for (const auto& entry : fs::recursive_directory_iterator(srcRoot)) {
        if (!entry.is_regular_file())
            continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".h" && ext != ".cpp")
            continue;
        // The generic form uses forward slashes on every platform, which the searches for '/'
        // below rely on.
        std::string relative = fs::relative(entry.path(), srcRoot).generic_string();
        std::string folder = relative.substr(0, relative.find('/'));
        int own = RankOf(folder);
        if (own < 0) {
            // A file lying directly in src/ has no slash, so its whole name is looked up as a
            // folder and it is skipped without a report. Inside an unlisted folder the file is
            // reported, but its includes are not read.
            if (relative.find('/') != std::string::npos)
                unknownFolders.push_back(relative);
            continue;
        }
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            std::string target = m[1].str();
            int rank = RankOf(target);
            if (rank < 0 || target == folder)
                continue;
            // Ranks are unique, so an equal rank has already been skipped as the same folder. From
            // panels (8), frontend (9) is an edge while battleview (7) is allowed.
            if (rank >= own)
                edges.push_back({ relative, target + "/" + m[2].str() });
        }
    }
    return edges;
}

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tree is scanned.
    std::ofstream(path) << text;
}

TEST(Layers, NoIncludeRunsUpwardOrSideways)
{
    std::vector<std::string> unknown;
    std::vector<Edge> edges = UpwardEdges(fs::path(TM_SOURCE_TREE) / "src", unknown);
    // ADD_FAILURE does not stop the test, so one run lists every bad edge and every unknown
    // folder.
    for (const Edge& e : edges)
        ADD_FAILURE() << "src/" << e.file << " includes " << e.included << ", which is not below it";
    for (const std::string& file : unknown)
        ADD_FAILURE() << "src/" << file << " is in a folder that is not a layer; add the folder to kLayers";
}

TEST(Layers, TheCheckNamesUpwardSidewaysAndUnknownEdges)
{
    testsupport::ScratchDir dir;
    // A small tree with known answers, proving that the check above can fail. Ship.cpp and
    // Main.cpp hold only allowed includes, and the odd spacing in Gunnery.cpp tests the pattern.
    fs::path src = fs::path(dir.Path()) / "src";
    Write(src / "ships/Ship.cpp", "#include \"ships/Ship.h\"\n#include \"base/Units.h\"\n#include <cmath>\n");
    Write(src / "ships/Gunnery.cpp", "  #  include \"battle/GameWorld.h\"\n");
    Write(src / "panels/Panel.cpp", "#include \"frontend/Screen.h\"\n#include \"battleview/Map.h\"\n");
    Write(src / "frontend/Main.cpp", "#include \"panels/Panel.h\"\n");
    Write(src / "tools/Loose.cpp", "#include \"game/Game.h\"\n");
    std::vector<std::string> unknown;
    std::vector<Edge> edges = UpwardEdges(src, unknown);
    // Directory order is unspecified, so edges are looked up by file. The map keeps one edge per
    // file, which is enough because no file here has more than one bad include.
    std::map<std::string, std::string> found;
    for (const Edge& e : edges)
        found[e.file] = e.included;
    EXPECT_EQ(found.size(), 2u);
    EXPECT_EQ(found["ships/Gunnery.cpp"], "battle/GameWorld.h");
    EXPECT_EQ(found["panels/Panel.cpp"], "frontend/Screen.h");
    ASSERT_EQ(unknown.size(), 1u);
    EXPECT_EQ(unknown[0], "tools/Loose.cpp");
}

} // namespace
