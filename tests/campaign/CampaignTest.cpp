// The campaign over the game's own tables and master ship list: the set-up
// rules, the turn rules, repairs, the save file and its refusals, high scores,
// and whole campaigns played headless.

#include "campaign/Campaign.h"

#include "CampaignRun.h"
#include "base/DataTables.h"
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "campaign/CampaignScreens.h"
#include "campaign/HighScores.h"
#include "engine/BitMapFont.h"
#include "engine/UiHost.h"
#include "panels/HoverHelp.h"
#include "platform/InputDevices.h"
#include "platform/Surface.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A folder that looks like the data folder (every entry linked) but keeps its own saves and high scores.
class CampaignFixture : public ::testing::Test {
protected:
    // GoogleTest runs this once for each suite, and the two derived fixtures are suites of their
    // own, so each of them builds the folder afresh. It changes the working directory of the
    // process, and the tests rely on that for relative names such as "SavedGames".
    static void SetUpTestSuite()
    {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home = here;
        // The process id in the name keeps test processes that run side by side out of each
        // other's folder.
        play = fs::path(home) / ("campaign-play-" + std::to_string(getpid()));
        fs::remove_all(play);
        fs::create_directories(play);
        for (const auto& entry : fs::directory_iterator(testsupport::GamedataPath(""))) {
            std::string name = entry.path().filename().string();
            // A write through a link would change its target, so the names left out here get no
            // link, and files written under them stay in the play folder.
            if (name == "SavedGames" || name == "HighScores" || name == "Random.scn")
                continue;
            fs::create_symlink(entry.path(), play / name);
        }
        ASSERT_EQ(chdir(play.c_str()), 0);
        ASSERT_TRUE(LoadCampaignRunData());
    }
    static void TearDownTestSuite()
    {
        // The folder is removed only after the process has left it. Going home also gives the next
        // suite in this process the right starting point for its getcwd.
        if (chdir(home.c_str()) == 0)
            fs::remove_all(play);
    }
    void SetUp() override
    {
        // The ship list lives outside CampaignState, and a campaign writes status, damage and
        // membership into it. Resetting the state alone would let one test's ships leak into the
        // next, so the list is loaded again.
        ASSERT_TRUE(LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount));
        Campaign() = CampaignState {};
        fs::remove_all("SavedGames");
        fs::remove("HighScores");
    }
    // A test may register a CampaignUi that lives on its own stack. Clearing the pointer here
    // keeps the next test from calling an object that is gone.
    void TearDown() override { SetCampaignUi(nullptr); }

    // A new campaign set up as RunCampaign does, without its screens.
    static void NewCampaign(const CampaignSetupChoices& choices, int seed)
    {
        CampaignState& cs = Campaign();
        // The arguments are day, month and two-digit year, so Set(3, 9, 39) is 3 September 1939.
        // The dates go in first because SetUp has replaced the whole state.
        cs.navyStartDates[0].Set(8, 8, 42);
        cs.navyStartDates[1].Set(3, 9, 39);
        cs.navyStartDates[2].Set(3, 9, 39);
        cs.navyStartDates[3].Set(8, 8, 42);
        cs.navyStartDates[4].Set(3, 9, 39);
        // The seed is set before any step of the set-up, so whatever the steps below draw at
        // random repeats for the same seed and choices.
        SeedRandom(seed);
        ApplyCampaignSetup(choices);
        // The start is copied only after the choices are applied, because the first turn's date
        // depends on the chosen length: an RN campaign of length 0 starts in March 1942, not in
        // September 1939.
        cs.startDate = cs.currentDate;
        cs.campaignActive = 1;
        InitCampaignShipStatus();
        GenerateCampaignForces();
        BuildCampaignSchedule();
        SetCampaignObjectives();
        SelectCampaignShips();
    }
    static CampaignSetupChoices Historical(int nation, int length, int difficulty = 1)
    {
        CampaignSetupChoices c;
        c.playerNation = nation;
        c.historicalLength = length;
        c.difficulty = difficulty;
        // The flags depend on the player's nation, so they are settled after playerNation is set.
        SettleOpponentFlags(c);
        return c;
    }
    static CampaignSetupChoices Fantasy(int nation, int size, int months, int start = 0, int factor = 1)
    {
        CampaignSetupChoices c;
        c.campaignType = 1;
        c.playerNation = nation;
        c.fantasyBattleSize = size;
        // The length is stored as months beyond the minimum of 10, so 40 months become 30. The
        // start value counts months after September 1939, so 10 means July 1940.
        c.fantasyLengthValue = months - 10;
        c.fantasyStartValue = start;
        c.randomFactor = factor;
        SettleOpponentFlags(c);
        return c;
    }
    // Returns a reference into the shared ship list, so what a caller changes stays changed until
    // the list is loaded again. The ship found need not belong to the campaign.
    static MasterShip& FirstOfType(int navy, int type)
    {
        MasterShipTable& t = masterShipList[navy];
        for (int i = 0; i < t.count; ++i) {
            if (t.ships[i].type == type)
                return t.ships[i];
        }
        // ADD_FAILURE marks the test as failed but does not stop it, so a reference must still be
        // returned.
        ADD_FAILURE() << "no ship of type " << type;
        return t.ships[0];
    }

    static std::string home;
    static fs::path play;
};
std::string CampaignFixture::home;
fs::path CampaignFixture::play;

std::string Date(const GAMEDATE& d)
{
    char text[32];
    snprintf(text, sizeof text, "%04d-%02d-%02d", d.GetYear(), d.GetMonth(), d.GetDay());
    return text;
}

// The hook lambda captures nothing, so the messages go to a variable at namespace scope. The test
// clears it before use.
std::vector<std::string> loggedErrors;

TEST_F(CampaignFixture, TheBalancingLogStartsAfreshKeepsTheLastOneAndSwitchesOffWhenItCannotBeOpened)
{
    CampaignEnvironment& env = CampaignSettings();
    // SetUp does not reset these settings, so the test keeps a copy and puts it back at the end.
    const CampaignEnvironment before = env;
    env.balancingLog = "balancing-test.txt";
    env.previousBalancingLog = "balancing-test-prev.txt";
    // remove_all rather than remove, because this test turns the log's name into a directory, and
    // a run that stopped early may have left it there.
    fs::remove_all(env.balancingLog);
    fs::remove(env.previousBalancingLog);
    loggedErrors.clear();
    SetLogErrorHook([](const char* message, const char*) { loggedErrors.emplace_back(message); });

    env.balancingLogOn = false;
    EXPECT_FALSE(StartBalancingLog("header\n", "test"));
    EXPECT_FALSE(fs::exists(env.balancingLog));

    env.balancingLogOn = true;
    // The old log must end up under the previous name, and the new one must hold the header alone
    // with nothing appended to the old text.
    testsupport::WriteFile(env.balancingLog, "the last run\n");
    EXPECT_TRUE(StartBalancingLog("header\n", "test"));
    std::string text;
    testsupport::ReadFile(env.balancingLog, text);
    EXPECT_EQ(text, "header\n");
    testsupport::ReadFile(env.previousBalancingLog, text);
    EXPECT_EQ(text, "the last run\n");
    EXPECT_TRUE(loggedErrors.empty());

    // A log that cannot be written is asked for twice, then logging stops.
    fs::remove(env.balancingLog);
    // A directory under the log's name makes opening it for writing fail whatever rights the user
    // has, which a read-only file would not do for root.
    fs::create_directory(env.balancingLog);
    EXPECT_FALSE(StartBalancingLog("header\n", "test"));
    // The failure clears the switch itself, so later calls act as they do with logging turned off.
    EXPECT_FALSE(env.balancingLogOn);
    ASSERT_EQ(loggedErrors.size(), 2u);
    EXPECT_NE(loggedErrors[0].find("You probably have this file open"), std::string::npos);
    EXPECT_NE(loggedErrors[1].find("Disabling Campaign logging"), std::string::npos);

    SetLogErrorHook(nullptr);
    fs::remove_all(env.balancingLog);
    fs::remove(env.previousBalancingLog);
    env = before;
}

