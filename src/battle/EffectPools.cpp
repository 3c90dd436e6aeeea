/*
 * Creates and frees the battle's lights, sea, sky and effect objects, and hands out entries from
 * fixed pools. Create3DWorld fills the pools of muzzle flashes and sinks; the Next methods raise a
 * count and return the entry it points to. The Reset methods set the count back without freeing
 * anything, so the objects serve battle after battle until Release3DWorld deletes them. Splashes,
 * smoke and hit explosions are allocated one at a time outside these pools. The hooks let the
 * flare code reach ships and the network session.
 */
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "battle/MapView.h"
#include "battle/ServiceStandIns.h"
#include "scene/PATHPLOTTER.h"
#include "ships/LineOfSight.h"
#include "ships/MessageQueue.h"
#include "ships/Shells.h"
#include "ships/Spread.h"

#include <new>

namespace {

bool FlareLit(const Ship* ship)
{
    return ship->litByFlare != 0;
}

// The ship is marked as lit whether or not the event is reported; the report also needs the player
// to be able to see it.
void MarkFlareLit(Ship* ship, bool report)
{
    if (report && CanPlayerSeeEvent(nullptr, ship))
        World().ReportShipEvent(108, ship, nullptr, 4.0f);
    ship->litByFlare = 1;
}

bool InMultiplayer()
{
    return multiplayerSession != nullptr;
}

void SendFlareToPeers(float vx, float vz, const Vec3& point, const Ship* ship)
{
    if (multiplayerSession)
        multiplayerSession->SendFlare(vx, vz, point.x, point.y, point.z, ship);
}

// The entry a pool hands out: count - 1, never past the half's last entry.
template <class T> T* TakeEntry(int& count, T** entries, int size, const char* limitMessage)
{
    // With 4 entries, successive calls return entries 0, 1, 2 and 3, and then 3 again with an
    // alert each time. The count goes on rising past the limit until a reset, and whoever held the
    // last entry shares it with the newcomer.
    count += 1;
    if (count > size)
        World().ShowAlert(limitMessage);
    int at = count - 1;
    if (at >= size)
        at = size - 1;
    return entries[at];
}
} // namespace

void InstallEffectHooks()
{
    FlareHooks hooks;
    hooks.isLit = &FlareLit;
    hooks.markLit = &MarkFlareLit;
    hooks.multiplayer = &InMultiplayer;
    hooks.sendFlare = &SendFlareToPeers;
    // The network session batches splashes itself.
    SetFlareHooks(hooks);
}

// The pointers are overwritten without a delete, so an earlier world has to go through
// Release3DWorld first.
bool GameWorld::Create3DWorld()
{
    InstallEffectHooks();
    sunLight = nullptr;
    ambientLight = nullptr;
    ocean = nullptr;
    sky = nullptr;
    ambientLight = new LIGHT(0, 128, 128, 128);
    sunLight = new LIGHT(3, 128, 128, 128);
    // Both angles are set before Update so that it works with the final direction.
    sunLight->lightYaw = 90.0f;
    sunLight->lightPitch = -30.0f;
    sunLight->Update();
    moon = nullptr;
    auto* scene = GetScene();
    // Sea, sky and moon need the scene's services (textures, models); a battle without them has the lights only.
    if (Services().textureManager) {
        ocean = new OCEAN(1.0f);
        sky = new SKY();
        moon = new MOON();
        moon->SetPhase(0);
    }
    scene->AddObject(ambientLight);
    scene->AddObject(sunLight);
    if (ocean)
        scene->AddObject(ocean);
    if (sky)
        scene->AddObject(sky);
    for (MUZZLEFLASH*& flash : cannonFire) {
        flash = new MUZZLEFLASH();
        flash->Init(0);
    }
    sinkCount = 0;
    for (SINKEFFECT*& sink : sinks) {
        sink = new SINKEFFECT();
        sink->Initialize();
    }
    // Unlike the battle's pools above, the viewer's pools keep the objects they already have, and
    // only empty places are filled.
    for (MUZZLEFLASH*& flash : viewerCannonFire) {
        if (!flash)
            flash = new MUZZLEFLASH();
    }
    for (SINKEFFECT*& sink : viewerSinks) {
        if (!sink)
            sink = new SINKEFFECT();
    }
    for (DestroyedTurret*& turret : viewerDestroyedTurrets) {
        if (!turret)
            turret = new DestroyedTurret();
    }
    return true;
}

// The resets come first because they call Stop on pool entries, which must still exist. Each
// pointer is cleared after its delete, so a second call does no harm to the pools.
bool GameWorld::Release3DWorld()
{
    ResetCannonFire(false);
    DeleteAllFires(false);
    DeleteAllHitExplosions(false);
    DeleteAllBlackSmoke(false);
    ResetSinks(false);
    SMOKESCREEN::DestroyAll();
    delete ambientLight;
    delete sunLight;
    delete ocean;
    delete sky;
    ambientLight = sunLight = nullptr;
    ocean = nullptr;
    sky = nullptr;
    // The moon goes through DeleteAllMoons instead of a delete of its own, so only the pointer is
    // cleared here.
    DeleteAllMoons();
    moon = nullptr;
    DestroyAllPathPlotters();
    DestroyOceanGrid();
    for (SINKEFFECT*& sink : sinks) {
        delete sink;
        sink = nullptr;
    }
    for (DestroyedTurret*& turret : destroyedTurrets) {
        delete turret;
        turret = nullptr;
    }
    FreeMap();
    Spread::DestroyAll();
    for (MUZZLEFLASH*& flash : cannonFire) {
        delete flash;
        flash = nullptr;
    }
    for (MUZZLEFLASH*& flash : viewerCannonFire) {
        delete flash;
        flash = nullptr;
    }
    for (SINKEFFECT*& sink : viewerSinks) {
        delete sink;
        sink = nullptr;
    }
    for (DestroyedTurret*& turret : viewerDestroyedTurrets) {
        delete turret;
        turret = nullptr;
    }
    DestroyAllSplashes();
    DestroyAllFlares();
    DestroyTracers();
    return true;
}

