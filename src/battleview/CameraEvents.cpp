// The event camera: reports of what happens to ships, the fog-of-war filter,
// the ranking against the event shown, the cut and the sequences around the ship.

#include "base/Units.h"
#include "battle/GameWorld.h"
#include "battleview/Camera.h"
#include "battleview/CameraInternal.h"
#include "engine/TextDraw.h"
#include "ships/Detection.h"
#include "ships/Ship.h"

#include <cmath>
#include <cstdio>

// Turns battle reports into ticker lines and short camera cuts around the ships concerned. A
// report code becomes an event slot, passes the sighting, view and option filters, and is then
// weighed against the event on screen and the time since the last cut. A winning report saves the
// current view and sets a pose and a countdown. UpdateEventView then drives that sequence until
// time runs out and the earlier view type returns. The per-ship memory and this clock, shared by
// those steps, keep one ship from repeating the same news.
float cameraEventClock = 0.0f;

namespace {

// Kept per side and ship index, not per ship object, so it has to be cleared before another ship
// takes the same place. A lastFireReport of -1 means no firing report has been stamped yet;
// otherwise it holds a cameraEventClock time. Slots 11, 12 and 13 share that stamp.
struct ShipEventMemory {
    float lastFireReport = -1.0f;
    uint8_t onFireReported = 0;
    uint8_t sinkingReported = 0;
};
ShipEventMemory eventMemory[2][kShipsPerSide];

ShipEventMemory* MemoryOf(const Ship* ship)
{
    if (!ship || ship->side < 0 || ship->side > 1 || ship->index < 0 || ship->index >= kShipsPerSide)
        return nullptr;
    return &eventMemory[ship->side][ship->index];
}

// The ship's name as the player's side knows it.
std::string ContactName(const Ship* ship)
{
    if (!ship)
        return std::string();
    static const char* const kTypeNames[kShipTypes] = { "BB", "BC", "CA", "CL", "DD", "TR" };
    const ContactShip contact { kTypeNames[ShipTypeColumn(ship->shipType)], ship->name };
    char text[128] = {};
    if (!GetContactText(&contact, DetectionLevel(ship), text, sizeof text))
        return std::string();
    return text;
}

CameraReportObserver observer = nullptr;
// What the report being handled did, for the observer.
struct ReportOutcome {
    int slot = -1;
    bool cut = false;
    std::string line;
};
ReportOutcome outcome;

// Both names go to snprintf even when the format has one %s; the surplus argument is ignored, and
// a null ship gives an empty name. The line is also stored in outcome, so the observer sees the
// same text as the ticker. Callers pass their cut result as shown, so a report without a cut is
// kept but not drawn.
void Post(const char* format, const Ship* a, const Ship* b, bool shown, float life)
{
    char line[320];
    std::string first = ContactName(a), second = ContactName(b);
    snprintf(line, sizeof line, format, first.c_str(), second.c_str());
    outcome.line = line;
    GetCameraHost().PostReport(line, shown, life);
}

bool IsOrbitSlot(int slot)
{
    return (slot >= 1 && slot <= 10) || slot == 15 || slot == 16;
}

} // namespace

// Can return a ship that is not in use, or null for an empty place; SelectedActiveShip adds the
// inUse test.
Ship* SelectedShipSlot()
{
    const GameWorld& w = World();
    if (w.playerSide < 0 || w.playerSide > 1 || w.selectedShip < 0 || w.selectedShip >= kShipsPerSide)
        return nullptr;
    return w.ships[w.playerSide][w.selectedShip];
}

Ship* SelectedActiveShip()
{
    Ship* s = SelectedShipSlot();
    return s && s->inUse ? s : nullptr;
}

// A null ship or one with a side or index out of range counts as level 0, which IsEventFiltered
// treats as unseen, so such reports are refused.
int DetectionLevel(const Ship* ship)
{
    if (!ship || ship->side < 0 || ship->side > 1 || ship->index < 0 || ship->index >= kShipsPerSide)
        return 0;
    return World().visibleToPlayer[ship->side][ship->index];
}

