#pragma once
// The campaign: a run of weekly or monthly turns between the player's navy
// and one opposing navy. Its one state record, the set-up (length, battles,
// schedule, quotas, ships), the turns with their battles, repairs and crew
// changes, and the save file. The screens and the battle itself reach the
// engine through CampaignUi, so the whole campaign also runs headless.

#include "base/GameDate.h"
#include "base/MasterShipList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kScheduleEntries = 40;
constexpr int kNoBattle = 5;
constexpr int kFantasyNation = 4;

enum CampaignShipStatus : int32_t {
    kAvailable = 0,
    kInPort = 1,
    kRepairing = 2,
    kSunk = 3,
    kReinforcement = 4,
};

struct ScheduleEntry {
    int32_t battleType = kNoBattle; // 0..4 as the battle generator's, 5 no battle
    int32_t sideRole = 0; // 0 the player's navy is the scenario's first side, 1 the second
    int32_t battleSize = 0; // 0 small, 1 medium, 2 large
};

struct CampaignState {
    // Identity and set-up
    int32_t navies[2] = { 0, 3 }; // the player's navy, the opposing navy
    int32_t nationIndex = 0; // 0..3 a historical campaign of that navy, 4 fantasy
    uint8_t fantasy = 0;
    int32_t weeklyTurns = 1;
    int32_t difficulty = 1;
    int32_t battleSize = 9; // row of the battle-mix table (fantasy 1..10)
    int32_t fantasyLocation = 1; // 0 North Atlantic, 1 South Pacific
    int32_t repairClass = 2;
    int32_t varianceLevel = 0;

    // Calendar
    GAMEDATE currentDate;
    GAMEDATE startDate;
    GAMEDATE endDate;
    GAMEDATE navyStartDates[5];
    int32_t campaignLength = 0;
    int32_t turn = 0; // turns closed so far; indexes the schedule

    // Battles
    int32_t battleCounts[2][5] = {};
    int32_t totalBattles = 0;
    ScheduleEntry schedule[kScheduleEntries];

    // Ships, by type slot (0 battleships with battlecruisers, 2 CA, 3 CL, 4 DD)
    int32_t startQuota[6] = {};
    int32_t reinforcementQuota[6] = {};
    int32_t requiredShips[5] = {};
    int32_t availableShips[5] = {};
    GAMEDATE reinforceFrom;
    GAMEDATE reinforceUntil;
    std::vector<int32_t> fleetOrder;

    // Score and turn flags
    int32_t victoryPoints = 0;
    int32_t turnVictoryPoints = 0;
    int32_t quotaMisses = 0;
    int32_t lossCounter = 0;
    uint8_t battleInProgress = 0;
    uint8_t resumeBattle = 0;
    uint8_t loadedFromSave = 0;
    uint8_t campaignActive = 0;
    uint8_t campaignOver = 0;
    uint8_t battleFought = 0;
    uint8_t noBattleThisTurn = 0;
    uint8_t nightBattle = 0;
    int32_t daysThisTurn = 0;
    char saveName[256] = {};
};

CampaignState& Campaign();

// What the set-up screen hands the campaign: its element states.
struct CampaignSetupChoices {
    int campaignType = 0; // 0 historical, 1 fantasy
    int playerNation = 0; // 0 USN, 1 RN, 2 KM, 3 IJN
    int difficulty = 1;
    int historicalLength = 2; // option 0 Mini, 1 Medium, 2 Short, 3 Long: (option + 1) x 25 % of the full length
    int opponentFlags[4] = { 0, 0, 0, 1 }; // image state of each flag: 0 normal, 1 selected, 2 unavailable
    int randomFactor = 1; // 0..5
    int fantasyBattleSize = 1; // 1..10
    int fantasyLengthValue = 20; // 0..30; the campaign runs this + 10 months
    int fantasyStartValue = 0; // months after September 1939, 0..30
    int fantasyLocation = 1; // 0 North Atlantic, 1 South Pacific
};

// The choices the set-up screen shows; they persist for the run.
CampaignSetupChoices& CampaignSetup();
// Keeps the opponent flags consistent with the player's nation, as the set-up screen does before drawing.
void SettleOpponentFlags(CampaignSetupChoices& choices);
// The last day of the month in which a fantasy campaign of these values ends.
GAMEDATE FantasyEndDate(int startValue, int lengthValue);

