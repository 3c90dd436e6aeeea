#include "battle/GameWorld.h"
#include "battle/ServiceStandIns.h"

#include "battle/BattleHost.h"
#include "battle/Replay.h"
#include "battle/SavedGame.h"
#include "base/Utilities.h"
#include "divisions/Division.h"
#include "divisions/DivisionAI.h"
#include "platform/Log.h"
#include "ships/LineOfSight.h"
#include "ships/MessageQueue.h"
#include "ships/Shells.h"
#include "ships/Spread.h"

#include <cmath>
#include <cstring>
#include <strings.h>


namespace {
// The second of the last replay snapshot; it carries over from one battle to the next.
int lastSnapshotSecond = -1;
} // namespace

GameWorld::GameWorld() = default;

GameWorld::~GameWorld()
{
    ClearBattleContext(this);
}

bool GameWorld::LoadDataTables()
{
    shipClassCount = LoadShipDataTable(shipClasses);
    torpedoTypeCount = LoadTorpedoTable(torpedoTypes);
    gunCount = LoadGunTable(guns);
    bool ok = shipClassCount > 0 && torpedoTypeCount > 0 && gunCount > 0;
    if (shipClassCount < 0)
        shipClassCount = 0;
    if (torpedoTypeCount < 0)
        torpedoTypeCount = 0;
    if (gunCount < 0)
        gunCount = 0;
    return ok;
}



int SlotCountForShips(int n)
{
    if (n > 18)
        return 6;
    if (n > 14)
        return 5;
    if (n > 12)
        return 4;
    if (n > 10)
        return 3;
    if (n > 8)
        return 2;
    return 1;
}

void GameWorld::UpdateShipsEachSecond()
{
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* ship = ships[side][i];
            if (ship && ship->state == SHIPSTATE_NORMAL)
                ship->DamageControl();
        }
    }
}

void GameWorld::CountDownShipTimers()
{
    for (auto& side : sightingHoldOff) {
        for (int& t : side) {
            if (t > 0)
                --t;
        }
    }
}


namespace {

float DecayTowardZero(float value, float amount)
{
    if (value > 0.0f)
        return value - amount < 0.0f ? 0.0f : value - amount;
    if (value < 0.0f)
        return value + amount > 0.0f ? 0.0f : value + amount;
    return value;
}

void SelectFirstNormal(GameWorld& w)
{
    Ship* selected = w.GetShip(w.playerSide, w.selectedShip);
    if (selected && selected->state == SHIPSTATE_NORMAL)
        return;
    if (selected) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* s = w.ships[w.playerSide][i];
            if (s && s->inUse && s->division == selected->originalDivision && s->state == SHIPSTATE_NORMAL) {
                w.selectedShip = i;
                return;
            }
        }
    }
    if (World().singleDivisionMode) {
        w.selectedShip = 0;
        World().AccelerateEnd();
        return;
    }
    for (int i = 0; i < kShipsPerSide; ++i) {
        Ship* s = w.ships[w.playerSide][i];
        if (s && s->inUse && s->state == SHIPSTATE_NORMAL) {
            w.selectedShip = i;
            return;
        }
    }
    w.selectedShip = 0;
    World().AccelerateEnd();
}

} // namespace

