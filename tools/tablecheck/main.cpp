// tablecheck <source folder> <output Data folder>
// Refuses tables with any fault (naming file and line) and writes nothing then.

#include "ShipTables.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tablecheck <source folder> <output Data folder>\n");
        return 2;
    }
    datasrc::Diagnostics diag;
    datasrc::ShipTables tables;
    if (!datasrc::ReadShipTables(argv[1], tables, diag)) {
        std::fputs(diag.Text().c_str(), stderr);
        return 1;
    }
    std::string out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    bool ok = datasrc::WriteFileAtomically(out + "/DataTable.txt", tables.classText, diag);
    ok = datasrc::WriteFileAtomically(out + "/Guns.txt", tables.gunText, diag) && ok;
    ok = datasrc::WriteFileAtomically(out + "/Torps.txt", tables.torpedoText, diag) && ok;
    if (!ok) {
        std::fputs(diag.Text().c_str(), stderr);
        return 1;
    }
    return 0;
}
