/*
 * Runs a campaign from set-up to its last turn: RunCampaign either builds a new campaign from the
 * set-up choices or takes over a loaded one, then alternates the strategy screen with
 * PlayCampaignBattle until something ends the loop. The steps share one CampaignState record and
 * the global master ship list, and each step reads what earlier ones left there, so their order
 * matters. The battle total shapes both the schedule and the ship quotas, and the quotas then
 * decide which of the player's ships join. Chance comes from one seeded random sequence, so
 * adding, dropping or moving a draw changes the rest of a set-up. Screens and battles are reached
 * through a replaceable interface with a headless default.
 */
#include "base/DataTables.h"
#include "base/Utilities.h"
#include "battle/CampaignCalls.h"
#include "battle/GameWorld.h"
#include "battle/SavedGame.h"
#include "campaign/BattleGenerator.h"
#include "campaign/Campaign.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Full length in turns by navy: weeks for navies 0 and 3, months for 1 and 2, matching the
// weeklyTurns choice in ApplyCampaignSetup.
const int kFullLength[4] = { 20, 40, 40, 20 };
// Largest swing of a battle share by variance level, in percent of the share itself rather than in
// points.
const int kVariance[6] = { 0, 20, 40, 60, 80, 100 };
const double kQuotaMultiplier[5] = { 1.2, 1.0, 1.0, 1.2, 1.0 };

// Percent of the battles by side role, battle type and nation index.
const int kBattleShare[2][5][5] = {
    { { 20, 25, 25, 20, 20 }, { 5, 10, 20, 5, 5 }, { 5, 2, 2, 30, 30 }, { 10, 25, 10, 5, 5 }, { 0, 2, 3, 20, 20 } },
    { { 0, 0, 0, 0, 0 }, { 5, 20, 10, 5, 5 }, { 30, 3, 3, 5, 5 }, { 5, 10, 25, 10, 10 }, { 20, 3, 2, 0, 0 } },
};

// Share of small, medium and large battles by battle-size row and difficulty.
const double kBattleMix[10][4][3] = {
    { { 0.80, 0.20, 0.00 }, { 0.70, 0.30, 0.00 }, { 0.60, 0.40, 0.00 }, { 0.50, 0.50, 0.00 } },
    { { 0.74, 0.25, 0.01 }, { 0.63, 0.35, 0.02 }, { 0.52, 0.45, 0.03 }, { 0.41, 0.55, 0.04 } },
    { { 0.68, 0.30, 0.02 }, { 0.56, 0.40, 0.04 }, { 0.44, 0.50, 0.06 }, { 0.32, 0.60, 0.08 } },
    { { 0.62, 0.35, 0.03 }, { 0.49, 0.45, 0.06 }, { 0.36, 0.55, 0.09 }, { 0.23, 0.65, 0.12 } },
    { { 0.56, 0.40, 0.04 }, { 0.42, 0.50, 0.08 }, { 0.28, 0.60, 0.12 }, { 0.14, 0.70, 0.16 } },
    { { 0.50, 0.45, 0.05 }, { 0.35, 0.49, 0.16 }, { 0.20, 0.50, 0.30 }, { 0.08, 0.68, 0.24 } },
    { { 0.44, 0.46, 0.10 }, { 0.28, 0.42, 0.30 }, { 0.12, 0.48, 0.40 }, { 0.06, 0.62, 0.32 } },
    { { 0.38, 0.42, 0.20 }, { 0.21, 0.39, 0.40 }, { 0.04, 0.46, 0.50 }, { 0.04, 0.56, 0.40 } },
    { { 0.30, 0.40, 0.30 }, { 0.14, 0.36, 0.50 }, { 0.02, 0.38, 0.60 }, { 0.02, 0.48, 0.50 } },
    { { 0.20, 0.40, 0.40 }, { 0.07, 0.33, 0.60 }, { 0.00, 0.30, 0.70 }, { 0.00, 0.20, 0.80 } },
};

// Quota percents by type slot (0, 2, 3, 4; slot 1 is empty) and nation index.
const int kStartPercent[5][5]
    = { { 10, 25, 5, 20, 30 }, {}, { 45, 35, 20, 45, 35 }, { 15, 30, 20, 25, 25 }, { 125, 150, 120, 175, 150 } };
