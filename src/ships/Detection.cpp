/*
 * Works out who sees whom, by eye and by radar, and what the player is shown.
 * Ship::UpdateVisibilityFlags sets the flags that make a ship stand out at night;
 * Ship::UpdateSpotting compares the range to each ship with the visual and radar ranges, gathers
 * sighting points and turns them into contactLevel; BattleContext::UpdateDetectionLevels condenses
 * the levels of the player's ships into visibleToPlayer. Each stage reads what the one before it
 * left, so they should run in that order to work on fresh data. The range tables and the bonus
 * functions also serve the gunnery code.
 */
#include "ships/Detection.h"

#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Crew.h"
#include "ships/LineOfSight.h"
#include "ships/MessageTable.h"
#include "ships/Ship.h"

#include <cmath>

// Indexed by observer, then observed. The table is not symmetric: type 0 sees type 5 at 32918, but
// type 5 sees type 0 at 29627.
const float kSightingRange[kShipTypes][kShipTypes] = {
    { 32918, 32918, 29627, 29627, 26335, 32918 },
    { 32918, 32918, 29627, 29627, 26335, 32918 },
    { 29627, 29627, 26664, 26664, 23701, 26664 },
    { 29627, 29627, 26664, 26664, 23701, 26664 },
    { 26335, 26335, 23701, 23701, 21068, 23701 },
    { 29627, 29627, 26664, 26664, 23701, 26664 },
};

// Indexed like kSightingRange. These are ranges before quality, conditions, rain and sea state,
// and even the best rating reaches just 90 per cent of them.
const float kRadarRange[kShipTypes][kShipTypes] = {
    { 41148, 41148, 37033, 37033, 34976, 37033 },
    { 41148, 41148, 37033, 37033, 34976, 37033 },
    { 37033, 37033, 33330, 33330, 31478, 33330 },
    { 37033, 37033, 33330, 33330, 31478, 33330 },
    { 34976, 34976, 31478, 31478, 29729, 31478 },
    { 37033, 37033, 33330, 33330, 31478, 33330 },
};