void ResetShipEventMemory()
{
    // The memory and the clock must be reset together, because lastFireReport is a time on that
    // clock. A stamp of 200 left against a clock at 0 would silence that ship's slot 13 for 230
    // seconds.
    for (auto& side : eventMemory) {
        for (ShipEventMemory& m : side)
            m = ShipEventMemory {};
    }
    cameraEventClock = 0.0f;
}

float EventClock()
{
    return cameraEventClock;
}

bool IsPlayerShipSighted(const Ship* ship)
{
    return ship && ship->side == World().playerSide && DetectionLevel(ship) > 2;
}

// The even slot of a pair is for a player's ship at detection level 3 or more, the odd one for any
// other: code 101 gives slot 2 or slot 1. An own ship at level 2 therefore lands in the odd slot.
// Codes outside 101 to 108 pass through unchanged, so 14 is slot 14, and ReportEvent must check
// the range.
int EventSlotFor(int code, const Ship* ship)
{
    bool own = IsPlayerShipSighted(ship);
    switch (code) {
    case 101:
        return own ? 2 : 1;
    case 102:
        return own ? 4 : 3;
    case 103:
        return own ? 6 : 5;
    case 104:
        return own ? 8 : 7;
    case 105:
        return own ? 10 : 9;
    case 106:
        return own ? 12 : 11;
    case 107:
        return 13;
    case 108:
        return own ? 16 : 15;
    default:
        return code;
    }
}

int EventPriority(int slot)
{
    if (slot == -1)
        return -1;
    if (slot == 1 || slot == 2)
        return 3;
    if (slot >= 3 && slot <= 8)
        return 2;
    if (slot == 9 || slot == 10)
        return 1;
    return 0;
}

void SetCameraReportObserver(CameraReportObserver o)
{
    observer = o;
}

// Clears outcome first so nothing from the previous report reaches the observer. The line pointer
// belongs to outcome and holds only until the next report, so an observer that keeps the text must
// copy it.
bool CAMERA::ReportShipEvent(int code, const Ship* ship, const Ship* other, float value)
{
    outcome = ReportOutcome {};
    bool taken = ReportEvent(code, ship, other, value);
    if (observer)
        observer(code, taken ? outcome.slot : -1, taken, outcome.cut, outcome.line.c_str());
    return taken;
}

bool CAMERA::IsEventFiltered(int slot, const Ship* ship, const Ship* other) const
{
    // In slots 9, 10 and 14 the camera watches the other ship, so that one must exist. The level
    // test on ship also rejects a null ship, which lets ReportEvent use both pointers in these
    // slots without testing them again.
    const Ship* subject = slot == 9 || slot == 10 || slot == 14 ? other : ship;
    bool filtered = !subject || DetectionLevel(ship) == 0;
    if (restricted3dCamera
        && (slot == 3 || slot == 5 || slot == 7 || slot == 9 || slot == 11 || slot == 13 || slot == 14 || slot == 15))
        filtered = true;
    if (type == CAM_TORPEDOPLOT || type == CAM_NAVPLOT || type == CAM_FREE)
        filtered = true;
    else if ((slot == 12 || slot == 16) && subject) {
        const Ship* selected = SelectedShipSlot();
        if (!selected || subject->division != selected->division)
            filtered = true;
    }
    return filtered;
}

