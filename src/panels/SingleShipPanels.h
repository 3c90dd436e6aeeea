#pragma once
// The four single-ship panels of the bottom panel: main guns (12), secondary
// guns (13, the same page on the secondary battery), status and damage (11)
// and torpedoes (14). Each registers with the panel frame as a BattlePanel;
// the ship popup serves their target lists (PopupRequests.h).
//
// Drawing reads the ship and never changes it: the gunnery read-outs work on a
// copy of the turret aimed at the target, and the torpedo reach is tested with
// the ship's run setting put back afterwards.

#include "engine/Menu.h"
#include "panels/PanelFrame.h"
#include "platform/Surface.h"
#include "ships/Combat.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Ship;
class Spread;
class Turret;
class TorpedoMount;

namespace panels {

// Command ids of the gun panels' hot spots.
enum GunPanelCommand : int32_t {
    kGunFirstCommon = 325,
    kGunFirstAp = 326,
    kGunFirstHe = 327,
    kGunFirstAuto = 328,
    kGunViewModifiers = 332,
    kGunViewTurrets = 333,
    kGunViewData = 334,
    kGunDivisionControl = 335,
    kGunLocalControl = 336,
    kGunSecondCommon = 354,
    kGunSecondAp = 355,
    kGunSecondHe = 356,
    kGunSecondAuto = 357,
    kGunFirstTargetBox = 376,
    kGunSecondTargetBox = 377,
    kGunTurretDiagram = 378,
};

enum GunView : int32_t { kViewModifiers = 0, kViewTurrets = 1, kViewData = 2 };

// What a gun panel reads of the gunnery for its target: the breakdown of one hit-chance
// call and, for the data view, reload and penetration. Computed on a copy of the battery's
// first fitted gun aimed at the target; nothing of the ship or the random numbers is touched.
struct GunReadout {
    bool valid = false; // a target and a fitted gun
    HitChanceBreakdown chance {};
    float reloadSeconds = 0.0f; // the gun's own
    float reloadFactor = 1.0f; // the ship's multiplier
    float beltPenetration = 0.0f;
    float deckPenetration = 0.0f;
};
GunReadout ComputeGunReadout(const Ship& ship, bool secondary, const Ship* target);

// Direct and plunging fire in per cent from the range percentage p.
void FireProbabilities(float rangePercent, float& direct, float& plunging);
// The modifier bar: its length (at most 38) and its top edge; 0 length for 0.
void ModifierBar(int value, int& length, int& top);
// "12.35": two decimals, no sign, "0." before a value below 1.
std::string TwoDecimals(float value);

class SingleGunPanel : public BattlePanel {
public:
    explicit SingleGunPanel(bool secondary);
    void Load(Menu& item) override;
    void LoadParts() override;
    void Release() override;
    void Draw(Ship& selected, platform::Surface& back) override;
    void DrawGraphics(Ship& selected, platform::Surface& back);
    void DrawText(Ship& selected, platform::Surface& back);
    void HandleMouse(int command, int value, Ship* selected) override;
    // A battle starts: no list is left open.
    void ForgetChoosing();

    bool IsSecondary() const { return secondary; }
    // The battery's guns that are fitted, in the diagram's order (main: slots 0 to 19;
    // secondary: side groups 0 to 3, mounts 0 to 9); how many.
    int FittedGuns(Ship& ship, Turret* out[40]) const;
    // The click box and icon place of a main turret slot or a secondary mount.
    static Rect MainTurretClickBox(int slot);
    static Rect SecondaryMountClickBox(int group, int mount);

