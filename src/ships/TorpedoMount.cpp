#include "ships/TorpedoMount.h"

#include <cstring>

#include "core/Game.h"
#include "platform/Log.h"
#include "ships/Ship.h"

void Torpedo::Init(TorpedoMount* owner, float warheadValue)
{
    mount = owner;
    warhead = warheadValue;
    running = 0;
    timeLeft = 0.0f;
    runTime = 0.0f;
    hitLockout = 0.0f;
    heading = 90.0f;
    target = nullptr;
}

bool TorpedoMount::Init(Ship* owner, int modelPart, int number)
{
    ship = owner;
    part = modelPart;
    mountNumber = number;
    target = nullptr;
    salvosFired = 0;
    spareSalvos = 0;
    timeToTarget = 0.0f;
    runTimeLeft = 0.0f;
    const ShipClassData& row = owner->ClassData();
    if (number < 0 || number >= 4)
        return false;
    const TorpedoMountClassData& entry = row.torpedoMounts[number];
    memcpy(torpedoType, row.torpedoKey, sizeof torpedoType);
    memcpy(mountName, entry.mountName, sizeof mountName);
    memcpy(mountSide, entry.mountSide, sizeof mountSide);
    tubeCount = entry.tubes < 0 ? 0 : entry.tubes > kTorpedoesPerMount ? kTorpedoesPerMount : entry.tubes;
    const GameWorld& w = game.world;
    int type = FindTorpedoType(w.torpedoTypes, w.torpedoTypeCount, torpedoType);
    if (type < 0) {
        platform::DebugPrintf("TorpedoMount::Init() - class %s: torpedo type \"%s\" is not in the torpedo table\n",
                              row.displayName, torpedoType);
        present = 0;
        return false;
    }
    present = 1;
    const TorpedoData& t = w.torpedoTypes[type];
    memcpy(ranges, t.range, sizeof ranges);
    memcpy(speeds, t.speed, sizeof speeds);
    SPATIALOBJECT& model = owner->lods[0];
    if (part >= 0 && part < model.PartCount()) {
        if (strcmp(mountSide, "Stbd") == 0)
            model.parts[part].yaw = 90.0f;
        else if (strcmp(mountSide, "Port") == 0)
            model.parts[part].yaw = 270.0f;
        else if (strcmp(mountSide, "Center") == 0)
            model.parts[part].yaw = 0.0f;
    }
    navy = owner->nation;
    for (int i = 0; i < tubeCount; ++i)
        torpedoes[i].Init(this, t.warhead);
    return true;
}

void TorpedoMount::Clear()
{
    present = 0;
    target = nullptr;
}
