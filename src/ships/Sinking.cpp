// A sinking ship goes down on an even keel, bow up or bow down, either upright
// or after capsizing, and is declared sunk once its hull is deep enough.

#include "base/Utilities.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"
#include "ships/BattleContext.h"
#include "ships/MessageQueue.h"
#include "ships/MessageTable.h"
#include "ships/Ship.h"

namespace {

constexpr float kSunkDepth = -150.0f;
constexpr float kOutOfSight = 10000000.0f;

// Shows the part on all three detail levels, so the hull bottom stays visible if the current level
// changes during the sinking. A negative index means the model has no such part, and that level is
// left as it is.
void ShowHullBottom(Ship& s)
{
    for (int level = 0; level < 3; ++level) {
        int part = s.lods[level]->FindPart("HullBot");
        if (part >= 0)
            s.lods[level]->ShowPart(part);
    }
}

} // namespace

void Ship::UpdateSinking(float dt, OCEAN*)
{
    if (state != SHIPSTATE_SINKING)
        return;
    // The camera shows a sinking once, however many steps it is told of it.
    if (CanPlayerSeeEvent(this, nullptr))
        Battle().ReportShipEvent(101, this, nullptr, 10.0f);
    PartModel* model = GetCurrentLOD();
    if (!model || model->PartCount() == 0)
        return;
    Vec3 position = model->RootPosition();
    float pitch = model->PartPitch(0);
    float roll = model->PartRoll(0);
    // Half the step scales the timed changes below: 2.0f * h is one degree per unit of dt, 4.0f *
    // h is two and 64.0f * h is thirty-two.
    float h = dt / 2.0f;

    // The depth tested is the one the previous call left. Setting the state here makes later calls
    // return at the top, so the messages and the clean-up happen once.
    if (position.y < kSunkDepth) {
        state = SHIPSTATE_SUNK;
        model->SetRootPosition(Vec3 { kOutOfSight, kOutOfSight, kOutOfSight });
        GetScene()->RemoveObject(model);
        ForgetContacts();
        if (sinkEffect)
            sinkEffect->Stop();
        Battle().RecordReplayEvent(REPLAY_SUNK, this, nullptr);
        MessageQueue::Post(side == Battle().playerSide ? Msg::Sunk : Msg::EnemySunk, this, 0);
        RemoveFireEffects();
        StopDamageSmoke();
        return;
    }

    bool effectActive = sinkEffect && sinkEffect->active;
    if (effectActive)
        sinkEffect->Update(h);
    const Vec3 effectPoint { position.x, 0.2f, position.z };
    speed = 0.0f;
    bool steep = pitch > 15.0f || pitch < -15.0f;
    // The acceleration itself keeps growing, ten times as fast once the pitch passes 15 degrees
    // either way. With dt 0.1, h is 0.05 and a level ship gains 0.00004 a call, a steep one
    // 0.0004.
    verticalAcceleration -= h * (steep ? 0.008f : 0.0008f);
    verticalSpeed += verticalAcceleration;

    // Styles 3 to 5 roll over first, and only then do 4 and 5 start to pitch. Styles 1 and 2 pitch
    // from the start, and other values go down without a change of pitch.
    if (sinkingStyle >= 3 && sinkingStyle <= 5) {
        // The exact comparison works because the clamps below store exactly 180.
        if (roll == 180.0f || roll == -180.0f) {
            if (sinkingStyle == 5)
                pitch -= 2.0f * h;
            else if (sinkingStyle == 4)
                pitch += 2.0f * h;
            if (sinkEffect && !effectActive)
                sinkEffect->Start(500.0f, effectPoint);
        } else if (roll == 0.0f) {
            // A random bit picks the side, and from then on the sign of the roll keeps the ship
            // turning the same way.
            roll += (RandomNumber() & 1) ? 2.0f * h : -2.0f * h;
            ShowHullBottom(*this);
        } else if (roll > 0.0f) {
            roll += roll <= 5.0f ? 4.0f * h : 64.0f * h;
            if (roll > 180.0f)
                roll = 180.0f;
        } else {
            roll += roll >= -5.0f ? -4.0f * h : -64.0f * h;
            // Both signs mean the same attitude, so this side also ends on 180. With h 0.05, a
            // roll of -179 steps by -3.2 to -182.2 and is set to 180.
            if (roll < -180.0f)
                roll = 180.0f;
        }
    } else {
        if (sinkingStyle == 2)
            pitch -= 2.0f * h;
        else if (sinkingStyle == 1)
            pitch += 2.0f * h;
        if (!effectActive) {
            ShowHullBottom(*this);
            if (sinkEffect)
                sinkEffect->Start(500.0f, effectPoint);
        }
    }
    // Once per call whatever the step: the descent follows the calls, not the clock.
    position.y += verticalSpeed;
    model->SetRootPosition(position);
    model->SetPartPitch(0, pitch);
    model->SetPartRoll(0, roll);
}
