#pragma once
// Start-up shared by the targets that drive whole battles: quiet log, no
// sleeps, plain hull models, and the test fixture's tables and master list.
// Aborts when the fixture cannot be loaded, since every input would be wasted.

void InitBattleFuzzing();
