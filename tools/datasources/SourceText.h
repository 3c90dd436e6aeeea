#pragma once
// Plumbing shared by the source readers: diagnostics that name file and line,
// reading a text file as lines, and strict number and text checks. A source
// with any error is refused as a whole; nothing is cut or guessed.

#include <string>
#include <vector>

namespace datasrc {

class Diagnostics {
public:
    void Error(const std::string& file, int line, const std::string& text);
    bool Ok() const { return messages.empty(); }
    const std::vector<std::string>& Messages() const { return messages; }
    // Every message on its own line, ready for stderr.
    std::string Text() const;

private:
    std::vector<std::string> messages;
};

struct SourceLine {
    int number = 0; // counted from 1
    std::string text; // without the line end
};

// Reads the whole file as lines; a trailing CR is dropped from each line.
bool ReadLines(const std::string& path, std::vector<SourceLine>& lines, Diagnostics& diag);
bool ReadBytes(const std::string& path, std::string& bytes, Diagnostics& diag);
// Writes the bytes to a temporary file beside the path and renames it into place.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, Diagnostics& diag);

std::vector<std::string> Split(const std::string& text, char separator);
std::string Trim(const std::string& text);
std::string ToUpper(std::string text);
std::string ToLower(std::string text);
bool EqualNoCase(const std::string& a, const std::string& b);

// Whole-text conversions: no sign or digits left over, no blanks.
bool ParseInt(const std::string& text, long& value);
bool ParseFloat(const std::string& text, double& value);

// Underscores within the first 30 characters become blanks, as the game's
// table loaders turn keys and class names into display texts.
std::string UnderscoresToBlanks(const std::string& text);
// The inch conversion of the gun and torpedo loaders: within the first 30
// characters each lower-case i becomes a double quote and the next character a blank.
std::string InchConversion(const std::string& text);

} // namespace datasrc
