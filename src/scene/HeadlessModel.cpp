/*
 * Loads named parts through a replaceable source function and holds their pose as plain numbers.
 * Load empties the model before filling it, and index 0 is the root throughout. Setters ignore an
 * index out of range and getters answer it with zero, false or an empty name, so the -1 from
 * FindPart can be passed straight on.
 */
#include "scene/HeadlessModel.h"

#include "scene/Z3dFile.h"

#include <algorithm>

namespace {

// Parts of a .z3d file: every part but the root gets its offset from the root.
bool ReadZ3dModel(const std::string& path, int, std::vector<ModelPart>& parts)
{
    Z3dFile file;
    if (!file.Load(path))
        return false;
    for (int i = 0; i < file.PartCount(); ++i) {
        const Z3dPart& source = file.Part(i);
        ModelPart part;
        part.name = source.name;
        part.position = i == 0 ? Vec3 {} : file.OffsetFromRoot(i);
        if (!source.isDummy && !source.vertices.empty()) {
            part.hasMesh = true;
            // The box starts from a real vertex, not from zero: a mesh spanning x from 5 to 8
            // would otherwise get a box from 0 to 8.
            part.meshMin = part.meshMax = source.vertices[0];
            for (const Vec3& v : source.vertices) {
                part.meshMin
                    = { std::min(part.meshMin.x, v.x), std::min(part.meshMin.y, v.y), std::min(part.meshMin.z, v.z) };
                part.meshMax
                    = { std::max(part.meshMax.x, v.x), std::max(part.meshMax.y, v.y), std::max(part.meshMax.z, v.z) };
            }
        }
        parts.push_back(part);
    }
    // A file that loads but holds no parts counts as a failure.
    return !parts.empty();
}

// A static inside the function is built on first use, so the source can be set or read during
// static initialisation too.
ModelSource& CurrentModelSource()
{
    static ModelSource source = ReadZ3dModel;
    return source;
}

const std::string kNoName;

} // namespace

void SetModelSource(ModelSource source)
{
    // Calling an empty std::function throws, so an empty source is replaced by the default reader
    // here.
    CurrentModelSource() = source ? std::move(source) : ModelSource(ReadZ3dModel);
}

PartModel* MakeHeadlessModel()
{
    return new HeadlessModel;
}

HeadlessModel::HeadlessModel()
{
    frame = rm::Frame::Create(nullptr);
}

HeadlessModel::~HeadlessModel()
{
    // The parent has to let go of the frame before this object gives up its own reference.
    if (frame && frame->GetParent())
        frame->GetParent()->DeleteChild(frame);
    rm::SafeRelease(frame);
}

bool HeadlessModel::Load(const char* path, LIGHT*, int variant)
{
    // Clearing first means a failed load leaves an empty model, not the previous one. Parts are
    // read into a local list, so a source that fails halfway adds nothing.
    Destructor();
    std::vector<ModelPart> read;
    if (!path || !CurrentModelSource()(path, variant, read))
        return false;
    for (const ModelPart& source : read)
        parts.push_back(Part { source });
    if (!parts.empty())
        rootPosition = parts[0].source.position;
    ComputePlacedBox();
    return true;
}

void HeadlessModel::Destructor()
{
    parts.clear();
    rootPosition = Vec3 {};
    ClearPlacedBox();
}

void HeadlessModel::AddBareRoot(const char* name)
{
    ModelPart root;
    root.name = name ? name : "";
    parts.push_back(Part { root });
    ComputePlacedBox();
}

int HeadlessModel::FindPart(const char* name) const
{
    if (!name)
        return -1;
    // The match is exact, case included, and the first of several equal names wins.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].source.name == name)
            return static_cast<int>(i);
    }
    return -1;
}

const std::string& HeadlessModel::PartName(int part) const
{
    return Valid(part) ? parts[part].source.name : kNoName;
}

Vec3 HeadlessModel::PartOffset(int part) const
{
    return Valid(part) && part != 0 ? parts[part].source.position : Vec3 {};
}

bool HeadlessModel::PartMeshBounds(int part, Vec3& least, Vec3& greatest) const
{
    if (!Valid(part) || !parts[part].source.hasMesh)
        return false;
    least = parts[part].source.meshMin;
    greatest = parts[part].source.meshMax;
    return true;
}

void HeadlessModel::SetPartYaw(int part, float yaw)
{
    if (Valid(part))
        parts[part].yaw = yaw;
}

void HeadlessModel::SetPartPitch(int part, float pitch)
{
    if (Valid(part))
        parts[part].pitch = pitch;
}

void HeadlessModel::SetPartRoll(int part, float roll)
{
    if (Valid(part))
        parts[part].roll = roll;
}

void HeadlessModel::HidePart(int part)
{
    // The root, part 0, cannot be hidden or shown this way.
    if (part >= 1 && part < PartCount())
        parts[part].shown = false;
}

void HeadlessModel::ShowPart(int part)
{
    if (part >= 1 && part < PartCount())
        parts[part].shown = true;
}
