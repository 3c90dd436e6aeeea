/*
 * Reports torpedo events as text and can order ships to fire. StartTorpedoTrace installs
 * PrintTorpedoEvent as the observer, so it has to run before OrderTorpedoFire if the firing events
 * of that order are to be printed. The order itself picks one target per ship and gathers the
 * mounts able to fire at it into a single spread.
 */
#include "TorpedoTrace.h"

#include "battle/GameWorld.h"
#include "ships/Spread.h"
#include "ships/Torpedo.h"

#include <cstdio>

namespace {

const char* ShipName(const Ship* s)
{
    return s ? s->name : "-";
}

// The event's fields change meaning with its kind: value is a run time in seconds for Fired,
// flotation lost for Hit and a lifetime for the spread kinds, while struck is the intended target
// when firing and the ship touched otherwise.
void PrintTorpedoEvent(const TorpedoEvent& e)
{
    const GameWorld& w = World();
    printf("torpedo: %02d:%02d:%05.2f ", w.hours, w.minutes, w.seconds);
    switch (e.kind) {
    case TorpedoEventKind::Fired:
        printf("fired \"%s\" mount %d tubes %d at \"%s\" run %.1f s\n", ShipName(e.ship), e.mount, e.count,
            ShipName(e.struck), e.value);
        break;
    case TorpedoEventKind::Hit:
        printf("hit \"%s\" by \"%s\" mount %d flotation lost %.1f left %.1f\n", ShipName(e.struck), ShipName(e.ship),
            e.mount, e.value, e.struck ? e.struck->flotation : 0.0f);
        break;
    case TorpedoEventKind::Unarmed:
        printf("unarmed \"%s\" touched by \"%s\" mount %d\n", ShipName(e.struck), ShipName(e.ship), e.mount);
        break;
    case TorpedoEventKind::Dud:
        printf("dud \"%s\" touched by \"%s\" mount %d\n", ShipName(e.struck), ShipName(e.ship), e.mount);
        break;
    case TorpedoEventKind::SpreadFired:
        printf("spread fired by \"%s\" tubes %d at \"%s\" lifetime %.1f s\n", ShipName(e.ship), e.count,
            ShipName(e.struck), e.value);
        break;
    case TorpedoEventKind::SpreadEnded:
        printf("spread of \"%s\" ended after %.1f s\n", ShipName(e.ship), e.value);
        break;
    }
}
} // namespace

void OrderTorpedoFire()
{
    GameWorld& w = World();
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < w.shipCount[side]; ++i) {
            Ship* s = w.ships[side][i];
            if (!s || s->state != SHIPSTATE_NORMAL || s->CountTorpedoMounts() == 0)
                continue;
            Ship* nearest = nullptr;
            float best = 1.0e9f;
            for (int j = 0; j < w.shipCount[1 - side]; ++j) {
                Ship* e = w.ships[1 - side][j];
                // The strict comparison keeps the earlier ship when two are equally far away.
                if (e && e->state == SHIPSTATE_NORMAL && s->GetRange(e) < best) {
                    best = s->GetRange(e);
                    nearest = e;
                }
            }
            if (!nearest)
                continue;
            Spread* spread = nullptr;
            for (TorpedoMount& m : s->torpedoMounts) {
                // Mounts that have already fired a salvo are left out, so a repeated call does not
                // order them again.
                if (!m.present || m.salvosFired > 0 || !m.CanFireAt(nearest))
                    continue;
                // The spread is made when the first usable mount turns up, so a ship without one
                // creates no empty spread. A null result ends the order for all remaining ships as
                // well.
                if (!spread && !(spread = Spread::Create(false)))
                    return;
                s->torpedoTarget = nearest;
                s->SetTorpedoSpread(0);
                m.target = nearest;
                spread->AddMount(&m);
            }
            if (spread) {
                spread->Update(0.0f);
                spread->Fire();
            }
        }
    }
}

void StartTorpedoTrace()
{
    SetTorpedoObserver(PrintTorpedoEvent);
}
