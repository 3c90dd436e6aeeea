// Keeps the shown model and the effects hanging on it in step with the ship:
// ensign, bow wave, knocked-out turrets, the aim of turrets and barrels, fire
// and engine sounds, funnel smoke, the smoke screen, the wake, black smoke and
// fires at the damage locations. Only the smoke screen is simulation state
// (it blocks the line of sight); everything else is for the eye and draws no
// random numbers.

#include "base/Units.h"
#include "engine/Sounds.h"
#include "ships/BattleContext.h"
#include "ships/Ship.h"

#include <cmath>

namespace {

bool ValidPart(const Ship& s, int part)
{
    return s.lods[0] && part >= 0 && part < s.lods[0]->PartCount();
}

} // namespace

int FireSoundFor(int fireCount)
{
    int step = fireCount - 1;
    if (step < 0)
        step = 0;
    if (step > 3)
        step = 3;
    return 70 + step;
}

Vec3 Ship::GetPartWorldPosition(int part) const
{
    Vec3 root = GetPosition();
    if (!ValidPart(*this, part) || part == 0)
        return root;
    const Vec3 offset = lods[0]->PartOffset(part);
    float h = GetHeading() * kRadiansPerDegree;
    float c = std::cos(h), s = std::sin(h);
    return Vec3 { root.x + offset.x * c + offset.z * s, root.y + offset.y, root.z - offset.x * s + offset.z * c };
}

void Ship::UpdateModel(float dt, float shipSpeed)
{
    if (!lods[0])
        return;
    PartModel& full = *lods[0];
    const BattleContext& w = Battle();

    if (ValidPart(*this, flagPart)) {
        int level
            = (side >= 0 && side < kSides && index >= 0 && index < kShipsPerSide) ? w.visibleToPlayer[side][index] : 0;
        if (level <= 2) {
            full.HidePart(flagPart);
        } else if (!full.PartShown(flagPart)) {
            full.SetPartYaw(flagPart, GetHeading() - full.PartYaw(0));
            full.ShowPart(flagPart);
        }
    }

    if (currentLod == 0 && ValidPart(*this, frontWakePart)) {
        float top = ClassData().maxSpeed * kKnotsToMs;
        float scale = top > 0.0f ? shipSpeed / top : 0.0f;
        if (!w.paused) {
            bowWaveTimer += dt;
            if (bowWaveTimer > 0.125f) {
                bowWaveTimer = 0.0f;
                bowWaveFrame = (bowWaveFrame + 1) % 3;
            }
        }
        full.SetPartScale(frontWakePart, Vec3 { 1.0f, scale, 1.0f });
    }

    auto poseTurret = [&](Turret& t) {
        if (!t.present)
            return;
        // The model follows the records; gunnery never reads the model back.
        if (ValidPart(*this, t.part))
            full.SetPartYaw(t.part, t.training);
        for (const Barrel& b : t.barrels) {
            if (b.present && ValidPart(*this, b.part))
                full.SetPartPitch(b.part, b.elevation);
        }
        if (!t.knockedOut)
            return;
        bool shown = false;
        for (int part : t.damageParts) {
            if (ValidPart(*this, part)) {
                full.ShowPart(part);
                shown = true;
            }
        }
        if (shown && t.damageSmoke)
            t.damageSmoke->Update(GetPartWorldPosition(t.part), dt);
    };
    for (Turret& t : mainTurrets)
        poseTurret(t);
    for (auto& sideMounts : secondaryMounts) {
        for (Turret& t : sideMounts)
            poseTurret(t);
    }

    // The looping sounds are the ship's own: kept by serial, moved with it, ended when they change.
    Vec3 here = GetPosition();
    int wanted = FireSoundFor(fireCount);
    if (fireSound != -1 && (fireCount <= 0 || fireSoundId != wanted)) {
        EndSound(fireSound);
        fireSound = -1;
    }
    bool heard = !Battle().accelerating;
    if (fireSound == -1 && fireCount > 0 && heard) {
        fireSound = StartSound(wanted, here.x, here.y, here.z);
        fireSoundId = wanted;
    } else if (fireSound != -1) {
        MoveSound(fireSound, here.x, here.y, here.z);
    }

    Vec3 stern = GetHeadingVector(GetHeading());
    Vec3 engineAt { here.x - stern.x * length / 2.0f, here.y, here.z - stern.z * length / 2.0f };
    if (state != SHIPSTATE_NORMAL) {
        EndSound(engineSound);
        engineSound = -1;
    } else if (engineSound == -1 && heard) {
        int id = (shipType == SHIP_DD || shipType == SHIP_TR) ? kSoundSmallEngine : kSoundEngine;
        engineSound = StartSound(id, engineAt.x, engineAt.y, engineAt.z);
    } else {
        MoveSound(engineSound, engineAt.x, engineAt.y, engineAt.z);
    }
}

void Ship::UpdateFunnelSmoke(float dt)
{
    if (!visible)
        return;
    for (int i = 0; i < kFunnels; ++i) {
        if (funnelSmoke[i])
            funnelSmoke[i]->Update(GetPartWorldPosition(smokestackPart[i]), GetHeading(), speed, dt);
    }
}

void Ship::UpdateSmokeScreen(float dt)
{
    if (!smokeGenerator)
        return;
    (void)dt;
    if (!makingSmoke) {
        smokeGenerator->Stop(0);
        smokeGenerator->Update(nullptr);
    } else {
        smokeGenerator->Update(this);
    }
}

void Ship::UpdateWake(float dt)
{
    if (!visible || !wake)
        return;
    wake->SetVisible(currentLod != 2);
    wake->Update(lods[0], speed, dt);
}

void Ship::UpdateDamageSmoke(float dt)
{
    if (!visible)
        return;
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            // A location the model lacks (-1) has nowhere to put its smoke.
            if (damagePart[g][l] == -1 || !damageSmoke[g][l] || !damageSmoke[g][l]->emitting)
                continue;
            damageSmoke[g][l]->Update(GetPartWorldPosition(damagePart[g][l]), dt);
        }
    }
}

void Ship::UpdateFireEffects(float dt)
{
    if (!visible)
        return;
    for (int g = 0; g < kDamageGroups; ++g) {
        for (int l = 0; l < kDamageLetters; ++l) {
            if (firePart[g][l] == -1 || damagePart[g][l] == -1 || !fireEffect[g][l] || !fireEffect[g][l]->burning)
                continue;
            fireEffect[g][l]->Update(GetPartWorldPosition(damagePart[g][l]), dt);
        }
    }
}
