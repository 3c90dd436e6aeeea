#pragma once
// What the front end asks of the game: the click latch, the quit flag, the
// hover help, the engine's picture and input, the in-battle pages, and the
// battle generator's screen from the campaign. Installed by start-up.

void InstallGameFrontEndHost();

struct GeneratorScreenHooks;
// The battle generator's screen as the game wires it to the campaign's settings.
GeneratorScreenHooks MakeGeneratorHooks();
// The preferences: the options file for the battle's start, and what the game keeps of the settings.
void InstallGameOptions();
