#pragma once
// Debug tracker of loaded models and decal series by name: how many are
// loaded now and the most at once, dumped when the program ends.

void TrackObjectName(const char* name);
void UntrackObjectName(const char* name);
void DumpObjectNames();
// Current count of a tracked name; 0 when it is not tracked (tests).
int TrackedObjectCount(const char* name);
