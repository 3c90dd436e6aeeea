#pragma once
// battlesim's --record and --replay: the recorder's events as they are made,
// and a log played back through the viewer's step.

#include <string>

// Records the battle about to load into PATH and prints each event as it is recorded.
void StartRecordingTo(const std::string& path);
// Appends what the recorder still holds.
void FinishRecording();
// Plays the log at PATH over the loaded battle in 1-s steps, once through,
// printing each event, each history line and every ship's last pose; the
// battle is put back afterwards. False when the log holds no whole record.
bool PlayRecording(const std::string& path);
