/*
 * Counts named objects in a linked list, one entry per name with letter case ignored. Tracking
 * raises the current count and, when passed, the peak; untracking lowers only the current count.
 * Null names are ignored.
 */
#include "scene/ObjectTracker.h"

#include "platform/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {
struct TrackerEntry {
    char name[200];
    TrackerEntry* next;
    int current;
    int greatest;
};
TrackerEntry* trackerHead = nullptr;

TrackerEntry* Find(const char* name)
{
    for (TrackerEntry* e = trackerHead; e; e = e->next) {
        if (strcasecmp(e->name, name) == 0)
            return e;
    }
    return nullptr;
}

void Push(const char* name, int current, int greatest)
{
    TrackerEntry* e = new TrackerEntry;
    std::snprintf(e->name, sizeof(e->name), "%s", name);
    e->current = current;
    e->greatest = greatest;
    e->next = trackerHead;
    trackerHead = e;
}
} // namespace

void TrackObjectName(const char* name)
{
    if (!name)
        return;
    if (TrackerEntry* e = Find(name)) {
        ++e->current;
        e->greatest = std::max(e->greatest, e->current);
        return;
    }
    Push(name, 1, 1);
}

void UntrackObjectName(const char* name)
{
    if (!name)
        return;
    if (TrackerEntry* e = Find(name)) {
        --e->current;
        return;
    }
    // Released without ever being loaded: marked so that the dump shows it.
    Push(name, -100, 0);
}

int TrackedObjectCount(const char* name)
{
    TrackerEntry* e = name ? Find(name) : nullptr;
    return e ? e->current : 0;
}

void DumpObjectNames()
{
    const char* dashes = "---------------------------------------------------------\n";
    platform::DebugOutput(dashes);
    for (TrackerEntry* e = trackerHead; e; e = e->next)
        platform::DebugPrintf("%20s        %d current,     %d max\n", e->name, e->current, e->greatest);
    platform::DebugOutput(dashes);
    // Dumping also empties the list, so afterwards every name counts as untracked and
    // TrackedObjectCount returns 0 until something is tracked again.
    while (trackerHead) {
        TrackerEntry* next = trackerHead->next;
        delete trackerHead;
        trackerHead = next;
    }
}