// Each case gives a nation and a length index, and the start date follows from the number of
// turns, counted back from the end of 1942. RN with 10 monthly turns starts in March, and March to
// December is 10 months; KM with 30 starts in July 1940.
TEST_F(CampaignFixture, HistoricalSetUpTakesLengthStartAndNavyRules)
{
    struct Case {
        int nation, length;
        int turns;
        // The start is compared as text in the form Date() builds, year first.
        const char* start;
        int weekly, battleSize, repairClass, opponent;
    };
    const Case cases[] = {
        { 1, 0, 10, "1942-03-03", 0, 2, 1, 2 }, // Mini RN: 30 months after September 1939
        { 1, 3, 40, "1939-09-03", 0, 2, 1, 2 },
        { 2, 2, 30, "1940-07-03", 0, 2, 0, 1 },
        { 0, 1, 10, "1942-10-17", 1, 9, 2, 3 },
        { 0, 0, 10, "1942-10-17", 1, 9, 2, 3 }, // no Mini campaign for weekly turns: Medium
        { 3, 3, 20, "1942-08-08", 1, 9, 2, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "nation " << c.nation << " length " << c.length);
        // The ship list is not loaded again between these cases. That is enough here because only
        // values from the set-up choices are compared, not ships.
        NewCampaign(Historical(c.nation, c.length), 5);
        const CampaignState& cs = Campaign();
        EXPECT_EQ(cs.campaignLength, c.turns);
        // For weekly turns the full campaign has 20 turns from 8 August 1942. The 10-turn one
        // starts 10 weeks later, on 17 October.
        EXPECT_EQ(Date(cs.currentDate), c.start);
        EXPECT_EQ(cs.weeklyTurns, c.weekly);
        EXPECT_EQ(cs.battleSize, c.battleSize);
        EXPECT_EQ(cs.repairClass, c.repairClass);
        EXPECT_EQ(cs.navies[1], c.opponent);
        EXPECT_EQ(Date(cs.endDate), "1942-12-31");
    }
}

// The number of battles is recorded three ways: as a total, as counts by role and type, and as
// schedule entries. For several seeds the test checks that all three agree and that a turn holds
// at most one battle.
TEST_F(CampaignFixture, BattleCountsAndScheduleFillEveryTurnOnce)
{
    struct Case {
        CampaignSetupChoices choices;
        // Totals are given only for the historical cases, where six seeds must all give the same
        // number, such as 20 battles in 40 turns. In the fantasy cases the total is left open.
        int total; // -1: only the invariants
    };
    const Case cases[] = {
        { Historical(1, 3, 1), 20 },
        { Historical(0, 3, 1), 8 },
        { Historical(1, 0, 0), 5 },
        { Fantasy(0, 10, 10, 0, 0), -1 },
        { Fantasy(2, 1, 40, 0, 5), -1 },
        { Fantasy(3, 5, 25, 5, 3), -1 },
    };
    for (const Case& c : cases) {
        for (int seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " length " << c.choices.historicalLength);
            // The campaign of the seed before has marked ships in the shared list, so every round
            // starts from a fresh one.
            ASSERT_TRUE(LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount));
            NewCampaign(c.choices, seed);
            const CampaignState& cs = Campaign();
            if (c.total >= 0) {
                EXPECT_EQ(cs.totalBattles, c.total);
            }
            EXPECT_GE(cs.totalBattles, 4);
            int counted = 0;
            for (int r = 0; r < 2; ++r)
                for (int t = 0; t < 5; ++t)
                    counted += cs.battleCounts[r][t];
            EXPECT_EQ(counted, cs.totalBattles);
            int battles = 0;
            for (int slot = 0; slot < kScheduleEntries; ++slot) {
                const ScheduleEntry& e = cs.schedule[slot];
                // The schedule has a fixed size. Slots past the campaign's last turn must say "no
                // battle", so that a turn beyond the planned length finds nothing to fight.
                if (slot >= cs.campaignLength) {
                    EXPECT_EQ(e.battleType, kNoBattle);
                    continue;
                }
                // kNoBattle is also the highest value allowed, so real battle types lie below it.
                // These are ASSERTs because the checks below read the type.
                ASSERT_GE(e.battleType, 0);
                ASSERT_LE(e.battleType, kNoBattle);
                if (e.battleType != kNoBattle) {
                    ++battles;
                    EXPECT_GE(e.battleSize, 0);
                    EXPECT_LE(e.battleSize, 2);
                    // Role 1 holds no meeting engagements.
                    EXPECT_FALSE(e.sideRole == 1 && e.battleType == 0);
                }
            }
            EXPECT_EQ(battles, cs.totalBattles);
        }
    }
}

TEST_F(CampaignFixture, VarianceZeroDealsTheRoundedSharesPlusTheRemainder)
{
    CampaignSetupChoices choices = Historical(1, 3, 1);
    // A random factor of 0 takes the variance out, so the counts can be foretold from the shares.
    choices.randomFactor = 0;
    NewCampaign(choices, 3);
    const CampaignState& cs = Campaign();
    // 20 battles, RN shares: each cell holds its rounded-down share or one more.
    const int shares[2][5] = { { 25, 10, 2, 25, 2 }, { 0, 20, 3, 10, 3 } };
    for (int r = 0; r < 2; ++r) {
        for (int t = 0; t < 5; ++t) {
            // Integer division rounds down: 25 percent of 20 is 5, but 2 percent is 0.4 and gives
            // 0. The rounded shares add up to 18, so two battles are left over, and a cell may
            // take one of them.
            int floor = 20 * shares[r][t] / 100;
            EXPECT_GE(cs.battleCounts[r][t], floor);
            EXPECT_LE(cs.battleCounts[r][t], floor + 1);
        }
    }
    // A cell with a share of 0 must not receive a left-over battle either, since role 1 has no
    // meeting engagements.
    EXPECT_EQ(cs.battleCounts[1][0], 0);
}

// Right after the set-up a campaign ship is either on hand or a reinforcement with a later arrival
// date. The test counts the first kind against the start quotas and checks the arrival window of
// the second.
TEST_F(CampaignFixture, ShipsStartWithinQuotasAndReinforcementsArriveInTheWindow)
{
    for (const CampaignSetupChoices& c : { Historical(1, 3), Historical(0, 1), Fantasy(3, 10, 30) }) {
        ASSERT_TRUE(LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount));
        NewCampaign(c, 11);
        const CampaignState& cs = Campaign();
        const MasterShipTable& own = masterShipList[cs.navies[0]];
        int available[5] = {};
        for (int i = 0; i < own.count; ++i) {
            const MasterShip& s = own.ships[i];
            // Transports are not counted, because they join the campaign only while a battle is
            // played.
            if (!s.inCampaign || s.type == SHIP_TR)
                continue;
            if (s.status == kAvailable)
                available[QuotaSlot(s.type)] += 1;
            else {
                EXPECT_EQ(s.status, kReinforcement);
                EXPECT_GT(s.availableFrom.dayNumber, cs.currentDate.dayNumber);
                // The window normally closes at reinforceUntil. A ship that enters service after
                // that date may arrive as late as its own service date, so the later of the two is
                // the limit.
                EXPECT_LE(s.availableFrom.dayNumber, std::max(cs.reinforceUntil.dayNumber, s.inServiceFrom.dayNumber));
            }
        }
        // Slot 1 is not in the list, so nothing here holds it to its quota.
        for (int t : { 0, 2, 3, 4 }) {
            EXPECT_EQ(available[t], cs.startQuota[t]) << "slot " << t;
            // A battle may not ask for more ships than the campaign starts with, or the first turn
            // could already miss its quota.
            EXPECT_LE(cs.requiredShips[t], cs.startQuota[t]);
        }
    }
}

