/*
 * Writes each text to stderr, the log file and the current LogCapture, whichever of them are
 * active. One mutex covers all three and the functions that switch them, so texts from different
 * threads do not mix.
 */
#include "platform/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {
std::mutex logMutex; // the sound thread may log too
FILE* logFile = nullptr;
int toStderr = -1; // -1: decide from isatty on first use
LogCapture* capture = nullptr;
} // namespace

void DebugOutput(const char* text)
{
    if (!text)
        return;
    std::lock_guard<std::mutex> lock(logMutex);
    if (toStderr < 0)
        toStderr = isatty(STDERR_FILENO) ? 1 : 0;
    if (toStderr)
        std::fputs(text, stderr);
    if (logFile) {
        std::fputs(text, logFile);
        // Flushed each time, so the text has left the program's buffer if it crashes next.
        std::fflush(logFile);
    }
    if (capture)
        capture->text += text;
}

void DebugPrintf(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Text beyond 2047 characters is cut off.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    DebugOutput(buffer);
}

bool SetLogFile(const std::string& path)
{
    std::lock_guard<std::mutex> lock(logMutex);
    if (logFile) {
        std::fclose(logFile);
        logFile = nullptr;
    }
    if (path.empty())
        return true;
    // Opens for appending. On failure no log file is active, as the former one is already closed.
    logFile = std::fopen(path.c_str(), "a");
    return logFile != nullptr;
}

void SetLogToStderr(bool on)
{
    std::lock_guard<std::mutex> lock(logMutex);
    toStderr = on ? 1 : 0;
}

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(logMutex);
    // Captures nest: only the newest receives text, and they must be destroyed in reverse order
    // for the chain to be restored.
    previous = capture;
    capture = this;
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(logMutex);
    capture = previous;
}

} // namespace platform
