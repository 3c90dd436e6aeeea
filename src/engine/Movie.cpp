/*
 * Plays a film full screen by first proving that its file opens, then handing the player the back
 * buffer and hooks that show each picture, pump events and look for a key.
 */
#include "engine/Movie.h"

#include "engine/Input.h"
#include "engine/Sounds.h"
#include "engine/VKTLIB.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Video.h"
#include "platform/movie/Film.h"

#include <cstdio>
#include <string>

namespace {

// Borrowed pointer: nothing here deletes it, and while it is null PlayMovie returns 1.
VKTLIB* movieEngine = nullptr;

} // namespace

void SetMovieEngine(VKTLIB* engine)
{
    movieEngine = engine;
}

int PlayMovie(const char* name, int allowSkip)
{
    if (!name)
        return 1;
    const char* folder = movieEngine ? movieEngine->movieFolder : "";
    std::string path = std::string(folder) + name;
    // Without a folder the name alone would be looked for at the root of the file system.
    FILE* probe = nullptr;
    // A path above 255 characters is not tried and ends like a missing film. The opened file only
    // proves the film is there.
    if (folder[0] != 0 && path.size() <= 255)
        probe = platform::OpenFile(path, "rb");
    if (!probe) {
        platform::DebugPrintf("PlayMovie(): Could not open movie \"%s\"!\n", path.c_str());
        return 1;
    }
    fclose(probe);
    if (!movieEngine || !movieEngine->backBuffer.IsValid())
        return 1;
    // Comes after the early returns, so a film that cannot be started leaves the running sounds
    // alone.
    StopAllSounds();
    VKTLIB* e = movieEngine;
    platform::movie::FilmHooks hooks;
    hooks.present = [e](const platform::Surface& picture) {
        e->primary.BltFast(0, 0, picture, nullptr);
        platform::Present(e->primary);
    };
    hooks.pumpEvents = [] {
        platform::PumpEvents();
        return platform::QuitRequested();
    };
    hooks.keyPressed = [e] {
        if (!e->input)
            return false;
        // Update comes first so that the key test sees fresh input.
        e->input->Update();
        return e->input->AnyKeyDown();
    };
    int result = platform::movie::PlayFilm(platform::HostPath(path), e->backBuffer, allowSkip != 0, hooks);
    if (result != 0)
        platform::DebugPrintf("PlayMovie() - %s cannot be played\n", path.c_str());
    return result;
}