const int kReinforcePercent[5][5]
    = { { 15, 25, 20, 20, 30 }, {}, { 15, 15, 25, 15, 20 }, { 25, 30, 10, 10, 15 }, { 100, 50, 50, 50, 50 } };
// Unlike the two tables above, these are percents of the start quota, not of the battle count.
const int kRequiredPercent[5][5]
    = { { 20, 70, 20, 50, 70 }, {}, { 70, 80, 70, 70, 70 }, { 70, 60, 50, 70, 70 }, { 70, 80, 60, 70, 70 } };
const int kQuotaSlots[4] = { 0, 2, 3, 4 };

// Bits of MasterShip::campaignMask, indexed by navy: a ship belongs to a navy's historical
// campaign when that navy's bit is set.
const uint32_t kNavyBit[4] = { 1, 2, 4, 8 };

class HeadlessUi : public CampaignUi {
public:
    // Confirms set-up and strategy, the two screens whose answer steers RunCampaign, so an
    // unattended campaign keeps advancing.
    int ShowScreen(int mode) override { return mode == 1 || mode == 2 ? 1 : 0; }
    void RunBattle() override { }
};

HeadlessUi headlessUi;
// Not null at any time, because SetCampaignUi swaps a null argument for the headless object;
// callers use it unchecked.
CampaignUi* ui = &headlessUi;

// A pick among n items.
int Pick(int n)
{
    // The 64-bit product avoids overflow before the division. A draw of 16384 with n = 10 gives
    // 163840 / 32768 = 5. With n = 0 the result is 0, which is no valid index, so callers must
    // rule out an empty list first.
    return static_cast<int>((static_cast<int64_t>(RandomNumber()) * std::min(n, 32767)) / 32768);
}

int PercentRoll()
{
    return (RandomNumber() * 100) / 32768;
}

// The first cell whose running sum of fractions reaches a random point gets one more.
void HandOutOne(int* counts, int* fractions, int cells)
{
    // Fractions act as weights: with 50, 0 and 30 the weight is 80, a draw of 16384 gives point
    // 40, and the first cell wins because 50 reaches 40. If all the weights are 0, the point is 0
    // and the first cell gets the item, so a caller's loop can count on one item being handed out
    // per call.
    int weight = 0;
    for (int i = 0; i < cells; ++i)
        weight += fractions[i];
    weight = std::min(weight, 32767);
    int point = static_cast<int>((static_cast<int64_t>(RandomNumber()) * weight) / 32768);
    int sum = 0;
    for (int i = 0; i < cells; ++i) {
        sum += fractions[i];
        if (sum >= point) {
            counts[i] += 1;
            // A served cell loses its weight, so the next leftover tends to go to another cell.
            fractions[i] = 0;
            return;
        }
    }
}

void AdvanceTurns(GAMEDATE& date, int turns, bool weekly)
{
    if (weekly)
        date.AddWeeks(turns);
    else
        date.AddMonths(turns);
}

// A fantasy campaign looks only at the date of entering service. A historical one goes by the
// availability date and also wants the navy's bit in the ship's campaign mask.
bool UsableOn(const MasterShip& ship, int playerNavy, const CampaignState& cs)
{
    if (cs.fantasy)
        return ship.inServiceFrom.dayNumber <= cs.currentDate.dayNumber;
    return ship.availableFrom.dayNumber <= cs.currentDate.dayNumber && (ship.campaignMask & kNavyBit[playerNavy]);
}

bool InSlot(const MasterShip& ship, int slot)
{
    return slot == 0 ? ship.type == SHIP_BB || ship.type == SHIP_BC : ship.type == slot;
}

void AllocateFleetOrder(CampaignState& cs)
{
    int most = 0;
    for (const MasterShipTable& t : masterShipList)
        most = std::max(most, t.count);
    // Sized to the longest of the navies' tables, so the list has room for a whole table whichever
    // navy is used. Old contents are replaced by zeros.
    cs.fleetOrder.assign(static_cast<size_t>(most), 0);
}