// The viewer and the battle have separate pools and counts, so flashes in the viewer never use up
// the battle's entries.
MUZZLEFLASH* GameWorld::NextCannonFire(bool viewer)
{
    if (viewer)
        return TakeEntry(
            viewerCannonFireCount, viewerCannonFire, kViewerCannonFireEntries, "VIEWER CANNONFIRE COUNT EXCEEDS LIMIT");
    return TakeEntry(cannonFireCount, cannonFire, kCannonFireEntries, "CANNONFIRE COUNT EXCEEDS LIMIT");
}

SINKEFFECT* GameWorld::NextSink(bool viewer)
{
    if (viewer)
        return TakeEntry(viewerSinkCount, viewerSinks, kViewerSinkEntries, "VIEWER SINK COUNT EXCEEDS LIMIT");
    return TakeEntry(sinkCount, sinks, kSinkEntries, "SINK COUNT EXCEEDS LIMIT");
}

DestroyedTurret* GameWorld::NextDestroyedTurret(bool viewer)
{
    if (viewer)
        return TakeEntry(viewerDestroyedTurretCount, viewerDestroyedTurrets, kViewerDestroyedTurretEntries,
            "VIEWER DESTROYED TURRET COUNT EXCEEDS LIMIT");
    return TakeEntry(
        destroyedTurretCount, destroyedTurrets, kDestroyedTurretEntries, "DESTROYED TURRET COUNT EXCEEDS LIMIT");
}

void GameWorld::ResetCannonFire(bool viewer)
{
    if (viewer) {
        viewerCannonFireCount = 0;
    } else {
        cannonFireCount = 0;
    }
    for (MUZZLEFLASH* flash : cannonFire) {
        if (flash)
            flash->Stop();
    }
}

// Stops and rewinds only the chosen pool. The sink objects stay allocated and are handed out again
// from the first.
void GameWorld::ResetSinks(bool viewer)
{
    if (viewer) {
        viewerSinkCount = 0;
        for (SINKEFFECT* sink : viewerSinks) {
            if (sink)
                sink->Stop();
        }
    } else {
        sinkCount = 0;
        for (SINKEFFECT* sink : sinks) {
            if (sink)
                sink->Stop();
        }
    }
}

// Only the count goes back; the turret objects are left as they are until they are handed out
// again.
void GameWorld::ResetDestroyedTurrets(bool viewer)
{
    if (viewer)
        viewerDestroyedTurretCount = 0;
    else
        destroyedTurretCount = 0;
}

// Part of the battle's reset between games. It rewinds the battle's pools and leaves the viewer's
// counts alone.
void GameWorld::ResetEffects()
{
    DeleteAllBlackSmoke(false);
    DeleteAllFires(false);
    DeleteAllHitExplosions(false);
    ResetSinks(false);
    ResetCannonFire(false);
    ResetDestroyedTurrets(false);
    DestroyAllSplashes();
    DestroyAllFlares();
    DestroyTracers();
}

// Peers get only the position on the sea plane and the size, not the height. The splash is not
// kept here; DestroyAllSplashes clears it later. Its sound is dropped while the battle runs
// quickly to its end.
void GameWorld::StartSplash(float size, float x, float y, float z, int sendToPeers)
{
    if (sendToPeers && multiplayerSession)
        multiplayerSession->QueueSplash(x, z, size);
    Splash* splash = new Splash();
    splash->LoadTexture();
    splash->Start(size, Vec3 { x, y, z });
    PlaySoundAt(11, 0, x, y, z);
}

// A failed allocation gives null instead of an exception, so the caller has to test the result.
BLACKSMOKE* GameWorld::NewBlackSmoke()
{
    return new (std::nothrow) BLACKSMOKE();
}

HITEXPLOSION* GameWorld::NewHitExplosion()
{
    return new (std::nothrow) HITEXPLOSION();
}

// The viewer flag is ignored, here and in the next two methods: all effects of the kind are
// removed whichever half asks.
void GameWorld::DeleteAllBlackSmoke(bool)
{
    DestroyAllBlackSmoke();
}

// Fires are held among the explosions, so clearing them clears both.
void GameWorld::DeleteAllFires(bool)
{
    DestroyAllExplosions();
}

void GameWorld::DeleteAllHitExplosions(bool)
{
    DestroyAllHitExplosions();
}

void GameWorld::PlayShellHitSound(Ship* ship, bool quiet)
{
    if (quiet || !ship)
        return;
    Vec3 p = ship->GetPosition();
    int n = RandomRange(0, 100);
    // About half the hits play sound 13, a quarter 76, and the rest split almost evenly between 77
    // and 78. A roll of 80, for example, passes 49 and 74 but not 86, and plays 77.
    int id = n <= 49 ? 13 : n <= 74 ? 76 : n <= 86 ? 77 : 78;
    PlaySoundAt(id, 0, p.x, p.y, p.z);
}