    uint8_t choosingFirst = 0;
    uint8_t choosingSecond = 0;
    int32_t view = kViewTurrets;
    int32_t targetSlot = 0;

private:
    void LocalControl(Ship& s);
    void AllocateTurret(Ship& s);
    bool secondary;
};

SingleGunPanel& TheSingleMainGunPanel();
SingleGunPanel& TheSingleSecondaryGunPanel();
// Loads of the shared part bitmaps since start-up, for the tests: each file is read once.
int GunPanelPartLoads();

class SingleStatusPanel : public BattlePanel {
public:
    void Load(Menu& item) override;
    void LoadParts() override;
    void Release() override;
    void Draw(Ship& selected, platform::Surface& back) override;
    void DrawDamage(Ship& selected, platform::Surface& back);
    void DrawLists(Ship& selected, platform::Surface& back);
    void HandleMouse(int command, int value, Ship* selected) override;
    // A battle starts: searchlight warnings may be written again for the new ships.
    void StartBattle();

    // 1 main guns, 2 secondary guns, 3 torpedo mounts, 0 systems; kept between battles.
    int32_t subPage = 0;

    // The profile picture of the class last shown, read once per class.
    void DisplayProfile(const Ship& ship, int x, int y, platform::Surface* dest);
    void ReleaseProfile();
    int ProfileReads() const { return profileReads; }

private:
    void DrawMainGunPage(Ship& s, platform::Surface& back);
    void DrawSecondaryPage(Ship& s, platform::Surface& back);
    void DrawTorpedoPage(Ship& s, platform::Surface& back);
    void DrawSystemsPage(Ship& s, platform::Surface& back);

    platform::Surface profile;
    std::string profileClass;
    bool profileTried = false;
    int profileReads = 0;
    uint8_t searchlightWarned[2][14] = {};
};

SingleStatusPanel& TheSingleStatusPanel();

// "No Damage", "Light Damage", "Medium Damage" or "Heavy Damage" from the level L.
const char* DamageLevelText(int level);
// L from the ship's structure and flotation against its class.
int DamageLevel(const Ship& ship);

enum TorpedoCommand : int32_t {
    kTorpedoNarrow = 351,
    kTorpedoNormal = 352,
    kTorpedoWide = 353,
    kTorpedoFire = 365,
    kTorpedoTarget = 384,
    kTorpedoMount0 = 385, // to 388
};

class SingleTorpedoPanel : public BattlePanel {
public:
    void Load(Menu& item) override;
    void LoadParts() override;
    void Release() override;
    void Draw(Ship& selected, platform::Surface& back) override;
    void DrawGraphics(Ship& selected, platform::Surface& back);
    void DrawText(Ship& selected, platform::Surface& back);
    void HandleMouse(int command, int value, Ship* selected) override;

    // The spread being plotted for the player's ship; null when none, and null again once
    // the battle's spreads have been destroyed (a battle ends or a game is loaded).
    Spread* PlottedSpread() const;
    // Flags the plotted spread as finished (the spread list frees it) and forgets it.
    void DiscardPlottedSpread();
    // A battle starts: no list open, no spread, no remembered target.
    void StartBattle();

    uint8_t choosingTarget = 0;
    // The torpedo target seen last frame by the popup controller.
    const Ship* rememberedTarget = nullptr;

private:
    Spread* plotted = nullptr;
    uint32_t plottedGeneration = 0;
};

SingleTorpedoPanel& TheSingleTorpedoPanel();

// Whether the mount reaches the target at some run, without leaving the ship's run setting changed.
bool MountReaches(TorpedoMount& mount, const Ship* target);
// The three hit factors in per cent against the target.
int RangeFactor(float runYards);
int SpeedFactor(float targetMetresPerSecond);
int TrackTimeFactor(int contactLevel);
// The run table's cell: "-" for a missing run (-1), else the value truncated.
std::string RunText(float value);
// A mount's line: "S(4/4) " and the like, or the seconds of a running salvo.
std::string MountLine(const TorpedoMount& mount);

// Registers the four panels with the frame (before LoadPanels).
void RegisterSingleShipPanels();
// A battle starts: every single-ship panel forgets what belonged to the last battle.
void StartSingleShipPanelsForBattle();

} // namespace panels