namespace {

// In per cent by radar rating; rating 0 gives no range at all.
const float kRadarQuality[4] = { 0.0f, 30.0f, 60.0f, 90.0f };
// From sea state 7 on the factor is 0 and radar finds nothing.
const float kRadarSeaFactor[kRadarSeaStates] = { 1.0f, 1.0f, 1.0f, 0.9f, 0.83f, 0.76f, 0.7f, 0, 0, 0, 0, 0, 0, 0 };
// Row 1 is an observer of the player's side, row 0 any other; columns are the difficulty. At
// difficulty 0 the player's ships see 1.1 times as far and the others 0.8 times.
const float kRangeFactor[2][4] = { { 0.8f, 1.0f, 1.1f, 1.2f }, { 1.1f, 1.0f, 1.0f, 1.0f } };
const float kPointRate[2][4] = { { 1.2f, 1.0f, 0.9f, 0.8f }, { 0.7f, 1.0f, 1.1f, 1.2f } };

// Night bonuses that the observed ship's flags switch on are capped together.
constexpr float kNightBonusCap = 90.0f;
// Sighting points a contact held by radar alone may keep.
constexpr float kRadarPointCap = 140.0f;
// Points lost on each pass a ship stays outside every band.
constexpr float kPointsLostOutOfBand = 15.0f;

// base + random below `spread` (or its middle for a display), times the range factor.
float Bonus(int base, int spread, float rangeM, float knee, float fall, bool drawRandom)
{
    // A spread of 10 draws 0 to 9, and a display uses 4.5, the mean of those. The spread must be
    // above 0 for the remainder to be defined.
    float roll = drawRandom ? static_cast<float>(RandomNumber() % spread) : (spread - 1) / 2.0f;
    return (base + roll) * NightBonusRangeFactor(rangeM, knee, fall);
}

bool IsOutOfFight(const Ship* s)
{
    return s->state == SHIPSTATE_SINKING || s->state == SHIPSTATE_SUNK || s->state == SHIPSTATE_DISENGAGED;
}

float HorizontalRange(const Ship* a, const Ship* b)
{
    return a->GetRange(b);
}

// Visual range of `observer` on `observed`, night bonuses included.
float VisualRange(const Ship* observer, const Ship* observed, float rangeM)
{
    const BattleContext& w = Battle();
    // b is a percentage of the table range and stays at 100 by day. At night a bonus sum of 120 is
    // capped at 90, and training, added outside the cap, may bring +10: b = 200 doubles the range.
    float b = 100.0f;
    if (w.IsNight()) {
        float sum = 0.0f;
        if (observed->recentGunfire)
            sum += GetGunfireDetectionBonus(observer, observed, rangeM);
        if (observed->showingLights)
            sum += GetRunningLightsDetectionBonus(observer, observed, rangeM);
        if (observed->illuminating)
            sum += GetSearchlightDetectionBonus(observer, observed, rangeM);
        if (observed->illuminatedBySearchlight)
            sum += GetIlluminatedDetectionBonus(observer, observed, rangeM);
        if (observed->nearStarShell)
            sum += GetStarShellDetectionBonus(observer, observed, rangeM);
        if (observed->fireCount > 0)
            sum += GetFireDetectionBonus(observer, observed, rangeM);
        b = 100.0f + (sum < kNightBonusCap ? sum : kNightBonusCap) + NightTrainingModifier(observer->nightTraining);
    }
    bool playerSide = observer->side == w.playerSide;
    return kSightingRange[ShipTypeColumn(observer->shipType)][ShipTypeColumn(observed->shipType)]
        * DetectionRangeFactor(playerSide, Battle().difficulty) * static_cast<float>(w.visibility) / 100.0f * b
        / 100.0f;
}

// Range over visual range; a ship with no visual range at all (visibility 0) is never seen by eye.
float VisualRatio(float rangeM, float visualRange)
{
    // The upper limit keeps the ratio small enough for UpdateSpotting to convert it to an int, and
    // far above any band.
    constexpr float kUnseen = 1.0e6f;
    if (!(visualRange > 0.0f))
        return kUnseen;
    float q = rangeM / visualRange;
    return q < kUnseen ? q : kUnseen;
}

float RadarRatio(const Ship* observer, const Ship* observed, float rangeM)
{
    // 10 lies beyond the 1.1 at which a radar contact is dropped, so a damaged or unpowered radar
    // holds nothing.
    if (observer->radarDamage != 0 || observer->radarRepairing)
        return 10.0f;
    const BattleContext& w = Battle();
    float r = kRadarRange[ShipTypeColumn(observer->shipType)][ShipTypeColumn(observed->shipType)]
        * RadarQualityPercent(observer->radarRating) / 100.0f * static_cast<float>(w.radarConditions) / 100.0f;
    if (w.rain)
        r *= 0.3f;
    r *= RadarSeaStateFactor(w.seaState);
    // A range below 1 returns 0, which UpdateSpotting reads as no radar; this also avoids dividing
    // by zero.
    return r >= 1.0f ? rangeM / r : 0.0f;
}

// Called when a contact rises from level 0. The radar symbol is refreshed every time, but the
// hold-off is kept per observed ship, so a second observer finding the same ship meanwhile adds no
// record or report.
void ReportNewContact(Ship* observer, Ship* observed, bool radarOnly)
{
    BattleContext& w = Battle();
    Battle().SetTagRadarSymbol(observed, radarOnly);
    int& holdOff = w.sightingHoldOff[observed->side][observed->index];
    if (holdOff != 0)
        return;
    holdOff = kNewContactHoldOff;
    Battle().RecordSighting(observed);
    const Ship* selected = w.GetShip(w.playerSide, w.selectedShip);
    // The report goes out for an enemy found by a ship of the player's side in the selected ship's
    // division; other sightings are recorded without one.
    if (observed->side == w.playerSide || !selected || observer->side != w.playerSide
        || observer->division != selected->division)
        return;
    if (CanPlayerSeeEvent(observer, nullptr))
        Battle().ReportShipEvent(14, observer, observed, 2.0f);
    observer->Report(Msg::NewContact);
}

} // namespace

int ShipTypeColumn(int shipType)
{
    // Odd types fall to the first or last column, so the result can index the range tables.
    return shipType < 0 ? 0 : shipType >= kShipTypes ? kShipTypes - 1 : shipType;
}

float RadarQualityPercent(int radarRating)
{
    return kRadarQuality[Clamp(radarRating, 0, 3)];
}

