/*
 * Loads ini text into an array of groups, each owning an array of keys, and serves lookups and
 * edits from that memory. The constructor reads the file at once; a file that cannot be opened
 * leaves an object with no groups, and faulty lines are reported through Parser and skipped. A
 * caller first selects a group, then gets or sets keys in it by name, since key lookups search
 * only the selected group. Each key holds its text and the numeric forms derived from it, and
 * setters must update them together. Edits stay in memory until Write saves the text forms.
 */
#include "base/IniFile.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// One physical read: lines longer than this arrive in pieces, each its own line.
constexpr int kLineLength = 997;

bool IsBlank(char c)
{
    // isspace is undefined for negative values, which a plain char above 127 can be, hence the
    // cast.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The target must have room for kIniTextLength + 1 characters, as the name and text fields do.
void CopyCut(char* to, const char* from, size_t length)
{
    if (length > static_cast<size_t>(kIniTextLength))
        length = kIniTextLength;
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// A cut can end inside blanks; trimming again keeps names and values as a reread would see them.
void CopyCutTrimmed(char* to, const char* from, size_t length)
{
    CopyCut(to, from, length);
    size_t n = std::strlen(to);
    // Stops at one character, so the single-blank key name survives a trim.
    while (n > 1 && IsBlank(to[n - 1]))
        to[--n] = '\0';
}

// Text that does not start with a number gives 0, and trailing text is ignored: "12abc" reads as
// 12. Where long is wider than int the two checks do the limiting; where they are equal strtol has
// already done it.
int ToInt(const char* text)
{
    // atoi's reading without its undefined overflow.
    errno = 0;
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

float ToFloat(const char* text)
{
    // Read as a double first, because casting a double beyond float's range is undefined; such
    // values become infinity instead.
    double v = std::strtod(text, nullptr);
    if (v > FLT_MAX)
        return HUGE_VALF;
    if (v < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(v);
}

// The boolean comes from the integer form, so "0.5" has intValue 0 and counts as false, as does a
// word such as "true".
void DeriveForms(IniKey& k)
{
    k.intValue = ToInt(k.text);
    k.floatValue = ToFloat(k.text);
    k.boolValue = k.intValue != 0 ? 1 : 0;
}

} // namespace

void Parser(const char* message, const char* path, int line)
{
    platform::DebugPrintf("Parser: %s (file: %s) Line %d\n", message, path ? path : "", line);
}

INIFILE::INIFILE(const char* givenPath)
{
    const char* p = givenPath ? givenPath : "";
    size_t n = std::strlen(p);
    // Only the copy kept for reports is cut; openPath holds the full path, so a long one still
    // opens.
    if (n > static_cast<size_t>(kIniPathLength))
        n = kIniPathLength;
    std::memcpy(path, p, n);
    path[n] = '\0';
    openPath = p;
    Read();
}

INIFILE::~INIFILE()
{
    // The key arrays come from realloc, so they go back through free, and before the group array
    // that holds their pointers.
    for (int i = 0; i < groupCount; ++i)
        std::free(groups[i].keys);
    std::free(groups);
}

// Works line by line, with current as the group that new keys join. Running out of memory stops
// the reading but keeps everything stored so far.
void INIFILE::Read()
{
    FILE* file = platform::OpenFile(openPath, "r");
    if (!file) {
        Parser("Could not open file.", path, 0);
        return;
    }
    char buffer[kLineLength + 1];
    int lineNumber = 0;
    IniGroup* current = nullptr;
    while (std::fgets(buffer, sizeof(buffer), file)) {
        ++lineNumber;
        size_t length = std::strlen(buffer);
        if (length > 0 && buffer[length - 1] == '\n')
            buffer[--length] = '\0';
        const char* line = buffer;
        while (*line && IsBlank(*line))
            ++line;
        if (*line == '\0' || *line == ';' || *line == '#')
            continue;

        if (*line == '[') {
            // A bracket line without its close leaves current alone, so the keys after it join the
            // previous group. Blanks inside the brackets remain part of the name.
            const char* close = std::strchr(line + 1, ']');
            if (!close) {
                Parser("Unmatched '['", path, lineNumber);
                continue;
            }
            IniGroup* grown
                = static_cast<IniGroup*>(std::realloc(groups, sizeof(IniGroup) * static_cast<size_t>(groupCount + 1)));
            // On failure realloc leaves the old block intact, and groups still owns it for the
            // destructor.
            if (!grown) {
                Parser("Out of Memory (new group).", path, lineNumber);
                break;
            }
            groups = grown;
            // Growing the array may have moved every group, so current must be taken from the new
            // block. No selection can be left dangling, as only the constructor calls Read.
            current = &groups[groupCount++];
            CopyCut(current->name, line + 1, static_cast<size_t>(close - (line + 1)));
            current->keyCount = 0;
            current->keys = nullptr;
            continue;
        }

        // The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c".
        const char* equals = std::strchr(line, '=');
        if (!equals) {
            Parser("Variable with no assignment", path, lineNumber);
            continue;
        }
        if (!current) {
            Parser("Data found before first group defined.", path, lineNumber);
            continue;
        }
        const char* keyEnd = equals;
        while (keyEnd > line && IsBlank(keyEnd[-1]))
            --keyEnd;
        const char* value = equals + 1;
        while (*value && IsBlank(*value))
            ++value;
        const char* valueEnd = value + std::strlen(value);
        while (valueEnd > value && IsBlank(valueEnd[-1]))
            --valueEnd;
        // A key without a value is not stored, so a later lookup reports it missing and, with a
        // group selected, leaves the caller's variable untouched.
        if (valueEnd == value) {
            Parser("Empty Assignment", path, lineNumber);
            continue;
        }
        IniKey* grown = static_cast<IniKey*>(
            std::realloc(current->keys, sizeof(IniKey) * static_cast<size_t>(current->keyCount + 1)));
        if (!grown) {
            Parser("Out of Memory (new Key)", path, lineNumber);
            break;
        }
        current->keys = grown;
        IniKey& k = current->keys[current->keyCount++];
        if (keyEnd == line)
            CopyCut(k.name, " ", 1); // a line that starts with "=" has a key of one blank
        else
            CopyCutTrimmed(k.name, line, static_cast<size_t>(keyEnd - line));
        CopyCutTrimmed(k.text, value, static_cast<size_t>(valueEnd - value));
        DeriveForms(k);
    }
    std::fclose(file);
}

// The old selection is dropped before the search, so after a failed call every key lookup fails
// until another group is selected. Names match by exact case, and the first of two equal groups
// wins.
bool INIFILE::SelectGroup(const char* name)
{
    selected = nullptr;
    if (!name)
        return false;
    for (int i = 0; i < groupCount; ++i) {
        if (std::strcmp(groups[i].name, name) == 0) {
            selected = &groups[i];
            return true;
        }
    }
    return false;
}

// Returns a pointer to the stored key, which the setters write through. With duplicate names the
// first one in the file is found.
IniKey* INIFILE::FindKey(const char* key) const
{
    if (!selected || !key)
        return nullptr;
    for (int i = 0; i < selected->keyCount; ++i) {
        if (std::strcmp(selected->keys[i].name, key) == 0)
            return &selected->keys[i];
    }
    return nullptr;
}

bool INIFILE::GetBool(const char* key, uint8_t& out) const
{
    IniKey* k = FindKey(key);
    if (!k)
        return false;
    out = static_cast<uint8_t>(k->boolValue);
    return true;
}

bool INIFILE::GetInt(const char* key, int& out) const
{
    IniKey* k = FindKey(key);
    if (!k)
        return false;
    out = k->intValue;
    return true;
}

bool INIFILE::GetFloat(const char* key, float& out) const
{
    // Unlike the other getters, this one writes 0 when no group is selected; a key missing from a
    // selected group leaves out unchanged.
    if (!selected) {
        out = 0.0f;
        return false;
    }
    IniKey* k = FindKey(key);
    if (!k)
        return false;
    out = k->floatValue;
    return true;
}

bool INIFILE::GetString(const char* key, char* out, size_t outSize) const
{
    IniKey* k = FindKey(key);
    if (!k || !out || outSize == 0)
        return false;
    size_t n = std::strlen(k->text);
    if (n >= outSize)
        n = outSize - 1;
    std::memcpy(out, k->text, n);
    out[n] = '\0';
    return true;
}

bool INIFILE::GetString(const char* key, std::string& out) const
{
    IniKey* k = FindKey(key);
    if (!k)
        return false;
    out = k->text;
    return true;
}

// Like the other setters, changes only a key that already exists in the selected group and returns
// false otherwise; none of them adds keys.
bool INIFILE::SetBool(const char* key, uint8_t value)
{
    IniKey* k = FindKey(key);
    if (!k)
        return false;
    k->boolValue = value;
    k->intValue = value;
    k->floatValue = value;
    std::snprintf(k->text, sizeof(k->text), "%d", value);
    return true;
}

bool INIFILE::SetInt(const char* key, int value)
{
    IniKey* k = FindKey(key);
    if (!k)
        return false;
    k->boolValue = value != 0 ? 1 : 0;
    k->intValue = value;
    k->floatValue = static_cast<float>(value);
    std::snprintf(k->text, sizeof(k->text), "%d", value);
    return true;
}

bool INIFILE::SetFloat(const char* key, float value)
{
    IniKey* k = FindKey(key);
    if (!k)
        return false;
    // Truncation toward zero, held inside int so a huge value stays defined.
    int truncated;
    // Only a NaN differs from itself. As a float, 2147483647 rounds up to 2147483648, so the next
    // test catches everything too large for int and the final cast stays in range.
    if (!(value == value))
        truncated = 0;
    else if (value >= 2147483647.0f)
        truncated = INT_MAX;
    else if (value <= -2147483648.0f)
        truncated = INT_MIN;
    else
        truncated = static_cast<int>(value);
    k->intValue = truncated;
    // Follows the truncated integer, so 0.5 is false here just as it would be after rereading its
    // text.
    k->boolValue = truncated != 0 ? 1 : 0;
    k->floatValue = value;
    std::snprintf(k->text, sizeof(k->text), "%f", static_cast<double>(value));
    return true;
}

bool INIFILE::SetString(const char* key, const char* text)
{
    IniKey* k = FindKey(key);
    if (!k || !text)
        return false;
    // The text is cut before the forms are derived, so the numbers match what is stored.
    CopyCut(k->text, text, std::strlen(text));
    DeriveForms(*k);
    return true;
}

// The array handed out still belongs to this object and must not be freed or used after it is
// gone. A name that is not found also clears the selection.
bool INIFILE::GetGroupKeys(const char* name, int& keyCount, IniKey*& keys)
{
    if (name && !SelectGroup(name)) {
        keyCount = 0;
        keys = nullptr;
        return false;
    }
    if (!selected)
        return false;
    keyCount = selected->keyCount;
    keys = selected->keys;
    return true;
}

// Comments and blank lines of the source file are not kept by Read, so they do not appear in the
// output.
bool INIFILE::Write(const char* outPath) const
{
    if (!outPath || !*outPath)
        return false;
    std::string temp = std::string(outPath) + ".tmp";
    FILE* file = platform::OpenFile(temp, "w");
    if (!file) {
        platform::DebugPrintf("INIFILE::Write() - cannot create %s\n", temp.c_str());
        return false;
    }
    bool ok = true;
    for (int g = 0; g < groupCount && ok; ++g) {
        ok = std::fprintf(file, "[%s]\n", groups[g].name) >= 0;
        for (int i = 0; i < groups[g].keyCount && ok; ++i)
            ok = std::fprintf(file, "%s\t\t=\t\t%s\n", groups[g].keys[i].name, groups[g].keys[i].text) >= 0;
        if (ok)
            ok = std::fputs("\n", file) >= 0;
    }
    // Buffered text may only reach the disk at close, so a full disk can first show up here. This
    // must come before the rename.
    if (std::fclose(file) != 0)
        ok = false;
    if (ok)
        ok = platform::RenameFile(temp, outPath);
    if (!ok) {
        platform::RemoveFile(temp);
        platform::DebugPrintf("INIFILE::Write() - cannot write %s\n", outPath);
    }
    return ok;
}