// The longer since the last cut began or ended, the lower the priority needed. At a clock of 20
// the threshold is 2, so slot 5 (priority 2) may cut and slot 9 (priority 1) may not. An event
// must also outrank the one shown, so priority 0 cuts only when none is shown and the clock is
// past 35. Priority 3 always cuts, and it alone interrupts slot 13. On success the running cut is
// ended here, so call this only when StartEventCut will follow.
bool CAMERA::ShouldCutToEvent(int slot)
{
    int shown = EventPriority(eventSlot);
    int wanted = EventPriority(slot);
    int threshold = clock > 35.0f ? 0 : clock > 25.0f ? 1 : clock > 15.0f ? 2 : 3;
    bool cut = wanted >= threshold && ((wanted > shown && eventSlot != 13) || wanted == 3);
    if (cut && eventSlot != -1)
        EndEventCut();
    return cut;
}

void CAMERA::StartEventCut(int slot)
{
    // Saved only when coming from another type; otherwise the event view itself would become the
    // view to return to.
    if (type != CAM_EVENT) {
        typeBeforeEvent = type;
        savedView.heading = heading;
        savedView.lookAt = lookAt;
        savedView.pitch = pitch;
        savedView.position = position;
        speedBeforeEvent = GetCameraHost().GameSpeed();
        framingBeforeEvent = divisionFraming;
    }
    if (!GetCameraHost().IsMultiplayer())
        GetCameraHost().SetGameSpeed(0);
    clock = 0.0f;
    eventSlot = slot;
    divisionFraming = 0;
    // The pose is read while type still names the view being left, so the event starts from where
    // the eye stands now.
    Vec3 p = GetPosition();
    float h = GetHeading(), q = GetPitch();
    heading = h;
    position = p;
    pitch = q;
    type = CAM_EVENT;
}

void CAMERA::EndEventCut()
{
    CameraHost& h = GetCameraHost();
    // Done before the type test, so the map comes back even if the camera has already left the
    // event type.
    if (switchedFromMap && forcedAutocam && !h.IsMapShown())
        h.ToggleMap();
    switchedFromMap = 0;
    if (type != CAM_EVENT)
        return;
    clock = 0.0f;
    lookAt = savedView.lookAt;
    divisionFraming = framingBeforeEvent;
    if (!h.IsMultiplayer())
        h.SetGameSpeed(speedBeforeEvent);
    type = typeBeforeEvent;
    eventSlot = -1;
    if (IsGlideEnabled())
        StartGlide(2.0f);
    if (type == CAM_OWNSHIP) {
        ownShipView.position = ownShipView.position - ownShipOffset.position;
        position = position - ownShipOffset.position;
    }
}

