// profilemake: draws the ship pictures of every class of the class table from
// its full-detail model, read back with the game's model reader:
//   GunneryProfiles\<class key>.BMP             548x320, the ship viewer's and panels' profile
//   MenuInterface\3dProfiles\<class name>_profile.bmp  240x80, the status panel's
//   profilemake <data folder> <class table>
//   profilemake <data folder> <class table> --contact-sheet <picture> [class key...]
// The contact sheet shows every class (or the ones named, larger) from the
// side, ahead and above, for review.

#include "Image.h"
#include "ProfileRender.h"
#include "scene/Z3dFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ClassRow {
    std::string key, navy, type;
};

bool ReadClassTable(const std::string& path, std::vector<ClassRow>& rows)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "profilemake: cannot read %s\n", path.c_str());
        return false;
    }
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<std::string> columns;
        std::stringstream split(line);
        for (std::string item; std::getline(split, item, '\t');)
            columns.push_back(item);
        if (columns.size() < 3) {
            std::fprintf(stderr, "profilemake: %s: a row with fewer than three columns\n", path.c_str());
            return false;
        }
        rows.push_back({ columns[1], columns[2], columns[0] });
    }
    return !rows.empty();
}

bool LoadModel(const std::string& folder, const std::string& key, Z3dFile& model)
{
    const std::string path = folder + "/Meshes/" + key + ".z3d";
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty() || !model.Parse(bytes.data(), bytes.size(), key + ".z3d")) {
        std::fprintf(stderr, "profilemake: cannot read the model %s\n", path.c_str());
        return false;
    }
    return true;
}

std::string DisplayName(std::string key)
{
    std::replace(key.begin(), key.end(), '_', ' ');
    return key;
}

bool Write(const std::string& folder, const std::string& gamePath, const tools::Image& image)
{
    const std::string path = tools::HostPathBelow(folder, gamePath);
    if (!tools::MakeParentFolders(path) || !tools::WriteBmp24(path, image)) {
        std::fprintf(stderr, "profilemake: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc >= 5 && std::string(argv[3]) == "--contact-sheet")) {
        std::fprintf(stderr, "usage: profilemake <data folder> <class table> [--contact-sheet <picture> [key...]]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<ClassRow> rows;
    if (!ReadClassTable(argv[2], rows))
        return 1;

    if (argc >= 5) {
        // Two classes a row, each as side, three-quarter and top view on a grey ground;
        // classes named on the line come one a row, larger.
        if (argc > 5) {
            std::vector<ClassRow> chosen;
            for (int i = 5; i < argc; ++i) {
                auto it = std::find_if(rows.begin(), rows.end(), [&](const ClassRow& r) { return r.key == argv[i]; });
                if (it == rows.end()) {
                    std::fprintf(stderr, "profilemake: no class %s\n", argv[i]);
                    return 2;
                }
                chosen.push_back(*it);
            }
            rows = chosen;
        }
        const bool large = argc > 5;
        const int cellW = large ? 640 : 300, cellH = large ? 240 : 110, perRow = large ? 1 : 2;
        const int rowsNeeded = (static_cast<int>(rows.size()) + perRow - 1) / perRow;
        tools::Image sheet(cellW * 3 * perRow, cellH * rowsNeeded, tools::Rgb { 150, 160, 170 });
        const tools::ProfileView views[3] = { tools::SideView(), tools::ThreeQuarterView(), tools::TopView() };
        for (size_t i = 0; i < rows.size(); ++i) {
            Z3dFile model;
            if (!LoadModel(folder, rows[i].key, model))
                return 1;
            const int x0 = static_cast<int>(i % perRow) * cellW * 3, y0 = static_cast<int>(i / perRow) * cellH;
            for (int v = 0; v < 3; ++v) {
                tools::Image cell(cellW, cellH);
                tools::RenderModel(model, views[v], { 6, 6, cellW - 6, cellH - 6 }, cell);
                for (int y = 0; y < cellH; ++y)
                    for (int x = 0; x < cellW; ++x)
                        if (!(cell.Get(x, y) == tools::Rgb {}))
                            sheet.Set(x0 + v * cellW + x, y0 + y, cell.Get(x, y));
            }
        }
        if (!tools::WriteBmp24(argv[4], sheet)) {
            std::fprintf(stderr, "profilemake: cannot write %s\n", argv[4]);
            return 1;
        }
        return 0;
    }

    for (const ClassRow& row : rows) {
        Z3dFile model;
        if (!LoadModel(folder, row.key, model))
            return 1;
        // The viewer shows rows 57 to 268 of the large picture; the status panel's
        // name and graphs sit above row 28 of the small one.
        tools::Image large(548, 320);
        tools::RenderModel(model, tools::SideView(), { 14, 70, 534, 252, true }, large);
        tools::Image small(240, 80);
        tools::RenderModel(model, tools::SideView(), { 8, 28, 232, 78, true }, small);
        if (!Write(folder, "GunneryProfiles\\" + row.key + ".BMP", large)
            || !Write(folder, "MenuInterface\\3dProfiles\\" + DisplayName(row.key) + "_profile.bmp", small))
            return 1;
    }
    return 0;
}
