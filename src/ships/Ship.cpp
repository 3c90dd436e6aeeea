#include "ships/Ship.h"

#include <cmath>
#include <cstring>

#include "ships/BattleContext.h"

const char* const kDamageLocationNames[kDamageGroups][kDamageLetters] = {
    {"Damage_HullPA", "Damage_HullPB", "Damage_HullPC"},    {"Damage_HullSA", "Damage_HullSB", "Damage_HullSC"},
    {"Damage_WaterSA", "Damage_WaterSB", "Damage_WaterSC"}, {"Damage_WaterPA", "Damage_WaterPB", "Damage_WaterPC"},
    {"Damage_StrctSA", "Damage_StrctSB", ""},               {"Damage_StrctPA", "Damage_StrctPB", ""},
    {"Damage_StrctFA", "", ""},                             {"Damage_DeckA", "Damage_DeckB", "Damage_DeckC"},
};

ModelHolder::ModelHolder() : lods(new SPATIALOBJECT[3]) {}

ModelHolder::~ModelHolder()
{
    if (lods) {
        for (int i = 0; i < 3; ++i)
            GetScene()->RemoveObject(&lods[i]);
    }
    delete[] lods;
    lods = nullptr;
}

Ship::Ship()
{
    for (auto& group : damagePart) {
        for (int32_t& p : group)
            p = -1;
    }
    for (auto& group : firePart) {
        for (int32_t& p : group)
            p = -1;
    }
}

Ship::~Ship() = default;

const ShipClassData& Ship::ClassData() const
{
    static const ShipClassData empty{};
    const BattleContext& w = Battle();
    if (classIndex < 0 || classIndex >= w.shipClassCount)
        return empty;
    return w.shipClasses[classIndex];
}

bool Ship::LoadModel(const char* folder, standin::LIGHT* shadowLight, int variant)
{
    textureVariant = variant;
    int loaderVariant = variant < 1 ? -1 : variant;
    const char* key = ClassData().classKey;
    std::string names[3] = {std::string(folder) + "\\" + key + ".z3d", std::string(folder) + "\\" + key + "_M.z3d",
                            std::string(folder) + "\\" + key + "_L.z3d"};
    bool all = true;
    for (int level = 0; level < 3; ++level) {
        SPATIALOBJECT& model = lods[level];
        if (model.PartCount() > 0)
            model.Destructor();
        if (!model.Load(names[level], level == 0 ? shadowLight : nullptr, loaderVariant)) {
            all = false;
            // The ship's pose lives in the root part, so a model that could not be read still gets one.
            ModelPart root;
            root.name = "Root";
            model.AddPart(root);
        }
        model.parts[0].position.y = 0.0f;
        model.Update();
    }
    for (ModelPart& part : lods[0].parts) {
        if (part.name == "HullBot")
            part.shown = false;
    }
    return all;
}

void Ship::SetTextureVariant(int variant)
{
    if (variant == textureVariant)
        return;
    struct Pose {
        Vec3 position;
        float yaw, pitch;
    };
    std::vector<Pose> saved[3];
    for (int level = 0; level < 3; ++level) {
        for (const ModelPart& p : lods[level].parts)
            saved[level].push_back({p.position, p.yaw, p.pitch});
        GetScene()->RemoveObject(&lods[level]);
    }
    textureVariant = variant;
    LoadModel("Meshes", nullptr, variant);
    for (ModelPart& p : lods[0].parts) {
        if (p.name.compare(0, 6, "Damage") == 0)
            p.shown = false;
    }
    for (int level = 0; level < 3; ++level) {
        std::vector<ModelPart>& parts = lods[level].parts;
        for (size_t i = 0; i < parts.size() && i < saved[level].size(); ++i) {
            parts[i].position = saved[level][i].position;
            parts[i].yaw = saved[level][i].yaw;
            parts[i].pitch = saved[level][i].pitch;
        }
    }
}

void Ship::SelectLOD()
{
    SPATIALOBJECT& old = lods[currentLod];
    Vec3 camera = Battle().cameraPosition;
    ModelPart root = old.PartCount() > 0 ? old.parts[0] : ModelPart{};
    float dx = root.position.x - camera.x, dy = root.position.y - camera.y, dz = root.position.z - camera.z;
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    for (int level = 0; level < 3; ++level)
        GetScene()->RemoveObject(&lods[level]);
    int level = d >= Battle().lodFarDistance ? 2 : d >= Battle().lodMiddleDistance ? 1 : 0;
    auto copyPose = [&root](SPATIALOBJECT& model) {
        if (model.PartCount() == 0)
            return;
        ModelPart& r = model.parts[0];
        r.position = root.position;
        r.yaw = root.yaw;
        r.pitch = root.pitch;
        r.roll = root.roll;
    };
    copyPose(lods[level]);
    currentLod = level;
    if (visible)
        GetScene()->AddObject(&lods[level]);
    copyPose(lods[0]);
    lods[0].UpdatePart(0);
}

bool Ship::Reset()
{
    fireSound = -1;
    engineSound = -1;
    mapIconSurface = nullptr;
    mapIconIndex = -1;
    for (Turret& t : mainTurrets) {
        t.present = 0;
        for (Barrel& b : t.barrels)
            b.present = 0;
    }
    for (auto& side : secondaryMounts) {
        for (Turret& t : side) {
            t.present = 0;
            for (Barrel& b : t.barrels)
                b.present = 0;
        }
    }
    if (inUse) {
        for (int level = 0; level < 3; ++level)
            GetScene()->RemoveObject(&lods[level]);
    }
    for (int level = 0; level < 3; ++level)
        GetScene()->RemoveObject(&lods[level]);
    delete[] lods;
    lods = new SPATIALOBJECT[3];
    currentLod = 0;
    for (SearchLight& s : searchlights)
        s.Detach();
    for (RunningLight& r : runningLights)
        r.Detach();
    if (wake) {
        wake->SetVisible(false);
        wake->Release();
        delete wake;
        wake = nullptr;
    }
    for (FUNNELSMOKE*& f : funnelSmoke) {
        if (f) {
            f->HideAll();
            delete f;
            f = nullptr;
        }
    }
    tag = nullptr;
    delete smokeGenerator;
    smokeGenerator = nullptr;
    profilePicture = nullptr;
    for (TorpedoMount& m : torpedoMounts) {
        if (m.present)
            m.Clear();
    }
    collisionTimer = -1.0f;
    inUse = 0;
    evasiveSteering = 0;
    makingSmoke = 0;
    speed = 0.0f;
    verticalSpeed = 0.0f;
    reservedFlagA = 0;
    reservedFlagB = 0;
    structure = 0.0f;
    searchlightsOnOwn = 0;
    lightsIndicator = 0;
    visibleCount = 0;
    reservedWordD = 0;
    return true;
}

void Ship::SetTorpedoSpeed(int setting)
{
    if (setting < 0)
        setting = 2;
    if (setting > 2)
        setting = 0;
    for (const TorpedoMount& m : torpedoMounts) {
        if (m.present && m.ranges[setting] == -1.0f)
            return;
    }
    torpedoSpeed = setting;
}

int Ship::CountTorpedoMounts() const
{
    int n = 0;
    for (const TorpedoMount& m : torpedoMounts)
        n += m.present ? 1 : 0;
    return n;
}