bool CAMERA::ReportEvent(int code, const Ship* ship, const Ship* other, float value)
{
    if (!autocam)
        return false;
    int slot = EventSlotFor(code, ship);
    // The range test must stay ahead of eventEnabled[slot], since unmapped codes arrive here as
    // slots.
    if (slot < 0 || slot >= kEventSlots || IsEventFiltered(slot, ship, other) || !eventEnabled[slot])
        return false;
    outcome.slot = slot;
    ShipEventMemory* memory = MemoryOf(ship);
    Ship* first = const_cast<Ship*>(ship);
    Ship* second = const_cast<Ship*>(other);
    auto randomOrbit = [this] { eventView.orbitAngle = static_cast<float>(CameraRandom100()) * 3.59f; };
    // Set eventTimeLeft before calling this: with gliding allowed that longer time stands,
    // otherwise it is replaced by the short one. A sinking thus runs 10 seconds with a glide and 4
    // without.
    auto glideOr = [this](float shortTime) {
        if (IsGlideEnabled())
            StartGlide(2.0f);
        else
            eventTimeLeft = shortTime;
    };
    // A fixed view 250 m off the ship's bow quarter, 100 m up.
    auto quarterView = [this](const Ship* s) {
        float side = CameraRandom100() >= 51 ? 45.0f : -45.0f;
        Vec3 p = s->GetPosition() + UnitOfHeading(WrapAngle(s->GetHeading() + side)) * 250.0f;
        p.y = 100.0f;
        eventView.position = p;
    };
    bool cut = false;
    switch (slot) {
    case 1:
    case 2:
        if (!memory || memory->sinkingReported)
            break;
        // Marked before the cut is decided, so a sinking is reported once per ship even when the
        // camera stays where it is.
        memory->sinkingReported = 1;
        cut = ShouldCutToEvent(slot);
        if (cut) {
            StartEventCut(slot);
            eventTimeLeft = 10.0f;
            eventView.ship = first;
            glideOr(4.0f);
        }
        Post("%s sinks", ship, nullptr, cut, 6.0f);
        if (cut) {
            randomOrbit();
            eventOrbitRate = 22.0f;
        }
        break;
    case 3:
    case 4:
        cut = ShouldCutToEvent(slot);
        if (cut) {
            StartEventCut(slot);
            eventView.ship = first;
            glideTime = -1.0f;
            eventTimeLeft = 4.0f;
        }
        Post("%s is hit by a torpedo", ship, nullptr, cut, 6.0f);
        if (cut) {
            randomOrbit();
            eventOrbitRate = 90.0f;
        }
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 15:
    case 16: {
        if (slot == 7 || slot == 8) {
            if (!memory || memory->onFireReported)
                break;
            memory->onFireReported = 1;
        }
        cut = ShouldCutToEvent(slot);
        if (cut) {
            StartEventCut(slot);
            eventTimeLeft = slot == 7 || slot == 8 ? 8.0f : 6.0f;
            eventView.ship = first;
            glideOr(4.0f);
        }
        const char* format = slot == 5 || slot == 6 ? "A turret on the %s explodes"
            : slot == 7 || slot == 8                ? "%s is on fire!"
                                                    : "%s is illuminated by a flare";
        Post(format, ship, nullptr, cut, 6.0f);
        if (cut) {
            randomOrbit();
            eventOrbitRate = 90.0f;
        }
        break;
    }
    case 9:
    case 10:
        cut = ShouldCutToEvent(slot);
        if (cut) {
            StartEventCut(slot);
            eventView.ship = second;
            glideTime = -1.0f;
            eventTimeLeft = 4.0f;
        }
        Post("%s is hit by a shell fired from the %s", other, ship, cut, 6.0f);
        if (cut) {
            randomOrbit();
            eventOrbitRate = 90.0f;
        }
        break;
    case 11:
    case 12:
        if (!memory || memory->lastFireReport >= 0.0f)
            break;
        cut = ShouldCutToEvent(slot);
        Post("%s fires at the %s", ship, other, cut, 6.0f);
        if (cut) {
            // Stamped only on a cut, so until then the ship's further shots in these slots still
            // post lines.
            memory->lastFireReport = cameraEventClock;
            StartEventCut(slot);
            eventTimeLeft = 6.0f;
            eventView.ship = first;
            glideTime = -1.0f;
            quarterView(ship);
        }
        break;
    case 13: {
        if (!memory || cameraEventClock - memory->lastFireReport < 30.0f)
            break;
        // Stamped with or without a cut, which spaces this ship's salvo reports at least 30
        // seconds apart and also stops its slot 11 and 12 reports.
        memory->lastFireReport = cameraEventClock;
        cut = ShouldCutToEvent(slot);
        if (cut) {
            gliding = 0;
            Post("%s fires at the %s", ship, other, cut, value + 5.0f);
            StartEventCut(slot);
            eventTimeLeft = value + 5.0f;
            // The value serves as flight time in seconds: the aim point leads the target by that
            // long, and the horizontal speed covers the distance in it. The upward speed is about
            // half of what gravity takes away on the way, so the arc ends near its starting
            // height. For 20 seconds it is 100 up, against a loss of 196. Zero would divide by
            // zero, hence the empty vector.
            float b = value;
            Vec3 aim;
            if (other)
                aim = other->GetPosition() + UnitOfHeading(other->GetHeading()) * (b * other->speed);
            Vec3 from = ship->GetPosition();
            salvoVelocity = b != 0.0f ? (aim - from) * (1.0f / b) : Vec3 {};
            salvoVelocity.y = b * 5.0f;
            eventView.position = from;
            eventView.ship = second;
        } else {
            Post("%s fires at the %s", ship, other, cut, value + 5.0f);
        }
        break;
    }
    case 14:
        cut = ShouldCutToEvent(slot);
        Post("%s detects new contact", ship, nullptr, cut, 6.0f);
        if (cut) {
            StartEventCut(slot);
            eventTimeLeft = 6.0f;
            eventView.ship = second;
            if (IsGlideEnabled())
                StartGlide(2.0f);
            quarterView(other);
        }
        break;
    default:
        break;
    }
    outcome.cut = cut;
    CameraHost& h = GetCameraHost();
    // Tested after the cut has begun, because ending a replaced cut may just have brought the map
    // back.
    if (cut && forcedAutocam && h.IsMapShown()) {
        switchedFromMap = 1;
        h.ToggleMap();
    }
    return true;
}