void RecomputeRequiredShips(CampaignState& cs)
{
    int ni = std::clamp(cs.nationIndex, 0, 4);
    // Must stay the same formula as in SelectCampaignShips, or a loaded campaign would demand
    // other numbers than it did before saving. The division truncates: a quota of 5 at 70 percent
    // requires 3 ships.
    for (int t : kQuotaSlots)
        cs.requiredShips[t] = cs.startQuota[t] * kRequiredPercent[t][ni] / 100;
}

// A loaded campaign: the battle in its save, the rules that follow from what the file holds.
bool EnterLoadedCampaign(CampaignState& cs)
{
    World().campaignBattle = 1;
    cs.resumeBattle = 0;
    // The battle is loaded under the campaign's own save name. If that fails, both flags are
    // cleared and false makes RunCampaign leave without playing a turn.
    if (cs.battleInProgress) {
        if (!LoadGame(cs.saveName)) {
            platform::DebugPrintf("RunCampaign() - the battle of the campaign save \"%s\" did not load\n", cs.saveName);
            cs.loadedFromSave = 0;
            cs.battleInProgress = 0;
            return false;
        }
        // Tells RunCampaign to skip the strategy screen and go straight back to the battle.
        cs.resumeBattle = 1;
    }
    cs.campaignActive = 1;
    cs.loadedFromSave = 0;
    cs.fantasy = cs.nationIndex == kFantasyNation ? 1 : 0;
    if (cs.fantasy) {
        GAMEDATE end = cs.startDate;
        // The start month counts as the first, hence length - 1. Thirty months from September 1939
        // end in February 1942, the same month FantasyEndDate gives for start value 0 and length
        // value 20.
        end.AddMonths(std::max(cs.campaignLength - 1, 0));
        cs.endDate.Set(std::min(31, end.DaysInMonth()), end.GetMonth(), end.GetShortYear());
    } else {
        cs.endDate.Set(31, 12, 42);
    }
    AllocateFleetOrder(cs);
    RecomputeRequiredShips(cs);
    return true;
}

// The order is fixed by data. ApplyCampaignSetup sets the navies and dates the rest read;
// GenerateCampaignForces sets totalBattles, which the schedule and the objectives use;
// SetCampaignObjectives sets the quotas that SelectCampaignShips spends. The start date is copied
// only after ApplyCampaignSetup, because a shortened campaign starts later than the navy's
// standard date.
void SetUpNewCampaign(CampaignState& cs)
{
    ApplyCampaignSetup(CampaignSetup());
    cs.startDate = cs.currentDate;
    cs.campaignActive = 1;
    InitCampaignShipStatus();
    GenerateCampaignForces();
    BuildCampaignSchedule();
    AllocateFleetOrder(cs);
    SetCampaignObjectives();
    SelectCampaignShips();
}

} // namespace

bool StartBalancingLog(const char* header, const char* function)
{
    CampaignEnvironment& env = CampaignSettings();
    if (!env.balancingLogOn)
        return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Copying has to come before the open, since mode "wt" empties the old log.
        platform::CopyFile(env.balancingLog, env.previousBalancingLog, false);
        if (FILE* file = platform::OpenFile(env.balancingLog, "wt")) {
            std::fputs(header, file);
            std::fclose(file);
            return true;
        }
        if (attempt == 0)
            LogError("Can't access file \"BalancingScenario.txt\".  You probably have this file open.  Please close "
                     "then click on the OK box.",
                function);
    }
    LogError("Still can't access file \"BalancingScenario.txt\".  Disabling Campaign logging.", function);
    // The switch lives in the shared settings, so logging stays off for later campaigns too until
    // something turns it on again.
    env.balancingLogOn = false;
    return false;
}

CampaignState& Campaign()
{
    static CampaignState state;
    return state;
}

CampaignSetupChoices& CampaignSetup()
{
    static CampaignSetupChoices choices;
    return choices;
}

CampaignEnvironment& CampaignSettings()
{
    static CampaignEnvironment environment;
    return environment;
}

uint32_t CampaignUi::Now()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

void SetCampaignUi(CampaignUi* newUi)
{
    // The pointer is borrowed: the object must outlive its use here, until another call replaces
    // it.
    ui = newUi ? newUi : &headlessUi;
}

CampaignUi& CampaignScreens()
{
    return *ui;
}

