/*
 * Looks after a ship's 3D model in three levels of detail and returns the ship to an empty state.
 * The root part of the current level holds the ship's pose, so a change of level or texture must
 * carry position and angles across. LoadModel fills the three levels, SetTextureVariant reloads
 * them around a saved pose, and SelectLOD picks the one to show. Reset frees what the ship owns
 * and puts fresh models in place, so the level pointers can be followed without a null check.
 */
#include "ships/Ship.h"

#include "engine/Sounds.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "ships/BattleContext.h"

#include <cmath>
#include <cstring>

const char* const kDamageLocationNames[kDamageGroups][kDamageLetters] = {
    { "Damage_HullPA", "Damage_HullPB", "Damage_HullPC" },
    { "Damage_HullSA", "Damage_HullSB", "Damage_HullSC" },
    { "Damage_WaterSA", "Damage_WaterSB", "Damage_WaterSC" },
    { "Damage_WaterPA", "Damage_WaterPB", "Damage_WaterPC" },
    { "Damage_StrctSA", "Damage_StrctSB", "" },
    { "Damage_StrctPA", "Damage_StrctPB", "" },
    { "Damage_StrctFA", "", "" },
    { "Damage_DeckA", "Damage_DeckB", "Damage_DeckC" },
};

ModelHolder::ModelHolder()
{
    for (PartModel*& model : lods)
        model = MakePartModel();
}

ModelHolder::~ModelHolder()
{
    for (PartModel*& model : lods) {
        // Taken out of the scene before it is deleted, so the scene is not left pointing at freed
        // memory.
        GetScene()->RemoveObject(model);
        delete model;
        model = nullptr;
    }
}

Ship::Ship()
{
    // The class gives these two arrays no initial values, and 0 would name the root part, so -1
    // stands for no part.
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
    // An index outside the table gets this shared empty row, so callers need no check before
    // reading a field.
    static const ShipClassData empty {};
    const BattleContext& w = Battle();
    if (classIndex < 0 || classIndex >= w.shipClassCount)
        return empty;
    return w.shipClasses[classIndex];
}

// Returns false if one or more levels could not be read, but goes on through all three, so each
// ends up with a root part.
bool Ship::LoadModel(const char* folder, LIGHT* shadowLight, int variant)
{
    textureVariant = variant;
    // Every variant below 1 reaches the loader as -1, while textureVariant keeps the number asked
    // for.
    int loaderVariant = variant < 1 ? -1 : variant;
    const char* key = ClassData().classKey;
    std::string names[3] = { std::string(folder) + "\\" + key + ".z3d", std::string(folder) + "\\" + key + "_M.z3d",
        std::string(folder) + "\\" + key + "_L.z3d" };
    bool all = true;
    for (int level = 0; level < 3; ++level) {
        PartModel& model = *lods[level];
        if (model.PartCount() > 0)
            model.Destructor();
        if (!model.Load(names[level].c_str(), level == 0 ? shadowLight : nullptr, loaderVariant)) {
            all = false;
            // The ship's pose lives in the root part, so a model that could not be read still gets one.
            model.Destructor();
            model.AddBareRoot("Root");
        }
        Vec3 root = model.RootPosition();
        // Puts the root at height 0, so a caller that needs another height must set it after
        // loading, as SetTextureVariant does.
        root.y = 0.0f;
        model.SetRootPosition(root);
        model.Update();
    }
    for (int i = 0; i < lods[0]->PartCount(); ++i) {
        if (lods[0]->PartName(i) == "HullBot")
            lods[0]->HidePart(i);
    }
    return all;
}

