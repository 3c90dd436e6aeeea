/*
 * Keeps a pointer to the installed camera, which it does not own, and falls back to a static one
 * with the base behaviour.
 */
#include "battle/BattleCamera.h"

namespace {

BattleCamera eyeless;
BattleCamera* installed = nullptr;

} // namespace

bool BattleCamera::ReportShipEvent(int, const Ship*, const Ship*, float)
{
    return false;
}

void BattleCamera::FollowNavigationPlot(const Vec3*, int, Ship*)
{
}

BattleCamera* GetCamera()
{
    return installed ? installed : &eyeless;
}

void SetBattleCamera(BattleCamera* camera)
{
    installed = camera;
}

void ClearBattleCamera(const BattleCamera* camera)
{
    // Clearing a camera that has already been replaced leaves its successor installed.
    if (installed == camera)
        installed = nullptr;
}