void CAMERA::UpdateEventView(float dt)
{
    eventTimeLeft -= dt;
    CameraViewPoint& v = eventView;
    Ship* s = v.ship;
    // A cut whose ship is gone (a loaded record may name none) has nothing to show.
    if (!autocam || eventTimeLeft <= 0.0f || !s) {
        EndEventCut();
        return;
    }
    const int slot = eventSlot;
    bool handled = true;
    if (IsOrbitSlot(slot)) {
        Vec3 p = s->GetPosition() + UnitOfHeading(WrapAngle(s->GetHeading() + v.orbitAngle)) * 250.0f;
        p.y = 100.0f;
        v.position = p;
        float start = slot == 1 || slot == 2 ? 6.5f : 4.5f;
        // The orbit waits until the glide has had time to arrive. A 10 second sinking holds still
        // for 3.5 seconds, then turns 22 degrees a second for 6.5, about 143 degrees. Torpedo and
        // shell hits start at 4 seconds, already below 4.5, and make one full circle at 90 degrees
        // a second.
        if (eventTimeLeft <= start)
            v.orbitAngle += dt * eventOrbitRate;
    } else if (slot == 11 || slot == 12 || slot == 14) {
    } else if (slot == 13) {
        Vec3 p = v.position;
        Vec3 target = s->GetPosition();
        Vec3 q { p.x, 0.0f, p.z };
        // The eye rides the salvo's arc, never below 50 m, and stops for good once within 500 m of
        // the target, measured from sea level under the eye.
        if (Length(q - target) >= 500.0f) {
            salvoVelocity.y -= dt * 9.8f;
            p = p + salvoVelocity * dt;
            p.y = std::fmax(p.y, 50.0f);
        } else {
            salvoVelocity = Vec3 {};
        }
        v.position = p;
        Vec3 c = GetPosition();
        Vec3 toShip = target - c;
        if (toShip.x != 0.0f || toShip.z != 0.0f)
            v.heading = HeadingOfVector(toShip);
        // The angle of elevation: the camera may stand higher above the ship than it is far from it.
        float horizontal = std::sqrt(toShip.x * toShip.x + toShip.z * toShip.z);
        float height = c.y - target.y;
        // Negative pitch looks down: 100 m up and 100 m away gives -45 degrees. With both
        // distances zero the old pitch stays.
        if (horizontal > 0.0f || height != 0.0f)
            v.pitch = -std::atan2(height, horizontal) * kDegreesPerRadian;
    } else {
        handled = false;
    }
    if (!handled)
        return;
    // Slot 13 has set its own angles above. Slots 11, 12 and 14 keep the position chosen at the
    // cut, and only their aim follows the ship.
    if (slot != 13)
        AimAngles(GetPosition(), s->GetPosition(), v.pitch, v.heading);
    lookAt = s->GetPosition();
    ApplyViewPoint(dt);
    if (autoId)
        RequestTag(s);
}