TEST_F(CampaignFixture, FantasyDatesAndOpponents)
{
    struct Case {
        int start, length;
        const char* end;
    };
    // Both numbers are offsets: start 0 is September 1939, and length 20 means 10 + 20 = 30
    // months. September 1939 is the first month, so the thirtieth is February 1942, which gives
    // the end date 1942-02-28. With start 10 the same 30 months run from July 1940 to December
    // 1942.
    for (const Case& c : { Case { 0, 20, "1942-02-28" }, Case { 10, 20, "1942-12-31" }, Case { 0, 0, "1940-06-30" },
             Case { 0, 30, "1942-12-31" } }) {
        EXPECT_EQ(Date(FantasyEndDate(c.start, c.length)), c.end) << c.start << " " << c.length;
    }
    // Thirty months from July 1940 is the longest campaign that still ends in 1942, and one turn a
    // month makes 30 turns.
    NewCampaign(Fantasy(1, 10, 30, 10), 2);
    const CampaignState& cs = Campaign();
    EXPECT_EQ(Date(cs.currentDate), "1940-07-03");
    EXPECT_EQ(cs.nationIndex, kFantasyNation);
    EXPECT_EQ(cs.battleSize, 10);
    EXPECT_EQ(cs.campaignLength, 30);

    // The player's nation cannot be the opponent: the choice moves to JP, or KM for an IJN player.
    CampaignSetupChoices c;
    c.opponentFlags[0] = 1;
    c.opponentFlags[3] = 0;
    c.playerNation = 0;
    SettleOpponentFlags(c);
    // A flag is 2 for the player's own nation, 1 for a chosen opponent and 0 for one not chosen.
    EXPECT_EQ(c.opponentFlags[0], 2);
    EXPECT_EQ(c.opponentFlags[3], 1);
    // The second call works on flags that are already settled. Nation 0 must lose its mark of 2,
    // and nation 3, chosen a moment ago, becomes the player's own, so the choice has to move to
    // nation 2.
    c.playerNation = 3;
    SettleOpponentFlags(c);
    EXPECT_EQ(c.opponentFlags[0], 0);
    EXPECT_EQ(c.opponentFlags[3], 2);
    EXPECT_EQ(c.opponentFlags[2], 1);
}

TEST_F(CampaignFixture, TurnsAdvanceTheCalendarAndRepairs)
{
    NewCampaign(Historical(1, 3), 4);
    CampaignState& cs = Campaign();
    struct Case {
        int weekly;
        GAMEDATE date;
        int days;
    };
    // The dates are day, month, year. The same 3 February gives 29 days in the leap year 1940, 28
    // in 1941, and 7 once turns are weekly.
    for (const Case& c : { Case { 0, GAMEDATE(3, 1, 40), 31 }, Case { 0, GAMEDATE(3, 2, 40), 29 },
             Case { 0, GAMEDATE(3, 2, 41), 28 }, Case { 1, GAMEDATE(3, 2, 41), 7 } }) {
        cs.weeklyTurns = c.weekly;
        cs.currentDate = c.date;
        cs.battleFought = 0;
        EndCampaignTurn();
        EXPECT_EQ(cs.daysThisTurn, c.days);
    }

    MasterShip& cruiser = FirstOfType(cs.navies[0], SHIP_CA);
    // The first cruiser in the list may not have been picked for this campaign, so it is put in by
    // hand.
    cruiser.inCampaign = 1;
    cruiser.status = kRepairing;
    cruiser.repairDays = 10;
    // Each weekly turn takes 7 days off the repair: 10 becomes 3, and the next turn would pass
    // zero. The count must stop at 0 and the ship return to duty in that same turn.
    cs.weeklyTurns = 1;
    EndCampaignTurn();
    EXPECT_EQ(cruiser.status, kRepairing);
    EXPECT_EQ(cruiser.repairDays, 3);
    EndCampaignTurn();
    EXPECT_EQ(cruiser.status, kAvailable);
    EXPECT_EQ(cruiser.repairDays, 0);
}

// Repair time is worked out from the shares of hit points and flotation lost, then scaled by ship
// type and repair class. In these cases the hit term grows faster than the damage: 10, 20 and 50
// percent lost count as 4, 16 and 100.
TEST_F(CampaignFixture, RepairTimeByTypeAndNavy)
{
    NewCampaign(Historical(1, 3), 4);
    CampaignState& cs = Campaign();
    struct Case {
        int type;
        int repairClass;
        float hitShare, floatShare;
        int days;
    };
    const Case cases[] = {
        { SHIP_CA, 1, 0.8f, 0.9f, 13 }, // (16 + 5) x 0.66
        { SHIP_DD, 2, 0.5f, 1.0f, 46 }, // 100 x 0.33 x 1.4
        { SHIP_TR, 1, 0.5f, 1.0f, 33 }, // transports repair as destroyers
        { SHIP_BB, 0, 0.9f, 0.9f, 6 }, // (4 + 5) x 0.75
    };
    for (const Case& c : cases) {
        MasterShip& s = FirstOfType(cs.navies[0], c.type);
        // Damage is set as a share of the class's full points, so the expected days do not depend
        // on which ship of the type comes first.
        const ShipClassData& cls = World().shipClasses[s.classIndex];
        cs.repairClass = c.repairClass;
        s.status = kAvailable;
        s.battleState = 0;
        s.hitPoints = cls.hitPoints * c.hitShare;
        s.floatPoints = cls.floatPoints * c.floatShare;
        ComputeRepairTime(s);
        EXPECT_EQ(s.status, kRepairing) << c.type;
        // The products have fractions, for example 21 x 0.66 = 13.86 where 13 is expected. One day
        // of tolerance covers the rounding of floats and days.
        EXPECT_NEAR(s.repairDays, c.days, 1) << c.type;
    }
    MasterShip& s = FirstOfType(cs.navies[0], SHIP_CL);
    const ShipClassData& cls = World().shipClasses[s.classIndex];
    // A ship with full points must stay available instead of going into repair for zero days.
    s.status = kAvailable;
    s.hitPoints = cls.hitPoints;
    s.floatPoints = cls.floatPoints;
    ComputeRepairTime(s);
    EXPECT_EQ(s.status, kAvailable);
    // Battle state 2 overrules the points: the ship still has full hit points and flotation but
    // must count as sunk.
    s.battleState = 2;
    ComputeRepairTime(s);
    EXPECT_EQ(s.status, kSunk);
}

TEST_F(CampaignFixture, UnmetQuotasCostRisingPenaltiesUntilATurnReachesItsBattle)
{
    NewCampaign(Historical(1, 3), 4);
    CampaignState& cs = Campaign();
    cs.victoryPoints = 0;
    // No fleet can meet this number, so each of the five turns misses its quota and no battle is
    // started.
    cs.requiredShips[4] = 10000;
    for (int turn = 0; turn < 5; ++turn)
        PlayCampaignBattle();
    // The penalty doubles with each miss in a row, 100, 200, 400, 800, and then stays at 800,
    // which makes 2300 in five turns.
    EXPECT_EQ(cs.victoryPoints, -(100 + 200 + 400 + 800 + 800));
    EXPECT_EQ(cs.quotaMisses, 5);
    EXPECT_EQ(cs.turn, 5);
    // With no ships required the quota is met, and the schedule entry is cleared so that this call
    // does not start a battle. Reaching that point must be enough to reset the run of misses,
    // while the points already lost stay lost.
    for (int32_t& required : cs.requiredShips)
        required = 0;
    cs.schedule[cs.turn].battleType = kNoBattle;
    PlayCampaignBattle();
    EXPECT_EQ(cs.quotaMisses, 0);
    EXPECT_EQ(cs.victoryPoints, -2300);
    // Transports belong to the campaign only while a battle is played.
    const MasterShipTable& own = masterShipList[cs.navies[0]];
    for (int i = 0; i < own.count; ++i) {
        if (own.ships[i].type == SHIP_TR) {
            EXPECT_EQ(own.ships[i].inCampaign, 0);
        }
    }
}

TEST_F(CampaignFixture, BattleExperienceRaisesQualityOnlyToOneAboveTheBase)
{
    NewCampaign(Historical(2, 3), 4); // KM crews have base quality 3 throughout
    CampaignState& cs = Campaign();
    MasterShip& veteran = FirstOfType(2, SHIP_DD);
    MasterShip& active = FirstOfType(2, SHIP_CL);
    for (MasterShip* s : { &veteran, &active }) {
        s->inCampaign = 1;
        s->crewQuality = 3;
    }
    veteran.status = kSunk; // no turn counters: only the battle raises it
    // The mark stays set while the loop ends turn after turn, so the ship gets far more chances to
    // improve than one battle would give.
    veteran.inLastBattle = 1;
    active.status = kAvailable;
    cs.weeklyTurns = 0;
    for (int turn = 0; turn < 30; ++turn) {
        cs.battleFought = 0;
        // The date is put back before each turn. Thirty monthly steps from September 1940 would
        // otherwise run into 1943, past the end of the campaign.
        cs.currentDate.Set(3, 9, 40);
        EndCampaignTurn();
        // Checked inside the loop, so a value that rises too high and drops again would still be
        // noticed.
        EXPECT_LE(veteran.crewQuality, 4);
    }
    EXPECT_EQ(veteran.crewQuality, 4);
    // The available ship passes 4 and reaches 5, which shows that the limit of one above the base
    // applies to battle experience and not to crew quality as a whole.
    EXPECT_EQ(active.crewQuality, 5);
}

