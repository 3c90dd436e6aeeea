// The ship's state machine: normal, sinking, sunk, out of action and
// disengaged, the tests that move a ship between them, and the small queries
// over its side and division.

#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/MessageQueue.h"
#include "ships/MessageTable.h"
#include "ships/NetworkHooks.h"
#include "ships/Ship.h"

#include <cstdio>

namespace {

// A ship leaving the fight stops firing: every gun, torpedo mount and
// searchlight is lost, and it drops its targets.
void SilenceWeapons(Ship& s)
{
    // -1 is the destroyed status, which no repair time can stand for. GetDamageText looks for it,
    // so a silenced ship other than a SHIP_TR reads as "Heavy".
    for (Turret& t : s.mainTurrets)
        t.status = -1;
    for (auto& side : s.secondaryMounts) {
        for (Turret& t : side)
            t.status = -1;
    }
    for (TorpedoMount& m : s.torpedoMounts)
        m.status = -1;
    for (SearchLight& l : s.searchlights)
        l.status = -1;
    s.lightGuns = 0;
    s.mainTargets[0] = s.mainTargets[1] = nullptr;
    s.searchlightTargets[0] = s.searchlightTargets[1] = nullptr;
    s.starShellTargets[0] = s.starShellTargets[1] = nullptr;
    s.closeInWeaponsPercent = 0.0f;
    s.radarDamage = -1;
}

void SearchlightsOff(Ship& s)
{
    for (SearchLight& l : s.searchlights) {
        // A searchlight can be fitted without having a light object, so both are tested.
        if (l.present && l.light)
            l.light->SetOn(false);
    }
}

// Turned away by 10 degrees, to port or starboard at even odds.
void TurnAwayFromDivision(Ship& s)
{
    float turn = (RandomNumber() & 1) ? -10.0f : 10.0f;
    Battle().DetachShip(&s, turn, kCourseTurnBy, kKeepSpeed);
}

} // namespace

// Messages come only from the player's own side; for an enemy ship the call does nothing, and
// callers need not check.
void Ship::Report(int messageType, int parameter)
{
    if (side == Battle().playerSide)
        MessageQueue::Post(messageType, this, parameter);
}

// Has no guard of its own against a second call, which would repeat the sound, the message and the
// replay event. CheckStatus avoids that by returning early for a ship already sinking.
void Ship::StartSinking()
{
    state = SHIPSTATE_SINKING;
    Vec3 p = GetPosition();
    Battle().PlaySoundAt(79, 0, p.x, p.y, p.z);
    Report(Msg::Sinking);
    Battle().RecordReplayEvent(REPLAY_SINKING, this, nullptr);
    sinkingStyle = RandomNumber() % 6;
    propulsionPercent = 0.0f;
    propulsionRepairTime = 0.0f;
    SilenceWeapons(*this);
    TurnAwayFromDivision(*this);
}

// Wipes this ship from the contact tables of both sides, its own included. It does nothing while
// the state is normal, so the state must be changed before the call.
void Ship::ForgetContacts()
{
    if (state == SHIPSTATE_NORMAL || side < 0 || side >= kSides || index < 0 || index >= kShipsPerSide)
        return;
    for (int s = 0; s < kSides; ++s) {
        for (int i = 0; i < kShipsPerSide; ++i) {
            Ship* other = Battle().GetShip(s, i);
            if (other)
                other->contactLevel[side][index] = 0;
        }
    }
}

// Two tests in a fixed order: lost structure puts a ship out of action, lost flotation sinks it.
// When both are gone, one call takes a normal ship through both states and sends both reports.
void Ship::CheckStatus(float)
{
    if (state == SHIPSTATE_SINKING || state == SHIPSTATE_SUNK || state == SHIPSTATE_DISENGAGED)
        return;
    // Ships the remote player commands change state only by the peer's word.
    if (controller == 2)
        return;
    if (structure <= 0.0f && state == SHIPSTATE_NORMAL) {
        SearchlightsOff(*this);
        state = SHIPSTATE_OUT_OF_ACTION;
        Battle().RecordReplayEvent(REPLAY_OUT_OF_ACTION, this, nullptr);
        Report(Msg::OutOfAction);
        propulsionPercent = 0.0f;
        propulsionRepairTime = 0.0f;
        propulsionDamage = -1;
        SilenceWeapons(*this);
        TurnAwayFromDivision(*this);
    }
    // An out of action ship stays afloat until its flotation is gone too, and a normal ship can
    // sink with structure left.
    if (flotation <= 0.0f && (state == SHIPSTATE_NORMAL || state == SHIPSTATE_OUT_OF_ACTION)) {
        // A ship already out of action had its searchlights switched off when it entered that
        // state.
        if (state == SHIPSTATE_NORMAL)
            SearchlightsOff(*this);
        sinkingStyle = RandomNumber() % 6;
        StartSinking();
        // Ships with controller 2 returned above, so the hook tells the peer only of sinkings
        // decided on this machine.
        if (Battle().multiplayer && NetworkHooks().startedSinking)
            NetworkHooks().startedSinking(*this);
    }
}