// What the engine asks of the screens and the battle. The game answers with
// its real screens and battle; campaignsim and the tests answer headless.
class CampaignUi {
public:
    virtual ~CampaignUi() = default;
    // ShowCampaignScreen: 1 set-up, 2 strategy, 3 no-battle popup, 4 and 5
    // high scores, 7 penalty popup. Modes 1 and 2 answer 1 when the player
    // confirmed; the set-up screen leaves its choices in CampaignSetup().
    virtual int ShowScreen(int mode) = 0;
    // The huddle before a battle (the front end from screen 3); the battle is loaded.
    virtual void RunHuddle() { }
    // Runs the loaded battle to its end, victory screens included; the
    // battle runner calls RecordBattleDamage on its way out.
    virtual void RunBattle() = 0;
    virtual void PlayMovie(const char* name) { }
    // Game::quitRequested.
    virtual bool QuitRequested() { return false; }
    // Seconds since the epoch, which seed a new campaign.
    virtual uint32_t Now();
};

// The screens and battle of the running program (nullptr restores a headless
// stand-in that confirms every screen and fights no battle).
void SetCampaignUi(CampaignUi* ui);
CampaignUi& CampaignScreens();

// Hooks the campaign's RecordBattleDamage and SaveCampaign into the battle runner and the autosave.
void InstallCampaignCalls();

// Where the campaign finds the ship-class table and writes its files.
struct CampaignEnvironment {
    std::string scenarioPath = "Random.scn";
    std::string balancingLog = "BalancingScenarios.txt";
    std::string previousBalancingLog = "PrevBalancingScenarios.txt";
    bool balancingLogOn = false;
};
CampaignEnvironment& CampaignSettings();

// Starts the balancing log afresh with a header line, keeping the last one as
// the previous log; a log that cannot be opened twice switches logging off.
// False when logging is off.
bool StartBalancingLog(const char* header, const char* function);

// The main loop: a new campaign (set-up first) or a loaded one, turn by turn,
// until the player leaves it, it ends or the program is asked to quit.
void RunCampaign();

// Set-up steps, in the order RunCampaign runs them.
void ApplyCampaignSetup(const CampaignSetupChoices& choices);
void InitCampaignShipStatus();
void GenerateCampaignForces();
void BuildCampaignSchedule();
void SetCampaignObjectives();
void SelectCampaignShips();
void CheckReinforcement(MasterShip& ship);
void RollCrewRatings(MasterShip& ship);

// Turns
void PlayCampaignBattle();
bool CampaignQuotasMet();
void CountAvailableShips();
void EndCampaignTurn();
void RecordBattleDamage();
void ComputeBattleLosses();
void ComputeRepairTime(MasterShip& ship);
int QuotaPenalty(int misses);
// The historical crew value (0 quality, 1 fatigue, 2 night training) of a
// navy for a date, the month held to September 1939 .. December 1942.
int CampaignCrewBase(int rating, int navy, const GAMEDATE& date);
// Type slot of a master-list type: battlecruisers count with battleships.
int QuotaSlot(int type);

// Save file
constexpr int kCampaignSaveFormat = 41;
constexpr int kCampaignPlainHeader = 108;
// "SavedGames\<name>.csv" for a typed name cut at its first dot; empty when the name is not a plain file name.
std::string CampaignSavePath(const char* name);
bool SaveCampaign(const char* name);
bool LoadCampaign(const char* name);
bool IsCampaignSave(const char* name);
bool ReadCampaignSaveInfo(const char* name, int* playerNavy, int* opposingNavy, int* battleInProgress);
// The plain (uncompressed) form of the running campaign, and its reader. The
// reader checks every field and changes nothing when it refuses.
std::vector<uint8_t> WriteCampaignBytes(const char* description);
bool ReadCampaignBytes(const uint8_t* data, size_t size);
// A whole stored file: the plain header, the deflated rest and the CRC.
bool ReadStoredCampaign(const uint8_t* data, size_t size);
// "%s %d,%d  - %s Campaign" for the running campaign.
std::string CampaignDescription();