// The plain form of a campaign, and a stored file made from it.
std::vector<uint8_t> StoredFile(const std::string& name)
{
    std::vector<uint8_t> bytes;
    std::string text;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. A file that cannot be read marks the test as failed.
    EXPECT_TRUE(testsupport::ReadFile("SavedGames/" + name + ".csv", text));
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST_F(CampaignFixture, SaveRoundTripsAndChecksToZero)
{
    NewCampaign(Fantasy(2, 4, 20), 9);
    CampaignState& cs = Campaign();
    // These values are picked to be unlike a fresh state, one of them negative, so that a field
    // left out of the file shows up after loading.
    cs.victoryPoints = -345;
    cs.turn = 3;
    cs.quotaMisses = 2;
    cs.difficulty = 3;
    cs.fantasyLocation = 0;
    SeedRandom(777);
    ASSERT_TRUE(SaveCampaign("Atlantic.csv"));
    // Taken after the save, so that whatever SaveCampaign itself may set in the state is part of
    // the comparison.
    const uint32_t before = CampaignChecksum();
    // The file ends with its own CRC, low byte first. Running the same CRC over data and trailer
    // together then gives 0, so a file can be checked without splitting the trailer off.
    EXPECT_EQ(CalculateFileCRC("SavedGames/Atlantic.csv"), 0u);
    EXPECT_TRUE(IsCampaignSave("Atlantic"));
    int player = -1, enemy = -1, battle = -1;
    ASSERT_TRUE(ReadCampaignSaveInfo("Atlantic", &player, &enemy, &battle));
    EXPECT_EQ(player, 2);
    EXPECT_EQ(enemy, cs.navies[1]);
    EXPECT_EQ(battle, 0);
    std::vector<uint8_t> file = StoredFile("Atlantic");
    // The description starts at byte 48 and is read as a C string, so the file must hold its
    // closing zero too.
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + 48), "Sep 3,1939  - Random Campaign");

    // Ship list, state and seed are all replaced before loading, so that what matches afterwards
    // can only have come from the file.
    ASSERT_TRUE(LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount));
    Campaign() = CampaignState {};
    SeedRandom(1);
    // The extension given is dropped and the save is found by its bare name. The state then keeps
    // the name with the ending .ctm.
    ASSERT_TRUE(LoadCampaign("Atlantic.anything"));
    EXPECT_EQ(CampaignChecksum(), before);
    EXPECT_STREQ(Campaign().saveName, "Atlantic.ctm");
    EXPECT_EQ(Campaign().loadedFromSave, 1);
    EXPECT_EQ(Campaign().difficulty, 3);
    EXPECT_EQ(Campaign().fantasyLocation, 0);
    // The random seed is part of the save, which is what lets a loaded campaign go on with the
    // same draws.
    EXPECT_EQ(randomSeed, 777);
}

TEST_F(CampaignFixture, NamesStayInTheSavesFolder)
{
    NewCampaign(Historical(1, 0), 9);
    // Path separators, an empty name and a leading dot must all be refused before anything is
    // written.
    for (const char* name : { "../escape", "/tmp/x", "a/b", "", ".hidden" })
        EXPECT_FALSE(SaveCampaign(name)) << name;
    // Everything from the first dot on is cut off, so "my.save.1" is stored as my.csv and not as
    // my.save.csv.
    EXPECT_TRUE(SaveCampaign("my.save.1"));
    EXPECT_TRUE(fs::exists("SavedGames/my.csv"));
    EXPECT_FALSE(LoadCampaign("../my"));
}

TEST_F(CampaignFixture, DamagedFilesAreRefusedAndChangeNothing)
{
    NewCampaign(Historical(1, 1), 9);
    ASSERT_TRUE(SaveCampaign("good"));
    const std::vector<uint8_t> good = StoredFile("good");
    // A different campaign is running when the damaged files are offered.
    ASSERT_TRUE(LoadScenarioGeneratorMasterShipList(World().shipClasses, World().shipClassCount));
    Campaign() = CampaignState {};
    NewCampaign(Fantasy(0, 2, 12), 3);
    // Every refusal below must leave this checksum as it is, so a file has to be judged as a whole
    // before any of it is taken over.
    const uint32_t running = CampaignChecksum();
    auto offer = [&](const std::vector<uint8_t>& bytes) {
        testsupport::WriteFile("SavedGames/bad.csv", std::string(bytes.begin(), bytes.end()));
        return LoadCampaign("bad");
    };
    std::vector<uint8_t> changed = good;
    // One bit is flipped and the length stays right, so only the checksum can give this file away.
    changed[200] ^= 0x10;
    EXPECT_FALSE(offer(changed));
    EXPECT_FALSE(offer(std::vector<uint8_t>(good.begin(), good.end() - 1)));
    // 120 bytes end inside the 148-byte header, before the first ship record.
    EXPECT_FALSE(offer(std::vector<uint8_t>(good.begin(), good.begin() + 120)));
    EXPECT_FALSE(offer({}));
    EXPECT_FALSE(LoadCampaign("missing"));
    EXPECT_EQ(CampaignChecksum(), running);
    EXPECT_EQ(Campaign().loadedFromSave, 0);
}

