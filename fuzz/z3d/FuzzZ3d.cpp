// The .z3d reader on arbitrary bytes: a file is either refused or read into a
// part tree whose every index holds; nothing may crash or read outside a buffer.

#include "platform/Log.h"
#include "scene/Z3dFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Z3dFile file;
    if (!file.Parse(data, size, "fuzz.z3d")) {
        if (file.PartCount() != 0 || file.Error().empty())
            std::abort(); // a refused file keeps nothing and says why
        return 0;
    }
    std::vector<Z3dTableVertex> table;
    std::vector<uint32_t> corners;
    for (int i = 0; i < file.PartCount(); ++i) {
        const Z3dPart& part = file.Part(i);
        if (part.parent >= i || part.parent < -1)
            std::abort(); // parents come before their children
        for (const Z3dFace& face : part.faces) {
            for (uint16_t corner : face.corner) {
                if (corner >= part.vertices.size())
                    std::abort();
            }
            if (face.material >= part.materials.size())
                std::abort();
        }
        if (!Z3dFile::BuildVertexTable(part, table, corners) || corners.size() != part.faces.size() * 3)
            std::abort(); // the reader already proved the table fits
        for (uint32_t entry : corners) {
            if (entry >= table.size())
                std::abort();
        }
        if (file.FindPart(part.name) > i)
            std::abort();
        file.OffsetFromRoot(i);
    }
    return 0;
}