// Marks the player's own nation unavailable, frees a nation that was unavailable before, and moves
// a selection that fell on the player's nation to navy 3, or to 2 when the player is 3. For
// example, flags 0, 0, 2, 1 with the player now at 3 become 0, 0, 1, 2: entry 2 is freed first and
// then selected.
void SettleOpponentFlags(CampaignSetupChoices& c)
{
    c.playerNation = std::clamp(c.playerNation, 0, 3);
    for (int n = 0; n < 4; ++n) {
        if (n == c.playerNation) {
            if (c.opponentFlags[n] == 1)
                c.opponentFlags[c.playerNation == 3 ? 2 : 3] = 1;
            c.opponentFlags[n] = 2;
        } else if (c.opponentFlags[n] == 2) {
            c.opponentFlags[n] = 0;
        }
    }
}

GAMEDATE FantasyEndDate(int startValue, int lengthValue)
{
    // Counts months from January 1939, where 8 is September, and length + 10 is the number of
    // months played. Start 0 and length 20 give 37, which is month 2 of year 39 + 3, so the
    // campaign ends on 28 February 1942.
    int e = startValue + lengthValue + 10 + 8 - 1;
    GAMEDATE first(1, e % 12 + 1, 39 + e / 12);
    return GAMEDATE(std::min(31, first.DaysInMonth()), first.GetMonth(), first.GetShortYear());
}

int QuotaSlot(int type)
{
    return type == SHIP_BC ? SHIP_BB : type;
}

int CampaignCrewBase(int rating, int navy, const GAMEDATE& date)
{
    return HistoricalCrewValue(rating, std::clamp(navy, 0, 3), date);
}

void ApplyCampaignSetup(const CampaignSetupChoices& c)
{
    CampaignState& cs = Campaign();
    cs.difficulty = std::clamp(c.difficulty, 0, 3);
    cs.turn = 0;
    cs.varianceLevel = std::clamp(c.randomFactor, 0, 5);
    int nation = std::clamp(c.playerNation, 0, 3);
    if (c.campaignType == 0) {
        static const int kOpponent[4] = { 3, 2, 1, 0 };
        cs.navies[0] = nation;
        cs.navies[1] = kOpponent[nation];
        cs.nationIndex = nation;
        cs.weeklyTurns = nation == 0 || nation == 3 ? 1 : 0;
        cs.battleSize = cs.weeklyTurns ? 9 : 2;
        int option = std::clamp(c.historicalLength, 0, 3);
        // The weekly campaigns offer no Mini campaign.
        if (cs.weeklyTurns && option == 0)
            option = 1;
        int full = kFullLength[nation];
        // Shorter campaigns drop turns from the beginning and keep the common end. Option 2 for
        // navy 1 gives 3 x 25 x 40 / 100 = 30 months, so the start moves 10 months on from
        // September 1939 to July 1940. Navy 0 gets 15 weeks and starts 5 weeks after 8 August
        // 1942.
        cs.campaignLength = (option + 1) * 25 * full / 100;
        cs.currentDate = cs.navyStartDates[nation];
        AdvanceTurns(cs.currentDate, full - cs.campaignLength, cs.weeklyTurns != 0);
        cs.endDate.Set(31, 12, 42);
        cs.fantasy = 0;
    } else {
        cs.navies[0] = nation;
        // Default opponent for when no usable flag is selected. Otherwise the lowest-numbered
        // selected nation wins, and the player's own is skipped.
        cs.navies[1] = nation == 3 ? 2 : 3;
        for (int n = 0; n < 4; ++n) {
            if (c.opponentFlags[n] == 1 && n != nation) {
                cs.navies[1] = n;
                break;
            }
        }
        cs.nationIndex = kFantasyNation;
        cs.weeklyTurns = 0;
        cs.battleSize = std::clamp(c.fantasyBattleSize, 1, 10);
        int length = std::clamp(c.fantasyLengthValue, 0, 30);
        // Limiting the start by the length keeps start + length at 30 or less, so the end is no
        // later than December 1942.
        int start = std::clamp(c.fantasyStartValue, 0, 30 - length);
        cs.campaignLength = length + 10;
        cs.fantasyLocation = c.fantasyLocation != 0 ? 1 : 0;
        cs.fantasy = 1;
        cs.currentDate = cs.navyStartDates[kFantasyNation];
        cs.currentDate.AddMonths(start);
        cs.endDate = FantasyEndDate(start, length);
    }
    if (!cs.fantasy) {
        static const char* const kMovies[4] = { "\\USN.avi", "\\RN.avi", "\\KM.avi", "\\IJN.avi" };
        ui->PlayMovie(kMovies[nation]);
    }
    static const int kRepairClass[4] = { 2, 1, 0, 2 };
    cs.repairClass = kRepairClass[nation];
}

