// The .d3d reader on arbitrary bytes: a file is either refused or read into
// node tables whose every index holds; nothing may crash or read outside a buffer.

#include "platform/Log.h"
#include "scene/D3dFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    platform::SetLogToStderr(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    D3dFile file;
    if (!file.Parse(data, size, "fuzz.d3d")) {
        if (!file.MeshNodes().empty() || file.Error().empty())
            std::abort();
        return 0;
    }
    for (const D3dNode& node : file.MeshNodes()) {
        for (const D3dMesh& mesh : node.meshes) {
            for (const D3dFace& face : mesh.faces) {
                for (int32_t corner : face.corner) {
                    if (corner < 0 || static_cast<size_t>(corner) >= mesh.vertices.size())
                        std::abort();
                }
                if (face.material < 0 || static_cast<size_t>(face.material) >= mesh.materials.size())
                    std::abort();
            }
        }
        file.FindMeshNode(node.name);
    }
    for (size_t t = 0; t < file.StringTables().size(); ++t) {
        file.FindString(static_cast<int>(t), 0);
    }
    return 0;
}
