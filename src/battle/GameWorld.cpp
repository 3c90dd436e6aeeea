/*
 * Advances a battle one step at a time and tells when it is decided. Update is the entry point: it
 * hands the world and the step's time to the helpers here, which change the world's own fields and
 * the shared tables of divisions and turn plots. Divisions are updated on every step, while the
 * heavier ship work is dealt out over frame slots; slotTime gathers what a slot has missed until
 * AdvanceSlot clears it. The order of calls matters, since later helpers read the slot, plots and
 * ship states left by earlier ones. A pause holds the clock and the slots.
 */
#include "battle/GameWorld.h"

#include "base/Utilities.h"
#include "battle/BattleCamera.h"
#include "battle/BattleHost.h"
#include "battle/CampaignCalls.h"
#include "battle/Replay.h"
#include "battle/SavedGame.h"
#include "battle/ServiceStandIns.h"
#include "divisions/Division.h"
#include "divisions/DivisionAI.h"
#include "divisions/TurnPlots.h"
#include "platform/Log.h"
#include "scene/PATHPLOTTER.h"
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

GameWorld::GameWorld()
{
    InstallEffectHooks();
}

// Takes the world out of its role as battle context, through which ships and divisions reach it,
// so that they are not left with a pointer to a destroyed object.
GameWorld::~GameWorld()
{
    ClearBattleContext(this);
}

bool GameWorld::LoadDataTables()
{
    // All three loaders run even when one fails, so the tables that did load stay usable and only
    // the result tells of the failure. An empty table counts as a failure too.
    shipClassCount = LoadShipDataTable(shipClasses);
    torpedoTypeCount = LoadTorpedoTable(torpedoTypes);
    gunCount = LoadGunTable(guns);
    bool ok = shipClassCount > 0 && torpedoTypeCount > 0 && gunCount > 0;
    // A negative count becomes 0, so that code looping over a table does nothing instead of
    // meeting a negative bound.
    if (shipClassCount < 0)
        shipClassCount = 0;
    if (torpedoTypeCount < 0)
        torpedoTypeCount = 0;
    if (gunCount < 0)
        gunCount = 0;
    return ok;
}

// More ships give more slots and so fewer ships per step: 16 ships give 5 slots, while 8 or fewer
// give 1, which serves every ship on each step. The result must stay between 1 and kFrameSlots,
// because the slot count is a divisor in the slot tests and bounds the index into slotTime.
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

// RunOncePerSecond calls this, so the hold-offs are counted in seconds of the battle clock. They
// stop at 0 and do not go negative.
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

// Moves the value toward zero without crossing it: 3 with an amount of 5 gives 0, and -3 with 1
// gives -2. Without the stop a recoil would swing back and forth around zero instead of dying
// away. The amount must not be negative.
float DecayTowardZero(float value, float amount)
{
    if (value > 0.0f)
        return value - amount < 0.0f ? 0.0f : value - amount;
    if (value < 0.0f)
        return value + amount > 0.0f ? 0.0f : value + amount;
    return value;
}

void Autosave(GameWorld& w, float dt)
{
    w.autosaveTimer += dt;
    // The interval is in minutes and the timer in seconds, so an interval of 15 saves once the
    // timer passes 900. An interval of 0 or less turns saving off, but the timer keeps growing, so
    // an interval set later can bring a save at once.
    if (w.autosaveInterval > 0 && w.autosaveTimer > 60.0f * w.autosaveInterval) {
        // Cleared before the test for acceleration: a save that falls due while accelerating is
        // dropped, not postponed, and the next comes a full interval later.
        w.autosaveTimer = 0.0f;
        if (!w.accelerating) {
            if (World().campaignBattle)
                SaveCampaignFromBattle("autosave");
            else
                SaveGame("autosave", "Autosave");
        }
    }
}

