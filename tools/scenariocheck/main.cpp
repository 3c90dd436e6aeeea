// scenariocheck <tables folder> <MasterList.csv> <scenario source folder> <output Scenarios folder> <file>...
// Checks each scenario (a path relative to the source folder) and copies it to
// the output folder under the same name; with any fault nothing is written.

#include "Scenario.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc < 6) {
        std::fprintf(stderr,
            "usage: scenariocheck <tables folder> <MasterList.csv> <source folder> <output folder> <file>...\n");
        return 2;
    }
    datasrc::Diagnostics diag;
    datasrc::ShipTables tables;
    std::vector<datasrc::MasterShipSource> roster;
    if (!datasrc::ReadShipTables(argv[1], tables, diag) || !datasrc::ReadMasterList(argv[2], tables, roster, diag)) {
        std::fputs(diag.Text().c_str(), stderr);
        return 1;
    }
    std::string source = argv[3];
    std::string output = argv[4];
    std::vector<std::pair<std::string, std::string>> outputs;
    for (int i = 5; i < argc; i++) {
        std::string relative = argv[i];
        datasrc::ScenarioSummary summary;
        datasrc::ReadScenario(source + "/" + relative, relative, tables, roster, summary, diag);
        std::string bytes;
        if (datasrc::ReadBytes(source + "/" + relative, bytes, diag))
            outputs.push_back({ output + "/" + relative, bytes });
    }
    if (!diag.Ok()) {
        std::fputs(diag.Text().c_str(), stderr);
        return 1;
    }
    for (const auto& [path, bytes] : outputs) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        if (!datasrc::WriteFileAtomically(path, bytes, diag)) {
            std::fputs(diag.Text().c_str(), stderr);
            return 1;
        }
    }
    return 0;
}
