#pragma once
// Runs one battle from a loaded scenario: set-up, the per-frame step with
// pause, game speed and the run to the end, the after-battle resolution and
// the teardown.

// Battle set-up after a scenario or saved game was loaded.
void SetUpBattle();
// One frame without input or drawing: the speed factor, the frame's step
// (3 s while running to the end) and the battle step. Returns the step used.
float StepBattleFrame(float frameTime);
// What follows the last frame: losses, the after-battle resolution, scoring
// (not when the player quits the program) and the teardown.
void FinishBattle(bool quitting);
void ResolveDamagedShips();
void EndBattle();
