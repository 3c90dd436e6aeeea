// modelmaker: writes the ship models of every described class at three
// levels of detail, the hull and gun paint with its camouflage schemes, and
// the sky, destroyed-turret and searchlight models.
//   modelmaker <data folder> <description file>...
// Each written .z3d is read back with the game's reader before it is kept.

#include "Camouflage.h"
#include "Description.h"
#include "Geometry.h"
#include "ShipBuilder.h"
#include "scene/D3dFile.h"
#include "scene/Z3dFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes beside the target and then renames over it, so a write that fails part way leaves the
// earlier file as it was. Both paths lie in the same folder, which lets the rename replace the
// file without copying.
bool WriteWhole(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        // The inner block ends the stream's life, and so closes the file, before the rename;
        // Windows may refuse to rename a file that is still open. A failed open shows up in the
        // test after write as well.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "modelmaker: cannot write %s\n", temporary.string().c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::fprintf(stderr, "modelmaker: cannot rename %s: %s\n", temporary.string().c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// Nothing touches the disk until the bytes have been made and parsed again from memory, so a model
// the reader refuses does not replace one that worked. The origin only goes into the messages.
bool WriteModel(
    const std::filesystem::path& folder, const std::string& fileName, const ModelNode& root, const std::string& origin)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!WriteZ3d({ &root }, bytes, error)) {
        std::fprintf(stderr, "%s: %s: %s\n", origin.c_str(), fileName.c_str(), error.c_str());
        return false;
    }
    Z3dFile check;
    if (!check.Parse(bytes.data(), bytes.size(), fileName)) {
        std::fprintf(stderr, "%s: written model does not read back: %s\n", origin.c_str(), check.Error().c_str());
        return false;
    }
    return WriteWhole(folder / fileName, bytes);
}

} // namespace

// Returns 2 for a wrong call, 1 for any failure and 0 when all is written. The descriptions are
// all read before the first file is made, so an error in the last of them costs no output. A later
// failure stops the run but leaves the files already written.
int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: modelmaker <data folder> <description file>...\n");
        return 2;
    }
    std::vector<ClassDesc> classes;
    for (int i = 2; i < argc; ++i) {
        std::string error;
        if (!ReadDescriptions(argv[i], classes, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    const std::filesystem::path meshes = std::filesystem::path(argv[1]) / "Meshes";
    std::error_code ec;
    std::filesystem::create_directories(meshes, ec);
    if (ec) {
        std::fprintf(stderr, "modelmaker: cannot create %s: %s\n", meshes.string().c_str(), ec.message().c_str());
        return 1;
    }
    const std::filesystem::path textures = std::filesystem::path(argv[1]) / "Textures";
    std::filesystem::create_directories(textures, ec);
    std::string paintError;
    // The test of ec comes first, so no paint is written when the folder could not be made, and
    // the message below picks whichever text belongs to the failure.
    if (ec || !WriteCamouflage(textures.string(), paintError)) {
        std::fprintf(stderr, "modelmaker: cannot write the ship paint into %s: %s\n", textures.string().c_str(),
            ec ? ec.message().c_str() : paintError.c_str());
        return 1;
    }
    // Indexed by detail level, so one class key yields three files: the plain name for level 0,
    // then _M and _L.
    static const char* suffixes[3] = { "", "_M", "_L" };
    for (const ClassDesc& c : classes) {
        const std::string origin = c.file + ":" + std::to_string(c.line);
        for (int lod = 0; lod < 3; ++lod) {
            auto model = BuildShip(c, lod);
            const int faces = CountFaces(*model);
            // Reaching the budget exactly is allowed; one face more ends the run before that model
            // is written.
            if (faces > ShipFaceBudget(lod)) {
                std::fprintf(stderr, "%s: %s at level %d has %d faces, over its budget of %d\n", origin.c_str(),
                    c.key.c_str(), lod, faces, ShipFaceBudget(lod));
                return 1;
            }
            if (!WriteModel(meshes, c.key + suffixes[lod] + ".z3d", *model, origin)) {
                return 1;
            }
        }
    }
    if (!WriteModel(meshes, "Sky.z3d", *BuildSky(), "sky")
        || !WriteModel(meshes, "TurretDestroyed.z3d", *BuildDestroyedTurret(), "destroyed turret")) {
        return 1;
    }
    auto beam = BuildSearchlightBeam();
    std::vector<uint8_t> bytes;
    std::string error;
    D3dFile check;
    // The parse runs only if the writing succeeded. As either step may be the one that failed, the
    // message prints both error texts.
    if (!WriteD3d({ beam.get() }, bytes, error) || !check.Parse(bytes.data(), bytes.size(), "SearchLight.d3d")) {
        std::fprintf(stderr, "searchlight: %s%s\n", error.c_str(), check.Error().c_str());
        return 1;
    }
    return WriteWhole(meshes / "SearchLight.d3d", bytes) ? 0 : 1;
}
