// The hit rolls of torpedoes touching hulls, and what an explosion does.

#include <cmath>

#include "core/Game.h"
#include "core/Replay.h"
#include "core/Utilities.h"
#include "ships/Ship.h"
#include "ships/Torpedo.h"

namespace {

TorpedoObserver observer = nullptr;

int Percent()
{
    return RandomNumber() * 100 / 32768;
}

int RepairTime(int base, int spread)
{
    return base + RandomNumber() % spread;
}

// The critical hits a torpedo can cause: engines, rudder and extra flooding.
void ApplyTorpedoCritical(int type, Ship* s)
{
    switch (type) {
    case 1: {
        if (s->propulsionDamage == -1)
            return;
        int r = RandomNumber() % 100;
        if (r <= 90) {
            s->propulsionPercent -= r < 50 ? 10.0f : 20.0f;
            if (s->propulsionPercent <= 0.0f) {
                s->propulsionPercent = 0.0f;
                s->propulsionDamage = -1;
            }
        } else {
            s->propulsionDamage += RepairTime(240, 1200);
        }
        return;
    }
    case 2:
        s->steeringDamage += RandomNumber() % 100 < 15 ? RepairTime(60, 300) : RepairTime(240, 1200);
        return;
    case 11: {
        int f = static_cast<int>(s->ClassData().floatPoints);
        // Classes with fewer than 20 float points lose at least one point.
        int twentieth = f / 20 > 0 ? f / 20 : 1;
        int tenth = f / 10 > 0 ? f / 10 : 1;
        int loss = RandomNumber() % 20 < 10 ? RandomNumber() % twentieth + f / 20 : RandomNumber() % tenth + f / 10;
        s->flotation -= static_cast<float>(loss);
        if (s->flotation < 0.0f)
            s->flotation = 0.0f;
        return;
    }
    default:
        return;
    }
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
    (void)fromNetwork;
    // Not yet armed.
    if (!struck || runTime < 60.0f)
        return;
    GameWorld& w = game.world;
    if (struck->side >= 0 && struck->side < kSides)
        w.underFire[struck->side] = 1;
    RecordReplayEvent(3, struck, nullptr);

    float before = struck->flotation;
    float damage = warhead * warhead / 200.0f * (25 + RandomNumber() % 150) / 100.0f;
    struck->flotation -= damage;
    if (struck->flotation < 0.0f)
        struck->flotation = 0.0f;

    float c = 100.0f - 5.0f * struck->ClassData().beltArmour + (warhead - 660.0f) / 5.0f
        + (10 - RandomNumber() * 20 / 32768);
    c = ClampFloat(c, 0.0f, 100.0f);
    bool severe = Percent() < static_cast<int>(c);
    int b = Percent();
    int criticals = b < 60 ? 0 : b < 90 ? 1 : 2;
    for (int i = 0; i < criticals; ++i) {
        static const int kSevere[4] = { 1, 4, 2, 11 };
        static const int kLight[2] = { 11, 4 };
        int type = severe ? kSevere[RandomNumber() * 4 / 32768] : kLight[RandomNumber() * 2 / 32768];
        ApplyTorpedoCritical(type, struck);
    }

    w.StartSplash(1, position.x, position.y, position.z, 1);
    static const float kScales[3] = { 1.2f, 1.5f, 1.7f };
    for (float scale : kScales) {
        if (HITEXPLOSION* e = w.NewHitExplosion())
            e->Initialize(scale);
    }
    ReportTorpedoEvent(TorpedoEvent { TorpedoEventKind::Hit, mount ? mount->ship : nullptr,
        mount ? mount->mountNumber : -1, struck, 1, before - struck->flotation });
}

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
            if (t.GetHitChance() <= Percent()) {
                ReportTorpedoEvent(TorpedoEvent { TorpedoEventKind::Dud, this, m.mountNumber, struck, 1, 0.0f });
                continue;
            }
            ++m.hitsOfLastSalvo;
            if (t.runTime < 60.0f)
                ReportTorpedoEvent(TorpedoEvent { TorpedoEventKind::Unarmed, this, m.mountNumber, struck, 1, 0.0f });
            t.ApplyHit(struck, false);
            if (m.hitsOfLastSalvo == m.torpedoesInLastSalvo) {
                for (int k = 0; k < m.tubeCount; ++k)
                    m.torpedoes[k].timeLeft = 0.0f;
            }
        }
    }
}
