/*
 * Keeps the ten best campaign results in order of victory points and moves them between memory and
 * a file that holds the raw bytes of the records. A finished campaign becomes a record in
 * CampaignResult, InsertHighScore finds its place and empties its name, and WriteHighScores stores
 * the table. On reading, a record that breaks a limit is left as zeros, so the codes that remain
 * stay within 0 to 3.
 */
#include "campaign/HighScores.h"

#include "campaign/Campaign.h"
#include "engine/Sounds.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Indexed by nation index 0 to 3: the campaign length that counts as full for that nation.
const int kFullLength[4] = { 20, 40, 40, 20 };

bool RecordIsSound(const HighScoreRecord& r)
{
    // The search for the terminator comes first, because strlen would run past the 20 bytes of an
    // unterminated name.
    return memchr(r.name, '\0', sizeof r.name) != nullptr && strlen(r.name) <= kHighScoreNameLength && r.playerNavy >= 0
        && r.playerNavy <= 3 && r.opposingNavy >= 0 && r.opposingNavy <= 3 && r.difficulty >= 0 && r.difficulty <= 3
        && r.lengthClass >= 0 && r.lengthClass <= 3 && r.holdsResult <= 1;
}

} // namespace

void ParseHighScores(HighScoreTable& table, const uint8_t* data, size_t size)
{
    memset(table.records, 0, sizeof table.records);
    if (!data)
        return;
    int bad = 0;
    // A cut-off record at the end is not read: 100 bytes hold two whole records of 44, and the
    // other places stay zero.
    for (int i = 0; i < kHighScoreRecords && (i + 1) * sizeof(HighScoreRecord) <= size; ++i) {
        HighScoreRecord r;
        memcpy(&r, data + i * sizeof(HighScoreRecord), sizeof r);
        if (r.holdsResult == 0) {
            continue;
        }
        if (!RecordIsSound(r)) {
            ++bad;
            continue;
        }
        memset(r.padding, 0, sizeof r.padding);
        table.records[i] = r;
    }
    if (bad)
        platform::DebugPrintf("WARNING: HighScores - %d broken record(s) left out\n", bad);
}

void ReadHighScores(HighScoreTable& table, const char* path)
{
    std::vector<uint8_t> bytes;
    if (!platform::ReadWholeFile(path, bytes)) {
        ParseHighScores(table, nullptr, 0);
        return;
    }
    ParseHighScores(table, bytes.data(), bytes.size());
}

bool WriteHighScores(const HighScoreTable& table, const char* path)
{
    // The table goes to a side file first, so a failed write leaves the existing scores as they
    // were.
    std::string part = std::string(path) + ".part";
    FILE* file = platform::OpenFile(part, "wb");
    if (!file)
        return false;
    bool ok = fwrite(table.records, sizeof table.records, 1, file) == 1;
    // fclose stands before the && so that the file is closed even after a failed write; its own
    // result counts too, since buffered bytes may be written only then.
    ok = fclose(file) == 0 && ok;
    if (!ok || !platform::RenameFile(part, path)) {
        platform::RemoveFile(part);
        return false;
    }
    return true;
}

int InsertHighScore(HighScoreTable& table, const HighScoreRecord& result)
{
    int place = -1;
    for (int i = 0; i < kHighScoreRecords; ++i) {
        const HighScoreRecord& r = table.records[i];
        // Strictly less puts a tie below the older result: 200 entered into 300, 200, 100 takes
        // index 2.
        if (!r.holdsResult || r.victoryPoints < result.victoryPoints) {
            place = i;
            break;
        }
    }
    if (place < 0)
        return -1;
    // Runs from the bottom up so that no record is overwritten before it has moved; the last one
    // drops out.
    for (int i = kHighScoreRecords - 1; i > place; --i)
        table.records[i] = table.records[i - 1];
    table.records[place] = result;
    table.records[place].name[0] = '\0';
    table.records[place].holdsResult = 1;
    table.editIndex = place;
    return place;
}

int CampaignLengthClass(int nationIndex, int campaignLength)
{
    // A fantasy campaign has no full length of its own: its 10..40 months make the four classes.
    if (nationIndex < 0 || nationIndex > 3)
        return std::clamp((campaignLength - 1) / 10, 0, 3);
    // With a full length of 20, a campaign of 10 gives 40 / 20 - 1 = 1 and one of 20 gives 3; a
    // campaign of 4 gives -1, which the clamp lifts to 0.
    return std::clamp(campaignLength * 4 / kFullLength[nationIndex] - 1, 0, 3);
}

HighScoreRecord CampaignResult()
{
    const CampaignState& cs = Campaign();
    // Zeroing also covers the padding bytes, which go into the file with the rest.
    HighScoreRecord r = {};
    r.victoryPoints = cs.victoryPoints;
    r.playerNavy = std::clamp(cs.navies[0], 0, 3);
    r.opposingNavy = std::clamp(cs.navies[1], 0, 3);
    r.difficulty = std::clamp(cs.difficulty, 0, 3);
    r.lengthClass = CampaignLengthClass(cs.nationIndex, cs.campaignLength);
    r.holdsResult = 1;
    return r;
}

// The buffer needs maxLength + 1 bytes. The length is measured again for every key, so a backspace
// makes room for a character later in the same input.
int AppendTypedText(char* text, const char* typed, int maxLength)
{
    int refused = 0;
    for (const char* c = typed; c && *c; ++c) {
        size_t length = strlen(text);
        if (*c == 8) {
            if (length == 0) {
                ++refused;
                PlayRazzSound();
            } else {
                text[length - 1] = '\0';
                PlayMenuSelectSound();
            }
        } else if (static_cast<int>(length) < maxLength) {
            text[length] = *c;
            text[length + 1] = '\0';
            PlayMenuSelectSound();
        } else {
            ++refused;
            PlayRazzSound();
        }
    }
    return refused;
}
