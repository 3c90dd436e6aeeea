#pragma once
// The eye of the 3D view, as the battle sees it: events to report, the reset at
// each battle start, the plotted tracks of the step, the camera's record in a
// saved game and where the eye stands. The camera itself lives above the battle
// (battleview) and installs itself here; without one the battle has no eye:
// reports go nowhere and a saved game carries a record of zeros.

#include "battle/CameraRecord.h"
#include "platform/Types.h"

class Ship;

class BattleCamera {
public:
    virtual ~BattleCamera() = default;
    // A battle event (after CanPlayerSeeEvent); false when refused before its slot was handled.
    virtual bool ReportShipEvent(int code, const Ship* ship, const Ship* other, float value);
    // The battle (a scenario or a saved game) has been loaded.
    virtual void ResetForBattle() { }
    // The battle ends: forget what was reported of its ships.
    virtual void ResetShipEventMemory() { }
    // A plotted course of a ship, handed on by the step (only x and z of the points count).
    virtual void FollowNavigationPlot(const Vec3* points, int count, Ship* ship);
    virtual void FillRecord(CameraRecord& r) const { r = CameraRecord {}; }
    // A checked record, applied after ResetForBattle.
    virtual void ApplyRecord(const CameraRecord& r) { (void)r; }
    virtual Vec3 GetPosition() const { return Vec3 { 0.0f, 30.0f, 0.0f }; }
};

// The installed camera, or the battle's own eyeless one; never null.
BattleCamera* GetCamera();
// Null puts the eyeless one back.
void SetBattleCamera(BattleCamera* camera);
// Uninstalls the camera if it is the one installed.
void ClearBattleCamera(const BattleCamera* camera);
