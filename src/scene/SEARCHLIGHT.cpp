/*
 * Drives a searchlight made of a lamp model and a light that share one pose, and a running light
 * shown as an animated decal. Both enter and leave the current scene through their on and off
 * calls, which need GetScene to return a scene.
 */
#include "scene/SEARCHLIGHT.h"

#include "scene/D3DOBJECT.h"
#include "scene/LIGHT.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

SEARCHLIGHT::SEARCHLIGHT()
{
    light = new LIGHT(2, 200, 200, 200);
    model = new D3DOBJECT("Meshes\\SearchLight.d3d");
    if (model->meshNodeCount > 0 && !model->meshNodeMeshes[0].empty() && model->meshNodeMeshes[0][0])
        model->meshNodeMeshes[0][0]->SetGroupQuality(0, rm::kFlatUnlit);
    if (light->light) {
        light->light->SetUmbra(0.06982222f);
        light->light->SetPenumbra(0.07854999f);
        light->light->SetRange(10000.0f);
    }
    SetOn(true);
}

// Both parts leave the scene before they are deleted.
SEARCHLIGHT::~SEARCHLIGHT()
{
    SetOn(false);
    delete model;
    delete light;
}

// Switching on twice is harmless, since AddObject passes over a part already filed.
void SEARCHLIGHT::SetOn(bool lit)
{
    SCENE* scene = GetScene();
    if (lit) {
        if (model->frame)
            scene->AddObject(model);
        scene->AddObject(light);
        on = 1;
    } else {
        on = 0;
        if (model->inScene)
            scene->RemoveObject(model);
        if (light->inScene)
            scene->RemoveObject(light);
    }
}

// Copies the pose into both parts before updating them. While off nothing is copied, so a moved
// light catches up at the first update after switching on.
void SEARCHLIGHT::Update(float)
{
    if (!on)
        return;
    if (model->meshNodeCount > 0) {
        model->meshNodePositions[0] = position;
        model->meshNodeYaw[0] = yaw;
        model->meshNodePitch[0] = pitch;
    }
    light->lightPosition = position;
    light->lightYaw = yaw;
    light->lightPitch = pitch;
    light->Update();
    model->Update();
}

void RUNNINGLIGHT::Init()
{
    const float size = 7.0f;
    DecalAnimation::Init("xxRunningLight", 1, &size, 1.0f, 1);
}

void RUNNINGLIGHT::Show(bool on)
{
    SCENE* scene = GetScene();
    if (on) {
        // Returning here keeps a running animation from starting over.
        if (inScene)
            return;
        scene->AddObject(this);
        Start(0);
    } else {
        Stop();
        if (inScene)
            scene->RemoveObject(this);
    }
}
