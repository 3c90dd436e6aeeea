#pragma once
// The ten best campaign results, kept in the file "HighScores" of the working
// folder, and the editor of a typed name.

#include <cstddef>
#include <cstdint>

struct HighScoreRecord {
    char name[20];
    int32_t victoryPoints;
    int32_t playerNavy;
    int32_t opposingNavy;
    int32_t difficulty;
    int32_t lengthClass;
    uint8_t holdsResult;
    uint8_t padding[3];
};
static_assert(sizeof(HighScoreRecord) == 44);

constexpr int kHighScoreRecords = 10;
constexpr int kHighScoreNameLength = 18;

struct HighScoreTable {
    HighScoreRecord records[kHighScoreRecords] = {};
    int editIndex = -1;
};

// Reads the table; a missing file gives an empty table. A record that breaks a
// limit (an unterminated name, a navy, difficulty or length class out of
// range) is emptied, so its images are never looked up out of range.
void ReadHighScores(HighScoreTable& table, const char* path = "HighScores");
// The same over the bytes of a file.
void ParseHighScores(HighScoreTable& table, const uint8_t* data, size_t size);
// Writes the ten records; false (and nothing said) when the file cannot be written.
bool WriteHighScores(const HighScoreTable& table, const char* path = "HighScores");
// Enters the result of the campaign that just ended below every result at
// least as good; its name is then typed. The place, or -1 when it did not make the table.
int InsertHighScore(HighScoreTable& table, const HighScoreRecord& result);
// The record of the running campaign's result, with an empty name.
HighScoreRecord CampaignResult();
// The length class of a campaign: 0..3 by its share of the full length.
int CampaignLengthClass(int nationIndex, int campaignLength);

// Typed characters applied to a NUL-terminated text of at most maxLength
// characters: a backspace (8) removes the last one. Returns the number of
// refused keys (a backspace on an empty text, a character past the limit);
// the caller plays the refusal sound for those and the select sound for the rest.
int AppendTypedText(char* text, const char* typed, int maxLength);
