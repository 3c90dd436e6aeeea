#pragma once
// A model of named parts read from a .z3d file: each part a frame with one
// mesh, posed from a position and three angles its owner writes. Parts can be
// hidden and shown by name, coloured, and asked whether a picked visual is theirs.

#include "platform/rm/Mesh.h"
#include "scene/SCENEOBJECT.h"
#include "scene/Z3dFile.h"

#include <cstdint>
#include <string>
#include <vector>

class LIGHT;

class SPATIALOBJECT : public SCENEOBJECT {
public:
    SPATIALOBJECT();
    // Loads the model; a file that cannot be opened or read is fatal (the data set is broken).
    SPATIALOBJECT(const char* path, LIGHT* shadowLight, int variant);
    ~SPATIALOBJECT() override;

    // Loads into an empty object; false after the error box when the file cannot be opened or is refused.
    bool Load(const char* path, LIGHT* shadowLight, int variant);
    // Releases parts, meshes and textures; the object is then empty and can be loaded again.
    void Destructor();

    void Update();
    void UpdatePart(int part);
    int FindPart(const char* partName) const;
    void HidePart(int part);
    void HidePart(const char* partName) { HidePart(FindPart(partName)); }
    void ShowPart(int part);
    void ShowPart(const char* partName) { ShowPart(FindPart(partName)); }
    void SetPartColor(int part, int red, int green, int blue, int alpha);
    bool OwnsVisual(const rm::Visual* visual) const;
    void SetScale(float value) { scale = value; }

    char name[32] = "Uninitialized";
    std::vector<Vec3> partPositions;
    std::vector<float> partYaw, partPitch, partRoll;
    std::vector<std::string> partNames;
    std::vector<uint8_t> partIsDummy;
    std::vector<int32_t> partParents;
    std::vector<uint8_t> partVisible;
    std::vector<rm::Frame*> partFrames;
    std::vector<rm::Mesh*> partMeshes;
    std::vector<std::vector<Z3dTableVertex>> partVertexTables;
    std::vector<std::string> textureNames;
    int32_t partCount = 0;
    float scale = 1.0f;

private:
    enum class LoadResult { Loaded, NotOpened, Refused };
    LoadResult LoadFile(const char* path, LIGHT* shadowLight, int variant, std::string& message);
    void BuildPart(const Z3dPart& part, LIGHT* shadowLight, int variant);
    void ComputeBounds();
    void Pose(int part);
    bool tracked = false;
    std::string trackedPath;
};
