#pragma once
// The least of the sound, panels and front end services that a
// battle without a display needs. Each service's own subsystem replaces these
// as it lands. They live in
// their own namespace so that the real services never meet them at link time.

#include "battle/BattleNetwork.h"
#include "engine/Movie.h"
#include "engine/Sounds.h"
#include "platform/Types.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

class SectionReader;
class Ship;

namespace standin {

// The All Ships list and the panels' state of a battle live above the battle; the panels
// hook in here. Without hooks both calls do nothing.
struct PanelHooks {
    void (*recordSighting)(const ::Ship* ship) = nullptr;
    void (*battleStart)() = nullptr;
};
void SetPanelHooks(const PanelHooks& hooks);

// Appends a ship to the first-sighting order of the All Ships list, once per ship.
void Record_Sighting(const ::Ship* ship);

// A battle starts: the All Ships lists filled afresh and the panels' open requests cleared.
void Init_Ship_List();
// The player's preferences live above the battle: the game hooks the options
// file in here. Without hooks nothing is read and the battle keeps its settings.
struct OptionsFileHooks {
    bool (*read)() = nullptr;
    void (*apply)() = nullptr;
};
void SetOptionsFileHooks(const OptionsFileHooks& hooks);
bool ReadOptionsFile();
void ApplyOptions();

} // namespace standin

using standin::ApplyOptions;
using standin::Init_Ship_List;
using standin::ReadOptionsFile;
using standin::Record_Sighting;
