/*
 * Takes one battle from its loaded state through to teardown, working on the shared state in
 * World(). SetUpBattle runs first, once the ships are loaded, and reads freshlyLoaded to tell a
 * new scenario from a resumed game. StepBattleFrame then turns each frame's time into a simulation
 * step. FinishBattle settles the losses, passes them to the campaign and shows the scores, and
 * only after that calls EndBattle to reset the world.
 */
#include "battle/BattleRunner.h"

#include "base/Units.h"
#include "base/Utilities.h"
#include "battle/BattleHost.h"
#include "battle/CampaignCalls.h"
#include "battle/GameWorld.h"
#include "battle/MapView.h"
#include "battle/SavedGame.h"
#include "battle/ServiceStandIns.h"
#include "battle/VictoryPoints.h"
#include "divisions/Division.h"
#include "divisions/DivisionAI.h"
#include "scene/PATHPLOTTER.h"
#include "ships/MessageQueue.h"

#include <cstdio>

namespace {
// Kept from frame to frame because SpeedFactor takes the previous factor along with the speed
// setting.
float speedFactor = 1.0f;
// Rest bearing of each main-turret slot in a freshly loaded battle.
const float kRestBearings[kMainTurretSlots]
    = { 0, 0, 0, 0, 0, 0, 0, 180, 180, 0, 0, 270, 180, 180, 90, 180, 180, 180, 180, 180 };
} // namespace

// Needs the ships, the divisions and freshlyLoaded in place beforehand. The flag is read at
// several steps and cleared near the end, so a new step that depends on it must come before that.
void SetUpBattle()
{
    GameWorld& w = World();
    // The ticker is the battle screen's; it empties it when the screen opens.
    w.autosaveTimer = 0.0f;
    w.multiplayer = multiplayerSession ? 1 : 0;
    divisionAIDecisionPosition = -1;
    w.playerFlags[0] = 1;
    w.playerFlags[1] = 0;
    w.paused = 1;
    Host().OpenBattleScreen(w.freshlyLoaded != 0);
    w.mapShown = 0;
    w.battleOver = 0;
    w.bEnemyShipSighted[0] = w.bEnemyShipSighted[1] = 0;
    if (w.IsNight() && w.sky)
        w.sky->ShowClouds(false);
    // The selection starts on the guide of the player's division. The remainder keeps the division
    // number inside the table, and a negative guide number falls back to ship 0.
    if (!multiplayerSession) {
        const DIVISION_C& own = divisions[w.playerSide][World().playerDivision % kDivisionsPerSide];
        w.selectedShip = own.guideShip >= 0 ? own.guideShip : 0;
    }
    if (ReadOptionsFile())
        ApplyOptions();

    // A first spotting pass with no time elapsed, so that sightings exist before the first frame.
    // The flag is up for this pass only, and detection levels follow once both sides have been
    // through it.
    w.initialSpotting = 1;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            if (Ship* s = w.ships[side][i])
                s->UpdateSpotting(0.0f);
        }
    }
    w.initialSpotting = 0;
    w.UpdateDetectionLevels();

    int counted = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            Ship* s = w.ships[side][i];
            if (!s)
                continue;
            ++counted;
            if (w.freshlyLoaded) {
                // Divisions 0 to 3 take their own texture and higher numbers wrap round, so
                // division 6 shares the texture of division 2.
                int division = s->division >= 0 && s->division < 4 ? s->division : s->division % 4;
                s->SetTextureVariant(World().divisionTextures[division]);
                for (int t = 0; t < kMainTurretSlots; ++t) {
                    Turret& turret = s->mainTurrets[t];
                    if (!turret.present)
                        continue;
                    turret.training = kRestBearings[t];
                    // The bearing is stored even when the model has no matching part; the range
                    // check only guards the turn of the visible part.
                    if (turret.part >= 0 && turret.part < s->lods[0]->PartCount())
                        s->lods[0]->SetPartYaw(turret.part, kRestBearings[t]);
                }
            } else {
                s->SetTextureVariant(s->textureVariant);
                // A loaded game's turrets point where they pointed when it was saved.
                for (int t = 0; t < kMainTurretSlots; ++t) {
                    Turret& turret = s->mainTurrets[t];
                    // The side and index tests keep the lookup inside the table of saved bearings.
                    if (!turret.present || side > 1 || i >= kShipsPerSide)
                        continue;
                    turret.training = savedTurretBearings[side][i][t];
                    if (turret.part >= 0 && turret.part < s->lods[0]->PartCount())
                        s->lods[0]->SetPartYaw(turret.part, turret.training);
                }
            }
        }
    }
    // Only ships that exist were counted, so empty places in the tables do not add slots.
    w.slotCount = SlotCountForShips(counted);
    Init_Ship_List();
    // In single-division mode the whole side goes to the AI first, then the player's own division
    // is taken back. A resumed game skips this and keeps the control flags it already has.
    if (!multiplayerSession && w.freshlyLoaded && World().singleDivisionMode) {
        for (DIVISION_C& d : divisions[w.playerSide])
            d.SetAIControlled(true);
        divisions[w.playerSide][World().playerDivision % kDivisionsPerSide].SetAIControlled(false);
    }
    World().gameSpeed = 0;
    w.accelerating = 0;
    World().userEndedGame = 0;
    // A resumed single-player game keeps its AI state. This test has to run before the flag is
    // cleared below.
    if (w.freshlyLoaded || multiplayerSession)
        InitDivisionAI();
    w.freshlyLoaded = 0;
    World().EndGameCounter = 30.0f;
}

