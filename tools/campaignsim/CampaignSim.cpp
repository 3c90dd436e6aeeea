// campaignsim --data DIR [--seed N] [set-up choices] [--save-at-turn T NAME]
//             [--save-in-battle T NAME] [--load NAME] [--high-score NAME]
// Plays a campaign through headless: OK on every strategy screen, every
// battle fought by the computer to its end (ACCELERATE END). Prints a line per
// turn and "campaign: <points> <crc>". Exit 0 when the campaign ran clean, 1
// when a rule broke, an alert came or the save to load was refused, 2 on bad
// arguments or missing data.

#include "CampaignRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

// Goes to stderr, so stdout carries nothing but the campaign's text. The ranges shown repeat the
// limits checked in main and must change with them.
void Usage()
{
    fprintf(stderr,
        "usage: campaignsim --data DIR [--seed N]\n"
        "  --type historical|fantasy     --nation USN|RN|KM|IJN      --difficulty 0..3\n"
        "  --length mini|medium|short|long (historical)\n"
        "  --opponent USN|RN|KM|IJN      --battle-size 1..10         --months 10..40\n"
        "  --start 0..30 (months after September 1939)              --location atlantic|pacific\n"
        "  --random-factor 0..5          (fantasy settings; the set-up screen's defaults otherwise)\n"
        "  --save-at-turn T NAME         --save-in-battle T NAME     --load NAME   --high-score NAME\n");
}

// Returns the position of the name, ignoring case, or -1. Callers store that position as the
// setting itself, so the order of the names in a list is part of its meaning: "km" among the
// navies gives 2.
int Choice(const char* value, const std::vector<const char*>& names)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (strcasecmp(value, names[i]) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Takes a whole decimal number within low..high and leaves out untouched on failure. "12x" fails
// because strtol stops at the x; an empty string needs its own test, since there strtol stops at
// the terminator just as it does after a good number.
bool Number(const char* value, int low, int high, int& out)
{
    char* end = nullptr;
    long n = strtol(value, &end, 10);
    if (!*value || *end || n < low || n > high)
        return false;
    out = static_cast<int>(n);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CampaignRunOptions options;
    CampaignSetupChoices& c = options.choices;
    std::string data;
    const std::vector<const char*> navies = { "USN", "RN", "KM", "IJN" };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        const char* w = i + 2 < argc ? argv[i + 2] : nullptr;
        // An option that stands last has no value, so it misses the branches below and is reported
        // as a bad argument.
        bool ok = v != nullptr;
        int n = 0;
        if (arg == "--help") {
            Usage();
            return 0;
        } else if (arg == "--data" && ok) {
            data = v;
        } else if (arg == "--seed" && ok) {
            ok = Number(v, 0, 2147483647, n);
            options.seed = static_cast<uint32_t>(n);
        } else if (arg == "--type" && ok) {
            // A wrong name stores -1 in the choices, but the check after the chain exits before
            // anything uses it.
            ok = (c.campaignType = Choice(v, { "historical", "fantasy" })) >= 0;
        } else if (arg == "--nation" && ok) {
            ok = (c.playerNation = Choice(v, navies)) >= 0;
        } else if (arg == "--difficulty" && ok) {
            ok = Number(v, 0, 3, c.difficulty);
        } else if (arg == "--length" && ok) {
            ok = (c.historicalLength = Choice(v, { "mini", "medium", "short", "long" })) >= 0;
        } else if (arg == "--opponent" && ok) {
            // Exactly one opponent flag is set: "RN" gives n = 1 and the flags 0, 1, 0, 0.
            ok = (n = Choice(v, navies)) >= 0;
            for (int k = 0; k < 4; ++k)
                c.opponentFlags[k] = k == n ? 1 : 0;
        } else if (arg == "--battle-size" && ok) {
            ok = Number(v, 1, 10, c.fantasyBattleSize);
        } else if (arg == "--months" && ok) {
            // The length is stored as months above 10, so 24 months become 14.
            ok = Number(v, 10, 40, n);
            c.fantasyLengthValue = n - 10;
        } else if (arg == "--start" && ok) {
            ok = Number(v, 0, 30, c.fantasyStartValue);
        } else if (arg == "--location" && ok) {
            ok = (c.fantasyLocation = Choice(v, { "atlantic", "pacific" })) >= 0;
        } else if (arg == "--random-factor" && ok) {
            ok = Number(v, 0, 5, c.randomFactor);
        } else if ((arg == "--save-at-turn" || arg == "--save-in-battle") && ok && w) {
            ok = Number(v, 0, 40, n);
            (arg == "--save-at-turn" ? options.saveAtTurn : options.battleSaveTurn) = n;
            (arg == "--save-at-turn" ? options.saveName : options.battleSaveName) = w;
            // These two options take a turn and a name; this skips the extra word, and the step at
            // the loop's end skips the other.
            ++i;
        } else if (arg == "--load" && ok) {
            options.loadName = v;
        } else if (arg == "--high-score" && ok) {
            options.highScoreName = v;
        } else {
            ok = false;
        }
        if (!ok) {
            fprintf(stderr, "campaignsim: bad argument %s\n", arg.c_str());
            Usage();
            return 2;
        }
        ++i;
    }
    // Checked after the loop because the options may come in any order. With 24 months the stored
    // length is 14 and the latest start is 16, so a start of 20 is refused (20 + 24 = 44, above
    // 40).
    if (c.campaignType == 1 && c.fantasyStartValue > 30 - c.fantasyLengthValue) {
        fprintf(stderr, "campaignsim: a fantasy campaign ends by March 1945 (start + months <= 40)\n");
        return 2;
    }
    // The order counts: the tables are loaded from the working folder, so the change of folder has
    // to come first.
    if (data.empty() || chdir(data.c_str()) != 0 || !LoadCampaignRunData()) {
        fprintf(stderr, "campaignsim: no data folder (--data DIR)\n");
        return 2;
    }
    CampaignRunResult result = RunHeadlessCampaign(options);
    // Printed before the refusal is looked at, so even a refused save leaves the campaign line on
    // stdout.
    fputs(result.text.c_str(), stdout);
    if (!result.loaded) {
        fprintf(stderr, "campaignsim: the save \"%s\" was refused\n", options.loadName.c_str());
        return 1;
    }
    return result.faults == 0 && result.alerts == 0 ? 0 : 1;
}