// Keeps the player's selection on a ship in normal state. A lost selection passes to a ship of the
// same division, then, unless singleDivisionMode is set, to any ship of the side. With none found
// the battle is sent to its end.
void SelectFirstNormal(GameWorld& w)
{
    Ship* selected = w.GetShip(w.playerSide, w.selectedShip);
    if (selected && selected->state == SHIPSTATE_NORMAL)
        return;
    if (selected) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* s = w.ships[w.playerSide][i];
            // The lost ship may no longer be in the division it started in, so its
            // originalDivision is compared with the candidate's present one.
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

void SetLodDistances(GameWorld& w, float nearDistance, float middleDistance, float farDistance)
{
    w.lodNearDistance = nearDistance;
    w.lodMiddleDistance = middleDistance;
    w.lodFarDistance = farDistance;
}

// Shorter at night, and shorter again while the frame rate is low.
void ChooseLodDistances(GameWorld& w)
{
    // Both branches set the full distances afresh on each step, so the divisions below do not pile
    // up from one step to the next.
    if (w.isNight == 1)
        SetLodDistances(w, 150.0f, 750.0f, 2000.0f);
    else
        SetLodDistances(w, 300.0f, 1500.0f, 4000.0f);
    float rate = 0.0f;
    if (Host().MeasuredFrameRate(rate)) {
        float divisor = 1.0f;
        // The negated test also catches a rate that is not a number, which then gets the strongest
        // cut. By day a rate of 7 gives the divisor 2 and so distances of 150, 750 and 2000.
        if (!(rate >= 1.0f))
            divisor = 10.0f;
        else if (rate < 5.0f)
            divisor = 5.0f;
        else if (rate < 10.0f)
            divisor = 2.0f;
        w.lodNearDistance /= divisor;
        w.lodMiddleDistance /= divisor;
        w.lodFarDistance /= divisor;
    }
}

void UpdateEffects(float dt)
{
    UpdateSplashes(dt);
    UpdateTracers(dt);
    UpdateFlares(dt);
    UpdateHitExplosions(dt);
    Spread::UpdateAll(dt);
    SMOKESCREEN::UpdateAll(dt);
}

void RecordReplaySnapshot(GameWorld& w)
{
    // Steps at 12.1 and 12.6 seconds share one snapshot. Testing for a difference, not an
    // increase, keeps this working when the clock goes from 59 back to 0.
    if (static_cast<int>(w.seconds) != lastSnapshotSecond) {
        w.RecordReplayEvent(0, nullptr, nullptr);
        lastSnapshotSecond = static_cast<int>(w.seconds);
    }
}

// Line of sight is refreshed at seconds 7, 17 ... 57 of each minute.
void RunOncePerSecond(GameWorld& w, int second)
{
    w.UpdateShipsEachSecond();
    // Marks this second as served; otherwise the caller would find the seconds different again and
    // repeat this work on its next step.
    w.lastSecond = w.seconds;
    w.CountDownShipTimers();
    if ((second + 3) % 10 == 0)
        UpdateLineOfSight();
}

// A new minute starts at 0 seconds: what runs past 60 is dropped.
void AdvanceClock(GameWorld& w, float dt)
{
    w.seconds += dt;
    // Catches an hour of 24 or more that was set outside this function; the rollover below handles
    // its own.
    if (w.hours >= 24)
        w.hours = 0;
    if (w.seconds >= 60.0f) {
        w.seconds = 0.0f;
        w.minutes += 1;
        // Unlike minutes, this does not wrap at 60; CheckEndOfBattle compares it with gameLength.
        w.elapsedMinutes += 1.0f;
        if (w.minutes >= 60) {
            w.minutes = 0;
            w.hours += 1;
            if (w.hours >= 24)
                w.hours = 0;
        }
    }
}

void UpdateEffectsAndClock(GameWorld& w, float dt)
{
    // The early return also holds back the replay snapshots and the once-per-second work, since no
    // battle time passes.
    if (w.paused) {
        Spread::UpdateAll(0.0f);
        SetLodDistances(w, 150.0f, 750.0f, 2000.0f);
        return;
    }
    ChooseLodDistances(w);
    // Both are read before the clock moves, so a second that begins in this step is served in the
    // next one. If the clock goes from 3.98 to 4.01 here, RunOncePerSecond gets 4 on the following
    // step.
    int s = static_cast<int>(w.seconds);
    int l = static_cast<int>(w.lastSecond);
    UpdateEffects(dt);
    RecordReplaySnapshot(w);
    if (s != l)
        RunOncePerSecond(w, s);
    AdvanceClock(w, dt);
}

// Once after each load, which makes the wanted and applied levels differ.
void ApplySkyLight(GameWorld& w)
{
    // While the map is shown or the battle accelerates, the two levels simply stay different, so
    // the light is set on the first step after that instead of being missed.
    if (w.accelerating || w.mapShown || w.skyLevelWanted == w.skyLevelApplied)
        return;
    // Whatever wanted level brought the call here is replaced by one from the sea state: 4 gives 1
    // and 8 gives 3. Storing it as the applied level below stops the work from repeating.
    if (w.seaState <= 2)
        w.skyLevelWanted = 0;
    else if (w.seaState <= 5)
        w.skyLevelWanted = 1;
    else if (w.seaState <= 7)
        w.skyLevelWanted = 2;
    else
        w.skyLevelWanted = 3;
    SCENE* scene = GetScene();
    scene->SetSunTimes(w.sunriseHour, w.sunriseMinute, w.sunsetHour, w.sunsetMinute);
    scene->SetTimeOfDay(w.hours, w.minutes, w.ocean, w.sky, w.sunLight, w.ambientLight, w.moon, w.skyLevelWanted);
    w.skyLevelApplied = w.skyLevelWanted;
}

// The ribbons of the turn plots in the 3D view; last step's go first, so none outlives its step.
void MakePathPlotters(GameWorld& w)
{
    DestroyAllPathPlotters();
    if (w.mapShown || w.accelerating || !Services().viewport)
        return;
    PATHPLOTTER::PathPoint points[kMaxTurnPlotPoints];
    for (int i = 0; i < turnPlotCount && i < kMaxTurnPlots; ++i) {
        const TurnPlot& plot = turnPlots[i];
        // The magnitude of pointCount is the number of points, so -5 means five; the sign goes on
        // to the plotter unchanged. A single point makes no ribbon, and a count beyond the local
        // array is skipped before anything is copied.
        const int n = plot.pointCount < 0 ? -plot.pointCount : plot.pointCount;
        if (n <= 1 || n > kMaxTurnPlotPoints)
            continue;
        for (int k = 0; k < n; ++k)
            points[k] = { plot.points[k].x, plot.points[k].z, plot.points[k].heading };
        auto* plotter = new PATHPLOTTER();
        plotter->Update(points, plot.pointCount);
    }
}

void GatherSlotTimeAndRunAI(GameWorld& w, float dt)
{
    // Every slot gains the step's time, but only the current one is spent. With 3 slots and steps
    // of 0.02, a ship is served on every third step with 0.06, so it loses no time by waiting.
    for (float& t : w.slotTime)
        t += dt;
    UpdateDivisionAI(dt);
}

// Fire groups 0 main, 1 secondary, 2 searchlights, 3 star shells, under the lead ship's division control.
void DistributeDivisionFire(GameWorld& w, int side, DIVISION_C& division)
{
    // Member 0 decides for the whole division. Without such a ship the loop condition fails at
    // once and no fire is distributed.
    Ship* lead = w.GetShip(side, division.GetMemberShipIndex(0));
    for (int g = 0; g < 4 && lead; ++g) {
        // Searchlights and star shells share one control setting but have separate target modes.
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

void UpdateDivisions(GameWorld& w, float dt)
{
    for (int side = 0; side < 2; ++side) {
        for (int d = 0; d < kDivisionsPerSide; ++d) {
            DIVISION_C& division = divisions[side][d];
            // Turn plots are made during a pause too, and Update still runs with zero time; only
            // the distribution of fire waits. All of this comes before UpdateShips, so the
            // batteries work after the distribution of the same step.
            division.CreateTurnPlots();
            if (!w.paused && division.GetShipCount() > 0)
                DistributeDivisionFire(w, side, division);
            division.Update(w.paused ? 0.0f : dt);
        }
    }
}

// While paused the batteries still take targets and orders, with no time passing.
void AimPaused(Ship& ship)
{
    ship.UpdateMainTargets();
    ship.UpdateMainBattery(0.0f);
    ship.UpdateSecondaryTargets();
    ship.UpdateSecondaryBattery(0.0f);
    ship.UpdateCloseRangeFire(0.0f);
    ship.UpdateTorpedoMounts(0.0f);
    ship.CheckDisengage();
}

// The ship's work on its frame slot, with the time gathered for the slot.
void UpdateShipInSlot(const GameWorld& w, Ship& ship, float t)
{
    ship.CheckStatus(t);
    ship.UpdateSearchlights(t);
    ship.UpdateIlluminationTargets(t);
    ship.AssignStarShellGuns();
    ship.UpdateMainTargets();
    ship.UpdateMainBattery(t);
    ship.UpdateSecondaryTargets();
    ship.UpdateSecondaryBattery(t);
    ship.UpdateCloseRangeFire(t);
    ship.UpdateTorpedoMounts(t);
    ship.CheckDisengage();
    // Aiming and firing above run at any speed, while sinking, smoke, wake and fire effects are
    // left out of an accelerated battle.
    if (!w.accelerating) {
        ship.UpdateSinking(t, w.ocean);
        ship.UpdateFunnelSmoke(t);
        ship.UpdateSmokeScreen(t);
        ship.UpdateWake(t);
        ship.UpdateFireEffects(t);
        ship.UpdateDamageSmoke(t);
    }
    ship.UpdateVisibilityFlags(t);
}

void UpdateShips(GameWorld& w)
{
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* ship = w.ships[side][i];
            if (!ship || !ship->inUse)
                continue;
            // Set on every step, not only on the ship's slot, so visibility does not wait for a
            // turn. Sunk and disengaged ships are then hidden whatever the player's sighting level
            // says.
            ship->visible = w.visibleToPlayer[side][i] != 0 ? 1 : 0;
            if (ship->state == SHIPSTATE_SUNK || ship->state == SHIPSTATE_DISENGAGED) {
                ship->visible = 0;
                continue;
            }
            // A pause serves all ships at once, as no slot time is spent. Otherwise, with 3 slots
            // and slot 1 current, ships 1, 4, 7 and so on have their turn.
            if (w.paused)
                AimPaused(*ship);
            else if (i % w.slotCount == w.currentSlot)
                UpdateShipInSlot(w, *ship, w.slotTime[w.currentSlot]);
        }
    }
}

void UpdateMemberModels(GameWorld& w)
{
    for (int side = 0; side < 2; ++side) {
        for (int d = 0; d < kDivisionsPerSide; ++d) {
            const DIVISION_C& division = divisions[side][d];
            for (int m = 0; m < division.GetShipCount() && m < kMaxDivisionShips; ++m) {
                Ship* ship = w.GetShip(side, division.GetMemberShipIndex(m));
                // Sinking ships are left out because UpdateCollisions updates their models, going
                // by the ship table and not by division; handling them here too would update them
                // twice.
                if (!ship || !ship->inUse || ship->state == SHIPSTATE_SINKING || ship->state == SHIPSTATE_SUNK
                    || ship->state == SHIPSTATE_DISENGAGED)
                    continue;
                ship->SelectLOD();
                ship->GetCurrentLOD()->Update();
                if (!w.accelerating)
                    ship->UpdateModel(w.slotTime[w.currentSlot], ship->speed);
            }
        }
    }
}

// After a collision the ship turns and drifts by its recoil, which dies away.
void RecoilAfterCollision(Ship& ship, float dt)
{
    // A timer of zero or more marks a recoil in progress. The step that takes it below zero calls
    // DetachAfterCollision.
    ship.collisionTimer -= dt;
    if (ship.collisionTimer < 0.0f)
        ship.DetachAfterCollision();
    PartModel* model = ship.GetCurrentLOD();
    if (model && model->PartCount() > 0) {
        // The model moves by the present rates, which are reduced only afterwards. A turn rate of
        // 20 loses 10 per second and is spent after two; drift loses 25 per second and acts on x
        // and z alone, so the height stays.
        model->SetPartYaw(0, model->PartYaw(0) + dt * ship.recoilTurnRate);
        Vec3 p = model->RootPosition();
        p.x += dt * ship.recoilDrift[0];
        p.z += dt * ship.recoilDrift[2];
        model->SetRootPosition(p);
    }
    ship.recoilTurnRate = DecayTowardZero(ship.recoilTurnRate, 10.0f * dt);
    ship.recoilDrift[0] = DecayTowardZero(ship.recoilDrift[0], 25.0f * dt);
    ship.recoilDrift[2] = DecayTowardZero(ship.recoilDrift[2], 25.0f * dt);
}

void UpdateCollisions(GameWorld& w, float dt)
{
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            Ship* ship = w.ships[side][i];
            if (!ship || !ship->inUse)
                continue;
            if (ship->collisionTimer >= 0.0f)
                RecoilAfterCollision(*ship, dt);
            // Raised before CheckCollisions, so that the check finds this step's time already
            // included.
            ship->timeSinceCollision += dt;
            ship->CheckCollisions();
            if (ship->state == SHIPSTATE_SINKING) {
                ship->SelectLOD();
                ship->GetCurrentLOD()->Update();
            }
        }
    }
}

