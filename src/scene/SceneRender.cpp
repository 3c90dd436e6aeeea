// The scene's own render pass, apart from the container so that a battle without a 3D device
// links the scene without the viewport and its device.
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

void SCENE::Render(float frameTime)
{
    objectFrame->Move(frameTime);
    rm::Viewport* viewport = Services().viewport;
    if (!viewport)
        return;
    if (ocean && ocean->frame) {
        // Under the object frame the ocean gets the lights that hang there.
        objectFrame->AddChild(ocean->frame);
        viewport->Render(ocean->frame);
        objectFrame->DeleteChild(ocean->frame);
    }
    if (sky && sky->frame)
        viewport->Render(sky->frame);
    viewport->Render(objectFrame);
    viewport->Render(decalFrame);
}
