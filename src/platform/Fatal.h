#pragma once
// The one way out after an error the program cannot go on from: the text goes
// to the log as one line, the error box shows it when the UI kit has put one
// up, and the program ends with kFatalExitCode.

namespace platform {

// Exit code after every fatal error: a failure, so scripts and the harness see it.
constexpr int kFatalExitCode = 1;

// Shows the text to the player; returns when the player has seen it.
using FatalErrorBox = void (*)(const char* text);
// The UI kit installs its box where there is a display; nullptr: the log only.
void SetFatalErrorBox(FatalErrorBox box);

[[noreturn]] void FatalError(const char* text);

} // namespace platform