// With a factor of 4, a frame of 0.02 s advances the battle by 0.08 s. While running to the end
// the frame time is ignored, but the factor is still updated.
float StepBattleFrame(float frameTime)
{
    GameWorld& w = World();
    speedFactor = SpeedFactor(w.gameSpeed, speedFactor);
    float step = w.accelerating ? 3.0f : frameTime * speedFactor;
    w.Update(step);
    return step;
}

// The order matters: the resolution, the campaign record and the victory totals all read the
// ships, so the world is reset only after them.
void FinishBattle(bool quitting)
{
    GameWorld& w = World();
    w.accelerating = 0;
    if (w.mapShown)
        FreeMap();
    // These objects are only taken out of the scene, not deleted. ResetBattle adds them again when
    // it runs for a load.
    auto* scene = GetScene();
    scene->RemoveObject(w.sky);
    scene->RemoveObject(w.ocean);
    scene->RemoveObject(w.sunLight);
    scene->RemoveObject(w.ambientLight);
    // When the player ended the game, every ship of the player's side still in use counts as sunk.
    // Doing this first makes the resolution below pass over them.
    if (World().userEndedGame) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* s = w.ships[w.playerSide][i];
            if (s && s->inUse)
                s->state = SHIPSTATE_SUNK;
        }
    }
    if (!multiplayerSession)
        ResolveDamagedShips();
    RecordCampaignBattleDamage();
    if (!quitting) {
        ComputeVictoryTotals();
        Host().ShowVictoryScreens();
    }
    w.selectedShip = 0;
    EndBattle();
    Host().CloseBattleScreen();
}