float RadarSeaStateFactor(int seaState)
{
    return kRadarSeaFactor[Clamp(seaState, 0, kRadarSeaStates - 1)];
}

float DetectionRangeFactor(bool playerSideObserver, int difficulty)
{
    return kRangeFactor[playerSideObserver ? 1 : 0][Clamp(difficulty, 0, 3)];
}

float SightingPointRate(bool playerSideObserver, int difficulty)
{
    return kPointRate[playerSideObserver ? 1 : 0][Clamp(difficulty, 0, 3)];
}

// Above 1 inside the knee, exactly 1 at it, then falling in a straight line to 0 at knee + fall.
// With 5000 and 35000: range 2500 gives 2, 22500 gives 0.5 and 40000 gives 0.
float NightBonusRangeFactor(float rangeM, float knee, float fall)
{
    // Keeps the division below finite when the ships are on the same spot.
    float r = rangeM > 1.0f ? rangeM : 1.0f;
    if (r <= knee)
        return knee / r;
    float f = 1.0f - (r - knee) / fall;
    return f > 0.0f ? f : 0.0f;
}

float GetGunfireDetectionBonus(const Ship*, const Ship*, float rangeM, bool drawRandom)
{
    // At the knee of 5000 this is 30 to 39 points.
    return Bonus(30, 10, rangeM, 5000.0f, 35000.0f, drawRandom);
}

float GetRunningLightsDetectionBonus(const Ship*, const Ship*, float rangeM, bool drawRandom)
{
    return Bonus(15, 10, rangeM, 5000.0f, 15000.0f, drawRandom);
}

float GetSearchlightDetectionBonus(const Ship*, const Ship*, float rangeM, bool drawRandom)
{
    return Bonus(30, 10, rangeM, 5000.0f, 15000.0f, drawRandom);
}

float GetIlluminatedDetectionBonus(const Ship*, const Ship*, float rangeM, bool drawRandom)
{
    return Bonus(40, 20, rangeM, 5000.0f, 15000.0f, drawRandom);
}

float GetStarShellDetectionBonus(const Ship*, const Ship*, float rangeM, bool drawRandom)
{
    // Knee and fall are the other way round from the searchlight's: full strength out to 15000,
    // then gone by 20000.
    return Bonus(40, 20, rangeM, 15000.0f, 5000.0f, drawRandom);
}

float GetFireDetectionBonus(const Ship*, const Ship* observed, float rangeM, bool drawRandom)
{
    int l = observed ? observed->fireCount : 0;
    // One fire or none shows nothing; the random part would be below 0 then.
    if (l <= 1)
        return 0.0f;
    // Grows steeply with the fire: at the knee level 2 gives 24 to 27 and level 3 gives 29 to 46.
    // At level 1 the spread would be 0 and the remainder undefined, which the return above
    // prevents.
    return Bonus(l * l + 20, l * l * (l - 1), rangeM, 5000.0f, 35000.0f, drawRandom);
}

// Rebuilds the flags that VisualRange and NightVisibilityBonusSum read. Apart from recentGunfire,
// which is just cleared here when its timer runs out, each is worked out anew.
void Ship::UpdateVisibilityFlags(float dt)
{
    const BattleContext& w = Battle();
    recentGunfireTimer -= dt;
    if (recentGunfireTimer <= 0.0f) {
        recentGunfireTimer = 0.0f;
        recentGunfire = 0;
    }
    // The lights count as they are shown: by the division's order or the ship's own switch.
    showingLights = (lightsShown || lightsIndicator) ? 1 : 0;

    // Status must be 0: above 0 the light is under repair, and -1 is lost for good. The pointer is
    // tested before its switch is read.
    auto lit = [](const SearchLight& s) { return s.present && s.status == 0 && s.light && s.light->on; };
    illuminating = 0;
    for (const SearchLight& s : searchlights) {
        if (lit(s) && s.target)
            illuminating = 1;
    }
    illuminatedBySearchlight = 0;
    // Both sides are searched, so a light of the ship's own side trained on it makes it visible
    // too.
    for (int side = 0; side < kSides; ++side) {
        for (int i = 0; i < w.shipCount[side] && i < kShipsPerSide; ++i) {
            const Ship* other = w.ships[side][i];
            if (!other || other == this)
                continue;
            for (const SearchLight& s : other->searchlights) {
                if (lit(s) && s.target == this)
                    illuminatedBySearchlight = 1;
            }
        }
    }
    nearStarShell = 0;
    Vec3 p = GetPosition();
    for (const StarShellBurst& b : w.starShellBursts) {
        float dx = b.x - p.x, dz = b.z - p.z;
        // A burst counts while it has burn time left and lies within 2000 horizontally; its height
        // is ignored.
        if (b.burnTime != 0.0f && std::sqrt(dx * dx + dz * dz) < 2000.0f)
            nearStarShell = 1;
    }
}

