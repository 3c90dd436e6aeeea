#pragma once
// Films before a battle or a campaign: the engine's movie folder plus a name
// that starts with a backslash, played full screen over black with its sound.

class VKTLIB;

// 0 when the film was played or skipped, 1 when it cannot be started (the
// caller then goes on without it).
int PlayMovie(const char* name, int allowSkip);
// The engine object films are shown through; none keeps PlayMovie from playing.
void SetMovieEngine(VKTLIB* engine);
