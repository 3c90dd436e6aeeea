// The hit rolls of torpedoes touching hulls, and what an explosion does.

#include "base/Utilities.h"
#include "ships/BattleContext.h"
#include "ships/Combat.h"
#include "ships/MessageQueue.h"
#include "ships/MessageTable.h"
#include "ships/NetworkHooks.h"
#include "ships/Ship.h"
#include "ships/Torpedo.h"

#include <cmath>

namespace {

// One observer serves the whole program; null means that events are dropped.
TorpedoObserver observer = nullptr;

// Scales a random number from 0 to 32767 down to 0 to 99; 16384 gives 50.
int Percent()
{
    return RandomNumber() * 100 / 32768;
}

} // namespace

void SetTorpedoObserver(TorpedoObserver o)
{
    observer = o;
}

void ReportTorpedoEvent(const TorpedoEvent& event)
{
    if (observer)
        observer(event);
}

void Torpedo::ApplyHit(Ship* struck, bool fromNetwork)
{
    // Not yet armed.
    if (!struck || runTime < 60.0f)
        return;
    BattleContext& w = Battle();
    // Only a hit found on this machine is passed on. One that came from the network is not sent
    // back, which would echo it between players.
    if (w.multiplayer && !fromNetwork && NetworkHooks().torpedoHit)
        NetworkHooks().torpedoHit(*this, *struck);
    if (struck->side >= 0 && struck->side < kSides)
        w.underFire[struck->side] = 1;
    Battle().RecordReplayEvent(REPLAY_TORPEDO_HIT, struck, nullptr);
    if (CanPlayerSeeEvent(nullptr, struck))
        Battle().ReportShipEvent(102, struck, nullptr, 3.0f);
    MessageQueue::Post(struck->side == w.playerSide ? Msg::HitByTorpedo : Msg::EnemyHitByTorpedo, struck, 0);
    // The machine that commands the ship applies the damage when the hit reaches it.
    if (w.multiplayer && !fromNetwork && struck->controller == 2)
        return;

    float before = struck->flotation;
    // A warhead of 660 gives a base of 2178, scaled by 25 to 174 percent, so the loss runs from
    // about 544 to 3790.
    float damage = warhead * warhead / 200.0f * (25 + RandomNumber() % 150) / 100.0f;
    struck->flotation -= damage;
    if (struck->flotation < 0.0f)
        struck->flotation = 0.0f;

    // The chance of severe criticals falls by 5 for each unit of belt armour. A warhead of 660
    // against a belt of 12 gives 40, shifted by -9 to +10.
    float c = 100.0f - 5.0f * struck->ClassData().beltArmour + (warhead - 660.0f) / 5.0f
        + (10 - RandomNumber() * 20 / 32768);
    c = ClampFloat(c, 0.0f, 100.0f);
    bool severe = Percent() < static_cast<int>(c);
    int b = Percent();
    // Rolls below 60 give no critical hit, 60 to 89 one, and 90 or more two.
    int criticals = b < 60 ? 0 : b < 90 ? 1 : 2;
    for (int i = 0; i < criticals; ++i) {
        static const int kSevere[4] = { 1, 4, 2, 11 };
        static const int kLight[2] = { 11, 4 };
        int type = severe ? kSevere[RandomNumber() * 4 / 32768] : kLight[RandomNumber() * 2 / 32768];
        ApplyCriticalHit(type, struck, 0.0f);
    }

    w.StartSplash(0.8f, position.x, position.y, position.z, 1);
    static const float kScales[3] = { 1.2f, 1.5f, 1.7f };
    static const float kDelays[3] = { 0.0f, 1.0f, 2.0f };
    for (int i = 0; i < 3; ++i) {
        if (HITEXPLOSION* e = w.NewHitExplosion()) {
            e->Initialize(kScales[i]);
            e->Start(position, 0, struck, kDelays[i]);
        }
    }
    // The loss is measured after flotation is held at 0, so the report gives what the ship really
    // lost, not the full damage rolled.
    ReportTorpedoEvent(TorpedoEvent { TorpedoEventKind::Hit, mount ? mount->ship : nullptr,
        mount ? mount->mountNumber : -1, struck, 1, before - struck->flotation });
}

// For each tube, finds a touched hull, rolls for a dud, then applies the hit. CheckHit has already
// started the lockout, so a dud is not rolled again on the next update.
void Ship::UpdateTorpedoHits()
{
    for (TorpedoMount& m : torpedoMounts) {
        if (!m.present)
            continue;
        for (int i = 0; i < m.tubeCount; ++i) {
            Torpedo& t = m.torpedoes[i];
            Ship* struck = t.CheckHit();
            if (!struck)
                continue;
            // A chance of 90 works on rolls 0 to 89 and fails on 90 to 99.
            if (t.GetHitChance() <= Percent()) {
                ReportTorpedoEvent(TorpedoEvent { TorpedoEventKind::Dud, this, m.mountNumber, struck, 1, 0.0f });
                continue;
            }
            ++m.hitsOfLastSalvo;
            // Reported here because ApplyHit returns without a word when the run is under 60 s.
            if (t.runTime < 60.0f)
                ReportTorpedoEvent(TorpedoEvent { TorpedoEventKind::Unarmed, this, m.mountNumber, struck, 1, 0.0f });
            t.ApplyHit(struck, false);
            // Once the counted hits match the torpedoes fired, the whole mount's run time is
            // cleared, and CheckHit then returns null for its tubes.
            if (m.hitsOfLastSalvo == m.torpedoesInLastSalvo) {
                for (int k = 0; k < m.tubeCount; ++k)
                    m.torpedoes[k].timeLeft = 0.0f;
            }
        }
    }
}
