#pragma once
// The least of the sound, panels, front end and multiplayer services that a
// battle without a display needs. Each service's own subsystem replaces these
// as it lands. They live in
// their own namespace so that the real services never meet them at link time.

#include "engine/Movie.h"
#include "engine/Sounds.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class SectionReader;
class Ship;

namespace standin {

// Exists only in a multiplayer battle; a battle here never creates one.
class MULTIPLAYER {
public:
    void SendGameSpeed() { }
    void SendPause() { }
    void SendUnpause() { }
    // Splashes for the peers, sent in batches of at most 101; a full batch drops new ones.
    void QueueSplash(int x, int z, int size)
    {
        if (splashCount < 101) {
            splashes[splashCount][0] = x;
            splashes[splashCount][1] = z;
            splashes[splashCount][2] = size;
            ++splashCount;
        }
    }
    int splashes[101][3] = {};
    int splashCount = 0;
};
// The session of a multiplayer battle; null in single player.
extern MULTIPLAYER* multiplayerSession;

// The All Ships list and the panels' state of a battle live above the battle; the panels
// hook in here. Without hooks both calls do nothing.
struct PanelHooks {
    void (*recordSighting)(const ::Ship* ship) = nullptr;
    void (*battleStart)() = nullptr;
};
void SetPanelHooks(const PanelHooks& hooks);

// Appends a ship to the first-sighting order of the All Ships list, once per ship.
void Record_Sighting(const ::Ship* ship);

void ClearTickerMessages();
// A battle starts: the All Ships lists filled afresh and the panels' open requests cleared.
void Init_Ship_List();
bool ReadOptionsFile();
void ApplyOptions();

} // namespace standin

using standin::ApplyOptions;
using standin::ClearTickerMessages;
using standin::Init_Ship_List;
using standin::MULTIPLAYER;
using standin::multiplayerSession;
using standin::ReadOptionsFile;
using standin::Record_Sighting;
