#pragma once
// One torpedo of a mount's salvo: its run through the water and its touch on a hull.

#include "platform/Types.h"

#include <cstdint>

class Ship;
class TorpedoMount;

class Torpedo {
public:
    void Init(TorpedoMount* owner, float warheadValue);
    // Moves a running torpedo; one whose run is over keeps moving but can no longer hit.
    void Update(float dt);
    // The ship whose hull the torpedo touches (then locked out for 30 s), or null.
    Ship* CheckHit();
    // Percent chance that a touching torpedo explodes.
    int GetHitChance() const;
    // Flooding, critical hits and effects of an explosion on `struck`; nothing
    // before the torpedo has run 60 s (it is not yet armed).
    void ApplyHit(Ship* struck, bool fromNetwork);

    TorpedoMount* mount = nullptr;
    uint8_t spare = 0;
    uint8_t running = 0;
    float displayTimeLeft = 0.0f;
    float displaySpeed = 0.0f;
    float timeLeft = 0.0f;
    float runTime = 0.0f;
    float hitLockout = 0.0f;
    float warhead = 0.0f;
    float speed = 0.0f;
    float distanceAtFiring = 0.0f;
    int32_t contactLevelAtFiring = 0;
    Vec3 position;
    float heading = 90.0f;
    Ship* target = nullptr;
};

// Percent chance that a torpedo of a navy (0 USN, 1 RN, 2 KM, 3 IJN) works in
// a year; years outside the table take its nearest year.
int NationalTorpedoChance(int navy, int year);

// What torpedo work reports to an observer (the battle harness's trace).
enum class TorpedoEventKind { Fired, Hit, Unarmed, Dud, SpreadFired, SpreadEnded };
struct TorpedoEvent {
    TorpedoEventKind kind;
    const Ship* ship; // the firing ship
    int mount; // mount number, -1 for spread events
    const Ship* struck; // the ship touched, or null
    int count; // torpedoes fired, or tubes of a spread
    float value; // flotation lost by a hit, or the spread's lifetime in seconds
};
using TorpedoObserver = void (*)(const TorpedoEvent& event);
void SetTorpedoObserver(TorpedoObserver observer); // null stops reporting
void ReportTorpedoEvent(const TorpedoEvent& event);
