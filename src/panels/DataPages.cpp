/*
 * Builds six data pages, panels 5 to 10, as a grid of nine rows with a column for each ship shown.
 * The public draw functions lead to DrawPage, which writes the captions, takes the ships from
 * ShownColumns, and asks DataPageValue for each cell's text and DataPageValueFont for its colour.
 * The row number ties these together, so a row moved in kCaptions must move in both of the others.
 * An empty text leaves its cell undrawn. Values are read from the ships at each drawing and not
 * kept.
 */
#include "panels/DataPages.h"

#include "battle/GameWorld.h"
#include "divisions/Division.h"
#include "divisions/TurnTables.h"
#include "engine/BitMapFont.h"
#include "engine/TextDraw.h"
#include "panels/PanelServices.h"
#include "ships/Ship.h"

#include <cstdio>
#include <cstring>

namespace panels {

namespace {

// Speeds are held in metres per second; 10 becomes 19.44 and is shown as 19.
constexpr float kMsToKnotsDisplay = 1.9438444f;

const char* const kCrewQuality[6] = { "Historical", "Random", "Green", "Average", "Veteran", "Elite" };
const char* const kCrewFatigue[6] = { "Historical", "Random", "Fresh", "Normal", "Tired", "Fatigued" };
const char* const kNightFighting[6] = { "Historical", "Random", "Poor", "Average", "Good", "Expert" };
const char* const kRadar[4] = { "None", "Poor", "Average", "Good" };

// One line per panel, starting at panel 5, with one entry per row; a null entry draws no caption.
const char* const kCaptions[6][9] = {
    { "Crew Quality", "Crew Fatigue", "Night Fighting", "Radar", nullptr, "Structure Damage", "Flotation Damage",
        "Fire Level", nullptr },
    { "Speed", "Current Max Speed", "Course", "PROPULSION ", nullptr, "Turn Rate", "Acceleration Rate",
        "Deceleration Rate", nullptr },
    { "Gun Data", "Target #1", "Hit Chance", "Target #2", "Hit Chance", "Director #1", "Director #2", "AP/COM/HE",
        "AP/COM/HE" },
    { "Torpedo Type", nullptr, "Mount #1", "Mount #2", "Mount #3", "Mount #4", nullptr, nullptr, nullptr },
    { "Starshell Tgt#1", "Starshell Tgt#2", "Searchlight Tgt#1", "Searchlight Tgt#2", "Searchlight P #1",
        "Searchlight P #2", "Searchlight S #1", "Searchlight S #2", nullptr },
    { "Gun Data", "Target #1", "Hit Chance", "Target #2", "Hit Chance", "AP/COM/HE", "Tertiary Gun Data", "CCF",
        nullptr },
};

// Text that is too long is cut but still terminated. Going through %s prints a per cent sign in
// the text as it stands.
void Put(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text);
}

// An index outside the table gives an empty word, so the cell stays blank.
const char* Word(const char* const* words, int count, int index)
{
    return index >= 0 && index < count ? words[index] : "";
}

// Per cent lost of a class maximum; 0 for a class without the figure.
float DamagePercent(float remaining, float maximum)
{
    // With 300 of 400 left this gives 25.
    return maximum > 0.0f ? (1.0f - remaining / maximum) * 100.0f : 0.0f;
}

// Flotation bands that take steps off a rating.
int FlotationLoss(const Ship* s)
{
    const float max = s->ClassData().floatPoints;
    if (max <= 0.0f)
        return 0;
    // f is the share lost: with 90 of 200 left it is 0.55, which costs two steps. A loss below
    // 0.26 costs none.
    const float f = 1.0f - s->flotation / max;
    if (f >= 0.26f && f < 0.5f)
        return 1;
    if (f >= 0.5f && f < 0.75f)
        return 2;
    if (f >= 0.75f && f < 1.0f)
        return 3;
    return 0;
}

// Keeps a class rating within 0 to 9 before it indexes a step table.
int Rating(int rating)
{
    return rating < 0 ? 0 : (rating > 9 ? 9 : rating);
}

// Ignores case, unlike TorpedoName. The result is -1 when the key is not found, so callers must
// test it before indexing.
int GunRow(const char* key)
{
    GameWorld& w = World();
    for (int i = 0; i < w.gunCount; ++i)
        if (strcasecmp(w.guns[i].key, key) == 0)
            return i;
    return -1;
}

void GunData(const Turret* first, int barrels, char* out, size_t size)
{
    // The leading :: is needed because this function hides the type of the same name. Without a
    // gun the barrel count is still written, with no name behind it.
    const ::GunData* gun = first ? first->GetGun() : nullptr;
    std::snprintf(out, size, "%d x %s", barrels, gun ? gun->name : "");
}

// The hit chance of the first fitted turret aiming at the target, from the gunnery's display call.
void HitChance(const Turret* turrets, int count, const Ship* target, const char* noTarget, char* out, size_t size)
{
    if (!target) {
        Put(out, size, noTarget);
        return;
    }
    // Turrets aiming elsewhere are passed over, so the figure belongs to the target named in the
    // row above.
    for (int i = 0; i < count; ++i) {
        if (turrets[i].present && turrets[i].target == target) {
            FormatFloat(turrets[i].GetHitChance(0), 2, out, size);
            return;
        }
    }
    Put(out, size, "0.00");
}

void Director(int32_t damage, uint8_t off, char* out, size_t size)
{
    // Damage other than zero reads as destroyed, and a value below zero also drops the OFF mark.
    const char* state = damage == 0 ? "NORMAL" : "Destroyed";
    std::snprintf(out, size, "%s%s", state, damage >= 0 && off ? "(OFF)" : "");
}

void Stores(const Magazine& m, char* out, size_t size)
{
    std::snprintf(out, size, "%d - %d - %d", m.apRounds, m.comRounds, m.heRounds);
}

// Null when no type has the key; the caller then shows a dash.
const char* TorpedoName(const char* key)
{
    GameWorld& w = World();
    for (int i = 0; i < w.torpedoTypeCount; ++i)
        if (std::strcmp(w.torpedoTypes[i].typeKey, key) == 0)
            return w.torpedoTypes[i].displayName;
    return nullptr;
}

// A status below zero means destroyed, zero means normal, and a positive one is shown as a time.
void Searchlight(const SearchLight& light, char* out, size_t size)
{
    if (!light.present) {
        Put(out, size, "-");
        return;
    }
    char text[48];
    if (light.status < 0) {
        Put(text, sizeof text, "Destroyed");
    } else if (light.status == 0) {
        Put(text, sizeof text, "NORMAL");
    } else {
        char time[16];
        FormatMinutesSeconds(static_cast<float>(light.status), time, sizeof time);
        std::snprintf(text, sizeof text, "Damaged-%s", time);
    }
    // A fitted light with no light object behind it counts as off. A destroyed one gets no mark.
    const bool off = !(light.light && light.light->on);
    std::snprintf(out, size, "%s%s", text, light.status >= 0 && off ? "(OFF)" : "");
}

} // namespace