// Plain bytes with one field changed are refused by the reader, which leaves the campaign as it was.
TEST_F(CampaignFixture, EveryFieldIsCheckedOnLoad)
{
    NewCampaign(Historical(3, 3), 9);
    // These bytes carry no CRC, so a wrong value has to be caught by the check on its own field.
    const std::vector<uint8_t> plain = WriteCampaignBytes("test");
    int total = 0;
    for (const MasterShipTable& t : masterShipList)
        total += t.count;
    // The layout is a header of 148 bytes, one record of 212 bytes for each ship of all navies,
    // and then the part with length, turn, schedule and quotas. Since the number of ships comes
    // from the data, the start of that last part is computed.
    const size_t a = 148 + 212 * static_cast<size_t>(total);
    const size_t ship0 = 148; // first USN record
    struct Case {
        const char* what;
        size_t offset;
        int32_t value;
        // Selects how the value is written at the offset. For 0 the value is ignored and a NaN
        // goes in.
        int width; // 4 an int32, 1 a byte, 0 a float NaN
    };
    // Some values are legal alone and wrong only beside another field. The player here is nation
    // 3, so an opponent of 3 or a nation index of 1 contradicts the player navy.
    const Case cases[] = {
        { "format", 0, 40, 4 },
        { "battle flag", 99, 2, 1 },
        { "player navy", 100, 4, 4 },
        { "same navies", 104, 3, 4 },
        { "nation index", 124, 5, 4 },
        { "nation against navies", 124, 1, 4 },
        { "weekly flag", 128, 2, 4 },
        { "current month", 112, 13, 4 },
        { "count", 132, -1, 4 },
        { "count too large", 132, 1000000, 4 },
        { "ship navy", ship0, 2, 4 },
        { "unterminated name", ship0 + 32, 0x41414141, 4 },
        { "status", ship0 + 172, 5, 4 },
        { "crew", ship0 + 148, 6, 4 },
        { "fatigue", ship0 + 152, 1, 4 },
        { "in campaign flag", ship0 + 76, 3, 1 },
        { "date", ship0 + 116, 0, 4 },
        { "hit points", ship0 + 200, 0, 0 },
        { "repair days", ship0 + 160, -5, 4 },
        { "battle state", ship0 + 208, 7, 4 },
        { "length", a + 28, 41, 4 },
        { "length zero", a + 28, 0, 4 },
        { "turn", a + 32, 41, 4 },
        { "schedule type", a + 36, 6, 4 },
        { "schedule role", a + 40, 2, 4 },
        { "schedule size", a + 44, -1, 4 },
        { "start quota", a + 516, -1, 4 },
        { "repair class", a + 564, 3, 4 },
        { "quota misses", a + 568, -1, 4 },
        { "difficulty", a + 580, 4, 4 },
        { "location", a + 584, 2, 4 },
        { "extra tag", a + 572, 0, 4 },
    };
    // The layout as the offsets take it: the name of the first ship holds text.
    ASSERT_NE(plain[ship0 + 32], 0);
    // The fresh state is the reference, so a reader that stored some fields before refusing would
    // change the checksum.
    Campaign() = CampaignState {};
    const uint32_t running = CampaignChecksum();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = plain;
        if (c.width == 4) {
            // memcpy is used because the offsets point into a byte buffer, where reading or
            // writing through an int32_t pointer is not allowed.
            memcpy(bytes.data() + c.offset, &c.value, 4);
            // Four letters alone would still leave a closing zero further on, so the whole 20-byte
            // name is filled.
            if (strcmp(c.what, "unterminated name") == 0)
                memset(bytes.data() + c.offset, 'A', 20);
        } else if (c.width == 1) {
            bytes[c.offset] = static_cast<uint8_t>(c.value);
        } else {
            // NaN compares false with everything, so a plain test for too small or too large lets
            // it through. The reader has to look for it on purpose.
            float nan = std::nanf("");
            memcpy(bytes.data() + c.offset, &nan, 4);
        }
        EXPECT_FALSE(ReadCampaignBytes(bytes.data(), bytes.size())) << c.what;
        EXPECT_EQ(CampaignChecksum(), running) << c.what;
    }
    // The length must fit exactly: one byte less and one byte more are both refused.
    EXPECT_FALSE(ReadCampaignBytes(plain.data(), plain.size() - 1));
    std::vector<uint8_t> longer = plain;
    longer.push_back(0);
    EXPECT_FALSE(ReadCampaignBytes(longer.data(), longer.size()));
    // Without the extra block the difficulty and location take their defaults.
    std::vector<uint8_t> older(plain.begin(), plain.begin() + static_cast<long>(a + 572));
    ASSERT_TRUE(ReadCampaignBytes(older.data(), older.size()));
    EXPECT_EQ(Campaign().difficulty, 1);
    EXPECT_EQ(Campaign().fantasyLocation, 1);
    // The unchanged bytes are accepted, so the refusals above were caused by the changed fields
    // and not by something wrong in the base data. It comes last because a successful read
    // replaces the campaign.
    ASSERT_TRUE(ReadCampaignBytes(plain.data(), plain.size()));
}

TEST_F(CampaignFixture, AFailedSaveKeepsTheEarlierOne)
{
    NewCampaign(Historical(1, 1), 9);
    ASSERT_TRUE(SaveCampaign("kept"));
    const std::vector<uint8_t> before = StoredFile("kept");
    // A new value makes sure that a save that did get written would differ from the earlier one.
    Campaign().victoryPoints = 999;
    // A directory in place of the .part file stops the save before it can replace kept.csv. The
    // entry inside keeps it from being removed or renamed over as an empty directory.
    fs::create_directories("SavedGames/kept.csv.part/blocker");
    EXPECT_FALSE(SaveCampaign("kept"));
    EXPECT_EQ(StoredFile("kept"), before);
    fs::remove_all("SavedGames/kept.csv.part");
    // A battle that cannot be saved leaves the campaign file alone too.
    Campaign().battleInProgress = 1;
    // With a battle in progress the save has a second file for the battle. Blocking its names
    // makes that part fail, and the campaign file must then not be replaced alone.
    fs::create_directories("SavedGames/kept.ctm/blocker");
    fs::create_directories("SavedGames/kept.tm/blocker");
    EXPECT_FALSE(SaveCampaign("kept"));
    EXPECT_EQ(StoredFile("kept"), before);
}

TEST_F(CampaignFixture, HighScoreTable)
{
    HighScoreTable table;
    // SetUp has removed the file, so this read finds none and must give an empty table.
    ReadHighScores(table, "HighScores");
    HighScoreRecord result = {};
    result.victoryPoints = 50;
    result.holdsResult = 1;
    EXPECT_EQ(InsertHighScore(table, result), 0);
    // With the first 50 this fills all ten places in the order 90, 80, 70, 60, 50, 50, 40, 30, 20,
    // 10.
    for (int points : { 10, 90, 50, 20, 30, 40, 60, 70, 80 }) {
        result.victoryPoints = points;
        InsertHighScore(table, result);
    }
    EXPECT_EQ(table.records[9].victoryPoints, 10);
    // Equal to a stored result: below it; equal to the tenth: not entered.
    result.victoryPoints = 50;
    // The new 50 goes below both stored ones, to index 6, and pushes the 10 out. The 20 becomes
    // last, so another 20 is turned away while 21 takes index 9.
    EXPECT_EQ(InsertHighScore(table, result), 6);
    EXPECT_EQ(table.records[9].victoryPoints, 20);
    result.victoryPoints = 20;
    EXPECT_EQ(InsertHighScore(table, result), -1);
    result.victoryPoints = 21;
    EXPECT_EQ(InsertHighScore(table, result), 9);

    char name[20] = {};
    // The result is 2 when the text does not fit into 18 letters, 1 for a backspace with nothing
    // to delete, and 0 when everything was taken.
    EXPECT_EQ(AppendTypedText(name, "ABCDEFGHIJKLMNOPQRST", kHighScoreNameLength), 2);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNOPQR");
    char empty[20] = {};
    EXPECT_EQ(AppendTypedText(empty, "\b", kHighScoreNameLength), 1);
    EXPECT_EQ(AppendTypedText(empty, "ab\bc", kHighScoreNameLength), 0);
    EXPECT_STREQ(empty, "ac");

    ASSERT_TRUE(WriteHighScores(table, "HighScores"));
    HighScoreTable again;
    ReadHighScores(again, "HighScores");
    EXPECT_EQ(memcmp(again.records, table.records, sizeof table.records), 0);

    // Broken records are left out; an empty table writes 440 zero bytes.
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFile("HighScores", bytes));
    ASSERT_EQ(bytes.size(), 440u);
    // Ten records of 44 bytes make the 440. Each of the first four records gets one field that
    // cannot be right, at its offset within the record.
    bytes[0 * 44 + 24] = 7; // navy
    memset(&bytes[1 * 44], 'x', 20); // name without its end
    bytes[2 * 44 + 32] = 9; // difficulty
    bytes[3 * 44 + 36] = static_cast<char>(-1); // length class
    HighScoreTable broken;
    ParseHighScores(broken, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(broken.records[i].holdsResult, 0) << i;
    // The fifth record is still at index 4: broken ones are emptied in place and the rest do not
    // move up.
    EXPECT_EQ(broken.records[4].holdsResult, 1);
    HighScoreTable none;
    ReadHighScores(none, "NoSuchFile");
    ASSERT_TRUE(WriteHighScores(none, "Empty"));
    ASSERT_TRUE(testsupport::ReadFile("Empty", bytes));
    EXPECT_EQ(bytes, std::string(440, '\0'));

    struct Length {
        int nation, length, expected;
    };
    // The class depends on the navy as well as on the turns. Ten turns are class 1 for nation 0,
    // which has no class 0, but class 0 for nations 1 and 4. A length in between, such as 25,
    // counts with 30.
    for (const Length& l : { Length { 1, 40, 3 }, Length { 1, 10, 0 }, Length { 1, 30, 2 }, Length { 0, 20, 3 },
             Length { 0, 10, 1 }, Length { 4, 10, 0 }, Length { 4, 40, 3 }, Length { 4, 25, 2 } })
        EXPECT_EQ(CampaignLengthClass(l.nation, l.length), l.expected) << l.nation << " " << l.length;
}

CampaignRunOptions Options(const CampaignSetupChoices& choices, uint32_t seed)
{
    CampaignRunOptions o;
    o.choices = choices;
    o.seed = seed;
    return o;
}

