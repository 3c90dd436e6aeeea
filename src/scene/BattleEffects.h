#pragma once
// The battle's effects in one include: muzzle flashes and particles, splashes,
// hit bursts, fires and black smoke, star shells, flares and tracers, and
// funnel smoke. Smoke-screen puffs block sight and so live with the ships.

#include "scene/DamageEffects.h"
#include "scene/EffectRandom.h"
#include "scene/Flares.h"
#include "scene/FunnelSmoke.h"
#include "scene/MuzzleFlash.h"
#include "scene/Splash.h"
