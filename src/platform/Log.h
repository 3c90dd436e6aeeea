#pragma once
// The diagnostics sink that stands in for the debugger output. Lines go to
// stderr when it is a terminal, to "Debug.log" when the settings ask for it,
// and to any capture a test installs.

#include <string>

namespace platform {

// Writes one diagnostic text as it is (callers end their lines with '\n').
void DebugOutput(const char* text);
// printf-style form of DebugOutput.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Also write every line to this file (opened for append); empty path stops it.
bool SetLogFile(const std::string& path);
// Turns the stderr copy on or off (on by default when stderr is a terminal).
void SetLogToStderr(bool on);

// Collects everything written to the sink while it lives; tests read Text().
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::string& Text() const { return text; }
    bool Contains(const std::string& piece) const { return text.find(piece) != std::string::npos; }
    void Clear() { text.clear(); }

private:
    friend void DebugOutput(const char* text);
    std::string text;
    LogCapture* previous;
};

} // namespace platform
