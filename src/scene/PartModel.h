#pragma once
// What the owner of a model of named parts (a ship) asks of it: the parts by
// index, part 0 being the root that carries the pose of the whole; their
// names, offsets and mesh boxes; their pose; hiding and showing; the box over
// the whole model. SPATIALOBJECT draws through the 3D layer; HeadlessModel
// reads the same file and draws nothing. Which one a new model is comes from
// the maker installed here: headless until the engine makes its 3D device.

#include "platform/Types.h"
#include "scene/SCENEOBJECT.h"

#include <string>

class LIGHT;

class PartModel : public SCENEOBJECT {
public:
    // Reads a model into an empty object; false when the file cannot be opened or is refused.
    virtual bool Load(const char* path, LIGHT* shadowLight, int variant) = 0;
    // Releases every part; the object is then empty and can be loaded again.
    virtual void Destructor() = 0;
    // Gives an empty model a root part without mesh, so that an owner whose file could not be read still has a pose.
    virtual void AddBareRoot(const char* name) = 0;

    virtual int PartCount() const = 0;
    // Index of the first part with exactly this name (case matters), -1 if none.
    virtual int FindPart(const char* name) const = 0;
    // The part's name without a "Dummy_" prefix; empty for an index out of range.
    virtual const std::string& PartName(int part) const = 0;
    // Where a part sits in the model's own frame with every part unturned; zero for the root.
    virtual Vec3 PartOffset(int part) const = 0;
    // Box of a part's own mesh in the part's frame; false for a dummy or a part without a mesh.
    virtual bool PartMeshBounds(int part, Vec3& least, Vec3& greatest) const = 0;
    // Box over the meshes of all parts, each moved by its offset, in the model's own frame: eight
    // corners in the order of SetBoxCorners, all zero without meshes. Line of sight and collisions read it.
    const Vec3* PlacedBox() const { return placedBox; }

    // The root's place in the world.
    virtual Vec3 RootPosition() const = 0;
    virtual void SetRootPosition(const Vec3& position) = 0;
    // Angles in degrees; the root's yaw is the heading. Indexes out of range read 0 and write nothing.
    virtual float PartYaw(int part) const = 0;
    virtual void SetPartYaw(int part, float yaw) = 0;
    virtual float PartPitch(int part) const = 0;
    virtual void SetPartPitch(int part, float pitch) = 0;
    virtual float PartRoll(int part) const = 0;
    virtual void SetPartRoll(int part, float roll) = 0;
    // A scale applied before the part's pose (damage decals are shown twice their size).
    virtual void SetPartScale(int part, const Vec3& scale) = 0;

    // Part 0 and indexes out of range cannot be hidden or shown.
    virtual bool PartShown(int part) const = 0;
    virtual void HidePart(int part) = 0;
    virtual void ShowPart(int part) = 0;
    void HidePart(const char* partName) { HidePart(FindPart(partName)); }
    void ShowPart(const char* partName) { ShowPart(FindPart(partName)); }

    // Poses every shown part from the values above, or one part.
    virtual void Update() = 0;
    virtual void UpdatePart(int part) = 0;

protected:
    // Fills placedBox from the parts' offsets and mesh boxes.
    void ComputePlacedBox();
    void ClearPlacedBox();

    Vec3 placedBox[8];
};

using PartModelMaker = PartModel* (*)();

// A new empty model from the installed maker.
PartModel* MakePartModel();
// Installs the maker of new models; null puts the headless one back.
void SetPartModelMaker(PartModelMaker maker);
PartModel* MakeHeadlessModel();
