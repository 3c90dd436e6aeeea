#pragma once
// Torpedo mounts and the torpedoes they carry.

#include "platform/Types.h"
#include "ships/Torpedo.h"
#include "ships/Turret.h"

#include <cstdint>

constexpr int kTorpedoMounts = 4;
constexpr int kTorpedoesPerMount = 32;
constexpr float kNoIntercept = 1.0e9f;

// Last firing or aiming data for the single-ship torpedo panel.
struct TorpedoPanelValues {
    int rangeMetres = 0;
    int targetKnots = 0;
    int fixed = 90;
};
const TorpedoPanelValues& TorpedoPanel();

class TorpedoMount : public ShipComponent {
public:
    // Fits mount number (0..3) from the ship's class row on a model part; false
    // when the class names a torpedo type the table lacks (the mount stays unfitted).
    bool Init(Ship* owner, int modelPart, int number);
    void Clear();

    // Heading 0..360 on which a torpedo at the ship's speed setting meets the
    // target. *reachable (when given) is false when the target outruns the
    // torpedo at this aspect; the heading then leads by the most it can, 90.
    float GetLeadAngle(const Ship* aim, bool* reachable = nullptr) const;
    // Yards a torpedo on `heading` runs to where it meets the target's track;
    // kNoIntercept when the two never meet.
    float GetRunDistance(const Ship* aim, float heading) const;
    // Within reach at some speed setting (the ship keeps the setting that
    // reached, or the last tried) and the lead bearing inside the mount's arc.
    bool CanFireAt(const Ship* aim);
    // Fires the salvo on the given tube headings; false when the mount may not fire.
    bool FireTube(const float* headings);
    // Angle between neighbouring torpedoes of a spread of `tubes` torpedoes.
    float GetTubeOffsetAngle(const Ship* aim, int tubes) const;
    void Update(float dt);
    // Speed setting of the owning ship, held within 0..2.
    int SpeedSetting() const;

    int32_t mountNumber = 0;
    char torpedoType[32] = {};
    char mountName[32] = {};
    char mountSide[32] = {};
    int32_t tubeCount = 0;
    int32_t spareSalvos = 0;
    int32_t salvosFired = 0;
    int32_t torpedoesLeft = 0;
    int32_t torpedoesInLastSalvo = 0;
    int32_t hitsOfLastSalvo = 0;
    float timeToTarget = 0.0f;
    float runTimeLeft = 0.0f;
    int32_t navy = 0;
    float ranges[3] = {};
    float speeds[3] = {};
    Ship* target = nullptr;
    Torpedo torpedoes[kTorpedoesPerMount];
};