void InitCampaignShipStatus()
{
    const CampaignState& cs = Campaign();
    for (int side = 0; side < 2; ++side) {
        MasterShipTable& table = masterShipList[cs.navies[side]];
        for (int i = 0; i < table.count; ++i) {
            MasterShip& s = table.ships[i];
            // Combat ships begin as reinforcements whatever their date. CheckReinforcement later
            // makes those already due available and rolls their crews, so setting them available
            // here would skip that roll.
            s.status = s.type == SHIP_TR ? kAvailable : kReinforcement;
            s.inCampaign = 0;
        }
    }
    int enemy = cs.navies[1];
    // The opposing navy has no quotas: in fantasy its whole table joins, otherwise each ship with
    // its mask bit. The player's ships stay out until SelectCampaignShips picks them.
    MasterShipTable& table = masterShipList[enemy];
    for (int i = 0; i < table.count; ++i) {
        MasterShip& s = table.ships[i];
        if (cs.fantasy || (s.campaignMask & kNavyBit[enemy]))
            s.inCampaign = 1;
    }
}

void GenerateCampaignForces()
{
    CampaignState& cs = Campaign();
    int ni = std::clamp(cs.nationIndex, 0, 4);
    // Adding 0.5 before the cut rounds to the nearest whole battle. At difficulty 1, 15 weeks give
    // 15 x 0.8 / 2 + 0.5 = 6.5, so 6 battles, and 30 months give 30 x 0.5 + 0.5 = 15.5, so 15.
    // There are at least 4.
    double total = cs.weeklyTurns ? cs.campaignLength * (cs.difficulty / 10.0 + 0.7) / 2 + 0.5
                                  : cs.campaignLength * (cs.difficulty / 20.0 + 0.45) + 0.5;
    cs.totalBattles = std::max(4, static_cast<int>(total));
    int fractions[10] = {};
    int variance = kVariance[std::clamp(cs.varianceLevel, 0, 5)];
    // A large variance can keep overshooting; after 100 tries the shares are taken as they stand.
    for (int attempt = 0;; ++attempt) {
        // At variance 0 each d is 0. The ten shares of each nation add up to 100, so the truncated
        // counts cannot exceed the total and this pass ends the loop. A change to kBattleShare
        // must keep those sums.
        if (attempt == 100)
            variance = 0;
        int sum = 0;
        for (int r = 0; r < 2; ++r) {
            for (int t = 0; t < 5; ++t) {
                // The draw of 0..100 becomes -variance..+variance. With variance 20 a draw of 0
                // gives -20, which cuts a share of 25 percent to 20 percent.
                int d = ((RandomNumber() * 101) / 32768) * variance * 2 / 100 - variance;
                double p = kBattleShare[r][t][ni];
                double x = cs.totalBattles * (p + p * d / 100.0) / 100.0;
                x = std::max(x, 0.0);
                cs.battleCounts[r][t] = static_cast<int>(x);
                fractions[r * 5 + t] = static_cast<int>((x - std::floor(x)) * 100.0);
                sum += cs.battleCounts[r][t];
            }
        }
        if (sum <= cs.totalBattles)
            break;
    }
    int sum = 0;
    for (int r = 0; r < 2; ++r)
        for (int t = 0; t < 5; ++t)
            sum += cs.battleCounts[r][t];
    // Truncation leaves battles over. For nation 1 with 15 battles and no variance the counts add
    // up to 11, and the other 4 go out by weighted draw, with 3.75 battles weighing 75.
    for (; sum < cs.totalBattles; ++sum)
        HandOutOne(&cs.battleCounts[0][0], fractions, 10);
}