// A normal ship leaves the battle once enough time has passed, it sees nobody, no normal enemy
// sees it and, unless the AI runs its division, it steers close to its side's disengage heading.
void Ship::CheckDisengage()
{
    BattleContext& w = Battle();
    // The fraction is cut off, so the test passes throughout a whole second, such as 40.0 to
    // 40.99, and not just once.
    if (state != SHIPSTATE_NORMAL || static_cast<int>(w.seconds) % 20 != 0)
        return;
    if (side < 0 || side >= kSides || division < 0 || division >= kDivisionsPerSide)
        return;
    const DivisionFacts own = w.DivisionOf(*this);
    bool aiDivision = own.aiControlled;
    if (w.elapsedMinutes < (aiDivision ? 60.0f : 20.0f))
        return;
    if (visibleCount != 0)
        return;
    if (!aiDivision) {
        // Within 20 degrees either way counts as on course, across north too. Heading 10 with 350
        // wanted gives -340, then 20, and passes; heading 31 with 10 wanted gives 21 and fails.
        int off = static_cast<int>(GetHeading()) - static_cast<int>(w.disengageHeading[side]);
        if (off < 0)
            off += 360;
        if (off > 20 && off < 340)
            return;
    }
    if (own.firstLegStarted)
        return;
    int other = 1 - side;
    for (int i = 0; i < kShipsPerSide; ++i) {
        const Ship* enemy = w.GetShip(other, i);
        if (!enemy || !enemy->inUse || enemy->state != SHIPSTATE_NORMAL)
            continue;
        // The second limit keeps the index inside the list should visibleCount ever exceed one
        // entry per ship slot.
        for (int k = 0; k < enemy->visibleCount && k < kSides * kShipsPerSide; ++k) {
            if (enemy->visibleShips[k] == this)
                return;
        }
    }
    // CheckStatus returns early for this state, so later damage can't sink the ship or put it out
    // of action.
    state = SHIPSTATE_DISENGAGED;
    visible = 0;
    Battle().DetachShip(this, 0.0f, kCourseTurnBy, kKeepSpeed);
    w.ClearDivisionShipCount(*this);
    Report(Msg::Disengaged);
    RemoveFireEffects();
    StopDamageSmoke();
}

void Ship::DetachFromDivision()
{
    Battle().DetachShip(this, kKeepSpeed, 0, kKeepSpeed);
}

// The worse of the two losses decides. Structure 150 of 200 is a 25 percent loss and flotation 90
// of 100 is 10, so the word is "Moderate", as "Light" ends just below 25. Except for SHIP_TR, a
// ship without a working main turret is "Heavy" even when nothing else is lost.
char* Ship::GetDamageText(char* text, int size) const
{
    if (!text || size <= 0)
        return text;
    const ShipClassData& cls = ClassData();
    // A class with 0 points counts as no loss, which also avoids dividing by zero.
    float structureLost = cls.hitPoints > 0.0f ? (1.0f - structure / cls.hitPoints) * 100.0f : 0.0f;
    float flotationLost = cls.floatPoints > 0.0f ? (1.0f - flotation / cls.floatPoints) * 100.0f : 0.0f;
    float lost = structureLost > flotationLost ? structureLost : flotationLost;
    bool gunsLeft = false;
    for (const Turret& t : mainTurrets)
        gunsLeft = gunsLeft || (t.present && t.status != -1);
    const char* word;
    if (shipType != SHIP_TR && !gunsLeft)
        word = "Heavy";
    else if (lost == 0.0f)
        word = "None";
    else if (lost < 25.0f)
        word = "Light";
    else if (lost < 75.0f)
        word = "Moderate";
    else
        word = "Heavy";
    snprintf(text, static_cast<size_t>(size), "%s", word);
    return text;
}

// One more than the highest division number in use, so gaps count: divisions 0 and 3 give 4. A
// side without ships gives 1.
int Ship::CountSideDivisions() const
{
    int highest = 0;
    for (int i = 0; i < kShipsPerSide; ++i) {
        const Ship* s = Battle().GetShip(side, i);
        if (s && s->inUse && s->division > highest)
            highest = s->division;
    }
    return highest + 1;
}

// Returns the lowest matching slot, which may be this ship's own, or -1 if there is none. Passing
// -1 as the division accepts any.
int Ship::FindNormalShipOnSide(int divisionNumber) const
{
    for (int i = 0; i < kShipsPerSide; ++i) {
        const Ship* s = Battle().GetShip(side, i);
        if (s && s->inUse && s->state == SHIPSTATE_NORMAL && (divisionNumber == -1 || s->division == divisionNumber))
            return i;
    }
    return -1;
}

// Each effect is stopped before it is deleted, and the pointer is cleared so that a second call
// finds nothing to do.
void Ship::RemoveFireEffects()
{
    for (auto& group : fireEffect) {
        for (EXPLOSION*& fire : group) {
            if (fire) {
                fire->Stop(1);
                delete fire;
                fire = nullptr;
            }
        }
    }
}

void Ship::StopDamageSmoke()
{
    for (auto& group : damageSmoke) {
        for (BLACKSMOKE*& smoke : group) {
            if (smoke) {
                smoke->Stop(1);
                delete smoke;
                smoke = nullptr;
            }
        }
    }
}
