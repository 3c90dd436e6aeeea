// The catalog reader on arbitrary catalog bytes: opening, looking up the seed
// members (and names that are not members), reading them to their end alone
// and two at a time. Nothing may crash, hang or read outside a buffer.

#include "base/Catalog.h"
#include "fuzz/FuzzFile.h"
#include "platform/Log.h"

#include <cstdlib>

namespace {

// The members of the seed catalogs, and two names that are not members.
const char* const names[] = {
    "A.TXT",
    "Data\\Packed.txt",
    "Meshes\\Big.z3d",
    "Textures\\Noise.bmp",
    "Empty.txt",
    "meshes\\BIG.Z3D",
    "Missing\\None.bin",
    "Data/Packed.txt",
};

unsigned char buffer[70000];

uint64_t ReadToEnd(int slot, int piece)
{
    uint64_t total = 0;
    for (int guard = 0; guard < 1000000; ++guard) {
        int got = ReadCatFile(buffer, 1, piece, slot);
        if (got <= 0)
            return total;
        if (got > piece)
            std::abort(); // more than asked for
        total += static_cast<uint64_t>(got);
    }
    std::abort(); // a member that never ends
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzFile file("catalog");
    if (!file.Write(data, size) || OpenCatalog(file.Path()) != 0)
        return 0;
    for (const char* name : names) {
        int slot = OpenCatFile(name, catalogHandle);
        if (slot < 0)
            continue;
        ReadToEnd(slot, 4096);
        CloseCatFile(slot);
    }
    int a = OpenCatFile(names[1], catalogHandle);
    int b = OpenCatFile(names[2], catalogHandle);
    if (a >= 0 && b >= 0) {
        if (OpenCatFile(names[3], catalogHandle) != -1)
            std::abort(); // only two slots exist
        for (int guard = 0; guard < 1000000; ++guard) {
            int gotA = ReadCatFile(buffer, 1, 999, a);
            int gotB = ReadCatFile(buffer, 1, 70000, b);
            if (gotA <= 0 && gotB <= 0)
                break;
        }
    }
    if (a >= 0)
        CloseCatFile(a);
    if (b >= 0)
        CloseCatFile(b);
    CloseCatalog(catalogHandle);
    return 0;
}