void BuildCampaignSchedule()
{
    CampaignState& cs = Campaign();
    int length = std::clamp(cs.campaignLength, 0, kScheduleEntries);
    std::vector<ScheduleEntry> pool;
    for (int r = 0; r < 2; ++r) {
        for (int t = 0; t < 5; ++t) {
            for (int k = 0; k < cs.battleCounts[r][t]; ++k)
                pool.push_back({ t, r, 0 });
        }
    }
    // Turns without a battle are entries too, so they are shuffled in with the rest: 15 battles
    // over 30 months are padded with 15 empty turns.
    while (static_cast<int>(pool.size()) < length)
        pool.push_back({ kNoBattle, 0, 0 });
    // The schedule has one entry a turn; a pool longer than that cannot be dealt.
    if (static_cast<int>(pool.size()) > kScheduleEntries)
        pool.resize(kScheduleEntries);

    int row = std::clamp(cs.battleSize, 0, 9);
    int difficulty = std::clamp(cs.difficulty, 0, 3);
    int counts[3] = {}, fractions[3] = {};
    int dealt = 0;
    for (int k = 0; k < 3; ++k) {
        // Sizes are shared out like the battle types. With 15 battles, row 2 and difficulty 1 this
        // gives 8.4, 6 and 0.6, so 14 are settled and the last is drawn among small and large.
        double x = cs.totalBattles * kBattleMix[row][difficulty][k];
        counts[k] = static_cast<int>(x);
        fractions[k] = static_cast<int>((x - std::floor(x)) * 100.0);
        dealt += counts[k];
    }
    for (; dealt < cs.totalBattles; ++dealt)
        HandOutOne(counts, fractions, 3);
    std::vector<int> sizes;
    for (int k = 0; k < 3; ++k)
        sizes.insert(sizes.end(), static_cast<size_t>(counts[k]), k);

    // Clears all 40 entries first, so turns past the campaign's length hold no battle instead of
    // an earlier campaign's entry.
    for (ScheduleEntry& e : cs.schedule)
        e = ScheduleEntry {};
    for (int slot = 0; !pool.empty() && slot < kScheduleEntries; ++slot) {
        int i = Pick(static_cast<int>(pool.size()));
        cs.schedule[slot] = pool[static_cast<size_t>(i)];
        // Only real battles use up a size. Each size taken is removed, so the mix worked out above
        // holds over the whole campaign and only its order is random.
        if (cs.schedule[slot].battleType != kNoBattle) {
            int j = sizes.empty() ? -1 : Pick(static_cast<int>(sizes.size()));
            cs.schedule[slot].battleSize = j < 0 ? 0 : sizes[static_cast<size_t>(j)];
            if (j >= 0)
                sizes.erase(sizes.begin() + j);
        }
        pool.erase(pool.begin() + i);
    }
}

void SetCampaignObjectives()
{
    CampaignState& cs = Campaign();
    int ni = std::clamp(cs.nationIndex, 0, 4);
    const float m = static_cast<float>(cs.battleSize * 0.1 - 0.4 + 1.0 - (cs.difficulty - 1) * 0.1);
    // Short campaigns are treated as having at least 6 battles, which keeps their quotas from
    // shrinking further.
    const int n = std::max(cs.totalBattles, 6);
    for (int t = 0; t < 5; ++t) {
        double x = n * kStartPercent[t][ni] / 100.0 * m * kQuotaMultiplier[ni];
        x = std::max(x, 0.0);
        int roll = PercentRoll();
        // The fraction becomes the chance of one more ship. Nation 1 with 15 battles, battle size
        // 2 and difficulty 1 gets 15 x 0.35 x 0.8 = 4.2 heavy cruisers: 4, or 5 about one time in
        // five.
        cs.startQuota[t] = static_cast<int>(x) + (roll < static_cast<int>((x - std::floor(x)) * 100.0) ? 1 : 0);
        x = n * kReinforcePercent[t][ni] / 100.0 * m * kQuotaMultiplier[ni];
        x = std::max(x, 0.0);
        roll = PercentRoll();
        cs.reinforcementQuota[t] = static_cast<int>(x) + (roll < static_cast<int>((x - std::floor(x)) * 100.0) ? 1 : 0);
    }
}