// Column 2, row 3 is the box from 292, 409 to 381, 418.
Rect GetDataPageCell(int column, int row)
{
    return Rect { 104 + 94 * column, 373 + 12 * row, 193 + 94 * column, 382 + 12 * row };
}

// Shares its row formula with GetDataPageCell so that captions and values line up; change both
// together.
Rect GetDataPageCaption(int row)
{
    return Rect { 6, 373 + 12 * row, 103, 382 + 12 * row };
}

// Works out an index into kTurnCircleYards from the handling rating, flotation loss, division and
// speed. From a table step of 6, one band of loss gives 5, sailing in a division of three gives 4,
// and 9 m/s gives 3.
float TurningCircleYards(const Ship* s)
{
    const ShipClassData& c = s->ClassData();
    const int rating = Rating(c.handlingClass);
    int i = kTurnStepByRating[rating] - FlotationLoss(s);
    // Cutting at zero before the speed correction keeps a heavy loss from using up the bonus for
    // low speed. A step of 1 less 3 becomes 0, so at 2 m/s a ship alone in its division ends at 2,
    // not 0.
    if (i < 0)
        i = 0;
    if (c.handlingClass != 0) {
        const DIVISION_C* d = DivisionOf(s);
        if (d && d->GetShipCount() > 1)
            i -= 1;
        // This is the division's speed, not the ship's own. The limits below are 5, 10, 15, 20 and
        // 25 knots in metres per second; a standing division, or none, brings no correction.
        const float v = d ? d->GetCurrentSpeed() : 0.0f;
        if (v > 0.0f) {
            if (v <= 2.5722222f)
                i += 2;
            else if (v <= 5.1444445f)
                i += 1;
            else if (v <= 7.7166672f)
                i += 0;
            else if (v <= 10.288889f)
                i -= 1;
            else if (v <= 12.861112f)
                i -= 2;
            else
                i -= 3;
        }
        if (i < 0)
            i = 0;
    }
    // The bonus for low speed can carry the index past the table's end.
    if (i >= kTurnCircleEntries)
        i = kTurnCircleEntries - 1;
    return kTurnCircleYards[i];
}

