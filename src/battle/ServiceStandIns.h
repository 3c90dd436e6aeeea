#pragma once
// The least of the camera and map, sound, panels, front end and multiplayer
// services that a battle without a display needs. Each service's
// own subsystem replaces these as it lands; state the battle reads (the
// camera position, the map's display options) is kept for real. They live in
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

class CAMERA {
public:
    // Hands a battle event to the event camera and the ticker; only the last one is kept here.
    void ReportShipEvent(int id, const ::Ship* ship, const ::Ship* other, float weight)
    {
        lastEventId = id;
        lastEventShip = ship;
        lastEventOther = other;
        lastEventWeight = weight;
        ++eventCount;
    }
    void ResetForBattle() { eventFlags = 0; }
    void ResetShipEventMemory() { eventMemory = 0; }
    // The camera's record in a saved game. This camera keeps nothing across a save: it writes
    // zeros and passes over what a file holds.
    static constexpr size_t kSavedRecordSize = 592;
    bool WriteSaved(FILE* file) const;
    bool ReadSaved(SectionReader& in);
    Vec3 GetPosition() const { return position; }
    Vec3 position { 0.0f, 30.0f, 0.0f };
    int eventFlags = 0;
    int eventMemory = 0;
    int lastEventId = -1;
    const ::Ship* lastEventShip = nullptr;
    const ::Ship* lastEventOther = nullptr;
    float lastEventWeight = 0.0f;
    int eventCount = 0;
};
CAMERA* GetCamera();

// The All Ships list and the panels' state of a battle live above the battle; the panels
// hook in here. Without hooks both calls do nothing.
struct PanelHooks {
    void (*recordSighting)(const ::Ship* ship) = nullptr;
    void (*battleStart)() = nullptr;
};
void SetPanelHooks(const PanelHooks& hooks);

// Appends a ship to the first-sighting order of the All Ships list, once per ship.
void Record_Sighting(const ::Ship* ship);
// Shows or hides the radar symbol on a ship's ID tag.
void SetTagRadarSymbol(::Ship* ship, bool shown);

void ClearTickerMessages();
// A battle starts: the All Ships lists filled afresh and the panels' open requests cleared.
void Init_Ship_List();
bool ReadOptionsFile();
void ApplyOptions();

} // namespace standin

using standin::ApplyOptions;
using standin::CAMERA;
using standin::ClearTickerMessages;
using standin::GetCamera;
using standin::Init_Ship_List;
using standin::MULTIPLAYER;
using standin::multiplayerSession;
using standin::ReadOptionsFile;
using standin::Record_Sighting;
using standin::SetTagRadarSymbol;
