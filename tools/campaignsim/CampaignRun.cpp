/*
 * Plays the campaign by answering its callbacks, CampaignUi for screens and battles and BattleHost
 * for alerts, while checking the global campaign state. The strategy screen (mode 2) closes the
 * previous turn and then takes a snapshot of the new one. The battle and penalty callbacks note
 * what happened in between, and closing the turn compares state with snapshot. The last turn has
 * no strategy screen after it, so mode 5 or the final Finish closes it. Both callback objects are
 * registered only while RunHeadlessCampaign is running.
 */
#include "CampaignRun.h"

#include "BattleHarness.h"
#include "base/Utilities.h"
#include "battle/BattleHost.h"
#include "battle/BattleRunner.h"
#include "battle/GameWorld.h"
#include "battle/SavedGame.h"
#include "campaign/HighScores.h"

#include <cstdio>
#include <set>
#include <utility>

namespace {

// Three-second steps; no battle lasts that many.
const int kMaxBattleSteps = 200000;
// The step in the battle at which a save in battle is made.
const int kBattleSaveStep = 40;

// Counts alerts without stopping the run; the total goes into the result, where one alert is
// enough for a failing exit code.
struct CountingHost : BattleHost {
    void ShowAlert(const char* text) override
    {
        ++alerts;
        fprintf(stderr, "alert: %s\n", text ? text : "");
    }
    int alerts = 0;
};

struct FleetTotals {
    int status[5] = {};
};

// Counts navies[0] only, without ships outside the campaign or of type 5. A status outside 0..4 is
// skipped to keep the index inside the array; CloseTurnLine reports it as a fault.
FleetTotals CountFleet()
{
    FleetTotals totals;
    const MasterShipTable& own = masterShipList[Campaign().navies[0]];
    for (int i = 0; i < own.count; ++i) {
        const MasterShip& s = own.ships[i];
        if (s.inCampaign && s.type != 5 && s.status >= 0 && s.status <= 4)
            totals.status[s.status] += 1;
    }
    return totals;
}

class HeadlessRun : public CampaignUi {
public:
    explicit HeadlessRun(const CampaignRunOptions& options)
        : options(options)
    {
    }

    // The same value at each call, so the clock cannot make two runs with the same options differ.
    uint32_t Now() override { return options.seed; }

    int ShowScreen(int mode) override
    {
        CampaignState& cs = Campaign();
        switch (mode) {
        case 1:
            CampaignSetup() = options.choices;
            SettleOpponentFlags(CampaignSetup());
            return 1;
        case 2:
            // Must come before StartTurn, which overwrites the snapshot the old turn is checked
            // against.
            CloseTurnLine();
            CountAvailableShips();
            StartTurn();
            // The save is made after the snapshot and before this turn's battle. The default of -1
            // matches no turn, as turns count from 0.
            if (cs.turn == options.saveAtTurn && !options.saveName.empty()) {
                if (!SaveCampaign(options.saveName.c_str()))
                    Fault("the save at turn %d failed", cs.turn);
            }
            return 1;
        case 3:
            noBattle = true;
            return 0;
        case 5:
            CloseTurnLine();
            EnterHighScore();
            return 0;
        case 7:
            // Kept for CloseTurnLine, which expects the points to have dropped by this amount.
            penalty = QuotaPenalty(cs.quotaMisses);
            return 0;
        default:
            return 0;
        }
    }

    void RunBattle() override
    {
        GameWorld& w = World();
        CampaignState& cs = Campaign();
        fought = true;
        SetUpBattle();
        w.autosaveInterval = 0;
        w.AccelerateEnd();
        for (int step = 0; !w.battleOver && step < kMaxBattleSteps; ++step) {
            StepBattleFrame(0.05f);
            // Steps count from 0, so the save comes after the 41st frame; a battle over sooner
            // makes none.
            if (step == kBattleSaveStep && cs.turn == options.battleSaveTurn && !options.battleSaveName.empty()) {
                if (!SaveCampaign(options.battleSaveName.c_str()))
                    Fault("the save in battle at turn %d failed", cs.turn);
                ResetStateASaveDoesNotHold();
            }
        }
        // A battle stopped by the step limit is still finished below, so the campaign goes on and
        // the fault records it.
        if (!w.battleOver)
            Fault("the battle of turn %d did not end", cs.turn);
        FinishBattle(false);
    }

    void Finish() { CloseTurnLine(); }

    CampaignRunResult result;

private:
    // The format must take exactly one int. Faults found in closing a turn stand below its line,
    // but a failed save stands above it, because the line is written only at the close.
    void Fault(const char* format, int value)
    {
        char text[200];
        snprintf(text, sizeof text, format, value);
        result.text += std::string("fault: ") + text + "\n";
        ++result.faults;
    }

    void StartTurn()
    {
        const CampaignState& cs = Campaign();
        open = true;
        turnAtStart = cs.turn;
        dateAtStart = cs.currentDate;
        pointsAtStart = cs.victoryPoints;
        fought = noBattle = false;
        penalty = 0;
        for (int n = 0; n < 2; ++n) {
            const MasterShipTable& t = masterShipList[cs.navies[n]];
            for (int i = 0; i < t.count; ++i) {
                // The set grows over the whole run and is never cleared. A ship lost in this
                // turn's battle enters it at the next turn's start; ships already sunk in a loaded
                // save enter at the first.
                if (t.ships[i].status == kSunk)
                    sunk.insert({ cs.navies[n], i });
            }
        }
    }