TEST_F(CampaignFixture, WholeCampaignsRunCleanToTheirEnd)
{
    struct Case {
        CampaignSetupChoices choices;
        uint32_t seed;
        int turns;
    };
    const Case cases[] = {
        { Historical(1, 0, 0), 1, 10 },
        { Historical(2, 0, 3), 2, 10 },
        { Historical(0, 1, 3), 3, 11 }, // weekly turns run to the last week of 1942
        { Fantasy(3, 1, 10, 0, 0), 4, 10 },
        { Fantasy(0, 10, 10, 30, 5), 5, 10 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        CampaignRunResult r = RunHeadlessCampaign(Options(c.choices, c.seed));
        // The run's own text is printed on a failure, since it tells what happened turn by turn.
        EXPECT_EQ(r.faults, 0) << r.text;
        EXPECT_EQ(r.alerts, 0);
        EXPECT_EQ(r.turns, c.turns) << r.text;
        EXPECT_EQ(Campaign().campaignActive, 0);
        EXPECT_EQ(World().campaignBattle, 0);
    }
}

// Every navy and length at the easiest and hardest difficulty, and 40-month
// fantasy campaigns at every Random Factor, each a ctest of its own.
struct MatrixCase {
    // Does not own its text. It points into the static list in CampaignMatrix.
    const char* name;
    CampaignSetupChoices choices;
    uint32_t seed;
};

// Builds 4 x 4 x 2 = 32 historical cases and 6 fantasy cases, with seeds from 11 to 48. The order
// fixes the seeds, so a case put in the middle changes the campaigns of those after it.
std::vector<MatrixCase> CampaignMatrix()
{
    static const char* const kNavies[4] = { "USN", "RN", "KM", "IJN" };
    static const char* const kLengths[4] = { "Mini", "Medium", "Short", "Long" }; // the choices by index
    // Static because the cases hold only pointers, and the names are read after this function has
    // returned.
    static std::vector<std::string> names;
    std::vector<MatrixCase> cases;
    names.clear();
    names.reserve(64);
    uint32_t seed = 11;
    for (int navy = 0; navy < 4; ++navy) {
        for (int length = 0; length < 4; ++length) {
            for (int difficulty : { 0, 3 }) {
                // GoogleTest accepts only letters, digits and underscores in a parameter name and
                // needs each one to be unique.
                names.push_back(
                    std::string(kNavies[navy]) + kLengths[length] + "Difficulty" + std::to_string(difficulty));
                CampaignSetupChoices c;
                c.playerNation = navy;
                c.historicalLength = length;
                c.difficulty = difficulty;
                SettleOpponentFlags(c);
                cases.push_back({ nullptr, c, seed++ });
            }
        }
    }
    for (int factor = 0; factor <= 5; ++factor) {
        names.push_back("Fantasy40MonthsRandomFactor" + std::to_string(factor));
        CampaignSetupChoices c;
        c.campaignType = 1;
        c.playerNation = factor % 4;
        // Integer division spreads the sizes over the whole range: factors 0 to 5 give 1, 2, 4, 6,
        // 8 and 10.
        c.fantasyBattleSize = 1 + factor * 9 / 5;
        c.fantasyLengthValue = 30; // 40 months
        c.fantasyStartValue = 0;
        c.randomFactor = factor;
        SettleOpponentFlags(c);
        cases.push_back({ nullptr, c, seed++ });
    }
    // The pointers are set only after the last name is in, because adding to the vector could move
    // the strings. Names and cases were added in step, so the same index belongs to both.
    for (size_t i = 0; i < cases.size(); ++i)
        cases[i].name = names[i].c_str();
    return cases;
}

class CampaignMatrixRun : public CampaignFixture, public ::testing::WithParamInterface<MatrixCase> { };

TEST_P(CampaignMatrixRun, RunsCleanToItsEnd)
{
    const MatrixCase& c = GetParam();
    CampaignRunResult r = RunHeadlessCampaign(Options(c.choices, c.seed));
    EXPECT_EQ(r.faults, 0) << r.text;
    EXPECT_EQ(r.alerts, 0) << r.text;
    // The number of turns differs between the cases, so here it only has to be above zero.
    EXPECT_GT(r.turns, 0) << r.text;
    EXPECT_EQ(Campaign().campaignActive, 0);
    EXPECT_EQ(World().campaignBattle, 0);
}

// The lambda gives each case its readable name; without it the tests would be numbered.
INSTANTIATE_TEST_SUITE_P(EveryNavyLengthAndFactor, CampaignMatrixRun, ::testing::ValuesIn(CampaignMatrix()),
    [](const ::testing::TestParamInfo<MatrixCase>& info) { return std::string(info.param.name); });

TEST_F(CampaignFixture, SameSeedSameCampaignAndASaveGoesOnAsTheRunDid)
{
    CampaignRunOptions o = Options(Historical(1, 0, 2), 21);
    CampaignRunResult first = RunHeadlessCampaign(o);
    // Nothing is reset between the two runs, so equal text also shows that a finished run leaves
    // nothing behind that alters the next.
    CampaignRunResult second = RunHeadlessCampaign(o);
    EXPECT_EQ(first.text, second.text);

    o.saveAtTurn = 4;
    o.saveName = "turn4";
    o.highScoreName = "Tester";
    CampaignRunResult saving = RunHeadlessCampaign(o);
    // Saving in passing must not use up random numbers or change the state, or this run would part
    // from the first one.
    EXPECT_EQ(saving.text, first.text);
    CampaignRunOptions load;
    // Only the name is given. Seed and choices stay at their defaults, so the matching end result
    // has to come from the save.
    load.loadName = "turn4";
    CampaignRunResult loaded = RunHeadlessCampaign(load);
    ASSERT_TRUE(loaded.loaded);
    EXPECT_EQ(loaded.faults, 0) << loaded.text;
    EXPECT_EQ(loaded.points, first.points);
    EXPECT_EQ(loaded.crc, first.crc);
    HighScoreTable table;
    ReadHighScores(table);
    EXPECT_STREQ(table.records[0].name, "Tester");
    EXPECT_EQ(table.records[0].victoryPoints, first.points);
}

TEST_F(CampaignFixture, ASaveInBattleLoadsResumesAndEnds)
{
    // Find a turn with a battle, then save in the middle of it.
    CampaignRunOptions o = Options(Historical(2, 0, 3), 8);
    CampaignRunResult plain = RunHeadlessCampaign(o);
    int battleTurn = -1;
    // The step sets the position to npos, so the body runs at most once and the first battle is
    // used. From "fought" it looks back to the nearest "turn " and reads the number after those
    // five characters.
    for (size_t at = plain.text.find("fought"); at != std::string::npos; at = std::string::npos) {
        size_t line = plain.text.rfind("turn ", at);
        battleTurn = atoi(plain.text.c_str() + line + 5);
    }
    ASSERT_GE(battleTurn, 0) << plain.text;
    o.battleSaveTurn = battleTurn;
    o.battleSaveName = "inbattle";
    // The choices and the seed are the same as in the plain run, so the battle comes in the same
    // turn again.
    CampaignRunResult saving = RunHeadlessCampaign(o);
    EXPECT_EQ(saving.faults, 0);
    int player = -1, enemy = -1, battle = -1;
    ASSERT_TRUE(ReadCampaignSaveInfo("inbattle", &player, &enemy, &battle));
    EXPECT_EQ(battle, 1);
    EXPECT_TRUE(fs::exists("SavedGames/inbattle.ctm"));

    CampaignRunOptions load;
    load.loadName = "inbattle";
    CampaignRunResult resumed = RunHeadlessCampaign(load);
    ASSERT_TRUE(resumed.loaded);
    EXPECT_EQ(resumed.faults, 0) << resumed.text;
    EXPECT_EQ(resumed.alerts, 0);
    // This campaign has 10 turns, so the resumed run has gone on from the battle to the end.
    EXPECT_EQ(Campaign().turn, 10);
    EXPECT_EQ(Campaign().battleInProgress, 0);
}

TEST_F(CampaignFixture, ACampaignWhoseBattleIsMissingIsNotEntered)
{
    NewCampaign(Historical(1, 0), 9);
    Campaign().battleInProgress = 1;
    Campaign().campaignActive = 0;
    // The battle part cannot be written without a loaded battle's state; write the campaign part alone.
    Campaign().battleInProgress = 0;
    ASSERT_TRUE(SaveCampaign("nobattle"));
    std::vector<uint8_t> file = StoredFile("nobattle");
    // Byte 99 is the flag that a battle is in progress. The flag is set but no battle file exists,
    // so the two halves of the save disagree.
    file[99] = 1; // says it holds a battle; the CRC is made again
    // The last four bytes are the old CRC. It is cut off, computed again over the changed bytes
    // and added with the low byte first, so that the file passes the checksum and the missing
    // battle is what counts.
    file.resize(file.size() - 4);
    uint32_t crc = UpdateCrc(static_cast<int>(file.size()), 0, file.data());
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    testsupport::WriteFile("SavedGames/nobattle.csv", std::string(file.begin(), file.end()));
    // Counts the calls and shows nothing, so the test can tell whether RunCampaign got as far as a
    // screen or a battle.
    struct Counting : CampaignUi {
        int ShowScreen(int mode) override
        {
            ++screens;
            return 1;
        }
        void RunBattle() override { ++battles; }
        int screens = 0, battles = 0;
    } ui;
    SetCampaignUi(&ui);
    // Loading succeeds because the campaign part is sound. It is RunCampaign that finds no battle
    // and has to return before the first screen.
    ASSERT_TRUE(LoadCampaign("nobattle"));
    RunCampaign();
    EXPECT_EQ(ui.screens, 0);
    EXPECT_EQ(ui.battles, 0);
    EXPECT_EQ(Campaign().campaignActive, 0);
}

} // namespace