void EndBattleWithoutSelectableShip(GameWorld& w)
{
    // A sinking ship still counts as selectable, so its player stays in the battle until it is
    // gone. The session is used below without a test; Update calls this only when there is one.
    bool selectable = false;
    for (int i = 0; i < w.shipCount[w.playerSide] && i < kShipsPerSide; ++i) {
        Ship* s = w.ships[w.playerSide][i];
        if (s && s->controller == 0 && (s->state == SHIPSTATE_NORMAL || s->state == SHIPSTATE_SINKING))
            selectable = true;
    }
    if (!selectable && Host().Redirect() != 5 && !multiplayerSession->WaitingForOtherSide()) {
        World().battleOver = 1;
        platform::DebugOutput("Multiplayer: Game Over due to no selectable ship!\n");
    }
}

// The battle is decided: the end waits for the counter to run out, then ends a single-player battle.
void CountDownToBattleOver(float dt)
{
    // The end comes one call after the counter runs out: 0.01 less a step of 0.02 leaves -0.01,
    // and the next call sets battleOver. In a multiplayer battle nothing is set here.
    if (World().EndGameCounter >= 0.0f) {
        World().EndGameCounter -= dt;
    } else if (!multiplayerSession) {
        World().battleOver = 1;
        platform::DebugOutput("Game over due to EndGameCounter timeout.\n");
    }
}