bool GameWorld::Update(float dt)
{
    // 1. Autosave (single player only).
    if (!multiplayerSession) {
        autosaveTimer += dt;
        if (autosaveInterval > 0 && autosaveTimer > 60.0f * autosaveInterval) {
            autosaveTimer = 0.0f;
            if (!accelerating) {
                if (World().campaignBattle)
                    SaveCampaign("autosave");
                else
                    SaveGame("autosave", "Autosave");
            }
        }
    }
    // 2. Ocean grid.
    UpdateOceanGrid(dt);
    // 3. Selected ship.
    SelectFirstNormal(*this);

    // 4. Effects and clock.
    if (paused) {
        Spread::UpdateAll(0.0f);
        this->lodNearDistance = 150.0f;
        this->lodMiddleDistance = 750.0f;
        this->lodFarDistance = 2000.0f;
    } else {
        if (isNight == 1) {
            this->lodNearDistance = 150.0f;
            this->lodMiddleDistance = 750.0f;
            this->lodFarDistance = 2000.0f;
        } else {
            this->lodNearDistance = 300.0f;
            this->lodMiddleDistance = 1500.0f;
            this->lodFarDistance = 4000.0f;
        }
        float rate = 0.0f;
        if (Host().MeasuredFrameRate(rate)) {
            float divisor = 1.0f;
            if (!(rate >= 1.0f))
                divisor = 10.0f;
            else if (rate < 5.0f)
                divisor = 5.0f;
            else if (rate < 10.0f)
                divisor = 2.0f;
            this->lodNearDistance /= divisor;
            this->lodMiddleDistance /= divisor;
            this->lodFarDistance /= divisor;
        }
        int s = static_cast<int>(seconds);
        int l = static_cast<int>(lastSecond);
        UpdateSplashes(dt);
        UpdateTracers(dt);
        UpdateFlares(dt);
        UpdateHitExplosions(dt);
        Spread::UpdateAll(dt);
        SMOKESCREEN::UpdateAll(dt);
        if (static_cast<int>(seconds) != lastSnapshotSecond) {
            RecordReplayEvent(0, nullptr, nullptr);
            lastSnapshotSecond = static_cast<int>(seconds);
        }
        if (s != l) {
            UpdateShipsEachSecond();
            lastSecond = seconds;
            CountDownShipTimers();
            if ((s + 3) % 10 == 0)
                UpdateLineOfSight();
        }
        seconds += dt;
        if (hours >= 24)
            hours = 0;
        if (seconds >= 60.0f) {
            seconds = 0.0f;
            minutes += 1;
            elapsedMinutes += 1.0f;
            if (minutes >= 60) {
                minutes = 0;
                hours += 1;
                if (hours >= 24)
                    hours = 0;
            }
        }
    }

    // 5. Sky light.
    if (!accelerating && !mapShown && skyLevelWanted != skyLevelApplied) {
        if (seaState <= 2)
            skyLevelWanted = 0;
        else if (seaState <= 5)
            skyLevelWanted = 1;
        else if (seaState <= 7)
            skyLevelWanted = 2;
        else
            skyLevelWanted = 3;
        GetScene()->SetTimeOfDay(hours, minutes, ocean, sky, sunLight, ambientLight, moon, skyLevelWanted);
        skyLevelApplied = skyLevelWanted;
    }

    // 6. Frame-slot time and the division AI.
    if (!paused) {
        for (float& t : slotTime)
            t += dt;
        UpdateDivisionAI(dt);
    }

    // 7. Divisions.
    for (int side = 0; side < 2; ++side) {
        for (int d = 0; d < kDivisionsPerSide; ++d) {
            DIVISION_C& division = divisions[side][d];
            division.CreateTurnPlots();
            if (!paused && division.GetShipCount() > 0) {
                Ship* lead = GetShip(side, division.GetMemberShipIndex(0));
                for (int g = 0; g < 4 && lead; ++g) {
                    uint8_t control = g == 0 ? lead->mainDivisionControl
                        : g == 1             ? lead->secondaryDivisionControl
                                             : lead->illuminationDivisionControl;
                    int mode = g == 0 ? lead->mainTargetMode
                        : g == 1      ? lead->secondaryTargetMode
                        : g == 2      ? lead->searchlightTargetMode
                                      : lead->starShellTargetMode;
                    if (control && mode == 3 && division.DivisionNeedsTargets(g))
                        division.DistributeFire(g);
                }
            }
            division.Update(paused ? 0.0f : dt);
        }
    }

    // 8. Ships, spread over the frame slots.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* ship = ships[side][i];
            if (!ship || !ship->inUse)
                continue;
            ship->visible = visibleToPlayer[side][i] != 0 ? 1 : 0;
            if (ship->state == SHIPSTATE_SUNK || ship->state == SHIPSTATE_DISENGAGED) {
                ship->visible = 0;
                continue;
            }
            if (paused) {
                ship->UpdateMainTargets();
                ship->UpdateMainBattery(0.0f);
                ship->UpdateSecondaryTargets();
                ship->UpdateSecondaryBattery(0.0f);
                ship->UpdateCloseRangeFire(0.0f);
                ship->UpdateTorpedoMounts(0.0f);
                ship->CheckDisengage();
            } else if (i % slotCount == currentSlot) {
                float t = slotTime[currentSlot];
                ship->CheckStatus(t);
                ship->UpdateSearchlights(t);
                ship->UpdateIlluminationTargets(t);
                ship->AssignStarShellGuns();
                ship->UpdateMainTargets();
                ship->UpdateMainBattery(t);
                ship->UpdateSecondaryTargets();
                ship->UpdateSecondaryBattery(t);
                ship->UpdateCloseRangeFire(t);
                ship->UpdateTorpedoMounts(t);
                ship->CheckDisengage();
                if (!accelerating) {
                    ship->UpdateSinking(t, ocean);
                    ship->UpdateFunnelSmoke(t);
                    ship->UpdateSmokeScreen(t);
                    ship->UpdateWake(t);
                    ship->UpdateFireEffects(t);
                    ship->UpdateDamageSmoke(t);
                }
                ship->UpdateVisibilityFlags(t);
            }
        }
    }

    // 9. Models of the division members.
    for (int side = 0; side < 2; ++side) {
        for (int d = 0; d < kDivisionsPerSide; ++d) {
            const DIVISION_C& division = divisions[side][d];
            for (int m = 0; m < division.GetShipCount() && m < kMaxDivisionShips; ++m) {
                Ship* ship = GetShip(side, division.GetMemberShipIndex(m));
                if (!ship || !ship->inUse || ship->state == SHIPSTATE_SINKING || ship->state == SHIPSTATE_SUNK
                    || ship->state == SHIPSTATE_DISENGAGED)
                    continue;
                ship->SelectLOD();
                ship->GetCurrentLOD()->Update();
                if (!accelerating)
                    ship->UpdateModel(slotTime[currentSlot], ship->speed);
            }
        }
    }

    // 10. Collisions.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* ship = ships[side][i];
            if (!ship || !ship->inUse)
                continue;
            if (ship->collisionTimer >= 0.0f) {
                ship->collisionTimer -= dt;
                if (ship->collisionTimer < 0.0f)
                    ship->DetachAfterCollision();
                PartModel* model = ship->GetCurrentLOD();
                if (model && model->PartCount() > 0) {
                    model->SetPartYaw(0, model->PartYaw(0) + dt * ship->recoilTurnRate);
                    Vec3 p = model->RootPosition();
                    p.x += dt * ship->recoilDrift[0];
                    p.z += dt * ship->recoilDrift[2];
                    model->SetRootPosition(p);
                }
                ship->recoilTurnRate = DecayTowardZero(ship->recoilTurnRate, 10.0f * dt);
                ship->recoilDrift[0] = DecayTowardZero(ship->recoilDrift[0], 25.0f * dt);
                ship->recoilDrift[2] = DecayTowardZero(ship->recoilDrift[2], 25.0f * dt);
            }
            ship->timeSinceCollision += dt;
            ship->CheckCollisions();
            if (ship->state == SHIPSTATE_SINKING) {
                ship->SelectLOD();
                ship->GetCurrentLOD()->Update();
            }
        }
    }

    // 11. Multiplayer: a player with no ship left to command leaves the battle.
    if (multiplayerSession) {
        bool selectable = false;
        for (int i = 0; i < shipCount[playerSide] && i < kShipsPerSide; ++i) {
            Ship* s = ships[playerSide][i];
            if (s && s->controller == 0 && (s->state == SHIPSTATE_NORMAL || s->state == SHIPSTATE_SINKING))
                selectable = true;
        }
        if (!selectable && Host().Redirect() != 5) {
            World().battleOver = 1;
            platform::DebugOutput("Multiplayer: Game Over due to no selectable ship!\n");
        }
    }

    // 13. Paused: nothing more.
    if (paused)
        return true;

    // 14. End of battle.
    if (CheckEndOfBattle()) {
        if (World().EndGameCounter >= 0.0f) {
            World().EndGameCounter -= dt;
        } else if (!multiplayerSession) {
            World().battleOver = 1;
            platform::DebugOutput("Game over due to EndGameCounter timeout.\n");
        }
        return true;
    }

    // 15. Shells in flight.
    ShellTable::Update(dt);
    // 16. Star-shell bursts burn down.
    for (StarShellBurst& burst : starShellBursts) {
        if (burst.burnTime > 0.0f) {
            burst.burnTime -= dt;
            if (burst.burnTime < 0.0f)
                burst.burnTime = 0.0f;
        }
    }
    // 17. Spotting and torpedo hits for the current slot.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* ship = ships[side][i];
            if (i % slotCount == currentSlot && ship && ship->inUse)
                ship->UpdateSpotting(slotTime[currentSlot]);
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* ship = ships[side][i];
            if (i % slotCount == currentSlot && ship && ship->inUse)
                ship->UpdateTorpedoHits();
        }
    }
    // 18. Detection levels.
    UpdateDetectionLevels();
    // 19. Next slot.
    slotTime[currentSlot] = 0.0f;
    currentSlot += 1;
    if (currentSlot >= slotCount)
        currentSlot = 0;
    stepCount += 1;
    return true;
}

bool GameWorld::CheckEndOfBattle()
{
    if (elapsedMinutes > gameLength) {
        if (extensionUsed == 1.0f)
            return true;
        int r = RandomNumber() % 3;
        if (r == 0)
            return true;
        extensionUsed = 1.0f;
        gameLength += r == 1 ? 15.0f : 30.0f;
    }
    for (int side = 0; side < 2; ++side) {
        bool active = false;
        for (int i = 0; i < shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* s = ships[side][i];
            if (s && s->state == SHIPSTATE_NORMAL)
                active = true;
        }
        if (!active)
            return true;
    }
    if (accelerating)
        return false;
    if (World().singleDivisionMode) {
        for (int i = 0; i < shipCount[playerSide] && i < kShipsPerSide; ++i) {
            Ship* s = ships[playerSide][i];
            if (s && s->division == World().playerDivision && s->state == SHIPSTATE_NORMAL)
                return false;
        }
        World().AccelerateEnd();
        return false;
    }
    return false;
}