// Points build up with time and are compared with two thresholds: one decides whether there is a
// contact at all, the other how high its level may go. The range bands limit the level and drop
// the contact when the ship is too far off or behind smoke.
void Ship::UpdateSpotting(float dt)
{
    BattleContext& w = Battle();
    bool playerSideObserver = side == w.playerSide;
    int quality = CrewQualityModifier(crewQuality);
    int fatigue = CrewFatigueModifier(crewFatigue);
    for (int s = 0; s < kSides; ++s) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* o = w.ships[s][i];
            if (!o || !o->inUse)
                continue;
            // References into this ship's arrays, so the assignments below are what carries over
            // to the next pass.
            int& level = contactLevel[s][i];
            float& points = sightingProgress[s][i];
            if (s == side) {
                // Ships of the own side are fully known, except in single-division mode, where
                // those of other divisions must be spotted.
                if (!Battle().singleDivisionMode || o->division == division) {
                    level = 4;
                    continue;
                }
                // During initial spotting such a ship is known at once if it is within three
                // quarters of visual range; otherwise its level is left alone and no points are
                // gathered.
                if (w.initialSpotting) {
                    float r = HorizontalRange(this, o);
                    if (VisualRatio(r, VisualRange(this, o, r)) < 0.75f)
                        level = 4;
                    continue;
                }
            }
            // Without restricted visibility range, smoke and points play no part, and the ship is
            // held at level 3.
            if (!Battle().restrictedVisibility) {
                level = 3;
                Battle().bEnemyShipSighted[s] = 1;
                continue;
            }
            points += dt * SightingPointRate(playerSideObserver, Battle().difficulty);
            float r = HorizontalRange(this, o);
            float q = VisualRatio(r, VisualRange(this, o, r));
            float g = RadarRatio(this, o, r);

            // A better crew lowers the threshold and a tired one raises it. Average quality (0),
            // normal fatigue (-10) and q = 0.5 give 80 + 10 - 49 = 41, so 90 points make point
            // level 2. An unseen ship's q pushes the threshold to about a million.
            int firstThreshold = 80 - quality - fatigue - static_cast<int>(50.0f - q);
            if (firstThreshold == 0)
                firstThreshold = 1;
            int pointLevel = static_cast<int>(points) / firstThreshold;

            int band;
            if (GetLineOfSight(side, index, s, i) == kLineBlockedBySmoke) {
                band = 0;
            } else {
                // A contact must come within 0.9 of visual range to be made but is kept out to
                // 1.1, so a ship near the limit does not flicker in and out.
                if (q > 0.9f)
                    band = (level > 0 && q < 1.1f) ? 1 : 0;
                else if (q > 0.8f)
                    band = 2;
                else
                    band = 3;
                radarContact[s][i] = 0;
                // Radar is tried when the eye has nothing, with the same margin for keeping a
                // contact. It never gives more than band 1, and g = 0 means no usable radar.
                if (band == 0 && g > 0.0f && (g <= 0.9f || (level > 0 && g < 1.1f))) {
                    band = 1;
                    radarContact[s][i] = 1;
                }
            }
            if (band == 0) {
                // The level is lost at once but the points fade over several passes, so a ship
                // that soon reappears is picked up again faster.
                level = 0;
                points -= kPointsLostOutOfBand;
                if (points < 0.0f)
                    points = 0.0f;
                continue;
            }
            int secondThreshold = 40 - quality - fatigue;
            if (o->bridgeDamage == -1)
                secondThreshold += 50;
            else if (o->bridgeDamage > 0)
                secondThreshold += 25;
            // Radar alone needs twice the points: for an average crew with normal fatigue and an
            // undamaged observed ship, 100 instead of 50.
            if (radarContact[s][i])
                secondThreshold *= 2;
            if (points >= static_cast<float>(secondThreshold)) {
                // Must come before the level is raised, as level 0 is what marks the contact as
                // new.
                if (level == 0)
                    ReportNewContact(this, o, radarContact[s][i] != 0);
                // The lower of points and band counts, but at least 1: point level 2 in band 3
                // gives 2. Within the bands a level can rise but not fall; it goes back to 0 just
                // when the contact is lost.
                int reached = pointLevel < band ? pointLevel : band;
                if (reached < 1)
                    reached = 1;
                if (reached > level)
                    level = reached;
                if (level > 0)
                    Battle().bEnemyShipSighted[s] = 1;
            }
            // Limits the store a long radar contact builds up, which would otherwise count in full
            // once the ship comes into sight.
            if (radarContact[s][i] && points > kRadarPointCap)
                points = kRadarPointCap;
        }
    }

    // The list is rebuilt from nothing after all levels are settled, so no ship stays on it from
    // an earlier pass.
    visibleCount = 0;
    for (Ship*& v : visibleShips)
        v = nullptr;
    for (int s = 0; s < kSides; ++s) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* o = w.ships[s][i];
            if (!o || !o->inUse || IsOutOfFight(o) || contactLevel[s][i] <= 0)
                continue;
            bool enemy = s != side;
            // In single-division mode a ship of the own side but another division, held at just
            // level 1, is listed along with the enemies.
            bool mistaken
                = Battle().singleDivisionMode && s == side && o->division != division && contactLevel[s][i] == 1;
            if (!enemy && !mistaken)
                continue;
            // A contact may keep its level while the line is blocked by something other than
            // smoke, but it is not listed then.
            if (GetLineOfSight(side, index, s, i) != kLineClear)
                continue;
            visibleShips[visibleCount++] = o;
        }
    }
}