void BurnDownStarShells(GameWorld& w, float dt)
{
    for (StarShellBurst& burst : w.starShellBursts) {
        if (burst.burnTime > 0.0f) {
            burst.burnTime -= dt;
            if (burst.burnTime < 0.0f)
                burst.burnTime = 0.0f;
        }
    }
}

// Every spotting of the slot's ships runs before any of their torpedo hits.
void UpdateSpottingAndTorpedoHits(GameWorld& w)
{
    // Merging the two passes would let torpedo hits for side 0 come before the ships of side 1 had
    // done their spotting.
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* ship = w.ships[side][i];
            if (i % w.slotCount == w.currentSlot && ship && ship->inUse)
                ship->UpdateSpotting(w.slotTime[w.currentSlot]);
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* ship = w.ships[side][i];
            if (i % w.slotCount == w.currentSlot && ship && ship->inUse)
                ship->UpdateTorpedoHits();
        }
    }
}

void AdvanceSlot(GameWorld& w)
{
    // Clears only the slot just served, so this must follow the last reader of its time,
    // UpdateSpottingAndTorpedoHits. The test with >= also brings back a current slot left beyond a
    // lowered slotCount.
    w.slotTime[w.currentSlot] = 0.0f;
    w.currentSlot += 1;
    if (w.currentSlot >= w.slotCount)
        w.currentSlot = 0;
    w.stepCount += 1;
}

} // namespace

