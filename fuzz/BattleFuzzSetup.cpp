#include "fuzz/BattleFuzzSetup.h"

#include "base/MasterShipList.h"
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/rm/Object.h"
#include "scene/HeadlessModel.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Every model is a plain hull: set-up reports its missing parts and goes on.
bool HullModel(const std::string&, int, std::vector<ModelPart>& parts)
{
    ModelPart hull;
    hull.name = "Hull";
    hull.hasMesh = true;
    hull.meshMin = { -5.0f, -3.0f, -50.0f };
    hull.meshMax = { 5.0f, 8.0f, 50.0f };
    parts.push_back(hull);
    return true;
}

} // namespace

void InitBattleFuzzing()
{
    platform::SetLogToStderr(false);
    platform::SetSleepFunction([](uint32_t) {});
    SetModelSource(HullModel);
    // The fixture data set of the source tree.
    std::string data = std::string(TM_SOURCE_DIR) + "/tests/fixtures/battle/data";
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(data.c_str()) != 0 || !StartUpBattle()
        || !LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount) || chdir(here) != 0)
        std::abort();
    World().Create3DWorld();
}

// The battle targets link no 3D device: meshes and textures never reach a GPU, so there is
// nothing to delete there.
namespace rm::detail {
void QueueGpuDelete(GpuKind, uint32_t, uint32_t)
{
}
} // namespace rm::detail
