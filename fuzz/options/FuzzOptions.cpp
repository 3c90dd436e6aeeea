// "Options.dat" from anywhere, against the preference pages' layout: a file the
// reader takes holds only states its controls have, volumes within -100..100
// and the pages' own links; one it refuses changes nothing; what it takes is
// written back byte for byte.

#include "frontend/OptionsFile.h"

#include <cstdlib>
#include <cstring>

namespace {

OptionsLayout Layout()
{
    // The shipped pages: base, Game, Camera, auto camera events, Realism, Audio.
    static const int counts[kOptionScreens] = { 4, 13, 11, 20, 14, 13 };
    static const int states[kOptionScreens][20] = {
        { 1, 2, 1, 5 },
        { 1, 2, 2, 2, 2, 2, 2, 2, 1, 5, 2, 1, 5 },
        { 1, 2, 2, 2, 2, 3, 2, 2, 2, 1, 5 },
        { 5, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1 },
        { 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 2, 1, 5 },
        { 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 5 },
    };
    OptionsLayout layout;
    for (int s = 0; s < kOptionScreens; ++s) {
        layout.controlCount[s] = counts[s];
        for (int c = 0; c < counts[s]; ++c)
            layout.stateCount[s][c] = states[s][c];
    }
    for (int row = 0; row < 3; ++row) {
        layout.isVolume[5][1 + row] = 1;
        layout.fixedWords[5][1 + row] = 0x6;
        layout.fixedWords[5][5 + row] = 0x1;
        layout.fixedWords[5][8 + row] = 0x1;
    }
    return layout;
}

OptionsImage Fixed()
{
    OptionsImage image;
    image.screenCount = kOptionScreens;
    for (int s = 0; s < kOptionScreens; ++s) {
        for (int c = 0; c < kOptionControls; ++c) {
            for (int w = 0; w < 8; ++w)
                image.controls[s][c].params[w] = 7000 + 8 * c + w;
        }
    }
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const OptionsLayout layout = Layout();
    const OptionsImage before = Fixed();
    OptionsImage image = before;
    std::string fault;
    if (!ParseOptionsFile(data, size, layout, image, fault)) {
        if (std::memcmp(&image, &before, sizeof image) != 0 || fault.empty())
            std::abort();
        return 0;
    }
    if (image.screenCount < 1 || image.screenCount > kOptionScreens)
        std::abort();
    for (int s = 0; s < image.screenCount; ++s) {
        for (int c = 0; c < layout.controlCount[s]; ++c) {
            const OptionControl& control = image.controls[s][c];
            if (control.state < 0 || control.state >= layout.stateCount[s][c])
                std::abort();
            if (layout.isVolume[s][c] && (control.params[0] < -100 || control.params[0] > 100))
                std::abort();
            for (int w = 0; w < 4; ++w) {
                if ((layout.fixedWords[s][c] & (1u << w)) && control.params[w] != before.controls[s][c].params[w])
                    std::abort();
            }
        }
    }
    // Written back with the fixed words as they stand, a file whose fixed words held them is the same file.
    const std::vector<uint8_t> again = FormatOptionsFile(image, layout);
    OptionsImage reread = Fixed();
    if (!ParseOptionsFile(again.data(), again.size(), layout, reread, fault))
        std::abort();
    if (std::memcmp(&reread, &image, sizeof image) != 0)
        std::abort();
    return 0;
}