void SelectCampaignShips()
{
    CampaignState& cs = Campaign();
    const int player = cs.navies[0];
    MasterShipTable& own = masterShipList[player];
    std::vector<int> candidates;
    // Ships already in the campaign are left out, so the second pass cannot pick a ship again.
    // This relies on InitCampaignShipStatus having cleared inCampaign.
    auto gather = [&](int t) {
        candidates.clear();
        for (int i = 0; i < own.count; ++i) {
            const MasterShip& s = own.ships[i];
            if (!s.inCampaign && InSlot(s, t) && UsableOn(s, player, cs))
                candidates.push_back(i);
        }
    };
    int ni = std::clamp(cs.nationIndex, 0, 4);
    for (int t : kQuotaSlots) {
        gather(t);
        int n = static_cast<int>(candidates.size());
        int q = cs.startQuota[t];
        if (n <= q) {
            for (int i : candidates)
                own.ships[i].inCampaign = 1;
            cs.reinforcementQuota[t] += q - n;
            // Lowered to the ships that exist before the minimum is worked out. If nation 1 finds
            // 3 capital ships for a quota of 5, it must keep 3 x 70 / 100 = 2.
            cs.startQuota[t] = n;
        } else {
            for (int k = 0; k < q; ++k) {
                int pick = Pick(static_cast<int>(candidates.size()));
                own.ships[candidates[static_cast<size_t>(pick)]].inCampaign = 1;
                candidates.erase(candidates.begin() + pick);
            }
        }
        cs.requiredShips[t] = cs.startQuota[t] * kRequiredPercent[t][ni] / 100;
    }

    const bool weekly = cs.weeklyTurns != 0;
    cs.reinforceFrom = cs.currentDate;
    // Reinforcements arrive between about a quarter and 70 percent of the campaign, plus one turn.
    // For 15 weeks the cuts give 3 and 10, so the window runs from week 3 to week 11.
    AdvanceTurns(cs.reinforceFrom, static_cast<int>(cs.campaignLength * 0.25), weekly);
    cs.reinforceUntil = cs.currentDate;
    AdvanceTurns(cs.reinforceUntil, static_cast<int>(cs.campaignLength * 0.7), weekly);
    AdvanceTurns(cs.reinforceUntil, 1, weekly);

    for (int t : kQuotaSlots) {
        gather(t);
        int n = static_cast<int>(candidates.size());
        int q = cs.reinforcementQuota[t];
        auto arrive = [&](MasterShip& s) {
            s.inCampaign = 1;
            // Changes the master list entry itself. A ship in service before the window opens is
            // held back to its first day, so that CheckReinforcement does not release it at the
            // start.
            if (s.inServiceFrom.dayNumber < cs.reinforceFrom.dayNumber) {
                s.availableFrom.day = cs.reinforceFrom.day;
                s.availableFrom.month = cs.reinforceFrom.month;
                s.availableFrom.year = cs.reinforceFrom.year;
                s.availableFrom.dayNumber = cs.reinforceFrom.dayNumber;
            }
        };
        if (n <= q) {
            for (int i : candidates)
                arrive(own.ships[i]);
            cs.reinforcementQuota[t] = n;
        } else {
            for (int k = 0; k < q; ++k) {
                int pick = Pick(static_cast<int>(candidates.size()));
                MasterShip& s = own.ships[candidates[static_cast<size_t>(pick)]];
                arrive(s);
                int days = cs.reinforceUntil.dayNumber - s.availableFrom.dayNumber;
                // Spreads the arrivals over the window. With 56 days left the shift is 0..55, so a
                // shifted ship still arrives before reinforceUntil.
                int shift = days > 0 ? Pick(days) : 0;
                if (shift > 0) {
                    GAMEDATE d(s.availableFrom.day, s.availableFrom.month, s.availableFrom.year);
                    d.AddDays(shift);
                    s.availableFrom = { d.day, d.month, d.year, d.dayNumber };
                }
                candidates.erase(candidates.begin() + pick);
            }
        }
    }

    for (int side = 0; side < 2; ++side) {
        MasterShipTable& table = masterShipList[cs.navies[side]];
        for (int i = 0; i < table.count; ++i) {
            if (table.ships[i].inCampaign)
                CheckReinforcement(table.ships[i]);
        }
    }
    // Has to follow the loop above, because CheckReinforcement rolls the fatigue tested here.
    // Opposing ships at the highest grade start in port.
    MasterShipTable& enemy = masterShipList[cs.navies[1]];
    for (int i = 0; i < enemy.count; ++i) {
        MasterShip& s = enemy.ships[i];
        if (s.inCampaign && s.crewFatigue == 5)
            s.status = kInPort;
    }
}