namespace {

// The campaign screens drawn once, without input, into a back buffer of their own.
class CampaignScreens : public CampaignFixture {
protected:
    void SetUp() override
    {
        CampaignFixture::SetUp();
        // The UI host is shared by the whole process, so it is kept here and put back in TearDown.
        saved = engine::Ui();
        engine::Ui() = engine::DefaultUiHost();
        ASSERT_TRUE(back.Create(640, 480));
        // The host now points at a member of this fixture, which is one more reason why TearDown
        // must restore it before the object is destroyed.
        engine::Ui().backBuffer = &back;
        LoadOtherFonts();
        // The set-up choices are a global of their own that the base class does not reset.
        CampaignSetup() = CampaignSetupChoices {};
    }
    void TearDown() override
    {
        engine::Ui() = saved;
        CampaignFixture::TearDown();
    }
    ::testing::AssertionResult MatchesGolden(const std::string& name)
    {
        const std::string bytes = Encode();
        const std::string path = testsupport::GoldenPath("campaign/" + name);
        // In update mode the picture is written as the new reference and nothing is compared, so
        // such a run always passes unless the file cannot be written.
        if (testsupport::UpdateGolden()) {
            fs::create_directories(fs::path(path).parent_path());
            return testsupport::WriteFile(path, bytes) ? ::testing::AssertionSuccess()
                                                       : ::testing::AssertionFailure() << "cannot write " << path;
        }
        std::string expected;
        if (!testsupport::ReadFile(path, expected))
            return ::testing::AssertionFailure() << "no golden file " << path << " (run with --update-golden)";
        if (expected != bytes) {
            testsupport::WriteFile(name, bytes);
            return ::testing::AssertionFailure() << name << " differs from its golden picture; this run's is in the "
                                                 << "test's folder";
        }
        return ::testing::AssertionSuccess();
    }
    // 24-bit BMP, bottom-up, so a person can open the golden files.
    std::string Encode() const
    {
        const int w = back.Width(), h = back.Height();
        // BMP rows are padded to a multiple of four bytes. A width of 640 gives 1920 and needs no
        // padding, while 641 would give 1923 and be rounded up to 1924.
        const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
        std::string out = "BM";
        // Writes the low byte first, as the BMP format asks, whatever the byte order of the
        // machine.
        auto put = [&out](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        };
        // 54 is the 14-byte file header plus the 40-byte info header. At 640 x 480 the file size
        // is 54 + 1920 x 480 = 921654.
        put(54 + row * h, 4);
        put(0, 4);
        put(54, 4);
        put(40, 4);
        put(w, 4);
        put(h, 4);
        put(1, 2);
        put(24, 2);
        // Six zero fields complete the 40 bytes of the info header. The first of them says that
        // the pixels are not compressed.
        for (int i = 0; i < 6; ++i)
            put(0, 4);
        for (int y = h - 1; y >= 0; --y) {
            size_t start = out.size();
            for (int x = 0; x < w; ++x) {
                // A pixel has 5 bits of red, 6 of green and 5 of blue, with blue lowest, and BMP
                // stores blue first. The shifts leave the low bits empty, so full white becomes
                // 248, 252, 248.
                const uint16_t v = back.GetPixel(x, y);
                out.push_back(static_cast<char>((v & 0x1F) << 3));
                out.push_back(static_cast<char>(((v >> 5) & 0x3F) << 2));
                out.push_back(static_cast<char>((v >> 11) << 3));
            }
            out.append(row - (out.size() - start), '\0');
        }
        return out;
    }
    void Draw(int mode)
    {
        // Clears the buffer so that nothing from an earlier screen can show up in the picture.
        back.Fill(0);
        DrawCampaignScreenForTest(mode);
    }
    // A press as the framework takes it.
    static void Press(Screen& s, int x, int y) { Screen::HandleClick(s, x, y, true, true); }

    // A strategy screen worth looking at: a ship of each status and a quota missed.
    void StrategyCampaign()
    {
        NewCampaign(Historical(1, 3, 1), 4);
        CampaignState& cs = Campaign();
        cs.victoryPoints = -140;
        cs.quotaMisses = 2;
        MasterShipTable& own = masterShipList[cs.navies[0]];
        int changed = 0;
        // The first three available ships become one in repair, one sunk and one in port. The
        // others keep their status.
        for (int i = 0; i < own.count && changed < 3; ++i) {
            MasterShip& s = own.ships[i];
            if (!s.inCampaign || s.status != kAvailable || s.type == SHIP_TR)
                continue;
            s.status = changed == 0 ? kRepairing : changed == 1 ? kSunk : kInPort;
            s.repairDays = 12;
            ++changed;
        }
        // More ships than the fleet has, so the quota is sure to be missed and the penalty is
        // shown.
        cs.requiredShips[4] = 99;
    }