namespace {

void HandTurnPlotsToCamera()
{
    for (int i = 0; i < turnPlotCount && i < kMaxTurnPlots; ++i) {
        const TurnPlot& plot = turnPlots[i];
        // Counts from -1 to 1 hold at most one point, which is no track to follow.
        if (plot.pointCount >= -1 && plot.pointCount <= 1)
            continue;
        Vec3 points[kMaxTurnPlotPoints];
        int n = plot.pointCount < 0 ? -plot.pointCount : plot.pointCount;
        if (n > kMaxTurnPlotPoints)
            n = kMaxTurnPlotPoints;
        for (int k = 0; k < n; ++k)
            points[k] = Vec3 { plot.points[k].x, 0.0f, plot.points[k].z };
        GetCamera()->FollowNavigationPlot(points, plot.pointCount, plot.ship);
    }
}

} // namespace

// Several steps feed later ones: the selection is settled first, slot time is gathered before the
// ships spend it, and the divisions make their turn plots before ribbons and camera use them.
bool GameWorld::Update(float dt)
{
    // 1. Autosave (single player only).
    if (!multiplayerSession)
        Autosave(*this, dt);
    // 2. Ocean grid.
    UpdateOceanGrid(dt, paused != 0, seaState);
    // 3. Selected ship.
    SelectFirstNormal(*this);
    // 4. Effects and clock.
    UpdateEffectsAndClock(*this, dt);
    // 5. Sky light.
    ApplySkyLight(*this);
    // 6. Frame-slot time and the division AI.
    if (!paused)
        GatherSlotTimeAndRunAI(*this, dt);
    // 7. Divisions.
    UpdateDivisions(*this, dt);
    // 8. Ships, spread over the frame slots.
    UpdateShips(*this);
    // 9. Models of the division members.
    UpdateMemberModels(*this);
    // 10. Collisions.
    UpdateCollisions(*this, dt);
    // 11. Multiplayer: a player with no ship left to command leaves the battle.
    if (multiplayerSession) {
        EndBattleWithoutSelectableShip(*this);
        // The network work: ticks, senders and the receive loop.
        multiplayerSession->StepBattle(dt);
    }
    // 12. The turn plots' ribbons; the plotted tracks go to the camera, which may follow the one
    // being plotted.
    MakePathPlotters(*this);
    if (!accelerating && !mapShown)
        HandTurnPlotsToCamera();
    // 13. Paused: nothing more.
    if (paused)
        return true;
    // 14. End of battle.
    if (CheckEndOfBattle()) {
        // Returning here leaves shells, star shells, spotting and detection levels as they stand
        // while the counter runs.
        CountDownToBattleOver(dt);
        return true;
    }
    // 15. Shells in flight.
    ShellTable::Update(dt);
    // 16. Star-shell bursts burn down.
    BurnDownStarShells(*this, dt);
    // 17. Spotting and torpedo hits for the current slot.
    UpdateSpottingAndTorpedoHits(*this);
    // 18. Detection levels.
    UpdateDetectionLevels();
    // 19. Next slot.
    AdvanceSlot(*this);
    return true;
}

// More than a query: it can draw a random number, lengthen the battle or start the run to the end,
// so an extra call in a step can change the outcome.
bool GameWorld::CheckEndOfBattle()
{
    if (elapsedMinutes > gameLength) {
        if (extensionUsed == 1.0f)
            return true;
        // With a gameLength of 60, a roll of 1 makes it 75 and a roll of 2 makes it 90.
        // extensionUsed allows one extension; the next overrun reports the end without a roll.
        int r = RandomNumber() % 3;
        if (r == 0)
            return true;
        extensionUsed = 1.0f;
        gameLength += r == 1 ? 15.0f : 30.0f;
    }
    for (int side = 0; side < 2; ++side) {
        // Only ships in normal state keep a side active, so a side whose last ships are sinking,
        // or that has no ships, ends the battle.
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
    // Losing the player's division does not decide the battle: the rest is run on by AccelerateEnd
    // and the result stays false. The return for acceleration above keeps this from being asked
    // again during that run.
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