// For every ship takes the best level that the player's observers hold on it. It reads
// contactLevel as UpdateSpotting left it and changes no ship.
void BattleContext::UpdateDetectionLevels()
{
    int p = playerSide;
    int e = 1 - p;
    const Ship* selected = GetShip(p, selectedShip);
    for (int i = 0; i < kShipsPerSide; ++i) {
        const Ship* own = ships[p][i];
        int level = 0;
        if (own && own->inUse && own->state != SHIPSTATE_SUNK) {
            // The selected ship and the player's division are always shown in full; in
            // single-division mode other own ships are shown as well as the player's division sees
            // them.
            if (!Battle().singleDivisionMode || own == selected || own->division == Battle().playerDivision) {
                level = 4;
            } else {
                for (const Ship* seer : ships[p]) {
                    if (seer && seer->inUse && seer->division == Battle().playerDivision
                        && seer->state != SHIPSTATE_SUNK && seer->state != SHIPSTATE_DISENGAGED
                        && seer->contactLevel[p][i] > level)
                        level = seer->contactLevel[p][i];
                }
            }
        }
        visibleToPlayer[p][i] = level;

        const Ship* enemy = ships[e][i];
        level = 0;
        if (enemy && enemy->inUse && enemy->state != SHIPSTATE_SUNK && enemy->state != SHIPSTATE_DISENGAGED) {
            // One line from a ship of the player's side that smoke does not block clears this.
            // With no ships on that side it stays true and the enemy's level is 0.
            bool allSmoke = true;
            for (int k = 0; k < shipCount[p] && k < kShipsPerSide; ++k) {
                if (ships[p][k] && GetLineOfSight(p, k, e, i) != kLineBlockedBySmoke)
                    allSmoke = false;
            }
            if (!allSmoke) {
                for (const Ship* seer : ships[p]) {
                    if (!seer || !seer->inUse || seer->state == SHIPSTATE_SUNK)
                        continue;
                    // In single-division mode contacts held by other divisions are not passed on
                    // to the player.
                    if (Battle().singleDivisionMode && seer->division != Battle().playerDivision)
                        continue;
                    if (seer->contactLevel[e][i] > level)
                        level = seer->contactLevel[e][i];
                }
            }
        }
        visibleToPlayer[e][i] = level;
    }
}