void Ship::SetTextureVariant(int variant)
{
    if (variant == textureVariant)
        return;
    struct Pose {
        float yaw, pitch;
    };
    std::vector<Pose> saved[3];
    Vec3 savedRoot[3];
    // Poses are taken from all three levels first, because LoadModel empties the models. They also
    // leave the scene here, and SelectLOD adds the right one back if the ship is visible.
    for (int level = 0; level < 3; ++level) {
        PartModel& model = *lods[level];
        for (int i = 0; i < model.PartCount(); ++i)
            saved[level].push_back({ model.PartYaw(i), model.PartPitch(i) });
        savedRoot[level] = model.RootPosition();
        GetScene()->RemoveObject(&model);
    }
    textureVariant = variant;
    LoadModel("Meshes", nullptr, variant);
    // Freshly loaded parts start out shown as far as this method is concerned, so the damage parts
    // are hidden again by their name prefix.
    for (int i = 0; i < lods[0]->PartCount(); ++i) {
        if (lods[0]->PartName(i).compare(0, 6, "Damage") == 0)
            lods[0]->HidePart(i);
    }
    for (int level = 0; level < 3; ++level) {
        PartModel& model = *lods[level];
        if (model.PartCount() > 0 && !saved[level].empty())
            model.SetRootPosition(savedRoot[level]);
        // Angles are matched by part number; the double bound covers a reloaded model with more or
        // fewer parts than before.
        for (int i = 0; i < model.PartCount() && i < static_cast<int>(saved[level].size()); ++i) {
            model.SetPartYaw(i, saved[level][i].yaw);
            model.SetPartPitch(i, saved[level][i].pitch);
        }
    }
}

void Ship::SelectLOD()
{
    const PartModel& old = *lods[currentLod];
    // The pose is read before any model is changed, since the old level may also be the new one.
    Vec3 camera = Battle().cameraPosition;
    // An empty model stands at the origin, unturned.
    Vec3 position = old.RootPosition();
    float yaw = old.PartYaw(0), pitch = old.PartPitch(0), roll = old.PartRoll(0);
    float dx = position.x - camera.x, dy = position.y - camera.y, dz = position.z - camera.z;
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    for (int level = 0; level < 3; ++level)
        GetScene()->RemoveObject(lods[level]);
    // The farthest limit is tested first. With limits of 2000 and 5000, a distance of 3000 gives
    // level 1 and exactly 5000 gives level 2.
    int level = d >= Battle().lodFarDistance ? 2 : d >= Battle().lodMiddleDistance ? 1 : 0;
    auto copyPose = [&](PartModel& model) {
        if (model.PartCount() == 0)
            return;
        model.SetRootPosition(position);
        model.SetPartYaw(0, yaw);
        model.SetPartPitch(0, pitch);
        model.SetPartRoll(0, roll);
    };
    copyPose(*lods[level]);
    currentLod = level;
    if (visible)
        GetScene()->AddObject(lods[level]);
    // The full-detail model gets the pose even when another level is shown, because the world
    // positions of parts are taken from it.
    copyPose(*lods[0]);
    lods[0]->UpdatePart(0);
}

// Frees the ship's own objects and drops its references to others. Class, side, crew and state are
// left as they were, so they must be set before the ship is used again.
bool Ship::Reset()
{
    EndSound(fireSound);
    EndSound(engineSound);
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
    for (PartModel*& model : lods) {
        GetScene()->RemoveObject(model);
        delete model;
        // A new empty model takes the old one's place at once, as the other methods use these
        // pointers unchecked.
        model = MakePartModel();
    }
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
    // Fires and smoke columns belong to their lists, which the battle's reset empties.
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            fireEffect[g][l] = nullptr;
            damageSmoke[g][l] = nullptr;
        }
    }
    for (Turret& t : mainTurrets)
        t.damageSmoke = nullptr;
    for (auto& side : secondaryMounts) {
        for (Turret& t : side)
            t.damageSmoke = nullptr;
    }
    litByFlare = 0;
    // The tag is only forgotten here, whereas the smoke generator below belongs to the ship and is
    // deleted.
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
    // Settings wrap both ways, so stepping up from 2 gives 0 and stepping down from 0 gives 2.
    if (setting < 0)
        setting = 2;
    if (setting > 2)
        setting = 0;
    for (const TorpedoMount& m : torpedoMounts) {
        // A range of -1 marks a setting the mount lacks. One such fitted mount is enough to keep
        // the old speed, since all mounts share one setting.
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