void ResolveDamagedShips()
{
    GameWorld& w = World();
    // A ship still sinking at the end is lost. This pass comes first so that the second one skips
    // such ships; both leave ships with controller 2 alone.
    for (int side = 0; side < 2; ++side) {
        for (Ship* s : w.ships[side]) {
            if (s && s->inUse && s->controller != 2 && s->state == SHIPSTATE_SINKING)
                s->state = SHIPSTATE_SUNK;
        }
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            World().lostToFire[side][i] = 0;
            World().lostOnWithdrawal[side][i] = 0;
            World().damagedOnWithdrawal[side][i] = 0;
            Ship* s = w.ships[side][i];
            if (!s || !s->inUse || s->controller == 2 || s->state == SHIPSTATE_SUNK)
                continue;
            // The fire count comes from the scenario file too; its square must not overflow.
            long long f = s->fireCount;
            // The square of the fire count is the percentage chance of loss. Three fires give 9
            // percent, and a survivor then loses 9 times 0 to 9 points of structure, at most 81;
            // ten fires or more are always fatal.
            long long q = f * f;
            if (q > 0) {
                int r = RandomNumber() % 100;
                if (r < q) {
                    s->structure = 0.0f;
                    s->state = SHIPSTATE_SUNK;
                    World().lostToFire[side][i] = 1;
                    continue;
                }
                s->structure -= static_cast<float>(q * (RandomNumber() % 10));
                if (s->structure <= 0.0f) {
                    s->structure = 0.0f;
                    s->state = SHIPSTATE_SUNK;
                    World().lostToFire[side][i] = 1;
                    continue;
                }
            }
            s->fireCount = 0;
            int air = w.airSuperiority;
            // Air value 2 spares both sides the withdrawal roll, 5 spares side 1 and 3 spares side
            // 0.
            if (air == 2 || (air == 5 && side == 1) || (air == 3 && side == 0))
                continue;
            // The sea state is zeroed for this one call so that the ship is judged by its
            // calm-water speed, and must be put back at once because it belongs to the whole
            // battle.
            int savedSea = w.seaState;
            w.seaState = 0;
            int knots = static_cast<int>(s->GetMaxSpeed(nullptr, true) * kMsToKnots);
            w.seaState = savedSea;
            int bonus;
            if (knots <= 0)
                bonus = -60;
            else if (knots < 10)
                bonus = -40;
            else if (knots < 15)
                bonus = -20;
            else if (knots < 20)
                bonus = 0;
            else if (knots < 25)
                bonus = 10;
            else if (knots < 30)
                bonus = 20;
            else
                bonus = 40;
            if (side == 0 && w.battleType == 2 && bonus > 0)
                bonus = 0;
            // Added after the cap above, so these 20 points count even for a side whose speed
            // bonus was taken away.
            if (air == 4)
                bonus += 20;
            // A total of 40 or more escapes. At 22 knots the bonus is 10, so rolls of 0 to 29 are
            // hit, 30 percent. At -60 no roll escapes, and at 40 every roll does.
            if (bonus + RandomNumber() % 100 >= 40)
                continue;
            const ShipClassData& cls = s->ClassData();
            // The loss is 30 to 79 percent of the class's full points, not of what the ship has
            // left, so a ship already damaged can easily go under. For 250 points and a roll of 20
            // it is 250 * 50 / 100 = 125.
            s->structure -= static_cast<float>(static_cast<int>(cls.hitPoints) * (30 + RandomNumber() % 50) / 100);
            if (s->structure <= 0.0f) {
                s->structure = 0.0f;
                s->state = SHIPSTATE_SUNK;
                World().lostOnWithdrawal[side][i] = 1;
                continue;
            }
            // Set before flotation is tested, so a ship that then founders carries both the
            // damaged and the lost mark.
            World().damagedOnWithdrawal[side][i] = 1;
            s->flotation -= static_cast<float>(static_cast<int>(cls.floatPoints) * (30 + RandomNumber() % 50) / 100);
            if (s->flotation <= 0.0f) {
                s->flotation = 0.0f;
                s->state = SHIPSTATE_SUNK;
                World().lostOnWithdrawal[side][i] = 1;
            }
        }
    }
}

void EndBattle()
{
    // The ocean grid belongs to the battle screen; a load into a running battle keeps it.
    DestroyOceanGrid();
    DestroyAllPathPlotters();
    World().ResetBattle(ShipSlots::Freed);
}
