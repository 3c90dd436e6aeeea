/*
 * Builds the text of a new scenario out of a shipped one. The source is first cut into bracketed
 * sections; one pass over them then finds the scenario header and sorts the ship sections into a
 * pool for each side. The output copies the header with its time, length and weather fixed, and
 * follows it with newly made divisions filled from the pools. Header and pools are pointers into
 * the section list, so that list must not change until the text is finished.
 */
#include "BenchScenario.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

struct Section {
    std::string name;
    std::vector<std::string> lines;
};

// A file that cannot be opened gives an empty list, which ends as an empty scenario text. Lines
// ahead of the first section are dropped.
std::vector<Section> ReadSections(const std::string& path)
{
    std::vector<Section> sections;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // getline keeps the '\r' of a CRLF file where the platform does not translate it, and then
        // no section name or value would compare equal.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            sections.push_back({ line, {} });
        } else if (!sections.empty() && !line.empty() && line[0] != ';') {
            sections.back().lines.push_back(line);
        }
    }
    return sections;
}

// Without a '=' the whole line is the key, since substr takes npos as "to the end".
std::string Key(const std::string& line)
{
    size_t eq = line.find('=');
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    return key;
}

std::string Value(const std::string& line)
{
    size_t eq = line.find('=');
    if (eq == std::string::npos)
        return "";
    size_t start = line.find_first_not_of(' ', eq + 1);
    return start == std::string::npos ? "" : line.substr(start);
}

} // namespace

std::string MakeBenchScenario(const std::string& source, int ships, bool night)
{
    std::vector<Section> sections = ReadSections(source);
    std::vector<const Section*> pool[2];
    const Section* header = nullptr;
    // Carried from section to section: a ship belongs to the side of the last division read, so
    // the source must list each division ahead of its ships.
    int divisionSide = 0;
    for (const Section& s : sections) {
        if (s.name == "[SCENARIODATA]")
            header = &s;
        bool ship = s.name.find("SHIP") != std::string::npos;
        if (s.name.rfind("[DIVISION", 0) == 0 && !ship) {
            for (const std::string& line : s.lines) {
                if (Key(line) == "SIDE")
                    divisionSide = Value(line) == "Red" ? 1 : 0;
            }
        } else if (s.name.rfind("[DIVISION", 0) == 0) {
            pool[divisionSide].push_back(&s);
        }
    }
    if (!header || pool[0].empty() || pool[1].empty() || ships < 2 || ships > 28)
        return "";

    std::ostringstream out;
    out << "[VERSION]\nVERSIONNUMBER = 63\n\n[SCENARIODATA]\n";
    // A field is replaced only where the source has it; a missing one is not added.
    for (const std::string& line : header->lines) {
        std::string key = Key(line);
        if (key == "TITLE")
            out << "TITLE = Benchmark: " << ships << " ships by " << (night ? "night" : "day") << "\n";
        else if (key == "DESCRIPTION_LINECNT")
            out << "DESCRIPTION_LINECNT = 0\n";
        else if (key.rfind("DESCRIPTION_LINE", 0) == 0)
            continue;
        else if (key == "START_TIME_HOUR")
            out << "START_TIME_HOUR = " << (night ? 1 : 12) << "\n";
        else if (key == "START_TIME_MINUTE")
            out << "START_TIME_MINUTE = 0\n";
        else if (key == "GAMELENGTH_HOUR")
            out << "GAMELENGTH_HOUR = 2\n";
        else if (key == "GAMELENGTH_MINUTE")
            out << "GAMELENGTH_MINUTE = 0\n";
        else if (key == "VISIBILITY")
            out << "VISIBILITY = 100\n";
        else if (key == "RAIN")
            out << "RAIN = 0\n";
        else if (key == "BATTLETYPE")
            out << "BATTLETYPE = 0\n";
        else
            out << line << "\n";
    }

    const int perSide = ships / 2;
    const int perDivision = 4;
    // Rounded up: 28 ships are 14 a side, (14 + 3) / 4 = 4 divisions of 4, 4, 4 and 2. An odd ship
    // goes to Red.
    int divisionCount[2]
        = { (perSide + perDivision - 1) / perDivision, (ships - perSide + perDivision - 1) / perDivision };
    out << "\n[SCENARIOINFO]\nDIVISIONCNT = " << divisionCount[0] + divisionCount[1] << "\n";
    int division = 0;
    for (int side = 0; side < 2; ++side) {
        int sideShips = side == 0 ? perSide : ships - perSide;
        int dealt = 0;
        for (int d = 0; d < divisionCount[side]; ++d, ++division) {
            int count = sideShips - dealt < perDivision ? sideShips - dealt : perDivision;
            // Red's columns are shifted by half the gap: Blue at 0, 3000, 6000 and Red at 1500,
            // 4500, 7500.
            float x = d * 3000.0f + side * 1500.0f;
            float z = side == 0 ? 0.0f : 20000.0f;
            out << "\n[DIVISION" << division << "]\nDIVISIONNAME = DIV " << division
                << "\nSIDE = " << (side == 0 ? "Blue" : "Red")
                << "\nFORMATION = Column\nFORMATIONHEADING = " << (side == 0 ? 0 : 180)
                << "\nFORMATIONSPACING = 500\nSPEED = 20.0\nSHIPCNT = " << count
                << "\nFLAGSHIPINDEX = 0\nENCUMBERED = 0\n";
            for (int k = 0; k < count; ++k, ++dealt) {
                // dealt runs on through the side's divisions, and the modulo starts the pool over
                // when it is too small: with 10 records the eleventh ship repeats the first.
                const Section& ship = *pool[side][dealt % pool[side].size()];
                out << "\n[DIVISION" << division << "SHIP" << k << "]\n";
                for (const std::string& line : ship.lines) {
                    std::string key = Key(line);
                    if (key == "XPOSITION")
                        out << "XPOSITION = " << x << "\n";
                    else if (key == "ZPOSITION")
                        out << "ZPOSITION = " << (side == 0 ? z - k * 457.0f : z + k * 457.0f) << "\n";
                    else
                        out << line << "\n";
                }
            }
        }
    }
    return out.str();
}
