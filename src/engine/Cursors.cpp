/*
 * Loads the cursor pictures one by one into a cleared table, so a failure costs just its own row.
 */
#include "engine/Cursors.h"

#include "engine/VKTLIB.h"
#include "platform/Log.h"

bool LoadCursorImages(VKTLIB& engine, CursorImages& out)
{
    const int32_t systemCursors[3] = { 0, 1, 0 };
    bool ok = true;
    for (CursorRecord& r : out.table)
        r = CursorRecord {};
    for (int i = 0; i < 3; ++i) {
        int width = 0, height = 0;
        out.images[i].reset();
        if (!engine.LoadBMPSurface(out.images[i], kCursorFiles[i], width, height)) {
            platform::DebugPrintf("LoadCursorImages() - could not load \"%s\"\n", kCursorFiles[i]);
            out.images[i].reset();
            ok = false;
            continue;
        }
        // The record borrows the surface; images owns it and must outlive users of the table.
        out.table[i] = CursorRecord { width, height, out.images[i].get(), systemCursors[i] };
    }
    return ok;
}