// Flotation loss lowers the step, with zero as the floor.
float AccelerationRate(const Ship* s)
{
    int i = kAccelerationStepByRating[Rating(s->ClassData().accelerationClass)] - FlotationLoss(s);
    if (i < 0)
        i = 0;
    return SpeedChangeRate(i);
}

// Takes the acceleration rating through a table of its own; flotation loss plays no part.
float DecelerationRate(const Ship* s)
{
    return SpeedChangeRate(kDecelerationStepByRating[Rating(s->ClassData().accelerationClass)]);
}

// s is the ship described, while selected is passed on for the target texts. The text is emptied
// first, so size must be at least 1, and a null ship, an unknown panel or a row without a case
// stays blank.
void DataPageValue(int32_t panelId, int row, const Ship* selected, const Ship* s, char* out, size_t size)
{
    out[0] = '\0';
    if (!s)
        return;
    const ShipClassData& c = s->ClassData();
    switch (panelId) {
    case 5:
        switch (row) {
        case 0:
            Put(out, size, Word(kCrewQuality, 6, s->crewQuality));
            break;
        case 1:
            Put(out, size, Word(kCrewFatigue, 6, s->crewFatigue));
            break;
        case 2:
            Put(out, size, Word(kNightFighting, 6, s->nightTraining));
            break;
        case 3:
            Put(out, size, Word(kRadar, 4, s->radarRating));
            break;
        case 5:
            // The cast drops the fraction: a loss of 49.9 per cent shows as 49.
            std::snprintf(out, size, "%d%%", static_cast<int>(DamagePercent(s->structure, c.hitPoints)));
            break;
        case 6:
            std::snprintf(out, size, "%d%%", static_cast<int>(DamagePercent(s->flotation, c.floatPoints)));
            break;
        case 7:
            std::snprintf(out, size, "%d", s->fireCount);
            break;
        default:
            break;
        }
        break;
    case 6:
        switch (row) {
        case 0:
            std::snprintf(out, size, "%d", static_cast<int>(s->speed * kMsToKnotsDisplay));
            break;
        case 1:
            std::snprintf(out, size, "%d", static_cast<int>(s->GetMaxSpeed(nullptr, true) * kMsToKnotsDisplay));
            break;
        case 2:
            std::snprintf(out, size, "%d", static_cast<int>(s->GetHeading()));
            break;
        case 3:
            std::snprintf(out, size, "%d%%", static_cast<int>(s->propulsionPercent));
            break;
        case 5:
            FormatFloat(TurningCircleYards(s), 0, out, size);
            break;
        case 6:
            FormatFloat(AccelerationRate(s), 3, out, size);
            break;
        case 7:
            FormatFloat(DecelerationRate(s), 3, out, size);
            break;
        default:
            break;
        }
        break;
    case 7:
        switch (row) {
        case 0: {
            // Barrels count for turrets with a status of 0 or more, but the gun's name comes from
            // the first fitted turret in whatever state. A ship with its turrets knocked out still
            // shows the gun, with 0 in front.
            int barrels = 0;
            const Turret* first = nullptr;
            for (const Turret& t : s->mainTurrets) {
                if (!t.present)
                    continue;
                if (!first)
                    first = &t;
                if (t.status >= 0)
                    barrels += t.GetBarrelCount();
            }
            GunData(first, barrels, out, size);
            break;
        }
        case 1:
        case 3:
            // Rows 1 and 3 give targets 0 and 1; the hit chance rows 2 and 4 reach the same two
            // through (row - 1) / 2.
            TargetTextSeenBy(selected, s->mainTargets[row / 2], out, size);
            break;
        case 2:
        case 4:
            HitChance(s->mainTurrets, kMainTurretSlots, s->mainTargets[(row - 1) / 2], " ", out, size);
            break;
        case 5:
            Director(s->director1Damage, s->director1Repairing, out, size);
            break;
        case 6:
            Director(s->director2Damage, s->director2Repairing, out, size);
            break;
        case 7:
            Stores(s->magazineA, out, size);
            break;
        case 8:
            Stores(s->magazineB, out, size);
            break;
        default:
            break;
        }
        break;
    case 8: {
        // A ship with no mounts shows None in the first row and blanks below it.
        bool any = false;
        for (const TorpedoMount& m : s->torpedoMounts)
            any = any || m.present;
        if (!any) {
            if (row == 0)
                Put(out, size, "None");
            break;
        }
        if (row == 0) {
            // The type shown is that of mount 0; the other mounts are not consulted.
            const TorpedoMount& m = s->torpedoMounts[0];
            const char* name = m.present ? TorpedoName(m.torpedoType) : nullptr;
            Put(out, size, name ? name : "-");
        } else if (row >= 2 && row <= 5) {
            const TorpedoMount& m = s->torpedoMounts[row - 2];
            if (!m.present)
                break;
            const char* prefix = "";
            if (std::strcmp(m.mountSide, "Stbd") == 0)
                prefix = "S(";
            else if (std::strcmp(m.mountSide, "Port") == 0)
                prefix = "P(";
            else if (std::strcmp(m.mountSide, "Center") == 0)
                prefix = "M(";
            // A mount that has fired, or has status -1, shows 0 left whatever its counter holds. A
            // port mount of four tubes that has fired, with times of 35.7 and 20.2, reads P(0/4)
            // 35-20.
            const int left = (m.salvosFired > 0 || m.status == -1) ? 0 : m.torpedoesLeft;
            std::snprintf(out, size, "%s%d/%d) %d-%d", prefix, left, m.tubeCount, static_cast<int>(m.timeToTarget),
                static_cast<int>(m.runTimeLeft));
        }
        break;
    }
    case 9:
        if (row >= 0 && row <= 3) {
            const Ship* target = row < 2 ? s->starShellTargets[row] : s->searchlightTargets[row - 2];
            TargetTextSeenBy(selected, target, out, size);
        } else if (row >= 4 && row <= 7) {
            // Rows 4 to 7 are searchlights 0 to 3, in the order of the captions.
            Searchlight(s->searchlights[row - 4], out, size);
        }
        break;
    case 10: {
        int mounts = 0;
        int barrels = 0;
        const Turret* first = nullptr;
        for (const auto& group : s->secondaryMounts) {
            for (const Turret& t : group) {
                if (!t.present)
                    continue;
                ++mounts;
                if (!first)
                    first = &t;
                if (t.status >= 0)
                    barrels += t.GetBarrelCount();
            }
        }
        // Per cent of structure left, which scales the tertiary and CCF counts below. With 300 of
        // 400 left p is 75, so 4 guns show as 3, and 3 guns show as 2 because the division drops
        // the fraction.
        const int p = c.hitPoints > 0.0f ? static_cast<int>(s->structure / c.hitPoints * 100.0f) : 0;
        // Rows 6 and 7 do not depend on the secondary mounts, so they are still filled for a ship
        // without any.
        if (row <= 5 && mounts == 0) {
            if (row == 0)
                Put(out, size, "None");
            break;
        }
        switch (row) {
        case 0:
            GunData(first, barrels, out, size);
            break;
        case 1:
        case 3:
            TargetTextSeenBy(selected, s->secondaryTargets[row / 2], out, size);
            break;
        case 2:
        case 4:
            // The two-dimensional mounts are passed as one flat run from the first element, so a
            // turret in any group can supply the figure.
            HitChance(&s->secondaryMounts[0][0], kSecondarySides * kSecondaryMountsPerSide,
                s->secondaryTargets[(row - 1) / 2], "-", out, size);
            break;
        case 5:
            Stores(s->secondaryMagazineA, out, size);
            break;
        case 6:
            if (c.tertiaryGunCount > 0) {
                // An index into the gun table; it hides the page row within this block.
                const int row = GunRow(c.tertiaryGunKey);
                std::snprintf(
                    out, size, "%d X %s", c.tertiaryGunCount * p / 100, row >= 0 ? World().guns[row].name : "");
            } else {
                Put(out, size, "None");
            }
            break;
        case 7:
            std::snprintf(out, size, "%d / %d", c.ccfCount * p / 100, c.ccfCount);
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

// s must not be null here. DrawPage calls this after a non-empty text, which DataPageValue does
// not give for a null ship.
BitMapFont& DataPageValueFont(int32_t panelId, int row, const Ship* s)
{
    const ShipClassData& c = s->ClassData();
    if (panelId == 5 && (row == 5 || row == 6)) {
        const float d
            = row == 5 ? DamagePercent(s->structure, c.hitPoints) : DamagePercent(s->flotation, c.floatPoints);
        // The limits apply before the fraction is dropped: 74.9 shows as 74 in yellow, and 75
        // turns red.
        return d >= 75.0f ? Red8pt_3 : (d >= 50.0f ? Yellow6pt_3 : ArielAlph8ptWhite_3);
    }
    if (panelId == 5 && row == 7)
        return s->fireCount >= 6 ? Red8pt_3 : (s->fireCount >= 3 ? Yellow6pt_3 : ArielAlph8ptWhite_3);
    if (panelId == 6 && row == 3) {
        const float p = s->propulsionPercent;
        // Here a low figure is the bad one, and each limit belongs to the worse band: exactly 80
        // is yellow and exactly 40 is red.
        return p > 80.0f ? ArielAlph8ptWhite_3 : (p > 40.0f ? Yellow6pt_3 : Red8pt_3);
    }
    return ArielAlph8ptWhite_3;
}

namespace {

// panelId must be 5 to 10, since it indexes kCaptions without a test.
void DrawPage(int32_t panelId, platform::Surface& dest, Ship* selected)
{
    const char* const* captions = kCaptions[panelId - 5];
    BitMapFont& captionFont = (panelId == 7 || panelId == 8) ? ArielAlph10ptWhite_2 : ArielAlph8ptWhite_3;
    for (int b = 0; b < 9; ++b) {
        if (!captions[b] || !captionFont.IsLoaded())
            continue;
        const Rect r = GetDataPageCaption(b);
        DrawTextInBox(dest, captionFont, captions[b], r.left, r.top, r.right, r.bottom, 1, '$');
    }
    // The captions are already drawn, so a page with no ship selected shows its row names without
    // values.
    if (!selected)
        return;
    // Room for five columns; the count from ShownColumns must not exceed it.
    Ship* shown[5];
    const int columns = ShownColumns(selected, Services().FirstShipTab(), shown);
    for (int a = 0; a < columns; ++a) {
        for (int b = 0; b < 9; ++b) {
            char text[64];
            DataPageValue(panelId, b, selected, shown[a], text, sizeof text);
            if (!text[0])
                continue;
            BitMapFont& font = DataPageValueFont(panelId, b, shown[a]);
            if (!font.IsLoaded())
                continue;
            const Rect r = GetDataPageCell(a, b);
            DrawTextInBox(dest, font, text, r.left, r.top, r.right, r.bottom, 1, '%');
        }
    }
}

} // namespace

// This and the next five functions pass a fixed panel number, so they need no range check.
void DrawCrewDamageDataPage(platform::Surface& dest, Ship* selected)
{
    DrawPage(5, dest, selected);
}
void DrawPropulsionDataPage(platform::Surface& dest, Ship* selected)
{
    DrawPage(6, dest, selected);
}
void DrawMainGunDataPage(platform::Surface& dest, Ship* selected)
{
    DrawPage(7, dest, selected);
}
void DrawTorpedoDataPage(platform::Surface& dest, Ship* selected)
{
    DrawPage(8, dest, selected);
}
void DrawIlluminationDataPage(platform::Surface& dest, Ship* selected)
{
    DrawPage(9, dest, selected);
}
void DrawSecondaryGunDataPage(platform::Surface& dest, Ship* selected)
{
    DrawPage(10, dest, selected);
}

void DrawDataPage(int32_t panelId, platform::Surface& dest, Ship* selected)
{
    // Guards the caption index in DrawPage; other panel numbers draw nothing.
    if (panelId >= 5 && panelId <= 10)
        DrawPage(panelId, dest, selected);
}

} // namespace panels
