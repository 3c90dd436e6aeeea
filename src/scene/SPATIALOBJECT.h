#pragma once
// A model of named parts read from a .z3d file: each part a frame with one
// mesh, posed from a position and three angles its owner writes. Parts can be
// hidden and shown by name, coloured, and asked whether a picked visual is theirs.
// The model ships own through PartModel when the engine has a 3D device.

#include "platform/rm/Mesh.h"
#include "scene/PartModel.h"
#include "scene/Z3dFile.h"

#include <cstdint>
#include <string>
#include <vector>

class LIGHT;

class SPATIALOBJECT : public PartModel {
public:
    SPATIALOBJECT();
    // Loads the model; a file that cannot be opened or read is fatal (the data set is broken).
    SPATIALOBJECT(const char* path, LIGHT* shadowLight, int variant);
    ~SPATIALOBJECT() override;

    // Loads into an empty object; false after the error box when the file cannot be opened or is refused.
    bool Load(const char* path, LIGHT* shadowLight, int variant) override;
    // Releases parts, meshes and textures; the object is then empty and can be loaded again.
    void Destructor() override;
    void AddBareRoot(const char* partName) override;

    void Update() override;
    void UpdatePart(int part) override;
    int PartCount() const override { return partCount; }
    int FindPart(const char* partName) const override;
    const std::string& PartName(int part) const override;
    Vec3 PartOffset(int part) const override;
    bool PartMeshBounds(int part, Vec3& least, Vec3& greatest) const override;
    Vec3 RootPosition() const override { return partCount > 0 ? partPositions[0] : Vec3 {}; }
    void SetRootPosition(const Vec3& position) override;
    float PartYaw(int part) const override { return Valid(part) ? partYaw[part] : 0.0f; }
    void SetPartYaw(int part, float value) override;
    float PartPitch(int part) const override { return Valid(part) ? partPitch[part] : 0.0f; }
    void SetPartPitch(int part, float value) override;
    float PartRoll(int part) const override { return Valid(part) ? partRoll[part] : 0.0f; }
    void SetPartRoll(int part, float value) override;
    void SetPartScale(int part, const Vec3& value) override;
    bool PartShown(int part) const override { return Valid(part) && partVisible[part]; }
    using PartModel::HidePart;
    using PartModel::ShowPart;
    void HidePart(int part) override;
    void ShowPart(int part) override;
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
    std::vector<Vec3> partScales;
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
    bool Valid(int part) const { return part >= 0 && part < partCount; }
    bool tracked = false;
    std::string trackedPath;
};

// The maker the engine installs with its 3D device: new models are SPATIALOBJECTs.
PartModel* MakeSpatialObject();
