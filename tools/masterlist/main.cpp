// masterlist <MasterList.csv> <HistoricalShipNames.csv> <tables folder> <output CampaignData.dat>
// Refuses faulty sources with file and line, and then writes nothing.

#include "CampaignData.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr,
            "usage: masterlist <MasterList.csv> <HistoricalShipNames.csv> <tables folder> <output CampaignData.dat>\n");
        return 2;
    }
    datasrc::Diagnostics diag;
    datasrc::ShipTables tables;
    std::vector<datasrc::MasterShipSource> ships;
    std::vector<datasrc::HistoricalName> names;
    std::string bytes;
    // The tables come first because both readers below take them as input; if they fail, nothing
    // else is read.
    bool ok = datasrc::ReadShipTables(argv[3], tables, diag);
    if (ok) {
        ok = datasrc::ReadMasterList(argv[1], tables, ships, diag);
        // The call stands before the && so that the names are read even after the master list
        // failed, and one run reports the faults of both. The names are read only to find faults;
        // BuildCampaignData takes the ships alone.
        ok = datasrc::ReadHistoricalNames(argv[2], tables, names, diag) && ok;
    }
    if (ok)
        ok = BuildCampaignData(ships, bytes, diag);
    if (ok) {
        std::filesystem::path out(argv[4]);
        // With an error_code, create_directories does not throw.
        std::error_code ec;
        if (out.has_parent_path())
            std::filesystem::create_directories(out.parent_path(), ec);
        ok = datasrc::WriteFileAtomically(argv[4], bytes, diag);
    }
    if (!ok) {
        std::fputs(diag.Text().c_str(), stderr);
        return 1;
    }
    return 0;
}