    engine::UiHost saved;
    platform::Surface back;
};

TEST_F(CampaignScreens, SetUpScreenBothKinds)
{
    Draw(1);
    EXPECT_TRUE(MatchesGolden("SetupHistorical.bmp"));
    // The weekly navies have no Mini campaign: a Mini choice becomes Medium.
    CampaignSetup().historicalLength = 0;
    Draw(1);
    EXPECT_EQ(CampaignSetupScreen().elements[19].state, 1);

    // The changes go into the live set-up choices, and the Draw below brings the screen's elements
    // into line with them.
    CampaignSetupChoices& c = CampaignSetup();
    c.campaignType = 1;
    c.playerNation = 1;
    c.fantasyBattleSize = 10;
    c.fantasyLengthValue = 20;
    c.fantasyStartValue = 10;
    c.fantasyLocation = 0;
    Draw(1);
    EXPECT_TRUE(MatchesGolden("SetupFantasy.bmp"));
    // Start July '40 and 30 months: the campaign ends with December 1942.
    EXPECT_EQ(Date(Campaign().endDate), "1942-12-31");

    // The value arrows: the size stops at 10; the length gives way to the start.
    Screen& s = CampaignSetupScreen();
    Press(s, 528, 207); // battle size right
    // handlerData[0] holds the value of an arrow control: element 9 the battle size, 11 the length
    // and 13 the start.
    EXPECT_EQ(s.elements[9].handlerData[0], 10);
    Press(s, 386, 207); // battle size left
    EXPECT_EQ(s.elements[9].handlerData[0], 9);
    // Start and length value together may not pass 30, which is December 1942. The start goes from
    // 10 to 16, so the length has to fall from 20 to 14.
    Press(s, 546, 281); // start far right: 10 + 6
    EXPECT_EQ(s.elements[13].handlerData[0], 16);
    EXPECT_EQ(s.elements[11].handlerData[0], 14);
    // An opponent flag chosen among the others; the player's own cannot be.
    Press(s, 361, 150); // US
    // Elements 15 to 18 are the four opponent flags with the states 0, 1 and 2. Choosing one
    // clears the one chosen before.
    EXPECT_EQ(s.elements[15].state, 1);
    EXPECT_EQ(s.elements[18].state, 0);
    Press(s, 413, 150); // RN, the player's own
    EXPECT_EQ(s.elements[16].state, 2);
}

TEST_F(CampaignScreens, StrategyScreenWithPenaltyAndPopups)
{
    StrategyCampaign();
    Draw(2);
    EXPECT_TRUE(MatchesGolden("StrategyPenalty.bmp"));
    Draw(7);
    EXPECT_TRUE(MatchesGolden("StrategyNoBattlePenalty.bmp"));
    // While the popup is up the list and its buttons refuse.
    Screen& s = CampaignStrategyScreen();
    const int top = s.elements[0].handlerData[0];
    Press(s, 20, 280);
    EXPECT_EQ(s.elements[0].handlerData[0], top);

    // Drawing the plain strategy screen again takes the popup away, so that the next press is
    // accepted.
    Draw(2);
    Press(s, 546, 438); // X: the quit popup
    EXPECT_TRUE(s.elements[14].shown);
}

TEST_F(CampaignScreens, StrategyListScrollsSortsAndRestsShips)
{
    NewCampaign(Historical(1, 3, 1), 4);
    CampaignState& cs = Campaign();
    MasterShipTable& own = masterShipList[cs.navies[0]];
    int kept = 0;
    for (int i = 0; i < own.count; ++i) {
        MasterShip& ship = own.ships[i];
        // The counter goes up only for ships in the campaign, and those after the twelfth are
        // taken out. The scroll positions below depend on exactly 12.
        if (ship.inCampaign && ++kept > 12)
            ship.inCampaign = 0;
    }
    ASSERT_EQ(kept >= 12, true);
    Screen& s = CampaignStrategyScreen();
    // The screen object outlives a single test, so sort order and scroll position are set here
    // instead of being taken as found.
    s.elements[4].state = 0;
    s.elements[5].state = 1; // by name
    s.elements[0].handlerData[0] = 0;
    Draw(2);
    for (int row = 1; row < 12; ++row) {
        // fleetOrder holds indexes into the navy's ship table in the order the list shows them.
        // The table itself is not sorted.
        const MasterShip& a = own.ships[cs.fleetOrder[row - 1]];
        const MasterShip& b = own.ships[cs.fleetOrder[row]];
        EXPECT_LE(strcasecmp(a.name, b.name), 0);
    }
    Press(s, 15, 276); // page down: 12 ships move by 3
    EXPECT_EQ(s.elements[0].handlerData[0], 3);
    Press(s, 15, 276); // at the end
    EXPECT_EQ(s.elements[0].handlerData[0], 3);
    Press(s, 15, 218); // page up
    EXPECT_EQ(s.elements[0].handlerData[0], 0);

    MasterShip& first = own.ships[cs.fleetOrder[0]];
    const int before = first.status;
    // A press on the status cell switches a ship between available and in port. Ships with another
    // status, such as a reinforcement, must not react. Which case the first ship by name falls
    // into depends on the set-up, so its status is read beforehand.
    Press(s, 230, 118);
    if (before == kAvailable)
        EXPECT_EQ(first.status, kInPort);
    else if (before == kInPort)
        EXPECT_EQ(first.status, kAvailable);
    else
        EXPECT_EQ(first.status, before);
}

TEST_F(CampaignScreens, HoverHelpNamesTheLengthChoicesAndTheListCellUnderTheCursor)
{
    // The table is fetched once and read again after every Draw, so its rows have to point at the
    // live data.
    const HelpTable setup = GetHelpTable(HelpTableId::Context6);
    Draw(1);
    const char* const lengths[4] = { "Mini Campaign", "Short Campaign", "Medium Campaign ", "Long Campaign" };
    // The rows follow the order on the screen, and the space after "Medium Campaign" is part of
    // the text being compared.
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(setup.rows[7 + i].text, lengths[i]);
        EXPECT_EQ(setup.rows[7 + i].style, 0);
    }
    EXPECT_EQ(setup.rows[9].top, 149);
    CampaignSetup().campaignType = 1; // a fantasy campaign has no length choices
    Draw(1);
    for (int i = 7; i <= 10; ++i) {
        // Rows without a use are not removed but get an empty text and style 2.
        EXPECT_STREQ(setup.rows[i].text, "");
        EXPECT_EQ(setup.rows[i].style, 2);
    }

    NewCampaign(Historical(1, 3, 1), 4);
    Screen& s = CampaignStrategyScreen();
    s.elements[4].state = 0;
    s.elements[5].state = 1; // by name
    s.elements[0].handlerData[0] = 0;
    Draw(2);
    CampaignState& cs = Campaign();
    MasterShip& first = masterShipList[cs.navies[0]].ships[cs.fleetOrder[0]];
    // Each value leads to a different text, so a mix-up of the three meters would be noticed:
    // quality 4 is "Veteran Crew", fatigue 2 "Fresh Crew" and night training 5 "Expert".
    first.crewQuality = 4;
    first.crewFatigue = 2;
    first.nightTraining = 5;
    first.status = kInPort;
    const HelpTable strategy = GetHelpTable(HelpTableId::Context7);
    struct Case {
        int x, y;
        const char* text;
        int left, right;
    };
    const Case cases[] = {
        { 330, 125, "Veteran Crew", 298, 371 }, { 430, 125, "Fresh Crew", 401, 474 }, { 540, 125, "Expert", 503, 576 },
        { 230, 125, "Available", 196, 270 }, { 330, 113, "", 0, 0 }, // above the meters
        { 100, 125, "", 0, 0 }, // the name opens the viewer instead
    };
    for (const Case& c : cases) {
        // The help row is worked out while the screen is drawn, so the cursor has to be placed
        // before Draw.
        platform::SetCursorPosition(Point { c.x, c.y });
        Draw(2);
        EXPECT_STREQ(strategy.rows[3].text, c.text) << c.x << "," << c.y;
        // One row serves the whole list: it is moved to the cell under the cursor, and its left
        // edge is 0 when there is none.
        EXPECT_EQ(strategy.rows[3].left, c.left) << c.x << "," << c.y;
        if (c.text[0]) {
            EXPECT_EQ(strategy.rows[3].top, 111);
            EXPECT_EQ(strategy.rows[3].bottom, 129);
            EXPECT_EQ(strategy.rows[3].style, 1);
        }
    }
    // While a popup is up the rows stay as they were.
    platform::SetCursorPosition(Point { 330, 125 });
    Draw(2);
    platform::SetCursorPosition(Point { 230, 125 });
    Draw(7); // the no-battle popup
    ASSERT_TRUE(s.elements[17].shown);
    // The cursor is now over the status cell, so a row that was still being updated would say
    // "Available".
    EXPECT_STREQ(strategy.rows[3].text, "Veteran Crew");
}

TEST_F(CampaignScreens, HighScoresWithTheEndOfCampaignAndAFullTable)
{
    HighScoreTable table;
    for (int i = 0; i < kHighScoreRecords; ++i) {
        HighScoreRecord& r = table.records[i];
        snprintf(r.name, sizeof r.name, "Captain %d", i + 1);
        // The points run from 1000 down to 190, so the table is full and already in order.
        r.victoryPoints = 1000 - 90 * i;
        r.playerNavy = i % 4;
        r.opposingNavy = (i + 1) % 4;
        r.difficulty = i % 4;
        // Halving the index keeps the length class from moving in step with the difficulty, so
        // that swapped columns would show in the picture.
        r.lengthClass = (i / 2) % 4;
        r.holdsResult = 1;
    }
    ASSERT_TRUE(WriteHighScores(table));
    Draw(4);
    EXPECT_TRUE(MatchesGolden("HighScoresTable.bmp"));

    NewCampaign(Historical(2, 1, 2), 4);
    // 555 lies between the stored 640 and 550, so this result belongs in sixth place, in the
    // middle of a full table.
    Campaign().victoryPoints = 555;
    Draw(5);
    EXPECT_TRUE(MatchesGolden("HighScoresEndOfCampaign.bmp"));
}

} // namespace
