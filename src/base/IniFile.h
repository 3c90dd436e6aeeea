#pragma once
// Reader and writer of ini-style text: groups in square brackets, lines of
// key = value. The whole file is read once on construction and every value is
// converted to all its forms then, so lookups never parse.

#include <cstddef>
#include <cstdint>
#include <string>

// Longest name or value text kept; longer ones are cut to this.
constexpr int kIniTextLength = 479;
// Longest path kept for reports.
constexpr int kIniPathLength = 199;

struct IniKey {
    char name[kIniTextLength + 1];
    char text[kIniTextLength + 1];
    int intValue;
    float floatValue;
    int32_t boolValue; // 0 or 1
};

struct IniGroup {
    char name[kIniTextLength + 1];
    int keyCount;
    IniKey* keys;
};

class INIFILE {
public:
    explicit INIFILE(const char* path);
    ~INIFILE();
    INIFILE(const INIFILE&) = delete;
    INIFILE& operator=(const INIFILE&) = delete;

    bool SelectGroup(const char* name);
    bool GetBool(const char* key, uint8_t& out) const;
    bool GetInt(const char* key, int& out) const;
    bool GetFloat(const char* key, float& out) const;
    // Copies at most outSize - 1 characters and always ends the text.
    bool GetString(const char* key, char* out, size_t outSize) const;
    template <size_t N> bool GetString(const char* key, char (&out)[N]) const { return GetString(key, out, N); }
    bool GetString(const char* key, std::string& out) const;

    bool SetBool(const char* key, uint8_t value);
    bool SetInt(const char* key, int value);
    bool SetFloat(const char* key, float value);
    bool SetString(const char* key, const char* text);

    // The keys of the named group (which becomes selected), or of the selected one when name is null.
    bool GetGroupKeys(const char* name, int& keyCount, IniKey*& keys);

    // Writes every group and key; the file is replaced only once it is complete.
    bool Write(const char* path) const;

    const char* Path() const { return path; }
    int GroupCount() const { return groupCount; }
    const IniGroup* GroupAt(int index) const { return index >= 0 && index < groupCount ? &groups[index] : nullptr; }

private:
    void Read();
    IniKey* FindKey(const char* key) const;

    char path[kIniPathLength + 1];
    std::string openPath; // the whole path given, for opening
    int groupCount = 0;
    IniGroup* groups = nullptr;
    IniGroup* selected = nullptr;
};

// Writes "Parser: message (file: path) Line n" to the log sink.
void Parser(const char* message, const char* path, int line);