// Acts once per ship, since the status changes on release; crews are therefore rated for the date
// they join. Other statuses are left alone.
void CheckReinforcement(MasterShip& ship)
{
    if (ship.status == kReinforcement && ship.availableFrom.dayNumber <= Campaign().currentDate.dayNumber) {
        ship.status = kAvailable;
        RollCrewRatings(ship);
    }
}

void RollCrewRatings(MasterShip& ship)
{
    const GAMEDATE& date = Campaign().currentDate;
    int32_t* ratings[3] = { &ship.crewQuality, &ship.crewFatigue, &ship.nightTraining };
    for (int rating = 0; rating < 3; ++rating) {
        int base = CampaignCrewBase(rating, ship.navy, date);
        int draw = PickByPercent();
        int step = 0;
        if (draw == 1 || draw == 2)
            step = -1;
        else if (draw == 3)
            step = 1;
        // Fatigue moves against quality and training: a good draw is a fresher crew.
        if (rating == 1)
            step = -step;
        *ratings[rating] = step == 0 ? base : std::clamp(base + step, 2, 5);
    }
}

void RunCampaign()
{
    CampaignState& cs = Campaign();
    // Set before the set-up branch, because ApplyCampaignSetup counts its start date from these.
    cs.navyStartDates[0].Set(8, 8, 42);
    cs.navyStartDates[1].Set(3, 9, 39);
    cs.navyStartDates[2].Set(3, 9, 39);
    cs.navyStartDates[3].Set(8, 8, 42);
    cs.navyStartDates[4].Set(3, 9, 39);
    // Saves made during the campaign, the autosave's too, are campaign saves.
    World().campaignBattle = 1;

    int result = 0;
    bool entered = false;
    if (!cs.loadedFromSave) {
        LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount);
        cs.resumeBattle = 0;
        cs.victoryPoints = 0;
        uint32_t seed = ui->Now() % 65536;
        // Seeded before the set-up steps make their draws, with the same value that goes into the
        // log header.
        SeedRandom(static_cast<int>(seed));
        char header[96];
        std::snprintf(header, sizeof header, "\n\n----new start Campaign-------Initial Seed: %X--------\n\n", seed);
        StartBalancingLog(header, "RunCampaign()");
        result = ui->ShowScreen(1);
        if (result == 1) {
            SetUpNewCampaign(cs);
            entered = true;
        }
    } else {
        result = 1;
        entered = EnterLoadedCampaign(cs);
    }

    if (entered) {
        cs.campaignOver = 0;
        for (;;) {
            // A resumed battle skips this screen, so result keeps its earlier 1 and the turn goes
            // on to the battle.
            if (!cs.resumeBattle)
                result = ui->ShowScreen(2);
            if (result == 1 && !cs.campaignOver) {
                // The schedule ends after 40 turns whatever the calendar says.
                if (cs.currentDate.IsOnOrAfter(cs.endDate) || cs.turn >= kScheduleEntries) {
                    ui->ShowScreen(5);
                    cs.campaignOver = 1;
                } else {
                    PlayCampaignBattle();
                    // A campaign loaded during the turn goes on from the load.
                    if (cs.loadedFromSave && !EnterLoadedCampaign(cs))
                        break;
                }
            }
            if (ui->QuitRequested())
                cs.campaignOver = 1;
            // Any answer but 1 from the strategy screen leaves the loop without marking the
            // campaign as over.
            if (result != 1 || cs.campaignOver)
                break;
        }
    }
    // Reached on every way out, including a declined set-up and a failed load, so battles played
    // afterwards are not taken for campaign battles.
    cs.fleetOrder.clear();
    cs.campaignActive = 0;
    cs.loadedFromSave = 0;
    World().campaignBattle = 0;
}

void InstallCampaignCalls()
{
    // Static because its address is handed over and must stay valid after this function returns.
    static const CampaignCalls calls { [] { RecordBattleDamage(); },
        [](const char* name) { return SaveCampaign(name); } };
    SetCampaignCalls(&calls);
}
