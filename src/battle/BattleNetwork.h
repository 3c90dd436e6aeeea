#pragma once
// What the battle asks of a network battle, and the battle's events the other
// machines must see. The multiplayer layer installs its session object here
// while it exists; a battle is a network battle exactly then.

class Ship;

class BattleNetwork {
public:
    virtual ~BattleNetwork() = default;
    virtual void SendGameSpeed() = 0;
    virtual void SendPause() = 0;
    virtual void SendUnpause() = 0;
    // A splash for the peers; they are sent in batches.
    virtual void QueueSplash(float x, float z, float size) = 0;
    // The step's network work after the ships have moved: ticks, senders and the receive loop.
    virtual void StepBattle(float dt) = 0;
    // The battle waits for the other side to leave the huddle.
    virtual bool WaitingForOtherSide() const = 0;
    // A star shell of this machine burst into a flare over the ship: the peers show it too.
    virtual void SendFlare(float, float, float, float, float, const Ship*) { }
};

// The session of a network battle; null in single play.
extern BattleNetwork* multiplayerSession;