    // The line of the turn just closed, and the rules it must keep.
    void CloseTurnLine()
    {
        const CampaignState& cs = Campaign();
        // Clearing open below lets mode 5 and Finish both call this: the second call finds nothing
        // to close.
        if (!open || cs.turn == turnAtStart)
            return;
        open = false;
        ++result.turns;
        // A turn number outside the schedule falls back to entry 0 to keep the index in range.
        const ScheduleEntry& e = cs.schedule[turnAtStart >= 0 && turnAtStart < kScheduleEntries ? turnAtStart : 0];
        const char* battle = penalty ? "penalty" : fought ? "fought" : "none";
        int change = cs.victoryPoints - pointsAtStart;
        FleetTotals f = CountFleet();
        char line[256];
        // The last two fleet columns are status 4 and then status 3, not in numeric order.
        snprintf(line, sizeof line,
            "turn %d %04d-%02d-%02d entry %d/%d/%d %s penalty %d result %d points %d fleet %d %d %d %d %d\n",
            turnAtStart, dateAtStart.GetYear(), dateAtStart.GetMonth(), dateAtStart.GetDay(), e.battleType, e.sideRole,
            e.battleSize, battle, penalty, fought ? cs.turnVictoryPoints : 0, cs.victoryPoints, f.status[0],
            f.status[1], f.status[2], f.status[4], f.status[3]);
        result.text += line;

        if (cs.turn != turnAtStart + 1)
            Fault("turn %d did not close once", turnAtStart);
        // A penalty outranks a battle: with a penalty of 50, points going from 300 to 250 give a
        // change of -50, which matches. A turn with neither must leave the points alone.
        int expected = penalty ? -penalty : fought ? cs.turnVictoryPoints : 0;
        if (change != expected)
            Fault("the points of turn %d do not add up", turnAtStart);
        // Works out the date anew from the snapshot, one week or one month on, and compares day
        // numbers.
        GAMEDATE next = dateAtStart;
        if (cs.weeklyTurns)
            next.AddWeeks(1);
        else
            next.AddMonths(1);
        if (next.dayNumber != cs.currentDate.dayNumber)
            Fault("the calendar of turn %d is off", turnAtStart);
        for (int n = 0; n < 2; ++n) {
            const MasterShipTable& t = masterShipList[cs.navies[n]];
            for (int i = 0; i < t.count; ++i) {
                const MasterShip& s = t.ships[i];
                if (s.status < 0 || s.status > 4)
                    Fault("a ship's status is out of range after turn %d", turnAtStart);
                if (s.crewQuality < 2 || s.crewQuality > 5 || s.crewFatigue < 2 || s.crewFatigue > 5
                    || s.nightTraining < 2 || s.nightTraining > 5)
                    Fault("a crew rating is out of range after turn %d", turnAtStart);
                if (sunk.count({ cs.navies[n], i }) && s.status != kSunk)
                    Fault("a sunk ship came back after turn %d", turnAtStart);
            }
        }
    }

    void EnterHighScore()
    {
        // Without a name the table is neither read nor written.
        if (options.highScoreName.empty())
            return;
        HighScoreTable table;
        ReadHighScores(table);
        // A negative place means the score did not make the table, so no name is typed; the table
        // is written back either way.
        if (InsertHighScore(table, CampaignResult()) >= 0)
            AppendTypedText(table.records[table.editIndex].name, options.highScoreName.c_str(), kHighScoreNameLength);
        WriteHighScores(table);
    }

    const CampaignRunOptions& options;
    bool open = false;
    int turnAtStart = 0;
    GAMEDATE dateAtStart;
    int pointsAtStart = 0;
    bool fought = false;
    bool noBattle = false;
    int penalty = 0;
    std::set<std::pair<int, int>> sunk;
};

} // namespace

bool LoadCampaignRunData()
{
    return LoadHarnessData();
}

uint32_t CampaignChecksum()
{
    std::vector<uint8_t> bytes = WriteCampaignBytes("");
    return UpdateCrc(static_cast<int>(bytes.size()), 0, bytes.data());
}

CampaignRunResult RunHeadlessCampaign(const CampaignRunOptions& options)
{
    CountingHost host;
    SetBattleHost(&host);
    HeadlessRun run(options);
    SetCampaignUi(&run);
    InstallCampaignCalls();
    // Cleared before the load, not after, so that a value left by an earlier run is gone while
    // anything LoadCampaign sets survives.
    Campaign().loadedFromSave = 0;
    if (!options.loadName.empty() && !LoadCampaign(options.loadName.c_str())) {
        run.result.loaded = false;
    } else {
        RunCampaign();
        run.Finish();
    }
    // Both pointers lead to locals of this function and must be cleared before it returns.
    SetCampaignUi(nullptr);
    SetBattleHost(nullptr);
    CampaignRunResult result = std::move(run.result);
    result.alerts = host.alerts;
    result.points = Campaign().victoryPoints;
    // Taken from the global state after the run. A refused load comes through here too, so its
    // text still ends with the campaign line.
    result.crc = CampaignChecksum();
    char line[80];
    snprintf(line, sizeof line, "campaign: %d %08x\n", result.points, result.crc);
    result.text += line;
    return result;
}
