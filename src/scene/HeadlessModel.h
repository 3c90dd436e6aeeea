#pragma once
// A model of named parts that draws nothing: it reads the parts of a .z3d file
// (names, offsets, mesh boxes) through Z3dFile and keeps their pose, so that a
// battle runs and is tested without a 3D device. Its one frame lets the scene
// file it like any model.

#include "scene/PartModel.h"

#include <functional>
#include <string>
#include <vector>

// One part as a model source gives it: its offset from the root and the box of its own mesh.
struct ModelPart {
    std::string name;
    Vec3 position; // offset from the root in the model's frame; the root's own is ignored
    bool hasMesh = false;
    Vec3 meshMin; // mesh bounds in the part's own frame
    Vec3 meshMax;
};

// How headless models read their files: the .z3d reader by default; tests install builders of
// small fixture models, and an empty source puts the reader back.
using ModelSource = std::function<bool(const std::string& path, int variant, std::vector<ModelPart>& parts)>;
void SetModelSource(ModelSource source);

class HeadlessModel : public PartModel {
public:
    HeadlessModel();
    ~HeadlessModel() override;

    // A file that cannot be read leaves the model empty; the reader has logged why.
    bool Load(const char* path, LIGHT* shadowLight, int variant) override;
    void Destructor() override;
    void AddBareRoot(const char* name) override;

    int PartCount() const override { return static_cast<int>(parts.size()); }
    int FindPart(const char* name) const override;
    const std::string& PartName(int part) const override;
    Vec3 PartOffset(int part) const override;
    bool PartMeshBounds(int part, Vec3& least, Vec3& greatest) const override;

    Vec3 RootPosition() const override { return rootPosition; }
    void SetRootPosition(const Vec3& position) override { rootPosition = position; }
    float PartYaw(int part) const override { return Valid(part) ? parts[part].yaw : 0.0f; }
    void SetPartYaw(int part, float yaw) override;
    float PartPitch(int part) const override { return Valid(part) ? parts[part].pitch : 0.0f; }
    void SetPartPitch(int part, float pitch) override;
    float PartRoll(int part) const override { return Valid(part) ? parts[part].roll : 0.0f; }
    void SetPartRoll(int part, float roll) override;
    void SetPartScale(int, const Vec3&) override { }

    using PartModel::HidePart;
    using PartModel::ShowPart;
    bool PartShown(int part) const override { return Valid(part) && parts[part].shown; }
    void HidePart(int part) override;
    void ShowPart(int part) override;

    void Update() override { }
    void UpdatePart(int) override { }

private:
    struct Part {
        ModelPart source;
        float yaw = 0.0f;
        float pitch = 0.0f;
        float roll = 0.0f;
        bool shown = true;
    };
    bool Valid(int part) const { return part >= 0 && part < PartCount(); }

    std::vector<Part> parts;
    Vec3 rootPosition;
};
